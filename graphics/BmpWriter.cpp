#include "graphics/BmpWriter.h"

#include <algorithm>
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

namespace {

constexpr std::size_t kHeaders = 14 + 40;

std::size_t rowBytesOf(const Bitmap32& bitmap) {
  return (std::size_t(bitmap.width()) * 3 + 3) & ~std::size_t(3);
}

void putHeaders(std::uint8_t* p, const Bitmap32& bitmap) {
  const std::size_t image = rowBytesOf(bitmap) * std::size_t(bitmap.height());
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, std::uint32_t(kHeaders + image));
  put32(p + 10, kHeaders);
  put32(p + 14, 40);
  put32(p + 18, std::uint32_t(bitmap.width()));
  put32(p + 22, std::uint32_t(bitmap.height()));  // positive: bottom-up, which every reader accepts
  put16(p + 26, 1);
  put16(p + 28, 24);
  put32(p + 34, std::uint32_t(image));
  put32(p + 38, 2835);  // 72 dpi
  put32(p + 42, 2835);
}

void putRow(std::uint8_t* row, const Bitmap32& bitmap, int y) {
  const Pixel* src = bitmap.scanLine(y);
  for (int x = 0; x < bitmap.width(); ++x) {
    row[3 * x] = std::uint8_t(blueOf(src[x]));
    row[3 * x + 1] = std::uint8_t(greenOf(src[x]));
    row[3 * x + 2] = std::uint8_t(redOf(src[x]));
  }
}

}  // namespace

std::vector<std::uint8_t> encodeBmp24(const Bitmap32& bitmap) {
  if (bitmap.empty()) return {};
  const int h = bitmap.height();
  const std::size_t rowBytes = rowBytesOf(bitmap);
  std::vector<std::uint8_t> out(kHeaders + rowBytes * std::size_t(h), 0);
  putHeaders(out.data(), bitmap);
  for (int y = 0; y < h; ++y) putRow(out.data() + kHeaders + rowBytes * std::size_t(h - 1 - y), bitmap, y);
  return out;
}

Status writeBmp24(const Bitmap32& bitmap, const std::string& path) {
  if (bitmap.empty()) return fail(path + ": cannot write an empty picture");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(path + ": " + std::strerror(errno));
  // Row by row, bottom first: a wallpaper as large as the picture budget allows costs one
  // row of memory on top of the picture, not a second copy of it.
  std::vector<std::uint8_t> buffer(std::max(kHeaders, rowBytesOf(bitmap)), 0);
  putHeaders(buffer.data(), bitmap);
  bool written = std::fwrite(buffer.data(), 1, kHeaders, f) == kHeaders;
  std::fill(buffer.begin(), buffer.end(), 0);
  for (int y = bitmap.height() - 1; written && y >= 0; --y) {
    putRow(buffer.data(), bitmap, y);
    written = std::fwrite(buffer.data(), 1, rowBytesOf(bitmap), f) == rowBytesOf(bitmap);
  }
  const int writeErrno = errno;
  if (std::fclose(f) != 0 || !written) return fail(path + ": " + std::strerror(written ? errno : writeErrno));
  return success();
}

}  // namespace show
