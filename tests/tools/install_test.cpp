// showtool install and uninstall on a private home: the user's ~/.xscreensaver missing,
// hand-edited, rewritten by xscreensaver's settings dialog, linked from elsewhere or
// read-only; shows installed and removed in any order; the show's copy comes and goes with
// it, and nothing of this program's is left that the user did not ask to keep.
// GCC 12 warns falsely about "literal" + std::string&& (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "package/PackageTestUtil.h"
#include "platform/posix/SettingsFile.h"
#include "platform/posix/SoundLock.h"
#include "tools/ShowtoolRun.h"

namespace show::test {
namespace {

constexpr char kHandEdited[] =
    "# mine\nmode:\t\trandom\nselected:\t1\nprograms:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root \\n\n# end\n";

struct Install : ::testing::Test {
  fs::path dir = scratchDir();
  fs::path home = dir / "home";
  fs::path file = home / ".xscreensaver";
  fs::path copy = home / "data/Pavonetrix/shows/summer/showplayer";
  fs::path show = dir / "summer.show";

  // The other tests of this program keep the real environment.
  std::map<std::string, std::optional<std::string>> saved;
  void setEnv(const char* name, const std::optional<fs::path>& value) {
    if (!saved.count(name)) {
      const char* old = std::getenv(name);
      saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~Install() override {
    for (const auto& [name, value] : saved)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

  void SetUp() override {
    fs::create_directories(home);
    setEnv("HOME", home);
    setEnv("XDG_DATA_HOME", home / "data");
    setEnv("XDG_CONFIG_HOME", home / "config");
    setEnv("XDG_CACHE_HOME", home / "cache");
    setEnv("XDG_RUNTIME_DIR", std::nullopt);
    writeAll(dir / "player", fakePlayer());
    makeShow(show, "Summer");
  }

  void makeShow(const fs::path& path, const std::string& title) {
    PackageWriter w;
    w.Texts[0] = title;
    PackageWriter::Item item;
    item.Record.Ext = ".jpg";
    item.Data = "picture";
    w.Items = {item};
    ASSERT_TRUE(w.write(path, dir / "player"));
  }

  // Nothing of this program's is left in the home but what is named (the user's file and
  // the XDG folders themselves are the user's).
  void expectNothingLeftBut(const std::vector<fs::path>& kept) {
    for (const auto& e : fs::recursive_directory_iterator(home)) {
      if (e.path() == file || e.path().filename() == "dotfiles" ||
          e.path().parent_path().filename() == "dotfiles")
        continue;
      bool keep = e.path() == home / "data" || e.path() == home / "config" || e.path() == home / "cache";
      for (const auto& k : kept)
        keep = keep || e.path() == k || k.string().rfind(e.path().string() + "/", 0) == 0;
      EXPECT_TRUE(keep) << "left behind: " << e.path();
    }
  }
};

TEST_F(Install, AHandEditedFileComesBackByteForByte) {
  writeAll(file, kHandEdited);
  ToolRun r = showtool("install " + Q(show) + " --select");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(readAll(copy), readAll(show));
  const std::string installed = readAll(file);
  EXPECT_NE(installed.find("\"Summer\"  " + copy.string() + " -root"), std::string::npos) << installed;
  EXPECT_NE(installed.find("mode:\t\tone\nselected:\t2\n"), std::string::npos) << installed;
  EXPECT_EQ(readAll(home / ".xscreensaver.showtool-backup"), kHandEdited);

  // Installing again replaces the show, listed once.
  r = showtool("install " + Q(show) + " --select");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(readAll(file), installed);

  r = showtool("uninstall summer");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(readAll(file), kHandEdited);
  expectNothingLeftBut({});
  EXPECT_EQ(showtool("uninstall summer").status, 1);
}

// xscreensaver-settings rewrites the whole file when it saves: every entry over three
// lines, "-root" as "--root", the system's other hacks merged in after the show.
TEST_F(Install, AFileTheSettingsDialogSavedIsUndoneToo) {
  writeAll(file, kHandEdited);
  ASSERT_EQ(showtool("install " + Q(show) + " --select").status, 0);
  const std::string saved =
      "# XScreenSaver Preferences File\n# Written by xscreensaver-settings 6.06 for u on Fri Dec 18 2026.\n"
      "# https://www.jwz.org/xscreensaver/\n\nmode:\t\tone\nselected:\t2\n\nprograms:\t\t\t\t\t\t\t\t      "
      "\\\n"
      "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n\t\t\t\tqix --root\t\t\t\t    \\n\\\n"
      "\t\t      \"Summer\"\t\t\t\t\t\t      \\\n\t\t\t\t  " +
      copy.string() +
      "   \\\n\t\t\t\t  --root\t\t\t\t    \\n\\\n"
      "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n\n\npointerHysteresis:  10\n";
  writeAll(file, saved);

  ToolRun r = showtool("install " + Q(show) + " --select");  // again: replaced, listed once
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = readAll(file);
  EXPECT_EQ(text.find("Summer"), text.rfind("Summer")) << text;
  EXPECT_NE(text.find("mode:\t\tone\nselected:\t3\n"), std::string::npos) << text;

  r = showtool("uninstall summer");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("no longer listed"), std::string::npos) << r.out;
  text = readAll(file);
  EXPECT_EQ(text.find(copy.string()), std::string::npos) << text;
  EXPECT_NE(text.find("mode:\t\trandom\nselected:\t1\n"), std::string::npos) << "qix again:\n" << text;
  EXPECT_NE(text.find("superquadrics --root\t\t\t    \\n\\\n\n\npointer"), std::string::npos) << text;
}

// Two shows installed and removed in turn, in the orders a user may take: the user's own
// screensaver is back at the end, the file byte for byte, and nothing else is left.
TEST_F(Install, ShowsComeAndGoInAnyOrder) {
  const fs::path winter = dir / "winter.show";
  makeShow(winter, "Winter");
  const std::map<std::string, std::string> command = {{"+S", "install " + Q(show) + " --select"},
                                                      {"+s", "install " + Q(show)},
                                                      {"+W", "install " + Q(winter) + " --select"},
                                                      {"-S", "uninstall summer"},
                                                      {"-W", "uninstall winter"}};
  const std::vector<std::vector<std::string>> orders = {
      {"+S", "+W", "-S", "-W"}, {"+S", "+W", "-W", "-S"}, {"+s", "+W", "-S", "-W"}, {"+W", "+S", "-W", "-S"}};
  for (const auto& order : orders) {
    writeAll(file, kHandEdited);
    std::string trace;
    for (const auto& step : order) {
      trace += " " + step;
      const ToolRun r = showtool(command.at(step));
      ASSERT_EQ(r.status, 0) << trace << "\n" << r.out;
    }
    EXPECT_EQ(readAll(file), kHandEdited) << trace;
    expectNothingLeftBut({});
  }
}

// A show's options are the user's and serve the show itself too: kept unless --purge. The
// rest goes with the last show: the backup, the empty folders, a sound lock nobody holds.
TEST_F(Install, UninstallLeavesOnlyTheOptions) {
  const fs::path options = home / "config/Pavonetrix/Summer.conf";
  const fs::path lock = home / "cache/Pavonetrix/sound.lock";
  writeAll(file, kHandEdited);
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  fs::create_directories(options.parent_path());
  writeAll(options, "Seconds int 9\n");
  {
    show::SoundLock playing(lock);  // a show plays meanwhile: its lock stays
    ToolRun r = showtool("uninstall summer");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("--purge"), std::string::npos) << r.out;
    expectNothingLeftBut({options, lock});
  }
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  ToolRun r = showtool("uninstall summer --purge");
  ASSERT_EQ(r.status, 0) << r.out;
  expectNothingLeftBut({});
  EXPECT_EQ(readAll(file), kHandEdited);
}

// Options and install names follow the title: install says when a show shares them.
// An installed show moves by default. The option install made goes with the show while the
// user never saved over it; a choice made before, or saved since, stays.
TEST_F(Install, AnInstalledShowPansAndZoomsUnlessTheUserChose) {
  const fs::path options = home / "config/Pavonetrix/Summer.conf";
  show::SettingsFile store(options.parent_path());
  writeAll(file, kHandEdited);
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  ASSERT_TRUE(store.read("Summer").value());
  EXPECT_EQ(*store.read("Summer").value(), (SettingsValues{{"PanZoom", SettingsValue::intValue(1)}}));
  ToolRun r = showtool("install " + Q(show));  // again: still install's own
  ASSERT_EQ(r.status, 0) << r.out;
  r = showtool("uninstall summer");
  ASSERT_EQ(r.status, 0) << r.out;
  expectNothingLeftBut({});

  ASSERT_TRUE(store.write("Summer", {{"PanZoom", SettingsValue::intValue(0)}}));
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  EXPECT_EQ(*store.read("Summer").value(), (SettingsValues{{"PanZoom", SettingsValue::intValue(0)}}));
  ASSERT_EQ(showtool("uninstall summer").status, 0);
  expectNothingLeftBut({options});

  fs::remove(options);
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  ASSERT_TRUE(store.write("Summer", {{"Seconds", SettingsValue::intValue(9)}}));  // the panel saved
  ASSERT_EQ(showtool("uninstall summer").status, 0);
  expectNothingLeftBut({options});
  EXPECT_EQ(store.read("Summer").value()->size(), 2u);
}

// --folder stores the followed folders in the show's options for the user, as full paths
// one a line; they go with the options install made and stay in options the user had.
TEST_F(Install, FoldersAreStoredForTheUserAndGoWithTheOptionsInstallMade) {
  const fs::path options = home / "config/Pavonetrix/Summer.conf";
  show::SettingsFile store(options.parent_path());
  const fs::path photos = dir / "Fotos Sommer", more = dir / "more";
  fs::create_directories(photos);
  fs::create_directories(more);
  writeAll(file, kHandEdited);
  ToolRun r = showtool("install " + Q(show) + " --folder " + Q(photos.string() + "/") + " --folder " +
                       Q(dir / "more/../more") + " --folder " + Q(photos));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(photos.string() + ", " + more.string()), std::string::npos) << r.out;
  const SettingsValues installed{
      {"PanZoom", SettingsValue::intValue(1)},
      {"Folders", SettingsValue::stringValue(photos.string() + "\n" + more.string())}};
  EXPECT_EQ(*store.read("Summer").value(), installed);
  ASSERT_EQ(showtool("install " + Q(show)).status, 0) << "again, without --folder: the folders stay";
  EXPECT_EQ(*store.read("Summer").value(), installed);
  r = showtool("uninstall summer");
  ASSERT_EQ(r.status, 0) << r.out;
  expectNothingLeftBut({});
  EXPECT_EQ(readAll(file), kHandEdited);

