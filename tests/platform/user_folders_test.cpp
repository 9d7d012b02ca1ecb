// The folders the player finds by itself, from a made-up home folder: xscreensaver's image
// folder, the XDG Pictures folder, ~/Pictures, and the cache folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "platform/UserFolders.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// A fresh home folder, with the variables a desktop session sets cleared (a screen locker
// may start the player with HOME alone); everything put back afterwards.
class UserFoldersTest : public ::testing::Test {
 protected:
  // Variables the tests may change. SetUp saves and clears these and TearDown puts them back, so a
  // test that sets another one has to add it here, or its value leaks into later tests.
  static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // nullopt marks a variable that was unset, as distinct from one set to an empty string;
      // TearDown unsets the first and sets the second to "" again.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // writable string, and it holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "user-folders-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  // Makes the parent folders first, because ofstream creates a file but no directories. The stream
  // is a temporary, so it is flushed and closed before the caller goes on to read the file.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((home_ / name).parent_path());
    std::ofstream(home_ / name) << text;
  }
  // Makes the folder and returns its absolute path, ready to be put into the text of a settings
  // file.
  std::string folder(const std::string& name) {
    fs::create_directories(home_ / name);
    return (home_ / name).string();
  }

  fs::path home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The shape of the file xscreensaver's settings write: aligned with tabs, the program list
// going on over lines that end in a backslash, comments.
std::string xscreensaverFile(const std::string& imageDirectory) {
  // The second "imageDirectory:" sits at the start of a physical line but belongs to the programs
  // value, since the line before it ends in a backslash. A reader that takes lines one by one
  // without joining continued ones would pick up /not/this/one, most visibly in the case where the
  // real value is empty.
  return "# XScreenSaver Preferences File\n"
         "# Written by xscreensaver-settings 6.06 for someone\n\n"
         "timeout:\t0:10:00\n"
         "grabDesktopImages:\tFalse\n"
         "chooseRandomImages:\tTrue\n"
         "imageDirectory:\t\t" +
         imageDirectory +
         "\n"
         "programs:\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\t\"Qix (solid)\" \tqix -root -solid -segments 100\t\t    \\n\\\n"
         "imageDirectory: /not/this/one \\n\\\n"
         "\t\t\t\t  \"Qix (blur)\" \tqix -root -count 5\t\t    \\n\\\n"
         "\n\n"
         "pointerHysteresis:\t10\n";
}

