// Picture decoding on Linux: the format is told from the file's first bytes, never from its
// name. JPEG, PNG, GIF, BMP, ICO, TIFF and WebP go through Qt 6's image reader
// (QImageReader); HEIC/HEIF, AVIF and JPEG XL through their own libraries
// (LibraryDecoders.h). Every picture comes out upright and in sRGB.
//
// Why Qt rather than libjpeg-turbo, libpng, giflib and libtiff called one by one: the reader
// reports the size from the header before it decodes, so the bomb limit is checked before
// any allocation; it applies the orientation a camera records (setAutoTransform); its JPEG
// handler scales by the DCT while decoding (setScaledSize), which gives the reduced decode
// for less time and a quarter of the memory; and the desktop shell uses the same library
// anyway. PNG and BMP are built into QtGui, JPEG (on the system's libjpeg-turbo), GIF and
// ICO are plugins of the same Debian package, and TIFF comes from
// qt6-image-formats-plugins (installed by scripts/setup). QImage needs no display, so no
// application object is required here.
//
// JPEG pixels are the exception: Qt's reader still checks the header and tells the
// orientation, but the picture is decoded by libjpeg-turbo directly into the bitmap's rows
// (JpegDecoder.h), which costs about an eighth less than the same decode through Qt and
// gives the same pixels. CMYK and YCCK JPEGs are still left to Qt.
//
// Two gaps of the reader are closed by hand: a BMP cut short and a JPEG whose data ends
// early are both decoded "successfully" with the missing part left blank, which would put
// half a picture on the screen. Both count as failures here.
#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/Exif.h"
#include "base/PictureBudget.h"
#include "graphics/Orientation.h"
#include "platform/PictureReader.h"
#include "platform/qt/ColourToSrgb.h"
#include "platform/qt/JpegDecoder.h"
#include "platform/qt/LibraryDecoders.h"
#include "platform/qt/QtPictureReader.h"

