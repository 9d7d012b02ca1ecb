// Picture decoding on Linux with Qt 6's image reader (QImageReader).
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

#include "platform/PictureReader.h"

namespace show {
namespace {

// Qt format name for an extension, or nullptr.
const char* formatForExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e(ext);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::pair<const char*, const char*> table[] = {
      {"bmp", "bmp"},   {"dib", "bmp"}, {"ico", "ico"}, {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"jpe", "jpeg"},
      {"jfif", "jpeg"}, {"png", "png"}, {"gif", "gif"}, {"tif", "tiff"}, {"tiff", "tiff"},
  };
  for (auto [name, format] : table)
    if (e == name) return format;
  return nullptr;
}

std::string extensionOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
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

struct OpenReader {
  QFile file;
  QImageReader reader;
  QSize rawSize;
  QByteArray head;  // the first bytes, read before the reader moves on
};

// Opens the file with the reader its extension names and checks the header's size.
Status openChecked(const std::string& path, OpenReader& r) {
  const char* format = formatForExtension(extensionOf(path));
  if (!format) return fail(path + ": no picture reader for extension '" + extensionOf(path) + "'");
  r.file.setFileName(QString::fromStdString(path));
  if (!r.file.open(QIODevice::ReadOnly)) return fail(path + ": " + r.file.errorString().toStdString());
  r.head = r.file.peek(64);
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
  const std::int64_t w = r.rawSize.width(), h = r.rawSize.height();
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels)
    return fail(path + ": picture of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels is over the size limit");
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

}  // namespace

bool isPictureExtension(std::string_view ext) {
  return formatForExtension(ext) != nullptr;
}

Result<PictureInfo> readPictureInfo(const std::string& path) {
  OpenReader r;
  if (Status s = openChecked(path, r); !s) return fail(s.error());
  const bool swap = swapsSides(r.reader.transformation());
  return PictureInfo{swap ? r.rawSize.height() : r.rawSize.width(),
                     swap ? r.rawSize.width() : r.rawSize.height()};
}

Result<Bitmap32> readPicture(const std::string& path, PictureSize maxSize) {
  prepareReaders();
  OpenReader r;
  if (Status s = openChecked(path, r); !s) return fail(s.error());
  const QByteArray format = r.reader.format();
  if (format == "bmp") {
    if (Status s = checkBmpComplete(path, r.head, r.file.size()); !s) return fail(s.error());
  }

  // The box is given in shown orientation; the reader scales before it rotates.
  const auto transform = r.reader.transformation();
  if (swapsSides(transform)) std::swap(maxSize.width, maxSize.height);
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
  if (!inPlace) {
    Bitmap32 copy;
    copyOpaque(image, copy);
    return copy;
  }
  return out;
}

}  // namespace show
