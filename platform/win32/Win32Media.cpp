#include "platform/win32/Win32Media.h"

#include <mmsystem.h>
#include <digitalv.h>

#include <filesystem>

#include "base/VideoExtension.h"
#include "platform/win32/Win32Text.h"

namespace show {

namespace {

const wchar_t kPanelClass[] = L"ShowVideoPanel";
const wchar_t kNotifyClass[] = L"ShowMediaNotify";
// Our own reports (superseded, aborted) travel as this message; wParam is the value.
constexpr UINT kPostedNotify = WM_APP + 41;

std::string mcdError(MCIERROR error) {
  wchar_t text[256] = L"";
  if (!mciGetErrorStringW(error, text, 256)) return "media error " + std::to_string(error);
  return narrow(text);
}

MediaNotifyValue fromMci(WPARAM flags) {
  switch (flags) {
    case MCI_NOTIFY_SUCCESSFUL:
      return MediaNotifyValue::Successful;
    case MCI_NOTIFY_SUPERSEDED:
      return MediaNotifyValue::Superseded;
    case MCI_NOTIFY_ABORTED:
      return MediaNotifyValue::Aborted;
    default:
      return MediaNotifyValue::Failure;
  }
}

HWND makeMessageWindow(void* self) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  return CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, self);
}

}  // namespace

// --- PanelDisplay ------------------------------------------------------------------------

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
  window_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                            nullptr, instance, nullptr);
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

// --- MPlay -------------------------------------------------------------------------------

Win32MediaPlayer::Win32MediaPlayer() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, kNotifyClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32MediaPlayer::windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kNotifyClass;
    RegisterClassExW(&wc);
  }
  window_ = makeMessageWindow(this);
}

Win32MediaPlayer::~Win32MediaPlayer() {
  onNotify = nullptr;
  close();
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK Win32MediaPlayer::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32MediaPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kPostedNotify && hwnd == self->window_) {
    if (self->onNotify) self->onNotify(static_cast<MediaNotifyValue>(wParam));
    return 0;
  }
  if (self && msg == MM_MCINOTIFY) {
    // Only the callback window of the command still waiting speaks for it.
    if (hwnd != self->callback_ || !self->waiting_ || unsigned(lParam) != self->device_) return 0;
    self->waiting_ = false;
    if (self->onNotify) self->onNotify(fromMci(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Win32MediaPlayer::postNotify(MediaNotifyValue value) {
  if (window_) PostMessageW(window_, kPostedNotify, WPARAM(value), 0);
}

void Win32MediaPlayer::retireCallback() {
  if (callback_) DestroyWindow(callback_);
  callback_ = nullptr;
}

Status Win32MediaPlayer::open(const std::string& file) {
  close();
  MCI_OPEN_PARMSW params{};
  // The same conversion the player used to make the name, so the path round-trips.
  const std::wstring path = std::filesystem::path(file).wstring();
  params.lpstrElementName = path.c_str();
  MCIERROR error = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, DWORD_PTR(&params));
  if (error && isVideoExtension(std::filesystem::path(file).extension().string())) {
    // A phone clip (.mp4, .mov, .webm ...) may have no device of its own by extension: the
    // system's general video device plays whatever its installed codecs decode.
    params = MCI_OPEN_PARMSW{};
    params.lpstrElementName = path.c_str();
    params.lpstrDeviceType = L"mpegvideo";
    error = mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT, DWORD_PTR(&params));
  }
  if (error) return fail(file + ": " + mcdError(error));
  device_ = params.wDeviceID;
  file_ = file;
  return {};
}

void Win32MediaPlayer::close() {
  if (waiting_) {
    waiting_ = false;
    postNotify(MediaNotifyValue::Aborted);
  }
  retireCallback();
  if (device_) {
    mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, 0);
    device_ = 0;
  }
  file_.clear();
  display_ = nullptr;
}

Status Win32MediaPlayer::play(bool notify) {
  if (!device_) return fail("nothing is open");
  if (waiting_) {
    waiting_ = false;
    postNotify(MediaNotifyValue::Superseded);
  }
  retireCallback();
  MCI_PLAY_PARMS params{};
  DWORD flags = MCI_FROM;
  params.dwFrom = 0;
  if (notify) {
    callback_ = makeMessageWindow(this);
    if (!callback_) return fail("no window for the media notification");
    params.dwCallback = DWORD_PTR(callback_);
    flags |= MCI_NOTIFY;
  }
  const MCIERROR error = mciSendCommandW(device_, MCI_PLAY, flags, DWORD_PTR(&params));
  if (error) {
    retireCallback();
    return fail(file_ + ": " + mcdError(error));
  }
  waiting_ = notify;
  return {};
}

bool Win32MediaPlayer::hasVideo() const {
  if (!device_) return false;
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
  if (mciSendCommandW(device_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, DWORD_PTR(&caps)))
    return false;
  return caps.dwReturn != 0;
}

Rect Win32MediaPlayer::displayRect() {
  if (!hasVideo()) return {};
  MCI_DGV_RECT_PARMS where{};
  if (mciSendCommandW(device_, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, DWORD_PTR(&where))) return {};
  // MCI gives the source rectangle as origin plus extent; a top-down picture format comes
  // back with a negative height.
  const LONG w = where.rc.right < 0 ? -where.rc.right : where.rc.right;
  const LONG h = where.rc.bottom < 0 ? -where.rc.bottom : where.rc.bottom;
  if (w <= 0 || h <= 0) return {};
  return Rect(0, 0, int(w), int(h));
}

void Win32MediaPlayer::setDisplay(VideoPanel* panel) {
  auto* win = dynamic_cast<Win32VideoPanel*>(panel);
  display_ = win ? win->window() : nullptr;
  // Detaching needs no command: the device is closed right after, and a default window of
  // the device's own must never pop up over the show.
  if (!device_ || !display_ || !hasVideo()) return;
  MCI_DGV_WINDOW_PARMSW params{};
  params.hWnd = display_;
  mciSendCommandW(device_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, DWORD_PTR(&params));
}

void Win32MediaPlayer::setDisplayRect(const Rect& rect) {
  if (!device_ || !display_ || rect.isEmpty() || !hasVideo()) return;
  MCI_DGV_RECT_PARMS params{};
  params.rc = RECT{rect.left, rect.top, rect.width(), rect.height()};
  mciSendCommandW(device_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT, DWORD_PTR(&params));
}

}  // namespace show