  // Options the user saved before are the user's: the folders join them and stay.
  ASSERT_TRUE(store.write("Summer", {{"Seconds", SettingsValue::intValue(9)}}));
  ASSERT_EQ(showtool("install " + Q(show) + " --folder " + Q(more)).status, 0);
  EXPECT_EQ(store.read("Summer").value()->at("Folders"), SettingsValue::stringValue(more.string()));
  ASSERT_EQ(showtool("uninstall summer").status, 0);
  expectNothingLeftBut({options});
  EXPECT_EQ(store.read("Summer").value()->at("Seconds"), SettingsValue::intValue(9));
}

TEST_F(Install, AFolderThatCannotBeFollowedIsRefusedBeforeAnything) {
  writeAll(file, kHandEdited);
  writeAll(dir / "photo.jpg", "a picture, not a folder");
  fs::create_directories(dir / "Fotos \xe9t\xe9");  // a Latin-1 name: no UTF-8 text
  const std::pair<fs::path, const char*> cases[] = {{dir / "nowhere", "no such folder"},
                                                    {dir / "photo.jpg", "no such folder"},
                                                    {dir / "Fotos \xe9t\xe9", "not UTF-8"}};
  for (const auto& [folder, why] : cases) {
    ToolRun r = showtool("install " + Q(show) + " --folder " + Q(folder));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
    EXPECT_EQ(readAll(file), kHandEdited);
    EXPECT_FALSE(fs::exists(home / "data"));
    EXPECT_FALSE(fs::exists(home / "config/Pavonetrix"));
  }
  EXPECT_EQ(showtool("install " + Q(show) + " --folder").status, 2) << "a folder must follow";
}

TEST_F(Install, ASecondShowOfTheSameTitleIsNamed) {
  const fs::path other = dir / "phone/summer.show";
  fs::create_directories(other.parent_path());
  makeShow(other, "Summer");
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  ToolRun r = showtool("install " + Q(other));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("replaces the show summer installed from " + show.string()), std::string::npos)
      << r.out;
  r = showtool("install " + Q(show) + " --name beach");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("the installed show summer has the same title \"Summer\""), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("is root") != std::string::npos || r.out.find("are root") != std::string::npos,
            ::geteuid() == 0)
      << r.out;
}

