#include "player/Sequencing.h"

#include <algorithm>
#include <cstdint>

namespace show {

namespace {

void chooseOnce(SequenceState& s, int n, int order, int prev, int eligible, Random& random) {
  switch (order) {
    case kOrderRandom:
      // Refusing a repeat needs a second eligible item: with an opening item and two items
      // the only other choice is the opening item, which is refused too, and insisting
      // would never end.
      do {
        s.currentItem = random(n);
      } while (eligible >= 2 && s.currentItem == prev);
      break;
    case kOrderMixed:
      if (s.orderBag.empty()) {
        s.orderBag.resize(std::size_t(n));
        for (int k = 0; k < n; ++k) s.orderBag[std::size_t(k)] = k;
        // More than 3n exchanges, and a new shuffle never starts with the item just shown.
        for (int i = 1;; ++i) {
          const int a = random(n);
          const int b = random(n);
          std::swap(s.orderBag[std::size_t(a)], s.orderBag[std::size_t(b)]);
          if (n < 2 || (i > 3 * n && s.orderBag.back() != prev)) break;
        }
      }
      s.currentItem = s.orderBag.back();
      s.orderBag.pop_back();
      break;
    default:
      s.currentItem = (s.currentItem + 1) % n;
      if (s.currentItem < 0) s.currentItem = 0;
      break;
  }
}

}  // namespace

void chooseNextCounter(SequenceState& s, int itemCount, int displayOrder, bool openingItem,
                       std::string& effect, Random& random) {
  const int n = itemCount;
  const int prev = s.currentItem;
  if (n > 0) {
    // A bag left over from a larger item count would hand out invalid indices.
    if (std::any_of(s.orderBag.begin(), s.orderBag.end(), [n](int v) { return v < 0 || v >= n; }))
      s.orderBag.clear();
    const int eligible = openingItem ? n - 1 : n;
    do {
      chooseOnce(s, n, displayOrder, prev, eligible, random);
    } while (n > 1 && openingItem && s.currentItem <= 0);
  }
  if (n <= 1 || (openingItem && n <= 2 && prev != 0)) effect.clear();
}

int randomEffect(const std::string& effect, Random& random) {
  if (effect.empty()) return 0;
  return static_cast<unsigned char>(effect[std::size_t(random(int(effect.size())))]);
}

int transitionSteps(int windowWidth, int effectSpeed) {
  static constexpr int k800[10] = {800, 600, 400, 200, 100, 60, 40, 20, 8, 4};
  static constexpr int k1024[10] = {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4};
  const int s = std::clamp(effectSpeed, 1, 10);
  int steps;
  if (windowWidth == 800)
    steps = k800[s - 1];
  else if (windowWidth == 1024)
    steps = k1024[s - 1];
  else
    steps = ((windowWidth / s) / 4) * 4;
  return std::max(steps, 4);
}

int slideIntervalMs(int seconds) {
  const std::int64_t ms = std::int64_t(seconds) * 1000;
  return int(std::clamp<std::int64_t>(ms, 1, kMaxSlideIntervalMs));
}

}  // namespace show
