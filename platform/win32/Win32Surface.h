// A display control of the Windows shell (Image32, MirrorImage): a Bitmap32 mirror plus a
// 32-bit DIB section that holds what the window shows. flush() copies the rectangle into
// the DIB section and draws it on the window at once; the window's WM_PAINT calls paint(),
// which draws from the DIB section, so a repaint after another window has covered ours
// shows the last flushed picture. When the window is not the bitmap's size (a preview in
// a small parent) the picture is stretched to the window.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Surface.h"

namespace show {

// A 32-bit DIB section with top-down rows: the layout of Bitmap32, whose 0xAARRGGBB pixels
// are the DIB's B, G, R, A bytes, so rows copy as they are. *bits receives the pixels.
// Returns nullptr (and *bits nullptr) when the section cannot be made.
HBITMAP createTopDownDib(HDC dc, int width, int height, void** bits);

class Win32Surface final : public Surface {
 public:
  // window: the window whose client area shows the surface; it must outlive the surface.
  explicit Win32Surface(HWND window) : window_(window) {}
  ~Win32Surface() override;
  Win32Surface(const Win32Surface&) = delete;
  Win32Surface& operator=(const Win32Surface&) = delete;

  Bitmap32& bitmap() override { return bitmap_; }
  void flush(const Rect& rect) override;

  // Draws the part `clip` of the client area from the DIB section (WM_PAINT).
  void paint(HDC dc, const RECT& clip);

  [[nodiscard]] HWND window() const { return window_; }

  // The window shows the surface's pixels: after each flush (which draws at once, with no
  // paint message) and each paint from the DIB section, never after a paint of the bare
  // window before the surface has a picture.
  std::function<void()> onPainted;

 private:
  // Makes the DIB section the bitmap's size; false when it cannot be made.
  bool ensureDib();
  void copyToDib(const Rect& rect);
  void blit(HDC dc, const Rect& rect);

  HWND window_;
  Bitmap32 bitmap_;
  HDC memDc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  void* bits_ = nullptr;
  int dibWidth_ = 0;
  int dibHeight_ = 0;
};

}  // namespace show
