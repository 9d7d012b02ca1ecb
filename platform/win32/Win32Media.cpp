#include "platform/win32/Win32Media.h"

namespace show {

namespace {
const wchar_t kPanelClass[] = L"ShowVideoPanel";
}

Win32VideoPanel::Win32VideoPanel(HWND parent) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kPanelClass;
  RegisterClassExW(&wc);
  // Disabled from the start: a click on the video must reach the exit rules of the parent.
  window_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_DISABLED, 0, 0, 0, 0, parent, nullptr, instance, nullptr);
}

Win32VideoPanel::~Win32VideoPanel() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

void Win32VideoPanel::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  if (window_) MoveWindow(window_, bounds.left, bounds.top, bounds.width(), bounds.height(), TRUE);
}

void Win32VideoPanel::setVisible(bool visible) {
  visible_ = visible;
  if (window_) ShowWindow(window_, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32VideoPanel::setEnabled(bool enabled) {
  if (window_) EnableWindow(window_, enabled ? TRUE : FALSE);
}

Status Win32MediaPlayer::open(const std::string& file) {
  return Fail(file + ": no media player in this build");
}

Status Win32MediaPlayer::play(bool) { return Fail("nothing is open"); }

}  // namespace show
