// showtool demo -o SHOW [--player PATH] [--assets DIR]
// The built-in demo show, made entirely by code: pictures painted with QPainter and saved
// in every picture format the player reads, a mask, a background picture over a gradient,
// two synthesised melodies, captions in every position, the texts and a choice of effects
// from every family. The same run always gives the same show.
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Command.h"
#include "graphics/BmpWriter.h"
#include "package/PackageWriter.h"
#include "platform/PictureWriter.h"
#include "platform/qt/QtRuntime.h"

namespace showtool {
namespace {

namespace fs = std::filesystem;

// Goes to standard output when help is asked for, and to standard error with exit status 2 when
// the arguments are wrong.
const char kHelp[] =
    "usage: showtool demo -o SHOW [--player PATH] [--assets DIR]\n"
    "\n"
    "Writes SHOW: the player executable followed by the built-in demo show. Everything in\n"
    "it is generated: eight pictures (JPEG, PNG, GIF, BMP and TIFF, from 160 x 120 to\n"
    "3200 x 1800, landscape, portrait, square and panorama) with captions in every\n"
    "position and style, one mask, a gradient background with a background picture, two\n"
    "melodies (WAV), a preview picture, title, about text, website and effects from every\n"
    "family. The same run always gives the same show.\n"
    "\n"
    "  -o, --output SHOW   the show file to write (replaced)\n"
    "  --player PATH       the player executable (default: the saver built next to showtool)\n"
    "  --assets DIR        also keep the generated files in DIR (created if needed)\n";

[[noreturn]] void bad(const std::string& what) {
  throw std::runtime_error(what);
}

// 0x00BBGGRR, the package's colour layout, from a readable #RRGGBB.
constexpr uint32_t colorRef(uint32_t rrggbb) {
  // Red and blue change places and green stays: 0xF6A04D becomes 0x4DA0F6.
  return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// fromRgb ignores the top byte and gives an opaque colour, so the table's values need no alpha.
QColor Q(uint32_t rrggbb) {
  return QColor::fromRgb(rrggbb);
}

// ---- pictures --------------------------------------------------------------------------

enum class Motif { Sunrise, Rings, Stripes, Tiles, Waves, Petals, Skyline, Spotlight };

// The rows of kSlides fill this by position, so a field added or moved here must be added or moved
// in every row. paintSlide uses the size, colours and motif; buildDemo copies the caption and
// display fields into the slide's record.
struct Slide {
  const char* file;  // name with the extension that picks the format
  int width, height;
  // Colours are kept as #RRGGBB throughout the table; Q turns them into Qt colours for painting
  // and colorRef into the package's layout for the record.
  uint32_t top, bottom;  // sky gradient, #RRGGBB
  uint32_t accent;
  Motif motif;
  const char* title;
  // Caption as the record stores it.
  const char* caption;
  int captionPosition;
  uint32_t captionColor, captionBack;
  const char* captionFont;
  int captionStyle, captionSize;
  bool transparent, antialias, shadow;
  int itemStretch;  // -1: the user's setting
  // An index into the writer's Masks. buildDemo adds a single mask, so 0 is the one valid index.
  int maskIndex;    // -1: none
  int itemSeconds;  // 0: the show's
};

// One line each; the captions walk through every position and style.
const Slide kSlides[] = {
    {"01-sunrise.jpg",
     3200,
     1800,
     0x1B2A5E,
     0xF6A04D,
     0xFFE08A,
     Motif::Sunrise,
     "Sunrise",
     "Welcome to the demo show",
     5,
     0xFFFFFF,
     0x000000,
     "DejaVu Sans",
     2,
     28,
     true,
     true,
     true,
     -1,
     -1,
     0},
    {"02-rings.png",
     1600,
     1200,
     0x0E3B43,
     0x3FA796,
     0xF2E86D,
     Motif::Rings,
     "Rings",
     "PNG, 1600 x 1200, in a box at the top left",
     0,
     0x202020,
     0xE8F4F0,
     "DejaVu Serif",
     0,
     18,
     false,
     true,
     false,
     -1,
     -1,
     0},
    {"03-stripes.gif",
     800,
     600,
     0x5B2A86,
     0xE15A97,
     0xFFFFFF,
     Motif::Stripes,
     "Stripes",
     "GIF, 256 colours",
     1,
     0xFFF3B0,
     0x000000,
     "DejaVu Sans",
     4,
     22,
     true,
     false,
     true,
     -1,
     -1,
     0},
    {"04-tiles.bmp",
     900,
     900,
     0x233D4D,
     0xFE7F2D,
     0xFCCA46,
     Motif::Tiles,
     "Tiles",
     "A square BMP\nwith a caption\non three lines",
     2,
     0x000000,
     0xFCCA46,
     "DejaVu Sans Mono",
     2,
     16,
     false,
     true,
     false,
     -1,
     -1,
     0},
    {"05-waves.tif",
     1200,
     1600,
     0x03045E,
     0x48CAE4,
     0xCAF0F8,
     Motif::Waves,
     "Waves",
     "Portrait TIFF",
     3,
     0xCAF0F8,
     0x03045E,
     "DejaVu Serif",
     6,
     24,
     false,
     true,
     true,
     -1,
     -1,
     0},
    {"06-petals.jpg",
     160,
     120,
     0x2D6A4F,
     0x95D5B2,
     0xFFD6E0,
     Motif::Petals,
     "6",
     "A small picture at its own size, somewhere on the screen",
     4,
     0xFFFFFF,
     0x2D6A4F,
     "",
     1,
     14,
     false,
     false,
     false,
     3,
     -1,
     0},
    {"07-skyline.png",
     2400,
     800,
     0x0B0C2A,
     0x5E3C99,
     0xFFC857,
     Motif::Skyline,
     "Skyline",
     "Panorama, stretched to the whole screen",
     6,
     0xFFC857,
     0x000000,
     "DejaVu Sans",
     8,
     26,
     true,
     true,
     true,
     1,
     -1,
     0},
    {"08-spotlight.jpg",
     1280,
     720,
     0x3D0C02,
     0xC0392B,
     0xF9E79F,
     Motif::Spotlight,
     "Spotlight",
     "Seen through a mask",
     5,
     0xF9E79F,
     0x000000,
     "DejaVu Serif",
     3,
     24,
     true,
     true,
     true,
     -1,
     0,
     8},
};

// Deterministic pseudo-random numbers, so the show is the same on every run.
struct Lcg {
  // The whole state. paintSlide seeds it from the slide number, so a picture does not depend on
  // the slides painted before it.
  uint32_t s;
  double next() {
    // Unsigned arithmetic wraps at 2^32, which is the generator's modulus.
    s = s * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1. The low bits
    // are dropped because they repeat in short cycles in this kind of generator.
    return (s >> 8) / double(1 << 24);
  }
};

// Paints over the sky that paintSlide has filled in. Most measures are fractions of the width, the
// height or the shorter side m, so a motif follows the slide's size. An extra rnd.next() anywhere
// shifts the values after it and changes the rest of that picture.
void paintMotif(QPainter& p, const Slide& s, Lcg& rnd) {
  const double w = s.width, h = s.height, m = std::min(w, h);
  const QColor accent = Q(s.accent);
  p.setPen(Qt::NoPen);
  switch (s.motif) {
    case Motif::Sunrise: {
      QRadialGradient sun(w * 0.62, h * 0.62, m * 0.45);
      sun.setColorAt(0, QColor(255, 250, 210));
      sun.setColorAt(0.35, accent);
      sun.setColorAt(1, QColor(255, 200, 120, 0));
      // Fully transparent at the rim, so the disc melts into the sky without an edge.
      p.setBrush(sun);
      p.drawEllipse(QPointF(w * 0.62, h * 0.62), m * 0.45, m * 0.45);
      const QColor hills[] = {QColor(70, 40, 90), QColor(45, 30, 70), QColor(25, 20, 45)};
      // The hills run from back to front with base lines at 0.62, 0.72 and 0.82 of the height;
      // each darker layer covers the foot of the one before.
      for (int layer = 0; layer < 3; ++layer) {
        // Starts at the bottom left, follows the ridge through 25 points and comes down at the
        // bottom right; filling closes the outline along the bottom edge.
        QPainterPath path(QPointF(0, h));
        const double base = h * (0.62 + 0.1 * layer);
        for (int i = 0; i <= 24; ++i) {
          const double x = w * i / 24.0;
          path.lineTo(x, base - h * 0.08 * std::sin(i * 0.7 + layer * 2.1) - h * 0.05 * rnd.next());
        }
        path.lineTo(w, h);
        p.setBrush(hills[layer]);
        p.drawPath(path);
      }
      break;
    }
    case Motif::Rings:
      // Largest first, from 0.45 m down to 0.05 m, because a later disc lies over the earlier
      // ones. Odd discs take the accent, even ones a faint white.
      for (int i = 9; i >= 1; --i) {
        QColor c = i % 2 ? accent : QColor(255, 255, 255, 60);
        c.setAlpha(i % 2 ? 200 : 60);
        p.setBrush(c);
        p.drawEllipse(QPointF(w * 0.5, h * 0.5), m * 0.05 * i, m * 0.05 * i);
      }
      for (int i = 0; i < 14; ++i) {
        // The alpha runs from 40 to 119, as next() stays below 1.
        p.setBrush(QColor(255, 255, 255, 40 + int(80 * rnd.next())));
        const double r = m * (0.02 + 0.05 * rnd.next());
        p.drawEllipse(QPointF(w * rnd.next(), h * rnd.next()), r, r);
      }
      break;
    case Motif::Stripes:
      // The bands lean right by 0.6 of the height on their way down, so some must start left of
      // the picture to fill its lower left corner. At 800 x 600 they start 100 pixels apart, are
      // 50 wide and lean by 360.
      for (int i = -8; i < 16; ++i) {
        QPolygonF band;
        const double x = w * i / 8.0;
        band << QPointF(x, 0) << QPointF(x + w / 16, 0) << QPointF(x + w / 16 + h * 0.6, h)
             << QPointF(x + h * 0.6, h);
        // For a negative odd i the remainder is -1, which still counts as true, so the colours
        // keep alternating across zero.
        p.setBrush(i % 2 ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 50));
        p.drawPolygon(band);
      }
      break;
    case Motif::Tiles: {
      const int n = 6;
      // One cell size serves both directions, which suits a square slide: 900 x 900 gives cells of
      // 150 pixels, each holding a shape of 134 with 8 free on every side.
      const double cell = w / n;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          const double r = rnd.next();
          p.setBrush(r < 0.33 ? accent : r < 0.66 ? QColor(254, 127, 45) : QColor(35, 61, 77));
          // Makes every third diagonal a row of discs and the others rounded squares.
          if ((x + y) % 3 == 0)
            p.drawEllipse(QRectF(x * cell + 8, y * cell + 8, cell - 16, cell - 16));
          else
            p.drawRoundedRect(QRectF(x * cell + 8, y * cell + 8, cell - 16, cell - 16), 18, 18);
        }
      break;
    }
    case Motif::Waves:
      for (int i = 0; i < 9; ++i) {
        QPainterPath path(QPointF(0, h));
        // The nine crests start at 0.25 of the height and end at 0.93. Each layer is filled down
        // to the bottom edge and their alpha grows from 40 to 184, so the water gets denser
        // further down.
        const double base = h * (0.25 + 0.085 * i);
        for (int k = 0; k <= 60; ++k) {
          const double x = w * k / 60.0;
          path.lineTo(x, base + h * 0.025 * std::sin(k * 0.45 + i * 0.9));
        }
        path.lineTo(w, h);
        QColor c = accent;
        c.setAlpha(40 + 18 * i);
        p.setBrush(c);
        p.drawPath(path);
      }
      break;
    case Motif::Petals:
      for (int i = 0; i < 8; ++i) {
        // Translation and rotation add up on the painter, so each petal starts again from the
        // saved state; eight steps of 45 degrees close the circle.
        p.save();
        p.translate(w / 2, h / 2);
        p.rotate(i * 45);
        p.setBrush(accent);
        p.drawEllipse(QRectF(m * 0.05, -m * 0.09, m * 0.38, m * 0.18));
        p.restore();
      }
      p.setBrush(QColor(255, 200, 60));
      p.drawEllipse(QPointF(w / 2, h / 2), m * 0.1, m * 0.1);
      break;
    case Motif::Skyline: {
      for (int i = 0; i < 160; ++i) {  // stars
        // Alpha 80 to 229 and radius 1 to 3.5 pixels, spread over the upper 60% of the picture.
        p.setBrush(QColor(255, 255, 255, 80 + int(150 * rnd.next())));
        const double r = 1 + 2.5 * rnd.next();
        p.drawEllipse(QPointF(w * rnd.next(), h * 0.6 * rnd.next()), r, r);
      }
      p.setBrush(QColor(250, 240, 210));
      p.drawEllipse(QPointF(w * 0.82, h * 0.2), h * 0.08, h * 0.08);
      double x = 0;
      while (x < w) {
        // A building is at least 0.02 of the width, so x always advances and the loop ends. At
        // 2400 pixels the widths lie between 48 and 132, and the rectangle stops 3 pixels short to
        // leave a gap.
        const double bw = w * (0.02 + 0.035 * rnd.next());
        const double bh = h * (0.2 + 0.45 * rnd.next());
        p.setBrush(QColor(15, 12, 35));
        p.drawRect(QRectF(x, h - bh, bw - 3, bh));
        p.setBrush(accent);
        // Windows of 7 x 10 sit on a grid of 16 x 22 pixels and about 40% are lit. A number is
        // drawn for dark windows too, so the building's size decides how far the generator moves
        // on.
        for (double wy = h - bh + 12; wy < h - 14; wy += 22)
          for (double wx = x + 6; wx < x + bw - 14; wx += 16)
            if (rnd.next() < 0.4) p.drawRect(QRectF(wx, wy, 7, 10));
        x += bw;
      }
      break;
    }
    case Motif::Spotlight: {
      QRadialGradient light(w / 2, h / 2, m * 0.6);
      light.setColorAt(0, QColor(255, 245, 200, 230));
      light.setColorAt(1, QColor(255, 245, 200, 0));
      p.setBrush(light);
      p.drawEllipse(QPointF(w / 2, h / 2), m * 0.6, m * 0.6);
      for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(w / 2, h / 2);
        p.rotate(i * 30);
        p.setBrush(QColor(255, 255, 255, 35));
        QPolygonF ray;
        // Each ray is as long as the picture is wide, which from the centre reaches past the
        // corners; the painter clips the rest.
        ray << QPointF(0, 0) << QPointF(w, -m * 0.08) << QPointF(w, m * 0.08);
        p.drawPolygon(ray);
        p.restore();
      }
      break;
    }
  }
}

