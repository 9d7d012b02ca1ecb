// A zlib stream that inflates to `size` zero bytes (a multiple of 1 MiB), about a thousand
// times smaller than that. Built from one deflated megabyte repeated: after a full flush
// the compressor starts afresh, so every megabyte compresses to the same bytes, and the
// whole stream costs milliseconds instead of deflating a gigabyte.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace show::test {

inline std::string zeroBombStream(int64_t size) {
  constexpr size_t kMiB = 1 << 20;
  std::vector<unsigned char> zeros(kMiB, 0), buf(kMiB);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw deflate
  auto run = [&](unsigned char* in, size_t n, int flush) {
    std::string out;
    z.next_in = in;
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
    return out;
  };
  const std::string megabyte = run(zeros.data(), kMiB, Z_FULL_FLUSH);
  const std::string finish = run(nullptr, 0, Z_FINISH);
  deflateEnd(&z);

  std::string stream("\x78\xda", 2);
  for (int64_t i = 0; i < size / static_cast<int64_t>(kMiB); ++i) stream += megabyte;
  stream += finish;
  // Adler-32 of n zeros: the low sum stays 1, the high one adds 1 per byte.
  const auto high = static_cast<uint32_t>(size % 65521);
  const uint32_t adler = high << 16 | 1;
  for (int shift = 24; shift >= 0; shift -= 8) stream += static_cast<char>(adler >> shift);
  return stream;
}

}  // namespace show::test
