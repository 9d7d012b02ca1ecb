/*
 * Shows a modal about box made of plain Win32 controls, with its texts, sizes and close action
 * taken from an AboutWindow model. showModal builds the window, disables the owner and runs its
 * own message loop until close sets done_. windowProc finds the object through a pointer stored in
 * the window and hands messages to handle, which turns clicks into close or onLink. The fonts live
 * as long as the object, the window only for one showModal call.
 */
#include "shells/windows/Win32About.h"

#include <algorithm>

namespace show {

namespace {
const wchar_t kAboutClass[] = L"ShowAboutWindow";
constexpr int kTitlePoints = 12;
}  // namespace

Win32AboutDialog::Win32AboutDialog(AboutWindow& model, HWND owner) : model_(model), owner_(owner) {
  font_ = win32ui::makeFont(units_, 8);
  titleFont_ = win32ui::makeFont(units_, kTitlePoints, true);
  linkFont_ = win32ui::makeFont(units_, 8, false, true);
}

Win32AboutDialog::~Win32AboutDialog() {
  // The window goes before the fonts, because its controls still use them and WM_SETFONT does not
  // hand over ownership.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  for (HFONT f : {font_, titleFont_, linkFont_})
    if (f) DeleteObject(f);
}

void Win32AboutDialog::create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class stays registered for the process, so a later dialog finds it here and skips the
  // registration.
  if (!GetClassInfoExW(instance, kAboutClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32AboutDialog::windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kAboutClass;
    RegisterClassExW(&wc);
  }
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  // Starts as the client area and grows outward by the frame: with 8-pixel borders, a width of 300
  // becomes left -8, right 308, so w is 316.
  RECT frame{0, 0, units_(model_.clientSize.width), units_(model_.clientSize.height)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  // Centred on the screen, as designed.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  // Passing this lets windowProc store the object at WM_NCCREATE. Messages sent during creation
  // arrive before window_ is set.
  window_ = CreateWindowExW(exStyle, kAboutClass, win32ui::Wide(model_.caption).c_str(), style, x, y, w, h,
                            owner_, nullptr, instance, this);
  if (!window_) return;

  auto label = [&](const Control& c, DWORD extra, HFONT font, int width) {
    const Rect b = c.bounds;
    // Show texts are shown as they are: an "&" in a title is a character, not an access key.
    HWND hwnd = CreateWindowExW(0, L"STATIC", win32ui::Wide(c.caption).c_str(),
                                WS_CHILD | SS_LEFT | SS_NOPREFIX | extra | (c.visible ? WS_VISIBLE : 0),
                                units_(b.left), units_(b.top), width, units_(b.height()), window_, nullptr,
                                instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, WPARAM(font), FALSE);
    return hwnd;
  };
  // The title may outgrow its design: designed 200 and measured 240 gives 241.
  label(model_.Title, 0, titleFont_,
        std::max(units_(model_.Title.bounds.width()),
                 win32ui::textWidth(window_, titleFont_, win32ui::Wide(model_.Title.caption)) + 1));
  label(model_.text, 0, font_, units_(model_.text.bounds.width()));
  // The link is as wide as its text, up to its designed width.
  const int linkWidth =
      std::min(units_(model_.link.bounds.width()),
               win32ui::textWidth(window_, linkFont_, win32ui::Wide(model_.link.caption)) + 1);
  // Text measuring 90 in a designed 200 gives 91, so the clickable area ends with the text; longer
  // text stays at 200 and ends in an ellipsis. Without SS_NOTIFY no STN_CLICKED would come.
  link_ = label(model_.link, SS_NOTIFY | SS_ENDELLIPSIS, linkFont_, linkWidth);

  const Rect b = model_.btnClose.bounds;
  HWND close = CreateWindowExW(0, L"BUTTON", win32ui::Wide(model_.btnClose.caption).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, units_(b.left),
                               units_(b.top), units_(b.width()), units_(b.height()), window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
  SendMessageW(close, WM_SETFONT, WPARAM(font_), FALSE);
  SetFocus(close);
}

void Win32AboutDialog::showModal() {
  done_ = false;
  create();
  if (!window_) return;
  model_.handle = static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(window_));
  // Disabled only after creation succeeded, so a failed create leaves the owner usable.
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  if (HWND close = GetDlgItem(window_, IDOK)) SetFocus(close);
  MSG msg;
  while (!done_ && IsWindow(window_)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT is posted again so that the outer message loop ends too; an error (-1) only leaves
      // this loop.
      if (got == 0) PostQuitMessage(int(msg.wParam));
      break;
    }
    if (IsDialogMessageW(window_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled before this window goes, so the activation returns to it.
  if (owner_) {
    EnableWindow(owner_, TRUE);
    SetActiveWindow(owner_);
  }
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  link_ = nullptr;
  model_.handle = 0;
}

void Win32AboutDialog::close() {
  // Only marks the end: showModal destroys the window once the current message is done. A repeated
  // close does not call the model again.
  if (done_) return;
  model_.onCloseButtonClick();
  done_ = true;
}

LRESULT CALLBACK Win32AboutDialog::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32AboutDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE have no object yet and get the default handling.
  return self ? self->handle(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT Win32AboutDialog::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Enter and the Close button; Escape does nothing, the window has no cancel button.
      if (LOWORD(wParam) == IDOK) {
        close();
        return 0;
      }
      // Testing link_ first keeps a null lParam from matching a link that does not exist yet.
      if (link_ && reinterpret_cast<HWND>(lParam) == link_ && HIWORD(wParam) == STN_CLICKED) {
        if (onLink) onLink();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (link_ && reinterpret_cast<HWND>(lParam) == link_) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, win32ui::kLinkColor);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_SETCURSOR:
      if (link_ && reinterpret_cast<HWND>(wParam) == link_) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE stops the default handling, which would put the class's arrow back.
        return TRUE;
      }
      break;
    case WM_NEXTDLGCTL:
      // A dialog procedure normally answers this message; this window has its own class and must
      // move the focus itself.
      return win32ui::moveDialogFocus(hwnd, wParam, lParam);
    case WM_CLOSE:
      // Not left to DefWindowProcW, which would destroy the window before the owner is enabled
      // again.
      close();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace show
