// The main thread's message loop as the core uses it: a call from a worker that runs on the
// main thread while the worker waits (the synchronous call of the transition's
// presentations), a queued notification, and the message pump.
#pragma once

#include <functional>

namespace show {

class MainThread {
 public:
  virtual ~MainThread() = default;

  // Runs fn on the main thread and returns once it has run. Called from a worker; called on
  // the main thread itself it runs fn at once. An exception thrown by fn is rethrown to the
  // caller. The main thread must be pumping messages, or the caller waits until it does.
  virtual void runSync(const std::function<void()>& fn) = 0;

  // Queues fn to run on the main thread at its next pass through the loop and returns at
  // once. Any thread. Calls run in the order they were queued, sync calls included.
  virtual void post(std::function<void()> fn) = 0;

  // Main thread only: runs the calls that are waiting. When none is waiting, first waits up
  // to waitMs milliseconds (0: not at all) for one to arrive.
  virtual void processMessages(int waitMs = 0) = 0;
};

}  // namespace show