TEST_F(Install, AMissingFileStartsFromTheSystemListAndGoesAgain) {
  ToolRun r = showtool("install " + Q(show));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string made = readAll(file);
  EXPECT_NE(made.find("programs:"), std::string::npos);
  if (fs::exists("/etc/X11/app-defaults/XScreenSaver")) {
    EXPECT_NE(made.find("maze"), std::string::npos) << "the other hacks are kept";
  }
  ASSERT_EQ(showtool("uninstall Summer").status, 0);
  EXPECT_FALSE(fs::exists(file));
  expectNothingLeftBut({});
}

TEST_F(Install, ALinkedFileIsEditedWhereItLives) {
  fs::create_directories(home / "dotfiles");
  writeAll(home / "dotfiles/xscreensaver", kHandEdited);
  fs::create_symlink("dotfiles/xscreensaver", file);
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(readAll(home / "dotfiles/xscreensaver").find("Summer"), std::string::npos);
  ASSERT_EQ(showtool("uninstall summer").status, 0);
  EXPECT_EQ(readAll(home / "dotfiles/xscreensaver"), kHandEdited);
}

// The desktop entry mate-screensaver and xfce4-screensaver list: the hack folder's player
// playing the installed copy; it goes with the show.
TEST_F(Install, TheLockersEntryPlaysTheCopyAndGoesWithIt) {
  ASSERT_EQ(showtool("install " + Q(show)).status, 0);
  const fs::path entry = home / "data/applications/screensavers/showplayer-summer.desktop";
  const std::string text = readAll(entry);
  EXPECT_NE(text.find("\nName=Summer\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=/usr/libexec/xscreensaver/showplayer --root --show " + copy.string() + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nTryExec=/usr/libexec/xscreensaver/showplayer\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nCategories=Screensaver;\n"), std::string::npos) << text;
  ASSERT_EQ(showtool("uninstall summer").status, 0);
  EXPECT_FALSE(fs::exists(entry.parent_path()));
  expectNothingLeftBut({});
}

// xfce4-screensaver keeps its choice in xfconf: the real xfconf-query on a private session
// bus. What install found comes back, a property that was not there goes again, and a
// choice the user made since stays.
TEST_F(Install, XfceChoiceIsMadeAndPutBack) {
  if (std::system("command -v xfconf-query >/dev/null && command -v dbus-run-session >/dev/null") != 0)
    GTEST_SKIP() << "xfconf-query (package xfconf) or dbus-run-session is not installed";
  const std::string tool = SHOW_BUILD_DIR "/tools/showtool";
  const std::string script =
      "q() { xfconf-query -c xfce4-screensaver \"$@\" 2>/dev/null; }\n"
      "state() { echo \"$1: $(q -p /saver/mode || echo none) $(q -p /saver/themes/list | tail -n +3 | tr "
      "'\\n' ,)\"; }\n"
      "q -p /saver/mode -n -t int -s 1\n"
      "q -p /saver/themes/list -n -t string -s popsquares -t string -s gleidescope\n"
      "T=" +
      Q(tool) + "; S=" + Q(show) +
      "\n"
      "$T install \"$S\" --select --host xfce >/dev/null || echo install failed\n"
      "state selected\n"
      "$T uninstall summer >/dev/null || echo uninstall failed\n"
      "state back\n"
      "q -p /saver/mode -r; q -p /saver/themes/list -r\n"
      "$T install \"$S\" --select --host xfce >/dev/null || echo install failed\n"
      "$T uninstall summer >/dev/null || echo uninstall failed\n"
      "state unset\n"
      "$T install \"$S\" --select --host xfce >/dev/null || echo install failed\n"
      "q -p /saver/mode -s 0\n"
      "$T uninstall summer >/dev/null || echo uninstall failed\n"
      "state user\n";
  writeAll(dir / "xfce.sh", script);
  std::string out;
  if (FILE* p =
          popen(("timeout 60 dbus-run-session -- sh " + Q(dir / "xfce.sh") + " 2>/dev/null").c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  EXPECT_EQ(out,
            "selected: 2 screensavers-showplayer-summer,\n"
            "back: 1 popsquares,gleidescope,\n"
            "unset: none \n"
            "user: 0 screensavers-showplayer-summer,\n");
}

TEST_F(Install, RefusalsChangeNothing) {
  writeAll(file, kHandEdited);
  ::chmod(file.c_str(), 0444);
  ToolRun r = showtool("install " + Q(show) + " --select");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("read-only"), std::string::npos) << r.out;
  EXPECT_EQ(readAll(file), kHandEdited);
  EXPECT_FALSE(fs::exists(home / "data"));

  ::chmod(file.c_str(), 0644);
  writeAll(dir / "photo.jpg", "not a show");
  r = showtool("install " + Q(dir / "photo.jpg"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("is not a show"), std::string::npos) << r.out;
  EXPECT_EQ(readAll(file), kHandEdited);

  // A locker to select in, but no selection; a locker nobody knows.
  for (const char* args : {" --host mate", " --select --host gnome"}) {
    r = showtool("install " + Q(show) + args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.out.find("usage: showtool install"), std::string::npos) << r.out;
  }
  EXPECT_EQ(readAll(file), kHandEdited);
}

}  // namespace
}  // namespace show::test
