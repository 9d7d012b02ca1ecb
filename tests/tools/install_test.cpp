// showtool install and uninstall on a private home: the user's ~/.xscreensaver missing,
// hand-edited, linked from elsewhere or read-only; the show's copy comes and goes with it.
// GCC 12 warns falsely about "literal" + std::string&& (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "package/PackageTestUtil.h"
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

  // The other tests of this program keep the real home.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* oldData = std::getenv("XDG_DATA_HOME");
  std::string oldDataValue = oldData ? oldData : "";
  ~Install() override {
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldData)
      ::setenv("XDG_DATA_HOME", oldDataValue.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

  void SetUp() override {
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    PackageWriter w;
    w.Texts[0] = "Summer";
    PackageWriter::Item item;
    item.Record.Ext = ".jpg";
    item.Data = "picture";
    w.Items = {item};
    writeAll(dir / "player", fakePlayer());
    ASSERT_TRUE(w.write(show, dir / "player"));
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
  EXPECT_FALSE(fs::exists(copy.parent_path()));
  EXPECT_EQ(showtool("uninstall summer").status, 1);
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
  EXPECT_FALSE(fs::exists(home / ".xscreensaver.showtool-backup"));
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
}

}  // namespace
}  // namespace show::test
