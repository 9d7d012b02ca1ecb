// The AVX2 kernels give the portable kernels' bytes: every opacity, every row length up to a
// few vectors (the tails), rows that start off any alignment, and whole bilinear drawings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Draw.h"
#include "graphics/PixelKernels.h"
#include "graphics/Rect.h"

namespace show {
namespace {

std::vector<unsigned char> scatteredBytes(std::size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (unsigned char& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  // The extremes, where a wrong rounding or an overflow of the 16-bit sums shows first.
  for (std::size_t i = 0; i < n; i += 7) v[i] = (i / 7) % 2 ? 255 : 0;
  return v;
}

class KernelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!avx2Kernels() || bestKernelLevel() != KernelLevel::Avx2)
      GTEST_SKIP() << "this machine or build has no AVX2";
    ASSERT_TRUE(useKernelLevel(KernelLevel::Portable));
    portable_ = pixelKernels();
    ASSERT_TRUE(useKernelLevel(KernelLevel::Avx2));
    avx2_ = pixelKernels();
  }
  void TearDown() override { useKernelLevel(bestKernelLevel()); }

  PixelKernels portable_{}, avx2_{};
};

TEST_F(KernelsTest, Avx2MixScaleAndLerpEqualThePortableRowsByteForByte) {
  const std::vector<unsigned char> b = scatteredBytes(200, 1), t = scatteredBytes(200, 2);
  std::vector<unsigned char> want(200), got(200);
  for (unsigned a = 0; a <= 255; ++a)
    for (std::size_t offset : {0u, 1u, 3u})
      for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 95u, 197u - 3u}) {
        const std::size_t len = n + offset <= 200 ? n : 200 - offset;
        want.assign(200, 0xAB);
        got.assign(200, 0xAB);
        portable_.mixRow(want.data() + offset, b.data() + offset, t.data(), len, a);
        avx2_.mixRow(got.data() + offset, b.data() + offset, t.data(), len, a);
        ASSERT_EQ(got, want) << "mix a=" << a << " n=" << len << " offset=" << offset;
        portable_.scaleRow(want.data(), t.data() + offset, len, a);
        avx2_.scaleRow(got.data(), t.data() + offset, len, a);
        ASSERT_EQ(got, want) << "scale a=" << a << " n=" << len << " offset=" << offset;
        portable_.lerpRow(want.data() + offset, b.data() + offset, t.data(), len, a);
        avx2_.lerpRow(got.data() + offset, b.data() + offset, t.data(), len, a);
        ASSERT_EQ(got, want) << "lerp f=" << a << " n=" << len << " offset=" << offset;
      }
}

TEST_F(KernelsTest, Avx2GatherEqualsThePortableRow) {
  std::vector<Pixel> in(97);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = Pixel(i * 0x01020305u + 7);
  std::vector<int> cols(61);
  for (std::size_t x = 0; x < cols.size(); ++x) cols[x] = int((x * 96) / 60);  // 61 -> 97 squeezed, ends kept
  for (int n : {0, 1, 7, 8, 9, 16, 61}) {
    std::vector<Pixel> want(64, 0xDEADBEEFu), got(64, 0xDEADBEEFu);
    portable_.gatherRow(want.data() + 1, in.data(), cols.data(), n);
    avx2_.gatherRow(got.data() + 1, in.data(), cols.data(), n);
    EXPECT_EQ(got, want) << n;
  }
}

// A picture of scattered bytes, alpha included (with the extremes of scatteredBytes).
Bitmap32 scatteredPicture(int w, int h, unsigned seed) {
  Bitmap32 b(w, h);
  const std::vector<unsigned char> bytes = scatteredBytes(std::size_t(w) * h * 4, seed);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
    b.data()[i] =
        Pixel(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | Pixel(bytes[4 * i + 3]) << 24);
  return b;
}

