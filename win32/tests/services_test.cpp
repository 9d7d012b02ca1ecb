// The Windows services behind the platform interfaces, run under Wine by win32/tests/run:
// the registry settings store, the password switch and libraries, the wallpaper file's
// folder and the mirror monitor's choice. Registry tests work below a scratch key of
// their own and remove it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32Monitors.h"
#include "platform/win32/Win32Password.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Text.h"
#include "player/PlayerSettings.h"

namespace show {
namespace {

// A key below HKEY_CURRENT_USER\Software\ShowPlayerTests, gone after the test.
class ScratchKey {
 public:
  ScratchKey() : path_("Software\\ShowPlayerTests\\" + std::to_string(GetCurrentProcessId())) {
    // A run that was killed never reached its destructor, and Windows reuses process ids, so a
    // tree under the same name may still be there. Each test has to start without it, since
    // several check that a key is absent.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
  }
  // The result is ignored, since a test that wrote nothing has no key to delete.
  ~ScratchKey() { RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()); }
  [[nodiscard]] const std::string& path() const { return path_; }

  // Writes past the store, so that a test can plant types and values the store itself would not
  // write. A failing ASSERT returns from this helper only; the calling test goes on.
  void set(const std::string& subkey, const std::string& name, DWORD type, const void* data,
           DWORD size) const {
    HKEY key = nullptr;
    // Creates the missing keys along the path, or opens the key if it is there, so several values
    // can be set in one subkey.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (path_ + "\\" + subkey).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void setDword(const std::string& subkey, const std::string& name, DWORD v) const {
    set(subkey, name, REG_DWORD, &v, sizeof v);
  }
  // The size counts the terminating NUL, which belongs to the data of a REG_SZ value.
  void setText(const std::string& subkey, const std::string& name, const std::string& v) const {
    set(subkey, name, REG_SZ, v.c_str(), DWORD(v.size() + 1));
  }
  [[nodiscard]] bool exists(const std::string& subkey) const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (path_ + "\\" + subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }

 private:
  std::string path_;
};

TEST(RegistrySettingsStore, RoundTripsTheFourteenValuesAndEveryEffectByte) {
  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  auto nothing = store.read("Summer");
  // A missing key is a successful read without a value, not an error, so both levels of the result
  // are checked.
  ASSERT_TRUE(nothing.ok()) << nothing.error();
  EXPECT_FALSE(nothing.value().has_value()) << "a show never saved has no key";

  PlayerSettings s;
  s.Seconds = 17;
  s.Stretch = 3;
  s.ExitESC = true;
  // One byte for each effect id. The ids start at 1, so the text holds no NUL, which a stored
  // string could not carry.
  for (int id = 1; id <= kMaxEffectId; ++id) s.Effect += char(id);
  const SettingsValues values = settingsToValues(s);
  ASSERT_TRUE(store.write("Summer", values).ok());
  auto back = store.read("Summer");
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_TRUE(back.value().has_value());
  EXPECT_EQ(*back.value(), values);

  // Values under other names stay when the panel saves again.
  scratch.setDword("Summer", "Other", 7);
  // Writes a single value on purpose: a save must merge into the key, not replace it. Other was
  // never the store's own, and Effect is left from the first save.
  ASSERT_TRUE(store.write("Summer", {{"Seconds", SettingsValue::intValue(3)}}).ok());
  const SettingsValues again = *store.read("Summer").value();
  EXPECT_EQ(again.at("Seconds"), SettingsValue::intValue(3));
  EXPECT_EQ(again.at("Other"), SettingsValue::intValue(7));
  EXPECT_EQ(again.at("Effect"), values.at("Effect"));
}

TEST(RegistrySettingsStore, WrongTypesAreLeftOutWithAWarning) {
  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  std::vector<std::string> warnings;
  // The handler holds the vector by reference, so the vector must stay alive for as long as the
  // store may read.
  store.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  // A number stored as text reads as text, and the options step leaves it out.
  scratch.setText("Typed", "Seconds", "5");
  auto read = store.read("Typed");
  ASSERT_TRUE(read.ok()) << read.error();
  PlayerSettings s;
  // The read passes the text on; it is applying it that gives one complaint and leaves Seconds at
  // its default.
  EXPECT_EQ(applyStoredSettings(s, *read.value()).size(), 1u);
  EXPECT_EQ(s, PlayerSettings{});

  scratch.setDword("Effect as number", "Effect", 12);
  // The reverse case, a number where a text belongs. The same s is used again, which works because
  // the first case left it at the defaults.
  EXPECT_EQ(applyStoredSettings(s, *store.read("Effect as number").value()).size(), 1u);
  EXPECT_EQ(s, PlayerSettings{});

  // Types the options never use are left out by the read itself; the others stay.
  const BYTE blob[2] = {1, 2};
  scratch.set("Binary", "Loop", REG_BINARY, blob, sizeof blob);
  scratch.setDword("Binary", "Mute", 1);
  const char expand[] = "%TEMP%";
  scratch.set("Binary", "Effect", REG_EXPAND_SZ, expand, sizeof expand);
  // Drops what earlier reads may have reported, so that the count below belongs to this read
  // alone.
  warnings.clear();
  auto mixed = store.read("Binary");
  ASSERT_TRUE(mixed.ok()) << mixed.error();
  EXPECT_EQ(*mixed.value(), (SettingsValues{{"Mute", SettingsValue::intValue(1)}}));
  // One warning each for Loop (binary) and Effect (expandable text); Mute has a usable type and
  // gives none.
  EXPECT_EQ(warnings.size(), 2u);

  // The next save writes clean values of the right type over them.
  ASSERT_TRUE(store
                  .write("Binary", {{"Loop", SettingsValue::intValue(1)},
                                    {"Effect", SettingsValue::stringValue("\x01")}})
                  .ok());
  warnings.clear();
  auto clean = store.read("Binary");
  ASSERT_TRUE(clean.ok());
  EXPECT_TRUE(warnings.empty());
  // Loop and Effect as just written, and Mute, which that save did not name and so left in place.
  EXPECT_EQ(clean.value()->size(), 3u);
}

TEST(RegistrySettingsStore, TitlesStayOneKeyEach) {
  struct Case {
    std::string title;
    std::string key;
  };
  // A backslash would separate keys, so it is written as %5C, and a control character likewise as
  // its hex code. The percent sign becomes %25 itself, so a title that already contains "%5C"
  // cannot meet the key of one with a backslash. That also leaves a lone "%" free for the empty
  // title.
  const Case cases[] = {
      {"My Show", "My Show"},
      {"..\\..\\Other", "..%5C..%5COther"},
      {"50% off", "50%25 off"},
      {"", "%"},
      {std::string("tab\there", 8), "tab%09here"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeTitleKeyName(c.title), c.key) << c.title;

  const std::string longA(400, 'a'), longB = std::string(399, 'a') + "b";
  // The registry allows key names of at most 255 characters. The two titles differ only in their
  // last character, so merely cutting them off would give both the same key.
  EXPECT_LE(safeTitleKeyName(longA).size(), 255u);
  EXPECT_NE(safeTitleKeyName(longA), safeTitleKeyName(longB));

  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  ASSERT_TRUE(store.write("A\\B", {{"Seconds", SettingsValue::intValue(9)}}).ok());
  EXPECT_TRUE(scratch.exists("A%5CB"));
  EXPECT_FALSE(scratch.exists("A")) << "a backslash in the title must not make nested keys";
  EXPECT_FALSE(store.read("A").value().has_value());
  // Without a name of its own, the empty title would put its values straight into the key that
  // holds all the shows.
  ASSERT_TRUE(store.write("", {{"Seconds", SettingsValue::intValue(4)}}).ok());
  EXPECT_EQ(store.read("").value()->at("Seconds"), SettingsValue::intValue(4));
}

TEST(RegistrySettingsStore, AFailedWriteLeavesThePreviousValues) {
  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  ASSERT_TRUE(store.write("Show", {{"Seconds", SettingsValue::intValue(5)}}).ok());
  // A text with a NUL inside cannot be stored whole; the values written before it go too.
  const SettingsValues bad = {{"Aaa", SettingsValue::intValue(1)},
                              {"Seconds", SettingsValue::intValue(9)},
                              {"Zzz", SettingsValue::stringValue(std::string("a\0b", 3))}};
  EXPECT_FALSE(store.write("Show", bad).ok());
  const SettingsValues after = *store.read("Show").value();
  // Undoing means both restoring and removing: Seconds is back from 9 to 5, and Aaa, which did not
  // exist before, is gone.
  EXPECT_EQ(after, (SettingsValues{{"Seconds", SettingsValue::intValue(5)}}));
}

TEST(RegistrySettingsStore, FolderPathsKeepEveryCharacterBesideTheEffectBytes) {
  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  std::string effect;
  for (int id = 1; id <= kMaxEffectId; ++id) effect += char(id);
  // Greek, Japanese and a character beyond the 16-bit plane: no ANSI code page holds them all.
  const std::string folders =
      "C:\\Users\\Zo\xc3\xab\\\xce\xa6\xcf\x89\xcf\x84\xce\xbf\n"
      "D:\\\xe5\x86\x99\xe7\x9c\x9f\\\xf0\x9f\x93\xb7";
  // The empty ExcludedFolders must come back as a value that is present and empty, not as a
  // missing one.
  const SettingsValues values = {{"Effect", SettingsValue::stringValue(effect)},
                                 {"Folders", SettingsValue::stringValue(folders)},
                                 {"ExcludedFolders", SettingsValue::stringValue("")}};
  ASSERT_TRUE(store.write("Photos", values).ok());
  const auto back = store.read("Photos");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back.value(), values);

  // Stored as UTF-16 text another program (or the user in the registry editor) reads.
  HKEY key = nullptr;
  // Reads with the wide registry call instead of the store, since a round trip through the store
  // would also succeed with an encoding only it understands.
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, widen(scratch.path() + "\\Photos").c_str(), 0, KEY_QUERY_VALUE, &key),
      ERROR_SUCCESS);
  // The size passed to the query is in bytes, not characters. The zeroed buffer keeps the text
  // terminated, whatever the stored data ends with.
  wchar_t text[256] = {};
  DWORD type = 0, size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, L"Folders", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::wstring(text), widen(folders));

  // A list an ANSI write stored before reads the same.
  scratch.setText("Old", "Folders", "C:\\Photos\n\\\\server\\share");
  EXPECT_EQ(store.read("Old").value()->at("Folders"),
            SettingsValue::stringValue("C:\\Photos\n\\\\server\\share"));

  // Bytes that are not UTF-8 would not come back as they went: the write fails whole, and
  // the Effect written before it is put back byte for byte.
  EXPECT_FALSE(store
                   .write("Photos", {{"Effect", SettingsValue::stringValue("\x01")},
                                     {"Folders", SettingsValue::stringValue("C:\\\xff\xfe")}})
                   .ok());
  // The bytes FF and FE occur nowhere in UTF-8, so Folders is refused. Comparing all the values
  // also shows that Effect is not left as the single byte 01.
  EXPECT_EQ(*store.read("Photos").value(), values);
}