namespace show {
namespace {

// Qt's format name for what the content shows, or nullptr for the formats Qt cannot read.
const char* qtFormatFor(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg:
      return "jpeg";
    case PictureFormat::Png:
      return "png";
    case PictureFormat::Gif:
      return "gif";
    case PictureFormat::Bmp:
      return "bmp";
    case PictureFormat::Ico:
      return "ico";
    case PictureFormat::Tiff:
      return "tiff";
    case PictureFormat::WebP:
      return "webp";
    default:
      return nullptr;
  }
}

// libjpeg reports running out of data only as a warning, which Qt passes on as a message
// in this category. A message handler, installed once and chaining to the one before it,
// notes such a warning for the thread that is decoding.
thread_local bool tlsDecodingJpeg = false;
thread_local std::string tlsJpegShortData;
QtMessageHandler previousHandler = nullptr;

void jpegWarningCatcher(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (tlsDecodingJpeg && context.category && std::strcmp(context.category, "qt.gui.imageio.jpeg") == 0) {
    if (msg.contains(QLatin1String("Premature end")) || msg.contains(QLatin1String("premature end"))) {
      if (tlsJpegShortData.empty()) tlsJpegShortData = msg.toStdString();
      return;  // reported to the caller as the error instead
    }
  }
  if (previousHandler) previousHandler(type, context, msg);
}

// Process-wide reader settings, made once so that decoding on several threads never
// writes them concurrently.
void prepareReaders() {
  static std::once_flag once;
  std::call_once(once, [] {
    previousHandler = qInstallMessageHandler(jpegWarningCatcher);
    // The size limit is ours (checked against the header before decoding); Qt's default
    // allocation limit of 256 MB would refuse pictures within it.
    QImageReader::setAllocationLimit(512);
  });
}

// Only the header sizes of the format's versions; with any other, the reader and our own
// checks would each guess the layout differently (a 107-byte file was decoded as a blank
// 19778 x 3072 picture).
Status checkBmpHeaderSize(const std::string& path, const QByteArray& head) {
  if (head.size() < 18) return fail(path + ": BMP header is too short");
  const std::uint32_t headerSize = std::uint32_t(uchar(head[14])) | std::uint32_t(uchar(head[15])) << 8 |
                                   std::uint32_t(uchar(head[16])) << 16 |
                                   std::uint32_t(uchar(head[17])) << 24;
  const bool known =
      headerSize == 12 || (headerSize >= 16 && headerSize <= 64) || headerSize == 108 || headerSize == 124;
  if (!known) return fail(path + ": BMP header of unknown size " + std::to_string(headerSize));
  return success();
}

// An uncompressed BMP must hold every row its header promises; Qt's reader stops quietly
// at the end of the file instead. Compressed BMPs are left to the reader.
Status checkBmpComplete(const std::string& path, const QByteArray& head, qint64 fileSize) {
  if (head.size() < 34) return fail("BMP header is too short");
  auto u16 = [&](int at) { return unsigned(uchar(head[at])) | unsigned(uchar(head[at + 1])) << 8; };
  auto u32 = [&](int at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
  const std::uint32_t offBits = u32(10);
  const std::uint32_t headerSize = u32(14);
  std::int64_t width, height;
  unsigned bits, compression = 0;
  if (headerSize == 12) {  // OS/2 core header
    width = u16(18);
    height = std::int16_t(u16(20));
    bits = u16(24);
  } else {
    width = std::int32_t(u32(18));
    height = std::int32_t(u32(22));
    bits = u16(28);
    compression = u32(30);
  }
  if (compression != 0 && compression != 3 && compression != 6) return success();
  // Sides past the size limit cannot belong to a picture we decode (the reader's own view
  // of the header passed it), and they would overflow the sum below.
  if (std::abs(width) > kMaxPictureSide || std::abs(height) > kMaxPictureSide)
    return fail(path + ": BMP header gives an impossible size");
  const std::int64_t rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
  const std::int64_t need = std::int64_t(offBits) + rowBytes * std::abs(height);
  if (fileSize < need)
    return fail(path + ": BMP file is truncated (" + std::to_string(fileSize) + " of " +
                std::to_string(need) + " bytes)");
  return success();
}

// Where the picture's bytes come from: the file, or a buffer in memory. Everything after
// opening is shared, so a picture held in memory meets the same checks and budgets.
struct PictureSource {
  std::string name;  // for messages: the path, or "picture in memory"
  std::unique_ptr<QIODevice> device;
};

PictureSource fileSource(const std::string& path) {
  return PictureSource{path, std::make_unique<QFile>(QString::fromStdString(path))};
}

PictureSource memorySource(const void* data, std::size_t size) {
  auto buffer = std::make_unique<QBuffer>();
  // fromRawData: the buffer reads the caller's bytes in place, without a copy.
  buffer->setData(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size)));
  return PictureSource{"picture in memory", std::move(buffer)};
}

