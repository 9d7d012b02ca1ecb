// Integer rectangle with exclusive right and bottom edges, as the screen and the effects
// count pixels: (0, 0, 800, 600) covers 800 x 600 pixels. A verb changes the rectangle in
// place (intersect, offset); a participle returns a changed copy (intersected, offsetted).
#pragma once

#include <algorithm>

namespace show {

// A polygon vertex in pixel coordinates; y grows downwards.
struct Vertex {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const Vertex&, const Vertex&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  static constexpr Rect fromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

  [[nodiscard]] constexpr int width() const { return right - left; }
  [[nodiscard]] constexpr int height() const { return bottom - top; }
  // Empty when it covers no pixel; a rectangle with crossed edges is empty too.
  [[nodiscard]] constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  [[nodiscard]] constexpr bool contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }

  // Swaps crossed edges so that left <= right and top <= bottom.
  constexpr void normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  [[nodiscard]] constexpr Rect normalized() const {
    Rect r = *this;
    r.normalize();
    return r;
  }

  // The common part; an empty rectangle when they do not overlap.
  constexpr void intersect(const Rect& o) {
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
    if (isEmpty()) *this = Rect{};
  }
  [[nodiscard]] constexpr Rect intersected(const Rect& o) const {
    Rect r = *this;
    r.intersect(o);
    return r;
  }
  [[nodiscard]] constexpr bool intersects(const Rect& o) const { return !intersected(o).isEmpty(); }

  constexpr void offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  [[nodiscard]] constexpr Rect offsetted(int dx, int dy) const {
    Rect r = *this;
    r.offset(dx, dy);
    return r;
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A rectangle with fractional edges: a window of a picture in its own pixels, where the
// picture's pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct RectF {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const RectF&, const RectF&) = default;
};

}  // namespace show
