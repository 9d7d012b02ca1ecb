// The pan and zoom of a picture while it shows: frames on a 60-a-second grid of the
// presentation clock, steps that follow the planned motion, transitions that join it without
// a jump, captions laid over every frame, and the items that stay still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "ShowFixture.h"
#include "player/MotionPlan.h"
#include "player/PanZoom.h"

namespace show {
namespace {

// A picture with detail everywhere, so a move of a fraction of a pixel changes the screen.
Bitmap32 texturedPicture(int w, int h) {
  Bitmap32 b(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, rgb(unsigned(x * 255 / w), unsigned(y * 255 / h), unsigned((x * 7 + y * 13) % 256)));
  return b;
}

PackageWriter texturedShow(int n, int stretch) {
  PackageWriter w = solidShow(n);
  w.Header.Seconds = 2;
  w.Header.Stretch = stretch;
  for (auto& item : w.Items) item.Data = bmpOf(texturedPicture(640, 480));
  return w;
}

// A player of `w` with pan and zoom on (the options as a user would store them).
struct MovingRun : PlayerRun {
  explicit MovingRun(const PackageWriter& w, HeadlessPlayerOptions o = defaults()) : PlayerRun(w, o) {
    player->window().playerSettings.PanZoom = true;
  }
  static HeadlessPlayerOptions defaults() {
    HeadlessPlayerOptions o;
    o.width = 320;
    o.height = 180;
    return o;
  }
};

struct Traced {
  std::int64_t ms = 0;
  std::string event;
  std::vector<double> values;
};

Traced parse(const std::string& line) {
  Traced t;
  char event[64] = {};
  long long ms = 0;
  int used = 0;
  std::sscanf(line.c_str(), "%lld %63s%n", &ms, event, &used);
  t.ms = ms;
  t.event = event;
  const char* p = line.c_str() + used;
  char* end = nullptr;
  for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
    t.values.push_back(v);
    p = end;
  }
  return t;
}

// How far two pictures of one size differ in their colour channels: at most and on average.
struct Difference {
  int most = 0;
  double mean = 0;
};
Difference difference(const Bitmap32& a, const Bitmap32& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16}) {
        const int one = std::abs(int((a.pixel(x, y) >> shift) & 255) - int((b.pixel(x, y) >> shift) & 255));
        d.most = std::max(d.most, one);
        d.mean += one;
      }
  d.mean /= 3.0 * a.width() * a.height();
  return d;
}

TEST(PanZoomGrid, FramesFallOnTheSixtyASecondGrid) {
  struct Case {
    std::int64_t elapsed, at;
  };
  for (const Case& c :
       {Case{0, 0}, Case{8, 0}, Case{9, 1}, Case{17, 1}, Case{33, 2}, Case{1000, 60}, Case{-5, 0}})
    EXPECT_EQ(motionFrameAt(c.elapsed), c.at) << c.elapsed;
  EXPECT_EQ(motionFrameDue(1), 17);
  EXPECT_EQ(motionFrameDue(3), 50);
  EXPECT_EQ(motionFrameDue(60), 1000);
}

TEST(PanZoomFrame, BandsOfAFrameGiveTheWholeFramesBytes) {
  // A portrait on a landscape screen, so the backdrop shows beside the picture, and a
  // landscape one that fills it; bands of uneven heights, as the threads may take them.
  for (const auto& [pw, ph] : {std::pair{300, 600}, std::pair{900, 500}}) {
    MotionRequestFor r;
    r.width = 320;
    r.height = 180;
    r.seconds = 4;
    r.seed = 7;
    MovingPicture m;
    prepareMovingPicture(m, texturedPicture(pw, ph), Bitmap32(320, 180, rgb(10, 20, 30)), r);
    ASSERT_TRUE(m.moves) << pw << "x" << ph;
    for (const double t : {0.0, 0.37, 1.0}) {
      Bitmap32 whole, banded(320, 180, 0);
      drawMovingFrame(whole, m, t);
      for (const auto& [top, bottom] :
           {std::pair{0, 1}, std::pair{1, 7}, std::pair{7, 100}, std::pair{100, 180}})
        drawMovingFrameRows(banded, m, t, top, bottom);
      EXPECT_TRUE(banded == whole) << pw << "x" << ph << " at " << t;
    }
  }
}