// libpng allocates a chunk's declared length before it reads the chunk, so a few bytes that
// declare a gigabyte would cost a gigabyte. A chunk that runs past the end of the data is
// corrupt anyway (a cut file would show half a picture): refuse it before the reader starts.
Status checkPngChunks(const std::string& path, QIODevice& device) {
  const qint64 size = device.size();
  qint64 at = 8;  // after the signature
  char head[8];
  Status status = success();
  while (at + 8 <= size && device.seek(at) && device.read(head, 8) == 8) {
    const auto byte = [&](int i) { return std::uint32_t(uchar(head[i])); };
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (length > 0x7FFFFFFFu || qint64(length) + 12 > size - at) {
      status = fail(path + ": PNG chunk runs past the end of the file");
      break;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    at += 12 + qint64(length);
  }
  device.seek(0);
  return status;
}

// A TIFF may declare thousands of samples per pixel; the TIFF library sizes its strip
// buffers from that before it reads any, so a 288-byte file could claim tens of gigabytes.
// No picture we show needs more than 128 bits per pixel (16-bit CMYK with alpha is 80).
Status checkTiffSamples(const std::string& path, QIODevice& device) {
  const QByteArray data = device.peek(16);
  if (data.size() < 8) return success();  // the reader reports what is wrong
  const bool little = data.startsWith("II");
  const auto get = [&](const QByteArray& b, int at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      const std::uint64_t byte = uchar(b[at + i]);
      v |= little ? byte << (8 * i) : byte << (8 * (n - 1 - i));
    }
    return v;
  };
  const std::uint64_t magic = get(data, 2, 2);
  const bool big = magic == 43;
  if (magic != 42 && !(big && data.size() >= 16)) return success();
  const std::uint64_t ifd = big ? get(data, 8, 8) : get(data, 4, 4);
  const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
  const qint64 size = device.size();
  if (ifd > std::uint64_t(size) || !device.seek(qint64(ifd))) {
    device.seek(0);
    return success();
  }
  const QByteArray countBytes = device.read(countSize);
  std::uint64_t entries = countBytes.size() == countSize ? get(countBytes, 0, countSize) : 0;
  entries = std::min<std::uint64_t>(entries, 512);
  const QByteArray table = device.read(qint64(entries) * entrySize);
  std::uint64_t samples = 1, bits = 1;
  for (int e = 0; (e + 1) * entrySize <= table.size(); ++e) {
    const int at = e * entrySize;
    const std::uint64_t tag = get(table, at, 2), type = get(table, at + 2, 2);
    if ((tag != 0x102 && tag != 0x115) || (type != 3 && type != 4)) continue;
    // The first value: in the entry when all of them fit there, else where it points.
    const int typeSize = type == 3 ? 2 : 4, inlineSize = big ? 8 : 4;
    const std::uint64_t count = get(table, at + 4, big ? 8 : 4);
    std::uint64_t value = get(table, at + valueAt, typeSize);
    if (count * typeSize > std::uint64_t(inlineSize)) {
      const std::uint64_t where = get(table, at + valueAt, inlineSize);
      const QByteArray first =
          where < std::uint64_t(size) && device.seek(qint64(where)) ? device.read(typeSize) : QByteArray();
      value = first.size() == typeSize ? get(first, 0, typeSize) : 1;
    }
    (tag == 0x115 ? samples : bits) = value;
  }
  device.seek(0);
  if (samples * bits > 128)
    return fail(path + ": TIFF of " + std::to_string(samples) + " samples of " + std::to_string(bits) +
                " bits per pixel is not a picture");
  return success();
}

// What a PNG or WebP file says besides its pixels, found by walking its chunks: Qt's
// readers for the two neither turn them by their EXIF orientation nor tell an embedded
// ICC profile from a colour space made up from a gamma chunk.
struct ChunkFacts {
  int orientation = 1;
  bool hasIcc = false;
};

ChunkFacts pngFacts(QIODevice& file) {
  ChunkFacts facts;
  const qint64 size = file.size();
  qint64 at = 8;
  auto u32 = [](const QByteArray& b, int i) {
    return std::uint32_t(uchar(b[i])) << 24 | std::uint32_t(uchar(b[i + 1])) << 16 |
           std::uint32_t(uchar(b[i + 2])) << 8 | uchar(b[i + 3]);
  };
  while (at + 12 <= size) {
    if (!file.seek(at)) break;
    const QByteArray head = file.read(8);
    if (head.size() < 8) break;
    const std::uint32_t length = u32(head, 0);
    const QByteArray type = head.mid(4, 4);
    if (type == "IDAT" || type == "IEND") break;  // the facts that count come first
    if (type == "iCCP") facts.hasIcc = true;
    if (type == "eXIf" && length < (1u << 20)) {
      const QByteArray exif = file.read(length);
      facts.orientation =
          exifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data()), std::size_t(exif.size())});
    }
    at += 12 + qint64(length);
  }
  file.seek(0);
  return facts;
}

ChunkFacts webpFacts(QIODevice& file) {
  ChunkFacts facts;
  const qint64 size = file.size();
  qint64 at = 12;
  while (at + 8 <= size) {
    if (!file.seek(at)) break;
    const QByteArray head = file.read(8);
    if (head.size() < 8) break;
    const std::uint32_t length = std::uint32_t(uchar(head[4])) | std::uint32_t(uchar(head[5])) << 8 |
                                 std::uint32_t(uchar(head[6])) << 16 | std::uint32_t(uchar(head[7])) << 24;
    const QByteArray type = head.left(4);
    if (type == "ICCP") facts.hasIcc = true;
    if (type == "EXIF" && length < (1u << 20)) {
      const QByteArray exif = file.read(length);
      facts.orientation =
          exifOrientation({reinterpret_cast<const std::uint8_t*>(exif.data()), std::size_t(exif.size())});
    }
    at += 8 + qint64(length) + (length & 1);
  }
  file.seek(0);
  return facts;
}

