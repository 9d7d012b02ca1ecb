#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/posix/SettingsFile.h"
#include "player/PlayerSettings.h"

namespace show {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string allBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += char(c);
  return s;
}

TEST(SettingsFile, RoundTripsTypesAndEveryByte) {
  TempDir dir;
  SettingsFile store(dir.path / "Pavonetrix");
  SettingsValues v{{"Seconds", SettingsValue::intValue(-7)},
                   {"Big", SettingsValue::intValue(INT32_MIN)},
                   {"Effect", SettingsValue::stringValue(allBytes())},
                   {"Empty", SettingsValue::stringValue("")}};
  ASSERT_TRUE(store.write("My Show", v).ok());
  auto back = store.read("My Show");
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_TRUE(back.value().has_value());
  EXPECT_EQ(*back.value(), v);
  // The folder is private to the user.
  struct stat st {};
  ASSERT_EQ(::stat((dir.path / "Pavonetrix").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsFile, MissingFileIsNoSettingsAndWritesKeepOtherValues) {
  TempDir dir;
  SettingsFile store(dir.path);
  auto none = store.read("Nothing saved");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());

  ASSERT_TRUE(
      store.write("S", {{"Other", SettingsValue::intValue(1)}, {"Seconds", SettingsValue::intValue(3)}})
          .ok());
  ASSERT_TRUE(store.write("S", {{"Seconds", SettingsValue::intValue(9)}}).ok());
  auto back = store.read("S");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value()->at("Other"), SettingsValue::intValue(1));
  EXPECT_EQ(back.value()->at("Seconds"), SettingsValue::intValue(9));
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(SettingsFile, TitlesBecomeSafeDistinctFileNames) {
  const std::string titles[] = {"",
                                ".",
                                "..",
                                "../../etc/passwd",
                                "a/b",
                                "a%2Fb",
                                "A b-c_(1)",
                                std::string("\xE9t\xE9\x01", 4),
                                std::string(300, 'x'),
                                std::string(300, 'x') + "y"};
  std::set<std::string> names;
  for (const auto& t : titles) {
    const std::string n = safeTitleFileName(t);
    EXPECT_FALSE(n.empty());
    EXPECT_EQ(n.find('/'), std::string::npos) << t;
    EXPECT_NE(n[0], '.') << t;
    EXPECT_LE(n.size(), 200u);
    names.insert(n);
  }
  EXPECT_EQ(names.size(), std::size(titles));
  EXPECT_EQ(safeTitleFileName("A b-c_(1)"), "A b-c_(1)");
  EXPECT_EQ(safeTitleFileName("a/b"), "a%2Fb");

  TempDir dir;
  SettingsFile store(dir.path);
  EXPECT_EQ(store.pathFor("../../x").parent_path(), dir.path);
}

TEST(SettingsFile, DamagedFilesAreErrors) {
  const char* bad[] = {"Seconds 5\n",      "Seconds int five\n",   "Seconds int 99999999999\n",
                       "Effect str abc\n", "Effect str \"\\q\"\n", "Effect str \"\\x4\"\n",
                       "Bad-name int 1\n", "Seconds float 1\n",    "Effect str \"a\"b\"\n"};
  for (const char* text : bad) EXPECT_FALSE(parseSettings(text).ok()) << text;
  auto ok = parseSettings("# note\r\n\nSeconds int 4294967295\r\nEffect str \"\\x01\\x5C\"\n");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(ok.value().at("Seconds").integer, -1);
  EXPECT_EQ(ok.value().at("Effect").text, "\x01\\");
}

ShowPackage packageWith(const std::string& title) {
  ShowPackage p;
  p.Texts[0] = title;
  p.Texts[15] = "\x01\x02";
  p.Header.Seconds = 5;
  p.Header.Stretch = 2;
  p.Header.DisplayOrder = 1;
  p.Header.EffectSpeed = 4;
  p.Header.Loop = true;
  p.Header.ExitKeyboard = true;
  return p;
}

TEST(PlayerSettings, PackageDefaultsWithoutStoredValues) {
  TempDir dir;
  SettingsFile store(dir.path);
  auto s = readPlayerSettings(packageWith("T"), &store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().Seconds, 5);
  EXPECT_EQ(s.value().Stretch, 2);
  EXPECT_EQ(s.value().DisplayOrder, 1);
  EXPECT_EQ(s.value().Effect, "\x01\x02");
  EXPECT_TRUE(s.value().Loop);
  EXPECT_TRUE(s.value().ExitKeyboard);
  EXPECT_FALSE(s.value().Mute);
}

TEST(PlayerSettings, StoredValuesOverrideOnlyWhatTheyHoldAndStayPerTitle) {
  TempDir dir;
  SettingsFile store(dir.path);
  ASSERT_TRUE(store
                  .write("T", {{"Seconds", SettingsValue::intValue(12)},
                               {"Loop", SettingsValue::intValue(0)},
                               {"Mute", SettingsValue::intValue(7)},
                               {"Effect", SettingsValue::stringValue("")}})
                  .ok());
  auto s = readPlayerSettings(packageWith("T"), &store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().Seconds, 12);
  EXPECT_FALSE(s.value().Loop);
  EXPECT_TRUE(s.value().Mute);  // any non-zero integer is true
  EXPECT_TRUE(s.value().Effect.empty());
  EXPECT_EQ(s.value().Stretch, 2);  // not stored: the package's
  auto other = readPlayerSettings(packageWith("Other show"), &store);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other.value().Seconds, 5);
}

