// showtool pack, info and extract, run as the user runs them.
// GCC 12 warns falsely about "literal" + std::string&& (its bug 105329); the commands here
// are built that way on purpose, for readability.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "package/PackageTestUtil.h"
#include "package/ShowPackage.h"
#include "platform/PictureWriter.h"
#include "tools/ShowtoolRun.h"

namespace show::test {
namespace {

// A manifest using every field, over small files written for the test.
fs::path writeManifest(const fs::path& dir) {
  // Pictures and masks are decoded when packed, so these are real ones.
  EXPECT_TRUE(writePicture(Bitmap32(60, 40, 0xFF3366AAu), (dir / "a.jpg").string()));
  EXPECT_TRUE(writePicture(Bitmap32(50, 50, 0xFF10C020u), (dir / "b.png").string()));
  writeAll(dir / "clip.mpeg", pattern(500, 2));
  EXPECT_TRUE(writePicture(Bitmap32(20, 20, 0xFFFFFFFFu), (dir / "m.gif").string()));
  // Not a real picture: the background is packed without being decoded, and its 1000 bytes come
  // back as BackgroundFullSize.
  writeAll(dir / "bg.png", std::string(1000, 'g'));
  writeAll(dir / "song.mp3", pattern(700, 4));
  // Two bytes of "BM" and 100 of pattern make the PreviewSize of 102 expected below; the banner's
  // 2 + 60 make 62.
  writeAll(dir / "preview.bmp", std::string("BM").append(pattern(100, 5)));
  writeAll(dir / "banner.bmp", std::string("BM").append(pattern(60, 6)));
  writeAll(dir / "player", fakePlayer());
  const char* manifest = R"({
    "header": { "Seconds": 9, "DisplayOrder": 2, "Stretch": 3, "EffectSpeed": 4,
                "BackColor": "#102030", "BackColor2": 255, "GradientStyle": 7,
                "BackgroundImageMode": 0, "RandomColors": true, "RandomGradient": false,
                "RepaintBackground": true, "Loop": false, "Mute": true, "ShuffleMelody": true,
                "DesktopStart": true, "OpeningItem": true, "PlayOneRandom": true,
                "ExitMouseMove": false, "ExitMouseButton": true, "ExitKeyboard": false,
                "ExitESC": true, "HideGeneralTab": true, "HidePositionTab": false,
                "HideEffectsTab": true, "HideSoundTab": false, "HideBehaviorTab": true },
    "texts": { "Title": "Caf\u00e9 show", "AboutText": "About", "Website": "https://w.example/",
               "F1link": "https://f1.example/", "Exitlink": "https://exit.example/",
               "Bannerlink": "https://banner.example/", "Readme": "read me", "Text5": "five",
               "Effect": "all" },
    "items": [
      { "file": "a.jpg", "CaptionText": "First", "CaptionPosition": 1, "CaptionColor": "#ff0000",
        "CaptionMargin": 3, "CaptionBackColor": "#00ff00", "CaptionFont": "DejaVu Sans",
        "CaptionStyle": 5, "CaptionSize": 22, "CaptionTransparent": 0, "CaptionAntialias": 0,
        "CaptionShadow": 1, "ItemSeconds": 2, "ItemStretch": 1, "MaskIndex": 0 },
      { "file": "b.png", "compress": false },
      "clip.mpeg"
    ],
    "masks": [ "m.gif" ],
    "background": "bg.png",
    "melodies": [ { "file": "song.mp3", "compress": false } ],
    "preview": "preview.bmp",
    "banner": "banner.bmp"
  })";
  // The manifest lies in the same directory as the files it names without a path.
  writeAll(dir / "show.json", manifest);
  return dir / "show.json";
}