struct OpenReader {
  QIODevice* device = nullptr;  // the source's, open for reading
  QImageReader reader;
  PictureFormat format = PictureFormat::Unknown;
  QSize rawSize;
  QByteArray head;         // the first bytes, read before the reader moves on
  ChunkFacts facts;        // PNG and WebP only
  int ownOrientation = 1;  // applied here, not by Qt
};

// Opens the source, tells its format from its first bytes, and for the formats Qt reads
// prepares the reader and checks the header's size against the picture budget.
Status openChecked(PictureSource& source, OpenReader& r) {
  const std::string& path = source.name;
  r.device = source.device.get();
  if (!r.device->open(QIODevice::ReadOnly)) return fail(path + ": " + r.device->errorString().toStdString());
  r.head = r.device->peek(64);
  r.format = sniffPictureFormat(
      {reinterpret_cast<const std::uint8_t*>(r.head.constData()), std::size_t(r.head.size())});
  if (r.format == PictureFormat::Unknown) return fail(path + ": not a picture in a format that can be read");
  const char* format = qtFormatFor(r.format);
  if (!format) return success();  // decoded by its own library
  if (r.format == PictureFormat::Png) {
    if (Status s = checkPngChunks(path, *r.device); !s) return s;
    r.facts = pngFacts(*r.device);
  }
  if (r.format == PictureFormat::Tiff) {
    if (Status s = checkTiffSamples(path, *r.device); !s) return s;
  }
  if (r.format == PictureFormat::WebP) r.facts = webpFacts(*r.device);
  if (r.format == PictureFormat::Bmp) {
    if (Status s = checkBmpHeaderSize(path, r.head); !s) return s;
  }
  r.reader.setDevice(r.device);
  r.reader.setFormat(format);
  r.reader.setDecideFormatFromContent(false);
  // The format is known: only its own plugin is loaded. Left on, the reader would load every
  // format plugin in turn until one claims the format (JPEG is the last of ten on Debian).
  r.reader.setAutoDetectImageFormat(false);
  r.reader.setAutoTransform(true);
  if (!r.reader.canRead()) return fail(path + ": not a readable " + format + " picture");
  r.rawSize = r.reader.size();
  // Qt reports a top-down BMP with its negative header height.
  r.rawSize = QSize(std::abs(r.rawSize.width()), std::abs(r.rawSize.height()));
  if (!r.rawSize.isValid() || r.rawSize.isEmpty())
    return fail(path + ": cannot read the picture's size (" + r.reader.errorString().toStdString() + ")");
  // Qt reports a GIF's first frame, but decodes onto the whole logical screen, which the
  // header may declare far larger: the budget must hold for what is decoded.
  if (r.format == PictureFormat::Gif && r.head.size() >= 10) {
    const auto u16 = [&](int at) { return int(uchar(r.head[at])) | int(uchar(r.head[at + 1])) << 8; };
    r.rawSize = r.rawSize.expandedTo(QSize(u16(6), u16(8)));
  }
  if (Status s = checkPictureBudget(r.format, r.rawSize.width(), r.rawSize.height(), r.device->size()); !s)
    return fail(path + ": " + s.error());
  if (r.reader.transformation() == QImageIOHandler::TransformationNone)
    r.ownOrientation = r.facts.orientation;
  return success();
}

bool swapsSides(QImageIOHandler::Transformations t) {
  return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// The EXIF orientation code of what Qt's reader found in a file.
int exifOrientationOf(QImageIOHandler::Transformations t) {
  switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
      return 2;
    case QImageIOHandler::TransformationRotate180:
      return 3;
    case QImageIOHandler::TransformationFlip:
      return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
      return 5;
    case QImageIOHandler::TransformationRotate90:
      return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
      return 7;
    case QImageIOHandler::TransformationRotate270:
      return 8;
    default:
      return 1;
  }
}

