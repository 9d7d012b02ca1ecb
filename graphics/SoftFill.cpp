/*
 * Shrinks the picture to a small bitmap, blurs that in place, darkens it and stretches it over a
 * cover rectangle that can reach past the frame. boxLine blurs one row or column, and drawSoftFill
 * runs it over both directions in each pass. The darkening comes last, on the blurred pixels.
 */
#include "graphics/SoftFill.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/AreaShrink.h"
#include "graphics/Draw.h"

namespace show {

namespace {

constexpr int kReduction = 16;  // the blur is made at 1/16 of the cover's size
constexpr int kRadius = 2;      // each box pass averages 2 * 2 + 1 pixels
constexpr int kPasses = 3;      // three box passes come close to a Gaussian

// One box pass along a line of n pixels, `stride` pixels apart, edges repeated.
void boxLine(Pixel* line, int n, std::ptrdiff_t stride, std::vector<Pixel>& scratch) {
  // The line is overwritten while later windows still need its old pixels, so they are read from
  // this copy.
  scratch.resize(std::size_t(n));
  for (int i = 0; i < n; ++i) scratch[std::size_t(i)] = line[i * stride];
  constexpr unsigned kWidth = 2 * kRadius + 1;
  auto at = [&](int i) { return scratch[std::size_t(std::clamp(i, 0, n - 1))]; };
  unsigned sum[3] = {};
  // The window of pixel 0 covers indices -2 to 2, and clamping makes it count pixel 0 three times.
  for (int i = -kRadius; i <= kRadius; ++i) {
    const Pixel p = at(i);
    sum[0] += (p >> 16) & 255, sum[1] += (p >> 8) & 255, sum[2] += p & 255;
  }
  for (int i = 0; i < n; ++i) {
    line[i * stride] =
        rgb((sum[0] + kWidth / 2) / kWidth, (sum[1] + kWidth / 2) / kWidth, (sum[2] + kWidth / 2) / kWidth);
    const Pixel out = at(i - kRadius), in = at(i + kRadius + 1);
    // The difference can wrap below zero in unsigned arithmetic; the wrap cancels in the addition,
    // so the sum stays right.
    sum[0] += ((in >> 16) & 255) - ((out >> 16) & 255);
    sum[1] += ((in >> 8) & 255) - ((out >> 8) & 255);
    sum[2] += (in & 255) - (out & 255);
  }
}

}  // namespace

bool leavesBorders(const Rect& R, int width, int height) {
  return R.left > 0 || R.top > 0 || R.right < width || R.bottom < height;
}

void drawSoftFill(Bitmap32& frame, const Bitmap32& picture) {
  const int W = frame.width(), H = frame.height(), w = picture.width(), h = picture.height();
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return;
  // The cover: the picture scaled until it fills both sides of the frame.
  const bool widthBound = std::int64_t(W) * h >= std::int64_t(H) * w;
  // A 1000 x 1500 picture in a 1920 x 1080 frame is bound by width: the cover is 1920 x 2880 with
  // its top at -900, and the small copy is 120 x 180.
  const int coverW = widthBound ? W : int(std::int64_t(w) * H / h);
  const int coverH = widthBound ? int(std::int64_t(h) * W / w) : H;
  const Rect cover = Rect::fromSize((W - coverW) / 2, (H - coverH) / 2, coverW, coverH);

  thread_local Bitmap32 small;
  shrinkArea(picture, small, std::clamp(coverW / kReduction, 1, w), std::clamp(coverH / kReduction, 1, h));
  if (small.empty()) return;
  std::vector<Pixel> scratch;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int y = 0; y < small.height(); ++y) boxLine(small.scanLine(y), small.width(), 1, scratch);
    // Stepping by small.width() follows a column only as long as the rows lie back to back in
    // memory.
    for (int x = 0; x < small.width(); ++x) boxLine(small.data() + x, small.height(), small.width(), scratch);
  }
  for (int y = 0; y < small.height(); ++y) {
    Pixel* row = small.scanLine(y);
    for (int x = 0; x < small.width(); ++x) {
      const Pixel p = row[x];
      row[x] = rgb(((p >> 16) & 255) * kSoftFillBrightness / 100,
                   ((p >> 8) & 255) * kSoftFillBrightness / 100, (p & 255) * kSoftFillBrightness / 100);
    }
  }
  drawBilinear(frame, cover, small, small.boundsRect());
}

}  // namespace show
