#include <gtest/gtest.h>

#include <array>
#include <vector>
#include <string>

#include "graphics/Region.h"

using namespace show;

namespace {

// Renders a region inside (0, 0, w, h) as rows of '#' and '.', for readable failures.
std::string picture(const Region& r, int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += r.contains(x, y) ? '#' : '.';
    s += '\n';
  }
  return s;
}

std::int64_t countInside(const Region& r, const Rect& box) {
  std::int64_t n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += r.contains(x, y);
  return n;
}

}  // namespace

TEST(Region, RectangleFollowsExclusiveEdgesAndSwapsCrossedOnes) {
  const Region r = Region::rect({2, 1, 5, 3});
  EXPECT_EQ(r.bounds(), Rect(2, 1, 5, 3));
  EXPECT_EQ(r.area(), 6);
  EXPECT_TRUE(r.contains(4, 2));
  EXPECT_FALSE(r.contains(5, 2));
  EXPECT_EQ(Region::rect({5, 3, 2, 1}), r);
  EXPECT_TRUE(Region::rect({3, 3, 3, 9}).isEmpty());
  EXPECT_EQ(Region::rect({3, 3, 3, 9}).bounds(), Rect());
}

TEST(Region, EllipseIsSymmetricAndInscribed) {
  for (const Rect box :
       {Rect(0, 0, 9, 7), Rect(3, 2, 23, 12), Rect(-5, -4, 6, 40), Rect(0, 0, 1, 1), Rect(0, 0, 2, 5)}) {
    const Region e = Region::ellipse(box);
    SCOPED_TRACE(picture(e, box.right, box.bottom));
    EXPECT_EQ(e.bounds(), box) << "touches all four sides of its box";
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
        ASSERT_EQ(e.contains(x, y), e.contains(mx, y)) << x << "," << y;
        ASSERT_EQ(e.contains(x, y), e.contains(x, my)) << x << "," << y;
      }
    if (box.width() > 2 && box.height() > 2) {
      EXPECT_FALSE(e.contains(box.left, box.top)) << "corners are cut";
    }
  }
  // A circle of diameter 4: the corners of the box are cut.
  EXPECT_EQ(picture(Region::ellipse({0, 0, 4, 4}), 4, 4), ".##.\n####\n####\n.##.\n");
  // Area close to pi/4 of the box for a large one.
  const Region big = Region::ellipse({0, 0, 400, 300});
  EXPECT_NEAR(double(big.area()) / (400.0 * 300.0), 3.14159265 / 4, 0.002);
  EXPECT_EQ(Region::ellipse({10, 10, 0, 0}), Region::ellipse({0, 0, 10, 10})) << "crossed edges swapped";
  EXPECT_TRUE(Region::ellipse({0, 0, 0, 10}).isEmpty());
}

TEST(Region, RoundRectCornerReduction) {
  const Rect box{0, 0, 30, 20};
  // A corner ellipse at least as large as the box is reduced to it: the inscribed ellipse.
  EXPECT_EQ(Region::roundRect(box, 30, 20), Region::ellipse(box));
  EXPECT_EQ(Region::roundRect(box, 500, 400), Region::ellipse(box));
  // Square corners without a corner ellipse.
  EXPECT_EQ(Region::roundRect(box, 0, 0), Region::rect(box));
  // Crossed edges are swapped; an empty box is empty.
  EXPECT_EQ(Region::roundRect({30, 20, 0, 0}, 10, 8), Region::roundRect(box, 10, 8));
  EXPECT_TRUE(Region::roundRect({5, 5, 5, 30}, 10, 10).isEmpty());
  // Small corners: the middle of every edge is in, the very corner pixel is out, and the
  // region lies between the rectangle and the ellipse.
  const Region rr = Region::roundRect(box, 10, 8);
  EXPECT_TRUE(rr.contains(15, 0));
  EXPECT_TRUE(rr.contains(0, 10));
  EXPECT_TRUE(rr.contains(29, 10));
  EXPECT_FALSE(rr.contains(0, 0));
  EXPECT_FALSE(rr.contains(29, 19));
  EXPECT_TRUE(Region::ellipse(box).subtracted(rr).isEmpty());
  EXPECT_TRUE(rr.subtracted(Region::rect(box)).isEmpty());
  // The wide box of "Ellipse From Left" reaching past the image: clipped, the right half.
  Region front = Region::roundRect({-40, 0, 40, 21}, 40, 20);
  front.intersect(Rect(0, 0, 40, 20));
  EXPECT_EQ(front.bounds(), Rect(0, 0, 40, 20));
}

