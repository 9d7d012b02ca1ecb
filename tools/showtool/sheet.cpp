// showtool sheet: one picture of every transition effect - for each, the frames at about a
// third and at two thirds of its run, labelled with its number and name - so a person can
// check the whole engine, or pick effects, at a glance.
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "Command.h"
#include "graphics/Bitmap32.h"
#include "platform/PictureReader.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "platform/qt/QtRuntime.h"
#include "transitions/EffectTable.h"
#include "transitions/TransitionEngine.h"

namespace showtool {
namespace {

// Plays each named effect from one picture to another on a headless surface, records the frames
// and paints two of them into a cell of one large QImage, which is saved at the end. Both pictures
// are first brought to the same frame size, whether generated or read from files. One engine and
// one loop serve all effects, while each effect gets a new surface, and its frames may be read
// only after the engine is idle. A cell's place follows from the effect's id, not from the order
// of the loop.
const char kHelp[] =
    "usage: showtool sheet --out SHEET.png [--size WxH] [--steps S] [--columns C]\n"
    "                      [--old A.png] [--new B.png]\n"
    "\n"
    "Runs all 116 transition effects on a small headless screen and writes one picture with a\n"
    "cell per effect: its frames at about a third and at two thirds of the run, side by side,\n"
    "under the effect's number and name.\n"
    "\n"
    "  --size WxH     size of one frame (default 160x120, about the panel's preview)\n"
    "  --steps S      step count of every run (default 32, as the panel's preview)\n"
    "  --columns C    cells per row (default 6)\n"
    "  --old, --new   pictures to change from and to (any readable format, scaled to WxH);\n"
    "                 by default two generated pictures that make the geometry plain\n"
    "  --out FILE     the sheet, PNG\n";

// The old picture: a cool blue ground with a light grid; the new one: warm diagonal bands
// with a dark ring around the centre. Uncovered parts, squeezed parts and blends all show.
show::Bitmap32 sheetOld(int w, int h) {
  show::Bitmap32 b(w, h);
  // A sixth of the shorter side, but at least 8 pixels: 160x120 gives 20, so lines fall at 0, 20,
  // 40 and so on. Between them green climbs from 60 at the top to 169 at the bottom, so rows can
  // be told apart.
  const int cell = std::max(8, std::min(w, h) / 6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool grid = x % cell == 0 || y % cell == 0;
      b.setPixel(x, y, grid ? show::rgb(200, 220, 255) : show::rgb(30, 60 + 110 * y / std::max(h, 1), 150));
    }
  return b;
}

show::Bitmap32 sheetNew(int w, int h) {
  show::Bitmap32 b(w, h);
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 3.0;
  // An eighth of the shorter side, at least 6: 160x120 gives 15. Pixel (10, 4) has sum 14 and lies
  // in band 0, (10, 5) has sum 15 and lies in band 1, the yellow one.
  const int band = std::max(6, std::min(w, h) / 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Measured from the pixel's middle, hence the 0.5, so the ring is symmetric about the
      // centre. At 160x120 its radius is 40, and it covers what lies less than about 6.7 pixels to
      // either side.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      show::Pixel p =
          ((x + y) / band) % 2 ? show::rgb(250, 200, 60) : show::rgb(230, 90 + 110 * x / std::max(w, 1), 40);
      if (std::fabs(d - r) < std::max(2.0, r / 6)) p = show::rgb(70, 20, 50);
      b.setPixel(x, y, p);
    }
  return b;
}

// Stretches the whole picture to exactly w x h without keeping its shape, because both ends of a
// transition must match the surface. On failure it has already printed the reason and out is
// untouched.
bool loadPicture(const std::string& path, int w, int h, show::Bitmap32& out) {
  auto pic = show::readPicture(path);
  if (!pic.ok()) {
    std::fprintf(stderr, "showtool sheet: %s: %s\n", path.c_str(), pic.error().c_str());
    return false;
  }
  out.setSize(w, h);
  show::copyRect(out, out.boundsRect(), pic.value(), pic.value().boundsRect());
  return true;
}

// The screen is drawn as opaque: the fades leave alpha below 255 in their frames, which a
// real screen ignores too.
QImage toImage(const show::Bitmap32& b) {
  // This QImage only borrows the bitmap's memory, with rows of 4 bytes a pixel and no padding;
  // copy() gives the result pixels of its own, so it may outlive the bitmap.
  return QImage(reinterpret_cast<const uchar*>(b.data()), b.width(), b.height(), b.width() * 4,
                QImage::Format_RGB32)
      .copy();
}

int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  int w = 160, h = 120, steps = 32, columns = 6;
  std::string oldPath, newPath, out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every option apart from help takes a value, so a last argument standing alone is an error
    // whatever its name.
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "showtool sheet: %s needs a value (see --help)\n", a.c_str());
      return 2;
    }
    const std::string& v = args[++i];
    bool good = true;
    if (a == "--size")
      good = parseSize(v, w, h) && w >= 8 && h >= 8 && w <= 1024 && h <= 1024;
    else if (a == "--steps")
      good = parseInt(v, steps) && steps >= 1 && steps <= 4096;
    else if (a == "--columns")
      good = parseInt(v, columns) && columns >= 1 && columns <= 116;
    else if (a == "--old")
      oldPath = v;
    else if (a == "--new")
      newPath = v;
    else if (a == "--out")
      out = v;
    else {
      std::fprintf(stderr, "showtool sheet: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
    if (!good) {
      std::fprintf(stderr, "showtool sheet: bad value for %s: %s\n", a.c_str(), v.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fputs("showtool sheet: --out is required (see --help)\n", stderr);
    return 2;
  }
  // Has to precede the font and the painter below, as Qt cannot draw text without its GUI
  // application.
  if (!show::ensureQtGui()) {
    std::fputs("showtool sheet: no Qt GUI services for the text\n", stderr);
    return 1;
  }

  show::Bitmap32 oldPic, newPic;
  if (oldPath.empty())
    oldPic = sheetOld(w, h);
  else if (!loadPicture(oldPath, w, h, oldPic))
    return 1;
  if (newPath.empty())
    newPic = sheetNew(w, h);
  else if (!loadPicture(newPath, w, h, newPic))
    return 1;

  const int gap = 4, margin = 10;
  QFont font("DejaVu Sans");
  // The text grows with the frame but stays between 10 and 16 pixels: a height of 120 gives 13,
  // and so a label strip of 21.
  font.setPixelSize(std::clamp(h / 9, 10, 16));
  const int label = font.pixelSize() + 8;
  // With the default size a cell is 2 * 160 + 4 + 10 = 334 wide and 21 + 120 + 10 = 151 high. The
  // margin is counted at the right and bottom only; the sheet adds the left and top one once.
  const int cellW = 2 * w + gap + margin, cellH = label + h + margin;
  const int count = show::kEffectCount;
  // Rounds up so that a partly filled last row gets its space: 116 effects in 6 columns give 121 /
  // 6 = 20 rows.
  const int rows = (count + columns - 1) / columns;
  QImage sheet(margin + columns * cellW, margin + rows * cellH, QImage::Format_RGB32);
  sheet.fill(QColor(40, 40, 44));
  QPainter painter(&sheet);
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing);

  show::HeadlessMainLoop loop;
  show::RealClock clock;
  show::TransitionEngine engine(loop, clock);
  for (const show::EffectInfo& effect : show::namedEffects()) {
    // A new surface for each effect starts from the old picture and holds no frames of the effect
    // before.
    show::HeadlessSurface surface(w, h);
    surface.bitmap().assign(oldPic);
    surface.startRecording(true);
    engine.runTransition(surface, newPic, effect.id, 0, steps);
    // The frames are complete only after this returns; reading them sooner would give a wrong
    // count and wrong thirds.
    engine.waitIdle();
    const auto& frames = surface.frames();
    const int n = int(frames.size());
    // Frames at about a third and two thirds; an effect without frames shows its end twice.
    auto pick = [&](int num, int den) -> const show::Bitmap32& {
      if (n == 0) return surface.bitmap();
      // Rounds up to a frame number counted from 1, then subtracts 1 for the index. With 32 frames
      // one third gives 34 / 3 = 11, index 10, and two thirds 66 / 3 = 22, index 21; a single
      // frame is picked both times.
      return frames[std::size_t(std::clamp((n * num + den - 1) / den, 1, n) - 1)].picture;
    };

    // Ids count from 1. With 6 columns id 8 gives k = 7, so column 1 of row 1, at x 344 and y 161
    // for the default size.
    const int k = effect.id - 1;
    const int x0 = margin + (k % columns) * cellW, y0 = margin + (k / columns) * cellH;
    painter.setPen(QColor(235, 235, 235));
    const QString text =
        QString("%1  %2  (%3 frames)").arg(effect.id).arg(QString::fromLatin1(effect.name)).arg(n);
    // Cut to the width of the two frames, so a long name ends in dots instead of running into the
    // next cell.
    painter.drawText(QRect(x0, y0, 2 * w + gap, label - 2), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, 2 * w + gap));
    painter.drawImage(x0, y0 + label, toImage(pick(1, 3)));
    painter.drawImage(x0 + w + gap, y0 + label, toImage(pick(2, 3)));
  }
  // The painter has to let go of the image before it is saved.
  painter.end();
  if (!sheet.save(QString::fromStdString(out), "PNG")) {
    std::fprintf(stderr, "showtool sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d effects, %dx%d\n", out.c_str(), count, sheet.width(), sheet.height());
  return 0;
}

ShowtoolCommand reg("sheet", "write one picture showing every transition effect at a third and two thirds",
                    run);

}  // namespace
}  // namespace showtool
