// Text measuring and drawing into a Bitmap32, for the item captions. Windows draws with
// GDI; Linux with Qt's text rendering (platform/qt/QtTextRenderer), which works without
// a display. Texts are 8-bit, in the show's code page (Windows-1252).
#pragma once

#include <string>
#include <string_view>

#include "graphics/Bitmap32.h"
#include "graphics/Color.h"

namespace show {

enum FontStyleBits { kFontUnderline = 1, kFontBold = 2, kFontItalic = 4, kFontStrikeOut = 8 };

struct FontSpec {
  std::string face;  // face name; empty or missing on the machine: a sensible sans face
  int sizePt = 10;   // size in points (at 96 pixels per inch, as the screensaver's desktop)
  int style = 0;     // FontStyleBits, any combination
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;

  // The block the text occupies when drawn left-aligned from the top: lines broken at
  // CR LF, CR or LF, each line one line height below the previous; width of the widest
  // line, height of all lines (the system's calculate-rectangle mode). An empty text
  // measures one line height and no width.
  [[nodiscard]] virtual TextExtent measure(const FontSpec& font, std::string_view text) = 0;

  // Draws text with its block's top-left corner at (x, y) in color (alpha ignored: the
  // text is opaque), clipped to the bitmap, onto a transparent text background. Line
  // breaks start new lines at x, laid out as measure() says. antialias = false draws
  // plain aliased glyphs, true smooths their edges.
  virtual void draw(Bitmap32& target, const FontSpec& font, int x, int y, std::string_view text, Pixel color,
                    bool antialias) = 0;
};

}  // namespace show
