// The flags xscreensaver's settings dialog passes, turned into overrides of the stored options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/HackOptions.h"

namespace show {
namespace {

TEST(HackOptions, FlagsBecomeOverridesAndTheRestStays) {
  auto o =
      parseHackOptions({"-root", "--seconds", "12", "-order", "random", "--effects", "3,1,116", "--speed",
                        "9", "--mute", "--no-loop", "-size", "center", "--verbose", "-window-id", "0x2a"});
  ASSERT_TRUE(o.ok()) << o.error();
  const SettingsValues expected = {{"Seconds", SettingsValue::intValue(12)},
                                   {"DisplayOrder", SettingsValue::intValue(1)},
                                   {"Effect", SettingsValue::stringValue("\x03\x01\x74")},
                                   {"EffectSpeed", SettingsValue::intValue(9)},
                                   {"Mute", SettingsValue::intValue(1)},
                                   {"Loop", SettingsValue::intValue(0)},
                                   {"Stretch", SettingsValue::intValue(2)}};
  EXPECT_EQ(o->overrides, expected);
  EXPECT_TRUE(o->verbose);
  EXPECT_EQ(o->rest, (std::vector<std::string>{"-root", "-window-id", "0x2a"}));

  auto motion = parseHackOptions({"--pan-zoom", "--pan-zoom-largest", "150", "-pan-zoom-speed", "1"});
  ASSERT_TRUE(motion.ok()) << motion.error();
  EXPECT_EQ(motion->overrides, (SettingsValues{{"PanZoom", SettingsValue::intValue(1)},
                                               {"PanZoomLargest", SettingsValue::intValue(150)},
                                               {"PanZoomSpeed", SettingsValue::intValue(1)}}));
  // The last of two contrary flags wins, as the settings dialog's select passes only one.
  EXPECT_EQ(parseHackOptions({"--pan-zoom", "--no-pan-zoom"})->overrides.at("PanZoom"),
            SettingsValue::intValue(0));

  auto all = parseHackOptions({"--effects", "all", "--no-mute", "--loop"});
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->overrides["Effect"].text.size(), 116u);
  EXPECT_EQ(all->overrides["Mute"], SettingsValue::intValue(0));
  EXPECT_EQ(all->overrides["Loop"], SettingsValue::intValue(1));
  EXPECT_TRUE(parseHackOptions({"/s"})->overrides.empty());
  EXPECT_FALSE(o->help);
  for (const char* help : {"--help", "-help", "-h", "/?"}) {
    auto asked = parseHackOptions({"/s", help});
    ASSERT_TRUE(asked.ok());
    EXPECT_TRUE(asked->help) << help;
    EXPECT_EQ(asked->rest, std::vector<std::string>{"/s"}) << help;
  }
}

TEST(HackOptions, BadValuesNameTheFlag) {
  const std::vector<std::vector<std::string>> bad = {
      {"--seconds"},
      {"--seconds", "0"},
      {"--seconds", "61"},
      {"--seconds", "5s"},
      {"--speed", "11"},
      {"--order", "back"},
      {"--size", "huge"},
      {"--effects", "0"},
      {"--effects", "1,,2"},
      {"--effects", "117"},
      {"--effects", "a,b"},
      {"--pan-zoom-largest", "99"},
      {"--pan-zoom-largest", "151"},
      {"--pan-zoom-speed", "0"},
      {"--pan-zoom-speed"},
      {"--show"},
      {"--show", ""},
  };
  for (const auto& args : bad) {
    auto o = parseHackOptions(args);
    ASSERT_FALSE(o.ok()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_NE(o.error().find(args[0].substr(1)), std::string::npos) << o.error();
  }
}

// Each --folder adds a line to the followed folders, as a full path; the list replaces the
// stored one for the run (OverriddenSettings), as any other flag does.
TEST(HackOptions, FoldersAreFullPathsOneALine) {
  const std::string here = std::filesystem::current_path().string();
  auto o = parseHackOptions({"--folder", "/srv/photos/", "-folder", "holiday pictures", "--seconds", "7"});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o->overrides.at("Folders"),
            SettingsValue::stringValue("/srv/photos\n" + here + "/holiday pictures"));
  EXPECT_TRUE(o->rest.empty());
  // A line break would turn one folder into two.
  for (const char* bad : {"/srv/a\n/etc", "/srv/a\r", ""}) {
    auto b = parseHackOptions({"--folder", bad});
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.error().find("-folder"), std::string::npos);
  }
  EXPECT_FALSE(parseHackOptions({"--folder"}).ok());
}

