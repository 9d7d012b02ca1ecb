#include "shells/linux/TerminationGuard.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace show {

namespace {

sem_t g_signal;
std::atomic<bool> g_armed{false};
std::atomic<bool> g_finished{false};
std::mutex g_folderMutex;
std::filesystem::path g_folder;

}  // namespace

void TerminationGuard::setTempFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_folderMutex);
  g_folder = folder;
}

void TerminationGuard::arm(std::chrono::milliseconds grace) {
  if (g_armed.exchange(true)) return;
  if (sem_init(&g_signal, 0, 0) != 0) {
    g_armed = false;
    return;
  }
  std::thread([grace] {
    while (sem_wait(&g_signal) != 0 && errno == EINTR) {
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
      if (g_finished) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (g_finished) return;
    // The GUI thread is stuck in its work: nothing it still holds matters once the process
    // is gone, except the files in the temporary folder.
    std::error_code ec;
    std::lock_guard lock(g_folderMutex);
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
    _exit(0);
  }).detach();
}

void TerminationGuard::signalled() {
  if (g_armed) sem_post(&g_signal);
}

void TerminationGuard::finished() {
  g_finished = true;
}

}  // namespace show