// The slide's number in a big disc and its title underneath, so slides tell apart at once.
void paintLabel(QPainter& p, const Slide& s, int number) {
  const double m = std::min(s.width, s.height);
  // The 160 x 120 slide is the only one this small. Its number is 50 pixels high in a box of 60,
  // without the disc and the title, which would not be legible there.
  const bool small = m < 200;
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(int(m * (small ? 0.42 : 0.3)));
  p.setFont(font);
  // The box is a little larger than the digits: at 3200 x 1800 it is 648 pixels wide for a font of
  // 540.
  const QRectF disc(s.width * 0.08, s.height * 0.08, m * (small ? 0.5 : 0.36), m * (small ? 0.5 : 0.36));
  if (!small) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(disc);
  }
  p.setPen(QColor(255, 255, 255));
  p.drawText(disc, Qt::AlignCenter, QString::number(number));
  if (small) return;
  QFont titleFont("DejaVu Serif");
  titleFont.setPixelSize(int(m * 0.09));
  titleFont.setItalic(true);
  p.setFont(titleFont);
  // The title is drawn twice, first in translucent black 3 pixels down and right, then in white,
  // so it stands out on light and dark skies.
  p.setPen(QColor(0, 0, 0, 120));
  const QRectF titleBox(disc.left(), disc.bottom() + m * 0.02, s.width * 0.8, m * 0.12);
  p.drawText(titleBox.translated(3, 3), Qt::AlignLeft | Qt::AlignVCenter, s.title);
  p.setPen(QColor(255, 255, 255));
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, s.title);
}

