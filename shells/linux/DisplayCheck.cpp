/*
 * Picks the Qt platform by trying real connections before the toolkit starts. chooseDisplay splits
 * QT_QPA_PLATFORM into entries, or falls back to xcb then wayland, and returns at the first one
 * that is accepted. An X connection is kept in the result, while a Wayland one is closed at once.
 * When every entry fails, the reasons are joined into one message.
 */
#include "shells/linux/DisplayCheck.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace show {

namespace {

std::string env(const char* name) {
  // An unset variable and an empty one look the same to callers.
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The open connection when an X server answers at DISPLAY, else null.
std::shared_ptr<void> xServerAnswers() {
  if (env("DISPLAY").empty()) return nullptr;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c) return nullptr;
  // Ownership is taken before the error check because xcb_connect returns an object even on
  // failure, and that too must go through xcb_disconnect.
  std::shared_ptr<void> connection(c, [](void* p) { xcb_disconnect(static_cast<xcb_connection_t*>(p)); });
  if (xcb_connection_has_error(c)) return nullptr;
  return connection;
}

// Where a Wayland client connects: WAYLAND_DISPLAY (default wayland-0), relative to
// XDG_RUNTIME_DIR unless it is a full path.
std::string waylandSocket() {
  std::string name = env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  if (name.front() == '/') return name;
  const std::string runtime = env("XDG_RUNTIME_DIR");
  return runtime.empty() ? std::string() : runtime + "/" + name;
}

bool compositorAnswers() {
  const std::string path = waylandSocket();
  sockaddr_un address{};
  // The terminating null must fit as well, so a path exactly as long as sun_path is refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string nameOf(const std::string& entry) {
  return entry.substr(0, entry.find(':'));  // "xcb:option" -> "xcb"
}

bool isWayland(const std::string& name) {
  // Searching backwards from position 0 tests only the start, so "wayland-egl" matches too.
  return name.rfind("wayland", 0) == 0;
}

std::string missing(const std::string& name) {
  if (name == "xcb")
    return env("DISPLAY").empty() ? "no X display (DISPLAY is not set)"
                                  : "no X server answers at DISPLAY=" + env("DISPLAY");
  const std::string socket = waylandSocket();
  return socket.empty() ? "no Wayland compositor (XDG_RUNTIME_DIR is not set)"
                        : "no Wayland compositor answers at " + socket;
}

}  // namespace

DisplayChoice chooseDisplay() {
  std::vector<std::string> wanted;
  const std::string requested = env("QT_QPA_PLATFORM");
  // For "wayland;xcb", at goes 0, 8, 12 and the loop ends past size 11; empty entries are skipped.
  for (std::size_t at = 0; at <= requested.size() && !requested.empty();) {
    const std::size_t end = std::min(requested.find(';', at), requested.size());
    if (end > at) wanted.push_back(requested.substr(at, end - at));
    at = end + 1;
  }
  const bool chosenByUser = !wanted.empty();
  if (!chosenByUser) wanted = {"xcb", "wayland"};

  DisplayChoice choice;
  std::string problems;
  for (const std::string& entry : wanted) {
    const std::string name = nameOf(entry);
    const bool known = name == "xcb" || isWayland(name);
    if (name == "xcb") choice.probe = xServerAnswers();
    if (!known || choice.probe || (isWayland(name) && compositorAnswers())) {
      choice.ok = true;
      // The whole entry is kept, so options after the colon survive.
      choice.platform = entry;
      return choice;
    }
    problems += (problems.empty() ? "" : "; ") + missing(name);
  }
  choice.problem = problems;
  return choice;
}

}  // namespace show