TEST(PlayerSettings, OutOfRangeValuesAreBroughtIntoRange) {
  struct Case {
    const char* name;
    int stored;
    int PlayerSettings::*field;
    int expected;
  } cases[] = {
      {"Seconds", 0, &PlayerSettings::Seconds, 1},
      {"Seconds", 61, &PlayerSettings::Seconds, 60},
      {"Seconds", -5, &PlayerSettings::Seconds, 1},
      {"EffectSpeed", 0, &PlayerSettings::EffectSpeed, 1},
      {"EffectSpeed", 11, &PlayerSettings::EffectSpeed, 10},
      {"DisplayOrder", 3, &PlayerSettings::DisplayOrder, 0},
      {"DisplayOrder", -1, &PlayerSettings::DisplayOrder, 0},
      {"Stretch", 9, &PlayerSettings::Stretch, 3},
      {"Stretch", -1, &PlayerSettings::Stretch, 3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SettingsFile store(dir.path);
    ASSERT_TRUE(store.write("T", {{c.name, SettingsValue::intValue(c.stored)}}).ok());
    auto s = readPlayerSettings(packageWith("T"), &store);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.value().*c.field, c.expected) << c.name << " " << c.stored;
  }
}

TEST(PlayerSettings, WrongTypesAndImpossibleEffectsFailTheLoad) {
  const SettingsValues bad[] = {
      {{"Seconds", SettingsValue::stringValue("5")}},
      {{"Effect", SettingsValue::intValue(3)}},
      {{"Effect", SettingsValue::stringValue(std::string("\x01\x00", 2))}},
      {{"Effect", SettingsValue::stringValue("\x75")}},  // 117
  };
  for (const auto& v : bad) {
    TempDir dir;
    SettingsFile store(dir.path);
    ASSERT_TRUE(store.write("T", v).ok());
    EXPECT_FALSE(readPlayerSettings(packageWith("T"), &store).ok()) << v.begin()->first;
  }
  TempDir dir;
  std::ofstream(dir.path / "T.conf") << "garbage\n";
  SettingsFile store(dir.path);
  EXPECT_FALSE(readPlayerSettings(packageWith("T"), &store).ok());
}

TEST(PlayerSettings, SavedValuesReadBackUnchanged) {
  TempDir dir;
  SettingsFile store(dir.path);
  PlayerSettings s;
  s.Seconds = 33;
  s.Stretch = 3;
  s.DisplayOrder = 2;
  s.Effect = "\x01\x74";
  s.EffectSpeed = 9;
  s.ShuffleMelody = s.ExitESC = true;
  ASSERT_TRUE(store.write("T", settingsToValues(s)).ok());
  auto back = readPlayerSettings(packageWith("T"), &store);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), s);
}

}  // namespace
}  // namespace show