show::Bitmap32 toBitmap(const QImage& image) {
  // RGB32 gives 32 bits per pixel, which the copy below takes to be show::Pixel's layout. Rows are
  // copied one at a time, so the two images may pad their lines differently.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  show::Bitmap32 b(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(reinterpret_cast<const show::Pixel*>(rgb.constScanLine(y)), rgb.width(), b.scanLine(y));
  return b;
}

// The order matters: the sky fills every pixel of the image, which starts uninitialised, then
// comes the motif, and the label last so nothing covers it.
QImage paintSlide(const Slide& s, int number) {
  QImage image(s.width, s.height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient sky(0, 0, s.width * 0.3, s.height);
  sky.setColorAt(0, Q(s.top));
  sky.setColorAt(1, Q(s.bottom));
  p.fillRect(image.rect(), sky);
  // Slide 1 starts from 7919, slide 2 from 15838: different for each slide and the same on every
  // run.
  Lcg rnd{uint32_t(number * 7919)};
  paintMotif(p, s, rnd);
  paintLabel(p, s, number);
  return image;
}

// Mask: white shows the picture, black the background; a soft-edged ellipse with a star.
QImage paintMask() {
  QImage mask(640, 360, QImage::Format_RGB32);
  mask.fill(Qt::black);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient soft(0, 0, 300);  // in the scaled coordinates below
  soft.setColorAt(0, Qt::white);
  soft.setColorAt(0.55, Qt::white);
  soft.setColorAt(1, Qt::black);
  p.setPen(Qt::NoPen);
  p.setBrush(soft);
  p.save();
  p.translate(320, 180);
  // Squeezes the circle of radius 300 to 168 pixels in height, an ellipse of 600 x 336 inside the
  // 640 x 360 mask. The gradient is squeezed with it, so the soft edge follows the ellipse.
  p.scale(1.0, 0.56);
  p.drawEllipse(QPointF(0, 0), 300, 300);
  p.restore();
  return mask;
}

// Background picture, drawn centred over the gradient: a compass rose, visible around
// small pictures and through the mask.
QImage paintBackground() {
  QImage image(420, 420, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient glow(210, 210, 210);
  glow.setColorAt(0, QColor(70, 60, 120));
  glow.setColorAt(1, QColor(24, 32, 72));
  // The corners lie beyond the glow's radius and take its last colour, so the whole image is
  // covered.
  p.fillRect(image.rect(), glow);
  // With the origin at the centre, the rotations below turn the points around the middle of the
  // rose.
  p.translate(210, 210);
  p.setPen(QPen(QColor(220, 200, 140), 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(0, 0), 180, 180);
  p.drawEllipse(QPointF(0, 0), 150, 150);
  p.setPen(Qt::NoPen);
  // The short diagonal points first, so the long ones lie on top of them.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      p.save();
      // The first pass stands at 45, 135, 225 and 315 degrees, the second at 0, 90, 180 and 270.
      p.rotate(90 * i + (pass == 0 ? 45 : 0));
      const double len = pass == 0 ? 110 : 175;
      QPolygonF point;
      // A kite pointing up: the tip, a shoulder on either side and the centre, where all the
      // points meet.
      point << QPointF(0, -len) << QPointF(18, -18) << QPointF(0, 0) << QPointF(-18, -18);
      p.setBrush(pass == 0 ? QColor(150, 130, 200) : QColor(240, 215, 140));
      p.drawPolygon(point);
      p.restore();
    }
  }
  // The hub hides the place where the points meet.
  p.setBrush(QColor(240, 215, 140));
  p.drawEllipse(QPointF(0, 0), 12, 12);
  return image;
}

// ---- melodies --------------------------------------------------------------------------

// A 16-bit mono WAV of notes (MIDI numbers, 0 = rest) played as soft bell-like tones.
std::string synthesise(const std::vector<int>& notes, double beatSeconds) {
  const int rate = 22050;
  // Samples per beat, rounded down: 0.32 s gives 7056 and 0.45 s gives 9922.
  const std::size_t beat = std::size_t(beatSeconds * rate);
  // A note rings for two beats, so the last one runs one beat past the end of the list; the second
  // extra beat is silence. 24 notes at 0.32 s make 26 beats, or 8.32 seconds.
  std::vector<float> mix(beat * (notes.size() + 2), 0.0f);
  for (std::size_t n = 0; n < notes.size(); ++n) {
    if (notes[n] == 0) continue;
    // Note 69 is 440 Hz and 12 steps double the frequency, so 60 is about 261.6 Hz.
    const double f = 440.0 * std::pow(2.0, (notes[n] - 69) / 12.0);
    const std::size_t start = n * beat, length = beat * 2;
    for (std::size_t i = 0; i < length && start + i < mix.size(); ++i) {
      const double t = double(i) / rate;
      // The rise takes 5 ms, which avoids a click at the start. The decay leaves about 4% after
      // one beat and under 0.2% after two, where the note is cut off.
      const double envelope = std::min(1.0, t * 200) * std::exp(-3.2 * t / beatSeconds);
      const double tone =
          std::sin(2 * M_PI * f * t) + 0.35 * std::sin(4 * M_PI * f * t) + 0.12 * std::sin(6 * M_PI * f * t);
      // Added, not assigned, because a note still sounds while the next begins. The factor 0.22
      // keeps two overlapping notes within -1 to 1.
      mix[start + i] += float(0.22 * envelope * tone);
    }
  }
  std::string pcm;
  pcm.reserve(mix.size() * 2);
  for (float v : mix) {
    // Clamping before scaling keeps the sample within 16 bits, from -32767 to 32767.
    const int s = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    // Low byte first, as WAV wants it: -2 is written as FE FF.
    pcm += char(s & 0xFF);
    pcm += char((s >> 8) & 0xFF);
  }
  std::string wav;
  // Built by shifting, so the bytes come out little-endian whatever the machine's own order.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](unsigned v) {
    wav += char(v & 0xFF);
    wav += char((v >> 8) & 0xFF);
  };
  wav += "RIFF";
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data chunk's header, then the samples.
  u32(uint32_t(36 + pcm.size()));
  wav += "WAVEfmt ";
  // The length of the format chunk's body, the six fields from here to the data chunk.
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
  // 16-bit mono.
  u32(rate * 2);
  u16(2);
  u16(16);
  wav += "data";
  u32(uint32_t(pcm.size()));
  return wav + pcm;
}

