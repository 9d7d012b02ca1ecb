#include "shells/linux/StderrFilter.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SHOW_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHOW_SANITIZER_BUILD 1
#endif
#endif
#ifdef SHOW_SANITIZER_BUILD
#include <sanitizer/common_interface_defs.h>
#endif

namespace show {

namespace {

int g_direct = -1;            // the real standard error
std::atomic<int> g_from{-1};  // the pipe's end the pump reads
std::thread g_pump;
std::atomic<bool> g_ending{false};

void writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= std::size_t(w);
  }
}

void pump(int from) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    // A program started from the show may hold the pipe open after the show ends: once the
    // end is asked for, the pump stops as soon as the pipe is quiet.
    pollfd p{from, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready == 0) {
      if (g_ending) break;
      continue;
    }
    if (ready < 0) continue;
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, std::size_t(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      const std::string_view line(pending.data() + start, nl + 1 - start);
      if (!isLibraryNoise(line)) writeAll(g_direct, line.data(), line.size());
    }
    pending.erase(0, start);
  }
  if (!pending.empty() && !isLibraryNoise(pending)) writeAll(g_direct, pending.data(), pending.size());
  g_from = -1;
  ::close(from);
}

#ifdef SHOW_SANITIZER_BUILD
// A sanitizer's report is in the pipe when it ends the process, and the pump may never
// pass it on: the report goes out directly, whole, before the end.
void passOnBeforeDeath() {
  if (g_direct < 0 || g_from < 0) return;
  ::dup2(g_direct, 2);
  ::fcntl(g_from, F_SETFL, ::fcntl(g_from, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = ::read(g_from, buffer, sizeof buffer)) > 0;)
    writeAll(g_direct, buffer, std::size_t(n));
}
#endif

}  // namespace

bool isLibraryNoise(std::string_view line) {
  return line.rfind("Failed to open VDPAU backend", 0) == 0;
}

bool filterStandardError() {
  if (g_direct >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  std::fflush(stderr);
  g_direct = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (g_direct < 0 || ::dup2(fds[1], 2) < 0) {
    if (g_direct >= 0) ::close(g_direct);
    g_direct = -1;
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  ::close(fds[1]);
  g_from = fds[0];
#ifdef SHOW_SANITIZER_BUILD
  __sanitizer_set_death_callback(passOnBeforeDeath);
#endif
  g_pump = std::thread(pump, fds[0]);
  return true;
}

void endStandardErrorFilter() {
  if (g_direct < 0) return;
  std::fflush(stderr);
  // Standard error becomes the real one again; the pump passes on what is left and ends.
  ::dup2(g_direct, 2);
  g_ending = true;
  if (g_pump.joinable()) g_pump.join();
  ::close(g_direct);
  g_direct = -1;
}

}  // namespace show
