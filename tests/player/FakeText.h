// A text renderer with fixed metrics that records what it is asked to draw: every
// character is 10 x 20 pixels, and a drawn line paints its block in the colour given.
#pragma once

#include <string>
#include <vector>

#include "base/TextLines.h"
#include "platform/TextRenderer.h"
#include "player/Caption.h"

namespace show {

class FakeText : public TextRenderer {
 public:
  struct Call {
    int x, y;
    std::string text;
    Pixel color;
    bool antialias;
  };
  std::vector<Call> calls;

  TextExtent measure(const FontSpec&, std::string_view text) override {
    int w = 0, n = 0;
    for (auto line : splitLines(text)) {
      w = std::max(w, int(line.size()) * 10);
      ++n;
    }
    return {w, 20 * n};
  }
  void draw(Bitmap32& target, const FontSpec&, int x, int y, std::string_view text, Pixel color,
            bool antialias) override {
    calls.push_back({x, y, std::string(text), color, antialias});
    int line = 0;
    for (auto l : splitLines(text)) {
      target.fillRect(Rect::fromSize(x, y + 20 * line, int(l.size()) * 10, 20), color);
      ++line;
    }
  }
};

}  // namespace show