// ---- the show --------------------------------------------------------------------------

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) bad("cannot read " + path.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // One check covers opening and writing, since a stream that failed to open stays failed.
  if (!out) bad("cannot write " + path.string());
}

// Saves the picture in the format its name gives and returns the file's bytes.
std::string encode(const show::Bitmap32& picture, const fs::path& folder, const std::string& name) {
  const fs::path file = folder / name;
  // writePicture works on a file, so the bytes take a detour through the folder. With --assets
  // that file is also the copy the user keeps.
  if (show::Status s = show::writePicture(picture, file.string(), 88); !s) bad(s.error());
  return readFile(file);
}

// Effects from every family, a few of each.
std::string effectSelection() {
  const int ids[] = {
      1,   4,   9,   15,  20,   // slide, door, iris, jaw, column, blind
      24,  31,  38,             // unfold
      43,  50,  57,  62,        // line, cross-line, sweep, download
      65,  67,  69,  70,        // line drops, box out, box in
      71,  73,  76,             // ellipses
      77,  82,  88,  93,        // polygons and clocks
      96,  98,  100, 101, 102,  // random shapes, sweeps
      103, 106, 110, 114,       // zooms
      115, 116,                 // crossfade, fade to black
  };
  std::string s;
  // Each id becomes one byte, in list order; the largest, 116, fits even a signed char.
  for (int id : ids) s += char(id);
  return s;
}