// Packs the manifest once, then reads the same show three ways: as JSON, as extracted files and as
// text. The exit status is asserted after pack, info --json and extract, because the checks that
// follow each of them need its result.
TEST(showtool, PackInfoExtractRoundTrip) {
  const fs::path dir = scratchDir();
  const fs::path manifest = writeManifest(dir);
  const fs::path show = dir / "out.scr";
  ToolRun pack = showtool("pack " + Q(manifest) + " -o " + Q(show) + " --player " + Q(dir / "player"));
  ASSERT_EQ(pack.status, 0) << pack.out;

  ToolRun info = showtool("info " + Q(show) + " --json");
  ASSERT_EQ(info.status, 0) << info.out;
  // The whole output must be one JSON document; a stray message in it makes parse throw and fails
  // the test.
  const auto j = nlohmann::json::parse(info.out);
  const auto& h = j["header"];
  EXPECT_EQ(h["Seconds"], 9);
  EXPECT_EQ(h["DisplayOrder"], 2);
  EXPECT_EQ(h["Stretch"], 3);
  EXPECT_EQ(h["EffectSpeed"], 4);
  EXPECT_EQ(h["BackColor"], 0x302010);  // "#RRGGBB" stored as 0x00BBGGRR
  // A colour given as a number is kept as it is, without the byte swap that "#RRGGBB" gets.
  EXPECT_EQ(h["BackColor2"], 255);
  EXPECT_EQ(h["GradientStyle"], 7);
  EXPECT_EQ(h["ItemCount"], 3);
  EXPECT_EQ(h["MaskCount"], 1);
  EXPECT_EQ(h["MelodyCount"], 1);
  EXPECT_EQ(h["BackgroundExt"], ".png");
  EXPECT_EQ(h["BackgroundFullSize"], 1000);
  EXPECT_EQ(h["PreviewSize"], 102);
  EXPECT_EQ(h["BannerSize"], 62);
  // The flags are checked in two groups, on and off, so a flag stored in its neighbour's place
  // shows up wherever the two differ.
  for (const char* flag :
       {"RandomColors", "RepaintBackground", "Mute", "ShuffleMelody", "DesktopStart", "OpeningItem",
        "PlayOneRandom", "ExitMouseButton", "ExitESC", "HideGeneralTab", "HideEffectsTab", "HideBehaviorTab"})
    EXPECT_EQ(h[flag], true) << flag;
  // FollowsUserPhotos is not in the manifest, so this also checks that it is off when left out.
  for (const char* flag : {"RandomGradient", "Loop", "ExitMouseMove", "ExitKeyboard", "HidePositionTab",
                           "HideSoundTab", "FollowsUserPhotos"})
    EXPECT_EQ(h[flag], false) << flag;

  const auto& t = j["texts"];
  EXPECT_EQ(t["Title"], "Caf\u00e9 show");
  EXPECT_EQ(t["Exitlink"], "https://exit.example/");
  // The list has all 16 text slots, also those the manifest leaves out. It counts from 0, so Text5
  // is at index 4; Readme is at index 14.
  EXPECT_EQ(t["all"].size(), 16u);
  EXPECT_EQ(t["all"][4], "five");
  EXPECT_EQ(t["all"][14], "read me");
  // The manifest's word "all" is expanded when packed: the text has 116 characters, the first with
  // value 1 and the last with 0x74, which is 116.
  const std::string effect = t["Effect"];
  ASSERT_EQ(effect.size(), 116u);
  EXPECT_EQ(effect[0], '\x01');
  EXPECT_EQ(effect[115], '\x74');
  EXPECT_NE(info.out.find("\"\\u0001\\u0002\\u0003"), std::string::npos);

  const auto& item = j["items"][0];
  EXPECT_EQ(item["Ext"], ".jpg");
  EXPECT_EQ(item["CaptionText"], "First");
  EXPECT_EQ(item["CaptionPosition"], 1);
  // "#ff0000" has its red in the low byte once stored, giving 0x0000FF; the green of "#00ff00" is
  // the middle byte and stays where it was.
  EXPECT_EQ(item["CaptionColor"], 0x0000FF);
  EXPECT_EQ(item["CaptionBackColor"], 0x00FF00);
  EXPECT_EQ(item["CaptionFont"], "DejaVu Sans");
  EXPECT_EQ(item["CaptionStyle"], 5);
  EXPECT_EQ(item["CaptionSize"], 22);
  EXPECT_EQ(item["CaptionMargin"], 3);
  EXPECT_EQ(item["CaptionTransparent"], 0);
  EXPECT_EQ(item["CaptionAntialias"], 0);
  EXPECT_EQ(item["CaptionShadow"], 1);
  EXPECT_EQ(item["ItemSeconds"], 2);
  EXPECT_EQ(item["ItemStretch"], 1);
  EXPECT_EQ(item["MaskIndex"], 0);
  EXPECT_GT(item["CompressedSize"], 0);
  // A CompressedSize of 0 marks data stored as it is; b.png asked for that with "compress": false,
  // as song.mp3 does further down. The first item is compressed by default, so its size must be
  // above 0.
  EXPECT_EQ(j["items"][1]["CompressedSize"], 0);
  EXPECT_EQ(j["items"][2]["Ext"], ".mpeg");
  EXPECT_EQ(j["masks"][0]["Format"], 2);
  EXPECT_EQ(j["melodies"][0]["Ext"], ".mp3");
  EXPECT_EQ(j["melodies"][0]["CompressedSize"], 0);
  // The show's data begins right after the player, so DataStart is the player's length.
  EXPECT_EQ(j["DataStart"], static_cast<int64_t>(fakePlayer().size()));

  const fs::path out = dir / "extracted";
  ToolRun extract = showtool("extract " + Q(show) + " " + Q(out));
  ASSERT_EQ(extract.status, 0) << extract.out;
  // Extracted names are made of the kind, a three-digit index from 0 and the stored extension. The
  // bytes must match the sources whether they were compressed (a.jpg) or stored as they are
  // (b.png).
  EXPECT_EQ(readAll(out / "item-000.jpg"), readAll(dir / "a.jpg"));
  EXPECT_EQ(readAll(out / "item-001.png"), readAll(dir / "b.png"));
  EXPECT_EQ(readAll(out / "item-002.mpeg"), readAll(dir / "clip.mpeg"));
  EXPECT_EQ(readAll(out / "mask-000.gif"), readAll(dir / "m.gif"));
  EXPECT_EQ(readAll(out / "background.png"), readAll(dir / "bg.png"));
  EXPECT_EQ(readAll(out / "melody-000.mp3"), readAll(dir / "song.mp3"));
  EXPECT_EQ(readAll(out / "preview.bmp"), readAll(dir / "preview.bmp"));

  // The text starts with the show in words, items under the names extract gives them.
  ToolRun text = showtool("info " + Q(show));
  EXPECT_EQ(text.status, 0);
  // These are fragments, not whole lines, so spacing and sizes around them may change. They follow
  // from the manifest: Seconds 9 gives "9 s a picture" while the first item's ItemSeconds gives
  // its own "2 s", Loop false gives "ends after the last item", and ExitMouseButton with ExitESC
  // gives "click, Escape".
  for (const char* line :
       {"title      \"Caf\u00e9 show\"", "holds      3 items (2 pictures, 1 clip), 1 melody, 1 mask",
        "9 s a picture, mixed, pictures sized at random, transitions at speed 4 of 10, every effect",
        "muted, shuffled; the show ends after the last item", "ends on    click, Escape",
        "item-000.jpg    picture  ", ", 2 s, mask 0, caption \"First\"", "item-002.mpeg   clip",
        "melody-000.mp3  melody", "DataStart"})
    EXPECT_NE(text.out.find(line), std::string::npos) << line << " in:\n" << text.out;
}

