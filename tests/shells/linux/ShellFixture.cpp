/*
 * Runs the real programs for the shell tests on an X server of their own and gives the tests ways
 * to drive and observe them. Every process goes through spawn(): Child keeps one running in the
 * background, while runProgram() waits for the end and collects the output. Xvfb holds its server
 * as a Child and builds the environment that makes other programs use that display; xdotool(),
 * waitForWindow() and screenshot() depend on it, so ok() has to be checked first. packShow() calls
 * the show tool to turn a manifest into a show that can be started.
 */
#include "ShellFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace shelltest {

using namespace std::chrono_literals;

// mkdtemp() writes the final name over the X's, hence the modifiable string. If it fails, path
// stays empty and the destructor removes nothing.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "shelltest-XXXXXX").string();
  if (char* p = ::mkdtemp(pattern.data())) path = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) fs::remove_all(path, ec);
}

namespace {

// The result points into the given strings, so they must outlive it and stay unchanged while it is
// used. The closing null marks the end of the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// ownGroup: the child leads a process group of its own, so whatever it starts can be ended
// with it.
int spawn(std::vector<std::string> argv, std::vector<std::string> env, posix_spawn_file_actions_t* actions,
          bool ownGroup = false) {
  pid_t pid = -1;
  auto args = pointers(argv);
  auto envp = pointers(env);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number is the child's own pid; that is why ~Child can
    // address the group as -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  // posix_spawnp() returns an error number and does not set errno; every failure becomes -1 here.
  const int r = posix_spawnp(&pid, args[0], actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  return r == 0 ? pid : -1;
}

// Follows the shell's convention: exit status 3 stays 3, and an end by SIGTERM (15) gives 143.
int Decode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  pid_ = spawn(argv, env, nullptr, true);
}

Child::~Child() {
  // Without a child pid_ is -1, and the kill below would then be aimed at process 1.
  if (pid_ <= 0) return;
  // What the child started goes too: a helper it left running would keep this test's output
  // open, and the test runner would wait for it until its time-out.
  ::kill(-pid_, SIGKILL);
  // A child already collected by wait() must not be waited for again; otherwise this removes the
  // zombie.
  if (!status_) {
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The child is asked for before the clock is looked at, so a timeout of 0 still makes one check;
  // running() relies on this. The status is kept because waitpid() can deliver it only once.
  for (;;) {
    int st = 0;
    const pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      status_ = Decode(st);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

bool Child::running() {
  return pid_ > 0 && !wait(0ms);
}

void Child::terminate() {
  // running() collects a child that has ended, so the signal is not sent to a pid that was already
  // given back.
  if (running()) ::kill(pid_, SIGTERM);
}

int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string* output) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int pid = spawn(argv, env, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // Reading comes before waiting: a child that fills the pipe would block, and waiting for it
  // first would never end. The loop ends when the last writer closes the pipe, which is why the
  // parent's own write end is closed above.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
  ::close(fds[0]);
  if (output) *output = out;
  if (pid <= 0) return -1;
  int st = 0;
  ::waitpid(pid, &st, 0);
  return Decode(st);
}

std::vector<std::string> environment(const std::vector<std::string>& overrides,
                                     const std::vector<std::string>& unset) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // Removal comes before the overrides, so a name in both lists ends up set. When overrides repeat
  // a name, the last one wins.
  for (const auto& name : unset) vars.erase(name);
  for (const auto& kv : overrides) {
    const auto eq = kv.find('=');
    vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  std::vector<std::string> env;
  for (auto& [k, v] : vars) env.push_back(k + "=" + v);
  return env;
}

Xvfb::Xvfb(const std::vector<std::string>& screens) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  // With -displayfd the server picks a free display number itself and writes it, with a newline,
  // to the pipe once it is ready. This avoids both clashes between parallel tests and guessing
  // when it can be used.
  std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                   "-nolisten", "tcp",        "-noreset"};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    argv.insert(argv.end(), {"-screen", std::to_string(i), screens[i] + "x24"});
  }
  if (screens.size() > 1) argv.push_back("+xinerama");
  server_ = std::make_unique<Child>(argv, environment({}));
  ::close(fds[1]);
  if (!server_->started()) {
    ::close(fds[0]);
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (::poll(&p, 1, 100) > 0) {
      char c;
      // End of file here means that the server closed the pipe without finishing the number.
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number.push_back(c);
    }
  }
  ::close(fds[0]);
  // display_ is set only for a server that is still running, so an empty one tells ok() that the
  // start failed.
  if (!number.empty() && server_->running()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (server_) server_->terminate();
  if (server_) server_->wait(3s);
}

std::vector<std::string> Xvfb::env(const std::vector<std::string>& more) const {
  // A GUI process ends with Qt's and the X libraries' globals still allocated; leak reports
  // of the sanitizer build would only be about them. Memory errors are still caught.
  std::vector<std::string> o = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "SHOW_NO_MESSAGE_BOX=1",
                                "ASAN_OPTIONS=detect_leaks=0"};
  // Added last, so a caller's entry replaces a default of the same name.
  o.insert(o.end(), more.begin(), more.end());
  return environment(o, {"XAUTHORITY", "WAYLAND_DISPLAY"});
}

