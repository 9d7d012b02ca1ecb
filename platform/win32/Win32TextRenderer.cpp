#include "platform/win32/Win32TextRenderer.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/Win32Surface.h"

namespace show {

namespace {

constexpr UINT kFormat = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_EXPANDTABS;

std::wstring fromShowCodePage(std::string_view text) {
  const int n = MultiByteToWideChar(1252, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(1252, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

HFONT makeFont(const FontSpec& font, bool antialias) {
  LOGFONTW lf{};
  // Points at 96 pixels per inch; a negative height asks for the character height.
  lf.lfHeight = -MulDiv(font.sizePt, 96, 72);
  lf.lfWeight = (font.style & kFontBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.style & kFontItalic) ? TRUE : FALSE;
  lf.lfUnderline = (font.style & kFontUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = (font.style & kFontStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = antialias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
  const std::wstring face = fromShowCodePage(font.face.empty() ? std::string("Arial") : font.face);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

// Draws or measures in a memory device context with the font selected.
class FontDc {
 public:
  FontDc(const FontSpec& font, bool antialias)
      : dc_(CreateCompatibleDC(nullptr)), font_(makeFont(font, antialias)) {
    if (dc_ && font_) old_ = SelectObject(dc_, font_);
  }
  ~FontDc() {
    if (old_) SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
  }
  FontDc(const FontDc&) = delete;
  FontDc& operator=(const FontDc&) = delete;
  [[nodiscard]] HDC dc() const { return dc_; }
  [[nodiscard]] bool ok() const { return dc_ && font_; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

TextExtent measureIn(HDC dc, const std::wstring& text) {
  RECT r{0, 0, 0, 0};
  // An empty text measures one line: DrawText measures a space's line for it, minus its width.
  if (text.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return {0, int(tm.tmHeight)};
  }
  DrawTextW(dc, text.c_str(), int(text.size()), &r, kFormat | DT_CALCRECT);
  return {int(r.right - r.left), int(r.bottom - r.top)};
}

}  // namespace

TextExtent Win32TextRenderer::measure(const FontSpec& font, std::string_view text) {
  FontDc f(font, true);
  if (!f.ok()) return {};
  return measureIn(f.dc(), fromShowCodePage(text));
}

void Win32TextRenderer::draw(Bitmap32& target, const FontSpec& font, int x, int y, std::string_view text,
                             Pixel color, bool antialias) {
  FontDc f(font, antialias);
  if (!f.ok() || target.empty()) return;
  const std::wstring wide = fromShowCodePage(text);
  const TextExtent extent = measureIn(f.dc(), wide);
  // Italic overhangs stick out of the measured block; give them room on the right.
  const int w = extent.width + extent.height / 2;
  const int h = extent.height;
  const Rect area = Rect::fromSize(x, y, w, h).intersected(target.boundsRect());
  if (area.isEmpty() || wide.empty()) return;

  void* bits = nullptr;
  HBITMAP dib = createTopDownDib(f.dc(), w, h, &bits);
  if (!dib) return;
  HGDIOBJ old = SelectObject(f.dc(), dib);
  // White on black: the grey level of a pixel is the text's coverage there.
  RECT r{0, 0, w, h};
  FillRect(f.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkMode(f.dc(), TRANSPARENT);
  SetTextColor(f.dc(), RGB(255, 255, 255));
  DrawTextW(f.dc(), wide.c_str(), int(wide.size()), &r, kFormat);
  GdiFlush();

  const auto* cover = static_cast<const Pixel*>(bits);
  const unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
  for (int ty = area.top; ty < area.bottom; ++ty) {
    Pixel* row = target.data() + std::size_t(ty) * target.width();
    const Pixel* src = cover + std::size_t(ty - y) * w;
    for (int tx = area.left; tx < area.right; ++tx) {
      const Pixel c = src[tx - x];
      const unsigned a = std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu});
      if (a == 0) continue;
      const Pixel d = row[tx];
      auto mix = [a](unsigned fg, unsigned bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
      row[tx] = (d & 0xFF000000u) | (mix(cr, (d >> 16) & 0xFF) << 16) | (mix(cg, (d >> 8) & 0xFF) << 8) |
                mix(cb, d & 0xFF);
    }
  }
  SelectObject(f.dc(), old);
  DeleteObject(dib);
}

}  // namespace show
