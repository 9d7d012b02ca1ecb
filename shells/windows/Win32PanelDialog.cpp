/*
 * Puts the configuration panel into the main window and makes that window answer as a dialog. The
 * panel's controls are built on first use by view(), which also hooks windowMessage into the main
 * window. Keys arrive through dialogMessage, where the dialog manager turns them into messages
 * that come back to windowMessage and end in the model's handlers. Both timers tick through the
 * same handler. Destruction undoes the hook, the timers and the controls in that order.
 */
#include "shells/windows/Win32PanelDialog.h"

#include <commctrl.h>

#include <cstdlib>

#include "app/ScreenSaver.h"
#include "shells/windows/Win32About.h"
#include "shells/windows/Win32FolderPicker.h"
#include "shells/windows/Win32PanelCommon.h"
#include "shells/windows/Win32SaverShell.h"

namespace show {

namespace {

constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;

// A whole number of milliseconds from the environment; 0 when absent or not a number.
int envMilliseconds(const char* name) {
  // The whole text must be a number from 1 to 600000: "250" gives 250, while "250ms" stops at the
  // "m" and gives 0. An overflowing number is clamped by strtol and so fails the upper limit.
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return (*end == '\0' && v > 0 && v <= 600000) ? int(v) : 0;
}

}  // namespace

Win32ConfigPanelView::Win32ConfigPanelView(ConfigPanel& model, Win32MainWindow& window)
    : model_(model), window_(window) {
  window_.addPanel(model_.cfgBox.name);
}

// The owner's pointer and the message handler go first, because both lead back to this object
// while its controls are being destroyed. The window may already be gone, and its timers with it.
Win32ConfigPanelView::~Win32ConfigPanelView() {
  if (onGone) onGone();
  window_.setDialog(nullptr);
  if (const HWND hwnd = window_.hwnd()) {
    KillTimer(hwnd, kPreviewTimer);
    KillTimer(hwnd, kCloseTimer);
  }
  view_.reset();
}

Win32PanelView& Win32ConfigPanelView::view() {
  if (!view_) {
    static const bool commonControls = [] {
      INITCOMMONCONTROLSEX icc{};
      icc.dwSize = sizeof icc;
      icc.dwICC =
          ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES;
      return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)commonControls;
    // hwnd() only reports the window; handle() creates it when needed, so it has to come first.
    window_.handle();
    const HWND hwnd = window_.hwnd();
    window_.setDialog(
        [this](UINT msg, WPARAM wParam, LPARAM lParam) { return windowMessage(msg, wParam, lParam); });
    view_ = std::make_unique<Win32PanelView>(model_, hwnd);
    view_->pickFolder = [this] { return pickFolder(); };
    // The handler is looked up at the click, so it may be set after the controls are built, and an
    // unset one does nothing.
    view_->onAbout = [this] {
      if (onAbout) onAbout();
    };
    view_->onWebsite = [this] {
      if (onWebsite) onWebsite();
    };
    view_->onBanner = [this] {
      if (onBanner) onBanner();
    };
    view_->onLink = [this] {
      if (onLink) onLink();
    };
  }
  return *view_;
}

void Win32ConfigPanelView::startPreviewTimer() {
  view();
  if (const HWND hwnd = window_.hwnd())
    SetTimer(hwnd, kPreviewTimer, UINT(model_.tmrPreviewTrans.interval), nullptr);
}

void Win32ConfigPanelView::showAbout(AboutWindow& about, std::function<void()> link) {
  Win32AboutDialog dialog(about, window_.hwnd());
  dialog.onLink = std::move(link);
  dialog.showModal();
}

WindowSize Win32ConfigPanelView::clientSizeFor(WindowSize designSize) {
  const SIZE s = view().clientSize(designSize);
  return {int(s.cx), int(s.cy)};
}

std::optional<std::string> Win32ConfigPanelView::pickFolder() {
  return pickFolderDialog(window_.hwnd());
}

void Win32ConfigPanelView::onShown() {
  // Tests view_ instead of calling view(), so that showing the window never builds the panel.
  if (!view_) return;
  if (const char* page = std::getenv("SHOW_PANEL_PAGE"); page && *page) {
    model_.pageControl.activePage = page;
    view_->sync();
  }
  if (HWND close = view_->widget(model_.btnClose.name)) SetFocus(close);
  if (const int ms = envMilliseconds("SHOW_PANEL_CLOSE_MS"))
    if (const HWND hwnd = window_.hwnd()) SetTimer(hwnd, kCloseTimer, UINT(ms), nullptr);
}

bool Win32ConfigPanelView::dialogMessage(MSG& msg) {
  const HWND hwnd = window_.hwnd();
  return view_ && hwnd && IsDialogMessageW(hwnd, &msg);
}

// An empty result passes the message on to the main window's own handling; a returned 0 is an
// answer and ends it here.
std::optional<LRESULT> Win32ConfigPanelView::windowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = window_.hwnd();
  switch (msg) {
    case WM_COMMAND:
      // The dialog manager's Enter and Escape: Close keeps the changes, Cancel drops them.
      if (LOWORD(wParam) == IDOK) {
        model_.onCloseButtonClick();
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        model_.onCancelButtonClick();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kPreviewTimer) {
        // Ticks keep coming while the model's timer is disabled and are swallowed.
        if (model_.tmrPreviewTrans.enabled) model_.onPreviewTimer();
        return 0;
      }
      if (wParam == kCloseTimer) {
        // A window timer repeats, so it is stopped before the press to make Close run once.
        KillTimer(hwnd, kCloseTimer);
        model_.onCloseButtonClick();
        return 0;
      }
      break;
    case DM_GETDEFID:
      // Close is the default button wherever the focus is.
      return LRESULT(MAKELRESULT(IDOK, DC_HASDEFID));
    case WM_NEXTDLGCTL:
      return win32ui::moveDialogFocus(hwnd, wParam, lParam);
    default:
      break;
  }
  return std::nullopt;
}

HWND configOwnerFromArgument(const std::string& firstArgument) {
  if (const auto colon = firstArgument.find(':'); colon != std::string::npos) {
    // For "/c:1234" the part after the colon, "1234", is parsed; a number that names no existing
    // window falls through to the caption search.
    if (const auto handle = parseWindowHandle(std::string_view(firstArgument).substr(colon + 1))) {
      HWND hwnd = reinterpret_cast<HWND>(static_cast<INT_PTR>(*handle));
      if (IsWindow(hwnd)) return hwnd;
    }
  }
  // Older display settings send a bare "/c"; their window is known by its caption.
  if (modeLetterOf(firstArgument) == 'C') return FindWindowW(nullptr, L"Display Properties");
  return nullptr;
}

}  // namespace show
