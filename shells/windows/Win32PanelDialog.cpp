#include "shells/windows/Win32PanelDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/ScreenSaver.h"
#include "platform/PictureReader.h"
#include "shells/windows/Win32About.h"
#include "platform/win32/Win32Media.h"
#include "shells/windows/Win32Panel.h"
#include "shells/windows/Win32PanelCommon.h"
#include "platform/win32/Win32Screen.h"
#include "platform/win32/Win32Surface.h"
#include "platform/win32/Win32TextRenderer.h"
#include "platform/win32/Win32Timer.h"
#include "player/SaverMain.h"
#include "ui/AboutWindow.h"
#include "ui/ConfigPanel.h"

namespace show {

namespace {

const wchar_t kDialogClass[] = L"ShowConfigWindow";
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;

// A whole number of milliseconds from the environment; 0 when absent or not a number.
int envMilliseconds(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return (*end == '\0' && v > 0 && v <= 600000) ? int(v) : 0;
}

class ConfigDialog {
 public:
  ConfigDialog(const Win32ConfigContext& context, HWND owner) : ctx_(context), owner_(owner) {}
  ~ConfigDialog() {
    view_.reset();
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }

  int run();

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool createWindow();
  void requestClose();
  void save();
  void showAbout();

  const Win32ConfigContext& ctx_;
  HWND owner_;
  HWND window_ = nullptr;
  ConfigPanel panel_;
  AboutWindow about_;
  std::string website_;
  std::unique_ptr<Win32PanelView> view_;
  std::unique_ptr<SlideShow> player_;
  bool closing_ = false;
};

bool ConfigDialog::createWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ConfigDialog::windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kDialogClass;
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kDialogClass, L"Screen Saver",
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 100, 100, owner_,
                            nullptr, instance, this);
  return window_ != nullptr;
}

