/*
 * Turns a decoded picture into the frames of its pan and zoom, and lays a caption over them.
 * prepareMovingPicture runs first: it plans the motion in plan space, shrinks the picture to the
 * size the closest window needs and fills the backdrop. The drawing functions then only read that
 * MovingPicture, map the window at progress t onto the screen and fill what the picture leaves
 * free from the backdrop. The caption is split once into added colour and kept background, and
 * layCaption blends it into a frame after the picture is drawn.
 */
#include "player/PanZoom.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/AreaShrink.h"
#include "graphics/Draw.h"
#include "graphics/SoftFill.h"

namespace show {

namespace {

// The planner looks at the picture this small when it has no faces to go by.
constexpr int kReducedSide = 128;

// Rounds before clamping, so an edge beyond the screen lands on its border, and a picture wholly
// outside collapses to an empty rectangle.
Rect clampedRect(double l, double t, double r, double b, int w, int h) {
  auto at = [](double v, int hi) { return int(std::clamp(std::lround(v), 0L, long(hi))); };
  return {at(l, w), at(t, h), at(r, w), at(b, h)};
}

}  // namespace

// Adding 500 before the division rounds to the nearest frame: 24 ms gives 1940 / 1000 = frame 1,
// 25 ms gives 2000 / 1000 = frame 2.
std::int64_t motionFrameAt(std::int64_t elapsedMs) {
  if (elapsedMs <= 0) return 0;
  return (elapsedMs * kMotionFramesPerSecond + 500) / 1000;
}

void prepareMovingPicture(MovingPicture& out, const Bitmap32& picture, const Bitmap32& background,
                          const MotionRequestFor& r) {
  // Set first and turned true only at the very end, so every early return leaves a picture that
  // does not move. Since `out` is reused, its buffers may then still hold an earlier slide.
  out.moves = false;
  out.width = r.width;
  out.height = r.height;
  const int pw = picture.width(), ph = picture.height();
  if (pw <= 0 || ph <= 0 || r.width <= 0 || r.height <= 0 || background.width() != r.width ||
      background.height() != r.height)
    return;
  // A stretched picture is planned as the screen shows it: widened or narrowed to its shape.
  const double widen = r.stretch ? (double(r.width) / r.height) / (double(pw) / ph) : 1.0;
  // For example, 3000x2000 stretched over 1920x1080 is widened by 1.185 to a plan width of 3556,
  // and toPictureX becomes 3000 / 3556 = 0.844. Dividing by the rounded width makes the whole plan
  // width map back to exactly pw.
  const int planWidth = std::max(1, int(std::lround(pw * widen)));
  out.planWidth = planWidth;
  out.planHeight = ph;
  out.toPictureX = double(pw) / planWidth;

  MotionRequest q;
  q.pictureWidth = planWidth;
  q.pictureHeight = ph;
  q.screenWidth = r.width;
  q.screenHeight = r.height;
  q.largestZoomPercent = r.largestZoomPercent;
  q.speed = r.speed;
  q.seconds = r.seconds;
  q.seed = r.seed;
  if (r.faces) {
    // Faces are sought in the unstretched picture, so x and width must be converted to plan space;
    // the vertical axis is the same in both.
    q.faces = r.faces->find(picture, r.faceBudgetMs);
    for (FaceBox& f : q.faces) {
      f.x /= out.toPictureX;
      f.width /= out.toPictureX;
    }
  }
  // The copy keeps the decoded shape even for a stretched picture, because the planner takes the
  // salient point as fractions of width and height. It has to live until planMotion returns.
  Bitmap32 reduced;
  const double small = double(kReducedSide) / std::max(pw, ph);
  if (small < 1) {
    shrinkArea(picture, reduced, std::max(1, int(pw * small)), std::max(1, int(ph * small)));
    q.reduced = &reduced;
  } else {
    q.reduced = &picture;
  }
  out.motion = planMotion(q);
  if (out.motion.still) return;

  // At the closest window one pixel of the copy is one screen pixel; never larger than the
  // picture itself.
  const double closest = std::min(out.motion.start.width, out.motion.end.width);
  if (!(closest > 0)) return;
  const double f = r.width / closest;
  // With a closest window 2400 wide on a 1920 screen, f is 0.8 and a plan of 3556x2000 gives a
  // copy of 2845x1600. The limits are the decoded sizes, so the two axes may end up scaled
  // differently.
  const int sw = std::clamp(int(std::lround(planWidth * f)), 1, pw);
  const int sh = std::clamp(int(std::lround(ph * f)), 1, ph);
  shrinkArea(picture, out.shrunk, sw, sh);
  if (out.shrunk.empty()) return;
  out.backdrop.assign(background);
  if (r.blurredFill) drawSoftFill(out.backdrop, picture);
  out.moves = true;
}

SourceRect movingWindow(const MovingPicture& m, double t) {
  SourceRect w = motionAt(m.motion, t);
  w.x *= m.toPictureX;
  w.width *= m.toPictureX;
  return w;
}

void drawMovingFrame(Bitmap32& dst, const MovingPicture& m, double t) {
  if (dst.width() != m.width || dst.height() != m.height) dst.setSize(m.width, m.height);
  drawMovingFrameRows(dst, m, t, 0, m.height);
}

// The picture's place is worked out for the whole screen and only the output is cut to the band;
// rounding per band would make neighbouring bands disagree.
void drawMovingFrameRows(Bitmap32& dst, const MovingPicture& m, double t, int top, int bottom) {
  const int W = m.width, H = m.height;
  if (W <= 0 || H <= 0 || dst.width() != W || dst.height() != H) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, H);
  if (top >= bottom) return;
  const Rect rows(0, top, W, bottom);
  const SourceRect w = motionAt(m.motion, t);
  const double perX = w.width / W, perY = w.height / H;  // window pixels per screen pixel
  // Where the picture's edges fall on the screen; beyond them the backdrop shows.
  const Rect pic = perX > 0 && perY > 0 ? clampedRect(-w.x / perX, -w.y / perY, (m.planWidth - w.x) / perX,
                                                      (m.planHeight - w.y) / perY, W, H)
                                        : Rect{};
  if (pic.isEmpty()) {
    copyRect(dst, rows, m.backdrop, rows);
    return;
  }
  // The strips above and below span the full width, those at the sides only the picture's rows, so
  // no pixel is copied twice.
  for (const Rect& strip :
       {Rect(0, 0, W, pic.top), Rect(0, pic.bottom, W, H), Rect(0, pic.top, pic.left, pic.bottom),
        Rect(pic.right, pic.top, W, pic.bottom)}) {
    const Rect part = strip.intersected(rows);
    if (!part.isEmpty()) copyRect(dst, part, m.backdrop, part);
  }
  // The source starts where the rounded edge falls, not at the picture's true edge. With w.x =
  // -10.3 and perX = 1, pic.left is 10 and the source begins at -0.3, which keeps the motion
  // smooth between whole pixels.
  const double sx = m.shrunk.width() / m.planWidth, sy = m.shrunk.height() / m.planHeight;
  const RectF src{(w.x + pic.left * perX) * sx, (w.y + pic.top * perY) * sy, pic.width() * perX * sx,
                  pic.height() * perY * sy};
  drawBilinearWindow(dst, pic, m.shrunk, src, top, bottom);
}