// The folder `assets` must exist already, as the generated files are written into it along the
// way. The writer takes the bytes themselves, not paths.
show::PackageWriter buildDemo(const fs::path& assets) {
  show::PackageWriter w;
  show::PackageHeader& h = w.Header;
  h.Seconds = 6;
  h.DisplayOrder = 0;
  h.BackColor = colorRef(0x101C3A);
  h.BackColor2 = colorRef(0x5A2D6E);
  h.GradientStyle = 3;
  h.BackgroundImageMode = 2;  // centred
  h.Stretch = 0;              // fit, keeping proportions
  h.Loop = true;
  h.EffectSpeed = 5;
  h.ExitMouseMove = h.ExitMouseButton = h.ExitKeyboard = h.ExitESC = true;

  w.Texts[0] = "Show Player Demo";
  w.Texts[1] =
      "The built-in demo show of the show player.\r\n"
      "Every picture, the mask, the background and both melodies were generated by "
      "showtool demo; nothing was downloaded.";
  w.Texts[2] = "https://www.example.com/show-player";
  // Not readable text: one byte per effect chosen.
  w.Texts[15] = effectSelection();

  int number = 1;
  for (const Slide& s : kSlides) {
    show::PackageWriter::Item item;
    // The number counts from 1 and serves as both the label and the random seed, so moving a row
    // in kSlides changes how its picture looks.
    item.Data = encode(toBitmap(paintSlide(s, number++)), assets, s.file);
    show::SlideRecord& r = item.Record;
    // Keeps the dot, as in ".jpg", the same form as BackgroundExt and the melodies' Ext.
    r.Ext = fs::path(s.file).extension().string();
    r.CaptionText = s.caption;
    r.CaptionPosition = s.captionPosition;
    r.CaptionColor = colorRef(s.captionColor);
    r.CaptionBackColor = colorRef(s.captionBack);
    r.CaptionMargin = 12;
    r.CaptionFont = s.captionFont;
    r.CaptionStyle = s.captionStyle;
    r.CaptionSize = s.captionSize;
    r.CaptionTransparent = s.transparent;
    r.CaptionAntialias = s.antialias;
    r.CaptionShadow = s.shadow;
    r.ItemStretch = s.itemStretch;
    r.MaskIndex = s.maskIndex;
    r.ItemSeconds = s.itemSeconds;
    w.Items.push_back(std::move(item));
  }

  show::PackageWriter::Mask mask;
  mask.Format = 1;  // PNG
  // The extension decides how the mask is encoded, so it must agree with Format above.
  mask.Data = encode(toBitmap(paintMask()), assets, "mask.png");
  w.Masks.push_back(std::move(mask));

  w.Background = encode(toBitmap(paintBackground()), assets, "background.jpg");
  // Must match the extension of the file name given to encode.
  w.BackgroundExt = ".jpg";

  // The preview picture is a plain BMP, shown stretched in the display settings' preview.
  QImage preview =
      paintSlide(kSlides[0], 1).scaled(152, 112, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The preview is slide 1 painted again with the same number, hence the same picture, squeezed to
  // 152 x 112 without keeping its proportions.
  const std::vector<uint8_t> bmp = show::encodeBmp24(toBitmap(preview));
  w.Preview.assign(bmp.begin(), bmp.end());
  // Only a copy for the folder; the show takes the bytes from Preview.
  writeFile(assets / "preview.bmp", w.Preview);

  // Two tunes: a rising arpeggio waltz and a slower pentatonic song.
  const std::vector<int> waltz = {60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65,
                                  64, 67, 71, 76, 71, 67, 65, 69, 72, 77, 72, 0};
  const std::vector<int> song = {69, 72, 74, 76, 0,  74, 72, 69, 67, 69, 0,  0,
                                 64, 67, 69, 72, 74, 72, 69, 67, 64, 0,  64, 0};
  // The beat is in seconds, so the song runs slower than the waltz. Both lists are copied into the
  // tuples.
  for (auto [name, notes, beat] :
       {std::tuple{"waltz.wav", waltz, 0.32}, std::tuple{"song.wav", song, 0.45}}) {
    show::PackageWriter::Melody melody;
    melody.Ext = ".wav";
    melody.Data = synthesise(notes, beat);
    writeFile(assets / name, melody.Data);
    w.Melodies.push_back(std::move(melody));
  }
  return w;
}

// A private scratch folder for the generated files when --assets is not given.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable string, and `path` is set only
    // after it has succeeded.
    std::string pattern = (fs::temp_directory_path() / "showtool-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) bad("cannot create a temporary folder");
    path = pattern;
  }
  ~ScratchFolder() {
    // With an error_code remove_all does not throw on a file it cannot remove, which in a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Returns 0 for help, 2 for wrong arguments and otherwise writeShow's status. Failures while
// making the show leave as exceptions.
int run(const Args& args) {
  if (wantsHelp(args)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  fs::path output, player, assets;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option in last place has no value and ends in the usage text, as does an unknown
    // argument. When an option is repeated, the last value wins.
    if ((a == "-o" || a == "--output" || a == "--player" || a == "--assets") && i + 1 < args.size()) {
      (a == "--player" ? player : a == "--assets" ? assets : output) = args[++i];
    } else {
      std::fputs(kHelp, stderr);
      return 2;
    }
  }
  if (output.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  if (player.empty()) player = defaultPlayer();
  // Must come before buildDemo, because drawing text with QPainter needs a Qt GUI application.
  if (!show::ensureQtGui()) bad("no Qt GUI application can be made for painting");

  // Declared out here so the folder lasts until writeShow has returned and is removed then. A
  // folder given with --assets never gets into it and is kept.
  std::optional<ScratchFolder> scratch;
  if (assets.empty()) {
    scratch.emplace();
    assets = scratch->path;
  } else {
    fs::create_directories(assets);
  }
  return writeShow("demo", buildDemo(assets), output, player);
}

// Its constructor adds the command to the shared list during static initialisation; nothing else
// refers to the object.
ShowtoolCommand reg("demo", "write the built-in demo show (generated pictures, mask, melodies)", run);

}  // namespace
}  // namespace showtool