TEST(Win32Password, SwitchReadsOnlyAnIntegerAsSet) {
  ScratchKey scratch;
  // The key is handed in, so the test works on a Desktop key below the scratch key and not on the
  // user's own settings.
  Win32Password password(scratch.path() + "\\Desktop");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off) << "no key";
  // Setting an unrelated value creates the key, which separates a missing value from the missing
  // key checked before.
  scratch.setText("Desktop", "Wallpaper", "x.bmp");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off) << "no value";
  scratch.setDword("Desktop", "ScreenSaveUsePassword", 0);
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off);
  scratch.setDword("Desktop", "ScreenSaveUsePassword", 1);
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::On);
  // Replaces the number under the same name with text. Even a text that looks like "on" is
  // reported as Unreadable, a third answer apart from On and Off.
  scratch.setText("Desktop", "ScreenSaveUsePassword", "1");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Unreadable);
}

TEST(Win32Password, MissingCheckLibraryIsUnavailable) {
  // Looks for the library by its full path in the system folder, so that a file of the same name
  // elsewhere on the search path does not decide whether the test is skipped.
  HMODULE cpl = LoadLibraryW((systemFolder() + L"PASSWORD.CPL").c_str());
  if (cpl) {
    FreeLibrary(cpl);
    GTEST_SKIP() << "this system has the old password library";
  }
  EXPECT_EQ(Win32Password().verifyPassword(0), PasswordCheck::Unavailable);
  const std::wstring folder = systemFolder();
  ASSERT_FALSE(folder.empty());
  // Callers append a file name directly, as the library path above does, so the folder has to end
  // in a backslash.
  EXPECT_EQ(folder.back(), L'\\');
}

