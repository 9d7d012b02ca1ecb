/*
 * Brings calls from other threads onto the thread that made the object. Both kinds of call end in
 * windowProc or drainPosted there: runSync hands over a pointer and waits, post queues the
 * function and wakes the window. processMessages pumps that window by hand and returns early once
 * a call has run.
 */
#include "platform/win32/Win32MainThread.h"

#include <exception>
#include <stdexcept>

namespace show {

namespace {

constexpr UINT kRunSync = WM_APP + 1;
constexpr UINT kWake = WM_APP + 2;
const wchar_t kClassName[] = L"ShowMainThreadCalls";

// Lives on the caller's stack, which is enough because SendMessageW does not return before
// windowProc is done with it.
struct SyncCall {
  const std::function<void()>* fn;
  std::exception_ptr error;
};

}  // namespace

Win32MainThread::Win32MainThread() : mainId_(GetCurrentThreadId()) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &Win32MainThread::windowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly when a second instance registers it again
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!window_) throw std::runtime_error("cannot create the main thread's message window");
  // Messages sent while the window is being created arrive before this, find a null pointer in
  // windowProc and get the default handling.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32MainThread::~Win32MainThread() {
  if (window_) DestroyWindow(window_);
}

void Win32MainThread::runSync(const std::function<void()>& fn) {
  if (isMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, nullptr};
  SendMessageW(window_, kRunSync, 0, reinterpret_cast<LPARAM>(&call));
  // An exception must not unwind through the system's message dispatch, so windowProc stores it
  // and it is thrown again here, on the calling thread.
  if (call.error) std::rethrow_exception(call.error);
}

void Win32MainThread::post(std::function<void()> fn) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
    // One wake message serves a whole batch: three posts before the next drain send only the first
    // one's kWake.
    wake = !wakePosted_;
    wakePosted_ = true;
  }
  if (wake) PostMessageW(window_, kWake, 0, 0);
}

bool Win32MainThread::drainPosted() {
  bool ran = false;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) {
        // Cleared under the same lock that saw the queue empty, so a post arriving right after it
        // sends a new wake and is not left waiting.
        wakePosted_ = false;
        return ran;
      }
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    // Runs without the lock, so the function may itself call post; what it adds is run in this
    // same loop.
    fn();
    ran = true;
  }
}

void Win32MainThread::processMessages(int waitMs) {
  // A worker's SendMessage is delivered while this thread peeks at its queue; only our own
  // window's posted messages are taken here, so the caller's input stays queued for the
  // main loop.
  ranSync_ = false;
  MSG msg;
  auto pump = [&] {
    bool ran = drainPosted();
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ran = drainPosted() || ran;
    return ran || ranSync_;
  };
  if (pump() || waitMs <= 0) return;
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 0x20, 32 ms.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= static_cast<DWORD>(waitMs)) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(waitMs) - elapsed,
                                QS_SENDMESSAGE | QS_POSTMESSAGE, MWMO_INPUTAVAILABLE);
    if (pump()) return;
  }
}

LRESULT CALLBACK Win32MainThread::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32MainThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kRunSync) {
    auto* call = reinterpret_cast<SyncCall*>(lParam);
    // Calls posted before this one run first, so the worker sees them done.
    self->drainPosted();
    try {
      (*call->fn)();
    } catch (...) {
      call->error = std::current_exception();
    }
    // Tells processMessages that a call ran, since one delivered inside PeekMessageW does not show
    // in drainPosted's result.
    self->ranSync_ = true;
    return 0;
  }
  if (self && msg == kWake) {
    self->drainPosted();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace show
