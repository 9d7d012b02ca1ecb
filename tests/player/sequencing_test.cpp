/*
 * Checks the choice of the next slide, the random pick of a transition effect and the number of
 * steps a transition takes. Slide orders are collected by showOrder, which drives
 * chooseNextCounter on one SequenceState; the effect string it takes by reference also tells the
 * caller whether transitions were kept or emptied on the way. Random gets a fixed seed throughout,
 * so a failing order can be repeated exactly.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "player/Sequencing.h"

namespace show {
namespace {

// Runs StartShow's first choice (item 0 with OpeningItem, else ChooseNextCounter) and then
// `slides - 1` more choices; returns the items in showing order.
std::vector<int> showOrder(int n, int order, bool opening, int slides, std::string& effect,
                           std::uint32_t seed = 7) {
  Random random(seed);
  SequenceState s;
  std::vector<int> shown;
  if (opening && n > 0)
    s.currentItem = 0;
  else
    chooseNextCounter(s, n, order, opening, effect, random);
  for (int k = 0; k < slides; ++k) {
    shown.push_back(s.currentItem);
    // This also runs after the last recorded slide, so the caller's effect reflects one choice
    // beyond the returned list.
    chooseNextCounter(s, n, order, opening, effect, random);
  }
  return shown;
}

TEST(Sequencing, OrderTables) {
  // With three items and an opening item the order wraps from 2 to 1, because item 0 belongs to
  // the start only. With two items, item 1 then follows itself and the effect is emptied.
  struct Case {
    int n, order;
    bool opening;
    std::vector<int> expected;
    bool effectKept;
  } cases[] = {
      {3, kOrderSequential, false, {0, 1, 2, 0, 1, 2, 0}, true},
      {3, kOrderSequential, true, {0, 1, 2, 1, 2, 1, 2}, true},
      {1, kOrderSequential, false, {0, 0, 0}, false},
      {2, kOrderSequential, true, {0, 1, 1, 1}, false},
      // An order the panel never writes still ends, as sequential.
      {3, 7, true, {0, 1, 2, 1, 2}, true},
      {3, -1, false, {0, 1, 2, 0}, true},
  };
  for (const auto& c : cases) {
    std::string effect = "\x01\x05";
    EXPECT_EQ(showOrder(c.n, c.order, c.opening, int(c.expected.size()), effect), c.expected)
        << "n=" << c.n << " order=" << c.order << " opening=" << c.opening;
    EXPECT_EQ(!effect.empty(), c.effectKept) << "n=" << c.n << " order=" << c.order;
  }
}

TEST(Sequencing, OpeningItemWithTwoKeepsTheEffectForTheSecondSlideOnly) {
  Random random(1);
  SequenceState s;
  s.currentItem = 0;  // StartShow shows item 0
  std::string effect = "\x10";
  chooseNextCounter(s, 2, kOrderRandom, true, effect, random);
  EXPECT_EQ(s.currentItem, 1);
  EXPECT_EQ(effect, "\x10");  // 0 -> 1 still has its transition
  chooseNextCounter(s, 2, kOrderRandom, true, effect, random);
  EXPECT_EQ(s.currentItem, 1);
  EXPECT_TRUE(effect.empty());  // 1 replaced by itself from now on
}

TEST(Sequencing, RandomWithOpeningItemAndTwoItemsEnds) {
  // Item 1 is the only item left to choose; refusing to repeat it must not loop forever.
  std::string effect = "\x01";
  EXPECT_EQ(showOrder(2, kOrderRandom, true, 5, effect), (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_TRUE(effect.empty());
}

TEST(Sequencing, RandomWithTwoAlternatesStrictly) {
  // With repeats refused, two items leave one candidate each time, so the seed can influence only
  // the starting item.
  for (std::uint32_t seed : {1u, 2u, 99u}) {
    std::string effect = "\x01";
    auto v = showOrder(2, kOrderRandom, false, 40, effect, seed);
    for (std::size_t k = 1; k < v.size(); ++k) ASSERT_NE(v[k], v[k - 1]) << "seed " << seed;
  }
}

TEST(Sequencing, RandomNeverRepeatsAndCoversAllItems) {
  std::string effect = "\x01";
  auto v = showOrder(5, kOrderRandom, false, 200, effect);
  std::set<int> seen(v.begin(), v.end());
  EXPECT_EQ(seen.size(), 5u);
  for (std::size_t k = 1; k < v.size(); ++k) ASSERT_NE(v[k], v[k - 1]);
}

TEST(Sequencing, MixedShowsEveryItemOncePerRoundAndNeverRepeatsAtTheSeam) {
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    std::string effect = "\x01";
    auto v = showOrder(4, kOrderMixed, false, 32, effect, seed);
    for (int round = 0; round < 8; ++round) {
      // Round 2, for example, is v[8] to v[11]. Four entries that form the set 0 to 3 also prove
      // that nothing was shown twice within the round.
      std::set<int> items(v.begin() + round * 4, v.begin() + round * 4 + 4);
      ASSERT_EQ(items, (std::set<int>{0, 1, 2, 3})) << "seed " << seed << " round " << round;
      if (round > 0) {
        // The set cannot see a repeat across two rounds, so the neighbours are compared directly:
        // for round 1, v[4] against v[3].
        ASSERT_NE(v[std::size_t(round * 4)], v[std::size_t(round * 4 - 1)]) << "seed " << seed;
      }
    }
  }
}

TEST(Sequencing, MixedWithOpeningItemNeverShowsItemZeroAgain) {
  std::string effect = "\x01";
  auto v = showOrder(4, kOrderMixed, true, 30, effect);
  EXPECT_EQ(v[0], 0);
  for (std::size_t k = 1; k < v.size(); ++k) ASSERT_NE(v[k], 0);
}

TEST(Sequencing, NoItemsLeavesCurrentItemAndClearsEffect) {
  Random random(3);
  SequenceState s;
  std::string effect = "\x01";
  chooseNextCounter(s, 0, kOrderMixed, true, effect, random);
  // Nothing was assigned before the call, so -1 is the initial value of the state.
  EXPECT_EQ(s.currentItem, -1);
  EXPECT_TRUE(effect.empty());
}

TEST(Sequencing, RandomEffectPicksOnlySelectedEffects) {
  Random random(5);
  EXPECT_EQ(randomEffect("", random), 0);
  std::set<int> seen;
  // A pick is the numeric value of one byte of the string, so \x74 comes back as 116.
  for (int k = 0; k < 200; ++k) seen.insert(randomEffect("\x03\x45\x74", random));
  EXPECT_EQ(seen, (std::set<int>{3, 0x45, 116}));
}

TEST(Sequencing, TransitionStepsTables) {
  // At 1280 and 1920 the steps equal width div speed, rounded down to a multiple of 4: 1280 div 3
  // is 426, which gives 424. Widths 800 and 1024 follow values of their own, such as 4 at 800 and
  // speed 10, where the division would give 80. At width 10 the rounding would reach 0, so 4 is
  // the least.
  struct Case {
    int width, speed, steps;
  } cases[] = {
      {800, 1, 800},
      {800, 3, 400},
      {800, 10, 4},
      {1024, 2, 768},
      {1024, 3, 400},
      {1024, 7, 32},
      {1280, 3, 424},
      {1280, 4, 320},
      {1920, 4, 480},
      {1280, 1, 1280},
      // Outside 1..10: the nearest end of the scale, never a division by zero.
      {1280, 0, 1280},
      {1280, -5, 1280},
      {1280, 11, 128},
      {800, 0, 800},
      {1024, 99, 4},
      // Tiny windows still get a usable count.
      {10, 10, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transitionSteps(c.width, c.speed), c.steps) << c.width << " at " << c.speed;
}

}  // namespace
}  // namespace show
