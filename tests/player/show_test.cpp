// The main saver's logic on the headless player: sequencing over time, the slide timer,
// composition, masks, the mirror, the desktop start, videos, broken items and the cache.
#include <gtest/gtest.h>

#include "ShowFixture.h"

namespace show {
namespace {

HeadlessPlayerOptions small(int monitors = 1) {
  HeadlessPlayerOptions o;
  o.width = 160;
  o.height = 120;
  o.monitors = monitors;
  o.seed = 5;
  o.mediaMs = 3000;
  return o;
}

std::vector<Pixel> centres(const std::vector<Bitmap32>& screens) {
  std::vector<Pixel> v;
  for (const auto& s : screens) v.push_back(centre(s));
  return v;
}

TEST(Show, SequentialItemsAtTheSlideInterval) {
  PlayerRun r(solidShow(3), small());
  ASSERT_TRUE(r.loaded) << r.player->window().loadError;
  r.run(21000);
  EXPECT_EQ(centres(r.screens), (std::vector<Pixel>{kItemColours[0], kItemColours[1], kItemColours[2],
                                                    kItemColours[0], kItemColours[1]}));
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load 0", "5000 load 1", "10000 load 2",
                                                        "15000 load 0", "20000 load 1"}));
  // No effect selected: every change after the first is an instant copy (EffectId 0).
  EXPECT_EQ(r.events("transition 0 ").size(), 4u);
  EXPECT_EQ(r.events("transition").size(), 4u);
  EXPECT_EQ(r.events("timer 5000").size(), 5u);
  // Each picture's file is extracted once, decoded, and deleted; later showings use the cache.
  EXPECT_EQ(r.events("file-write SSIMG").size(), 3u);
  EXPECT_EQ(r.events("file-delete SSIMG").size(), 3u);
  EXPECT_EQ(r.decodes, 3);
}

TEST(Show, TransitionsRunInSimulatedTimeAndRearmTheTimerWhenDone) {
  PackageWriter w = solidShow(2);
  w.Texts[15] = "\x01";  // Slide From Left... whichever is effect 1
  w.Header.EffectSpeed = 10;
  PlayerRun r(w, small());
  r.run(6000);
  ASSERT_EQ(r.events("transition").size(), 1u);
  // 160 wide at speed 10: (160 div 10) div 4 * 4 = 16 steps.
  EXPECT_EQ(r.events("transition")[0], "5000 transition 1 16");
  // The timer is re-armed when the transition has ended, not at the tick.
  const auto timers = r.events("timer 5000");
  ASSERT_EQ(timers.size(), 2u);
  const long restart = std::stol(timers[1]);
  EXPECT_GT(restart, 5000);
  ASSERT_EQ(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[1], Bitmap32(160, 120, kItemColours[1]));
}

TEST(Show, ItemSecondsSetTheIntervalAfterThatItem) {
  PackageWriter w = solidShow(3);
  w.Items[1].Record.ItemSeconds = 12;
  PlayerRun r(w, small());
  r.run(30000);
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load 0", "5000 load 1", "17000 load 2",
                                                        "22000 load 0", "27000 load 1"}));
  EXPECT_EQ(r.events("timer 12000").size(), 2u);
}

TEST(Show, OneItemShowsOnceMoreAsAPlainCopyThenTheTimerStays) {
  PackageWriter w = solidShow(1);
  w.Texts[15] = "\x05\x06";
  PlayerRun r(w, small());
  r.run(30000);
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load 0", "5000 load 0"}));
  // Effect was emptied at the first choice: the second showing is an instant copy.
  EXPECT_EQ(r.events("transition"), (std::vector<std::string>{"5000 transition 0 16"}));
  EXPECT_FALSE(r.player->timer().enabled());
  // The picture was decoded once; its second showing came from the cache.
  EXPECT_EQ(r.decodes, 1);
}

TEST(Show, TwoMonitorsShowTheFirstPictureOnBothThenAlternate) {
  PackageWriter w = solidShow(4);
  w.Texts[15] = "\x01";
  PlayerRun r(w, small(2));
  r.run(16000);
  ASSERT_EQ(r.screens.size(), 4u);
  ASSERT_EQ(r.mirrors.size(), 4u);
  const std::vector<std::pair<Pixel, Pixel>> expected = {
      {kItemColours[0], kItemColours[0]},  // the start: both
      {kItemColours[0], kItemColours[1]},  // second on the mirror
      {kItemColours[2], kItemColours[1]},  // third on the main display
      {kItemColours[2], kItemColours[3]},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(centre(r.screens[k]), expected[k].first) << "slide " << k;
    EXPECT_EQ(centre(r.mirrors[k]), expected[k].second) << "slide " << k;
  }
}

