// Backing memory ahead of its first write keeps what it holds, on fresh memory and on memory
// in use, at any alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/Bitmap32.h"
#include "platform/SystemMemory.h"

using namespace show;

TEST(PrefaultForWriting, KeepsTheContentsOfFreshAndUsedMemory) {
  Bitmap32 fresh;
  fresh.reserve(1920 * 1080);
  prefaultForWriting(fresh.data(), 1920 * 1080 * 4);
  fresh.setSize(1920, 1080);
  EXPECT_EQ(fresh.pixel(1919, 1079), 0u);  // a size change within the reserve clears as before

  std::vector<std::uint8_t> used(3 * 4096 + 123);
  for (std::size_t i = 0; i < used.size(); ++i) used[i] = std::uint8_t(i * 7 + 1);
  prefaultForWriting(used.data() + 5, used.size() - 9);  // not on a page boundary
  prefaultForWriting(nullptr, 0);
  for (std::size_t i = 0; i < used.size(); ++i) ASSERT_EQ(used[i], std::uint8_t(i * 7 + 1)) << i;
}
