// Helpers shared by the configuration panel and the About window of the Windows shell:
// the design font, the conversion of design pixels to device pixels, show texts (8-bit
// ANSI) as wide strings, and the look of a link label.
#pragma once

#include <windows.h>

#include <string>

namespace show::win32ui {

// The dialogs are laid out in pixels at Tahoma 8 on a 96 dpi screen; other settings scale
// every place and size by the screen's dots per inch, as the font itself scales.
class DesignUnits {
 public:
  DesignUnits() {
    HDC dc = GetDC(nullptr);
    dpi_ = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    if (dpi_ <= 0) dpi_ = 96;
  }
  [[nodiscard]] int operator()(int designPixels) const { return MulDiv(designPixels, dpi_, 96); }
  [[nodiscard]] int dpi() const { return dpi_; }

 private:
  int dpi_ = 96;
};

// A Tahoma font of `points` at the screen's resolution. The caller deletes it.
inline HFONT makeFont(const DesignUnits& units, int points, bool bold = false, bool underline = false) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(points, units.dpi(), 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// Show texts are 8-bit ANSI, as the package stores them.
inline std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

// Width in device pixels of `text` in `font` as a static control draws it ("&" marks the
// access key and takes no room).
inline int textWidth(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(window);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return r.right - r.left;
}

// Link labels are blue and underlined; their colour is given in WM_CTLCOLORSTATIC.
inline constexpr COLORREF kLinkColor = RGB(0, 0, 255);

// The answer of a dialog-like window to WM_NEXTDLGCTL: the dialog manager moves the focus
// through this message (Tab, and the access key of a label, which gives the focus to the
// control after it), which a plain window would ignore.
inline LRESULT moveDialogFocus(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target =
      LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
  if (target) {
    SetFocus(target);
    if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
  }
  return 0;
}

}  // namespace show::win32ui
