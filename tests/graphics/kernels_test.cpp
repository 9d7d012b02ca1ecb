// The AVX2 kernels give the portable kernels' bytes: every opacity, every row length up to a
// few vectors (the tails) and rows that start off any alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/PixelKernels.h"

namespace show {
namespace {

std::vector<unsigned char> scatteredBytes(std::size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (unsigned char& b : v) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  // The extremes, where a wrong rounding or an overflow of the 16-bit sums shows first.
  for (std::size_t i = 0; i < n; i += 7) v[i] = (i / 7) % 2 ? 255 : 0;
  return v;
}

class KernelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!avx2Kernels() || bestKernelLevel() != KernelLevel::Avx2)
      GTEST_SKIP() << "this machine or build has no AVX2";
    ASSERT_TRUE(useKernelLevel(KernelLevel::Portable));
    portable_ = pixelKernels();
    ASSERT_TRUE(useKernelLevel(KernelLevel::Avx2));
    avx2_ = pixelKernels();
  }
  void TearDown() override { useKernelLevel(bestKernelLevel()); }

  PixelKernels portable_{}, avx2_{};
};

TEST_F(KernelsTest, Avx2MixAndScaleEqualThePortableRowsByteForByte) {
  const std::vector<unsigned char> b = scatteredBytes(200, 1), t = scatteredBytes(200, 2);
  std::vector<unsigned char> want(200), got(200);
  for (unsigned a = 0; a <= 255; ++a)
    for (std::size_t offset : {0u, 1u, 3u})
      for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 95u, 197u - 3u}) {
        const std::size_t len = n + offset <= 200 ? n : 200 - offset;
        want.assign(200, 0xAB);
        got.assign(200, 0xAB);
        portable_.mixRow(want.data() + offset, b.data() + offset, t.data(), len, a);
        avx2_.mixRow(got.data() + offset, b.data() + offset, t.data(), len, a);
        ASSERT_EQ(got, want) << "mix a=" << a << " n=" << len << " offset=" << offset;
        portable_.scaleRow(want.data(), t.data() + offset, len, a);
        avx2_.scaleRow(got.data(), t.data() + offset, len, a);
        ASSERT_EQ(got, want) << "scale a=" << a << " n=" << len << " offset=" << offset;
      }
}

TEST_F(KernelsTest, Avx2GatherEqualsThePortableRow) {
  std::vector<Pixel> in(97);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = Pixel(i * 0x01020305u + 7);
  std::vector<int> cols(61);
  for (std::size_t x = 0; x < cols.size(); ++x) cols[x] = int((x * 96) / 60);  // 61 -> 97 squeezed, ends kept
  for (int n : {0, 1, 7, 8, 9, 16, 61}) {
    std::vector<Pixel> want(64, 0xDEADBEEFu), got(64, 0xDEADBEEFu);
    portable_.gatherRow(want.data() + 1, in.data(), cols.data(), n);
    avx2_.gatherRow(got.data() + 1, in.data(), cols.data(), n);
    EXPECT_EQ(got, want) << n;
  }
}

}  // namespace
}  // namespace show
