// Which window system the saver asks the toolkit for, decided before the toolkit starts:
// the first of QT_QPA_PLATFORM's list that answers, X before Wayland when none is asked for,
// and a reason naming what is missing when nothing answers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "ShellFixture.h"
#include "shells/linux/DisplayCheck.h"

namespace shelltest {
namespace {

// Sets the variables for one case and puts the old values back afterwards.
class ScopedEnv {
 public:
  explicit ScopedEnv(const std::map<std::string, std::optional<std::string>>& vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_)
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A listening socket where a compositor's would be; nobody speaks on it, but it answers.
struct FakeCompositor {
  explicit FakeCompositor(const fs::path& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
  }
  ~FakeCompositor() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  bool ok = false;
};

TEST(DisplayCheck, FirstPlatformThatAnswersIsTakenElseTheReasonIsNamed) {
  TempDir runtime, empty;
  FakeCompositor compositor(runtime.path / "wayland-7");
  ASSERT_TRUE(compositor.ok);
  const std::string run = runtime.path.string(), none = empty.path.string();
  const std::optional<std::string> unset;
  struct Case {
    std::optional<std::string> platform, display, wayland, runtime;
    bool ok;
    std::string chosen;  // or a piece of the reason
  };
  const Case cases[] = {
      // Nothing asked for: no X server, a compositor: Wayland.
      {unset, unset, "wayland-7", run, true, "wayland"},
      // Wayland asked for, and a list whose first entry is missing falls back to the next.
      {"wayland", unset, "wayland-7", run, true, "wayland"},
      {"xcb;wayland", ":65000", "wayland-7", run, true, "wayland"},
      {"wayland;offscreen", unset, unset, none, true, "offscreen"},
      // Platforms other than X and Wayland are taken as they are.
      {"offscreen", unset, unset, unset, true, "offscreen"},
      // Nothing answers: each missing one is named.
      {"wayland", unset, unset, none, false, "no Wayland compositor answers at " + none + "/wayland-0"},
      {"wayland", unset, unset, unset, false, "no Wayland compositor (XDG_RUNTIME_DIR is not set)"},
      {"xcb", ":65000", unset, unset, false, "no X server answers at DISPLAY=:65000"},
      {unset, unset, "wayland-8", run, false,
       "no X display (DISPLAY is not set); no Wayland compositor answers at"},
  };
  for (const Case& c : cases) {
    ScopedEnv env({{"QT_QPA_PLATFORM", c.platform},
                   {"DISPLAY", c.display},
                   {"WAYLAND_DISPLAY", c.wayland},
                   {"XDG_RUNTIME_DIR", c.runtime}});
    const show::DisplayChoice choice = show::chooseDisplay();
    SCOPED_TRACE(c.platform.value_or("(unset)") + " DISPLAY=" + c.display.value_or("(unset)"));
    EXPECT_EQ(choice.ok, c.ok) << choice.problem;
    if (c.ok)
      EXPECT_EQ(choice.platform, c.chosen);
    else
      EXPECT_NE(choice.problem.find(c.chosen), std::string::npos) << choice.problem;
  }
}

}  // namespace
}  // namespace shelltest