TEST(Wallpaper, FileGoesToTheWindowsFolderOrElseApplicationData) {
  wchar_t buffer[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, buffer), 0u);
  const std::filesystem::path base =
      std::filesystem::path(buffer) / ("wallpaper-test-" + std::to_string(GetCurrentProcessId()));
  const std::filesystem::path windows = base / "windows", appData = base / "appdata";
  std::filesystem::create_directories(windows);
  std::filesystem::create_directories(appData);

  const std::string inWindows = wallpaperFileIn(windows.wstring(), appData.wstring());
  // The path comes back as UTF-8 text, so it is turned into a path with u8path; a plain conversion
  // would read it in the ANSI code page.
  EXPECT_EQ(std::filesystem::u8path(inWindows), windows / "Screen Saver Wallpaper.bmp");
  EXPECT_FALSE(std::filesystem::exists(windows / "Screen Saver Wallpaper.bmp")) << "the probe leaves no file";

  // A Windows folder that cannot take the file: here one that does not exist.
  const std::string fallback = wallpaperFileIn((base / "missing").wstring(), appData.wstring());
  EXPECT_EQ(std::filesystem::u8path(fallback), appData / "Screen Saver Wallpaper.bmp");
  // Neither folder exists, and the answer is an empty string, so a caller has to check for it
  // before using the path.
  EXPECT_EQ(wallpaperFileIn((base / "missing").wstring(), (base / "gone").wstring()), "");
  std::filesystem::remove_all(base);
}

TEST(monitors, PrimaryComesFirstSoTheMirrorNeverCoversIt) {
  // The rectangles are given by their edges, not by width and height: the right monitor spans x
  // from 1024 to 2304 and is 1280 wide, and the left one has negative coordinates because the
  // primary's corner is the origin.
  const MonitorInfo primary{Rect(0, 0, 1024, 768), true};
  const MonitorInfo left{Rect(-1280, 0, 0, 1024), false};
  const MonitorInfo right{Rect(1024, 0, 2304, 1024), false};
  EXPECT_TRUE(primaryFirst({}).empty());
  EXPECT_EQ(primaryFirst({primary, right}), (std::vector<Rect>{primary.bounds, right.bounds}));
  // The primary moves from second place to the front while the others keep their order. Sorting by
  // position would put the left monitor first, at x = -1280.
  EXPECT_EQ(primaryFirst({left, primary, right}),
            (std::vector<Rect>{primary.bounds, left.bounds, right.bounds}));
  // Asks the real system, unlike the made-up lists above, so only what holds on every machine is
  // checked.
  EXPECT_FALSE(monitors().empty()) << "the system lists at least one monitor";
}

}  // namespace
}  // namespace show
