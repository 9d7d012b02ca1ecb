/*
 * Places a caption's text within a frame and paints it in the order box, shadow, text, so that
 * each lies over the one before. Layout and drawing build their font from the same spec, so the
 * measured block fits the text put into it. Colours are converted to pixels on the way, and no
 * state is kept between calls.
 */
#include "base/TextLines.h"
#include "player/Caption.h"

#include "graphics/Color.h"

namespace show {

namespace {

// The system colours a Windows colour value may name (0x800000nn), as a default desktop
// shows them; captions made on Windows keep their look here.
constexpr Pixel kSystemColors[31] = {
    0xFFC8C8C8, 0xFF000000, 0xFF99B4D1, 0xFFBFCDDB, 0xFFF0F0F0, 0xFFFFFFFF, 0xFF646464, 0xFF000000,
    0xFF000000, 0xFF000000, 0xFFB4B4B4, 0xFFF4F7FC, 0xFFABABAB, 0xFF3399FF, 0xFFFFFFFF, 0xFFF0F0F0,
    0xFFA0A0A0, 0xFF6D6D6D, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF696969, 0xFFE3E3E3, 0xFF000000,
    0xFFFFFFE1, 0xFFB5B5B5, 0xFF0066CC, 0xFFB9D1EA, 0xFFD7E4F2, 0xFF3399FF, 0xFFF0F0F0};

// The mask keeps the four style bits and drops higher ones: 18 becomes 2, plain bold.
FontSpec fontOf(const CaptionSpec& c) {
  return FontSpec{c.fontName.empty() ? std::string("Verdana") : c.fontName, c.Size, c.style & 15};
}

}  // namespace

Pixel resolveColor(std::uint32_t c) {
  // Only a top byte of exactly 0x80 selects the table: 0x8000000D gives entry 13, 0xFF3399FF. An
  // index above 30 gives black instead of reading past the array.
  if ((c >> 24) == 0x80) {
    const std::uint32_t index = c & 0xFFFFFF;
    return index < 31 ? kSystemColors[index] : kBlack;
  }
  return fromColorRef(c);
}

Point captionOrigin(int position, int margin, int sw, int sh, int tw, int th) {
  // The 5 equals the box's padding, so the box edge lands at the margin itself: margin 10 puts
  // left-aligned text at 15 and its box at 10.
  const int m = margin + 5;
  const int left = m, right = sw - tw - m, centre = (sw - tw) / 2;
  const int top = m, bottom = sh - th - m, middle = (sh - th) / 2;
  switch (position) {
    case 0:
      return {left, top};
    case 1:
      return {right, top};
    case 2:
      return {centre, top};
    case 3:
      return {left, bottom};
    case 4:
      return {right, bottom};
    case 5:
      return {centre, bottom};
    default:
      return {centre, middle};
  }
}

CaptionLayout layoutCaption(const CaptionSpec& c, int sw, int sh, TextRenderer& text) {
  const FontSpec font = fontOf(c);
  const TextExtent e = text.measure(font, c.text);
  const Point o = captionOrigin(c.Position, c.margin, sw, sh, e.width, e.height);
  CaptionLayout l;
  l.block = Rect::fromSize(o.x, o.y, e.width, e.height);
  l.box = Rect(l.block.left - 5, l.block.top - 5, l.block.right + 5, l.block.bottom + 5);
  l.lineHeight = text.measure(font, "A").height;
  return l;
}

void drawCaption(Bitmap32& frame, const CaptionSpec& c, TextRenderer& text) {
  if (c.text.empty()) return;
  const FontSpec font = fontOf(c);
  const CaptionLayout l = layoutCaption(c, frame.width(), frame.height(), text);
  if (!c.transparent) frame.fillRect(l.box, resolveColor(c.BackColor));
  const Pixel color = resolveColor(c.color);
  if (c.antialias) {
    // Lines are stepped here by the height of "A"; the other branch hands the whole text to one
    // draw.
    int y = l.block.top;
    for (std::string_view line : splitLines(c.text)) {
      if (c.shadow) text.draw(frame, font, l.block.left + 1, y + 1, line, kBlack, true);
      text.draw(frame, font, l.block.left, y, line, color, true);
      y += l.lineHeight;
    }
  } else {
    if (c.shadow) text.draw(frame, font, l.block.left + 1, l.block.top + 1, c.text, kBlack, false);
    text.draw(frame, font, l.block.left, l.block.top, c.text, color, false);
  }
}

}  // namespace show
