/*
 * Computes where pictures and videos go, in whole pixels, from the frame, the native size and the
 * size mode. Both placement functions fall back on fitRect for what is too large to place at
 * native size. Random places draw from the caller's generator, so the number and order of draws
 * matter to later ones.
 */
#include "player/Placement.h"

#include <cmath>
#include <cstdint>

namespace show {

namespace {

// roundHalfEven with halves to the even neighbour (the default floating-point rounding mode).
int roundHalfEven(double v) {
  return int(std::nearbyint(v));
}

// A side larger than the frame starts negative, so the crop is even: 300 in 100 runs from -100 to
// 200.
Rect centred(int W, int H, int w, int h) {
  const int l = (W - w) / 2;
  const int t = (H - h) / 2;
  return {l, t, l + w, t + h};
}

}  // namespace

Rect fitRect(int W, int H, int w, int h) {
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return {0, 0, W, H};
  int width, height;
  // Comparing cross products in 64 bits avoids division and overflow. For 400 x 300 in 1920 x
  // 1080, 432000 < 576000, so the height fills and the width becomes 1440.
  if (std::int64_t(w) * H >= std::int64_t(W) * h) {
    width = W;
    height = roundHalfEven(double(h) * W / w);
  } else {
    height = H;
    width = roundHalfEven(double(w) * H / h);
  }
  const int left = (W - width) / 2;
  const int top = (H - height) / 2;
  return {left, top, left + width, top + height};
}

Rect placementRect(int sizeMode, int W, int H, int w, int h, Random& random) {
  if (w <= 0 || h <= 0) return {};
  switch (sizeMode) {
    case kSizeStretch:
      return {0, 0, W, H};
    case kSizeFit:
      // For 333 x 500 in 1920 x 1080, sw truncates to 719 and its half to 359, giving 601 to 1319,
      // which is 718 wide.
      if (std::int64_t(W) * h > std::int64_t(H) * w) {
        const int sw = int(std::int64_t(w) * H / h);
        return {W / 2 - sw / 2, 0, W / 2 + sw / 2, H};
      } else {
        const int sh = int(std::int64_t(h) * W / w);
        return {0, H / 2 - sh / 2, W, H / 2 + sh / 2};
      }
    case kSizeCenter:
      return centred(W, H, w, h);
    default: {
      Rect r = (H < h || W < w) ? fitRect(W, H, w, h) : centred(W, H, w, h);
      const int x = random(W - r.width());
      const int y = random(H - r.height());
      return Rect::fromSize(x, y, r.width(), r.height());
    }
  }
}

Rect placeVideo(int sizeMode, int sw, int sh, const Rect& native, Random& random) {
  const int w = native.right - native.left;
  const int h = native.bottom - native.top;
  // The native rectangle is inclusive, so 0 to 639 gives w = 639 and the fit is made with 640.
  auto fitted = [&] { return fitRect(sw, sh, w + 1, h + 1); };
  switch (sizeMode) {
    case kSizeStretch:
      return {0, 0, sw, sh};
    case kSizeFit: {
      const Rect f = fitted();
      return Rect::fromSize(f.left, f.top, f.width() + 1, f.height() + 1);
    }
    case kSizeCenter:
      if (sw >= w && sh >= h) {
        const int width = native.right + 1;
        const int height = native.bottom + 1;
        return Rect::fromSize(sw / 2 - width / 2, sh / 2 - height / 2, width, height);
      } else {
        const Rect f = fitted();
        return Rect::fromSize(f.left, f.top, f.width() + 1, f.height() + 1);
      }
    default:
      if (sw >= w && sh >= h) {
        const int width = native.right + 1;
        const int height = native.bottom + 1;
        // Top is drawn before left here, but left first in the fitted branch; swapping either pair
        // changes the places a given generator state yields.
        const int top = random(sh - height);
        const int left = random(sw - width);
        return Rect::fromSize(left, top, width, height);
      } else {
        const Rect f = fitted();
        const int width = f.width() + 1;
        const int left = random(sw - width);
        const int height = f.height() + 1;
        const int top = random(sh - height);
        return Rect::fromSize(left, top, width, height);
      }
  }
}

}  // namespace show
