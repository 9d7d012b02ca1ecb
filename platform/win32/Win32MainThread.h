// The main thread's message loop as the core's MainThread. A hidden message-only window
// receives the calls: a worker's synchronous call is a SendMessage to it, so the worker
// waits inside the system until the main thread has run the call (the main thread only
// has to be pumping messages); a posted call is queued and woken with PostMessage. Posted
// calls wait in a queue of our own, and a synchronous call first runs the posted ones
// queued before it, so calls run in the order they were made.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/MainThread.h"

namespace show {

class Win32MainThread final : public MainThread {
 public:
  // Must be made on the main thread.
  Win32MainThread();
  ~Win32MainThread() override;
  Win32MainThread(const Win32MainThread&) = delete;
  Win32MainThread& operator=(const Win32MainThread&) = delete;

  void runSync(const std::function<void()>& fn) override;
  void post(std::function<void()> fn) override;
  void processMessages(int waitMs = 0) override;

  [[nodiscard]] bool isMainThread() const { return GetCurrentThreadId() == mainId_; }

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs the posted calls waiting now; false when there was none.
  bool drainPosted();

  const DWORD mainId_;
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  bool wakePosted_ = false;  // a wake message is on its way; guarded by mutex_
  bool ranSync_ = false;     // main thread only: a synchronous call ran in this pass
};

}  // namespace show
