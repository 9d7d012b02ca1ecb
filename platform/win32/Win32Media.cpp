/*
 * Plays a sound or video file through MCI and hosts its picture in a child window of the show.
 * open() obtains the device id, setDisplay() and setDisplayRect() bind it to a panel, and play()
 * starts it and arms the reports. A panel has to be attached before play(), which decides there
 * whether to wait for a first picture. Later events reach windowProc, shared by both message-only
 * windows: posted reports and the frame timer come to window_, MCI's own notification to
 * callback_. The flag waiting_ keeps a notifying play from being answered twice, be it by MCI, a
 * newer play() or close().
 */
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
constexpr UINT kPostedFirstFrame = WM_APP + 42;
// The poll for a clip's first picture.
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFramePollMs = 40;

std::string mcdError(MCIERROR error) {
  wchar_t text[256] = L"";
  // MCI has no text for some codes; the bare number is reported then.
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

// `self` travels in lpCreateParams to WM_NCCREATE, where windowProc stores it as the window's user
// data. The class must be registered by then, which the player's constructor sees to.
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
  // For a second panel this call fails because the class exists already; the result is ignored and
  // the window is made from the existing class.
  RegisterClassExW(&wc);
  // Disabled from the start: a click on the video must reach the exit rules of the parent.
  window_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                            nullptr, instance, nullptr);
}

Win32VideoPanel::~Win32VideoPanel() {
  // Destroying the parent destroys its children too, so the handle may already be dead here.
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

void Win32VideoPanel::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  if (window_) MoveWindow(window_, bounds.left, bounds.top, bounds.width(), bounds.height(), TRUE);
}

void Win32VideoPanel::setVisible(bool visible) {
  visible_ = visible;
  // SW_SHOWNA shows the panel without activating it, so the active window stays as it was.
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
  // The class is shared by all players of the process, so only the first one registers it.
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
  // Cleared before close(), which posts Aborted for a waiting play; the owner must not be called
  // back during destruction.
  onNotify = nullptr;
  close();
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK Win32MediaPlayer::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for messages that arrive before WM_NCCREATE; those fall through to DefWindowProcW.
  auto* self = reinterpret_cast<Win32MediaPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kPostedNotify && hwnd == self->window_) {
    if (self->onNotify) self->onNotify(static_cast<MediaNotifyValue>(wParam));
    return 0;
  }
  if (self && msg == kPostedFirstFrame && hwnd == self->window_) {
    // Only for the play command that posted it, and while its file is open.
    if (wParam == self->plays_ && self->device_ && self->onFirstFrame) self->onFirstFrame();
    return 0;
  }
  if (self && msg == WM_TIMER && wParam == kFrameTimer && hwnd == self->window_) {
    // A failed position query gives -1 and so counts as not started yet; the next tick asks again.
    // The watch is stopped before the handler runs, so one play reports its first picture once.
    if (self->frameAwaited_ && self->positionMs() > 0) {
      self->stopFrameWatch();
      if (self->onFirstFrame) self->onFirstFrame();
    }
    return 0;
  }
  if (self && msg == MM_MCINOTIFY) {
    // Only the callback window of the command still waiting speaks for it.
    if (hwnd != self->callback_ || !self->waiting_ || unsigned(lParam) != self->device_) return 0;
    // Cleared before the handler runs: a handler that calls play() or close() would otherwise make
    // them post Superseded or Aborted for a command already answered.
    self->waiting_ = false;
    if (self->onNotify) self->onNotify(fromMci(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Posting rather than calling means that the handler runs after close() or play() has returned,
// not in the middle of it.
void Win32MediaPlayer::postNotify(MediaNotifyValue value) {
  if (window_) PostMessageW(window_, kPostedNotify, WPARAM(value), 0);
}

// A WM_TIMER already in the queue can still arrive after KillTimer; windowProc ignores it while
// frameAwaited_ is false.
void Win32MediaPlayer::stopFrameWatch() {
  if (frameAwaited_ && window_) KillTimer(window_, kFrameTimer);
  frameAwaited_ = false;
}

void Win32MediaPlayer::retireCallback() {
  if (callback_) DestroyWindow(callback_);
  callback_ = nullptr;
}

// The previous file is closed first and device_ is set only after a successful MCI_OPEN, so a
// failed open() leaves the player empty.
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
  MCI_SET_PARMS format{};
  format.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  // A device that refuses milliseconds still plays; status() then answers -1, as its numbers would
  // be in some other unit.
  inMs_ = mciSendCommandW(device_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, DWORD_PTR(&format)) == 0;
  return {};
}

// The order matters: the waiting play is answered with Aborted and its callback window destroyed
// before MCI_CLOSE, so a notification MCI raises for the closing finds no window and no second
// report follows. Calling it with nothing open is harmless. The panel is forgotten as well, so
// setDisplay() is needed again after each open().
void Win32MediaPlayer::close() {
  if (waiting_) {
    waiting_ = false;
    postNotify(MediaNotifyValue::Aborted);
  }
  retireCallback();
  stopFrameWatch();
  if (device_) {
    mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, 0);
    device_ = 0;
  }
  file_.clear();
  display_ = nullptr;
  inMs_ = false;
}

Status Win32MediaPlayer::play(bool notify) {
  if (!device_) return fail("nothing is open");
  if (waiting_) {
    waiting_ = false;
    postNotify(MediaNotifyValue::Superseded);
  }
  retireCallback();
  stopFrameWatch();
  // Makes first-picture messages of earlier plays stale: one posted with 3 is dropped once the
  // count is 4.
  ++plays_;
  MCI_PLAY_PARMS params{};
  // Each play starts at position 0, also when the clip is already running or has ended.
  DWORD flags = MCI_FROM;
  params.dwFrom = 0;
  if (notify) {
    callback_ = makeMessageWindow(this);
    if (!callback_) return fail("no window for the media notification");
    params.dwCallback = DWORD_PTR(callback_);
    flags |= MCI_NOTIFY;
  }
  // Sent without MCI_WAIT, so the call returns while the clip is still playing.
  const MCIERROR error = mciSendCommandW(device_, MCI_PLAY, flags, DWORD_PTR(&params));
  if (error) {
    retireCallback();
    return fail(file_ + ": " + mcdError(error));
  }
  // Set only once MCI has accepted the command; a failed play() is told by its Status and gets no
  // notification.
  waiting_ = notify;
  // Sound, a clip without a panel and a timer that cannot be made all take the second branch,
  // where the report is posted at once.
  if (display_ && hasVideo() && window_ && SetTimer(window_, kFrameTimer, kFramePollMs, nullptr))
    frameAwaited_ = true;
  else if (window_)
    PostMessageW(window_, kPostedFirstFrame, WPARAM(plays_), 0);
  return {};
}

// -1 stands for no device, no millisecond format or a failed query, so callers need not tell these
// apart.
std::int64_t Win32MediaPlayer::status(DWORD item) const {
  if (!device_ || !inMs_) return -1;
  MCI_STATUS_PARMS params{};
  params.dwItem = item;
  if (mciSendCommandW(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, DWORD_PTR(&params))) return -1;
  return std::int64_t(params.dwReturn);
}

std::int64_t Win32MediaPlayer::lengthMs() {
  const std::int64_t length = status(MCI_STATUS_LENGTH);
  // A length of 0 is unknown too, whereas positionMs() passes 0 on as a real position.
  return length > 0 ? length : -1;
}

std::int64_t Win32MediaPlayer::positionMs() {
  return status(MCI_STATUS_POSITION);
}

bool Win32MediaPlayer::hasVideo() const {
  if (!device_) return false;
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
  if (mciSendCommandW(device_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, DWORD_PTR(&caps)))
    return false;
  return caps.dwReturn != 0;
}

// Only the size is kept: an extent of 640 by -480 becomes Rect(0, 0, 640, 480). Without video or a
// usable size the result is an empty Rect.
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
  // A null panel or one of another kind gives a null window, which detaches the display.
  auto* win = dynamic_cast<Win32VideoPanel*>(panel);
  display_ = win ? win->window() : nullptr;
  // Detaching needs no command: the device is closed right after, and a default window of
  // the device's own must never pop up over the show.
  if (!device_ || !display_ || !hasVideo()) return;
  MCI_DGV_WINDOW_PARMSW params{};
  params.hWnd = display_;
  mciSendCommandW(device_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, DWORD_PTR(&params));
}

