#include "player/Gradient.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "graphics/Arith.h"
#include "graphics/Color.h"
#include "graphics/Region.h"

namespace show {

namespace {

// Colour of band i of n, channel by channel as the package colours are laid out.
class BandColors {
 public:
  BandColors(std::uint32_t c1, std::uint32_t c2) {
    for (int k = 0; k < 3; ++k) {
      c1_[k] = int((c1 >> (8 * k)) & 255);
      d_[k] = int((c2 >> (8 * k)) & 255) - c1_[k];
    }
  }
  [[nodiscard]] Pixel operator()(int i, int n) const {
    unsigned ch[3];
    for (int k = 0; k < 3; ++k) ch[k] = unsigned(c1_[k] + mulDiv(i, d_[k], n)) & 255;
    return rgb(ch[0], ch[1], ch[2]);
  }

 private:
  int c1_[3];
  int d_[3];
};

// Paints shapes given in back-to-front order by walking them front to back and painting
// only what no later shape covers: every pixel ends with the colour of the last shape that
// covers it, exactly as painting in order would, but each pixel is written once. The nested
// styles would otherwise paint their area a hundred times over.
class FrontToBackPainter {
 public:
  explicit FrontToBackPainter(Bitmap32& b) : b_(b), covered_(std::size_t(b.height())) {}

  void paint(int y, int x0, int x1, Pixel c) {
    if (y < 0 || y >= b_.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, b_.width());
    if (x0 >= x1) return;
    std::vector<Span>& row = covered_[std::size_t(y)];
    Pixel* line = b_.scanLine(y);
    if (row.empty()) {
      std::fill(line + x0, line + x1, c);
      row.push_back({x0, x1});
      return;
    }
    if (row.size() == 1 && row[0].x0 <= x1 && row[0].x1 >= x0) {
      // The nested shapes: a band around the one covered run of the row.
      Span& only = row[0];
      if (x0 < only.x0) std::fill(line + x0, line + only.x0, c);
      if (x1 > only.x1) std::fill(line + only.x1, line + x1, c);
      only = {std::min(x0, only.x0), std::max(x1, only.x1)};
      return;
    }
    // Spans [first, last) of the row touch or overlap [x0, x1).
    auto first = std::lower_bound(row.begin(), row.end(), x0, [](const Span& s, int x) { return s.x1 < x; });
    auto last = first;
    int at = x0;
    while (last != row.end() && last->x0 <= x1) {
      if (last->x0 > at) std::fill(line + at, line + last->x0, c);
      at = std::max(at, last->x1);
      ++last;
    }
    if (at < x1) std::fill(line + at, line + x1, c);
    if (first == last) {
      row.insert(first, Span{x0, x1});
    } else {
      const Span merged{std::min(x0, first->x0), std::max(x1, (last - 1)->x1)};
      *first = merged;
      row.erase(first + 1, last);
    }
  }
  // Row callback for the shape walkers of the regions.
  SpanRowFn rows(Pixel c) {
    return [this, c](int y, std::span<const Span> spans) {
      for (const Span& s : spans) paint(y, s.x0, s.x1, c);
    };
  }

 private:
  Bitmap32& b_;
  std::vector<std::vector<Span>> covered_;
};

// Bands that run the full height: paint them in row 0, then repeat the row.
void repeatFirstRow(Bitmap32& b) {
  for (int y = 1; y < b.height(); ++y) std::memcpy(b.scanLine(y), b.scanLine(0), std::size_t(b.width()) * 4);
}

void verticalBands(Bitmap32& b, const BandColors& color, int H, int W) {
  for (int i = 0; i < 256; ++i) b.fillRect({0, mulDiv(i, H, 256), W, mulDiv(i + 1, H, 256)}, color(i, 255));
}

void horizontalBands(Bitmap32& b, const BandColors& color, int W) {
  for (int i = 0; i < 256; ++i) b.fillRect({mulDiv(i, W, 256), 0, mulDiv(i + 1, W, 256), 1}, color(i, 255));
  repeatFirstRow(b);
}

void elliptic(Bitmap32& b, const BandColors& color, int W, int H) {
  double x1 = -W / 4.0, x2 = W + W / 4.0 + 4, y1 = -H / 4.0, y2 = H + H / 4.0 + 4;
  const double dx = (W / 4.0 + W / 2.0) / 155, dy = (H / 4.0 + H / 2.0) / 155;
  std::array<Rect, 156> boxes;
  for (int i = 0; i <= 155; ++i) {
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
    boxes[std::size_t(i)] = {truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2)};
  }
  FrontToBackPainter p(b);
  for (int i = 155; i >= 0; --i) walkEllipse(boxes[std::size_t(i)], 0, H, p.rows(color(i, 155)));
}

void rectangular(Bitmap32& b, const BandColors& color, int W, int H) {
  double x1 = 0, x2 = W, y1 = 0, y2 = H;
  const double dx = W / 2.0 / 255, dy = H / 2.0 / 255;
  std::array<Rect, 256> rects;
  for (int i = 0; i <= 255; ++i) {
    rects[std::size_t(i)] = {truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2)};
    x1 += dx;
    x2 -= dx;
    y1 += dy;
    y2 -= dy;
  }
  FrontToBackPainter p(b);
  for (int i = 255; i >= 0; --i) {
    const Rect r = rects[std::size_t(i)];
    if (r.isEmpty()) continue;  // a rectangle fill with crossed edges paints nothing
    for (int y = r.top; y < r.bottom; ++y) p.paint(y, r.left, r.right, color(i, 255));
  }
}