TEST_F(UserFoldersTest, DefaultPhotoFoldersInTheOrderTheyAreLookedFor) {
  struct Case {
    const char* what;
    // nullopt writes no file at all, while "" writes one with an empty value. A leading "HOME/"
    // becomes the real home path; "~/" goes into the file as it stands, for the code under test to
    // expand.
    std::optional<std::string> imageDirectory;  // the value in ~/.xscreensaver
    // Raw text after the equals sign, quotes and backslashes included; nullopt leaves the file
    // out.
    std::optional<std::string> userDirs;        // XDG_PICTURES_DIR's line in user-dirs.dirs
    std::vector<const char*> made;              // folders of the home folder that exist
    const char* expected;                       // below the home folder; "" for none
  };
  const Case cases[] = {
      {"xscreensaver's image folder",
       "HOME/Photos/Best",
       "\"$HOME/Bilder\"",
       {"Photos/Best", "Bilder", "Pictures"},
       "Photos/Best"},
      {"with ~/", "~/Photos", std::nullopt, {"Photos", "Pictures"}, "Photos"},
      {"pointing nowhere", "HOME/Gone", "\"$HOME/Bilder\"", {"Bilder"}, "Bilder"},
      {"a feed's address", "https://example.com/feed.rss", std::nullopt, {"Pictures"}, "Pictures"},
      {"unset", "", "\"$HOME/Bilder\"", {"Bilder", "Pictures"}, "Bilder"},
      {"user-dirs with an escaped quote",
       std::nullopt,
       "\"$HOME/My \\\"best\\\"\"",
       {"My \"best\""},
       "My \"best\""},
      {"user-dirs turned off (the home folder)", std::nullopt, "\"$HOME/\"", {"Pictures"}, "Pictures"},
      {"user-dirs pointing nowhere", std::nullopt, "\"$HOME/Bilder\"", {"Pictures"}, "Pictures"},
      {"HOME only", std::nullopt, std::nullopt, {"Pictures"}, "Pictures"},
      {"nothing at all", std::nullopt, std::nullopt, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the folder under the same path drops the files of the case before, while HOME stays
    // valid.
    fs::remove_all(home_);
    fs::create_directory(home_);
    if (c.imageDirectory) {
      std::string value = *c.imageDirectory;
      // rfind from position 0 is a prefix test. substr(4) drops "HOME" and keeps the slash, so
      // "HOME/Gone" becomes the home path followed by "/Gone".
      if (value.rfind("HOME/", 0) == 0) value = home_.string() + value.substr(4);
      write(".xscreensaver", xscreensaverFile(value));
    }
    if (c.userDirs)
      write(".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=" +
                *c.userDirs + "\n");
    for (const char* made : c.made) folder(made);
    // The result holds the first source that names an existing folder, not a list of candidates:
    // the first case makes all three folders and expects Photos/Best alone.
    const auto found = defaultPhotoFolders();
    if (*c.expected == '\0')
      EXPECT_TRUE(found.empty());
    else
      EXPECT_EQ(found, std::vector<std::string>{(home_ / c.expected).string()});
  }
}

TEST_F(UserFoldersTest, UserDirsAreReadWhereXdgConfigHomeSays) {
  write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + folder("Fotos") + "\"\n");
  write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // Bilder has to exist: if the file under .config were read by mistake, the answer would be
  // Bilder and the comparison would show it.
  folder("Bilder");
  ::setenv("XDG_CONFIG_HOME", (home_ / "elsewhere").c_str(), 1);
  EXPECT_EQ(defaultPhotoFolders(), std::vector<std::string>{(home_ / "Fotos").string()});
}

TEST_F(UserFoldersTest, CacheFolderIsMadeOwnerOnly) {
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. With st
  // zeroed, a failed stat gives 0, which can't pass for 0700.
  const auto mode = [](const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  };
  struct Case {
    const char* what;
    const char* xdgCacheHome;  // nullptr: unset; "HOME/..." below the home folder
    const char* expected;      // below the home folder
  };
  const Case cases[] = {
      {"HOME only", nullptr, ".cache/Pavonetrix"},
      {"XDG_CACHE_HOME", "HOME/deep/cache", "deep/cache/Pavonetrix"},
      {"a relative XDG_CACHE_HOME is ignored", "relative/cache", ".cache/Pavonetrix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home_);
    fs::create_directory(home_);
    if (c.xdgCacheHome) {
      std::string value = c.xdgCacheHome;
      if (value.rfind("HOME/", 0) == 0) value = home_.string() + value.substr(4);
      ::setenv("XDG_CACHE_HOME", value.c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
    const auto made = userCacheFolder();
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(made.value(), home_ / c.expected);
    EXPECT_EQ(mode(made.value()), 0700u);
    // The level above is checked too, because it is missing at the start of the case and has to be
    // made along with the last one, with the same owner-only mode.
    EXPECT_EQ(mode(made.value().parent_path()), 0700u);
    // Found again as it is the next time.
    EXPECT_EQ(userCacheFolder().value(), made.value());
  }
  ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(UserFoldersTest, NoCacheFolderIsAnError) {
  // A plain file takes the place of the last folder, so creating the directory there must fail and
  // come back as an error.
  write(".cache/Pavonetrix", "a file where the folder should be");
  EXPECT_FALSE(userCacheFolder().ok());
  ::unsetenv("HOME");
  // SetUp has cleared XDG_CACHE_HOME, so without HOME there is no base for the path; the message
  // has to name the variable the user needs to set.
  const auto none = userCacheFolder();
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().find("HOME"), std::string::npos);
}

}  // namespace
}  // namespace show