int ConfigDialog::run() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC =
      ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&icc);
  if (!createWindow()) return 1;

  // ReadData with SettingsOnly: the header, the texts and the options fill the controls.
  // The player's display services are never used in this mode; they only complete it.
  Win32Surface image32(window_);
  Win32IntervalTimer timer;
  Win32MediaPlayer media;
  Win32VideoPanel panelDisplay(window_);
  Win32TextRenderer text;
  Win32ScreenCapture capture;
  Win32Desktop desktop;
  PlayerServices services{ctx_.engine,
                          image32,
                          nullptr,
                          timer,
                          media,
                          panelDisplay,
                          text,
                          capture,
                          desktop,
                          [](const std::string& p, PictureSize s) { return readPicture(p, s); },
                          ctx_.tempFolder,
                          ctx_.store};
  player_ = std::make_unique<SlideShow>(services, 0, 0, static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->readData(ctx_.self, true)) {
    std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, player_->loadError.c_str());
    DestroyWindow(window_);
    window_ = nullptr;
    MessageBoxA(owner_, kLoaderFailureMessage, "Screen Saver", MB_OK | MB_ICONERROR);
    return 1;
  }
  const ShowPackage& pkg = player_->showPackage;
  website_ = pkg.Website();
  panel_.fillFromSettings(player_->playerSettings);
  panel_.applyPackage(pkg.Header, pkg.Title(), website_);
  panel_.configBoxActive(pkg.Header, pkg.Bannerlink());
  panel_.onCloseMainWindow = [this] { requestClose(); };

  view_ = std::make_unique<Win32PanelView>(panel_, window_);
  view_->onAbout = [this] { showAbout(); };
  view_->onWebsite = [this] {
    onWebsiteButtonClick(website_, ctx_.shell, WindowHandle(reinterpret_cast<INT_PTR>(window_)));
  };
  view_->onBanner = [this] { onBannerClick(player_->showPackage.Bannerlink(), ctx_.shell); };
  view_->onLink = [this] { onLinkClick(ctx_.shell, WindowHandle(reinterpret_cast<INT_PTR>(window_))); };

  // The configuration steps of the window's creation: the preview starts on the second
  // sample picture, and the Sound tab follows the number of melodies.
  panel_.attachPreview(ctx_.engine, view_->previewSurface());
  panel_.prepareForConfiguration(pkg.Header.MelodyCount);
  if (const char* page = std::getenv("SHOW_PANEL_PAGE"); page && *page) panel_.pageControl.activePage = page;
  view_->sync();

  // A centred dialog of the panel's size (69 pixels lower without the banner strip).
  const SIZE client = view_->clientSize();
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongW(window_, GWL_EXSTYLE)));
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  // The display settings' window stays disabled while the panel is open.
  if (owner_) EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
  if (HWND close = view_->widget(panel_.btnClose.name)) SetFocus(close);
  SetTimer(window_, kPreviewTimer, UINT(panel_.tmrPreviewTrans.interval), nullptr);
  if (const int ms = envMilliseconds("SHOW_PANEL_CLOSE_MS"))
    SetTimer(window_, kCloseTimer, UINT(ms), nullptr);

  MSG msg;
  int code = 0;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      code = int(msg.wParam);
      break;
    }
    if (got < 0) {
      code = 1;
      break;
    }
    // Tab, the arrow keys, access keys, Enter (Close) and Escape (Close) as in a dialog.
    if (window_ && IsDialogMessageW(window_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // A preview still running presents onto our windows: let it end while they exist.
  ctx_.engine.transAbort = true;
  ctx_.engine.waitIdle();
  if (owner_) {
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
  }
  view_.reset();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  player_.reset();
  return code;
}

void ConfigDialog::save() {
  if (!player_) return;
  if (!ctx_.store) {
    std::fprintf(stderr, "saver: the options were not saved: no settings store\n");
    return;
  }
  if (auto saved = panel_.save(*ctx_.store, player_->showPackage.Title()); !saved)
    std::fprintf(stderr, "saver: the options were not saved: %s\n", saved.error().c_str());
}

// Close button, Enter, Escape, the title bar's close box and the test hook all end here:
// the options are saved once and the program ends.
void ConfigDialog::requestClose() {
  if (closing_) return;
  closing_ = true;
  KillTimer(window_, kPreviewTimer);
  KillTimer(window_, kCloseTimer);
  panel_.tmrPreviewTrans.enabled = false;
  ctx_.engine.transAbort = true;
  save();
  ShowWindow(window_, SW_HIDE);
  PostQuitMessage(0);
}

void ConfigDialog::showAbout() {
  const ShowPackage& p = player_->showPackage;
  Win32AboutDialog dialog(about_, window_);
  dialog.onLink = [this] { about_.onLinkClick(ctx_.shell); };
  onAboutButtonClick(about_, p.Title(), p.AboutText(), website_, [&] { dialog.showModal(); });
}

LRESULT CALLBACK ConfigDialog::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ConfigDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handle(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT ConfigDialog::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // The dialog manager's Enter and Escape: the Close button is default and cancel.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        panel_.onCloseButtonClick();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kPreviewTimer) {
        if (panel_.tmrPreviewTrans.enabled) panel_.onPreviewTimer();
        return 0;
      }
      if (wParam == kCloseTimer) {
        KillTimer(hwnd, kCloseTimer);
        panel_.onCloseButtonClick();
        return 0;
      }
      break;
    case DM_GETDEFID:
      // Close is the default button wherever the focus is.
      return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_NEXTDLGCTL:
      return win32ui::moveDialogFocus(hwnd, wParam, lParam);
    case WM_CLOSE:
      requestClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND configOwnerFromArgument(const std::string& firstArgument) {
  if (const auto colon = firstArgument.find(':'); colon != std::string::npos) {
    if (const auto handle = parseWindowHandle(std::string_view(firstArgument).substr(colon + 1))) {
      HWND hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(*handle));
      if (IsWindow(hwnd)) return hwnd;
    }
  }
  // Older display settings send a bare "/c"; their window is known by its caption.
  if (modeLetterOf(firstArgument) == 'C') return FindWindowW(nullptr, L"Display Properties");
  return nullptr;
}

int runConfigurationBox(const Win32ConfigContext& context, HWND owner) {
  ConfigDialog dialog(context, owner);
  return dialog.run();
}

}  // namespace show
