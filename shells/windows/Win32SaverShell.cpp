#include "shells/windows/Win32SaverShell.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "graphics/BmpWriter.h"
#include "package/ShowPackage.h"
#include "platform/win32/Win32Monitors.h"

namespace show {

namespace {

const wchar_t kMainClass[] = L"ShowSaverWindow";
const wchar_t kMirrorClass[] = L"ShowSaverMirror";
const wchar_t kCaption[] = L"Screen Saver";

HWND hwndOf(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(h));
}
WindowHandle handleOf(HWND h) {
  return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(h));
}

void registerClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);  // a second registration fails harmlessly
}

Rect primaryScreen() {
  return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace

// --- the main window ---

Win32MainWindow::~Win32MainWindow() {
  if (hwnd_) {
    // Gone with the program: no close handler runs any more.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

DWORD Win32MainWindow::style() const {
  switch (border_) {
    case BorderStyle::None:
      return WS_POPUP;
    case BorderStyle::Dialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
    case BorderStyle::Sizeable:
      break;
  }
  return WS_OVERLAPPEDWINDOW;
}

DWORD Win32MainWindow::exStyle() const {
  // A dialog's keys reach the controls inside its panels.
  const DWORD dialog = border_ == BorderStyle::Dialog ? DWORD(WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME) : 0u;
  // A dialog keeps its full caption; one started on its own then has a taskbar button.
  const DWORD tool = toolWindow_ && border_ != BorderStyle::Dialog ? DWORD(WS_EX_TOOLWINDOW) : 0u;
  return (onTop_ ? WS_EX_TOPMOST : 0u) | tool | dialog;
}

// A maximised window covers the primary monitor whole (a popup has no frame to keep).
Rect Win32MainWindow::placement() const {
  return state_ == WindowState::Maximized ? primaryScreen() : bounds_;
}

WindowHandle Win32MainWindow::handle() {
  // Once closed the window is never made again: the display controls belong to it.
  if (!hwnd_ && !closed_) {
    registerClass(kMainClass, &Win32MainWindow::windowProc);
    const Rect r = placement();
    CreateWindowExW(exStyle(), kMainClass, kCaption, style(), r.left, r.top, r.width(), r.height(), owner_,
                    nullptr, GetModuleHandleW(nullptr), this);
  }
  return handleOf(hwnd_);
}

void Win32MainWindow::apply() {
  if (!hwnd_ || foreignParent_) return;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style() | (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE)));
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(exStyle()));
  const Rect r = placement();
  SetWindowPos(hwnd_, onTop_ ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top, r.width(), r.height(),
               SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

void Win32MainWindow::setApplicationWindowStyle(AppWindowStyle) {
  // Our one top-level window stands in for the application's: no taskbar button.
  toolWindow_ = true;
  apply();
}

void Win32MainWindow::showInfoMessage(const std::string& text) {
  MessageBoxA(hwnd_, text.c_str(), "Screen Saver", MB_OK | MB_ICONINFORMATION);
}

WindowSize Win32MainWindow::screenSize() const {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32MainWindow::setWindowState(WindowState state) {
  state_ = state;
  apply();
}

void Win32MainWindow::setBorderStyle(BorderStyle style) {
  border_ = style;
  apply();
}

void Win32MainWindow::setStayOnTop(bool onTop) {
  onTop_ = onTop;
  apply();
}

void Win32MainWindow::embedAsDisabledChild(WindowHandle parent) {
  const HWND host = hwndOf(parent);
  // A number that names no window: the preview shows as a window of its own.
  if (!IsWindow(host)) return;
  handle();
  if (!hwnd_) return;
  // The host's style plus child and disabled (a child cannot be a popup as well).
  const LONG_PTR hostStyle = GetWindowLongPtrW(host, GWL_STYLE);
  SetWindowLongPtrW(hwnd_, GWL_STYLE, (hostStyle & ~LONG_PTR(WS_POPUP)) | WS_CHILD | WS_DISABLED);
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, GetWindowLongPtrW(host, GWL_EXSTYLE));
  SetParent(hwnd_, host);
  foreignParent_ = host;
  state_ = WindowState::Normal;
}

Rect Win32MainWindow::bounds() const {
  if (!hwnd_) return placement();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  if (foreignParent_) MapWindowPoints(nullptr, foreignParent_, reinterpret_cast<POINT*>(&r), 2);
  return Rect(int(r.left), int(r.top), int(r.right), int(r.bottom));
}

void Win32MainWindow::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  if (hwnd_)
    SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.width(), bounds.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::setClientSize(WindowSize size) {
  RECT r{0, 0, size.width, size.height};
  AdjustWindowRectEx(&r, style(), FALSE, exStyle());
  bounds_ = Rect::fromSize(bounds_.left, bounds_.top, int(r.right - r.left), int(r.bottom - r.top));
  apply();
}

void Win32MainWindow::centreOnScreen() {
  const Rect screen = primaryScreen();
  bounds_ = Rect::fromSize((screen.width() - bounds_.width()) / 2, (screen.height() - bounds_.height()) / 2,
                           bounds_.width(), bounds_.height());
  apply();
}

void Win32MainWindow::installWindowProcHook(WindowProcHook hook) {
  handle();
  hook_ = std::move(hook);
}

bool Win32MainWindow::removeWindowProcHook() {
  const bool had = static_cast<bool>(hook_);
  hook_ = nullptr;
  return had;
}

void Win32MainWindow::runClose() {
  if (closed_) return;
  closed_ = true;
  if (onClose) onClose();
}

void Win32MainWindow::close() {
  runClose();
  if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK Win32MainWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
    if (self->onCreated) self->onCreated(hwnd);
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handleMessage(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT Win32MainWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = hwnd_;
  if (hook_)
    if (auto answer = hook_(WindowMessage{msg, std::uint64_t(wParam), std::int64_t(lParam)}))
      return LRESULT(*answer);
  if (dialog_)
    if (auto answer = dialog_(msg, wParam, lParam)) return *answer;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (onPaint) onPaint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the display control paints every pixel
    case WM_CLOSE:
      close();
      return 0;
    case WM_DESTROY:
      // Also when the preview's host window takes its child along.
      runClose();
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- the shell ---

Win32SaverShell::Win32SaverShell() {
  window_.onCreated = [this](HWND hwnd) {
    image32_ = std::make_unique<Win32Surface>(hwnd);
    // A flush draws at once, without a paint message, so the surface tells of it; the bare
    // window's first paint tells nothing. The hook runs from the loop, after the call that
    // drew (as a paint event would): the show arms what waits for its first picture there.
    image32_->onPainted = [this] {
      if (paintedPosted_) return;
      paintedPosted_ = true;
      mainThread_.post([this] {
        paintedPosted_ = false;
        if (onPainted) onPainted();
      });
    };
    panelDisplay_ = std::make_unique<Win32VideoPanel>(hwnd);
  };
  window_.onPaint = [this](HDC dc, const RECT& clip) {
    if (image32_) image32_->paint(dc, clip);
  };
}

Win32SaverShell::~Win32SaverShell() {
  filter_ = nullptr;
  media_.setDisplay(nullptr);
  media_.close();
  if (mirrorForm_) DestroyWindow(mirrorForm_);
}

void Win32SaverShell::filterMessage(const MSG& msg) {
  if (filter_) filter_(translateInput(msg));
}

bool Win32SaverShell::dialogMessage(MSG& msg) {
  return configPanel_ && configPanel_->dialogMessage(msg);
}

void Win32SaverShell::setConfigOwner(HWND owner) {
  window_.setOwner(owner);
  desktop_.setDisplayPropertiesWindow(handleOf(owner));
}

std::unique_ptr<ConfigPanelView> Win32SaverShell::createConfigPanel(ConfigPanel& model) {
  auto view = std::make_unique<Win32ConfigPanelView>(model, window_);
  configPanel_ = view.get();
  view->onGone = [this] { configPanel_ = nullptr; };
  return view;
}

// Without its window the program has nothing to show; the entry reports the reason.
Surface& Win32SaverShell::image32() {
  window_.handle();
  if (!image32_) throw std::runtime_error("The main window cannot be created.");
  return *image32_;
}

VideoPanel& Win32SaverShell::panelDisplay() {
  window_.handle();
  if (!panelDisplay_) throw std::runtime_error("The main window cannot be created.");
  return *panelDisplay_;
}

void Win32SaverShell::showPreviewPicture(const Bitmap32& picture) {
  Surface& surface = image32();
  surface.bitmap().assign(picture);
  if (const char* dump = std::getenv("SHOW_PREVIEW_DUMP"); dump && *dump)
    (void)writeBmp24(surface.bitmap(), dump);
  if (window_.hwnd()) InvalidateRect(window_.hwnd(), nullptr, FALSE);
}

void Win32SaverShell::presentMainWindow() {
  const HWND hwnd = hwndOf(window_.handle());
  if (!hwnd) return;
  if (window_.foreignParent()) {
    ShowWindow(hwnd, SW_SHOWNA);
  } else {
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  if (configPanel_) configPanel_->onShown();
}

void Win32SaverShell::hideMainWindow() {
  if (window_.hwnd()) ShowWindow(window_.hwnd(), SW_HIDE);
  if (mirrorForm_) ShowWindow(mirrorForm_, SW_HIDE);
}

std::optional<WindowSize> Win32SaverShell::foreignParentSize() {
  const HWND parent = window_.foreignParent();
  if (!parent || !IsWindow(parent)) return std::nullopt;
  RECT r{};
  GetClientRect(parent, &r);
  return WindowSize{int(r.right - r.left), int(r.bottom - r.top)};
}

// The preview keeps its fixed size; only whether its host window still exists matters.
bool Win32SaverShell::followForeignParent() {
  const HWND parent = window_.foreignParent();
  return parent && IsWindow(parent);
}

int Win32SaverShell::monitorCount() {
  return int(monitors().size());
}

std::optional<Rect> Win32SaverShell::monitorRect(int index) {
  const std::vector<Rect> list = primaryFirst(monitors());
  if (index < 0 || index >= int(list.size())) return std::nullopt;
  return list[std::size_t(index)];
}

LRESULT CALLBACK Win32SaverShell::mirrorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* surface = reinterpret_cast<Win32Surface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (surface) surface->paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      return 0;  // the mirror goes with the show, never on its own
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

Surface* Win32SaverShell::createMirrorWindow(const Rect& r) {
  registerClass(kMirrorClass, &Win32SaverShell::mirrorProc);
  mirrorForm_ =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMirrorClass, kCaption, WS_POPUP, r.left, r.top,
                      r.width(), r.height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!mirrorForm_) return nullptr;
  mirrorImage_ = std::make_unique<Win32Surface>(mirrorForm_);
  mirrorImage_->bitmap().setSize(r.width(), r.height());
  mirrorImage_->bitmap().clear(0xFF000000u);
  SetWindowLongPtrW(mirrorForm_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(mirrorImage_.get()));
  ShowWindow(mirrorForm_, SW_SHOWNA);
  return mirrorImage_.get();
}

void Win32SaverShell::closeMirrorWindow() {
  // Only hidden: a transition's last presentation may still reach its surface; the window
  // itself goes with the shell.
  if (mirrorForm_) ShowWindow(mirrorForm_, SW_HIDE);
}

double Win32SaverShell::deviceScale() {
  // The system's DPI against the 96 of an unscaled screen (150 % is 144).
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

void Win32SaverShell::showLoaderFailure(const std::string& why) {
  std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, why.c_str());
  std::fflush(stderr);
  MessageBoxA(nullptr, kLoaderFailureMessage, "Screen Saver", MB_OK | MB_ICONERROR);
}

}  // namespace show
