#include "graphics/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"
#include "graphics/PixelKernels.h"
#include "graphics/PixelLerp.h"

namespace show {

namespace {

// One row at a single opacity, every byte alike (alpha included): the form GCC turns into
// 16-bit vector multiplies. The caller guarantees that the source alpha bytes are 255, so
// the alpha channel comes out as source-over alpha.
void blendRowConstant(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, std::size_t n,
                      unsigned a) {
  const std::uint16_t ca = std::uint16_t(a), cb = std::uint16_t(255 - a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t v = std::uint16_t(s[i] * ca + d[i] * cb + 128);
    d[i] = std::uint8_t((std::uint32_t(v) * 257) >> 16);
  }
}

// Source-over of the opaque colour sp at opacity a (0..255) onto dp, two channels at a
// time in one word.
inline Pixel blendPixel(Pixel dp, Pixel sp, std::uint32_t a) {
  const std::uint32_t ia = 255 - a;
  std::uint32_t rb = (sp & 0x00FF00FFu) * a + (dp & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((sp >> 8) & 0x00FF00FFu) * a + ((dp >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Rows with translucent pixels: per pixel opacity.
void blendRowPerPixel(Pixel* __restrict d, const Pixel* __restrict s, std::size_t n, unsigned master) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t a = (s[i] >> 24) * master + 128;
    a = (a + (a >> 8)) >> 8;
    d[i] = blendPixel(d[i], s[i] | 0xFF000000u, a);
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
        blendRowConstant(reinterpret_cast<std::uint8_t*>(dp), reinterpret_cast<const std::uint8_t*>(sp),
                         n * 4, masterAlpha);
      }
    } else {
      blendRowPerPixel(dp, sp, n, masterAlpha);
    }
  }
}

void mixOpaque(Bitmap32& dst, const Bitmap32& bottom, const Bitmap32& top, unsigned masterAlpha, int firstRow,
               int endRow) {
  masterAlpha = std::min(masterAlpha, 255u);
  const int w = std::min({dst.width(), bottom.width(), top.width()});
  const int h = std::min({dst.height(), bottom.height(), top.height(), endRow});
  if (w <= 0) return;
  const PixelKernels& k = pixelKernels();
  for (int row = std::max(firstRow, 0); row < h; ++row)
    k.mixRow(reinterpret_cast<std::uint8_t*>(dst.scanLine(row)),
             reinterpret_cast<const std::uint8_t*>(bottom.scanLine(row)),
             reinterpret_cast<const std::uint8_t*>(top.scanLine(row)), std::size_t(w) * 4, masterAlpha);
}

void scaleDraw(Bitmap32& dst, const Bitmap32& src, unsigned masterAlpha, int firstRow, int endRow) {
  masterAlpha = std::min(masterAlpha, 255u);
  const int w = std::min(dst.width(), src.width());
  const int h = std::min({dst.height(), src.height(), endRow});
  if (w <= 0) return;
  const PixelKernels& k = pixelKernels();
  for (int row = std::max(firstRow, 0); row < h; ++row)
    k.scaleRow(reinterpret_cast<std::uint8_t*>(dst.scanLine(row)),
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

// Source index and 8-bit weight of the second sample for one destination coordinate: the
// kernels' type, so a row of column taps goes to tapRow as it is.
using Tap = LerpTap;

// Where the source side of a stretch lies: it starts at origin / unit and is size / unit
// long, in source pixels (unit 1 for a whole-pixel rectangle, kWindowUnit for a fractional
// window); samples are clamped to the source columns or rows [lo, hi).
struct SourceSpan {
  std::int64_t origin, size, unit;
  int lo, hi;
};

// Fractional windows are placed to 1/65536 pixel: finer than the 8-bit weights, so moving a
// window by 1/256 pixel moves every sample by exactly one weight step.
constexpr std::int64_t kWindowUnit = 1 << 16;

// Centre-to-centre mapping of destination cells [dOrigin, dOrigin + dn) onto the source
// span; only the cells [dFirst, dLast) get a tap.
std::vector<Tap> makeTaps(int dFirst, int dLast, int dOrigin, int dn, const SourceSpan& s) {
  std::vector<Tap> taps;
  taps.reserve(std::size_t(std::max(0, dLast - dFirst)));
  // Positions in units of 1 / den: the centre of destination cell v lies at
  // origin + (v - dOrigin + 1/2) * size / dn, and the sample between source centres half a
  // pixel before that.
  const std::int64_t den = 2 * std::int64_t(dn) * s.unit;
  const std::int64_t start = 2 * std::int64_t(dn) * s.origin - std::int64_t(dn) * s.unit;
  for (int v = dFirst; v < dLast; ++v) {
    const std::int64_t pos = start + (2 * std::int64_t(v - dOrigin) + 1) * s.size;
    std::int64_t i0 = floorDiv(pos, den);
    std::int64_t f = ((pos - i0 * den) * 256 + den / 2) / den;
    if (f >= 256) {
      ++i0;
      f = 0;
    }
    if (i0 < s.lo) {
      i0 = s.lo;
      f = 0;
    }
    if (i0 >= s.hi - 1) {
      i0 = s.hi - 1;
      f = 0;
    }
    taps.push_back({int(i0), int(f ? i0 + 1 : i0), std::uint32_t(f)});
  }
  return taps;
}

}  // namespace

namespace {

// The rows of a bilinear stretch of srcRect of src onto dstRect, restricted to the
// destination area d (inside dstRect): row(y, out) writes the d.width() pixels of
// destination row y.
class BilinearRows {
 public:
  // False when nothing is drawn (empty rectangles, or srcRect wholly outside src).
  bool init(const Rect& d, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
    if (srcRect.isEmpty() || src.empty()) return false;
    const Rect valid = srcRect.intersected(src.boundsRect());
    if (valid.isEmpty()) return false;
    return init(d, dstRect, src, {srcRect.left, srcRect.width(), 1, valid.left, valid.right},
                {srcRect.top, srcRect.height(), 1, valid.top, valid.bottom});
  }

  // The same with the source side given as spans of columns and rows (non-empty, with
  // lo < hi inside src).
  bool init(const Rect& d, const Rect& dstRect, const Bitmap32& src, const SourceSpan& across,
            const SourceSpan& down) {
    const int dw = dstRect.width(), dh = dstRect.height();
    if (dw <= 0 || dh <= 0 || d.isEmpty()) return false;
    src_ = &src;
    top_ = d.top;
    cols_ = makeTaps(d.left, d.right, dstRect.left, dw, across);
    rows_ = makeTaps(d.top, d.bottom, dstRect.top, dh, down);
    c0_ = cols_.front().i0;
    mixed_.resize(std::size_t(cols_.back().i1 + 1 - c0_));
    // Columns from here on count from c0_, the first one the row needs.
    for (Tap& t : cols_) {
      t.i0 -= c0_;
      t.i1 -= c0_;
    }
    return true;
  }

  // Two passes per row: the two source rows are mixed over the columns the row needs (a
  // byte row: the lerpRow kernel), then each destination pixel mixes two neighbours
  // of that mixed row (the tapRow kernel: scattered loads the compiler leaves scalar).
  void row(int y, Pixel* __restrict out) {
    prepareRow(y);
    pixelKernels().tapRow(out, line_, cols_.data(), cols_.size());
  }

  // The first pass of row(y); pixel(k) is then the row's k-th pixel.
  void prepareRow(int y) {
    const Tap& ty = rows_[std::size_t(y - top_)];
    const Pixel* line = src_->scanLine(ty.i0) + c0_;
    if (ty.f != 0) {
      pixelKernels().lerpRow(
          reinterpret_cast<std::uint8_t*>(mixed_.data()), reinterpret_cast<const std::uint8_t*>(line),
          reinterpret_cast<const std::uint8_t*>(src_->scanLine(ty.i1) + c0_), mixed_.size() * 4, ty.f);
      line = mixed_.data();
    }
    line_ = line;
  }
  [[nodiscard]] Pixel pixel(std::size_t k) const {
    const Tap& tx = cols_[k];
    return lerpPixel(line_[tx.i0], line_[tx.i1], tx.f);
  }

  // The blue bytes of row(y): the same arithmetic on the lowest channel alone.
  void blueRow(int y, std::uint8_t* __restrict out) {
    prepareRow(y);
    const std::size_t n = cols_.size();
    const Tap* cols = cols_.data();
    const Pixel* line = line_;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t f = cols[k].f;
      out[k] =
          std::uint8_t(((line[cols[k].i0] & 255u) * (256 - f) + (line[cols[k].i1] & 255u) * f + 128) >> 8);
    }
  }

 private:
  const Bitmap32* src_ = nullptr;
  int top_ = 0, c0_ = 0;
  std::vector<Tap> cols_, rows_;
  std::vector<Pixel> mixed_;
  const Pixel* line_ = nullptr;  // the prepared row, from source column c0_
};

}  // namespace

void drawBilinear(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Rect& srcRect) {
  const Rect d = dstRect.intersected(dst.boundsRect());
  BilinearRows rows;
  if (dst.empty() || !rows.init(d, dstRect, src, srcRect)) return;
  for (int y = d.top; y < d.bottom; ++y) rows.row(y, dst.scanLine(y) + d.left);
}

void drawBilinearWindow(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const RectF& srcRect,
                        int firstRow, int endRow) {
  // Beyond this the fixed-point positions could overflow; no picture is that large.
  constexpr double kLimit = double(1 << 23);
  const auto usable = [&](double v) { return std::isfinite(v) && std::fabs(v) <= kLimit; };
  if (!usable(srcRect.x) || !usable(srcRect.y) || !usable(srcRect.width) || !usable(srcRect.height) ||
      srcRect.width <= 0 || srcRect.height <= 0 || src.empty() || dst.empty() ||
      dstRect.width() > (1 << 20) || dstRect.height() > (1 << 20))
    return;
  const auto fixed = [](double v) { return std::llround(v * double(kWindowUnit)); };
  const std::int64_t x = fixed(srcRect.x), y = fixed(srcRect.y);
  const std::int64_t w = fixed(srcRect.width), h = fixed(srcRect.height);
  if (w <= 0 || h <= 0) return;
  Rect d = dstRect.intersected(dst.boundsRect());
  d.top = std::max(d.top, firstRow);
  d.bottom = std::min(d.bottom, endRow);
  BilinearRows rows;
  if (d.isEmpty() ||
      !rows.init(d, dstRect, src, {x, w, kWindowUnit, 0, src.width()}, {y, h, kWindowUnit, 0, src.height()}))
    return;
  for (int row = d.top; row < d.bottom; ++row) rows.row(row, dst.scanLine(row) + d.left);
}

void drawBilinearMasked(Bitmap32& dst, const Rect& dstRect, const Bitmap32& src, const Bitmap32& mask) {
  const Rect d = dstRect.intersected(dst.boundsRect());
  BilinearRows picture, cut;
  if (dst.empty() || mask.empty() || !picture.init(d, dstRect, src, src.boundsRect()) ||
      !cut.init(d, dstRect, mask, mask.boundsRect()))
    return;
  // One destination row at a time, so the scaled mask never leaves the cache. Masks are
  // mostly black and white: a black pixel leaves the frame as it is (its picture pixel is
  // not even sampled), a white one takes the picture pixel, and only the grey edge blends.
  const std::size_t n = std::size_t(d.width());
  thread_local std::vector<std::uint8_t> alpha;
  alpha.resize(n);
  for (int y = d.top; y < d.bottom; ++y) {
    cut.blueRow(y, alpha.data());
    picture.prepareRow(y);
    Pixel* out = dst.scanLine(y) + d.left;
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint32_t a = alpha[k];
      if (a == 0) continue;
      const Pixel p = picture.pixel(k) | 0xFF000000u;
      out[k] = a == 255 ? p : blendPixel(out[k], p, a);
    }
  }
}

}  // namespace show