// The first thing a newcomer types: a folder alone, a pack without its output, a wrong
// option. Each says what to type instead, without the whole usage, and writes nothing.
TEST(showtool, WrongFirstWordsSayWhatToType) {
  const fs::path dir = scratchDir();
  // The space in the name makes the suggested command wrong unless it puts the folder and the
  // output name in quotes.
  fs::create_directories(dir / "My Phone");
  // One wrong command line and the fragments that must all appear in its answer.
  struct Case {
    std::string args;
    std::vector<std::string> says;
  } cases[] = {
      {Q(dir / "My Phone"),
       {"is a folder", "showtool pack \"" + (dir / "My Phone").string() + "\" -o \"My Phone.show\""}},
      {"pack " + Q(dir / "My Phone"),
       {"name the show to write with -o", "-o \"My Phone.show\"", "usage: showtool pack"}},
      {"pack", {"name the folder (or manifest) to pack"}},
      {"pack " + Q(dir) + " -o x.show --colour", {"unknown option '--colour'"}},
      {"pack " + Q(dir) + " -o", {"-o needs a value"}},
  };
  for (const Case& c : cases) {
    ToolRun r = showtool(c.args);
    // Status 2 means the command line was wrong; a file that is refused gives 1 in the tests
    // below.
    EXPECT_EQ(r.status, 2) << c.args;
    for (const std::string& s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << s << " in:\n" << r.out;
    // This phrase stands for the full help text, which must not be printed for a small mistake.
    EXPECT_EQ(r.out.find("From a MANIFEST"), std::string::npos) << "not the whole help:\n" << r.out;
  }
  // The scratch directory may still hold one entry only, the folder made above.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(showtool, FailuresSayWhyAndExitNonZero) {
  const fs::path dir = scratchDir();
  // 400 equal bytes carry no show, so info has to refuse the file and mention the missing mark.
  writeAll(dir / "plain", std::string(400, 'p'));
  ToolRun info = showtool("info " + Q(dir / "plain") + " --json");
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.out.find("mark"), std::string::npos) << info.out;

  // The misspelt key must be named in the message, although a.jpg is no real picture and the
  // player is just the plain file: neither of those may be the only thing reported.
  writeAll(dir / "bad.json", R"({"items": ["a.jpg"], "header": {"Sekonds": 3}})");
  writeAll(dir / "a.jpg", "x");
  ToolRun pack =
      showtool("pack " + Q(dir / "bad.json") + " -o " + Q(dir / "o") + " --player " + Q(dir / "plain"));
  EXPECT_NE(pack.status, 0);
  EXPECT_NE(pack.out.find("Sekonds"), std::string::npos) << pack.out;

  // Help that was asked for is a success with status 0, unlike the wrong command lines above,
  // which give 2.
  for (const char* cmd : {"pack", "info", "extract"}) {
    ToolRun help = showtool(std::string(cmd) + " --help");
    EXPECT_EQ(help.status, 0) << cmd;
    EXPECT_NE(help.out.find("usage: showtool"), std::string::npos) << cmd;
  }
}

