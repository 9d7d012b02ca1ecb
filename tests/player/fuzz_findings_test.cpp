// Shows the fuzzer found a fault with, each a named case: the player must run them for a
// few slides without a fault (the sanitizer build stops on one) and behave as stated.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "ShowFixture.h"

namespace show {
namespace {

struct FindingCase {
  const char* name;
  std::function<void(PackageWriter&)> change;
  const char* expectedEvent;  // a trace event the run must contain
};

TEST(PlayerFuzzFindings, RunWithoutFaults) {
  const FindingCase cases[] = {
      // A per-item time whose milliseconds pass the int range: the item stays as long as
      // the timer can wait instead of overflowing into a negative interval.
      {"item-seconds-past-the-timer-range",
       [](PackageWriter& w) { w.Items[0].Record.ItemSeconds = 1435509845; }, "timer 2147483647"},
  };
  for (const FindingCase& c : cases) {
    PackageWriter w = solidShow(3);
    c.change(w);
    PlayerRun r(w);
    ASSERT_TRUE(r.loaded) << c.name;
    r.run(30000);
    EXPECT_FALSE(r.events(c.expectedEvent).empty()) << c.name;
  }
}

}  // namespace
}  // namespace show
