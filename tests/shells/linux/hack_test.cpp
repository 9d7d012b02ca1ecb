// The saver as xscreensaver runs it, one copy per monitor: exactly one copy holds the sound
// lock (and plays the melodies), the next copy started after it ends takes it over; and a
// hack prints none of the toolkit's or the media backend's chatter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "ShellFixture.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;

constexpr char kMelodyShow[] = R"({
  "header": { "Seconds": 60, "Loop": true },
  "texts": { "Title": "Hack Test", "Effect": [1] },
  "items": [ "sunrise.jpg", "plasma.jpg" ],
  "melodies": [ "chime.wav" ]
})";

// The processes holding a flock on `file`, from /proc/locks.
std::vector<int> LockHolders(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  std::vector<int> pids;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::string n, kind, advisory, mode, device;
    int pid = 0;
    if (!(in >> n >> kind) || kind != "FLOCK" || !(in >> advisory >> mode >> pid >> device)) continue;
    const std::string inode = device.substr(device.rfind(':') + 1);
    if (inode == std::to_string(st.st_ino)) pids.push_back(pid);
  }
  return pids;
}

TEST(Hack, OneCopyPerMonitorAndOnlyOnePlaysTheMelodies) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  TempDir dir;
  const fs::path show = packShow(dir.path, kMelodyShow);
  ASSERT_FALSE(show.empty());
  const fs::path runtime = dir.path / "run";
  fs::create_directories(runtime);
  // With the session's runtime folder, and without one (each copy then has a runtime folder
  // of its own, but the lock stays in the user's cache).
  for (const bool sessionRuntime : {true, false}) {
    SCOPED_TRACE(sessionRuntime ? "runtime folder" : "no runtime folder");
    const fs::path lock = sessionRuntime ? runtime / "pavonetrix-sound.lock"
                                         : dir.path / ".cache" / "Pavonetrix" / "sound.lock";
    const auto env =
        x.env({"XDG_RUNTIME_DIR=" + (sessionRuntime ? runtime.string() : ""), "HOME=" + dir.path.string(),
               "XDG_CONFIG_HOME=" + dir.path.string(), "TMPDIR=" + dir.path.string()});

    auto first = std::make_unique<Child>(std::vector<std::string>{show.string(), "-root"}, env);
    ASSERT_TRUE(waitFor([&] { return LockHolders(lock).size() == 1; }, 10s)) << "no copy took the sound";
    Child second({show.string(), "-root"}, env);
    ASSERT_TRUE(x.waitForWindow("Screen Saver", 15s));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(second.running());
    EXPECT_EQ(LockHolders(lock), std::vector<int>{first->pid()})
        << "the first copy plays, the second is silent";

    first->terminate();
    ASSERT_TRUE(first->wait(3s).has_value());
    first.reset();
    Child third({show.string(), "-root"}, env);
    EXPECT_TRUE(waitFor([&] { return LockHolders(lock) == std::vector<int>{third.pid()}; }, 10s))
        << "the copy started after the player ended plays";
    second.terminate();
    third.terminate();
    second.wait(3s);
    third.wait(3s);
  }
}

TEST(Hack, PrintsNoToolkitChatter) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  TempDir dir;
  const fs::path show = packShow(dir.path, kMelodyShow);
  ASSERT_FALSE(show.empty());
  // No runtime folder: Qt would complain about it, and the media backend lists its codecs.
  std::string out;
  runProgram({"timeout", "-s", "TERM", "3", show.string(), "-root"},
             x.env({"XDG_RUNTIME_DIR=", "HOME=" + dir.path.string(), "TMPDIR=" + dir.path.string(),
                    "XDG_CONFIG_HOME=" + dir.path.string()}),
             &out);
  EXPECT_EQ(out, "") << "a hack's output goes to the daemon's log";
}

}  // namespace
}  // namespace shelltest
