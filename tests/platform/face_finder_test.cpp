// The face finder on pictures without faces (here), and end to end on real photos with
// labelled faces when SHOW_FACE_PHOTOS names a folder prepared by scripts/check-faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/PictureReader.h"
#include "player/MotionPlan.h"

#ifdef SHOW_HAVE_FACE_FINDER
#include <dlib/assert.h>
#include <dlib/test_for_odr_violations.h>
#undef DLIB_USE_BLAS
#undef DLIB_USE_LAPACK
#include <dlib/image_processing/frontal_face_detector.h>

#include "platform/faces/DlibFaceFinder.h"
#include "platform/faces/FrontalFaceModel.h"

namespace show {
namespace {

TEST(DlibFaceFinder, FindsNothingOnFaceFreePictures) {
  // A fixed seed makes the noise picture the same on each run, so a failure can be repeated. The
  // generator is passed by reference, so it moves on with each pixel painted.
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    Pixel (*paint)(int x, int y, std::mt19937& rng);
  };
  const Case cases[] = {
      {"flat", [](int, int, std::mt19937&) -> Pixel { return 0xff406080; }},
      {"gradient",
       [](int x, int y, std::mt19937&) -> Pixel { return 0xff000000 | Pixel(x / 8) << 16 | Pixel(y / 8); }},
      {"noise", [](int, int, std::mt19937& r) -> Pixel { return 0xff000000 | (r() & 0xffffff); }},
      {"checker",
       [](int x, int y, std::mt19937&) -> Pixel {
         // Squares are 37 pixels wide: at y = 0, x = 36 gives 0 + 0 and black, while x = 37 gives
         // 1 + 0 and white.
         return ((x / 37 + y / 37) & 1) ? 0xffffffff : 0xff000000;
       }},
  };
  DlibFaceFinder finder;
  (void)finder.find(Bitmap32(8, 8), 0);  // the detector is built
  for (const Case& c : cases) {
    Bitmap32 picture(1024, 768);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, c.paint(x, y, rng));
    // The search at twice the size is slow under the sanitizers: the textured case only.
    const bool noise = c.name == std::string("noise");
    // Budget 0 lets the upsampled search run and 1 makes the finder skip it, as the tight budget
    // test below checks.
    EXPECT_TRUE(finder.find(picture, noise ? 0 : 1).empty()) << c.name;
  }
  EXPECT_TRUE(finder.find(Bitmap32(), 0).empty());
  EXPECT_TRUE(finder.find(Bitmap32(1, 1), 0).empty());
}

TEST(DlibFaceFinder, TheBuiltInModelIsDlibsOwnDetector) {
  // The bytes made at build time are what dlib's packed model unpacks to, so the detector
  // loaded from them is dlib's.
  const std::string dlibs = dlib::get_serialized_frontal_faces();
  // The sizes must match before the bytes are compared: memcmp reads dlibs.size() bytes from both
  // sides and would run past a shorter built-in array.
  ASSERT_EQ(kFrontalFaceModelSize, dlibs.size());
  EXPECT_EQ(std::memcmp(kFrontalFaceModel, dlibs.data(), dlibs.size()), 0);
}

TEST(DlibFaceFinder, ATightBudgetSkipsTheUpsampledSearch) {
  Bitmap32 picture(640, 480, 0xff808080);
  DlibFaceFinder finder;
  (void)finder.find(picture, 1);
  // The timing describes the latest find, so it is read before the next call replaces it.
  EXPECT_EQ(finder.lastTiming().upsampledMs, 0);
  (void)finder.find(picture, 0);
  EXPECT_GT(finder.lastTiming().upsampledMs, 0);
}

struct Labelled {
  std::string file;
  std::vector<FaceBox> faces;
};

// labels.txt: one picture a line, its file then its faces as x,y,w,h in its own pixels.
std::vector<Labelled> readLabels(const std::string& folder) {
  std::vector<Labelled> out;
  std::ifstream in(folder + "/labels.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    // Words are split at whitespace, so a file name can't contain spaces. A line with only a name
    // gives an empty face list, which the photo test takes as a picture without faces.
    Labelled l;
    words >> l.file;
    l.file = folder + "/" + l.file;
    std::string box;
    while (words >> box) {
      FaceBox f;
      char comma = 0;
      std::istringstream b(box);
      b >> f.x >> comma >> f.y >> comma >> f.width >> comma >> f.height;
      l.faces.push_back(f);
    }
    out.push_back(l);
  }
  return out;
}

