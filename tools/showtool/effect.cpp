// showtool effect: runs one transition of the real engine (worker thread, presentations
// through the synchronous main-thread call) onto a headless surface and writes every frame.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Command.h"
#include "graphics/Bitmap32.h"
#include "platform/PictureReader.h"
#include "platform/PictureWriter.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "platform/qt/QtRuntime.h"
#include "transitions/EffectTable.h"
#include "transitions/TransitionEngine.h"

namespace showtool {
namespace {

// Parses the options, prepares an old and a new picture of equal size, lets the transition engine
// play one effect between them on an in-memory screen, and saves what appears there as PNG files.
// The recording callback ties the parts together: it writes each frame it is given, notes its
// number, and raises the engine's abort flag on a write error or once the requested count is
// reached. The callback therefore has to be installed before the transition starts, and run looks
// at the outcome only after waitIdle returns.
const char kHelp[] =
    "usage: showtool effect --effect N --steps S --size WxH [--old A.png] [--new B.png]\n"
    "                       [--frame-time MS] [--abort-after K] --out DIR\n"
    "\n"
    "Runs transition effect N (0 = instant copy, 1..116 as the configuration panel lists\n"
    "them; any other number picks one at random) with S steps on a W x H headless screen\n"
    "that starts out showing the old picture, and writes DIR/frame_0001.png, ... one file per\n"
    "frame, then DIR/final.png after the final full copy. Prints the number of frames.\n"
    "\n"
    "A frame ends each time the effect waits for its frame time and when the effect ends; it\n"
    "is written only if something was presented since the previous frame.\n"
    "\n"
    "  --old, --new      pictures (any readable format), scaled to W x H when their size\n"
    "                    differs; by default two clearly different generated pictures\n"
    "  --frame-time MS   minimum frame duration (default 0: as fast as possible)\n"
    "  --abort-after K   sets the abort flag once K frames have been written\n"
    "  --out DIR         created when missing\n";

// Generated pictures: the old one cool blue with a fine grid, the new one warm with bold
// diagonal stripes and a dark disc, so every effect's geometry is plain to see.
show::Bitmap32 generatedOld(int w, int h) {
  show::Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Grid lines are one pixel wide and fall on columns and rows 0, 32, 64 and so on, so the top
      // and left edges are lines too.
      const bool grid = x % 32 == 0 || y % 32 == 0;
      // Between the lines, green grows downwards from 40 to just under 160: with h = 100, row 50
      // gives 40 + 6000 / 100 = 100.
      b.setPixel(x, y, grid ? show::rgb(230, 240, 255) : show::rgb(20, 40 + 120 * y / std::max(h, 1), 160));
    }
  return b;
}

show::Bitmap32 generatedNew(int w, int h) {
  show::Bitmap32 b(w, h);
  // The radius is a quarter of the shorter side, so 640 x 480 gets a centred disc 240 pixels
  // across.
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 4.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Adding 0.5 measures from the pixel's centre, which keeps the disc symmetric: for w = 4, dx
      // runs -1.5, -0.5, 0.5, 1.5.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Pixels with equal x + y share a stripe 24 sums wide: 0 to 23 is the gradient, 24 to 47 the
      // solid yellow, then the gradient again.
      show::Pixel p =
          ((x + y) / 24) % 2 ? show::rgb(250, 190, 40) : show::rgb(220, 70 + 100 * x / std::max(w, 1), 30);
      // Has to follow the stripe colour, since the disc overrides it. Comparing squares avoids a
      // square root.
      if (dx * dx + dy * dy < r * r) p = show::rgb(60, 20, 40);
      b.setPixel(x, y, p);
    }
  return b;
}

// Prints its own message on failure and leaves out untouched, so the caller only has to return an
// exit status.
bool loadPicture(const std::string& path, int w, int h, show::Bitmap32& out) {
  auto pic = show::readPicture(path);
  if (!pic.ok()) {
    std::fprintf(stderr, "showtool effect: %s: %s\n", path.c_str(), pic.error().c_str());
    return false;
  }
  // The size has to be set first, because the copy takes its destination rectangle from out.
  // Mapping the whole source onto that whole rectangle does the scaling, without keeping the
  // aspect ratio.
  out.setSize(w, h);
  show::copyRect(out, out.boundsRect(), pic.value(), pic.value().boundsRect());
  return true;
}

