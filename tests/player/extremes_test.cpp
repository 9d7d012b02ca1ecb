// Every package and stored value that feeds arithmetic, at the ends of its 32-bit range:
// the show loads, arms its slide timer with a usable interval, and runs (under the
// sanitizer build an overflow anywhere on the way ends the test).
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ShowFixture.h"
#include "platform/posix/SettingsFile.h"
#include "platform/qt/QtTextRenderer.h"

namespace show {
namespace {

// Zero and -1 reach divisions and sizes, INT_MAX overflows when multiplied or added to, and
// INT_MIN has no positive counterpart when negated. Cast for the colour fields, -1 becomes
// 0xFFFFFFFF and INT_MIN 0x80000000.
constexpr int kExtremes[] = {0, -1, INT_MAX, INT_MIN};

struct Field {
  const char* name;
  std::function<void(PackageWriter&, int)> set;
};

// Returns a reference into the writer, so a setter changes the show itself; the writer needs at
// least one item.
SlideRecord& first(PackageWriter& w) {
  return w.Items[0].Record;
}

const Field kPackageFields[] = {
    {"Seconds", [](PackageWriter& w, int v) { w.Header.Seconds = v; }},
    {"DisplayOrder", [](PackageWriter& w, int v) { w.Header.DisplayOrder = v; }},
    {"Stretch", [](PackageWriter& w, int v) { w.Header.Stretch = v; }},
    {"EffectSpeed", [](PackageWriter& w, int v) { w.Header.EffectSpeed = v; }},
    {"GradientStyle", [](PackageWriter& w, int v) { w.Header.GradientStyle = v; }},
    {"BackgroundImageMode", [](PackageWriter& w, int v) { w.Header.BackgroundImageMode = v; }},
    {"BackColor", [](PackageWriter& w, int v) { w.Header.BackColor = std::uint32_t(v); }},
    {"BackColor2", [](PackageWriter& w, int v) { w.Header.BackColor2 = std::uint32_t(v); }},
    {"ItemSeconds", [](PackageWriter& w, int v) { first(w).ItemSeconds = v; }},
    {"ItemStretch", [](PackageWriter& w, int v) { first(w).ItemStretch = v; }},
    {"MaskIndex", [](PackageWriter& w, int v) { first(w).MaskIndex = v; }},
    {"CaptionPosition", [](PackageWriter& w, int v) { first(w).CaptionPosition = v; }},
    {"CaptionMargin", [](PackageWriter& w, int v) { first(w).CaptionMargin = v; }},
    {"CaptionSize", [](PackageWriter& w, int v) { first(w).CaptionSize = v; }},
    {"CaptionStyle", [](PackageWriter& w, int v) { first(w).CaptionStyle = v; }},
    {"CaptionColor", [](PackageWriter& w, int v) { first(w).CaptionColor = std::uint32_t(v); }},
    {"CaptionBackColor", [](PackageWriter& w, int v) { first(w).CaptionBackColor = std::uint32_t(v); }},
    {"CaptionTransparent", [](PackageWriter& w, int v) { first(w).CaptionTransparent = v; }},
    {"CaptionAntialias", [](PackageWriter& w, int v) { first(w).CaptionAntialias = v; }},
    {"CaptionShadow", [](PackageWriter& w, int v) { first(w).CaptionShadow = v; }},
};

// The options a user's store can hold as numbers.
const char* const kStoredFields[] = {"Seconds", "Stretch", "DisplayOrder", "EffectSpeed"};

// Two items with a caption, a mask and a background picture, one effect; captions drawn by
// the real font engine, since an absurd size is its problem first.
PackageWriter captionedShow() {
  PackageWriter w = solidShow(2);
  w.Texts[15] = "\x01";
  w.Background = solidBmp(50, 40, rgb(1, 2, 3));
  w.BackgroundExt = ".bmp";
  for (auto& item : w.Items) {
    // Two lines, with box, shadow and antialiasing all turned on below, so that an extreme value
    // passes through the line stepping and each of these drawing branches.
    item.Record.CaptionText = "Caption\nsecond line";
    item.Record.CaptionSize = 14;
    item.Record.CaptionMargin = 10;
    item.Record.CaptionPosition = 5;
    item.Record.CaptionTransparent = 0;
    item.Record.CaptionShadow = 1;
    item.Record.CaptionAntialias = 1;
  }
  w.Masks.push_back({0, solidBmp(40, 30, rgb(255, 255, 255)), true});
  return w;
}

// Copies of what the run produced, because the player and its folder are gone by the time a test
// looks at them.
struct Outcome {
  bool loaded = false;
  std::string error;
  std::vector<std::string> trace;
  int screens = 0;
};

// Writes the show to a fresh folder, loads it and, if that works, runs it for ms of player time.
// The store may be null, for a run without stored options.
Outcome runShow(const PackageWriter& w, SettingsStore* store, std::int64_t ms) {
  ensureQtGui();
  // Built on the first call, after ensureQtGui, and shared by the later runs.
  static QtTextRenderer text;
  TestDir dir;
  const auto file = dir.path / "show.scr";
  const auto program = dir.path / "player";
  std::ofstream(program) << "player program";
  EXPECT_TRUE(w.write(file, program).ok());
  std::filesystem::create_directory(dir.path / "tmp");
  HeadlessPlayerOptions o;
  o.width = 160;
  o.height = 120;
  o.seed = 3;
  o.store = store;
  o.tempFolder = dir.path / "tmp";
  Outcome out;
  {
    // The inner block closes the player before the folder is removed and before out is returned,
    // since closing can still add trace lines.
    HeadlessPlayer p(o, text,
                     [](const std::string& path, PictureSize max) { return readPicture(path, max); });
    p.traceLine = [&](const std::string& line) { out.trace.push_back(line); };
    p.window().onSlideShown = [&] { ++out.screens; };
    out.loaded = p.load(file);
    out.error = p.window().loadError;
    if (out.loaded) {
      p.start();
      p.runUntil(ms);
    }
  }
  return out;
}

// The first "timer N" line's N; -1 when the slide timer was never armed.
long firstInterval(const Outcome& o) {
  for (const auto& line : o.trace) {
    const auto at = line.find(" timer ");
    // " timer " is 7 characters long, so at + 7 is where the number starts. Lines with "timer off"
    // are passed over, and stol stops at the first character that is not a digit.
    if (at != std::string::npos && line.compare(at + 7, 3, "off") != 0) return std::stol(line.substr(at + 7));
  }
  return -1;
}

TEST(Extremes, PackageValuesAtTheEndsOfTheirRange) {
  for (const Field& f : kPackageFields) {
    for (int v : kExtremes) {
      SCOPED_TRACE(std::string(f.name) + " = " + std::to_string(v));
      // A new show for each value, so that one field at a time is extreme and the trace names the
      // one that failed.
      PackageWriter w = captionedShow();
      f.set(w, v);
      // Long enough for two slides at the preset's 5 seconds, so the changed first item is shown
      // and the timer is armed again.
      const Outcome o = runShow(w, nullptr, 11000);
      ASSERT_TRUE(o.loaded) << o.error;
      EXPECT_GE(o.screens, 1);
      const long interval = firstInterval(o);
      EXPECT_GT(interval, 0);
      if (std::string(f.name) == "ItemSeconds" && v > 0) {
        // INT_MAX seconds times 1000 doesn't fit in 32 bits, so the interval has to stop at
        // INT_MAX milliseconds.
        EXPECT_EQ(interval, v == INT_MAX ? INT_MAX : 1000);
      } else if (std::string(f.name) == "Seconds") {
        // INT_MAX is brought down to 60 seconds; 0, -1 and INT_MIN are brought up to 1 second.
        EXPECT_EQ(interval, v > 0 ? 60000 : 1000);  // brought into the panel's 1..60
      }
    }
  }
}

TEST(Extremes, ItemSecondsLongerThanATimerCanHoldKeepTheLongestInterval) {
  // 4,294,968 s is 2^32 ms and some: wrapped, it would be a 704 ms slide.
  const struct {
    // The limit lies between the first two rows: 2147483 * 1000 = 2147483000 still fits below
    // INT_MAX (2147483647), while 2147484 * 1000 does not. An item's own seconds are not held to
    // 60 as the show's are.
    int seconds;
    long interval;
  } cases[] = {{2147483, 2147483000}, {2147484, INT_MAX}, {4294968, INT_MAX}, {1, 1000}, {60, 60000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    PackageWriter w = solidShow(2);
    w.Items[0].Record.ItemSeconds = c.seconds;
    // Three seconds are enough even for the longest slide, because the interval is read from the
    // trace when the timer is armed, not measured.
    const Outcome o = runShow(w, nullptr, 3000);
    ASSERT_TRUE(o.loaded) << o.error;
    EXPECT_EQ(firstInterval(o), c.interval);
  }
}

TEST(Extremes, StoredOptionsAtTheEndsOfTheirRange) {
  TestDir dir;
  for (const char* name : kStoredFields) {
    for (int v : kExtremes) {
      SCOPED_TRACE(std::string(name) + " = " + std::to_string(v));
      SettingsFile store = SettingsFile::singleFile(dir.path / "options.conf");
      ASSERT_TRUE(store.write("", {{name, SettingsValue::intValue(v)}}).ok());
      // The changed option may give a slide of 60 seconds, so 61 seconds are needed for the second
      // picture that the check on screens asks for.
      const Outcome o = runShow(captionedShow(), &store, 61000);  // a slide of up to 60 s
      ASSERT_TRUE(o.loaded) << o.error;
      EXPECT_GE(o.screens, 2);
      EXPECT_GT(firstInterval(o), 0);
      // Removes the stored value, so that the next round starts from a file with nothing but its
      // own option.
      std::filesystem::remove(dir.path / "options.conf");
    }
  }
}

}  // namespace
}  // namespace show