TEST(Region, PolygonTrianglesTileWithoutOverlapOrGap) {
  // Two triangles sharing a diagonal, and a fan of triangles round a centre: every pixel of
  // the square belongs to exactly one of them.
  const std::array<Vertex, 3> upper{{{0, 0}, {0, 17}, {23, 0}}};
  const std::array<Vertex, 3> lower{{{23, 17}, {0, 17}, {23, 0}}};
  const Region a = Region::polygon(upper), b = Region::polygon(lower);
  EXPECT_TRUE(a.intersected(b).isEmpty());
  EXPECT_EQ(a.united(b), Region::rect({0, 0, 23, 17}));

  const Vertex c{7, 5};
  const std::array<Vertex, 5> ring{{{0, 0}, {13, 0}, {13, 11}, {4, 11}, {0, 11}}};
  Region all;
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const std::array<Vertex, 3> t{{c, ring[i], ring[(i + 1) % ring.size()]}};
    const Region tri = Region::polygon(t);
    EXPECT_TRUE(all.intersected(tri).isEmpty()) << "triangle " << i;
    all.unite(tri);
    sum += tri.area();
  }
  EXPECT_EQ(all, Region::rect({0, 0, 13, 11}));
  EXPECT_EQ(sum, 13 * 11);
}

TEST(Region, PolygonWindingAgainstAlternate) {
  // A square traced twice in the same direction: winding fills it, alternate leaves it empty.
  const std::array<Vertex, 8> twice{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_EQ(Region::polygon(twice, FillRule::Winding), Region::rect({0, 0, 10, 10}));
  EXPECT_TRUE(Region::polygon(twice, FillRule::Alternate).isEmpty());
  // A five-pointed star: its centre pentagon is filled by winding only.
  const std::array<Vertex, 5> star{{{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}}};
  const Region w = Region::polygon(star, FillRule::Winding), alt = Region::polygon(star, FillRule::Alternate);
  EXPECT_TRUE(w.contains(50, 50));
  EXPECT_FALSE(alt.contains(50, 50));
  EXPECT_TRUE(alt.subtracted(w).isEmpty());
  // Orientation does not matter, nor does a repeated last point.
  const std::array<Vertex, 3> cw{{{0, 0}, {20, 0}, {0, 20}}};
  const std::array<Vertex, 4> ccw{{{0, 0}, {0, 20}, {20, 0}, {20, 0}}};
  EXPECT_EQ(Region::polygon(cw), Region::polygon(ccw));
  // Degenerate polygons.
  const std::array<Vertex, 3> line{{{0, 0}, {5, 5}, {10, 10}}};
  EXPECT_TRUE(Region::polygon(line).isEmpty());
  EXPECT_TRUE(Region::polygon(std::span<const Vertex>(cw.data(), 2)).isEmpty());
}

// Pixel by pixel, exactly: the centre (x + 1/2, y + 1/2) against every edge crossing its
// row, an edge counting when it crosses at or left of the centre.
bool insidePolygon(std::span<const Vertex> p, int x, int y, FillRule rule) {
  int winding = 0, crossings = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vertex a = p[i], b = p[(i + 1) % p.size()];
    if (a.y == b.y) continue;
    const Vertex top = a.y < b.y ? a : b, bottom = a.y < b.y ? b : a;
    if (2 * y + 1 < 2 * top.y || 2 * y + 1 > 2 * bottom.y) continue;
    // x_e <= x + 1/2 with x_e = top.x + (y + 1/2 - top.y) (bottom.x - top.x) / (bottom.y - top.y).
    const std::int64_t lhs = std::int64_t(2 * top.x) * (bottom.y - top.y) +
                             std::int64_t(2 * y + 1 - 2 * top.y) * (bottom.x - top.x);
    if (lhs <= std::int64_t(2 * x + 1) * (bottom.y - top.y)) {
      winding += a.y < b.y ? 1 : -1;
      ++crossings;
    }
  }
  return rule == FillRule::Winding ? winding != 0 : (crossings & 1) != 0;
}

TEST(Region, PolygonsAgreeWithAPerPixelTest) {
  std::uint32_t seed = 7;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(n));
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<Vertex> p(std::size_t(3 + next(7)));
    for (Vertex& v : p) v = {next(50) - 5, next(40) - 5};
    for (FillRule rule : {FillRule::Winding, FillRule::Alternate}) {
      const Region r = Region::polygon(p, rule);
      for (int y = -6; y < 36; ++y)
        for (int x = -6; x < 46; ++x)
          ASSERT_EQ(r.contains(x, y), insidePolygon(p, x, y, rule))
              << "round " << round << " at " << x << "," << y;
    }
  }
}