TEST(PanZoomCaption, ALayerLaidOverAnyPictureGivesTheDrawnCaption) {
  // A caption of three kinds of pixel: an opaque box, smoothed edges (partly covering), and
  // untouched ones; drawn over black, over white and over the picture it is laid on.
  struct Part {
    Pixel colour;
    unsigned coverage;
  };
  const Part parts[] = {{rgb(250, 240, 10), 255}, {rgb(200, 30, 90), 128}, {rgb(20, 250, 250), 40}, {0, 0}};
  auto drawn = [&](Pixel under, const Part& p) {
    auto ch = [&](int shift) {
      const unsigned c = (p.colour >> shift) & 255, u = (under >> shift) & 255;
      return (c * p.coverage + u * (255 - p.coverage) + 127) / 255;
    };
    return rgb(ch(16), ch(8), ch(0));
  };
  Bitmap32 black(8, 4, rgb(0, 0, 0)), white(8, 4, rgb(255, 255, 255)), picture = texturedPicture(8, 4);
  Bitmap32 expected = picture;
  for (int x = 2; x < 6; ++x) {
    const Part& p = parts[x - 2];
    for (int y = 1; y < 3; ++y) {
      black.setPixel(x, y, drawn(rgb(0, 0, 0), p));
      white.setPixel(x, y, drawn(rgb(255, 255, 255), p));
      expected.setPixel(x, y, drawn(picture.pixel(x, y), p));
    }
  }
  CaptionLayer layer;
  makeCaptionLayer(layer, black, white);
  EXPECT_EQ(layer.area, Rect(2, 1, 5, 3)) << "the untouched column lies outside";
  layCaption(picture, layer);
  EXPECT_LE(difference(picture, expected).most, 1);
  for (int y = 1; y < 3; ++y) EXPECT_EQ(picture.pixel(2, y), rgb(250, 240, 10)) << "an opaque pixel is exact";
}

TEST(PanZoomShow, EachFrameIsThePlannedMotionAtItsOwnTimeAndNoTwoAreAlike) {
  for (const int stretch : {0, 1}) {
    MovingRun run(texturedShow(2, stretch));
    ASSERT_TRUE(run.loaded);
    std::vector<Bitmap32> frames;
    run.player->screen().startRecording(
        false, [&](int, const Bitmap32& screen, const std::vector<Rect>&) { frames.push_back(screen); });
    run.run(4500);
    // The plan of the slide in motion, then its frames, until the next slide's change.
    std::vector<Traced> plan, moves;
    std::vector<std::vector<Traced>> slides;
    for (const auto& line : run.trace) {
      const Traced t = parse(line);
      if (t.event == "motion-start") slides.push_back({t});
      if (t.event == "motion" && !slides.empty()) slides.back().push_back(t);
    }
    ASSERT_GE(slides.size(), 2u) << "stretch " << stretch;
    slides.pop_back();  // the last one is cut short by the end of the run
    for (const auto& slide : slides) {
      const Traced& start = slide.front();
      ASSERT_EQ(start.values.size(), 9u);
      const double ms = start.values[0];
      Motion m;
      m.start = {start.values[1], start.values[2], start.values[3], start.values[4]};
      m.end = {start.values[5], start.values[6], start.values[7], start.values[8]};
      m.still = false;
      EXPECT_NE(m.start, m.end);
      // A frame every 1/60 s of the slide's 2 seconds; the last one shows the motion's end.
      ASSERT_EQ(slide.size(), 1u + 120u) << "stretch " << stretch;
      EXPECT_EQ(slide.back().values, (std::vector<double>{m.end.x, m.end.y, m.end.width, m.end.height}));
      SourceRect before = m.start, idealBefore = m.start;
      for (std::size_t i = 1; i < slide.size(); ++i) {
        const Traced& f = slide[i];
        ASSERT_EQ(f.values.size(), 4u);
        const double t = std::min(1.0, motionFrameAt(f.ms - start.ms) * (1000.0 / 60) / ms);
        const SourceRect ideal = motionAt(m, t);
        const SourceRect w{f.values[0], f.values[1], f.values[2], f.values[3]};
        // Steps on the screen, in screen pixels.
        const double px = 320 / w.width;
        EXPECT_NEAR((w.x - before.x) * px, (ideal.x - idealBefore.x) * px, 0.05) << i;
        EXPECT_NEAR((w.y - before.y) * px, (ideal.y - idealBefore.y) * px, 0.05) << i;
        EXPECT_NEAR((w.width - before.width) * px, (ideal.width - idealBefore.width) * px, 0.05) << i;
        before = w;
        idealBefore = ideal;
      }
    }
    ASSERT_GE(frames.size(), 240u);
    int alike = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) alike += frames[i] == frames[i - 1] ? 1 : 0;
    EXPECT_EQ(alike, 0) << "stretch " << stretch;
  }
}

TEST(PanZoomShow, FramesKeepToTheGridWhenDrawingTakesTime) {
  // Each frame's drawing costs simulated time. The frame timer counts down from after the
  // draw to the next grid time, so every grid frame is shown, each the draw's time after its
  // own moment: no drift, no tick wasted on a frame already shown, no double gap.
  for (const int drawMs : {3, 12}) {
    MovingRun run(texturedShow(2, 0));
    ASSERT_TRUE(run.loaded);
    run.player->screen().startRecording(
        false, [&](int, const Bitmap32&, const std::vector<Rect>&) { run.player->clock().sleep(drawMs); });
    run.run(4500);
    std::vector<std::vector<Traced>> slides;
    for (const auto& line : run.trace) {
      const Traced t = parse(line);
      if (t.event == "motion-start") slides.push_back({t});
      if (t.event == "motion" && !slides.empty()) slides.back().push_back(t);
    }
    ASSERT_GE(slides.size(), 2u) << drawMs;
    slides.pop_back();  // cut short by the end of the run
    for (const auto& slide : slides) {
      ASSERT_EQ(slide.size(), 1u + 120u) << drawMs;
      for (std::size_t k = 1; k < slide.size(); ++k)
        ASSERT_EQ(slide[k].ms - slide.front().ms, motionFrameDue(std::int64_t(k)) + drawMs)
            << "frame " << k << ", drawn in " << drawMs << " ms";
    }
  }
}

