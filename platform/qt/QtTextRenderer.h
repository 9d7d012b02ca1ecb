// Caption text for Linux through Qt's text rendering. Works on the offscreen platform, so
// showtool and the tests draw captions without a display.
#pragma once

#include "platform/TextRenderer.h"

namespace show {

class QtTextRenderer final : public TextRenderer {
 public:
  // Makes sure a QGuiApplication exists (an offscreen one when there is none).
  QtTextRenderer();

  TextExtent measure(const FontSpec& font, std::string_view text) override;
  void draw(Bitmap32& target, const FontSpec& font, int x, int y, std::string_view text, Pixel color,
            bool antialias) override;

  // The family a face name resolves to here (the face itself when installed, else the
  // fallback sans face); for tests and diagnostics.
  static std::string resolvedFamily(const std::string& face);
};

}  // namespace show
