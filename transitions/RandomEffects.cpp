// EffectId 96-100: the new image appears through bands or grid cells taken in a shuffled
// order; EffectId 101-102: one tile of the new image travels a rectangular spiral.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "graphics/Arith.h"
#include "transitions/Families.h"
#include "transitions/ShapeFrames.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {

// n stays the list's full length for every exchange, so the order is not uniform; it is the
// effect's own order and cheap.
void shuffle(TransitionWorker& thread, std::vector<int>& list) {
  const int n = int(list.size());
  for (int k = 0; k < n; ++k) std::swap(list[std::size_t(k)], list[std::size_t(thread.random(n))]);
}

// The frame bound n^3, without overflow for any step count.
std::int64_t frameBound(int n) {
  if (n >= (1 << 21)) return std::numeric_limits<std::int64_t>::max();
  return std::int64_t(n) * n * n;
}

int part(int size, int k, int d) {
  return int(std::int64_t(size) * k / d);
}

}  // namespace

void randomShapeEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  const int W = thread.width, H = thread.height;
  // d is at least 1: a picture lower than 4 (8) rows would otherwise divide by zero.
  int d = 1, perFrame = 1;
  switch (kind) {
    case 1:
      d = std::min(n, H);
      break;
    case 2:
      d = std::min(n, W);
      break;
    case 3:
      d = std::min(n, H / 4);
      break;
    case 4:
      d = std::min(n, H / 8);
      break;
    default:
      d = 10;
      break;
  }
  d = std::max(d, 1);
  if (kind == 3 || kind == 4) perFrame = std::max(1, 4 * (d / 4));
  const bool bands = kind == 1 || kind == 2;

  draw(thread.work, 0, 0, thread.oldImage);
  std::vector<int> list;
  std::size_t left = 1;  // elements not yet taken; the list is built in frame 0
  const std::int64_t bound = frameBound(n);
  for (std::int64_t i = 0; !thread.aborted() && left > 0 && i < bound; ++i) {
    thread.frameStart = thread.tickCount();
    if (i == 0) {
      list.resize(bands ? std::size_t(d) : std::size_t(d + 1) * std::size_t(d + 1));
      for (std::size_t k = 0; k < list.size(); ++k) list[k] = int(k);
      shuffle(thread, list);
      left = list.size();
    }
    // The cells of one frame are painted one by one: painting is idempotent, so the result
    // is the painting of their union, without building it.
    const std::size_t take = bands ? 1 : std::min<std::size_t>(std::size_t(perFrame), left);
    for (std::size_t t = 0; t < take; ++t) {
      const int e = list[--left];
      Region shape;
      if (kind == 1) {
        shape = Region::rect(Rect(0, part(H, e, d), W, part(H, e + 1, d)));
      } else if (kind == 2) {
        shape = Region::rect(Rect(part(W, e, d), 0, part(W, e + 1, d), H));
      } else {
        const int x = e % (d + 1), y = e / (d + 1);
        if (kind == 3)
          shape = Region::rect(Rect(part(W, x, d), part(H, y, d), part(W, x + 1, d), part(H, y + 1, d)));
        else
          shape = Region::ellipse(
              Rect(part(W, x - 1, d), part(H, y - 1, d), part(W, x + 1, d), part(H, y + 1, d)));
      }
      shape.intersect(Rect(0, 0, W, H));
      if (!shape.isEmpty()) paintThroughRegion(thread.work, thread.newImage, shape);
    }
    paintRegionFrame(thread, Region());
    thread.waitFrame();
  }
}

void sweepInOutEffects(TransitionWorker& thread, int kind) {
  const int n = std::max(thread.stepCount(), 1);
  const int W = thread.width, H = thread.height;
  const int tw = ceilToInt(W / 8.0), th = ceilToInt(H / 8.0);
  // One speed for both directions, from the height.
  const int s = ceilToInt(H / (n / 4.0));
  const bool outward = kind == 1;
  int minX, minY, maxX, maxY, x, y;
  if (outward) {
    minX = W / 2 - tw;
    minY = H / 2 - th;
    maxX = W / 2;
    maxY = H / 2;
    x = minX;
    y = minY;
  } else {
    x = y = 0;
    minX = minY = -1;
    maxX = W - tw + 1;
    maxY = H - th + 1;
  }
  // Outwards each turn widens the bounds by a tile, inwards it narrows them.
  const int grow = outward ? 1 : -1;
  int vx = s, vy = 0;
  bool ended = false;
  for (std::int64_t i = 0; !thread.aborted() && !ended && i <= 4 * std::int64_t(n);) {
    thread.frameStart = thread.tickCount();
    Rect tile(x, y, x + tw, y + th);
    tile.left = std::max(tile.left, 0);
    tile.top = std::max(tile.top, 0);
    tile.right = std::min(tile.right, W);
    tile.bottom = std::min(tile.bottom, H);
    thread.srcRect = thread.dstRect = tile;
    thread.presentNew();
    thread.waitFrame();

    x += vx;
    y += vy;
    if (vx > 0 && x >= maxX) {
      minY -= grow * th;
      x = maxX;
      vy = vx;
      vx = 0;
    } else if (vy > 0 && y >= maxY) {
      maxX += grow * tw;
      y = maxY;
      vx = -vy;
      vy = 0;
    } else if (vx < 0 && x <= minX) {
      maxY += grow * th;
      x = minX;
      vy = vx;
      vx = 0;
    } else if (vy < 0 && y <= minY) {
      minX -= grow * tw;
      y = minY;
      vx = -vy;
      vy = 0;
    }
    ++i;
    ended = outward ? (x <= 0 && y <= 0) : (maxX < minX || maxY < minY);
  }
}

}  // namespace show
