// Clip regions for the shaped effects and the gradient fills: sets of pixels kept as
// sorted, non-overlapping spans per row, so building, combining and painting cost in
// proportion to the rows and the painted area, never to the bounding box.
//
// Rasterisation rule (one rule for every shape): pixel (x, y) belongs to a shape when its
// centre (x + 0.5, y + 0.5) lies inside the shape. Ties are settled so that shapes that
// share an edge never share a pixel and never leave a gap between them:
//   - rectangle (l, t, r, b): columns l .. r-1 and rows t .. b-1 (right and bottom
//     exclusive, as everywhere in the player). Pixel centres never sit on its edges.
//   - polygon: per row the centre line y + 0.5 is intersected with the edges; a centre
//     exactly on an edge is inside on the edge where the span starts (the left one) and
//     outside where it ends, so two triangles with a common edge tile without overlap.
//     Vertices are integers, so no centre line ever passes through a vertex.
//   - ellipse inscribed in (l, t, r, b): centres with ((x+.5-cx)/a)^2 + ((y+.5-cy)/b)^2
//     <= 1, cx = (l+r)/2, a = (r-l)/2 and likewise for y; the boundary counts as inside,
//     which keeps the shape symmetric about both axes. Evaluated exactly in integers.
//   - rounded box: a rectangle whose corners are quarter-ellipses of the given width and
//     height, evaluated with the ellipse rule; a box no larger than its corner ellipse is
//     exactly the ellipse inscribed in it.
// Crossed edges are swapped for rectangles, ellipses and rounded boxes; a shape with no
// width or no height is the empty region.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"

namespace show {

// Polygon fill modes: winding fills every point that the outline circles a non-zero
// number of times; alternate fills points with an odd number of crossings to the left.
enum class FillRule { Winding, Alternate };

// How combine joins two regions: intersection, union, exclusive-or, difference (a - b).
enum class RegionOp { And, Or, Xor, Diff };

// One run of pixels of a row: columns x0 .. x1-1.
struct Span {
  int x0 = 0;
  int x1 = 0;
  friend constexpr bool operator==(const Span&, const Span&) = default;
};

class Region {
 public:
  Region() = default;  // empty

  [[nodiscard]] static Region rect(const Rect& r);
  // Rounded box of (r) with corner ellipses ew x eh. A corner ellipse wider (taller) than
  // the box is reduced to the box's width (height); a zero or negative size gives square
  // corners.
  [[nodiscard]] static Region roundRect(const Rect& r, int ew, int eh);
  [[nodiscard]] static Region ellipse(const Rect& r);
  // Closed polygon (the last point joins the first). Fewer than three points: empty.
  [[nodiscard]] static Region polygon(std::span<const Vertex> points, FillRule rule = FillRule::Winding);

  [[nodiscard]] bool isEmpty() const { return spans_.empty(); }
  // Smallest rectangle holding every pixel; (0, 0, 0, 0) when empty.
  [[nodiscard]] Rect bounds() const { return bounds_; }
  // Number of pixels.
  [[nodiscard]] std::int64_t area() const;
  [[nodiscard]] bool contains(int x, int y) const;
  // Spans of row y, sorted and separated by at least one pixel; empty outside bounds.
  [[nodiscard]] std::span<const Span> row(int y) const;

  void offset(int dx, int dy);
  [[nodiscard]] Region offsetted(int dx, int dy) const;

  [[nodiscard]] static Region combine(const Region& a, const Region& b, RegionOp op);
  void unite(const Region& o) { *this = combine(*this, o, RegionOp::Or); }
  void intersect(const Region& o) { *this = combine(*this, o, RegionOp::And); }
  void xorWith(const Region& o) { *this = combine(*this, o, RegionOp::Xor); }
  void subtract(const Region& o) { *this = combine(*this, o, RegionOp::Diff); }
  [[nodiscard]] Region united(const Region& o) const { return combine(*this, o, RegionOp::Or); }
  [[nodiscard]] Region intersected(const Region& o) const { return combine(*this, o, RegionOp::And); }
  [[nodiscard]] Region xored(const Region& o) const { return combine(*this, o, RegionOp::Xor); }
  [[nodiscard]] Region subtracted(const Region& o) const { return combine(*this, o, RegionOp::Diff); }
  // Clips to a rectangle (cheaper than intersecting with Region::rect).
  void intersect(const Rect& r);

  friend bool operator==(const Region& a, const Region& b);

 private:
  friend class RegionBuilder;
  int top_ = 0;                          // first row held
  std::vector<std::uint32_t> rowStart_;  // spans of row top_+k: [rowStart_[k], rowStart_[k+1])
  std::vector<Span> spans_;
  Rect bounds_;
};

// Region painting: copies the pixels of src inside the region onto the same places of dst
// (the copy of a bitmap's bounding rectangle through a clip). Parts outside either bitmap
// are skipped. Costs in proportion to the region's area inside the bitmaps.
void paintThroughRegion(Bitmap32& dst, const Bitmap32& src, const Region& region);
// Fills the region's pixels inside dst with one colour.
void fillRegion(Bitmap32& dst, const Region& region, Pixel color);

// Walks the pixels of a shape row by row without building a region: rowFn(y, spans) for
// every row in [clipTop, clipBottom) that has pixels, top row first, with the row's spans
// sorted and separated. The pixels are exactly those of the matching Region factory.
using SpanRowFn = std::function<void(int y, std::span<const Span> spans)>;
void walkRoundRect(const Rect& r, int ew, int eh, int clipTop, int clipBottom, const SpanRowFn& rowFn);
void walkEllipse(const Rect& r, int clipTop, int clipBottom, const SpanRowFn& rowFn);
void walkPolygon(std::span<const Vertex> points, FillRule rule, int clipTop, int clipBottom,
                 const SpanRowFn& rowFn);

// Solid fills with an invisible pen, for the gradient: the same pixels as the regions
// above, painted without building one.
void fillEllipse(Bitmap32& dst, const Rect& r, Pixel color);
void fillPolygon(Bitmap32& dst, std::span<const Vertex> points, Pixel color,
                 FillRule rule = FillRule::Winding);

}  // namespace show
