/*
 * Drives PhotoOrder without pictures or a player: made-up paths go in through add, slides come out
 * through next, and the lists of paths are checked. The clock and the seeds are fixed, so each run
 * sees the same ages. The displayOrder values are 0 for sequential, 1 for random and 2 for mixed.
 * A place taken from one order can be restored into another, which is how a restart is played
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "player/PhotoOrder.h"

namespace show {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kDay = 86400;

std::string name(int i) {
  return "/p/" + std::to_string(i) + ".jpg";
}

// Each photo is 400 days old against the fixed clock; options.now is overwritten, so a caller's
// own value has no effect.
PhotoOrder orderOf(int count, OrderOptions options, std::uint32_t seed = 1) {
  options.now = kNow;
  PhotoOrder order(options, seed);
  for (int i = 0; i < count; ++i) order.add({name(i), 0, kNow - 400 * kDay});
  return order;
}

// Stops early when the order gives nothing, so a list shorter than asked for means it ran dry.
std::vector<std::string> take(PhotoOrder& order, int slides) {
  std::vector<std::string> shown;
  for (int k = 0; k < slides; ++k) {
    auto p = order.next();
    if (!p) break;
    shown.push_back(*p);
  }
  return shown;
}

// Every run of `n` slides from the start of a cycle holds each photo once, and no photo
// follows itself.
void expectCycles(const std::vector<std::string>& shown, std::size_t n) {
  for (std::size_t start = 0; start + n <= shown.size(); start += n) {
    std::set<std::string> cycle(shown.begin() + long(start), shown.begin() + long(start + n));
    EXPECT_EQ(cycle.size(), n) << "cycle from slide " << start;
  }
  for (std::size_t k = 1; k < shown.size() && n > 1; ++k) EXPECT_NE(shown[k], shown[k - 1]) << "slide " << k;
}

TEST(PhotoOrder, MixedShowsEveryPhotoOncePerCycle) {
  for (int n : {1, 2, 3, 4, 500}) {
    SCOPED_TRACE(n);
    PhotoOrder order = orderOf(n, {.displayOrder = 2});
    // Four full cycles plus one slide, so the fourth boundary between cycles is checked for a
    // repeat as well: 500 photos give 2,001 slides.
    const auto shown = take(order, 4 * n + 1);
    ASSERT_EQ(shown.size(), std::size_t(4 * n + 1));
    expectCycles(shown, std::size_t(n));
  }
}

TEST(PhotoOrder, MixedPlaceCarriesAcrossARestart) {
  // 2,000 slides of 500 photos, the run stopped after 700 and started again with another
  // seed from the kept place: still every photo once per cycle.
  PhotoOrder first = orderOf(500, {.displayOrder = 2}, 1);
  // 700 slides are one full cycle and 200 of the next, so the place is taken mid-cycle and the
  // second order owes the other 300 photos first.
  std::vector<std::string> shown = take(first, 700);
  const CyclePlace place = first.place();
  PhotoOrder second({.displayOrder = 2, .now = kNow}, 99);
  second.restore(place);  // before the photos are known, as a start that reads the place first
  for (int i = 0; i < 500; ++i) second.add({name(i), 0, kNow - 400 * kDay});
  const auto rest = take(second, 1300);
  shown.insert(shown.end(), rest.begin(), rest.end());
  expectCycles(shown, 500);
}

TEST(PhotoOrder, MixedPhotosJoinAndLeaveTheCurrentCycle) {
  PhotoOrder order = orderOf(10, {.displayOrder = 2});
  auto shown = take(order, 3);
  order.add({"/p/new.jpg", 0, kNow});
  const std::string gone = [&] {
    for (int i = 0; i < 10; ++i)
      if (std::find(shown.begin(), shown.end(), name(i)) == shown.end()) return name(i);
    return std::string();
  }();
  order.remove(gone);
  // 7 slides end this cycle and 23 more run into later ones, so the removed photo would turn up
  // again if it were still kept.
  const auto rest = take(order, 30);
  // The rest of this cycle: the 6 unshown ones left and the new one, each once.
  std::set<std::string> cycle(rest.begin(), rest.begin() + 7);
  EXPECT_EQ(cycle.size(), 7u);
  EXPECT_TRUE(cycle.count("/p/new.jpg"));
  for (const std::string& s : shown) EXPECT_FALSE(cycle.count(s)) << s;
  EXPECT_EQ(std::count(rest.begin(), rest.end(), gone), 0);
  EXPECT_EQ(order.size(), 10u);
}

TEST(PhotoOrder, RecentFirstShowsRecentPhotosTwicePerCycle) {
  for (int displayOrder : {0, 2}) {
    SCOPED_TRACE(displayOrder);
    PhotoOrder order({.displayOrder = displayOrder, .recentFirst = true, .recentDays = 30, .now = kNow}, 5);
    // Photos 0 to 2 are 2 days old, inside the 30 day window; the others, at 100 days, fall
    // outside it.
    for (int i = 0; i < 8; ++i) order.add({name(i), 0, kNow - (i < 3 ? 2 : 100) * kDay});
    const auto shown = take(order, 11 * 4);  // four cycles of 5 old + 2 x 3 recent
    for (std::size_t start = 0; start < shown.size(); start += 11) {
      std::map<std::string, int> times;
      for (std::size_t k = start; k < start + 11; ++k) ++times[shown[k]];
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(times[name(i)], i < 3 ? 2 : 1) << name(i) << " cycle " << start / 11;
    }
    for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_NE(shown[k], shown[k - 1]) << "slide " << k;
  }
}

// Numbers in names compare by value, so img2 comes before img10, while the dates run 100, 200,
// 300, 400 for z/a, img10b, img2, img10. The fifth slide shows the wrap to the start.
TEST(PhotoOrder, SequentialGoesByPathOrDateAndWraps) {
  struct Case {
    bool byDate;
    std::vector<std::string> expected;
  } cases[] = {
      {false, {"/p/img2.jpg", "/p/img10.jpg", "/p/img10b.jpg", "/p/z/a.jpg", "/p/img2.jpg"}},
      {true, {"/p/z/a.jpg", "/p/img10b.jpg", "/p/img2.jpg", "/p/img10.jpg", "/p/z/a.jpg"}},
  };
  for (const Case& c : cases) {
    PhotoOrder order({.displayOrder = 0, .byDateTaken = c.byDate, .now = kNow}, 1);
    order.add({"/p/img10.jpg", 0, 400});
    order.add({"/p/z/a.jpg", 0, 100});
    order.add({"/p/img2.jpg", 0, 300});
    order.add({"/p/img10b.jpg", 0, 200});
    EXPECT_EQ(take(order, 5), c.expected) << "by date " << c.byDate;
  }
  // The second followed folder comes after the first, whatever their names.
  PhotoOrder roots({.displayOrder = 0, .now = kNow}, 1);
  roots.add({"/b/1.jpg", 0, 0});
  roots.add({"/a/1.jpg", 1, 0});
  EXPECT_EQ(take(roots, 2), (std::vector<std::string>{"/b/1.jpg", "/a/1.jpg"}));
}

TEST(PhotoOrder, SequentialContinuesAfterTheKeptPlaceEvenWhenThatPhotoIsGone) {
  PhotoOrder first = orderOf(5, {.displayOrder = 0});
  (void)take(first, 3);  // 0, 1, 2
  CyclePlace place = first.place();
  PhotoOrder second = orderOf(5, {.displayOrder = 0});
  // Photo 2 was the last one shown; removing it before restore leaves the place pointing at a
  // photo this order doesn't hold.
  second.remove(name(2));
  second.restore(place);
  EXPECT_EQ(take(second, 3), (std::vector<std::string>{name(3), name(4), name(0)}));
}

TEST(PhotoOrder, RandomNeverRepeatsAPhotoAtOnce) {
  // Two photos must alternate strictly; a lone photo must repeat rather than end the show, and an
  // empty order gives no value.
  PhotoOrder two = orderOf(2, {.displayOrder = 1});
  const auto shown = take(two, 20);
  for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_NE(shown[k], shown[k - 1]);
  PhotoOrder one = orderOf(1, {.displayOrder = 1});
  EXPECT_EQ(take(one, 3).size(), 3u);
  PhotoOrder none({.displayOrder = 1}, 1);
  EXPECT_FALSE(none.next());
}

// Runs of digits compare by value, so img010 counts as 10 and is not less than img9. Equal names
// give false, as sorting needs.
TEST(PhotoOrder, NaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"img2", "img10", true}, {"img10", "img2", false}, {"a", "b", true},        {"img010", "img9", false},
      {"a", "a1", true},       {"a1", "a", false},       {"x1y2", "x1y10", true}, {"same", "same", false},
  };
  for (const Case& c : cases) EXPECT_EQ(naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace show
