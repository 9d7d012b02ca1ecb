// Item captions: a text block with its own font, colours, position, optional box and
// shadow, drawn into the item's frame before the frame goes to the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "platform/TextRenderer.h"

namespace show {

struct CaptionSpec {
  std::string text;         // empty: no caption at all
  std::uint32_t color = 0;  // 0x00BBGGRR
  std::uint32_t BackColor = 0;
  std::string fontName;  // empty: "Verdana"
  int Size = 10;
  int style = 0;             // 1 underline, 2 bold, 4 italic, 8 strike-out
  int Position = 0;          // 0..5 by the table; any other value: centred both ways
  int margin = 0;            // distance from the screen edges, plus 5
  bool transparent = false;  // no box behind the text
  bool antialias = false;    // line by line, smoothed
  bool shadow = false;       // black copy one pixel right and down first
};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A Windows colour value (0x00BBGGRR, or 0x800000nn for system colour nn) as a pixel.
[[nodiscard]] Pixel resolveColor(std::uint32_t colorValue);

// Top-left corner of a tw x th block on a SW x SH screen for a caption position.
[[nodiscard]] Point captionOrigin(int position, int margin, int sw, int sh, int tw, int th);

// Where DrawCaption puts the text block and the box, for tests and the trace.
struct CaptionLayout {
  Rect block;      // the text block B moved to its place
  Rect box;        // B grown by 5 on every side (painted unless Transparent)
  int lineHeight;  // height of "A" in the font
};
[[nodiscard]] CaptionLayout layoutCaption(const CaptionSpec& c, int sw, int sh, TextRenderer& text);

// Draws the caption into frame (the screen size). Nothing when the text is empty.
void drawCaption(Bitmap32& frame, const CaptionSpec& c, TextRenderer& text);

}  // namespace show
