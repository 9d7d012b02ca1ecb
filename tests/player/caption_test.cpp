/*
 * Checks where a caption lands, how its text splits into lines and what gets painted. The
 * placement arithmetic is tested as plain numbers first; layoutCaption and drawCaption then run on
 * FakeText, whose fixed metrics make the coordinates computable by hand and whose call list shows
 * the order of shadow and text. The Qt renderer comes last and is compared with itself, since real
 * glyph sizes depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/TextLines.h"
#include "FakeText.h"
#include "platform/qt/QtTextRenderer.h"
#include "player/Caption.h"

namespace show {
namespace {

// The edge distance is the margin of 10 plus 5 for the box around the text: left 15, right 1024 -
// 200 - 15 = 809, bottom 768 - 20 - 15 = 733. Centred is (1024 - 200) / 2 = 412 and (768 - 20) / 2
// = 374, which positions outside the table, such as 9 and -1, get as well.
TEST(caption, OriginTable) {
  struct Case {
    int position;
    Point p;
  } cases[] = {{0, {15, 15}},   {1, {809, 15}},  {2, {412, 15}},  {3, {15, 733}},  {4, {809, 733}},
               {5, {412, 733}}, {6, {412, 374}}, {9, {412, 374}}, {-1, {412, 374}}};
  for (const auto& c : cases) EXPECT_EQ(captionOrigin(c.position, 10, 1024, 768, 200, 20), c.p) << c.position;
  // div truncates: (1024 - 1025) / 2 is 0, not -1.
  EXPECT_EQ(captionOrigin(6, 0, 1024, 768, 1025, 769), (Point{0, 0}));
}

TEST(caption, LinesBreakAtEveryKindOfLineEnd) {
  // "\r\n" has to count as one line end, or an empty line would appear between a and b.
  EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(splitLines("one"), (std::vector<std::string_view>{"one"}));
}

TEST(caption, BoxIsFivePixelsLargerAndPositionFourSitsBottomRight) {
  FakeText text;
  Bitmap32 frame(1024, 768, kBlack);
  CaptionSpec c;
  c.text = std::string(20, 'x');  // 200 x 20 with the fake metrics
  c.Position = 4;
  c.margin = 10;
  c.BackColor = 0x0000FF;  // red, as 0x00BBGGRR
  c.color = 0xFF0000;      // blue
  const CaptionLayout l = layoutCaption(c, 1024, 768, text);
  EXPECT_EQ(l.block, Rect(809, 733, 1009, 753));
  EXPECT_EQ(l.box, Rect(804, 728, 1014, 758));
  drawCaption(frame, c, text);
  EXPECT_EQ(frame.pixel(804, 728), rgb(255, 0, 0));
  // Right and bottom edges are exclusive: a box from 804 to 1014 paints its last column at 1013,
  // so 1014 keeps the frame's black.
  EXPECT_EQ(frame.pixel(1013, 757), rgb(255, 0, 0));
  EXPECT_EQ(frame.pixel(803, 728), kBlack);
  EXPECT_EQ(frame.pixel(1014, 757), kBlack);
  // The text is drawn after the box, so its blue covers the red here.
  EXPECT_EQ(frame.pixel(809, 733), rgb(0, 0, 255));
}

TEST(caption, AntialiasedLinesStepByTheHeightOfA) {
  FakeText text;
  Bitmap32 frame(1024, 768, kBlack);
  CaptionSpec c;
  c.text = "ab\r\nlonger line\nc";
  c.Position = 6;
  c.antialias = true;
  c.shadow = true;
  c.transparent = true;
  drawCaption(frame, c, text);
  // Block 110 x 60, centred: (457, 354).
  ASSERT_EQ(text.calls.size(), 6u);
  // One step is the measured height of a line, 20 with the fake metrics, from the top at (768 -
  // 60) / 2 = 354. The width of 110 comes from the 11 characters of the longest line.
  const int ys[] = {354, 374, 394};
  for (int k = 0; k < 3; ++k) {
    // Calls come in pairs, the shadow before its line, so that the text covers the shadow: even
    // indexes are shadows, odd ones text.
    const auto& shadow = text.calls[std::size_t(2 * k)];
    const auto& line = text.calls[std::size_t(2 * k + 1)];
    EXPECT_EQ(shadow.x, 458);
    EXPECT_EQ(shadow.y, ys[k] + 1);
    EXPECT_EQ(shadow.color, kBlack);
    EXPECT_EQ(line.x, 457);  // every line starts at the block's left edge, also centred
    EXPECT_EQ(line.y, ys[k]);
    EXPECT_TRUE(line.antialias);
  }
  EXPECT_EQ(text.calls[3].text, "longer line");
  // Transparent: nothing painted around the block.
  EXPECT_EQ(frame.pixel(452, 354), kBlack);
}

TEST(caption, PlainModeDrawsTheWholeBlockOnceWithItsShadow) {
  FakeText text;
  Bitmap32 frame(200, 100, kBlack);
  CaptionSpec c;
  c.text = "a\nb";
  c.shadow = true;
  c.color = 0x00FF00;
  drawCaption(frame, c, text);
  ASSERT_EQ(text.calls.size(), 2u);
  EXPECT_EQ(text.calls[0].x, 6);
  EXPECT_EQ(text.calls[0].y, 6);
  EXPECT_EQ(text.calls[0].color, kBlack);
  EXPECT_EQ(text.calls[1].x, 5);
  // Without antialiasing the text goes to the renderer in one piece, line ends included, and the
  // renderer does the splitting.
  EXPECT_EQ(text.calls[1].text, "a\nb");
  EXPECT_FALSE(text.calls[1].antialias);
  EXPECT_EQ(frame.pixel(5, 5), rgb(0, 255, 0));
  // The shadow's right and bottom fringe stays visible.
  EXPECT_EQ(frame.pixel(15, 6), kBlack);
}

TEST(caption, EmptyTextDrawsNothingNotEvenTheBox) {
  FakeText text;
  Bitmap32 frame(100, 100, kBlack);
  CaptionSpec c;
  // White on a black frame, so that a box painted for an empty text would show up in the
  // comparison of the whole frame.
  c.BackColor = 0xFFFFFF;
  drawCaption(frame, c, text);
  EXPECT_TRUE(text.calls.empty());
  EXPECT_EQ(frame, Bitmap32(100, 100, kBlack));
}

TEST(caption, SystemColoursResolve) {
  // The low byte is red: 0x00FF8000 holds blue FF, green 80 and red 00. With the top bit set, as
  // in the next two values, the low bits pick a system colour instead.
  EXPECT_EQ(resolveColor(0x00FF8000), rgb(0, 0x80, 0xFF));
  EXPECT_EQ(resolveColor(0x80000005), kWhite);  // window background
  EXPECT_EQ(resolveColor(0x80000008), kBlack);  // window text
}

// The Linux renderer: measuring follows lines, style bits change the glyphs, plain text
// has only pure colours, anti-aliased text has blended edges.
TEST(QtText, MeasuresBlocksAndDrawsPlainAndSmoothText) {
  QtTextRenderer qt;
  const FontSpec font{"", 20, 0};
  const TextExtent one = qt.measure(font, "Hello");
  const TextExtent a = qt.measure(font, "A");
  const TextExtent three = qt.measure(font, "Hello\r\nHello world\nx");
  EXPECT_GT(one.width, 20);
  EXPECT_EQ(one.height, a.height);
  EXPECT_EQ(three.height, 3 * a.height);
  EXPECT_GT(three.width, one.width);
  EXPECT_GT(qt.measure({"", 20, kFontBold}, "Hello").width, one.width);
  EXPECT_GT(qt.measure({"", 40, 0}, "Hello").height, one.height);

  // Gathers the distinct colours of a drawn text. Plain text must give exactly black and white;
  // more than three for smooth text means at least two blended shades between them.
  auto colours = [&](bool aa) {
    Bitmap32 b(200, 60, kBlack);
    qt.draw(b, font, 5, 5, "Hello", kWhite, aa);
    std::set<Pixel> seen;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) seen.insert(b.pixel(x, y));
    return seen;
  };
  const auto plain = colours(false);
  EXPECT_EQ(plain, (std::set<Pixel>{kBlack, kWhite}));
  EXPECT_GT(colours(true).size(), 3u);

  // A missing face falls back to an installed one instead of failing.
  EXPECT_FALSE(QtTextRenderer::resolvedFamily("No Such Face 123").empty());
}

}  // namespace
}  // namespace show