// A locker's window and a show file: what decides where and what a run plays.
TEST(HackOptions, TheShowFileAndTheLockersWindow) {
  auto o = parseHackOptions({"--show", "/home/u/my show.show", "-root"});
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o->show, "/home/u/my show.show");
  EXPECT_EQ(o->rest, std::vector<std::string>{"-root"});
  EXPECT_EQ(parseHackOptions({"/s"})->show, "");

  struct Case {
    std::vector<std::string> rest;
    bool window, hosted;
  };
  const Case cases[] = {
      {{}, true, true},       // xsecurelock: no argument, the window in the environment
      {{}, false, false},     // no argument from a user: the options panel
      {{"/c"}, true, false},  // an explicit mode wins over the environment
      {{"/s"}, true, false}, {{"/p", "12"}, true, false}, {{"/a"}, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostedWithoutMode(c.rest, c.window), c.hosted) << (c.rest.empty() ? "" : c.rest[0]) << c.window;
}

// What was given for a run is read over the stored values and never saved.
TEST(HackOptions, OverridesAreReadOverTheStoreAndNeverWritten) {
  struct Memory final : SettingsStore {
    std::optional<SettingsValues> saved;
    Result<std::optional<SettingsValues>> read(const std::string&) override { return saved; }
    Status write(const std::string&, const SettingsValues& v) override {
      saved = v;
      return success();
    }
  } inner;
  OverriddenSettings store(inner, {{"Seconds", SettingsValue::intValue(30)}});
  EXPECT_EQ(store.read("t").value(), (SettingsValues{{"Seconds", SettingsValue::intValue(30)}}));
  ASSERT_TRUE(
      store.write("t", {{"Seconds", SettingsValue::intValue(4)}, {"Mute", SettingsValue::intValue(1)}}));
  EXPECT_EQ(inner.saved->at("Seconds"), SettingsValue::intValue(4));
  EXPECT_EQ(store.read("t").value()->at("Seconds"), SettingsValue::intValue(30));
  EXPECT_EQ(store.read("t").value()->at("Mute"), SettingsValue::intValue(1));
}

}  // namespace
}  // namespace show

namespace show {
namespace {

// Every flag the installed option description makes xscreensaver's dialog pass is one the
// player takes, at both ends of each slider.
TEST(HackOptions, TheSettingsDialogsFlagsAreAllUnderstood) {
  std::ifstream in(SHOW_SOURCE_DIR "/packaging/showplayer.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The attribute value after `name="` at or after `from` (std::regex trips GCC 12's
  // warnings under the sanitizers, so the few attributes are found by hand).
  auto attribute = [&](const std::string& name, size_t from) {
    const size_t at = xml.find(name + "=\"", from);
    if (at == std::string::npos) return std::string();
    const size_t start = at + name.size() + 2;
    return xml.substr(start, xml.find('"', start) - start);
  };
  int flags = 0;
  for (size_t at = xml.find(" arg"); at != std::string::npos; at = xml.find(" arg", at + 1)) {
    const size_t eq = xml.find('=', at);
    const std::string text = attribute(xml.substr(at + 1, eq - at - 1), at);
    if (text == "-root") continue;
    std::vector<std::string> values = {""};
    // A slider's value goes from its low end to its high end; a file selector's is a path.
    const bool path = xml.compare(xml.rfind('<', at), 5, "<file") == 0;
    if (text.find('%') != std::string::npos)
      values = path ? std::vector<std::string>{SHOW_SOURCE_DIR}
                    : std::vector<std::string>{attribute("low", at), attribute("high", at)};
    for (const std::string& v : values) {
      std::string line = text;
      if (const size_t pct = line.find('%'); pct != std::string::npos) line.replace(pct, 1, v);
      std::vector<std::string> args;
      std::istringstream words(line);
      for (std::string w; words >> w;) args.push_back(w);
      auto o = parseHackOptions(args);
      ASSERT_TRUE(o.ok()) << line << ": " << o.error();
      EXPECT_TRUE(o->rest.empty()) << line;
      ++flags;
    }
  }
  EXPECT_GE(flags, 12);
}

}  // namespace
}  // namespace show