TEST(Show, DesktopStartShowsTheDesktopThenTheFirstItemOneMillisecondLater) {
  PackageWriter w = solidShow(2);
  w.Header.DesktopStart = true;
  w.Texts[15] = "\x01";
  PlayerRun r(w, small(2));
  r.run(1000);
  Bitmap32 desktop(160, 120);
  HeadlessDesktop().captureDesktop(desktop);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[0], desktop);
  EXPECT_EQ(r.mirrors[0], desktop);
  EXPECT_EQ(r.events("desktop-shot"), (std::vector<std::string>{"0 desktop-shot"}));
  EXPECT_EQ(r.events("timer 1"), (std::vector<std::string>{"0 timer 1"}));
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load 0", "1 load 0"}));
  EXPECT_EQ(r.events("transition").size(), 1u);
  EXPECT_EQ(r.events("transition")[0].rfind("1 transition 1 ", 0), 0u);
  // The first item goes to the main display with its transition; the mirror keeps the desktop.
  EXPECT_EQ(r.screens[1], Bitmap32(160, 120, kItemColours[0]));
  EXPECT_EQ(r.mirrors[1], desktop);
}

TEST(Show, ABrokenItemIsSkippedAndTheShowGoesOn) {
  PackageWriter w = solidShow(3);
  w.Items[1].Data = "this is not a bitmap";
  PlayerRun r(w, small());
  r.run(16000);
  EXPECT_EQ(r.events("load"),
            (std::vector<std::string>{"0 load 0", "5000 load 1", "10000 load 2", "15000 load 0"}));
  EXPECT_EQ(centres(r.screens), (std::vector<Pixel>{kItemColours[0], kItemColours[2], kItemColours[0]}));
  // The broken item's file is left behind (and written again next time); its slot stays empty.
  EXPECT_FALSE(r.player->window().imageCache.loaded(1));
}

TEST(Show, MaskShowsThePictureWhereWhiteAndTheBackgroundWhereBlack) {
  PackageWriter w = solidShow(1);
  w.Items[0].Record.MaskIndex = 0;
  // 10 x 10 mask, left half white, right half black: stretched over the whole picture.
  Bitmap32 mask(10, 10, kBlack);
  mask.fillRect(Rect(0, 0, 5, 10), kWhite);
  w.Masks.push_back({0, bmpOf(mask), true});
  PlayerRun r(w, small());
  r.run(100);
  ASSERT_EQ(r.screens.size(), 1u);
  const Bitmap32& s = r.screens[0];
  EXPECT_EQ(s.pixel(10, 60), kItemColours[0]);
  EXPECT_EQ(s.pixel(60, 10), kItemColours[0]);
  EXPECT_EQ(s.pixel(100, 60), kBackground);
  EXPECT_EQ(s.pixel(150, 110), kBackground);
  // The mask's file is extracted and removed again.
  EXPECT_EQ(r.events("file-write SSMASK").size(), 1u);
  EXPECT_EQ(r.events("file-delete SSMASK").size(), 1u);
}

TEST(Show, AMissingMaskHidesThePicture) {
  PackageWriter w = solidShow(1);
  w.Items[0].Record.MaskIndex = 0;
  w.Masks.push_back({1, "not a png", true});
  PlayerRun r(w, small());
  r.run(100);
  ASSERT_EQ(r.screens.size(), 1u);
  EXPECT_EQ(r.screens[0], Bitmap32(160, 120, kBackground));
}

TEST(Show, PlacementModesOnTheScreen) {
  // Mode 2: a 40 x 30 picture centred at native size on 160 x 120.
  PackageWriter w = solidShow(1);
  w.Header.Stretch = 2;
  PlayerRun r(w, small());
  r.run(100);
  ASSERT_EQ(r.screens.size(), 1u);
  const Bitmap32& s = r.screens[0];
  EXPECT_EQ(s.pixel(60, 45), kItemColours[0]);
  EXPECT_EQ(s.pixel(99, 74), kItemColours[0]);
  EXPECT_EQ(s.pixel(59, 45), kBackground);
  EXPECT_EQ(s.pixel(100, 74), kBackground);
  EXPECT_EQ(s.pixel(99, 75), kBackground);
}

