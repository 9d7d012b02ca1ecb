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
// Two gaps of the reader are closed by hand: a BMP cut short and a JPEG whose data ends
// early are both decoded "successfully" with the missing part left blank, which would put
// half a picture on the screen. Both count as failures here.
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
#include <mutex>

#include "base/Exif.h"
#include "base/PictureBudget.h"
#include "graphics/AreaShrink.h"
#include "graphics/Orientation.h"
#include "platform/PictureReader.h"
#include "platform/qt/ColourToSrgb.h"
#include "platform/qt/LibraryDecoders.h"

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
  const std::int64_t rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
  const std::int64_t need = std::int64_t(offBits) + rowBytes * std::abs(height);
  if (fileSize < need)
    return fail(path + ": BMP file is truncated (" + std::to_string(fileSize) + " of " +
                std::to_string(need) + " bytes)");
  return success();
}

// What a PNG or WebP file says besides its pixels, found by walking its chunks: Qt's
// readers for the two neither turn them by their EXIF orientation nor tell an embedded
// ICC profile from a colour space made up from a gamma chunk.
struct ChunkFacts {
  int orientation = 1;
  bool hasIcc = false;
};

ChunkFacts pngFacts(QFile& file) {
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

ChunkFacts webpFacts(QFile& file) {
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
  QFile file;
  QImageReader reader;
  PictureFormat format = PictureFormat::Unknown;
  QSize rawSize;
  QByteArray head;         // the first bytes, read before the reader moves on
  ChunkFacts facts;        // PNG and WebP only
  int ownOrientation = 1;  // applied here, not by Qt
};

// Opens the file, tells its format from its first bytes, and for the formats Qt reads
// prepares the reader and checks the header's size against the picture budget.
Status openChecked(const std::string& path, OpenReader& r) {
  r.file.setFileName(QString::fromStdString(path));
  if (!r.file.open(QIODevice::ReadOnly)) return fail(path + ": " + r.file.errorString().toStdString());
  r.head = r.file.peek(64);
  r.format = sniffPictureFormat(
      {reinterpret_cast<const std::uint8_t*>(r.head.constData()), std::size_t(r.head.size())});
  if (r.format == PictureFormat::Unknown) return fail(path + ": not a picture in a format that can be read");
  const char* format = qtFormatFor(r.format);
  if (!format) return success();  // decoded by its own library
  if (r.format == PictureFormat::Png) r.facts = pngFacts(r.file);
  if (r.format == PictureFormat::WebP) r.facts = webpFacts(r.file);
  r.reader.setDevice(&r.file);
  r.reader.setFormat(format);
  r.reader.setDecideFormatFromContent(false);
  r.reader.setAutoTransform(true);
  if (!r.reader.canRead()) return fail(path + ": not a readable " + format + " picture");
  r.rawSize = r.reader.size();
  // Qt reports a top-down BMP with its negative header height.
  r.rawSize = QSize(std::abs(r.rawSize.width()), std::abs(r.rawSize.height()));
  if (!r.rawSize.isValid() || r.rawSize.isEmpty())
    return fail(path + ": cannot read the picture's size (" + r.reader.errorString().toStdString() + ")");
  if (Status s = checkPictureBudget(r.format, r.rawSize.width(), r.rawSize.height(), r.file.size()); !s)
    return fail(path + ": " + s.error());
  if (r.reader.transformation() == QImageIOHandler::TransformationNone)
    r.ownOrientation = r.facts.orientation;
  return success();
}

bool swapsSides(QImageIOHandler::Transformations t) {
  return t.testFlag(QImageIOHandler::TransformationRotate90);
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

Result<QByteArray> readWhole(const std::string& path, QFile& file) {
  if (file.size() > kMaxLibraryFileBytes) return fail(path + ": picture file is too large");
  file.seek(0);
  QByteArray bytes = file.readAll();
  if (bytes.size() != file.size()) return fail(path + ": cannot read the file");
  return bytes;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())};
}

Result<Bitmap32> decodeWithLibrary(const std::string& path, OpenReader& r, PictureSize maxSize) {
  auto bytes = readWhole(path, r.file);
  if (!bytes) return fail(bytes.error());
  Result<Bitmap32> picture = r.format == PictureFormat::Heif   ? decodeHeif(bytesOf(bytes.value()))
                             : r.format == PictureFormat::Avif ? decodeAvif(bytesOf(bytes.value()))
                                                               : decodeJxl(bytesOf(bytes.value()));
  if (!picture) return fail(path + ": " + picture.error());
  // These libraries have no reduced decoding: the picture kept is reduced afterwards, by
  // the same factor a JPEG would be.
  const Bitmap32& whole = picture.value();
  const int factor = pictureReduction(whole.width(), whole.height(), maxSize);
  if (factor == 1) return picture;
  Bitmap32 reduced;
  shrinkArea(whole, reduced, (whole.width() + factor - 1) / factor, (whole.height() + factor - 1) / factor);
  return reduced;
}

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return isUsualPictureExtension(ext);
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  OpenReader r;
  if (Status s = openChecked(path, r); !s) return fail(s.error());
  if (!qtFormatFor(r.format)) {
    auto bytes = readWhole(path, r.file);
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

Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize) {
  prepareReaders();
  OpenReader r;
  if (Status s = openChecked(path, r); !s) return fail(s.error());
  if (!qtFormatFor(r.format)) return decodeWithLibrary(path, r, maxSize);
  const QByteArray format = r.reader.format();
  if (format == "bmp") {
    if (Status s = checkBmpComplete(path, r.head, r.file.size()); !s) return fail(s.error());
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
  Bitmap32 out;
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
  }
  convertIccToSrgb(out, bytesOf(icc));
  if (r.ownOrientation != 1) return orientPicture(out, r.ownOrientation);
  return out;
}

}  // namespace show