TEST(Region, EllipsesAgreeWithAPerPixelTest) {
  for (const Rect b : {Rect(0, 0, 17, 9), Rect(-3, 2, 30, 31), Rect(1, 1, 2, 40), Rect(5, 0, 64, 3)}) {
    const Region e = Region::ellipse(b);
    const std::int64_t A = b.width(), B = b.height();
    for (int y = b.top - 1; y <= b.bottom; ++y)
      for (int x = b.left - 1; x <= b.right; ++x) {
        const std::int64_t u = 2 * x + 1 - (b.left + b.right), v = 2 * y + 1 - (b.top + b.bottom);
        ASSERT_EQ(e.contains(x, y), u * u * B * B + v * v * A * A <= A * A * B * B) << x << "," << y;
      }
  }
}

TEST(Region, AlgebraInvariants) {
  const Region a = Region::ellipse({0, 0, 40, 30});
  const Region b = Region::rect({20, 10, 60, 50});
  const Region u = a.united(b), i = a.intersected(b), x = a.xored(b), d = a.subtracted(b);
  EXPECT_EQ(u.area(), a.area() + b.area() - i.area());
  EXPECT_EQ(x.area(), u.area() - i.area());
  EXPECT_EQ(x, u.subtracted(i));
  EXPECT_EQ(d.united(i), a);
  EXPECT_TRUE(d.intersected(b).isEmpty());
  EXPECT_EQ(u.bounds(), Rect(0, 0, 60, 50));
  EXPECT_EQ(i.bounds(), Rect(20, 10, 40, 30));
  // Every pixel agrees with the boolean definition.
  for (int y = -1; y < 51; ++y)
    for (int xx = -1; xx < 61; ++xx) {
      const bool ia = a.contains(xx, y), ib = b.contains(xx, y);
      ASSERT_EQ(u.contains(xx, y), ia || ib);
      ASSERT_EQ(x.contains(xx, y), ia != ib);
    }
  // With the empty region.
  EXPECT_EQ(a.united(Region()), a);
  EXPECT_TRUE(a.intersected(Region()).isEmpty());
  EXPECT_EQ(Region().xored(a), a);
  // Xor with itself, and the "Ellipse In" shape: everything outside a box.
  EXPECT_TRUE(a.xored(a).isEmpty());
  const Region outside = Region::rect({0, 0, 40, 30}).xored(a);
  EXPECT_EQ(outside.area(), 40 * 30 - a.area());
  EXPECT_EQ(countInside(outside, {0, 0, 40, 30}), outside.area());
  // Touching rectangles merge into single spans.
  const Region joined = Region::rect({0, 0, 5, 5}).united(Region::rect({5, 0, 9, 5}));
  EXPECT_EQ(joined.row(2).size(), 1u);
  EXPECT_EQ(joined, Region::rect({0, 0, 9, 5}));
}

TEST(Region, OffsetAndClipToRect) {
  Region r = Region::ellipse({0, 0, 10, 8});
  const Region moved = r.offsetted(-3, 4);
  EXPECT_EQ(moved.bounds(), Rect(-3, 4, 7, 12));
  EXPECT_EQ(moved.area(), r.area());
  r.intersect(Rect(0, 0, 5, 4));
  EXPECT_EQ(r, Region::ellipse({0, 0, 10, 8}).intersected(Region::rect({0, 0, 5, 4})));
  r.intersect(Rect(100, 100, 200, 200));
  EXPECT_TRUE(r.isEmpty());
}

TEST(Region, PaintingTouchesOnlyTheRegion) {
  Bitmap32 src(12, 10, rgb(200, 0, 0)), dst(8, 12, kBlack);
  const Region e = Region::ellipse({-2, 1, 14, 9});  // reaches past both bitmaps
  paintThroughRegion(dst, src, e);
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      ASSERT_EQ(dst.pixel(x, y), e.contains(x, y) && y < 10 ? rgb(200, 0, 0) : kBlack) << x << "," << y;

  Bitmap32 f(6, 6, kBlack);
  const std::array<Vertex, 3> t{{{0, 0}, {6, 0}, {0, 6}}};
  fillPolygon(f, t, kWhite);
  Bitmap32 g(6, 6, kBlack);
  fillRegion(g, Region::polygon(t), kWhite);
  EXPECT_EQ(f, g);
  fillEllipse(f, {-3, -3, 20, 20}, rgb(1, 2, 3));
  Bitmap32 h(6, 6, kBlack);
  fillPolygon(h, t, kWhite);
  fillRegion(h, Region::ellipse({-3, -3, 20, 20}), rgb(1, 2, 3));
  EXPECT_EQ(f, h);
}

TEST(Region, HugeCoordinatesStayBounded) {
  const std::array<Vertex, 3> t{{{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}}};
  const Region r = Region::polygon(t);
  EXPECT_LE(r.bounds().height(), 2 << 20);
  const Region e = Region::ellipse({-2000000000, -5, 2000000000, 5});
  EXPECT_TRUE(e.contains(0, 0));
}