TEST(Show, CaptionIsDrawnIntoTheSlide) {
  PackageWriter w = solidShow(1);
  SlideRecord& c = w.Items[0].Record;
  c.CaptionText = "abc";  // 30 x 20 with the fake metrics
  c.CaptionPosition = 0;
  c.CaptionMargin = 2;
  c.CaptionBackColor = 0x00FFFFFF;
  c.CaptionColor = 0x00000000;
  PlayerRun r(w, small());
  r.run(100);
  ASSERT_EQ(r.screens.size(), 1u);
  // m = 7: text at (7, 7)-(37, 27), box from (2, 2) to (42, 32).
  EXPECT_EQ(r.screens[0].pixel(2, 2), kWhite);
  EXPECT_EQ(r.screens[0].pixel(41, 31), kWhite);
  EXPECT_EQ(r.screens[0].pixel(42, 32), kItemColours[0]);
  EXPECT_EQ(r.screens[0].pixel(7, 7), kBlack);
  ASSERT_EQ(r.text.calls.size(), 1u);
  EXPECT_EQ(r.text.calls[0].x, 7);
}

TEST(Show, VideoPlaysInItsPanelAndHoldsTheTimerUntilItEnds) {
  PackageWriter w = solidShow(2);
  w.Items[1].Record.Ext = ".AVI";
  w.Items[1].Data = "RIFF fake clip";
  w.Items[1].Record.ItemStretch = 2;
  HeadlessPlayerOptions o = small();
  o.width = 1024;
  o.height = 768;
  PlayerRun r(w, o);
  r.player->start();
  r.player->runUntil(5000);
  EXPECT_TRUE(r.player->window().videoPlaying);
  EXPECT_FALSE(r.player->timer().enabled());
  EXPECT_TRUE(r.player->panel().visible());
  EXPECT_EQ(r.player->panel().bounds(), Rect::fromSize(352, 264, 321, 241));
  r.player->runUntil(9000);
  EXPECT_FALSE(r.player->window().videoPlaying);
  EXPECT_FALSE(r.player->panel().visible());
  // The clip ended at 8000; the next slide follows 1 ms later.
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load 0", "5000 load 1", "8001 load 0"}));
  const std::vector<std::string> media = [&] {
    std::vector<std::string> v;
    for (const auto& l : r.trace)
      if (l.find(" media-") != std::string::npos || l.find(".AVI") != std::string::npos) v.push_back(l);
    return v;
  }();
  // The clip was extracted ahead, while item 0 showed, to a name of its own.
  EXPECT_EQ(media, (std::vector<std::string>{"5000 file-write SSIMG2.AVI", "5000 media-open SSIMG2.AVI",
                                             "5000 media-play", "5000 media-first-frame",
                                             "8000 media-notify successful", "8000 media-close",
                                             "8000 file-delete SSIMG2.AVI"}));
  EXPECT_EQ(r.events("timer 1"), (std::vector<std::string>{"8000 timer 1"}));
}

// Phone clips are clips too; one the device cannot open (here: an empty file) is passed
// over at once instead of leaving its slide black, unless every item is such a clip.
TEST(Show, ClipThatCannotBeOpenedIsPassedOverAtOnce) {
  struct Case {
    std::vector<std::string> exts;  // empty data: the clip cannot be opened
    std::vector<std::string> loads;
  };
  const Case cases[] = {
      {{"", ".mp4", ""}, {"0 load 0", "5000 load 1", "5001 load 2", "10001 load 0"}},
      {{"", ".WEBM", ".mkv", ""}, {"0 load 0", "5000 load 1", "5001 load 2", "5002 load 3"}},
      {{".mov", ".m4v"}, {"0 load 0", "1 load 1", "5001 load 0", "10001 load 1"}},
  };
  for (const Case& c : cases) {
    PackageWriter w = solidShow(int(c.exts.size()));
    for (std::size_t i = 0; i < c.exts.size(); ++i)
      if (!c.exts[i].empty()) {
        w.Items[i].Record.Ext = c.exts[i];
        w.Items[i].Data.clear();
      }
    PlayerRun r(w, small());
    r.run(10001);
    EXPECT_EQ(r.events("load"), c.loads) << c.exts[1];
    EXPECT_FALSE(r.player->window().videoPlaying);
    EXPECT_FALSE(r.player->panel().visible());
    EXPECT_TRUE(r.events("media-play").empty());
  }
}