// Manifests the fuzzer found refused with an exception showtool did not expect (it then
// printed only the library's words, without the manifest's name or the field). Each must
// fail with exit status 1 and a message that says what is wrong.
TEST(showtool, FuzzedManifestsAreRefusedWithAReason) {
  // name only labels a failing case; says is the text the error message must contain.
  struct Case {
    const char* name;
    const char* manifest;
    const char* says;
  };
  // 1e400 is beyond the largest double, about 1.8e308, so the message is only required to name the
  // file. The two colours have the right length, six characters after '#', so a length check alone
  // lets them through; "-12345" would even pass a number parser that accepts a sign. For these the
  // message must name the field.
  const Case cases[] = {
      {"number-too-large-for-a-double", R"({"header": {"Seconds": 1e400}})", "bad.json"},
      {"colour-with-non-hex-digits", R"({"header": {"BackColor": "#zz0000"}})", "BackColor"},
      {"colour-with-a-sign", R"({"header": {"BackColor2": "#-12345"}})", "BackColor2"},
  };
  const fs::path dir = scratchDir();
  // The player is a usable one here, so that the manifest is the reason for the refusal.
  writeAll(dir / "player", fakePlayer());
  for (const Case& c : cases) {
    // Each case overwrites the same bad.json, which is why the first case can look for that name.
    writeAll(dir / "bad.json", c.manifest);
    ToolRun pack =
        showtool("pack " + Q(dir / "bad.json") + " -o " + Q(dir / "o") + " --player " + Q(dir / "player"));
    // Exactly 1, not just non-zero: a crash or a usage error must not count as a proper refusal.
    EXPECT_EQ(pack.status, 1) << c.name << ": " << pack.out;
    EXPECT_NE(pack.out.find(c.says), std::string::npos) << c.name << ": " << pack.out;
  }
}

}  // namespace
}  // namespace show::test
