/*
 * Fills frames with drawSoftFill and reads the pixels back, expecting the picture's colours
 * blurred and darkened to kSoftFillBrightness percent. The last test also covers leavesBorders,
 * which tells whether a rectangle leaves part of a frame uncovered.
 */
#include "graphics/SoftFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace show {
namespace {

// Takes the largest single colour channel over the bitmap, ignoring the top byte; an empty bitmap
// gives 0.
unsigned brightest(const Bitmap32& b) {
  unsigned most = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Pixel p = b.pixel(x, y);
      most = std::max({most, (p >> 16) & 255u, (p >> 8) & 255u, p & 255u});
    }
  return most;
}

TEST(SoftFill, AFlatPictureGivesItsDarkenedColourEverywhere) {
  // Any shape and size: a portrait picture on a wide frame, a panorama on a tall one.
  for (auto [fw, fh, pw, ph] :
       {std::array{160, 90, 30, 60}, std::array{61, 173, 400, 7}, std::array{1, 1, 3, 3}}) {
    // The frame starts in a different colour, so any pixel the fill missed fails the exact
    // comparison below.
    Bitmap32 frame(fw, fh, rgb(1, 2, 3));
    drawSoftFill(frame, Bitmap32(pw, ph, rgb(200, 100, 20)));
    const Pixel dark =
        rgb(200 * kSoftFillBrightness / 100, 100 * kSoftFillBrightness / 100, 20 * kSoftFillBrightness / 100);
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        ASSERT_EQ(frame.pixel(x, y), dark) << fw << "x" << fh << " at " << x << "," << y;
  }
}

TEST(SoftFill, SharpEdgesBecomeSoftAndDark) {
  // Fine black and white stripes: the fill is a smooth dark grey, nothing near white.
  Bitmap32 stripes(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) stripes.setPixel(x, y, (x / 2) % 2 ? rgb(255, 255, 255) : rgb(0, 0, 0));
  Bitmap32 frame(320, 240, rgb(0, 0, 0));
  drawSoftFill(frame, stripes);
  EXPECT_LE(brightest(frame), 255u * kSoftFillBrightness / 100);
  // Stripes are two pixels wide, so half the picture is white: the mean is 255 / 2, darkened to
  // 255 * kSoftFillBrightness / 200.
  const Pixel middle = frame.pixel(160, 120);
  EXPECT_NEAR(int(middle & 255), 255 * kSoftFillBrightness / 200, 4);
}

TEST(SoftFill, EmptyInputsDrawNothingAndBordersAreFound) {
  Bitmap32 frame(10, 10, rgb(9, 9, 9));
  drawSoftFill(frame, Bitmap32());
  EXPECT_EQ(frame, Bitmap32(10, 10, rgb(9, 9, 9)));
  Bitmap32 none;
  drawSoftFill(none, Bitmap32(4, 4, rgb(1, 1, 1)));
  EXPECT_TRUE(none.empty());

  EXPECT_FALSE(leavesBorders(Rect(0, 0, 10, 10), 10, 10));
  EXPECT_FALSE(leavesBorders(Rect(-5, -1, 12, 11), 10, 10));  // cropped, still covering
  // Rect takes left, top, right and bottom edges: this one misses column 0, the next one row 9.
  EXPECT_TRUE(leavesBorders(Rect(1, 0, 10, 10), 10, 10));
  EXPECT_TRUE(leavesBorders(Rect(0, 0, 10, 9), 10, 10));
}

}  // namespace
}  // namespace show
