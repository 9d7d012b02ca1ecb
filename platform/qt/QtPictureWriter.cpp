// Picture writing with Qt's image writer; GIF through giflib, since Qt reads GIF but cannot
// write it.
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/PictureWriter.h"

namespace show {
namespace {

// The returned image borrows the bitmap's pixels, so the bitmap must outlive it. Rows are taken as
// unpadded: a picture 100 pixels wide steps 400 bytes per row. The format decides whether the top
// byte of a pixel counts as alpha (ARGB32) or is ignored (RGB32).
QImage wrap(const Bitmap32& bitmap, QImage::Format format) {
  // A const view: QImage never writes to it, and the copy-on-write keeps it that way.
  return QImage(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                bitmap.width() * 4, format);
}

// A dot counts only in the last path component: "pics/A.JPG" gives "jpg", while "v1.2/photo" gives
// an empty string because its dot lies before the slash.
std::string lowerExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// A negative quality leaves the format's default in place.
Status writeWithQt(const QImage& image, const std::string& path, const char* format, int quality) {
  QImageWriter writer(QString::fromStdString(path), format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return fail(path + ": " + writer.errorString().toStdString());
  return success();
}

// Splits the pixels into three colour planes, has giflib reduce them to a palette plus one index
// per pixel, then writes the indexes row by row. Alpha is dropped. The reduction comes before the
// file is opened, so a failure there leaves an existing file untouched.
Status writeGif(const Bitmap32& bitmap, const std::string& path) {
  const int w = bitmap.width(), h = bitmap.height();
  // GIF stores width and height in 16 bits each.
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return fail(path + ": no GIF of this size");
  const std::size_t n = std::size_t(w) * h;
  std::vector<GifByteType> red(n), green(n), blue(n), index(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Pixel p = bitmap.data()[i];
    red[i] = GifByteType(redOf(p));
    green[i] = GifByteType(greenOf(p));
    blue[i] = GifByteType(blueOf(p));
  }
  // In and out: giflib lowers this to the number of colours it used. The map below is still made
  // with all 256 entries, since giflib accepts only powers of two.
  int colours = 256;
  GifColorType palette[256] = {};
  if (GifQuantizeBuffer(unsigned(w), unsigned(h), &colours, red.data(), green.data(), blue.data(),
                        index.data(), palette) == GIF_ERROR)
    return fail(path + ": cannot reduce the colours for GIF");

  // giflib's own open makes the file private (0600); created here it gets the usual
  // permissions under the umask, like the other formats' files.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);  // closes fd from now on
  if (!gif) {
    ::close(fd);
    return fail(path + ": " + GifErrorString(error));
  }
  ColorMapObject* map = GifMakeMapObject(256, palette);
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
  // Stops at the first row that fails, leaving its error code in gif->Error.
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, index.data() + std::size_t(y) * w, w) != GIF_ERROR;
  // Must be read before the close below, which frees gif.
  if (!ok) error = gif->Error;
  GifFreeMapObject(map);
  int closeError = 0;
  // The close runs after a failure too, as it releases gif and fd. Its own error is reported only
  // if everything before it worked, so the first failure wins.
  if (EGifCloseFile(gif, &closeError) == GIF_ERROR && ok) {
    ok = false;
    error = closeError;
  }
  // GifErrorString gives null for a code it does not know, such as 0 when only the colour map
  // could not be made.
  if (!ok) return fail(path + ": " + (GifErrorString(error) ? GifErrorString(error) : "GIF write failed"));
  return success();
}

}  // namespace

Status writePng(const Bitmap32& bitmap, const std::string& path) {
  if (bitmap.empty()) return fail(path + ": cannot write an empty picture");
  return writeWithQt(wrap(bitmap, QImage::Format_ARGB32), path, "png", -1);
}

// The extension of the path alone picks the format, and quality reaches only the JPEG writer. PNG
// and ICO keep the alpha channel; the others are written from colour only.
Status writePicture(const Bitmap32& bitmap, const std::string& path, int quality) {
  if (bitmap.empty()) return fail(path + ": cannot write an empty picture");
  const std::string ext = lowerExtension(path);
  if (ext == "png") return writePng(bitmap, path);
  if (ext == "gif") return writeGif(bitmap, path);
  if (ext == "ico") return writeWithQt(wrap(bitmap, QImage::Format_ARGB32), path, "ico", -1);
  const QImage opaque = wrap(bitmap, QImage::Format_RGB32);
  if (ext == "jpg" || ext == "jpeg") return writeWithQt(opaque, path, "jpeg", quality);
  if (ext == "bmp") return writeWithQt(opaque.convertToFormat(QImage::Format_RGB888), path, "bmp", -1);
  if (ext == "tif" || ext == "tiff") return writeWithQt(opaque, path, "tiff", -1);
  return fail(path + ": no picture writer for extension '" + ext + "'");
}

// Takes the extension with or without its dot, in any case: ".JPG" and "jpg" both match. The list
// must stay in step with the branches of writePicture.
bool writesPictureExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  std::string e(ext);
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "gif", "ico"})
    if (e == known) return true;
  return false;
}

}  // namespace show
