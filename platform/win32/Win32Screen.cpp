#include "platform/win32/Win32Screen.h"

#include <windows.h>

#include "platform/win32/Win32Surface.h"

namespace show {

void Win32ScreenCapture::captureDesktop(Bitmap32& canvas) {
  const int w = canvas.width();
  const int h = canvas.height();
  if (w <= 0 || h <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = createTopDownDib(screen, w, h, &bits);
  if (mem && dib) {
    HGDIOBJ old = SelectObject(mem, dib);
    if (BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY)) {
      GdiFlush();
      auto* src = static_cast<const Pixel*>(bits);
      Pixel* dst = canvas.data();
      for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
    }
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

}  // namespace show
