// Caption text on Windows with GDI: measured with DrawText's calculate-rectangle mode and
// drawn into a grey-scale coverage bitmap, which is then blended onto the frame in the
// text's colour, so the frame's pixels under the text's background stay as they were.
#pragma once

#include "platform/TextRenderer.h"

namespace show {

class Win32TextRenderer final : public TextRenderer {
 public:
  [[nodiscard]] TextExtent measure(const FontSpec& font, std::string_view text) override;
  void draw(Bitmap32& target, const FontSpec& font, int x, int y, std::string_view text, Pixel color,
            bool antialias) override;
};

}  // namespace show