// A device may take seconds to start a clip: until its first picture the screen keeps the
// slide before it (no black panel, no bare background), and a clip's last picture stays
// when it ends, until the next clip's first picture.
TEST(Show, LastPictureStaysUntilTheClipsFirstPicture) {
  PackageWriter w = solidShow(3);
  for (std::size_t i : {1u, 2u}) {
    w.Items[i].Record.Ext = ".mp4";
    w.Items[i].Data = "clip";
  }
  PlayerRun r(w, small());  // every clip plays 3 s
  const Pixel clip = kItemColours[5];
  r.player->media().firstFrameMs = 1500;
  r.player->media().pictureColour = clip;
  r.player->start();
  HeadlessVideoPanel& panel = r.player->panel();
  r.player->runUntil(6499);
  EXPECT_TRUE(r.player->window().videoPlaying);
  EXPECT_FALSE(panel.visible());
  EXPECT_EQ(centre(r.player->screenPicture()), kItemColours[0]);
  EXPECT_EQ(r.screens.size(), 1u);
  r.player->runUntil(6500);
  // The panel comes up over the clip's frame (the background), drawn with it.
  EXPECT_TRUE(panel.visible());
  EXPECT_EQ(centre(r.player->screen().bitmap()), kBackground);
  ASSERT_EQ(r.screens.size(), 2u);
  // The second clip starts at 8001, when the first has ended; its panel waits as well.
  r.player->runUntil(9500);
  EXPECT_FALSE(panel.visible());
  EXPECT_EQ(centre(r.player->screenPicture()), clip);
  r.player->runUntil(9501);
  EXPECT_TRUE(panel.visible());
  EXPECT_EQ(centre(r.player->screen().bitmap()), kBackground);
  EXPECT_EQ(r.events("clip-first-frame"),
            (std::vector<std::string>{"6500 clip-first-frame", "9501 clip-first-frame"}));
}

// Whatever the device does, a clip ends: one that never moves is given up after five seconds,
// one that moves on and never reports its end five seconds after its length. The show goes on
// as after the clip's end: the next slide at once, the next melody, the file gone.
TEST(Show, ClipThatNeverEndsIsGivenUp) {
  using Fault = HeadlessMediaPlayer::Fault;
  struct Case {
    Fault fault;
    bool knowsLength;
    int mediaMs;
    int endMs;  // when the clip (started at 5000) is over; -1: still playing at 20000
    bool givenUp;
  };
  const Case cases[] = {
      {Fault::Stuck, true, 3000, 10000, true},
      {Fault::Stuck, false, 3000, 10000, true},
      {Fault::Endless, true, 3000, 13000, true},
      // Moving on with no length to hold it to: a clip still playing.
      {Fault::Endless, false, 3000, -1, false},
      // A long clip that moves plays to its end.
      {Fault::None, true, 12000, 17000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fault) << " " << c.knowsLength << " " << c.mediaMs);
    PackageWriter w = solidShow(2);
    w.Items[1].Record.Ext = ".mp4";
    w.Items[1].Data = "clip";
    w.Melodies.push_back({".wav", "RIFF one", true});
    w.Melodies.push_back({".wav", "RIFF two", true});
    HeadlessPlayerOptions o = small();
    o.mediaMs = c.mediaMs;
    PlayerRun r(w, o);
    r.player->media().fault = c.fault;
    r.player->media().knowsLength = c.knowsLength;
    r.run(c.endMs < 0 ? 20000 : c.endMs + 1);
    const std::string end = std::to_string(c.endMs);
    EXPECT_EQ(r.events("clip-given-up"),
              c.givenUp ? std::vector<std::string>{end + " clip-given-up"} : std::vector<std::string>{});
    const std::vector<std::string> loads = r.events("load");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[1], "5000 load 1");
    EXPECT_EQ(r.player->window().videoPlaying, c.endMs < 0);
    if (c.endMs < 0) {
      EXPECT_EQ(loads.size(), 2u);
      EXPECT_TRUE(r.player->panel().visible());
      continue;
    }
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(loads[2], std::to_string(c.endMs + 1) + " load 0");
    EXPECT_FALSE(r.player->panel().visible());
    EXPECT_EQ(r.events("melody").back(), end + " melody 1");
    EXPECT_EQ(r.events("file-delete SSIMG").back(), end + " file-delete SSIMG2.mp4");
  }
}

