// Slides made ahead on the read-ahead worker: the same screens as slides made at their
// change, files of their own for every item, and nothing left on disk when a prepared slide
// is never shown.
#include <gtest/gtest.h>

#include <algorithm>

#include "ShowFixture.h"

namespace show {
namespace {

namespace fs = std::filesystem;

HeadlessPlayerOptions small() {
  HeadlessPlayerOptions o;
  o.width = 160;
  o.height = 120;
  o.seed = 11;
  o.mediaMs = 3000;
  return o;
}

std::vector<std::string> tempFiles(const PlayerRun& r) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(r.dir.path / "tmp")) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Every draw the player makes from its generator: random order, a random place, random
// background colours and gradients repainted per slide, effects, and shuffled melodies whose
// changes fall between slides (so some slides made ahead find the generator moved on).
PackageWriter drawingShow() {
  PackageWriter w = solidShow(5);
  w.Header.DisplayOrder = 1;
  w.Header.Stretch = 3;
  w.Header.RandomColors = true;
  w.Header.RandomGradient = true;
  w.Header.RepaintBackground = true;
  w.Header.ShuffleMelody = true;
  w.Header.Loop = true;
  w.Texts[15] = "\x01\x05\x0C\x47";
  Bitmap32 mask(10, 10, kBlack);
  mask.fillRect(Rect(0, 0, 5, 10), kWhite);
  w.Masks.push_back({0, bmpOf(mask), true});
  w.Items[2].Record.MaskIndex = 0;
  w.Items[3].Record.ItemStretch = 0;
  for (int k = 0; k < 3; ++k) w.Melodies.push_back({".wav", "RIFF melody " + std::to_string(k), true});
  return w;
}

TEST(ReadAhead, SlidesMadeAheadAreTheSlidesMadeAtTheirChange) {
  for (const int monitors : {1, 2}) {
    HeadlessPlayerOptions o = small();
    o.monitors = monitors;
    PlayerRun ahead(drawingShow(), o);
    PlayerRun atChange(drawingShow(), o);
    ASSERT_TRUE(ahead.loaded && atChange.loaded);
    atChange.player->window().makeSlidesAhead = false;
    ahead.run(120000);
    atChange.run(120000);
    ASSERT_EQ(ahead.screens.size(), atChange.screens.size());
    EXPECT_GE(ahead.screens.size(), 20u);
    for (std::size_t k = 0; k < ahead.screens.size(); ++k)
      EXPECT_EQ(ahead.screens[k], atChange.screens[k]) << "screen " << k << ", monitors " << monitors;
    EXPECT_EQ(ahead.mirrors, atChange.mirrors);
    EXPECT_EQ(ahead.events("load"), atChange.events("load"));
    EXPECT_EQ(ahead.events("transition"), atChange.events("transition"));
    // Changes only present, except after a melody's shuffle: those make the slide again.
    const SlideShow& w = ahead.player->window();
    EXPECT_GT(w.slidesMadeAhead(), 0);
    EXPECT_LT(w.slidesMadeAhead(), long(ahead.screens.size()));
    EXPECT_EQ(atChange.player->window().slidesMadeAhead(), 0);
    EXPECT_EQ(w.decodes(), atChange.player->window().decodes());
  }
}

// A desktop program has the first slide made on the worker while it shows its window, the
// background painted there too: the show is the same, screen for screen.
TEST(ReadAhead, FirstSlideMadeWhileTheWindowIsShownIsTheSameShow) {
  for (const bool repaint : {false, true}) {
    PackageWriter w = drawingShow();
    w.Header.RepaintBackground = repaint;
    PlayerRun ahead(w, small());
    PlayerRun atStart(w, small());
    // Read again with the flag set, and the other show as often: the same draws in both.
    ahead.player->window().firstSlideAhead = true;
    ASSERT_TRUE(ahead.player->load(ahead.dir.path / "show.scr"));
    ASSERT_TRUE(atStart.player->load(atStart.dir.path / "show.scr"));
    ahead.run(60000);
    atStart.run(60000);
    ASSERT_EQ(ahead.screens.size(), atStart.screens.size());
    EXPECT_GE(ahead.screens.size(), 10u);
    for (std::size_t k = 0; k < ahead.screens.size(); ++k)
      EXPECT_EQ(ahead.screens[k], atStart.screens[k]) << "screen " << k << ", repaint " << repaint;
    EXPECT_EQ(ahead.events("load"), atStart.events("load"));
    EXPECT_EQ(ahead.player->window().slidesMadeAhead(), atStart.player->window().slidesMadeAhead() + 1)
        << "the first slide is made ahead too";
    ahead.player->finish();
    EXPECT_TRUE(tempFiles(ahead).empty());
  }
}

TEST(ReadAhead, NextPictureIsDecodedAheadAndItsFileDeletedAtOnce) {
  PlayerRun r(solidShow(3), small());
  r.run(1000);
  // Item 1 waits decoded while item 0 shows; its file (a name of its own) is gone already.
  EXPECT_TRUE(tempFiles(r).empty());
  r.player->runUntil(5000);
  EXPECT_EQ(r.player->window().slidesMadeAhead(), 1);
  // The trace tells the item's files at its change, as when it is made there.
  EXPECT_EQ(r.events("file-"),
            (std::vector<std::string>{"0 file-write SSIMG1.bmp", "0 file-delete SSIMG1.bmp",
                                      "5000 file-write SSIMG2.bmp", "5000 file-delete SSIMG2.bmp"}));
}

TEST(ReadAhead, PreparedClipNeverClashesWithThePlayingOneAndNothingStays) {
  PackageWriter w = solidShow(1);
  for (int k = 0; k < 2; ++k) {
    PackageWriter::Item clip;
    clip.Record.Ext = ".avi";
    clip.Data = "RIFF clip " + std::to_string(k);
    w.Items.push_back(clip);
  }
  PlayerRun r(w, small());
  r.run(6000);  // clip 1 plays (5000..8000); clip 2 already waits beside it
  EXPECT_TRUE(r.player->window().videoPlaying);
  EXPECT_EQ(r.player->media().fileName(), (r.dir.path / "tmp" / "SSIMG2.avi").string());
  EXPECT_EQ(tempFiles(r), (std::vector<std::string>{"SSIMG2.avi", "SSIMG3.avi"}));
  r.player->runUntil(12000);
  EXPECT_EQ(r.events("media-open"),
            (std::vector<std::string>{"5000 media-open SSIMG2.avi", "8001 media-open SSIMG3.avi"}));
  r.player->finish();
  EXPECT_TRUE(tempFiles(r).empty());
}

TEST(ReadAhead, NewOptionsDropWhatWasPreparedWithItsFile) {
  PackageWriter w = solidShow(1);
  PackageWriter::Item clip;
  clip.Record.Ext = ".avi";
  clip.Data = "RIFF clip";
  w.Items.push_back(clip);
  PlayerRun r(w, small());
  r.run(1000);
  ASSERT_EQ(tempFiles(r), (std::vector<std::string>{"SSIMG2.avi"}));
  // A new load (the options changed) makes the prepared clip stale.
  ASSERT_TRUE(r.player->load(r.dir.path / "show.scr"));
  EXPECT_TRUE(tempFiles(r).empty());
  r.player->runUntil(5000);
  EXPECT_EQ(r.events("media-open"), (std::vector<std::string>{"5000 media-open SSIMG3.avi"}));
  r.player->finish();
  EXPECT_TRUE(tempFiles(r).empty());
}

TEST(ReadAhead, DesktopProgramsStartTheWorkerOnceTheFirstPictureIsPainted) {
  for (const bool painted : {false, true}) {
    PlayerRun r(solidShow(3), small());
    r.player->window().readAheadAfterFirstPaint = true;
    r.run(100);
    if (painted) r.player->window().onPainted();
    r.player->runUntil(10000);
    // Unpainted, the first change makes its slide itself; the changes after it are made ahead.
    EXPECT_EQ(r.player->window().slidesMadeAhead(), painted ? 2 : 1) << painted;
    EXPECT_EQ(centre(r.screens.back()), kItemColours[2]);
  }
}

TEST(ReadAhead, BrokenNextItemIsSkippedAsBefore) {
  PackageWriter w = solidShow(3);
  w.Items[1].Data = "BM not a bitmap";
  PlayerRun r(w, small());
  r.run(11000);
  EXPECT_EQ(centre(r.screens.back()), kItemColours[2]);
  r.player->finish();
  EXPECT_TRUE(tempFiles(r).empty());
}

TEST(ReadAhead, PicturesTheCacheLetGoAreDecodedIntoAgain) {
  // A budget of one byte: every change lets the picture before it go. Item 1 is far larger
  // than the others, so a small picture is later decoded into its memory.
  HeadlessPlayerOptions o = small();
  o.cacheBudget = 1;
  PackageWriter w = solidShow(4);
  w.Items[1].Data = solidBmp(400, 300, kItemColours[1]);
  PlayerRun ahead(w, o);
  PlayerRun atChange(w, o);
  ASSERT_TRUE(ahead.loaded && atChange.loaded);
  atChange.player->window().makeSlidesAhead = false;
  // The cache counts pixels: what it holds must be no more memory than it counts.
  SlideShow& show = ahead.player->window();
  const auto recordScreen = show.onSlideShown;
  std::size_t unaccounted = 0;
  show.onSlideShown = [&] {
    recordScreen();
    for (int i = 0; i < show.imageCache.size(); ++i)
      if (const Bitmap32* p = show.imageCache.peek(i)) unaccounted += p->capacityBytes() - p->byteSize();
  };
  ahead.run(40000);
  atChange.run(40000);
  ASSERT_EQ(ahead.screens.size(), atChange.screens.size());
  EXPECT_GE(ahead.screens.size(), 8u);
  for (std::size_t k = 0; k < ahead.screens.size(); ++k)
    EXPECT_EQ(ahead.screens[k], atChange.screens[k]) << "screen " << k;
  EXPECT_GE(ahead.decodesIntoRecycled, 4);
  EXPECT_EQ(unaccounted, 0u);
}

}  // namespace
}  // namespace show