// Whole stretches through drawBilinear, whose column pass is tapRow: the taps the drawing
// really makes (clamped at the picture's edges, cut to the destination) and rows of every
// length modulo 8. The destination starts out scattered, so a write past the row shows.
TEST_F(KernelsTest, Avx2BilinearStretchEqualsThePortableDrawing) {
  struct Case {
    int srcW, srcH;
    Rect srcRect;
    int dstW, dstH;
    Rect dstRect;
  };
  const Case cases[] = {
      {37, 29, {0, 0, 37, 29}, 301, 203, {0, 0, 301, 203}},          // upscale, odd width
      {320, 240, {0, 0, 320, 240}, 1440, 1080, {0, 0, 1440, 1080}},  // the screen-filling upscale
      {2, 3, {0, 0, 2, 3}, 603, 13, {0, 0, 603, 13}},                // every weight along a row
      {1, 5, {0, 0, 1, 5}, 17, 9, {0, 0, 17, 9}},                    // a single source column
      {203, 151, {0, 0, 203, 151}, 61, 45, {0, 0, 61, 45}},          // downscale
      {640, 480, {0, 0, 640, 480}, 101, 77, {3, 2, 98, 75}},         // strong downscale, inset
      {57, 43, {0, 0, 57, 43}, 100, 80, {-13, -7, 141, 95}},         // cut on all four sides
      {57, 43, {0, 0, 57, 43}, 100, 80, {40, 10, 140, 70}},          // cut on the right only
      {57, 43, {0, 0, 57, 43}, 100, 80, {-31, 5, 60, 50}},           // cut on the left only
      {45, 33, {-5, 3, 50, 40}, 83, 61, {2, 1, 81, 60}},             // source rectangle past the picture
      {45, 33, {10, 5, 30, 20}, 79, 59, {0, 0, 79, 59}},             // a part of the picture
      {9, 9, {0, 0, 9, 9}, 40, 40, {0, 0, 7, 7}},                    // rows shorter than a step
      {9, 9, {0, 0, 9, 9}, 40, 40, {0, 0, 8, 3}},                    // exactly one step
      {9, 9, {0, 0, 9, 9}, 40, 40, {1, 0, 10, 3}},                   // one step and one pixel
  };
  unsigned seed = 10;
  for (const Case& c : cases) {
    const Bitmap32 src = scatteredPicture(c.srcW, c.srcH, ++seed);
    const Bitmap32 background = scatteredPicture(c.dstW, c.dstH, ++seed);
    Bitmap32 want = background, got = background;
    ASSERT_TRUE(useKernelLevel(KernelLevel::Portable));
    drawBilinear(want, c.dstRect, src, c.srcRect);
    ASSERT_TRUE(useKernelLevel(KernelLevel::Avx2));
    drawBilinear(got, c.dstRect, src, c.srcRect);
    ASSERT_FALSE(want == background) << "nothing drawn for " << c.srcW << "x" << c.srcH << " -> " << c.dstW
                                     << "x" << c.dstH;
    std::size_t first = 0;
    const std::size_t count = std::size_t(c.dstW) * c.dstH;
    while (first < count && got.data()[first] == want.data()[first]) ++first;
    EXPECT_EQ(first, count) << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH << " at ("
                            << c.dstRect.left << "," << c.dstRect.top
                            << "): first difference at x=" << first % std::size_t(c.dstW)
                            << " y=" << first / std::size_t(c.dstW);
  }
}

// Fractional windows, as a moving picture draws them: the same bytes on both paths over
// shrinks and enlargements, offsets of every size down to 1/256 pixel, windows reaching
// past the picture on each side, destinations cut on each side and rows of every length
// modulo 8. A move of 1/256 pixel must change the frame, on both paths alike.
TEST_F(KernelsTest, Avx2WindowDrawingEqualsThePortableDrawing) {
  struct Case {
    int srcW, srcH;
    RectF window;
    int dstW, dstH;
    Rect dstRect;
  };
  const Case cases[] = {
      {120, 70, {7.3, 4.61, 96.0, 54.0}, 96, 54, {0, 0, 96, 54}},          // the screen's scale
      {120, 70, {0.5, 0.25, 119.0, 66.9}, 96, 54, {0, 0, 96, 54}},         // a shrink of 1.24
      {120, 70, {30.125, 17.0625, 40.3, 22.7}, 101, 57, {0, 0, 101, 57}},  // enlarged
      {120, 70, {11.0 + 1.0 / 256, 9.0 - 1.0 / 256, 90.0, 51.0}, 91, 53, {0, 0, 91, 53}},
      {120, 70, {-6.7, 3.2, 90.0, 51.0}, 83, 47, {0, 0, 83, 47}},       // past the left edge
      {120, 70, {40.4, -5.9, 90.0, 51.0}, 83, 47, {0, 0, 83, 47}},      // past the top and right
      {120, 70, {12.2, 30.8, 90.0, 51.0}, 83, 47, {0, 0, 83, 47}},      // past the bottom
      {120, 70, {-10.5, -8.5, 140.0, 86.0}, 83, 47, {0, 0, 83, 47}},    // past every edge
      {120, 70, {5.55, 6.66, 99.9, 55.5}, 100, 60, {-13, -7, 89, 52}},  // cut left and top
      {120, 70, {5.55, 6.66, 99.9, 55.5}, 100, 60, {20, 15, 121, 75}},  // cut right and bottom
      {64, 40, {1.7, 2.3, 50.0, 30.0}, 40, 40, {1, 0, 10, 3}},          // one step and a pixel
      {64, 40, {1.7, 2.3, 50.0, 30.0}, 40, 40, {0, 0, 7, 7}},           // shorter than a step
      {3, 2, {0.2, 0.1, 2.6, 1.7}, 203, 11, {0, 0, 203, 11}},           // every weight along a row
  };
  unsigned seed = 40;
  for (const Case& c : cases) {
    const Bitmap32 src = scatteredPicture(c.srcW, c.srcH, ++seed);
    const Bitmap32 background = scatteredPicture(c.dstW, c.dstH, ++seed);
    RectF moved = c.window;
    moved.x += 1.0 / 256;
    Bitmap32 want = background, got = background, wantMoved = background, gotMoved = background;
    ASSERT_TRUE(useKernelLevel(KernelLevel::Portable));
    drawBilinearWindow(want, c.dstRect, src, c.window);
    drawBilinearWindow(wantMoved, c.dstRect, src, moved);
    ASSERT_TRUE(useKernelLevel(KernelLevel::Avx2));
    drawBilinearWindow(got, c.dstRect, src, c.window);
    drawBilinearWindow(gotMoved, c.dstRect, src, moved);
    const std::string name = std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " window at " +
                             std::to_string(c.window.x) + "," + std::to_string(c.window.y);
    ASSERT_FALSE(want == background) << name;
    EXPECT_TRUE(got == want) << name;
    EXPECT_TRUE(gotMoved == wantMoved) << name << ", moved";
    EXPECT_FALSE(wantMoved == want) << name << ": a move of 1/256 pixel changed nothing";
  }
}

}  // namespace
}  // namespace show