// Samples the motion at 61 evenly spaced moments, both ends included, and fails at the first where
// the box isn't wholly inside the window. A window from x = 100 with width 800 ends at 900, so a
// face from 850 with width 60 ends at 910 and is lost. The 1e-6 slack absorbs rounding when edges
// touch.
bool visibleThroughout(const Motion& m, const FaceBox& f) {
  for (int i = 0; i <= 60; ++i) {
    const SourceRect w = motionAt(m, i / 60.0);
    if (w.x > f.x + 1e-6 || w.y > f.y + 1e-6 || w.x + w.width < f.x + f.width - 1e-6 ||
        w.y + w.height < f.y + f.height - 1e-6)
      return false;
  }
  return true;
}

TEST(DlibFaceFinder, KeepsRealFacesInFrame) {
  const char* folder = std::getenv("SHOW_FACE_PHOTOS");
  if (!folder) GTEST_SKIP() << "SHOW_FACE_PHOTOS is not set: scripts/check-faces runs this";
  const std::vector<Labelled> photos = readLabels(folder);
  // Also keeps the per-photo averages at the end from dividing by zero.
  ASSERT_FALSE(photos.empty());
  static constexpr int kScreens[][2] = {{1920, 1080}, {1920, 1200}, {1024, 768}, {1080, 1920}};
  DlibFaceFinder finder;
  int counted = 0, kept = 0, keptBlind = 0, photosWithFaces = 0;
  double searchMs = 0, upsampledMs = 0;
  for (const Labelled& photo : photos) {
    Result<Bitmap32> picture = readPicture(photo.file);
    ASSERT_TRUE(picture.ok()) << photo.file;
    const Bitmap32& p = picture.value();
    const std::vector<FaceBox> found = finder.find(p, 0);
    searchMs += finder.lastTiming().searchMs;
    upsampledMs += finder.lastTiming().upsampledMs;
    std::ostringstream seen;
    for (const FaceBox& f : found)
      seen << " " << int(f.x) << "," << int(f.y) << "," << int(f.width) << "," << int(f.height);
    std::printf("%s %dx%d found%s\n", photo.file.c_str(), p.width(), p.height(), seen.str().c_str());
    if (photo.faces.empty()) {
      EXPECT_TRUE(found.empty()) << "a face on a face-free picture: " << photo.file;
      continue;
    }
    ++photosWithFaces;
    const double longSide = std::max(p.width(), p.height());
    for (const auto& screen : kScreens) {
      for (std::uint32_t seed = 0; seed < 4; ++seed) {
        MotionRequest r;
        r.pictureWidth = p.width();
        r.pictureHeight = p.height();
        r.screenWidth = screen[0];
        r.screenHeight = screen[1];
        r.seconds = 8;
        r.seed = seed;
        // The plan gets the faces the finder found, but is judged below against the labelled ones,
        // so a missed face can lower the score.
        r.faces = found;
        const Motion withFaces = planMotion(r);
        // Seed and screen stay the same, so only the missing faces can make this plan differ from
        // the one above.
        r.faces.clear();
        const Motion blind = planMotion(r);
        const bool panorama = scansAsPanorama(r);
        for (const FaceBox& f : photo.faces) {
          // In a photo 4000 pixels on its long side, a face whose larger side is under 200 is left
          // out.
          if (panorama || std::max(f.width, f.height) < 0.05 * longSide) continue;
          // A face counts once per screen and seed, so up to 16 times per photo.
          ++counted;
          kept += visibleThroughout(withFaces, f);
          keptBlind += visibleThroughout(blind, f);
        }
      }
    }
  }
  ASSERT_GE(photosWithFaces, 8);
  ASSERT_GT(counted, 0);
  std::printf("faces of 5 %% or more kept in frame: %d of %d (%.1f %%); without faces: %.1f %%\n", kept,
              counted, 100.0 * kept / counted, 100.0 * keptBlind / counted);
  std::printf("search per photo: %.0f ms at %d px, %.0f ms upsampled 2x\n", searchMs / photos.size(),
              DlibFaceFinder::kReducedSide, upsampledMs / photos.size());
  // With 160 counted, at least 144 must be kept. The blind figure is only printed, for comparison.
  EXPECT_GE(kept, 0.9 * counted);
}

}  // namespace
}  // namespace show
#endif
