// What the shell tests share: a private Xvfb server, child processes with their own
// environment, xdotool input, root-window screenshots, and small shows packed from the
// pictures in demo/. A machine without Xvfb (or where it cannot start) skips these tests.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct xcb_connection_t;

namespace shelltest {

namespace fs = std::filesystem;

// A scratch folder removed at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  fs::path path;
};

// A child process in a process group of its own; the group is killed (SIGKILL) when the
// child is destroyed.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] int pid() const { return pid_; }
  // The exit status once the child has ended within `timeout`; nullopt while it runs.
  // A child ended by a signal gives 128 + the signal's number.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  [[nodiscard]] bool running();
  void terminate();  // SIGTERM

 private:
  int pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end and returns its exit status (and its output, when asked).
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string* output = nullptr);

// The environment of this process with the given NAME=VALUE entries replacing or adding.
std::vector<std::string> environment(const std::vector<std::string>& overrides,
                                     const std::vector<std::string>& unset = {});

// A private X server; screens are "WxH" each, side by side with Xinerama when more than one.
class Xvfb {
 public:
  explicit Xvfb(const std::vector<std::string>& screens);
  ~Xvfb();
  [[nodiscard]] bool ok() const { return !display_.empty(); }
  [[nodiscard]] const std::string& display() const { return display_; }
  // The environment a program needs to run on this server with Qt's X11 platform.
  [[nodiscard]] std::vector<std::string> env(const std::vector<std::string>& more = {}) const;
  // xdotool with arguments, on this server; its exit status.
  int xdotool(const std::vector<std::string>& args) const;
  // Waits until a window named `title` is mapped; false after `timeout`.
  bool waitForWindow(const std::string& title, std::chrono::milliseconds timeout) const;
  [[nodiscard]] QImage screenshot() const;

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

// A top-level X window made by the test, white, 300 x 200 at (100, 100), standing in for the
// display settings' window or a daemon's.
class HostWindow {
 public:
  explicit HostWindow(const std::string& display);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  [[nodiscard]] std::uint32_t id() const { return id_; }
  void destroy();
  void resize(int width, int height);

 private:
  xcb_connection_t* c_ = nullptr;
  std::uint32_t id_ = 0;
};

// Paths of the built programs.
fs::path saverPath();
fs::path showtoolPath();
fs::path sourceDir();

// Packs `manifestJson` (file names as in demo/, whose files are copied into dir) onto the
// saver into dir/name.
// Returns the show's path, or an empty path when packing failed.
fs::path packShow(const fs::path& dir, const std::string& manifestJson, const std::string& name = "show");

// A show of three pictures with Seconds 1, no captions, no melodies, every exit condition
// on, and the effect list given (empty: the package's default).
std::string plainManifest(const std::string& effects = "[1]");

// The player's private temporary folders left under `tmp`.
std::vector<fs::path> playerFolders(const fs::path& tmp);

// Pixels that differ between two images of the same size within `rect` (whole image when
// rect is null); -1 when the sizes differ.
long differentPixels(const QImage& a, const QImage& b, const QRect& rect = QRect());

#define SKIP_WITHOUT_X(xvfb) \
  if (!(xvfb).ok()) GTEST_SKIP() << "no X server could be started (Xvfb missing?)"

// Polls `pred` every 100 ms until it holds or `timeout` has passed; its last answer.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return pred();
}

}  // namespace shelltest
