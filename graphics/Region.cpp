/*
 * Turns rectangles, rounded boxes, ellipses and polygons into horizontal pixel spans, then either
 * stores them as a Region or passes them straight to a fill or a callback. Two scanners,
 * scanRoundBox and scanPolygon, do the geometry and count a pixel as covered when its centre is.
 * RegionBuilder stores their output and needs add calls in ascending row and span order, then one
 * finish. A Region keeps a flat span list in which rowStart_[k] is the index of the first span of
 * row top_ + k, with one more entry that closes the last row. Set operations, clipping and
 * painting read that list back through row().
 */
#include "graphics/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/Arith.h"

namespace show {

namespace {

// Shapes are kept within +-2^20 pixels: far beyond any screen, small enough that the
// exact integer tests below cannot overflow and a stray coordinate cannot make a region
// of a billion rows.
constexpr int kCoordLimit = 1 << 20;

// Takes 64 bits so that a computed crossing is clamped before it is narrowed to int; narrowing
// first could wrap it.
int clampCoord(std::int64_t v) {
  return int(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

// Clamped and normalised, so that its width and height cannot overflow.
Rect clampedBox(const Rect& r) {
  return Rect(clampCoord(r.left), clampCoord(r.top), clampCoord(r.right), clampCoord(r.bottom)).normalized();
}

__extension__ typedef __int128 Int128;

// Largest m >= 0 with m^2 * b2 <= k (k >= 0, b2 > 0). Wide is a type in which m^2 * b2
// cannot overflow.
template <class Wide>
std::int64_t maxHalfWidth(Wide k, std::int64_t b2) {
  // The double estimate may be off by rounding, so the two loops move it to the exact answer. For
  // k = 50 and b2 = 4 the estimate is 3, and it stays: 9 * 4 = 36 fits, 16 * 4 = 64 does not.
  std::int64_t m = std::int64_t(std::sqrt(double(k) / double(b2)));
  while (m > 0 && Wide(m) * m * b2 > k) --m;
  while (Wide(m + 1) * (m + 1) * b2 <= k) ++m;
  return m;
}

// Rounded box (ew, eh already reduced to the box; both > 0) row by row: one span per row,
// evaluated in doubled coordinates so that pixel centres and half axes are integers.
template <class Emit>
void scanRoundBox(const Rect& r, int ew, int eh, int clipTop, int clipBottom, Emit&& emit) {
  // Doubled centre lines of the corner ellipses. With top 0, bottom 10 and eh = 4 they are 4 and
  // 16, so rows 2 to 7 (doubled centres 5 to 15) run the full width and rows 0, 1, 8 and 9 are
  // curved.
  const std::int64_t cyTop = 2 * std::int64_t(r.top) + eh;
  const std::int64_t cyBottom = 2 * std::int64_t(r.bottom) - eh;
  const std::int64_t cxLeft = 2 * std::int64_t(r.left) + ew;
  const std::int64_t cxRight = 2 * std::int64_t(r.right) - ew;
  const std::int64_t ew2 = std::int64_t(ew) * ew, eh2 = std::int64_t(eh) * eh;
  // Clamped sides can reach 2^21, so ew2 * eh2 can reach 2^84; only boxes below this limit may
  // take the faster 64-bit path.
  const bool small = std::int64_t(ew) * eh <= (std::int64_t(1) << 30);
  const int y0 = std::max(r.top, clipTop), y1 = std::min(r.bottom, clipBottom);
  for (int y = y0; y < y1; ++y) {
    const std::int64_t cy = 2 * std::int64_t(y) + 1;
    if (cy >= cyTop && cy <= cyBottom) {
      emit(y, r.left, r.right);
      continue;
    }
    const std::int64_t dy = cy < cyTop ? cyTop - cy : cy - cyBottom;
    if (dy > eh) continue;
    // Within 2^30 for ew * eh the products fit in 64 bits, which is every screen-sized box.
    const std::int64_t m = small ? maxHalfWidth<std::int64_t>(ew2 * (eh2 - dy * dy), eh2)
                                 : maxHalfWidth<Int128>(Int128(ew2) * (eh2 - dy * dy), eh2);
    // Pixel x has its doubled centre at 2x + 1, so these are the first and last x within m of the
    // corner centres, the right end made exclusive. For a circle in a 4 x 4 box, row 0 has dy = 3
    // and m = 2, which gives x0 = 1 and x1 = 3.
    const std::int64_t x0 = std::max<std::int64_t>(ceilDiv(cxLeft - m - 1, 2), r.left);
    const std::int64_t x1 = std::min<std::int64_t>(floorDiv(cxRight + m - 1, 2) + 1, r.right);
    if (x0 < x1) emit(y, int(x0), int(x1));
  }
}

template <class Emit>
void scanRoundRect(Rect r, int ew, int eh, int clipTop, int clipBottom, Emit&& emit) {
  r = Rect(clampCoord(r.left), clampCoord(r.top), clampCoord(r.right), clampCoord(r.bottom)).normalized();
  if (r.isEmpty()) return;
  // A corner ellipse can be no larger than the box; at exactly the box's size the four corners
  // meet and the shape is an ellipse.
  ew = std::min(ew, r.width());
  eh = std::min(eh, r.height());
  // A zero or negative corner size means square corners. It must not reach scanRoundBox, which
  // divides by eh squared.
  if (ew <= 0 || eh <= 0) {
    for (int y = std::max(r.top, clipTop); y < std::min(r.bottom, clipBottom); ++y) emit(y, r.left, r.right);
    return;
  }
  scanRoundBox(r, ew, eh, clipTop, clipBottom, emit);
}

// An edge walked down the rows. Its crossing with the centre line of the current row is
// ceil(num / den) (the first pixel whose centre is at or right of the edge), kept as
// num = q * den + r with 0 <= r < den and advanced by a fixed quotient and remainder per
// row, so the rows need no division.
struct Edge {
  int yTop, yBottom;  // rows whose centre line crosses the edge: yTop .. yBottom-1
  std::int64_t xTop, dx, dy;
  // +1 when the outline runs down this edge, -1 when it runs up; the winding count adds these up.
  int dir;
  std::int64_t q = 0, r = 0, den = 0, stepQ = 0, stepR = 0;

  // Must run before crossing or advance, since den is 0 until then. For an edge from (0, 0) to (3,
  // 2), row 0 gives num = 1 and den = 4, so q = 0, r = 1 and the crossing is pixel 1: the edge is
  // at x = 0.75 there, right of pixel 0's centre.
  void start(int y) {
    // num at row y: (2 xTop - 1) dy + (2 (y - yTop) + 1) dx, over den = 2 dy: that is
    // x - 0.5 on the line y + 0.5.
    den = 2 * dy;
    const std::int64_t num = (2 * xTop - 1) * dy + (2 * std::int64_t(y - yTop) + 1) * dx;
    q = floorDiv(num, den);
    r = num - q * den;
    // Rounding down keeps stepR in 0 .. den-1 even for edges that lean left, which advance relies
    // on.
    stepQ = floorDiv(2 * dx, den);
    stepR = 2 * dx - stepQ * den;
  }
  [[nodiscard]] std::int64_t crossing() const { return q + (r != 0); }
  void advance() {
    q += stepQ;
    r += stepR;
    // Both r and stepR were below den, so one carry is enough to restore 0 <= r < den.
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
};

// Ordered by x alone. Crossings at the same x may come in any order, because empty spans are
// dropped and touching ones joined.
struct Crossing {
  int x;
  int dir;
  bool operator<(const Crossing& o) const { return x < o.x; }
};

// Polygon rows: emitRow(y, spans) with spans sorted and separated.
template <class EmitRow>
void scanPolygon(std::span<const Vertex> points, FillRule rule, int clipTop, int clipBottom,
                 EmitRow&& emitRow) {
  if (points.size() < 3) return;
  std::vector<Edge> edges;
  edges.reserve(points.size());
  int yMin = std::numeric_limits<int>::max(), yMax = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The last point joins back to the first, so callers need not repeat it.
    Vertex a = points[i], b = points[(i + 1) % points.size()];
    a = {clampCoord(a.x), clampCoord(a.y)};
    b = {clampCoord(b.x), clampCoord(b.y)};
    // Vertices lie on whole rows and centre lines halfway between them, so a horizontal edge
    // crosses none.
    if (a.y == b.y) continue;
    const int dir = a.y < b.y ? 1 : -1;
    if (a.y > b.y) std::swap(a, b);
    edges.push_back({a.y, b.y, a.x, std::int64_t(b.x) - a.x, std::int64_t(b.y) - a.y, dir});
    yMin = std::min(yMin, a.y);
    yMax = std::max(yMax, b.y);
  }
  if (edges.empty()) return;
  // Sorted by top row, so next only ever moves forward through the list.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.yTop < q.yTop; });

  std::vector<Crossing> crossings;
  std::vector<Span> spans;
  std::vector<Edge> active;
  std::size_t next = 0;
  int firstEnd = std::numeric_limits<int>::max();  // lowest yBottom among the active edges
  const int y0 = std::max(yMin, clipTop), y1 = std::min(yMax, clipBottom);
  for (int y = y0; y < y1; ++y) {
    // The active list is searched for finished edges only once a row reaches the earliest end, not
    // on every row.
    if (y >= firstEnd) {
      std::erase_if(active, [y](const Edge& e) { return e.yBottom <= y; });
      firstEnd = std::numeric_limits<int>::max();
      for (const Edge& e : active) firstEnd = std::min(firstEnd, e.yBottom);
    }
    // With a clip top below the shape's top, the first pass meets edges that began higher up:
    // those already over are skipped, the others start directly at row y.
    while (next < edges.size() && edges[next].yTop <= y) {
      if (edges[next].yBottom > y) {
        active.push_back(edges[next]);
        active.back().start(y);
        firstEnd = std::min(firstEnd, edges[next].yBottom);
      }
      ++next;
    }
    if (active.size() == 2) {
      // Two crossings of a closed outline always run in opposite directions: the pixels
      // between them are inside under either rule. The common case of convex shapes.
      int a = clampCoord(active[0].crossing()), b = clampCoord(active[1].crossing());
      active[0].advance();
      active[1].advance();
      if (a > b) std::swap(a, b);
      if (a < b) {
        const Span one{a, b};
        emitRow(y, std::span<const Span>(&one, 1));
      }
      continue;
    }
    crossings.clear();
    for (Edge& e : active) {
      crossings.push_back({clampCoord(e.crossing()), e.dir});
      e.advance();
    }
    std::sort(crossings.begin(), crossings.end());
    spans.clear();
    int count = 0, start = 0;
    for (const Crossing& c : crossings) {
      // Each crossing changes count by one, so its lowest bit also serves as the parity. Two
      // nested loops drawn the same way, crossing at 0, 2, 6 and 8, fill 0..8 under Winding but
      // 0..2 and 6..8 under the other rule.
      const bool wasIn = rule == FillRule::Winding ? count != 0 : (count & 1) != 0;
      count += c.dir;
      const bool isIn = rule == FillRule::Winding ? count != 0 : (count & 1) != 0;
      if (!wasIn && isIn) {
        start = c.x;
      } else if (wasIn && !isIn && c.x > start) {
        // A span that begins where the last one ended is joined to it, which keeps the spans of a
        // row separated: 2..5 and 5..9 become 2..9.
        if (!spans.empty() && spans.back().x1 >= start)
          spans.back().x1 = std::max(spans.back().x1, c.x);
        else
          spans.push_back({start, c.x});
      }
    }
    if (!spans.empty()) emitRow(y, std::span<const Span>(spans));
  }
}

}  // namespace

// Appends spans row by row (rows ascending, spans of a row ascending) and keeps the
// invariants: no empty rows at either end, spans of a row separated, exact bounds.
class RegionBuilder {
 public:
  // Writes straight into r, which must outlive the builder and is not fit to read until finish has
  // run.
  explicit RegionBuilder(Region& r) : r_(r) {
    r_.top_ = 0;
    r_.rowStart_.clear();
    r_.spans_.clear();
    r_.bounds_ = {};
  }
  // y must not decrease between calls, nor x0 within a row. Empty spans are ignored, so they can
  // neither open a row nor widen the bounds.
  void add(int y, int x0, int x1) {
    if (x0 >= x1) return;
    if (r_.spans_.empty()) {
      r_.top_ = y;
      r_.rowStart_.push_back(0);
      row_ = y;
      rowFirst_ = 0;
      left_ = x0;
      right_ = x1;
    }
    // Rows passed over get a start equal to the next row's, which makes them empty. One span in
    // row 5 and one in row 8 give starts 0, 1, 1, 1, and finish appends 2.
    while (row_ < y) {
      r_.rowStart_.push_back(std::uint32_t(r_.spans_.size()));
      ++row_;
      rowFirst_ = r_.spans_.size();
    }
    // The rowFirst_ test stops a span from being joined to the last one of an earlier row.
    if (r_.spans_.size() > rowFirst_ && r_.spans_.back().x1 >= x0) {
      r_.spans_.back().x1 = std::max(r_.spans_.back().x1, x1);
    } else {
      r_.spans_.push_back({x0, x1});
    }
    left_ = std::min(left_, x0);
    right_ = std::max(right_, x1);
  }
  // The closing entry lets row() read rowStart_[k + 1] for the last row too. A region without
  // spans keeps no row starts and zero bounds.
  void finish() {
    if (r_.spans_.empty()) return;
    r_.rowStart_.push_back(std::uint32_t(r_.spans_.size()));
    r_.bounds_ = {left_, r_.top_, right_, row_ + 1};
  }

 private:
  Region& r_;
  int row_ = 0;
  std::size_t rowFirst_ = 0;
  int left_ = 0, right_ = 0;
};

Region Region::rect(const Rect& r) {
  Region out;
  RegionBuilder b(out);
  const Rect n =
      Rect(clampCoord(r.left), clampCoord(r.top), clampCoord(r.right), clampCoord(r.bottom)).normalized();
  if (!n.isEmpty())
    for (int y = n.top; y < n.bottom; ++y) b.add(y, n.left, n.right);
  b.finish();
  return out;
}

// ew and eh are the full width and height of the corner ellipse, not its radii. The clip range
// passed on spans all clamped coordinates, so it cuts nothing.
Region Region::roundRect(const Rect& r, int ew, int eh) {
  Region out;
  RegionBuilder b(out);
  scanRoundRect(r, ew, eh, -kCoordLimit, kCoordLimit, [&](int y, int x0, int x1) { b.add(y, x0, x1); });
  b.finish();
  return out;
}

// The box is clamped before its size is taken, because width() on extreme edges could overflow
// int.
Region Region::ellipse(const Rect& r) {
  const Rect n = clampedBox(r);
  return roundRect(n, n.width(), n.height());
}

Region Region::polygon(std::span<const Vertex> points, FillRule rule) {
  Region out;
  RegionBuilder b(out);
  scanPolygon(points, rule, -kCoordLimit, kCoordLimit, [&](int y, std::span<const Span> spans) {
    for (const Span& s : spans) b.add(y, s.x0, s.x1);
  });
  b.finish();
  return out;
}

std::int64_t Region::area() const {
  std::int64_t a = 0;
  for (const Span& s : spans_) a += s.x1 - s.x0;
  return a;
}

// The result points into spans_, so it must not be used after the region changes. Rows outside the
// bounds give an empty span.
std::span<const Span> Region::row(int y) const {
  if (spans_.empty() || y < bounds_.top || y >= bounds_.bottom) return {};
  const std::size_t k = std::size_t(y - top_);
  return std::span<const Span>(spans_.data() + rowStart_[k], rowStart_[k + 1] - rowStart_[k]);
}

bool Region::contains(int x, int y) const {
  for (const Span& s : row(y))
    if (x >= s.x0 && x < s.x1) return true;
  return false;
}

// Row starts count from top_, so moving the region leaves them as they are.
void Region::offset(int dx, int dy) {
  if (spans_.empty()) return;
  top_ += dy;
  for (Span& s : spans_) {
    s.x0 += dx;
    s.x1 += dx;
  }
  bounds_.offset(dx, dy);
}

Region Region::offsetted(int dx, int dy) const {
  Region r = *this;
  r.offset(dx, dy);
  return r;
}

namespace {

// Every operation gives false for two false inputs, so nothing outside both regions is ever
// included.
bool applyOp(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And:
      return a && b;
    case RegionOp::Or:
      return a || b;
    case RegionOp::Xor:
      return a != b;
    case RegionOp::Diff:
      return a && !b;
  }
  return false;
}

// Sweeps the span boundaries of both rows left to right.
template <class Add>
void combineRow(std::span<const Span> a, std::span<const Span> b, RegionOp op, Add&& add) {
  // Boundaries are numbered through the row, even for a span's left edge and odd for its right.
  // After a step, an odd index therefore means the sweep is inside that row's span.
  const std::size_t na = a.size() * 2, nb = b.size() * 2;
  auto bound = [](std::span<const Span> s, std::size_t k) { return (k & 1) ? s[k / 2].x1 : s[k / 2].x0; };
  std::size_t ia = 0, ib = 0;
  bool in = false;
  int start = 0;
  while (ia < na || ib < nb) {
    const int x = std::min(ia < na ? bound(a, ia) : std::numeric_limits<int>::max(),
                           ib < nb ? bound(b, ib) : std::numeric_limits<int>::max());
    // Both sides step past a shared x before the test, so it sees the state to the right of x. For
    // Diff of 0..10 and 4..6 the sweep adds 0..4 and 6..10.
    if (ia < na && bound(a, ia) == x) ++ia;
    if (ib < nb && bound(b, ib) == x) ++ib;
    const bool now = applyOp(op, (ia & 1) != 0, (ib & 1) != 0);
    if (now && !in) start = x;
    if (!now && in) add(start, x);
    in = now;
  }
}

}  // namespace

Region Region::combine(const Region& a, const Region& b, RegionOp op) {
  // Without b, And leaves nothing and the other operations leave a unchanged.
  if (b.isEmpty()) return op == RegionOp::And ? Region() : a;
  if (a.isEmpty()) return (op == RegionOp::Or || op == RegionOp::Xor) ? b : Region();
  int y0 = 0, y1 = 0;
  // Only rows that can hold a result are visited: the shared ones for And, a's own for Diff, those
  // of either for Or and Xor. Regions with no row in common make the And range empty.
  switch (op) {
    case RegionOp::And:
      y0 = std::max(a.bounds_.top, b.bounds_.top);
      y1 = std::min(a.bounds_.bottom, b.bounds_.bottom);
      break;
    case RegionOp::Diff:
      y0 = a.bounds_.top;
      y1 = a.bounds_.bottom;
      break;
    default:
      y0 = std::min(a.bounds_.top, b.bounds_.top);
      y1 = std::max(a.bounds_.bottom, b.bounds_.bottom);
  }
  Region out;
  RegionBuilder builder(out);
  out.spans_.reserve(std::max(a.spans_.size(), b.spans_.size()));
  for (int y = y0; y < y1; ++y) {
    const auto ra = a.row(y), rb = b.row(y);
    // Where one side has no spans the other is copied without a sweep, if the operation keeps it.
    // The remaining cases go through combineRow, which adds nothing when the result is empty.
    if (rb.empty() && op != RegionOp::And) {
      for (const Span& s : ra) builder.add(y, s.x0, s.x1);
    } else if (ra.empty() && (op == RegionOp::Or || op == RegionOp::Xor)) {
      for (const Span& s : rb) builder.add(y, s.x0, s.x1);
    } else {
      combineRow(ra, rb, op, [&](int x0, int x1) { builder.add(y, x0, x1); });
    }
  }
  builder.finish();
  return out;
}

void Region::intersect(const Rect& clip) {
  if (spans_.empty()) return;
  if (clip.left <= bounds_.left && clip.top <= bounds_.top && clip.right >= bounds_.right &&
      clip.bottom >= bounds_.bottom)
    return;
  // Built apart because the loop still reads this region's spans. Spans wholly outside the clip
  // come out with x0 >= x1, and add drops them.
  Region out;
  RegionBuilder builder(out);
  const int y0 = std::max(bounds_.top, clip.top), y1 = std::min(bounds_.bottom, clip.bottom);
  for (int y = y0; y < y1; ++y)
    for (const Span& s : row(y)) builder.add(y, std::max(s.x0, clip.left), std::min(s.x1, clip.right));
  builder.finish();
  *this = std::move(out);
}

// Comparing spans is enough because the builder joins touching ones, so equal pixel sets have
// equal span lists.
bool operator==(const Region& a, const Region& b) {
  if (a.bounds_ != b.bounds_) return false;
  for (int y = a.bounds_.top; y < a.bounds_.bottom; ++y) {
    const auto ra = a.row(y), rb = b.row(y);
    if (!std::equal(ra.begin(), ra.end(), rb.begin(), rb.end())) return false;
  }
  return true;
}

void paintThroughRegion(Bitmap32& dst, const Bitmap32& src, const Region& region) {
  // Copying a bitmap onto itself would change nothing, and memcpy does not allow overlapping
  // ranges.
  if (&dst == &src) return;
  const int w = std::min(dst.width(), src.width()), h = std::min(dst.height(), src.height());
  const Rect b = region.bounds();
  const int y0 = std::max(b.top, 0), y1 = std::min(b.bottom, h);
  for (int y = y0; y < y1; ++y) {
    Pixel* d = dst.scanLine(y);
    const Pixel* s = src.scanLine(y);
    for (const Span& sp : region.row(y)) {
      const int x0 = std::max(sp.x0, 0), x1 = std::min(sp.x1, w);
      if (x0 < x1) std::memcpy(d + x0, s + x0, std::size_t(x1 - x0) * sizeof(Pixel));
    }
  }
}

namespace {
// Clips to the bitmap, so callers may pass spans that lie partly or wholly outside it.
void fillSpan(Bitmap32& dst, int y, int x0, int x1, Pixel color) {
  if (y < 0 || y >= dst.height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, dst.width());
  if (x0 < x1) std::fill(dst.scanLine(y) + x0, dst.scanLine(y) + x1, color);
}
}  // namespace

void fillRegion(Bitmap32& dst, const Region& region, Pixel color) {
  const Rect b = region.bounds();
  for (int y = std::max(b.top, 0); y < std::min(b.bottom, dst.height()); ++y)
    for (const Span& sp : region.row(y)) fillSpan(dst, y, sp.x0, sp.x1, color);
}

// The span handed to rowFn lives only for that call, so a callback that needs it later must copy
// it. Rows without pixels cause no call.
void walkRoundRect(const Rect& r, int ew, int eh, int clipTop, int clipBottom, const SpanRowFn& rowFn) {
  scanRoundRect(r, ew, eh, clipTop, clipBottom, [&](int y, int x0, int x1) {
    const Span one{x0, x1};
    rowFn(y, std::span<const Span>(&one, 1));
  });
}

void walkEllipse(const Rect& r, int clipTop, int clipBottom, const SpanRowFn& rowFn) {
  const Rect n = clampedBox(r);
  walkRoundRect(n, n.width(), n.height(), clipTop, clipBottom, rowFn);
}

// Spans come from a buffer reused for the next row, so rowFn must not keep the view.
void walkPolygon(std::span<const Vertex> points, FillRule rule, int clipTop, int clipBottom,
                 const SpanRowFn& rowFn) {
  scanPolygon(points, rule, clipTop, clipBottom, rowFn);
}

// Draws while scanning, without building a Region; the clip range skips rows above and below the
// bitmap.
void fillEllipse(Bitmap32& dst, const Rect& r, Pixel color) {
  const Rect n = clampedBox(r);
  scanRoundRect(n, n.width(), n.height(), 0, dst.height(),
                [&](int y, int x0, int x1) { fillSpan(dst, y, x0, x1, color); });
}

void fillPolygon(Bitmap32& dst, std::span<const Vertex> points, Pixel color, FillRule rule) {
  scanPolygon(points, rule, 0, dst.height(), [&](int y, std::span<const Span> spans) {
    for (const Span& s : spans) fillSpan(dst, y, s.x0, s.x1, color);
  });
}

}  // namespace show
