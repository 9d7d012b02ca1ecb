/*
 * Paints the desktop from the canvas size alone, so equal sizes give equal pictures.
 */
#include "platform/headless/HeadlessDesktop.h"

namespace show {

void HeadlessDesktop::captureDesktop(Bitmap32& canvas) {
  const int w = canvas.width(), h = canvas.height();
  canvas.clear(rgb(0x3A, 0x6E, 0xA5));
  // 1080 rows give 43; under 100 rows the floor of 4 applies.
  const int bar = std::max(h / 25, 4);
  canvas.fillRect(Rect(0, h - bar, w, h), rgb(0xC0, 0xC0, 0xC0));
  const int icon = std::max(h / 20, 4);
  for (int k = 0; k < 4; ++k)
    canvas.fillRect(Rect::fromSize(icon / 2, icon / 2 + k * icon * 2, icon, icon), rgb(0xE8, 0xE8, 0xE8));
}

}  // namespace show