void makeCaptionLayer(CaptionLayer& layer, const Bitmap32& overBlack, const Bitmap32& overWhite) {
  // An empty area means no caption; colour and keep are then left as they were and must not be
  // read.
  layer.area = Rect{};
  if (overBlack.width() != overWhite.width() || overBlack.height() != overWhite.height()) return;
  const Pixel kRgb = 0xFFFFFF;
  // Starts inside out, so the first caption pixel sets all four sides and a drawing without any
  // stays empty.
  Rect found{overBlack.width(), overBlack.height(), 0, 0};
  for (int y = 0; y < overBlack.height(); ++y) {
    const Pixel* b = overBlack.scanLine(y);
    const Pixel* w = overWhite.scanLine(y);
    for (int x = 0; x < overBlack.width(); ++x)
      if ((b[x] & kRgb) != 0 || (w[x] & kRgb) != kRgb) {
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, x + 1);
        found.top = std::min(found.top, y);
        found.bottom = y + 1;
      }
  }
  if (found.isEmpty()) return;
  layer.area = found;
  layer.colour.setSize(found.width(), found.height());
  layer.keep.setSize(found.width(), found.height());
  for (int y = 0; y < found.height(); ++y) {
    const Pixel* b = overBlack.scanLine(found.top + y) + found.left;
    const Pixel* w = overWhite.scanLine(found.top + y) + found.left;
    Pixel* c = layer.colour.scanLine(y);
    Pixel* k = layer.keep.scanLine(y);
    for (int x = 0; x < found.width(); ++x) {
      // Over black only the caption's own share remains. White at half coverage reads 128 over
      // black and 255 over white, so it adds 128 and keeps 127; a half black shadow adds 0 and
      // keeps 127.
      c[x] = b[x] & kRgb;
      // Over white a channel shows its colour plus what of the white comes through.
      k[x] = rgb(unsigned(std::max(0, int(redOf(w[x])) - int(redOf(b[x])))),
                 unsigned(std::max(0, int(greenOf(w[x])) - int(greenOf(b[x])))),
                 unsigned(std::max(0, int(blueOf(w[x])) - int(blueOf(b[x])))));
    }
  }
}

// Only the drawn area is clipped to the frame; the layer is still indexed from its own corner, so
// a caption partly outside stays aligned.
void layCaption(Bitmap32& frame, const CaptionLayer& layer) {
  const Rect area = layer.area.intersected(frame.boundsRect());
  if (area.isEmpty()) return;
  auto channel = [](unsigned add, unsigned keep, unsigned under) {
    // Adding 127 rounds to nearest: 200 under a keep of 127 becomes 100. The cap catches sums that
    // rounding pushes past 255.
    return std::min(255u, add + (under * keep + 127) / 255);
  };
  for (int y = area.top; y < area.bottom; ++y) {
    Pixel* d = frame.scanLine(y);
    const Pixel* c = layer.colour.scanLine(y - layer.area.top);
    const Pixel* k = layer.keep.scanLine(y - layer.area.top);
    for (int x = area.left; x < area.right; ++x) {
      const Pixel add = c[x - layer.area.left], keep = k[x - layer.area.left];
      if (keep == rgb(255, 255, 255) && (add & 0xFFFFFF) == 0) continue;
      d[x] = argb(255, channel(redOf(add), redOf(keep), redOf(d[x])),
                  channel(greenOf(add), greenOf(keep), greenOf(d[x])),
                  channel(blueOf(add), blueOf(keep), blueOf(d[x])));
    }
  }
}

}  // namespace show