TEST(Show, VideoStopsTheMelodyWhichGoesOnWithTheNextOneAfterIt) {
  PackageWriter w = solidShow(2);
  w.Items[1].Record.Ext = ".mpg";
  w.Items[1].Data = "clip";
  w.Melodies.push_back({".wav", "RIFF one", true});
  w.Melodies.push_back({".wav", "RIFF two", true});
  w.Melodies.push_back({".wav", "RIFF three", true});
  w.Header.Loop = true;
  PlayerRun r(w, small());  // every file plays 3 s
  r.run(9000);
  // Melody 1 is cut by the video at 5000; when the video ends, melody 2 follows.
  EXPECT_EQ(r.events("melody"), (std::vector<std::string>{"0 melody 0", "3000 melody 1", "8000 melody 2"}));
  // Closing the melody for the video reports an abort, which the playlist ignores.
  EXPECT_EQ(r.events("media-notify"),
            (std::vector<std::string>{"3000 media-notify successful", "5000 media-notify aborted",
                                      "8000 media-notify successful"}));
}

TEST(Show, CacheDecodesOnceUnlessItsBudgetDropsThePicture) {
  PackageWriter w = solidShow(2);
  {
    PlayerRun r(w, small());
    r.run(20000);  // 0 1 0 1 0
    EXPECT_EQ(r.decodes, 2);
    EXPECT_EQ(r.events("file-write SSIMG").size(), 2u);
  }
  {
    HeadlessPlayerOptions o = small();
    o.cacheBudget = 40 * 30 * 4;  // room for one picture only
    PlayerRun r(w, o);
    r.run(20000);
    EXPECT_EQ(r.player->window().decodes(), 5);
    // The one more call decoded the slide after the last, made ahead and never shown.
    EXPECT_EQ(r.decodes, 6);
    EXPECT_EQ(r.events("file-write SSIMG").size(), 5u);
    EXPECT_LE(r.player->window().imageCache.bytes(), std::size_t(40 * 30 * 4));
    EXPECT_EQ(centres(r.screens), (std::vector<Pixel>{kItemColours[0], kItemColours[1], kItemColours[0],
                                                      kItemColours[1], kItemColours[0]}));
  }
}

TEST(Show, RandomBackgroundIsRepaintedBeforeEveryItem) {
  PackageWriter w = solidShow(2);
  w.Header.Stretch = 2;  // leaves background around the picture
  w.Header.RepaintBackground = true;
  w.Header.RandomColors = true;
  PlayerRun r(w, small());
  r.run(11000);
  ASSERT_EQ(r.screens.size(), 3u);
  EXPECT_NE(r.screens[0].pixel(0, 0), r.screens[1].pixel(0, 0));
  EXPECT_NE(r.screens[1].pixel(0, 0), r.screens[2].pixel(0, 0));
}

TEST(Show, NoItemsLeavesTheTimerOffAndTheShowRuns) {
  PackageWriter w = solidShow(0);
  PlayerRun r(w, small());
  ASSERT_TRUE(r.loaded);
  r.run(20000);
  EXPECT_EQ(r.events("load"), (std::vector<std::string>{"0 load -1"}));
  EXPECT_FALSE(r.player->timer().enabled());
}

TEST(Show, SameSeedSameShow) {
  PackageWriter w = solidShow(5);
  w.Header.DisplayOrder = 2;
  w.Texts[15] = "\x01\x05\x17\x45";
  auto once = [&] {
    PlayerRun r(w, small());
    r.run(40000);
    return r.trace;
  };
  const auto a = once();
  EXPECT_EQ(a, once());
  EXPECT_GE(a.size(), 20u);
}

TEST(Show, ABadPackageFailsTheLoad) {
  TestDir dir;
  std::ofstream(dir.path / "bare") << "no package here, just a program";
  FakeText text;
  HeadlessPlayerOptions o = small();
  o.tempFolder = dir.path;
  HeadlessPlayer p(o, text, [](const std::string& path, PictureSize max) { return readPicture(path, max); });
  EXPECT_FALSE(p.load(dir.path / "bare"));
  EXPECT_FALSE(p.window().loadError.empty());
}

}  // namespace
}  // namespace show
