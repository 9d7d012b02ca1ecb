// The Windows services behind the platform interfaces, run under Wine by win32/tests/run:
// the registry settings store, the password switch and libraries, the wallpaper file's
// folder and the mirror monitor's choice. Registry tests work below a scratch key of
// their own and remove it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32Monitors.h"
#include "platform/win32/Win32Password.h"
#include "platform/win32/Win32Registry.h"
#include "player/PlayerSettings.h"

namespace show {
namespace {

// A key below HKEY_CURRENT_USER\Software\ShowPlayerTests, gone after the test.
class ScratchKey {
 public:
  ScratchKey() : path_("Software\\ShowPlayerTests\\" + std::to_string(GetCurrentProcessId())) {
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
  }
  ~ScratchKey() { RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()); }
  [[nodiscard]] const std::string& path() const { return path_; }

  void set(const std::string& subkey, const std::string& name, DWORD type, const void* data,
           DWORD size) const {
    HKEY key = nullptr;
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
  ASSERT_TRUE(nothing.ok()) << nothing.error();
  EXPECT_FALSE(nothing.value().has_value()) << "a show never saved has no key";

  PlayerSettings s;
  s.Seconds = 17;
  s.Stretch = 3;
  s.ExitESC = true;
  for (int id = 1; id <= kMaxEffectId; ++id) s.Effect += char(id);
  const SettingsValues values = settingsToValues(s);
  ASSERT_TRUE(store.write("Summer", values).ok());
  auto back = store.read("Summer");
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_TRUE(back.value().has_value());
  EXPECT_EQ(*back.value(), values);

  // Values under other names stay when the panel saves again.
  scratch.setDword("Summer", "Other", 7);
  ASSERT_TRUE(store.write("Summer", {{"Seconds", SettingsValue::intValue(3)}}).ok());
  const SettingsValues again = *store.read("Summer").value();
  EXPECT_EQ(again.at("Seconds"), SettingsValue::intValue(3));
  EXPECT_EQ(again.at("Other"), SettingsValue::intValue(7));
  EXPECT_EQ(again.at("Effect"), values.at("Effect"));
}

TEST(RegistrySettingsStore, WrongTypesEndInTheLoadersFailure) {
  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  // A number stored as text reads as text, and the options step refuses it.
  scratch.setText("Typed", "Seconds", "5");
  auto read = store.read("Typed");
  ASSERT_TRUE(read.ok()) << read.error();
  PlayerSettings s;
  EXPECT_FALSE(applyStoredSettings(s, *read.value()).ok());

  scratch.setDword("Effect as number", "Effect", 12);
  s = PlayerSettings{};
  EXPECT_FALSE(applyStoredSettings(s, *store.read("Effect as number").value()).ok());

  // Types the options never use fail the read itself.
  const BYTE blob[2] = {1, 2};
  scratch.set("Binary", "Loop", REG_BINARY, blob, sizeof blob);
  EXPECT_FALSE(store.read("Binary").ok());
  const char expand[] = "%TEMP%";
  scratch.set("Expand", "Effect", REG_EXPAND_SZ, expand, sizeof expand);
  EXPECT_FALSE(store.read("Expand").ok());
}

TEST(RegistrySettingsStore, TitlesStayOneKeyEach) {
  struct Case {
    std::string title;
    std::string key;
  };
  const Case cases[] = {
      {"My Show", "My Show"},
      {"..\\..\\Other", "..%5C..%5COther"},
      {"50% off", "50%25 off"},
      {"", "%"},
      {std::string("tab\there", 8), "tab%09here"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeTitleKeyName(c.title), c.key) << c.title;

  const std::string longA(400, 'a'), longB = std::string(399, 'a') + "b";
  EXPECT_LE(safeTitleKeyName(longA).size(), 255u);
  EXPECT_NE(safeTitleKeyName(longA), safeTitleKeyName(longB));

  ScratchKey scratch;
  RegistrySettingsStore store(scratch.path());
  ASSERT_TRUE(store.write("A\\B", {{"Seconds", SettingsValue::intValue(9)}}).ok());
  EXPECT_TRUE(scratch.exists("A%5CB"));
  EXPECT_FALSE(scratch.exists("A")) << "a backslash in the title must not make nested keys";
  EXPECT_FALSE(store.read("A").value().has_value());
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
  EXPECT_EQ(after, (SettingsValues{{"Seconds", SettingsValue::intValue(5)}}));
}

TEST(Win32Password, SwitchReadsOnlyAnIntegerAsSet) {
  ScratchKey scratch;
  Win32Password password(scratch.path() + "\\Desktop");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off) << "no key";
  scratch.setText("Desktop", "Wallpaper", "x.bmp");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off) << "no value";
  scratch.setDword("Desktop", "ScreenSaveUsePassword", 0);
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Off);
  scratch.setDword("Desktop", "ScreenSaveUsePassword", 1);
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::On);
  scratch.setText("Desktop", "ScreenSaveUsePassword", "1");
  EXPECT_EQ(password.passwordSwitch(), PasswordSwitch::Unreadable);
}

TEST(Win32Password, MissingCheckLibraryIsUnavailable) {
  HMODULE cpl = LoadLibraryW((systemFolder() + L"PASSWORD.CPL").c_str());
  if (cpl) {
    FreeLibrary(cpl);
    GTEST_SKIP() << "this system has the old password library";
  }
  EXPECT_EQ(Win32Password().verifyPassword(0), PasswordCheck::Unavailable);
  const std::wstring folder = systemFolder();
  ASSERT_FALSE(folder.empty());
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
  EXPECT_EQ(std::filesystem::u8path(inWindows), windows / "Screen Saver Wallpaper.bmp");
  EXPECT_FALSE(std::filesystem::exists(windows / "Screen Saver Wallpaper.bmp")) << "the probe leaves no file";

  // A Windows folder that cannot take the file: here one that does not exist.
  const std::string fallback = wallpaperFileIn((base / "missing").wstring(), appData.wstring());
  EXPECT_EQ(std::filesystem::u8path(fallback), appData / "Screen Saver Wallpaper.bmp");
  EXPECT_EQ(wallpaperFileIn((base / "missing").wstring(), (base / "gone").wstring()), "");
  std::filesystem::remove_all(base);
}

TEST(monitors, PrimaryComesFirstSoTheMirrorNeverCoversIt) {
  const MonitorInfo primary{Rect(0, 0, 1024, 768), true};
  const MonitorInfo left{Rect(-1280, 0, 0, 1024), false};
  const MonitorInfo right{Rect(1024, 0, 2304, 1024), false};
  EXPECT_TRUE(primaryFirst({}).empty());
  EXPECT_EQ(primaryFirst({primary, right}), (std::vector<Rect>{primary.bounds, right.bounds}));
  EXPECT_EQ(primaryFirst({left, primary, right}),
            (std::vector<Rect>{primary.bounds, left.bounds, right.bounds}));
  EXPECT_FALSE(monitors().empty()) << "the system lists at least one monitor";
}

}  // namespace
}  // namespace show
