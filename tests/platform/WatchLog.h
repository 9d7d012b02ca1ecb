// What a folder watch told, in order, and a way to wait for one folder to be told. Shared
// by the folder reader tests of both systems (win32/tests runs the same checks under Wine).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace show {

class WatchLog {
 public:
  std::function<void(const std::string&)> callback() {
    return [this](const std::string& folder) {
      std::lock_guard lock(mutex_);
      told_.push_back(folder);
      cv_.notify_all();
    };
  }
  // Waits a generous while (a loaded machine) for `folder`, and forgets what came before.
  bool waitFor(const std::string& folder) {
    std::unique_lock lock(mutex_);
    const bool seen = cv_.wait_for(lock, std::chrono::seconds(5), [&] {
      return std::find(told_.begin(), told_.end(), folder) != told_.end();
    });
    told_.clear();
    return seen;
  }
  // Lets late events of earlier changes arrive, and forgets them.
  void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(mutex_);
    told_.clear();
  }
  std::vector<std::string> told() {
    std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> told_;
};

}  // namespace show