// Copies a decoded QImage of any format into out, laying transparent parts over black.
void copyOpaque(const QImage& image, Bitmap32& out) {
  const QImage pm = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  out.setSize(pm.width(), pm.height());
  for (int y = 0; y < pm.height(); ++y) {
    const auto* src = reinterpret_cast<const Pixel*>(pm.constScanLine(y));
    Pixel* dst = out.scanLine(y);
    for (int x = 0; x < pm.width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
}

// Files decoded by their own library are read whole; a picture file past this is not one.
constexpr qint64 kMaxLibraryFileBytes = qint64(1) << 30;

Result<QByteArray> readWhole(const std::string& path, QIODevice& device) {
  if (device.size() > kMaxLibraryFileBytes) return fail(path + ": picture file is too large");
  device.seek(0);
  QByteArray bytes = device.readAll();
  if (bytes.size() != device.size()) return fail(path + ": cannot read the file");
  return bytes;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

Result<Bitmap32> decodeWithLibrary(const std::string& path, OpenReader& r, PictureSize maxSize) {
  auto bytes = readWhole(path, *r.device);
  if (!bytes) return fail(bytes.error());
  Result<Bitmap32> picture = r.format == PictureFormat::Heif   ? decodeHeif(bytesOf(bytes.value()), maxSize)
                             : r.format == PictureFormat::Avif ? decodeAvif(bytesOf(bytes.value()), maxSize)
                                                               : decodeJxl(bytesOf(bytes.value()), maxSize);
  if (!picture) return fail(path + ": " + picture.error());
  return picture;
}

Result<PictureInfo> pictureInfoFrom(PictureSource& source) {
  const std::string& path = source.name;
  OpenReader r;
  if (Status s = openChecked(source, r); !s) return fail(s.error());
  if (!qtFormatFor(r.format)) {
    auto bytes = readWhole(path, *r.device);
    if (!bytes) return fail(bytes.error());
    Result<PictureInfo> info = r.format == PictureFormat::Heif   ? heifInfo(bytesOf(bytes.value()))
                               : r.format == PictureFormat::Avif ? avifInfo(bytesOf(bytes.value()))
                                                                 : jxlInfo(bytesOf(bytes.value()));
    if (!info) return fail(path + ": " + info.error());
    return info;
  }
  const bool swap = swapsSides(r.reader.transformation()) || orientationSwapsSides(r.ownOrientation);
  return PictureInfo{swap ? r.rawSize.height() : r.rawSize.width(),
                     swap ? r.rawSize.width() : r.rawSize.height()};
}

Status decodeInto(PictureSource& source, PictureSize maxSize, Bitmap32& out) {
  prepareReaders();
  const std::string& path = source.name;
  OpenReader r;
  if (Status s = openChecked(source, r); !s) return s;
  if (!qtFormatFor(r.format)) {
    Result<Bitmap32> picture = decodeWithLibrary(path, r, maxSize);
    if (!picture) return fail(picture.error());
    out.swap(picture.value());
    return success();
  }
  const QByteArray format = r.reader.format();
  if (format == "bmp") {
    if (Status s = checkBmpComplete(path, r.head, r.device->size()); !s) return fail(s.error());
  }

  // The box is given in shown orientation; the picture is scaled before it is turned.
  const auto transform = r.reader.transformation();
  if (swapsSides(transform) || orientationSwapsSides(r.ownOrientation))
    std::swap(maxSize.width, maxSize.height);
  const int factor = pictureReduction(r.rawSize.width(), r.rawSize.height(), maxSize);
  // libjpeg rounds a reduced side up; asking for exactly that size keeps Qt from
  // rescaling the DCT's output a second time.
  QSize target = r.rawSize;
  if (factor > 1) {
    target = QSize((r.rawSize.width() + factor - 1) / factor, (r.rawSize.height() + factor - 1) / factor);
    r.reader.setScaledSize(target);
  }

  // Decode straight into the bitmap's memory when the reader's output is already 32-bit
  // opaque RGB of the right size (JPEG, and others without rotation): a second 4 bytes per
  // pixel of freshly touched memory would cost as much as the decoding itself.
  if (r.format == PictureFormat::Jpeg) {
    r.device->seek(0);
    JpegDecode jpeg = decodeJpegInto(*r.device, path, r.device->size(), factor, out);
    if (jpeg.outcome == JpegOutcome::Failed) return jpeg.status;
    if (jpeg.outcome == JpegOutcome::Decoded) {
      // Only a profile Qt's reader would have taken counts, as before.
      if (!jpeg.icc.isEmpty() && QColorSpace::fromIccProfile(jpeg.icc).isValid())
        convertIccToSrgb(out, bytesOf(jpeg.icc));
      if (const int orientation = exifOrientationOf(transform); orientation != 1) {
        Bitmap32 upright = orientPicture(out, orientation);
        out.swap(upright);
      }
      return success();
    }
    // CMYK and YCCK: Qt's reader converts them, reading the file again from its start.
    r.device->seek(0);
    r.reader.setDevice(r.device);
  }

  out.setSize(target.width(), target.height());
  QImage image(reinterpret_cast<uchar*>(out.data()), target.width(), target.height(), target.width() * 4,
               QImage::Format_RGB32);
  const bool jpeg = format == "jpeg";
  if (jpeg) {
    tlsJpegShortData.clear();
    tlsDecodingJpeg = true;
  }
  const bool read = r.reader.read(&image);
  tlsDecodingJpeg = false;
  if (!read || image.isNull())
    return fail(path + ": cannot decode the picture (" + r.reader.errorString().toStdString() + ")");
  if (jpeg && !tlsJpegShortData.empty())
    return fail(path + ": JPEG data is truncated (" + tlsJpegShortData + ")");
  // The budget was checked against the header; a reader that decoded more than the header
  // said has read a different picture than the one checked.
  const QSize allowed = swapsSides(transform) ? target.transposed() : target;
  if (image.width() > allowed.width() || image.height() > allowed.height())
    return fail(path + ": the picture decodes larger than its header says");

  const bool inPlace = image.constBits() == reinterpret_cast<const uchar*>(out.data()) &&
                       image.format() == QImage::Format_RGB32 && image.width() == out.width() &&
                       image.height() == out.height();
  // Only a profile the file embeds counts: a PNG's gamma chunk alone leaves it as it is.
  QByteArray icc;
  if (image.colorSpace().isValid() && (r.format != PictureFormat::Png || r.facts.hasIcc))
    icc = image.colorSpace().iccProfile();
  if (!inPlace) {
    Bitmap32 copy;
    copyOpaque(image, copy);
    out.swap(copy);
  } else if (!jpeg) {
    // A BMP with an alpha mask (and other readers writing 32-bit data) can leave alpha in an
    // RGB32 buffer; the result is promised opaque. JPEG always writes opaque pixels and is
    // where this pass would cost the most, so it is spared.
    Pixel* p = out.data();
    for (std::size_t i = 0, n = std::size_t(out.width()) * std::size_t(out.height()); i < n; ++i)
      p[i] |= 0xFF000000u;
  }
  convertIccToSrgb(out, bytesOf(icc));
  if (r.ownOrientation != 1) {
    Bitmap32 upright = orientPicture(out, r.ownOrientation);
    out.swap(upright);
  }
  return success();
}

Status pictureInto(PictureSource& source, PictureSize maxSize, Bitmap32& out) {
  Status status = decodeInto(source, maxSize, out);
  if (!status) out.setSize(0, 0);
  return status;
}

Result<Bitmap32> pictureFrom(PictureSource& source, PictureSize maxSize) {
  Bitmap32 out;
  if (Status s = pictureInto(source, maxSize, out); !s) return fail(s.error());
  return out;
}

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return isUsualPictureExtension(ext);
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  PictureSource source = fileSource(path);
  return pictureInfoFrom(source);
}

Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize) {
  PictureSource source = fileSource(path);
  return pictureFrom(source, maxSize);
}

Status readPictureInto(const std::string& path, Bitmap32& out, PictureSize maxSize) {
  PictureSource source = fileSource(path);
  return pictureInto(source, maxSize, out);
}

Result<PictureInfo> readPictureInfoData(const void* data, std::size_t size) {
  PictureSource source = memorySource(data, size);
  return pictureInfoFrom(source);
}

Result<Bitmap32> readPictureData(const void* data, std::size_t size, PictureSize maxSize) {
  PictureSource source = memorySource(data, size);
  return pictureFrom(source, maxSize);
}

}  // namespace show