int Xvfb::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  return runProgram(argv, env(), &out);
}

bool Xvfb::waitForWindow(const std::string& title, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    // The anchors demand the whole title; the title itself is read as a regular expression.
    if (xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}) == 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

QImage Xvfb::screenshot() const {
  TempDir dir;
  const fs::path file = dir.path / "shot.png";
  if (runProgram({"import", "-window", "root", "png:" + file.string()}, env()) != 0) return {};
  // The picture is loaded completely here, before dir goes out of scope and deletes the file. A
  // failed capture returns a null image.
  QImage image(QString::fromStdString(file.string()));
  return image.convertToFormat(QImage::Format_RGB32);
}

HostWindow::HostWindow(const std::string& display) {
  c_ = xcb_connect(display.c_str(), nullptr);
  // id_ stays 0 on a failed connection, which tests can check; the connection object must still be
  // released by the destructor.
  if (xcb_connection_has_error(c_)) return;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  id_ = xcb_generate_id(c_);
  const std::uint32_t values[] = {screen->white_pixel};
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, id_, screen->root, 100, 100, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_map_window(c_, id_);
  xcb_flush(c_);
}

HostWindow::~HostWindow() {
  xcb_disconnect(c_);
}

void HostWindow::destroy() {
  xcb_destroy_window(c_, id_);
  // Requests are only buffered until flushed; without this the window could stay while a test
  // waits for its end.
  xcb_flush(c_);
}

void HostWindow::resize(int width, int height) {
  const std::uint32_t size[] = {std::uint32_t(width), std::uint32_t(height)};
  xcb_configure_window(c_, id_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(c_);
}

fs::path saverPath() {
  return fs::path(SHOW_BUILD_DIR) / "tools" / "saver";
}

fs::path showtoolPath() {
  const char* env = std::getenv("SHOWTOOL");
  // A SHOWTOOL that is set but empty counts as unset.
  return env && *env ? fs::path(env) : fs::path(SHOW_BUILD_DIR) / "tools" / "showtool";
}

fs::path sourceDir() {
  return SHOW_SOURCE_DIR;
}

fs::path packShow(const fs::path& dir, const std::string& manifestJson, const std::string& name) {
  // The manifest names its files relative to itself: it lives beside copies of demo/.
  std::error_code ec;
  // Files a test has already put into dir, such as its own clips, are kept. With the error code, a
  // demo folder that cannot be opened gives an empty loop and no exception.
  for (const auto& e : fs::directory_iterator(sourceDir() / "demo", ec))
    if (e.is_regular_file())
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::skip_existing, ec);
  const fs::path manifest = dir / (name + ".json");
  {
    std::ofstream out(manifest);
    out << manifestJson;
  }
  const fs::path show = dir / name;
  std::string output;
  const int rc = runProgram({showtoolPath().string(), "pack", manifest.string(), "-o", show.string(),
                             "--player", saverPath().string()},
                            environment({}), &output);
  if (rc != 0) {
    ADD_FAILURE() << "showtool pack failed: " << output;
    return {};
  }
  return show;
}

// The effects text goes in as raw JSON. Callers also edit the result by searching for its exact
// text, such as "Seconds": 1, with that spacing, so changes to the layout can break them.
std::string plainManifest(const std::string& effects) {
  return R"({
  "header": { "Seconds": 1, "DisplayOrder": 0, "Stretch": 1, "EffectSpeed": 10,
              "BackColor": "#000000", "BackColor2": "#000000", "GradientStyle": 0,
              "RepaintBackground": false, "Loop": true,
              "ExitMouseMove": true, "ExitMouseButton": true, "ExitKeyboard": true, "ExitESC": true },
  "texts": { "Title": "Shell Test", "Exitlink": "", "Effect": )" +
         effects + R"( },
  "items": [ { "file": "sunrise.jpg" }, { "file": "plasma.jpg" }, { "file": "shapes.png" } ]
})";
}

std::vector<fs::path> playerFolders(const fs::path& tmp) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tmp, ec))
    if (e.path().filename().string().rfind("showplayer-", 0) == 0) found.push_back(e.path());
  return found;
}

long differentPixels(const QImage& a, const QImage& b, const QRect& rect) {
  if (a.size() != b.size()) return -1;
  // The area is clipped to the image; one that lies wholly outside gives 0. QRect's bottom() and
  // right() are the last row and column inside, hence the <= in the loops.
  const QRect r = rect.isNull() ? a.rect() : rect.intersected(a.rect());
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  long n = 0;
  for (int row = r.top(); row <= r.bottom(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = r.left(); col <= r.right(); ++col)
      if ((p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF)) ++n;
  }
  return n;
}

}  // namespace shelltest
