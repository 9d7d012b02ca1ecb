/*
 * Checks how options are stored per show title and laid over the defaults that a show package
 * carries. SettingsFile keeps the values of each title in a text file, parseSettings reads that
 * text form, and readPlayerSettings checks type and range before a stored value replaces the
 * package's own. Unusable stored input should cost only the value concerned and produce a warning,
 * through OnWarning or in the parse result. Cases that touch the disk work in a fresh TempDir, so
 * they share no files.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/posix/SettingsFile.h"
#include "player/PlayerSettings.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named folder and deletes it with its contents on leaving the scope. Declare it
// before the SettingsFile that uses it, so that the folder outlives the store.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of t; path
    // takes its own copy before t goes away.
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string allBytes() {
  std::string s;
  // The counter is an int because a char type could not reach 256 and the loop would not end. The
  // result includes NUL, line breaks, quotes and backslashes, which a line-based text format has
  // to escape.
  for (int c = 0; c < 256; ++c) s += char(c);
  return s;
}

TEST(SettingsFile, RoundTripsTypesAndEveryByte) {
  TempDir dir;
  // This subfolder does not exist yet, so the write has to create it; the mode check at the end
  // depends on that.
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
  // A title without a file is a success holding no value, which callers can tell apart from a read
  // error.
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());

  ASSERT_TRUE(
      store.write("S", {{"Other", SettingsValue::intValue(1)}, {"Seconds", SettingsValue::intValue(3)}})
          .ok());
  // A write merges into what is stored: it names only Seconds, and Other must survive with its 1.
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
  // The titles are picked to collide under a careless mapping. Since a/b becomes a%2Fb, the title
  // a%2Fb needs its percent sign changed as well, and the two 300-character titles differ only in
  // the part that a plain cut to 200 would lose.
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
  // The set drops duplicates, so equal sizes mean that no two titles share a file name.
  EXPECT_EQ(names.size(), std::size(titles));
  EXPECT_EQ(safeTitleFileName("A b-c_(1)"), "A b-c_(1)");
  EXPECT_EQ(safeTitleFileName("a/b"), "a%2Fb");

  TempDir dir;
  SettingsFile store(dir.path);
  EXPECT_EQ(store.pathFor("../../x").parent_path(), dir.path);
}

TEST(SettingsFile, DamagedLinesAreLeftOutAndTheRestKept) {
  const char* bad[] = {
      "Seconds 5",           "Seconds int five",         "Seconds int 99999999999", "Effect str abc",
      "Effect str \"\\q\"",  "Effect str \"\\x4\"",      "Bad-name int 1",          "Seconds float 1",
      "Effect str \"a\"b\"", "\x01\xff\xfe garbage \x7f"};
  for (const char* line : bad) {
    // The damaged line sits between two good ones, so a parser that stops early loses Mute, and
    // one that drops everything loses Loop too.
    const ParsedSettings p = parseSettings(std::string("Loop int 1\n") + line + "\nMute int 1\n");
    EXPECT_EQ(p.values,
              (SettingsValues{{"Loop", SettingsValue::intValue(1)}, {"Mute", SettingsValue::intValue(1)}}))
        << line;
    ASSERT_EQ(p.warnings.size(), 1u) << line;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the line count starts at 1.
    EXPECT_EQ(p.warnings[0].rfind("line 2: ", 0), 0u) << p.warnings[0];
  }
  // Comments, blank lines and CRLF endings raise no warning. 4294967295 fits 32 bits unsigned and
  // reads as -1, whereas 99999999999 in the list above fits neither way and is refused.
  auto ok = parseSettings("# note\r\n\nSeconds int 4294967295\r\nEffect str \"\\x01\\x5C\"\n");
  EXPECT_TRUE(ok.warnings.empty());
  EXPECT_EQ(ok.values.at("Seconds").integer, -1);
  EXPECT_EQ(ok.values.at("Effect").text, "\x01\\");
}

// Texts[0] is the title under which stored values are looked up, and Texts[15] holds the effect
// numbers, one per byte. The header values lie within their ranges, so reading leaves them
// unchanged.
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
  // Pictures stand still unless the user's options say they move.
  EXPECT_FALSE(s.value().PanZoom);
  EXPECT_EQ(s.value().PanZoomLargest, 125);
  EXPECT_EQ(s.value().PanZoomSpeed, 5);
}

// Our photo show moves until its user says otherwise; a stray value in the reserved field
// of another builder's show changes nothing.
TEST(PlayerSettings, PhotoShowPansAndZoomsUntilTheUserStoresOtherwise) {
  TempDir dir;
  SettingsFile store(dir.path);
  ShowPackage photos = packageWith("Photos");
  photos.Header.Reserved52 = kFollowsUserPhotos;
  EXPECT_TRUE(readPlayerSettings(photos, &store).value().PanZoom);
  ShowPackage stray = packageWith("Stray");
  stray.Header.Reserved52 = 1;
  EXPECT_FALSE(readPlayerSettings(stray, &store).value().PanZoom);
  ASSERT_TRUE(store.write("Photos", {{"PanZoom", SettingsValue::intValue(0)}}).ok());
  EXPECT_FALSE(readPlayerSettings(photos, &store).value().PanZoom);
}

// Only names present in the file count as overrides: Stretch is missing there and stays at the
// package's 2.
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
  // The pointer to member lets one loop check whichever int option a row names. Seconds,
  // EffectSpeed and the PanZoom values move to the nearest limit, so 61 seconds becomes 60.
  // DisplayOrder and Stretch are choices rather than amounts and fall back to a fixed one:
  // DisplayOrder 3 becomes 0, and Stretch -1 becomes 3, not 0.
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
      {"PanZoomLargest", 99, &PlayerSettings::PanZoomLargest, 100},
      {"PanZoomLargest", 400, &PlayerSettings::PanZoomLargest, 150},
      {"PanZoomSpeed", 0, &PlayerSettings::PanZoomSpeed, 1},
      {"PanZoomSpeed", 11, &PlayerSettings::PanZoomSpeed, 10},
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

TEST(PlayerSettings, UnreadableStoredValuesAreLeftOutWithAWarning) {
  // The explicit length 2 keeps the NUL byte, at which the literal alone would end. One bad effect
  // number drops the whole Effect string, even though its first byte is valid, and the last row
  // warns once for each of its two values.
  const struct {
    SettingsValues stored;
    int warnings;
  } cases[] = {
      {{{"Seconds", SettingsValue::stringValue("5")}}, 1},
      {{{"Effect", SettingsValue::intValue(3)}}, 1},
      {{{"Effect", SettingsValue::stringValue(std::string("\x01\x00", 2))}}, 1},
      {{{"Effect", SettingsValue::stringValue("\x75")}, {"Loop", SettingsValue::stringValue("yes")}},
       2},  // 117
  };
  // A null store means that the package's options apply alone, which gives the reference for each
  // row.
  const PlayerSettings defaults = readPlayerSettings(packageWith("T"), nullptr).value();
  for (const auto& c : cases) {
    TempDir dir;
    SettingsFile store(dir.path);
    std::vector<std::string> warnings;
    store.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
    ASSERT_TRUE(store.write("T", c.stored).ok());
    auto s = readPlayerSettings(packageWith("T"), &store);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s.value(), defaults) << c.stored.begin()->first;
    EXPECT_EQ(int(warnings.size()), c.warnings) << c.stored.begin()->first;
  }
  // A package's own impossible Effect is damage, and still fails the load.
  ShowPackage damaged = packageWith("T");
  // The same number 117 gave only a warning when it came from the settings file; in the package
  // there is nothing left to fall back on.
  damaged.Texts[15] = "\x75";
  EXPECT_FALSE(readPlayerSettings(damaged, nullptr).ok());
}

TEST(PlayerSettings, GarbageFileRunsOnThePackageOptionsAndTheNextSaveIsClean) {
  TempDir dir;
  {
    // The inner scope closes the stream, so the content is on disk before the store reads it.
    std::ofstream f(dir.path / "T.conf", std::ios::binary);
    f << "garbage\n\x01\x02\xff\nSeconds str \"12\"\nLoop int 0\nEffect str \"\\x75\"\n";
  }
  SettingsFile store(dir.path);
  std::vector<std::string> warnings;
  store.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  auto s = readPlayerSettings(packageWith("T"), &store);
  ASSERT_TRUE(s.ok()) << s.error();
  PlayerSettings expected = readPlayerSettings(packageWith("T"), nullptr).value();
  expected.Loop = false;  // the one readable line
  EXPECT_EQ(s.value(), expected);
  // Two lines cannot be parsed, Seconds has the wrong type and Effect holds 117, which makes four;
  // Loop raises none.
  EXPECT_EQ(warnings.size(), 4u);

  // What the options panel saves replaces every damaged line.
  ASSERT_TRUE(store.write("T", settingsToValues(s.value())).ok());
  std::ifstream in(dir.path / "T.conf");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ParsedSettings again = parseSettings(text);
  EXPECT_TRUE(again.warnings.empty()) << text;
  EXPECT_EQ(again.values, settingsToValues(s.value()));
  EXPECT_EQ(text.find("garbage"), std::string::npos);

  // Something that is no file at all under the name: defaults, with a warning.
  TempDir other;
  std::filesystem::create_directory(other.path / "T.conf");
  SettingsFile folderStore(other.path);
  folderStore.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  EXPECT_TRUE(readPlayerSettings(packageWith("T"), &folderStore).ok());
}

TEST(SettingsFile, SavesKilledBeforeTheirRenameAreRemovedAtTheNextStart) {
  TempDir dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // The temporary stream is closed at the end of its statement. The time is set after that, since
  // a later flush would make the file look new again.
  auto make = [&](const char* name, bool aged) {
    std::ofstream(dir.path / name) << "Seconds int 3\n";
    if (aged) fs::last_write_time(dir.path / name, old);
  };
  make("T.conf", true);
  make("T.conf.a1B2c3", true);   // killed: removed
  make("U.conf.zzzzzz", true);   // another show's, killed: removed too
  make("T.conf.fresh1", false);  // a save happening now, not yet locked: kept
  make("T.conf.held12", true);   // a save in progress: kept
  make("T.conf.bak", true);      // not a save's name: kept
  // flock ties the lock to this one open of the file, so another open conflicts with it even
  // within the same process. The descriptor therefore stays open until the store has done its
  // read.
  const int held = ::open((dir.path / "T.conf.held12").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  SettingsFile store(dir.path);
  ASSERT_TRUE(store.read("T").ok());
  ::close(held);
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path)) left.insert(e.path().filename().string());
  // A leftover goes only if its name ends in a six-character suffix, it is old and nobody holds
  // its lock; each survivor besides T.conf itself fails one of these conditions.
  EXPECT_EQ(left, (std::set<std::string>{"T.conf", "T.conf.fresh1", "T.conf.held12", "T.conf.bak"}));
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
  s.PanZoom = true;
  s.PanZoomLargest = 140;
  s.PanZoomSpeed = 2;
  // The line break separates two folders and the name contains UTF-8 bytes, so both must survive
  // the one-line text form.
  s.Folders = "/home/me/Bilder/Fr\xc3\xbchling\n/mnt/share/photos";
  s.FolderSubfolders = false;
  s.FolderJoin = s.ByDateTaken = s.RecentFirst = true;
  s.RecentDays = 365;
  s.ExcludedFolders = "/mnt/share/photos/.thumbs";
  ASSERT_TRUE(store.write("T", settingsToValues(s)).ok());
  auto back = readPlayerSettings(packageWith("T"), &store);
  ASSERT_TRUE(back.ok());
  // The package supplies whatever is not stored, so an option that settingsToValues left out would
  // show up here, as Seconds 5 instead of 33. The values above stay within their ranges, because
  // reading would otherwise change them.
  EXPECT_EQ(back.value(), s);
}

}  // namespace
}  // namespace show