// Styles 4 and 5: the one-pixel band at mulDiv(i, R, R) and its mirror, handed over upside
// down and painted normalised, which gives row (column) H - i - 1.
void mirroredRows(Bitmap32& b, const BandColors& color, int W, int H) {
  const int R = H / 2;
  for (int i = 0; i <= R; ++i) {
    const int p = mulDiv(i, R, R), q = mulDiv(i + 1, R, R);
    const Pixel c = color(i, R);
    b.fillRect({0, p, W, q}, c);
    b.fillRect(Rect(0, H - p, W, H - q).normalized(), c);
  }
}

void mirroredColumns(Bitmap32& b, const BandColors& color, int W) {
  const int R = W / 2;
  for (int i = 0; i <= R; ++i) {
    const int p = mulDiv(i, R, R), q = mulDiv(i + 1, R, R);
    const Pixel c = color(i, R);
    b.fillRect({p, 0, q, 1}, c);
    b.fillRect(Rect(W - p, 0, W - q, 1).normalized(), c);
  }
  repeatFirstRow(b);
}

void centreFan(Bitmap32& b, const BandColors& color, int W, int H) {
  // The fan's triangles meet only along their edges (apart from slivers at the corners
  // where bands of neighbouring numbers overlap), so painting them in order is cheap.
  const Vertex P{W / 2, H / 2};
  for (int i = 0; i <= 255; ++i) {
    const int ax = mulDiv(i, W, 255), bx = mulDiv(i + 1, W, 255);
    const int ay = mulDiv(i, H, 255), by = mulDiv(i + 1, H, 255);
    const Pixel c = color(i, 255);
    const std::array<std::array<Vertex, 4>, 4> tris{{
        {{P, {0, ay}, {0, by}, {0, by}}},
        {{P, {W, H - ay}, {W, H - by}, {W, H - by}}},
        {{P, {ax, 0}, {bx, 0}, {bx, 0}}},
        {{P, {W - ax, H}, {W - bx, H}, {W - bx, H}}},
    }};
    for (const auto& t : tris) fillPolygon(b, t, c, FillRule::Alternate);
  }
}

void diagonalFold(Bitmap32& b, const BandColors& color, int W, int H) {
  FrontToBackPainter p(b);
  for (int i = 255; i >= 0; --i) {
    const int x = mulDiv(i, W / 2, 255), y = mulDiv(i, H / 2, 255);
    const std::array<Vertex, 4> quad{{{x, y}, {0, H}, {W - x, H - y}, {W, 0}}};
    walkPolygon(quad, FillRule::Alternate, 0, H, p.rows(color(i, 255)));
  }
}

}  // namespace

std::uint8_t gradientStyleToStyle(int gradientStyle) {
  if (gradientStyle < 1 || gradientStyle > 8) return kGradientStyleTable[0];
  return kGradientStyleTable[std::size_t(gradientStyle - 1)];
}

void drawGradient(Bitmap32& canvas, std::uint8_t style, std::uint32_t color1, std::uint32_t color2,
                  const Rect& area, Bitmap32& scratch) {
  const int W = area.right, H = area.bottom;
  if (W <= 0 || H <= 0) return;
  // A canvas of exactly the area is painted in place: a second full-screen buffer and its
  // copy cost more than the gradient itself.
  const bool inPlace = canvas.width() == W && canvas.height() == H;
  Bitmap32& target = inPlace ? canvas : scratch;
  target.setSize(W, H);
  target.clear(kBlack);
  const BandColors color(color1, color2);
  switch (style) {
    case 1:
      verticalBands(target, color, H, W);
      break;
    case 0:
      horizontalBands(target, color, W);
      break;
    case 2:
      elliptic(target, color, W, H);
      break;
    case 3:
      rectangular(target, color, W, H);
      break;
    case 4:
      mirroredRows(target, color, W, H);
      break;
    case 5:
      mirroredColumns(target, color, W);
      break;
    case 10:
      centreFan(target, color, W, H);
      break;
    case 12:
      diagonalFold(target, color, W, H);
      break;
    default:
      break;
  }
  if (!inPlace) copyRect(canvas, {0, 0, W, H}, scratch, {0, 0, W, H});
}

void drawGradient(Bitmap32& canvas, std::uint8_t style, std::uint32_t color1, std::uint32_t color2,
                  const Rect& area) {
  Bitmap32 scratch;
  drawGradient(canvas, style, color1, color2, area, scratch);
}

}  // namespace show
