// The pan and zoom's geometry: faces stay in frame, the window keeps the screen's shape,
// never gets sharper than the picture holds, and the same request gives the same motion.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "player/MotionPlan.h"

namespace show {
namespace {

constexpr int kFrames = 48;  // sampled frames per motion

struct Grown {
  double x0, y0, x1, y1;
};

// A face as the planner keeps it: grown by 15 % about its centre, clipped to the picture.
Grown grown(const FaceBox& f, const MotionRequest& r) {
  const double cx = f.x + f.width / 2, cy = f.y + f.height / 2;
  return {std::max(0.0, cx - f.width * 0.575), std::max(0.0, cy - f.height * 0.575),
          std::min(double(r.pictureWidth), cx + f.width * 0.575),
          std::min(double(r.pictureHeight), cy + f.height * 0.575)};
}

bool inside(const Grown& g, const SourceRect& w) {
  constexpr double eps = 1e-6;
  return w.x <= g.x0 + eps && w.y <= g.y0 + eps && w.x + w.width >= g.x1 - eps &&
         w.y + w.height >= g.y1 - eps;
}

MotionRequest randomRequest(std::mt19937& rng) {
  static constexpr int kScreens[][2] = {{1920, 1080}, {1920, 1200}, {1024, 768}, {1080, 1920}};
  std::uniform_real_distribution<double> unit(0, 1);
  MotionRequest r;
  const auto& screen = kScreens[rng() % 4];
  r.screenWidth = screen[0];
  r.screenHeight = screen[1];
  // Shapes from tall strips to long panoramas, sizes from thumbnails to 40 MP.
  const double aspect = std::exp(std::log(0.2) + unit(rng) * std::log(6.0 / 0.2));
  const double area = std::exp(std::log(2e4) + unit(rng) * std::log(4e7 / 2e4));
  r.pictureWidth = std::max(1, int(std::sqrt(area * aspect)));
  r.pictureHeight = std::max(1, int(std::sqrt(area / aspect)));
  r.largestZoomPercent = 100 + int(rng() % 51);
  r.speed = 1 + int(rng() % 10);
  r.seconds = 1 + unit(rng) * 14;
  r.seed = rng();
  const int faces = int(rng() % 5);
  for (int i = 0; i < faces; ++i) {
    const double side = std::max(r.pictureWidth, r.pictureHeight) * (0.02 + unit(rng) * 0.3);
    // Anywhere, edges and corners included, sometimes partly outside the picture.
    r.faces.push_back(
        {unit(rng) * r.pictureWidth - side / 4, unit(rng) * r.pictureHeight - side / 4, side, side * 1.2});
  }
  return r;
}

TEST(MotionPlan, FacesStayInFrameOverRandomCases) {
  std::mt19937 rng(20261218);
  int panoramas = 0, moving = 0;
  for (int c = 0; c < 10000; ++c) {
    const MotionRequest r = randomRequest(rng);
    const Motion m = planMotion(r);
    SCOPED_TRACE(testing::Message() << "case " << c << ": picture " << r.pictureWidth << "x"
                                    << r.pictureHeight << " screen " << r.screenWidth << "x" << r.screenHeight
                                    << " faces " << r.faces.size());
    moving += !m.still;
    const bool panorama = scansAsPanorama(r);
    panoramas += panorama;
    const double aspect = double(r.screenWidth) / r.screenHeight;
    const double startScale = r.screenWidth / m.start.width, endScale = r.screenWidth / m.end.width;
    const double sharpest = std::max({1.25, startScale, endScale}) + 1e-9;
    std::vector<int> seen(r.faces.size(), 0);
    for (int i = 0; i <= kFrames; ++i) {
      const SourceRect w = motionAt(m, double(i) / kFrames);
      ASSERT_GT(w.width, 0);
      ASSERT_NEAR(w.width / w.height, aspect, 1e-9 * aspect);
      // Never closer than 1.25 screen pixels per picture pixel, unless the whole picture
      // is already shown larger than that (then it does not zoom in at all).
      const double scale = r.screenWidth / w.width;
      ASSERT_LE(scale, sharpest);
      if (std::max(startScale, endScale) > 1.25 + 1e-9) {
        ASSERT_NEAR(m.start.width, m.end.width, 1e-9 * m.start.width);
      }
      for (std::size_t f = 0; f < r.faces.size(); ++f) {
        const Grown g = grown(r.faces[f], r);
        if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
        if (inside(g, w)) {
          ++seen[f];
        } else {
          ASSERT_TRUE(panorama) << "face " << f << " cut at frame " << i;
        }
      }
    }
    if (panorama) {
      for (std::size_t f = 0; f < r.faces.size(); ++f) {
        const Grown g = grown(r.faces[f], r);
        if (g.x1 > g.x0 && g.y1 > g.y0) {
          ASSERT_GE(seen[f] * 2, kFrames + 1) << "face " << f;
        }
      }
    }
    // The zoom between the ends stays within the largest zoom asked for.
    const double zoom = std::max(m.start.width, m.end.width) / std::min(m.start.width, m.end.width);
    if (!panorama) {
      ASSERT_LE(zoom, r.largestZoomPercent / 100.0 + 1e-9);
    }
  }
  // The cases cover what they claim to.
  EXPECT_GT(panoramas, 500);
  EXPECT_GT(moving, 4500);  // pictures too small to move (a third of the sizes here) stay still
}

MotionRequest request(int pw, int ph, int sw, int sh) {
  MotionRequest r;
  r.pictureWidth = pw;
  r.pictureHeight = ph;
  r.screenWidth = sw;
  r.screenHeight = sh;
  r.seconds = 8;
  return r;
}

bool coversScreen(const SourceRect& w, const MotionRequest& r) {
  return w.x >= -1e-9 && w.y >= -1e-9 && w.x + w.width <= r.pictureWidth + 1e-9 &&
         w.y + w.height <= r.pictureHeight + 1e-9;
}

bool showsWhole(const SourceRect& w, const MotionRequest& r) {
  return w.x <= 1e-9 && w.y <= 1e-9 && w.x + w.width >= r.pictureWidth - 1e-9 &&
         w.y + w.height >= r.pictureHeight - 1e-9;
}

TEST(MotionPlan, FramingByShape) {
  for (std::uint32_t seed = 0; seed < 8; ++seed) {
    SCOPED_TRACE(seed);
    // A 3:2 photo on a 16:9 screen fills it, cropped, all the way.
    MotionRequest photo = request(6000, 4000, 1920, 1080);
    photo.seed = seed;
    const Motion p = planMotion(photo);
    EXPECT_FALSE(p.still);
    for (int i = 0; i <= 10; ++i) EXPECT_TRUE(coversScreen(motionAt(p, i / 10.0), photo));
    // A portrait on a landscape screen shows whole at one end.
    MotionRequest portrait = request(3000, 4000, 1920, 1080);
    portrait.seed = seed;
    const Motion q = planMotion(portrait);
    EXPECT_FALSE(q.still);
    EXPECT_NE(showsWhole(q.start, portrait), showsWhole(q.end, portrait));
    // And the reverse.
    MotionRequest landscape = request(4000, 3000, 1080, 1920);
    landscape.seed = seed;
    const Motion l = planMotion(landscape);
    EXPECT_NE(showsWhole(l.start, landscape), showsWhole(l.end, landscape));
    // A panorama is scanned end to end at the screen's full height.
    MotionRequest wide = request(12000, 2000, 1920, 1080);
    wide.seed = seed;
    ASSERT_TRUE(scansAsPanorama(wide));
    const Motion w = planMotion(wide);
    EXPECT_DOUBLE_EQ(w.start.height, 2000);
    EXPECT_DOUBLE_EQ(w.end.height, 2000);
    EXPECT_DOUBLE_EQ(std::min(w.start.x, w.end.x), 0);
    EXPECT_DOUBLE_EQ(std::max(w.start.x, w.end.x) + w.start.width, 12000);
  }
}

TEST(MotionPlan, SmallPicturesZoomLessOrNotAtAll) {
  struct Case {
    int pw, ph;
    double mostZoom;  // between the two ends
  };
  const Case cases[] = {
      {4000, 2250, 1.25},               // plenty of pixels: the whole largest zoom
      {1920, 1080, 1.25},               // one picture pixel per screen pixel at rest: still room
      {1760, 990, 1.1},                 // room for 1.146 before going soft: a gentle 1.1
      {1600, 900, 1600 * 1.25 / 1920},  // room for 1.04 only: that much
      {1000, 563, 1.0},                 // already enlarged: stays still
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pw);
    MotionRequest r = request(c.pw, c.ph, 1920, 1080);
    r.speed = 10;
    const Motion m = planMotion(r);
    const double zoom = std::max(m.start.width, m.end.width) / std::min(m.start.width, m.end.width);
    EXPECT_NEAR(zoom, c.mostZoom, 1e-9);
    EXPECT_EQ(m.still, c.mostZoom == 1.0);
  }
}

TEST(MotionPlan, FacesWinOverFillingTheScreen) {
  // A 4:3 photo on a 16:9 screen would be cropped top and bottom; two people standing at
  // its top and bottom edges make it show whole in height instead.
  MotionRequest r = request(4000, 3000, 1920, 1080);
  r.faces = {{1000, 0, 400, 500}, {2600, 2500, 400, 500}};
  for (std::uint32_t seed = 0; seed < 4; ++seed) {
    r.seed = seed;
    const Motion m = planMotion(r);
    EXPECT_GE(std::min(m.start.height, m.end.height), 3000 - 1e-9);
  }
}

TEST(MotionPlan, SameRequestSameMotionAndSpeedScalesTravel) {
  MotionRequest r = request(6000, 4000, 1920, 1080);
  r.faces = {{4200, 700, 300, 380}};
  r.seed = 7;
  EXPECT_EQ(planMotion(r).start, planMotion(r).start);
  EXPECT_EQ(planMotion(r).end, planMotion(r).end);
  auto travel = [&](int speed) {
    MotionRequest s = r;
    s.speed = speed;
    const Motion m = planMotion(s);
    return std::abs(std::log(m.end.width / m.start.width)) +
           std::hypot(m.end.x - m.start.x, m.end.y - m.start.y) / 6000;
  };
  EXPECT_LT(travel(1), travel(5));
  EXPECT_LE(travel(5), travel(10));
}

TEST(MotionPlan, MotionAtEndsAndEasing) {
  Motion m;
  m.start = {0, 0, 1600, 900};
  m.end = {300, 100, 1280, 720};
  m.still = false;
  EXPECT_EQ(motionAt(m, 0), m.start);
  const SourceRect end = motionAt(m, 1);
  EXPECT_NEAR(end.x, 300, 1e-9);
  EXPECT_NEAR(end.width, 1280, 1e-9);
  // Eased: the first and last hundredths move far less than the middle one.
  const double early = motionAt(m, 0.01).width - motionAt(m, 0).width;
  const double middle = motionAt(m, 0.505).width - motionAt(m, 0.495).width;
  EXPECT_LT(std::abs(early) * 10, std::abs(middle));
  // Zoom in log space: the middle of the motion is the geometric mean of the sizes.
  EXPECT_NEAR(motionAt(m, 0.5).width, std::sqrt(1600.0 * 1280.0), 1e-9);
}

TEST(MotionPlan, SalientCornerDrawsTheWindow) {
  // A flat grey picture with a bright, detailed patch in its lower right: without faces,
  // the close end of the motion goes that way.
  Bitmap32 reduced(160, 90);
  reduced.clear(0xff808080);
  for (int y = 60; y < 85; ++y)
    for (int x = 120; x < 155; ++x) reduced.setPixel(x, y, ((x + y) & 1) ? 0xffffff00 : 0xff2000ff);
  MotionRequest r = request(4800, 2700, 1920, 1080);
  r.reduced = &reduced;
  r.speed = 10;
  const Motion m = planMotion(r);
  const SourceRect close = m.start.width < m.end.width ? m.start : m.end;
  EXPECT_GT(close.x + close.width / 2, 2400 + 100);
  EXPECT_GT(close.y + close.height / 2, 1350 + 50);
}

}  // namespace
}  // namespace show
