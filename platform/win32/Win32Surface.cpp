#include "platform/win32/Win32Surface.h"

#include <algorithm>
#include <cstring>

namespace show {

HBITMAP createTopDownDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (dib && !*bits) {
    DeleteObject(dib);
    dib = nullptr;
  }
  if (!dib) *bits = nullptr;
  return dib;
}

Win32Surface::~Win32Surface() {
  if (memDc_) {
    SelectObject(memDc_, oldBitmap_);
    DeleteDC(memDc_);
  }
  if (dib_) DeleteObject(dib_);
}

bool Win32Surface::ensureDib() {
  const int w = bitmap_.width();
  const int h = bitmap_.height();
  if (w <= 0 || h <= 0) return false;
  if (dib_ && w == dibWidth_ && h == dibHeight_) return true;
  if (memDc_) {
    SelectObject(memDc_, oldBitmap_);
  } else {
    memDc_ = CreateCompatibleDC(nullptr);
    if (!memDc_) return false;
  }
  if (dib_) DeleteObject(dib_);
  dib_ = createTopDownDib(nullptr, w, h, &bits_);
  if (!dib_) {
    dib_ = nullptr;
    dibWidth_ = dibHeight_ = 0;
    return false;
  }
  oldBitmap_ = SelectObject(memDc_, dib_);
  dibWidth_ = w;
  dibHeight_ = h;
  copyToDib(bitmap_.boundsRect());
  return true;
}

void Win32Surface::copyToDib(const Rect& rect) {
  // 0xAARRGGBB in memory is the B, G, R, A byte order of a 32-bit DIB: rows copy as they are.
  GdiFlush();
  auto* dst = static_cast<Pixel*>(bits_);
  const Pixel* src = bitmap_.data();
  const int w = bitmap_.width();
  const std::size_t bytes = std::size_t(rect.width()) * sizeof(Pixel);
  for (int y = rect.top; y < rect.bottom; ++y)
    std::memcpy(dst + std::size_t(y) * w + rect.left, src + std::size_t(y) * w + rect.left, bytes);
}

void Win32Surface::blit(HDC dc, const Rect& rect) {
  RECT client{};
  GetClientRect(window_, &client);
  const int cw = client.right - client.left;
  const int ch = client.bottom - client.top;
  if (cw == dibWidth_ && ch == dibHeight_) {
    BitBlt(dc, rect.left, rect.top, rect.width(), rect.height(), memDc_, rect.left, rect.top, SRCCOPY);
  } else {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, cw, ch, memDc_, 0, 0, dibWidth_, dibHeight_, SRCCOPY);
  }
}

void Win32Surface::flush(const Rect& rect) {
  const bool fresh = !dib_ || bitmap_.width() != dibWidth_ || bitmap_.height() != dibHeight_;
  if (!ensureDib()) return;
  const Rect r = rect.intersected(bitmap_.boundsRect());
  if (r.isEmpty()) return;
  if (!fresh) copyToDib(r);
  if (HDC dc = GetDC(window_)) {
    blit(dc, r);
    ReleaseDC(window_, dc);
    if (onPainted) onPainted();
  }
}

void Win32Surface::paint(HDC dc, const RECT& clip) {
  if (!ensureDib()) {
    FillRect(dc, &clip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  blit(dc, Rect(clip.left, clip.top, clip.right, clip.bottom).intersected(bitmap_.boundsRect()));
  if (onPainted) onPainted();
}

}  // namespace show
