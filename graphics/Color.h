// Pixel and colour layouts. Bitmaps hold 32-bit ARGB pixels: alpha in the top byte, then
// red, green, blue. Colours stored in a show package and in the settings are 0x00BBGGRR
// (red in the low byte); convert them once at the edge with fromColorRef.
#pragma once

#include <cstdint>

namespace show {

using Pixel = std::uint32_t;  // 0xAARRGGBB

constexpr Pixel argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (Pixel(a & 255) << 24) | (Pixel(r & 255) << 16) | (Pixel(g & 255) << 8) | Pixel(b & 255);
}
constexpr Pixel rgb(unsigned r, unsigned g, unsigned b) {
  return argb(255, r, g, b);
}
constexpr unsigned alphaOf(Pixel p) {
  return p >> 24;
}
constexpr unsigned redOf(Pixel p) {
  return (p >> 16) & 255;
}
constexpr unsigned greenOf(Pixel p) {
  return (p >> 8) & 255;
}
constexpr unsigned blueOf(Pixel p) {
  return p & 255;
}

// 0x00BBGGRR -> opaque 0xFFRRGGBB.
constexpr Pixel fromColorRef(std::uint32_t c) {
  return rgb(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
// Opaque 0xAARRGGBB -> 0x00BBGGRR.
constexpr std::uint32_t toColorRef(Pixel p) {
  return redOf(p) | (greenOf(p) << 8) | (blueOf(p) << 16);
}

constexpr Pixel kBlack = 0xFF000000u;
constexpr Pixel kWhite = 0xFFFFFFFFu;

}  // namespace show
