#include "graphics/Draw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"

namespace show {

namespace {

// One row at a single opacity, every byte alike (alpha included): the form GCC turns into
// 16-bit vector multiplies. The caller guarantees that the source alpha bytes are 255, so
// the alpha channel comes out as source-over alpha.
void blendRowConstant(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n, unsigned a) {
  const std::uint16_t ca = std::uint16_t(a), cb = std::uint16_t(255 - a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(s[i] * ca + d[i] * cb + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

// blendRowConstant with the destination's old bytes read from a third row.
void mixRowConstant(std::uint8_t* __restrict d, const std::uint8_t* __restrict b, const std::uint8_t* __restrict t,
                    std::size_t n, unsigned a) {
  const std::uint16_t ca = std::uint16_t(a), cb = std::uint16_t(255 - a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(t[i] * ca + b[i] * cb + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

void scaleRowConstant(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n, unsigned a) {
  const std::uint16_t ca = std::uint16_t(a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(s[i] * ca + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

// Rows with translucent pixels: per pixel opacity, two channels at a time in one word.
void blendRowPerPixel(Pixel* __restrict d, const Pixel* __restrict s, std::size_t n, unsigned master) {
  for (std::size_t i = 0; i < n; ++i) {
    const Pixel sp = s[i] | 0xFF000000u, dp = d[i];
    std::uint32_t a = (s[i] >> 24) * master + 128;
    a = (a + (a >> 8)) >> 8;
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (sp & 0x00FF00FFu) * a + (dp & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((sp >> 8) & 0x00FF00FFu) * a + ((dp >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    d[i] = rb | ag;
  }
}

bool rowOpaque(const Pixel* s, std::size_t n) {
  Pixel all = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) all &= s[i];
  return (all >> 24) == 255;
}

}  // namespace

void makeOpaque(Bitmap32& b) {
  Pixel* p = b.data();
  const std::size_t n = std::size_t(b.width()) * std::size_t(b.height());
  for (std::size_t i = 0; i < n; ++i) p[i] |= 0xFF000000u;
}

void blendDraw(Bitmap32& dst, int x, int y, const Bitmap32& src, unsigned masterAlpha) {
  masterAlpha = std::min(masterAlpha, 255u);
  if (masterAlpha == 0 || src.empty() || dst.empty()) return;
  if (&dst == &src) {
    Bitmap32 copy;
    copy.assign(src);
    blendDraw(dst, x, y, copy, masterAlpha);
    return;
  }
  const Rect d = Rect::fromSize(x, y, src.width(), src.height()).intersected(dst.boundsRect());
  if (d.isEmpty()) return;
  const std::size_t n = std::size_t(d.width());
  for (int row = d.top; row < d.bottom; ++row) {
    Pixel* dp = dst.scanLine(row) + d.left;
    const Pixel* sp = src.scanLine(row - y) + (d.left - x);
    if (rowOpaque(sp, n)) {
      if (masterAlpha == 255) {
        std::memcpy(dp, sp, n * sizeof(Pixel));
      } else {
        blendRowConstant(reinterpret_cast<std::uint8_t*>(dp), reinterpret_cast<const std::uint8_t*>(sp), n * 4,
                         masterAlpha);
      }
    } else {
      blendRowPerPixel(dp, sp, n, masterAlpha);
    }
  }
}

void mixOpaque(Bitmap32& dst, const Bitmap32& bottom, const Bitmap32& top, unsigned masterAlpha) {
  masterAlpha = std::min(masterAlpha, 255u);
  const int w = std::min({dst.width(), bottom.width(), top.width()});
  const int h = std::min({dst.height(), bottom.height(), top.height()});
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row)
    mixRowConstant(reinterpret_cast<std::uint8_t*>(dst.scanLine(row)),
                   reinterpret_cast<const std::uint8_t*>(bottom.scanLine(row)),
                   reinterpret_cast<const std::uint8_t*>(top.scanLine(row)), std::size_t(w) * 4, masterAlpha);
}

void scaleDraw(Bitmap32& dst, const Bitmap32& src, unsigned masterAlpha) {
  masterAlpha = std::min(masterAlpha, 255u);
  const int w = std::min(dst.width(), src.width()), h = std::min(dst.height(), src.height());
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row)
    scaleRowConstant(reinterpret_cast<std::uint8_t*>(dst.scanLine(row)),
                     reinterpret_cast<const std::uint8_t*>(src.scanLine(row)), std::size_t(w) * 4, masterAlpha);
}

void alphaFromMaskBlue(Bitmap32& layer, const Bitmap32& mask) {
  const int w = std::min(layer.width(), mask.width()), h = std::min(layer.height(), mask.height());
  for (int y = 0; y < h; ++y) {
    Pixel* l = layer.scanLine(y);
    const Pixel* m = mask.scanLine(y);
    for (int x = 0; x < w; ++x) l[x] = (l[x] & 0x00FFFFFFu) | (m[x] << 24);
  }
}

namespace {

// Source index and 8-bit weight of the second sample for one destination coordinate.
struct Tap {
  int i0, i1;
  std::uint32_t f;  // weight of i1, 0..255
};

// Centre-to-centre mapping of destination cells [0, dn) onto source cells
// [srcLo, srcLo + sn), with samples clamped to the valid range [lo, hi).
std::vector<Tap> makeTaps(int dFirst, int dLast, int dOrigin, int dn, int srcLo, int sn, int lo, int hi) {
  std::vector<Tap> taps;
  taps.reserve(std::size_t(std::max(0, dLast - dFirst)));
  const std::int64_t den = 2 * std::int64_t(dn);
  for (int v = dFirst; v < dLast; ++v) {
    // Source coordinate of the pixel centre, in units of 1 / den, relative to srcLo.
    const std::int64_t u = (2 * std::int64_t(v - dOrigin) + 1) * sn - dn;
    std::int64_t i0 = srcLo, f = 0;
    if (u > 0) {
      i0 = srcLo + FloorDiv(u, den);
      f = ((u - FloorDiv(u, den) * den) * 256 + dn) / den;
      if (f >= 256) {
        ++i0;
        f = 0;
      }
    }
    if (i0 < lo) {
      i0 = lo;
      f = 0;
    }
    if (i0 >= hi - 1) {
      i0 = hi - 1;
      f = 0;
    }
    taps.push_back({int(i0), int(f ? i0 + 1 : i0), std::uint32_t(f)});
  }
  return taps;
}

// out = (a * (256 - f) + b * f + 128) >> 8 per byte; at most 65408, so 16-bit lanes hold it.
void lerpRows(std::uint8_t* __restrict out, const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
              std::size_t n, std::uint32_t f) {
  const std::uint16_t g = std::uint16_t(256 - f), h = std::uint16_t(f);
  for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(std::uint16_t(a[i] * g + b[i] * h + 128) >> 8);
}

inline Pixel lerp(Pixel p, Pixel q, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void drawBilinear(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const int dw = dstRect.width(), dh = dstRect.height(), sw = srcRect.width(), sh = srcRect.height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dst.empty() || src.empty()) return;
  const Rect valid = srcRect.intersected(src.boundsRect());
  if (valid.isEmpty()) return;
  const Rect d = dstRect.intersected(dst.boundsRect());
  if (d.isEmpty()) return;
  const std::vector<Tap> cols =
      makeTaps(d.left, d.right, dstRect.left, dw, srcRect.left, sw, valid.left, valid.right);
  const std::vector<Tap> rows =
      makeTaps(d.top, d.bottom, dstRect.top, dh, srcRect.top, sh, valid.top, valid.bottom);
  const std::size_t n = cols.size();
  // Two passes per row: the two source rows are mixed over the columns the row needs
  // (a byte loop the compiler vectorises), then each destination pixel mixes two
  // neighbours of that mixed row.
  const int c0 = cols.front().i0, c1 = cols.back().i1 + 1;
  std::vector<Pixel> mixed(std::size_t(c1 - c0));
  for (int y = d.top; y < d.bottom; ++y) {
    const Tap& ty = rows[std::size_t(y - d.top)];
    const Pixel* line = src.scanLine(ty.i0) + c0;
    if (ty.f != 0) {
      lerpRows(reinterpret_cast<std::uint8_t*>(mixed.data()), reinterpret_cast<const std::uint8_t*>(line),
               reinterpret_cast<const std::uint8_t*>(src.scanLine(ty.i1) + c0), mixed.size() * 4, ty.f);
      line = mixed.data();
    }
    Pixel* out = dst.scanLine(y) + d.left;
    for (std::size_t k = 0; k < n; ++k) {
      const Tap& tx = cols[k];
      out[k] = lerp(line[tx.i0 - c0], line[tx.i1 - c0], tx.f);
    }
  }
}

}  // namespace show
