// Luma and colour-difference planes to RGB: the colours each matrix and range stand for, and
// a reduction that averages each block in the planes, chroma included, up to the last
// partly covered block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/YCbCr.h"

using namespace show;

namespace {

bool near(Pixel a, Pixel b, int tolerance) {
  auto d = [&](unsigned x, unsigned y) { return std::abs(int(x) - int(y)) <= tolerance; };
  return d(redOf(a), redOf(b)) && d(greenOf(a), greenOf(b)) && d(blueOf(a), blueOf(b));
}

// A w x h picture in 4:2:0 with the same three samples everywhere.
struct Flat {
  std::vector<std::uint8_t> y, cb, cr;
  YCbCrPlanes planes;
  Flat(int w, int h, std::uint8_t Y, std::uint8_t Cb, std::uint8_t Cr) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    y.assign(std::size_t(w * h), Y);
    cb.assign(std::size_t(cw * ch), Cb);
    cr.assign(std::size_t(cw * ch), Cr);
    planes = {w, h, y.data(), std::size_t(w), cb.data(), cr.data(), std::size_t(cw), 1, 1};
  }
};

}  // namespace

TEST(YCbCr, EachMatrixAndRangeGivesItsColours) {
  const struct {
    int matrix;
    bool fullRange;
    std::uint8_t y, cb, cr;
    Pixel expected;
  } cases[] = {
      {6, true, 128, 128, 128, rgb(128, 128, 128)},   // grey: no colour difference
      {6, false, 16, 128, 128, rgb(0, 0, 0)},         // video range: 16 is black ...
      {6, false, 235, 128, 128, rgb(255, 255, 255)},  // ... and 235 white
      {6, false, 81, 90, 240, rgb(255, 0, 0)},        // BT.601 red
      {1, false, 63, 102, 240, rgb(255, 0, 0)},       // BT.709 red
      {1, true, 182, 30, 12, rgb(0, 255, 0)},         // BT.709 green at full range
      {9, true, 15, 255, 118, rgb(0, 0, 255)},        // BT.2020 blue
      {2, true, 76, 85, 255, rgb(254, 0, 0)},         // unspecified: read as BT.601
  };
  for (const auto& c : cases) {
    YCbCrCoding coding;
    ASSERT_TRUE(ycbcrWeights(c.matrix, coding)) << c.matrix;
    coding.fullRange = c.fullRange;
    Flat flat(3, 3, c.y, c.cb, c.cr);
    Bitmap32 out;
    ycbcrToPicture(flat.planes, coding, 1, out);
    ASSERT_EQ(out.width(), 3);
    EXPECT_TRUE(near(out.pixel(2, 2), c.expected, 2))
        << "matrix " << c.matrix << " Y " << int(c.y) << ": " << std::hex << out.pixel(2, 2);
    EXPECT_EQ(out.pixel(2, 2) >> 24, 0xFFu);
  }
  YCbCrCoding coding;
  for (int other : {0, 8, 12, 14}) EXPECT_FALSE(ycbcrWeights(other, coding)) << other;
}

// 5 x 3 luma (the last column and row a block of their own at every factor), 3 x 2 chroma,
// full-range BT.601: where chroma is 128 a pixel is the grey of its luma.
TEST(YCbCr, ReductionAveragesEveryBlockUpToTheEdges) {
  const std::vector<std::uint8_t> y = {10,  20,  30,  40,  50,   //
                                       60,  70,  80,  90,  100,  //
                                       110, 120, 130, 140, 150};
  const std::vector<std::uint8_t> cb = {100, 128, 156, 128, 128, 128};
  const std::vector<std::uint8_t> cr = {128, 128, 128, 128, 128, 200};
  const YCbCrPlanes planes{5, 3, y.data(), 5, cb.data(), cr.data(), 3, 1, 1};
  const struct {
    int factor;
    std::vector<Pixel> expected;  // row by row
  } cases[] = {
      // Whole: each pixel its own luma with the chroma sample of its 2 x 2 block.
      {1,
       {rgb(10, 20, 0), rgb(20, 30, 0), rgb(30, 30, 30), rgb(40, 40, 40), rgb(50, 40, 100),     //
        rgb(60, 70, 10), rgb(70, 80, 20), rgb(80, 80, 80), rgb(90, 90, 90), rgb(100, 90, 150),  //
        rgb(110, 110, 110), rgb(120, 120, 120), rgb(130, 130, 130), rgb(140, 140, 140), rgb(251, 99, 150)}},
      // Halved: the means of 2 x 2 blocks, cut to 1 x 2, 2 x 1 and 1 x 1 at the edges.
      {2,
       {rgb(40, 50, 0), rgb(60, 60, 60), rgb(75, 65, 125), rgb(115, 115, 115), rgb(135, 135, 135),
        rgb(251, 99, 150)}},
      // Past the picture's size: one pixel, the mean of all fifteen, each chroma sample
      // weighing the pixels it stands for (the last column and row stand for one each).
      {8, {rgb(87, 78, 73)}},
  };
  for (const auto& c : cases) {
    Bitmap32 out;
    ycbcrToPicture(planes, YCbCrCoding{}, c.factor, out);
    ASSERT_EQ(out.width(), (5 + c.factor - 1) / c.factor) << c.factor;
    ASSERT_EQ(out.height(), (3 + c.factor - 1) / c.factor) << c.factor;
    for (int i = 0; i < out.width() * out.height(); ++i)
      EXPECT_EQ(out.pixel(i % out.width(), i / out.width()), c.expected[std::size_t(i)])
          << "factor " << c.factor << " pixel " << i << ": " << std::hex
          << out.pixel(i % out.width(), i / out.width());
  }
}