// On false, `out` is left untouched. While the first picture is awaited there is nothing of this
// play to copy yet.
bool Win32MediaPlayer::currentPicture(Bitmap32& out) {
  if (!device_ || !display_ || frameAwaited_ || !IsWindowVisible(display_) || !hasVideo()) return false;
  RECT r{};
  if (!GetWindowRect(display_, &r)) return false;
  const int w = int(r.right - r.left), h = int(r.bottom - r.top);
  if (w <= 0 || h <= 0) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down, as a Bitmap32
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory && dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    // From the screen, so a video window the device made inside the panel is taken too.
    ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. The pixels in `bits` belong to the DIB and are copied before DeleteObject.
    SelectObject(memory, old);
    if (ok) {
      out.setSize(w, h);
      const auto* src = static_cast<const Pixel*>(bits);
      Pixel* dst = out.data();
      // GDI gives no meaningful alpha byte, so it is forced to opaque: 0x00102030 becomes
      // 0xFF102030.
      for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i) dst[i] = src[i] | 0xFF000000u;
    }
  }
  if (dib) DeleteObject(dib);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

void Win32MediaPlayer::setDisplayRect(const Rect& rect) {
  if (!device_ || !display_ || rect.isEmpty() || !hasVideo()) return;
  MCI_DGV_RECT_PARMS params{};
  // MCI reads right and bottom as extents here: Rect(10, 20, 330, 260) is sent as {10, 20, 320,
  // 240}.
  params.rc = RECT{rect.left, rect.top, rect.width(), rect.height()};
  mciSendCommandW(device_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT, DWORD_PTR(&params));
}

}  // namespace show