// Returns 2 for a wrong command line and 1 when a picture, the directory or a PNG fails; only a
// complete run prints the frame count and returns 0.
int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  int effect = -1, steps = 0, w = 0, h = 0, frameTime = 0, abortAfter = 0;
  // Separate flags are needed because any integer, -1 included, is a valid effect number, so the
  // value can't tell whether the option was given.
  bool haveEffect = false, haveSteps = false, haveSize = false;
  std::string oldPath, newPath, outDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every option takes a value, so the loop consumes arguments in pairs and a lone last one is
    // an error, even when its name is unknown.
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "showtool effect: %s needs a value (see --help)\n", a.c_str());
      return 2;
    }
    const std::string& v = args[++i];
    bool good = true;
    if (a == "--effect")
      good = haveEffect = parseInt(v, effect);
    else if (a == "--steps")
      good = haveSteps = parseInt(v, steps) && steps >= 1;
    else if (a == "--size")
      good = haveSize = parseSize(v, w, h) && w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
    else if (a == "--frame-time")
      good = parseInt(v, frameTime) && frameTime >= 0;
    else if (a == "--abort-after")
      good = parseInt(v, abortAfter) && abortAfter >= 1;
    else if (a == "--old")
      oldPath = v;
    else if (a == "--new")
      newPath = v;
    else if (a == "--out")
      outDir = v;
    else {
      std::fprintf(stderr, "showtool effect: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
    if (!good) {
      std::fprintf(stderr, "showtool effect: bad value for %s: %s\n", a.c_str(), v.c_str());
      return 2;
    }
  }
  if (!haveEffect || !haveSteps || !haveSize || outDir.empty()) {
    std::fputs("showtool effect: --effect, --steps, --size and --out are required (see --help)\n", stderr);
    return 2;
  }

  show::ensureQtGui();
  show::Bitmap32 oldPic, newPic;
  if (oldPath.empty())
    oldPic = generatedOld(w, h);
  else if (!loadPicture(oldPath, w, h, oldPic))
    return 1;
  if (newPath.empty())
    newPic = generatedNew(w, h);
  else if (!loadPicture(newPath, w, h, newPic))
    return 1;

  std::error_code ec;
  // The error code is not consulted: the directory test that follows decides, which accepts an
  // existing directory and rejects a path that names a plain file.
  std::filesystem::create_directories(outDir, ec);
  if (!std::filesystem::is_directory(outDir)) {
    std::fprintf(stderr, "showtool effect: cannot create %s\n", outDir.c_str());
    return 1;
  }
  const std::filesystem::path dir(outDir);

  // Locals are destroyed in reverse order, so the engine goes before the loop and the clock it was
  // built with.
  show::HeadlessMainLoop loop;
  show::RealClock clock;
  show::TransitionEngine engine(loop, clock);
  show::HeadlessSurface surface(w, h);
  surface.bitmap().assign(oldPic);

  int written = 0;
  std::string failure;
  surface.startRecording(false, [&](int frame, const show::Bitmap32& screen, const std::vector<show::Rect>&) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", frame);
    // Only the first error is kept, as that is the one reported at the end. The abort flag asks
    // the engine to stop rather than play on without output.
    if (auto st = show::writePng(screen, (dir / name).string()); !st.ok() && failure.empty()) {
      failure = st.error();
      engine.transAbort = true;
    }
    written = frame;
    // Zero means no limit. With --abort-after 3 the flag goes up while frame 3 is handled, after
    // its file was written.
    if (abortAfter > 0 && written >= abortAfter) engine.transAbort = true;
  });
  engine.runTransition(surface, newPic, effect, frameTime, steps);
  // The callback refers to locals of this function, so they have to stay alive, and the results
  // unread, until the engine is idle.
  engine.waitIdle();
  if (!failure.empty()) {
    std::fprintf(stderr, "showtool effect: %s\n", failure.c_str());
    return 1;
  }
  // Taken from the surface and not from newPic, so the file shows what the effect really left on
  // the screen. It is not part of the printed count.
  if (auto st = show::writePng(surface.bitmap(), (dir / "final.png").string()); !st.ok()) {
    std::fprintf(stderr, "showtool effect: %s\n", st.error().c_str());
    return 1;
  }
  std::printf("%d\n", written);
  return 0;
}

// Constructing this object passes the name, summary and handler on. The unnamed namespace lets
// each command file have its own run, kHelp and reg.
ShowtoolCommand reg("effect", "run one transition effect headless and write its frames as PNG files", run);

}  // namespace
}  // namespace showtool