TEST(PanZoomShow, TransitionsJoinTheMotionWithoutAJump) {
  MovingRun run(texturedShow(3, 0));
  ASSERT_TRUE(run.loaded);
  std::vector<Bitmap32> frames;
  run.player->screen().startRecording(
      false, [&](int, const Bitmap32& screen, const std::vector<Rect>&) { frames.push_back(screen); });
  std::vector<std::size_t> movesFrom;  // frames recorded when each slide's motion started
  std::vector<Bitmap32> atChange;      // the screen as each next transition starts
  std::vector<double> planEnd;
  std::vector<std::vector<double>> endsAtChange;
  std::vector<double> lastWindow;
  auto keep = run.player->traceLine;
  run.player->traceLine = [&](const std::string& line) {
    const Traced t = parse(line);
    if (t.event == "motion-start") {
      movesFrom.push_back(frames.size());
      planEnd.assign(t.values.begin() + 5, t.values.end());
    }
    if (t.event == "motion") lastWindow = t.values;
    if (t.event == "transition") {
      atChange.push_back(run.player->screenPicture());
      EXPECT_TRUE(!frames.empty() && atChange.back() == frames.back()) << "starts from the last frame shown";
      endsAtChange.push_back(lastWindow);
      EXPECT_EQ(lastWindow, planEnd) << "the last frame shown is the motion's end";
    }
    keep(line);
  };
  run.run(6500);
  ASSERT_GE(movesFrom.size(), 3u);
  ASSERT_GE(atChange.size(), 2u);
  ASSERT_GE(run.screens.size(), 3u);
  for (std::size_t s = 0; s < 2; ++s) {
    // The slide came up on its motion's first frame: the motion frame a 60th of a second
    // later has hardly moved (eased), while the motion's end is far from it.
    ASSERT_LT(movesFrom[s], frames.size());
    EXPECT_LT(difference(run.screens[s], frames[movesFrom[s]]).mean, 0.5) << "slide " << s;
    EXPECT_GT(difference(run.screens[s], atChange[s]).mean, 10) << "slide " << s;
  }
}

TEST(PanZoomShow, StillItemsStayStill) {
  struct Case {
    const char* what;
    std::function<void(PackageWriter&)> make;
  };
  const Case cases[] = {
      {"centred", [](PackageWriter& w) { w.Items[0].Record.ItemStretch = 2; }},
      {"at a random place", [](PackageWriter& w) { w.Items[0].Record.ItemStretch = 3; }},
      {"masked",
       [](PackageWriter& w) {
         w.Masks.push_back({0, solidBmp(64, 48, rgb(255, 255, 255)), true});
         w.Items[0].Record.MaskIndex = 0;
       }},
      {"too small to zoom", [](PackageWriter& w) { w.Items[0].Data = bmpOf(texturedPicture(160, 120)); }},
  };
  for (const Case& c : cases) {
    PackageWriter w = texturedShow(1, 0);
    c.make(w);
    MovingRun run(w);
    ASSERT_TRUE(run.loaded) << c.what;
    int frames = 0;
    run.player->screen().startRecording(false,
                                        [&](int, const Bitmap32&, const std::vector<Rect>&) { ++frames; });
    run.run(2500);
    ASSERT_FALSE(run.screens.empty()) << c.what;
    EXPECT_TRUE(run.events("motion").empty()) << c.what;
    EXPECT_EQ(frames, 0) << c.what;
    EXPECT_EQ(run.player->screenPicture(), run.screens.back()) << c.what;
  }
}

TEST(PanZoomShow, TheMirrorMonitorShowsTheMotionOfItsSlides) {
  HeadlessPlayerOptions o = MovingRun::defaults();
  o.monitors = 2;
  MovingRun run(texturedShow(2, 0), o);
  ASSERT_TRUE(run.loaded);
  int mainFrames = 0, mirrorFrames = 0;
  run.player->screen().startRecording(false,
                                      [&](int, const Bitmap32&, const std::vector<Rect>&) { ++mainFrames; });
  ASSERT_NE(run.player->mirror(), nullptr);
  run.player->mirror()->startRecording(
      false, [&](int, const Bitmap32&, const std::vector<Rect>&) { ++mirrorFrames; });
  run.run(4500);
  EXPECT_GE(run.events("motion-start").size(), 2u);
  EXPECT_GE(mainFrames, 120);
  EXPECT_GE(mirrorFrames, 120);
}

}  // namespace
}  // namespace show
