// EffectId 23-64 (kinds 1-42): the new image is wiped in place by FoldAnimator bands. Kinds 1-20
// are the unfolds (bands at least as wide as their move, so no gaps); kinds 21-42 are the
// lines, cross lines, sweeps and downloads, whose narrower bands leave combs that a second
// band or a second pass fills. A band that starts one image size further out with twice the
// steps enters exactly when the first pass ends: that is how the second passes are chained.
#include <algorithm>
#include <vector>

#include "graphics/Arith.h"
#include "transitions/Animators.h"
#include "transitions/Families.h"
#include "transitions/TransitionEngine.h"

namespace show {

namespace {

struct Bands {
  TransitionWorker& t;
  std::vector<FoldAnimator> folds;
  void add(int x, int y, int bandW, int bandH, int steps, double dx, double dy) {
    folds.emplace_back().init(x, y, bandW, bandH, steps, dx, dy, t.targetSurface, t.newImage);
  }
};

// The 32-line kinds (25-34): which of the four movements the odd and the even lines take.
enum class Pass { FirstFromStart, FirstFromEnd, SecondFromStart, SecondFromEnd };

void addThirtyTwoLines(Bands& b, bool rows, Pass odd, Pass even) {
  const int W = b.t.width, H = b.t.height, S = b.t.stepCount();
  // Along the direction of travel: the image size and the band's thickness per step.
  const int size = rows ? W : H;
  const int c = ceilToInt(double(size) / S);
  const double d = double(size) / S;
  const int across = rows ? ceilToInt(H / 32.0) : ceilToInt(W / 32.0);
  for (int i = 1; i <= 32; ++i) {
    int pos = 0, extent = 0, steps = 0;
    double move = 0;
    switch (i % 2 ? odd : even) {
      case Pass::FirstFromStart:
        pos = 0, extent = c, steps = S, move = d;
        break;
      case Pass::FirstFromEnd:
        pos = size, extent = -c, steps = S + 1, move = -d;
        break;
      case Pass::SecondFromStart:
        pos = -size, extent = c, steps = 2 * S, move = d;
        break;
      case Pass::SecondFromEnd:
        pos = 2 * size, extent = -c, steps = 2 * S + 1, move = -d;
        break;
    }
    const int line = (i - 1) * across;
    if (rows)
      b.add(pos, line, extent, across, steps, move, 0);
    else
      b.add(line, pos, across, extent, steps, 0, move);
  }
}

// The measures every kind lays its bands out with.
struct Measures {
  int W, H, S, w2, h2;
  double wd, hd;
  int cW, cH;  // one step's band, rounded up so that no gap is left
};

Measures measuresOf(const TransitionWorker& t) {
  const int W = t.width, H = t.height, S = t.stepCount();
  return {W, H, S, W / 2, H / 2, double(W), double(H), ceilToInt(double(W) / S), ceilToInt(double(H) / S)};
}

// The local step counts of the line kinds divide the image; a tiny image or step count must
// not make them 0.
int atLeast1(int v) {
  return std::max(v, 1);
}

// Kinds 1-20, the unfolds: bands at least as wide as their move.
bool addUnfoldBands(Bands& b, int kind) {
  const auto [W, H, S, w2, h2, wd, hd, cW, cH] = measuresOf(b.t);
  const auto add = [&](int x, int y, int bw, int bh, int steps, double dx, double dy) {
    b.add(x, y, bw, bh, steps, dx, dy);
  };
  switch (kind) {
    // ---- edge wipes
    case 1:
      add(0, 0, cW, H, S, wd / S, 0);
      break;
    case 2:
      add(W, 0, -cW, H, S + 1, -wd / S, 0);
      break;
    case 3:
      add(0, 0, W, cH, S, 0, hd / S);
      break;
    case 4:
      add(0, H, W, -cH, S + 1, 0, -hd / S);
      break;
    // ---- corner wipes: an L-shaped front of two bands
    case 5:
      add(0, -H, cW, H, S, wd / S, hd / S);
      add(-W, 0, W + cW, cH, S, wd / S, hd / S);
      break;
    case 6:
      add(W, -H, -cW, H, S + 1, -wd / S, hd / S);
      add(2 * W, 0, -(W + cW), cH, S + 1, -wd / S, hd / S);
      break;
    case 7:
      add(W, 2 * H, -cW, -H, S + 1, -wd / S, -hd / S);
      add(2 * W, H, -(W + cW), -cH, S + 1, -wd / S, -hd / S);
      break;
    case 8:
      add(0, 2 * H, cW, -H, S + 1, wd / S, -hd / S);
      add(-W, H, W + cW, -cH, S + 1, wd / S, -hd / S);
      break;
    // ---- two-sided wipes
    case 9:
      add(0, 0, ceilToInt(wd / (2 * S)), H, S, wd / (2 * S), 0);
      add(W, 0, -ceilToInt(wd / (2 * S)), H, S + 1, -wd / (2 * S), 0);
      break;
    case 10:
      add(w2, 0, ceilToInt(wd / S / 2), H, S, wd / S / 2, 0);
      add(w2, 0, -ceilToInt(wd / S / 2), H, S + 1, -wd / S / 2, 0);
      break;
    case 17:
      add(0, 0, w2, cH, S, 0, hd / S);
      add(w2, H, W, -cH, S + 1, 0, -hd / S);
      break;
    case 18:
      add(0, 0, cW, h2, S, wd / S, 0);
      add(W, h2, -cW, H, S + 1, -wd / S, 0);
      break;
    // ---- quadrant wipes
    case 11: {
      const double dx4 = 0.5 * W / S, dy4 = 0.5 * H / S;
      add(-w2, -h2, w2, h2, S + 1, dx4, dy4);
      add(W + w2, H + h2, -w2, -h2, S + 1, -dx4, -dy4);
      add(W + w2, -h2, -w2, h2, S + 2, -dx4, dy4);
      add(-w2, H + h2, w2, -h2, S + 2, dx4, -dy4);
      break;
    }
    case 12: {
      const double dx4 = 0.5 * W / S, dy4 = 0.5 * H / S;
      add(0, 0, ceilToInt(wd / S / 2), ceilToInt(0.5 * H), S + 1, dx4, 0);
      add(w2, 0, ceilToInt(0.5 * W), ceilToInt(hd / S / 2), S + 1, 0, dy4);
      add(W, h2, ceilToInt(wd / S / 2), ceilToInt(0.5 * H), S + 1, -dx4, 0);
      add(0, H, ceilToInt(0.5 * W), ceilToInt(hd / S / 2), S + 1, 0, -dy4);
      break;
    }
    // ---- ten strips
    case 13:
      for (int k = 1; k <= 10; ++k) {
        if (k % 2)
          add(roundHalfEven(wd * (k - 1) / 10), 0, ceilToInt(wd / 10), cH, S, 0, hd / S);
        else
          add(roundHalfEven(wd * (k - 1) / 10), H, ceilToInt(wd / 10), -cH, S + 1, 0, -hd / S);
      }
      break;
    case 14:
      for (int k = 1; k <= 10; ++k)
        add(roundHalfEven(wd * (k - 1) / 10), roundHalfEven(0.5 * H * (k - 1) - H * (k - 1)),
            ceilToInt(wd / 10), cH, S + (k - 1) * (S / 2), 0, hd / S);
      break;
    case 15:
      for (int k = 1; k <= 10; ++k) {
        if (k % 2)
          add(0, roundHalfEven(hd * (k - 1) / 10), cW, ceilToInt(hd / 10), S, wd / S, 0);
        else
          add(W, roundHalfEven(hd * (k - 1) / 10), -cW, ceilToInt(hd / 10), S + 1, -wd / S, 0);
      }
      break;
    case 16:
      for (int k = 1; k <= 10; ++k)
        add(roundHalfEven(0.5 * W * (k - 1) - W * (k - 1)), roundHalfEven(hd * (k - 1) / 10), cW,
            ceilToInt(hd / 10), S + (k - 1) * (S / 2), wd / S, 0);
      break;
    // ---- twenty strips meeting on a diagonal
    case 19:
    case 20: {
      const auto m = [steps = S](int k) { return roundHalfEven((k - 1) * (steps * 0.15) + steps); };
      if (kind == 19) {
        for (int k = 1; k <= 10; ++k)
          add(roundHalfEven(0.75 * W * (k - 1) - W * (k - 1)), (H * (k - 1)) / 10, ceilToInt(wd / S + 1),
              ceilToInt(hd / 10), m(k), wd / S, 0);
        for (int j = 1; j <= 10; ++j)
          add(roundHalfEven(W * j - 0.75 * W * (j - 1)), (H * (11 - j)) / 10, -ceilToInt(wd / S + 1),
              ceilToInt(hd / 10), m(j), -wd / S, 0);
      } else {
        for (int k = 1; k <= 10; ++k)
          add((W * (k - 1)) / 10, roundHalfEven(0.75 * H * (k - 1) - H * (k - 1)), ceilToInt(wd / 10),
              ceilToInt(hd / S + 1), m(k), 0, hd / S);
        for (int j = 1; j <= 10; ++j)
          add((W * (11 - j)) / 10, roundHalfEven(H * j - 0.75 * H * (j - 1)), ceilToInt(wd / 10), -cH, m(j),
              0, -hd / S);
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

// Kinds 21-42: lines, cross lines, sweeps and downloads, whose combs a second band or pass
// fills.
bool addLineBands(Bands& b, int kind) {
  const auto [W, H, S, w2, h2, wd, hd, cW, cH] = measuresOf(b.t);
  const auto add = [&](int x, int y, int bw, int bh, int steps, double dx, double dy) {
    b.add(x, y, bw, bh, steps, dx, dy);
  };
  switch (kind) {
    // ---- two-band lines
    case 21:
    case 23: {
      const int T = atLeast1(std::min(S, w2));
      add(0, 0, ceilToInt(wd / T / 2), H, T, wd / T, 0);
      if (kind == 21)
        add(W, 0, -ceilToInt(wd / T / 2), H, T, -wd / T, 0);
      else
        add(2 * W, 0, -ceilToInt(wd / T / 2 + 1), H, 2 * T, -wd / T, 0);
      break;
    }
    case 22:
    case 24: {
      const int T = atLeast1(std::min(S, h2));
      add(0, 0, W, ceilToInt(hd / T / 2), T, 0, hd / T);
      if (kind == 22)
        add(0, H, W, -ceilToInt(hd / T / 2), T, 0, -hd / T);
      else
        add(0, 2 * H, W, -ceilToInt(hd / T / 2 + 1), 2 * T, 0, -hd / T);
      break;
    }
    // ---- thirty-two lines
    case 25:
      addThirtyTwoLines(b, true, Pass::FirstFromStart, Pass::SecondFromStart);
      break;
    case 26:
      addThirtyTwoLines(b, true, Pass::FirstFromEnd, Pass::SecondFromEnd);
      break;
    case 27:
      addThirtyTwoLines(b, true, Pass::FirstFromStart, Pass::SecondFromEnd);
      break;
    case 28:
      addThirtyTwoLines(b, true, Pass::FirstFromEnd, Pass::SecondFromStart);
      break;
    case 29:
      addThirtyTwoLines(b, true, Pass::FirstFromStart, Pass::FirstFromEnd);
      break;
    case 30:
      addThirtyTwoLines(b, false, Pass::FirstFromStart, Pass::SecondFromStart);
      break;
    case 31:
      addThirtyTwoLines(b, false, Pass::FirstFromEnd, Pass::SecondFromEnd);
      break;
    case 32:
      addThirtyTwoLines(b, false, Pass::FirstFromStart, Pass::SecondFromEnd);
      break;
    case 33:
      addThirtyTwoLines(b, false, Pass::FirstFromEnd, Pass::SecondFromStart);
      break;
    case 34:
      addThirtyTwoLines(b, false, Pass::FirstFromStart, Pass::FirstFromEnd);
      break;
    // ---- cross lines: the local count follows the height also for the vertical combs
    case 35:
    case 36:
    case 37:
    case 38: {
      const int T = atLeast1(std::min(S, h2));
      const bool fromLeft = kind == 35 || kind == 36, fromBottom = kind == 35 || kind == 37;
      if (fromLeft)
        add(0, 0, ceilToInt(wd / T / 2), H, T, wd / T, 0);
      else
        add(W - 1, 0, -ceilToInt(wd / T / 2), H, T, -wd / T, 0);
      if (fromBottom) {
        add(0, H - 1, W, -ceilToInt(hd / T / 2), T, 0, -hd / T);
        add(0, -H - 1, W, ceilToInt(hd / T / 2 + 1), 2 * T, 0, hd / T);
      } else {
        add(0, 0, W, ceilToInt(hd / T / 2), T, 0, hd / T);
        add(0, 2 * H, W, -ceilToInt(hd / T / 2 + 1), 2 * T, 0, -hd / T);
      }
      if (fromLeft)
        add(2 * W, 0, -ceilToInt(wd / T / 2 + 1), H, 2 * T, -wd / T, 0);
      else
        add(-W - 1, 0, ceilToInt(wd / T / 2 + 1), H, 2 * T, wd / T, 0);
      break;
    }
    // ---- sweeps: ten columns (rows) one after another, in alternate directions
    case 39:
    case 40: {
      const int T = std::max(4, S / 3);
      for (int k = 1; k <= 10; ++k) {
        const bool odd = k % 2;
        if (kind == 39) {
          const int x = roundHalfEven(wd * (k - 1) / 10);
          if (odd)
            add(x, -(k - 1) * H, ceilToInt(wd / 10), ceilToInt(hd / T), k * T, 0, hd / T);
          else
            add(x, k * H, ceilToInt(wd / 10), -ceilToInt(hd / T), k * T + 1, 0, -hd / T);
        } else {
          const int y = roundHalfEven(hd * (k - 1) / 10);
          if (odd)
            add(-(k - 1) * W, y, ceilToInt(wd / T), ceilToInt(hd / 10), k * T, wd / T, 0);
          else
            add(k * W, y, -ceilToInt(wd / T), ceilToInt(hd / 10), k * T + 1, -wd / T, 0);
        }
      }
      break;
    }
    // ---- downloads: four shifted passes of combs; the count is bounded by the height in both
    case 41:
    case 42: {
      const int T = atLeast1(std::min(S / 4, H / 4));
      for (int i = 1; i <= 4; ++i) {
        if (kind == 41) {
          const int line = ceilToInt(wd / T / 4);
          add((i - 1) * line - (i - 1) * W, 0, line, H, i * T, wd / T, 0);
        } else {
          const int line = ceilToInt(hd / T / 4);
          add(0, (i - 1) * line - (i - 1) * H, W, line, i * T, 0, hd / T);
        }
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

}  // namespace

void unfoldEffects(TransitionWorker& t, int kind) {
  Bands b{t, {}};
  b.folds.reserve(32);
  if (!addUnfoldBands(b, kind) && !addLineBands(b, kind)) return;

  for (;;) {
    t.frameStart = t.tickCount();
    const bool more = foldFrameStep(t, b.folds);
    if (!more || t.aborted()) break;
    t.waitFrame();
  }
}

}  // namespace show
