/*
 * Builds the complete file in memory before opening the target, so an empty bitmap fails without
 * truncating an existing file, and stores numbers bytewise, low byte first, whatever the machine's
 * byte order.
 */
#include "graphics/BmpWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace show {
namespace {

void put16(std::uint8_t* p, unsigned v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const Bitmap32& bitmap) {
  if (bitmap.empty()) return {};
  const int w = bitmap.width(), h = bitmap.height();
  // Rounds up to a multiple of four: width 5 needs 15 bytes, and 18 with the low two bits cleared
  // gives 16.
  const std::size_t rowBytes = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
  const std::size_t headers = 14 + 40;
  // The zero fill supplies the row padding and every header field not set below, such as
  // compression 0.
  std::vector<std::uint8_t> out(headers + rowBytes * h, 0);
  std::uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, std::uint32_t(out.size()));
  put32(p + 10, headers);
  put32(p + 14, 40);
  put32(p + 18, std::uint32_t(w));
  put32(p + 22, std::uint32_t(h));  // positive: bottom-up, which every reader accepts
  put16(p + 26, 1);
  put16(p + 28, 24);
  put32(p + 34, std::uint32_t(rowBytes * h));
  put32(p + 38, 2835);  // 72 dpi
  put32(p + 42, 2835);
  for (int y = 0; y < h; ++y) {
    // With h = 3, bitmap row 0 lands in file row 2.
    std::uint8_t* row = p + headers + rowBytes * std::size_t(h - 1 - y);
    const Pixel* src = bitmap.scanLine(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = std::uint8_t(blueOf(src[x]));
      row[3 * x + 1] = std::uint8_t(greenOf(src[x]));
      row[3 * x + 2] = std::uint8_t(redOf(src[x]));
    }
  }
  return out;
}

Status writeBmp24(const Bitmap32& bitmap, const std::string& path) {
  const std::vector<std::uint8_t> bytes = encodeBmp24(bitmap);
  if (bytes.empty()) return fail(path + ": cannot write an empty picture");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Saved because fclose may change errno.
  const int writeErrno = errno;
  // fclose comes first so it runs even after a short write; it also flushes buffered bytes, so a
  // full disk may show only here.
  if (std::fclose(f) != 0 || !written) return fail(path + ": " + std::strerror(written ? errno : writeErrno));
  return success();
}

}  // namespace show
