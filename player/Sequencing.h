// Which item comes next, which effect and how many steps: the choices the slide timer
// makes at every tick, kept apart from the window so that they can be tested as tables.
#pragma once

#include <string>
#include <vector>

#include "player/Random.h"

namespace show {

enum DisplayOrderCode { kOrderSequential = 0, kOrderRandom = 1, kOrderMixed = 2 };

struct SequenceState {
  int currentItem = -1;       // the item the next tick shows; -1 before the first choice
  std::vector<int> orderBag;  // the rest of the current shuffle (mixed order), taken from its end
};

// Moves CurrentItem to the next item by DisplayOrder (any value other than random or
// mixed counts as sequential, so an order written by hand still ends). With OpeningItem
// item 0 is never chosen again. Empties effect when the same picture would only replace
// itself: a single item, or an opening item with only one other item to alternate with.
void chooseNextCounter(SequenceState& s, int itemCount, int displayOrder, bool openingItem,
                       std::string& effect, Random& random);

// The EffectId of the next transition: one character of effect at random, 0 when empty.
int randomEffect(const std::string& effect, Random& random);

// The StepCount of a transition on a window windowWidth wide at speed effectSpeed
// (1 smooth .. 10 fast). Speeds outside 1..10 are taken as the nearest end, and the
// result is never below 4, so the engine always gets a usable count.
int transitionSteps(int windowWidth, int effectSpeed);

// The longest slide interval a timer can hold: 2^31-1 ms, a little under 25 days.
inline constexpr int kMaxSlideIntervalMs = 0x7FFFFFFF;

// A slide of `seconds` as the timer's interval in milliseconds. Computed in 64 bits and
// capped at kMaxSlideIntervalMs, so a package asking for weeks gets the longest interval
// rather than one that wraps round to a few milliseconds or below zero (a timer never armed).
[[nodiscard]] int slideIntervalMs(int seconds);

}  // namespace show
