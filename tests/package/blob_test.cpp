/*
 * Runs extractBlob on byte ranges inside a scratch file and compares the output file with the
 * bytes that went in. A plain blob is copied and its length comes from the full size; a compressed
 * one is inflated from its stored bytes, with the full size as an upper limit. Refused or corrupt
 * input must give a failed status and no output file. The last test checks zeroBombStream with
 * zlib alone.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "PackageTestUtil.h"
#include "ZeroBomb.h"
#include "package/Blob.h"

namespace show::test {
namespace {

struct BlobFile {
  fs::path path;
  std::string bytes;
};

// A file with `prefix` bytes, then `blob`, then `suffix` bytes.
BlobFile place(const std::string& blob, size_t prefix = 100, size_t suffix = 50) {
  // The blob starts at offset `prefix`, hence the position 100 in the calls below. Patterned bytes
  // on both sides make a read that starts early or runs long show up in the output.
  BlobFile f{scratchDir() / "source", pattern(prefix, 9) + blob + pattern(suffix, 10)};
  writeAll(f.path, f.bytes);
  return f;
}

TEST(extractBlob, PlainCopiesExactlyAcrossChunkBoundaries) {
  // Two full chunks and a remainder of 123 bytes, so both the repeated and the short last copy are
  // exercised.
  const std::string data = pattern(kCopyChunkSize * 2 + 123, 1);
  const BlobFile f = place(data);
  const fs::path out = scratchDir() / "SSIMG.jpg";
  ASSERT_TRUE(extractBlob(f.path, out, false, 100, 0, static_cast<int64_t>(data.size())).ok());
  EXPECT_EQ(readAll(out), data);
}

TEST(extractBlob, PlainWithFullSizeZeroIsAnEmptyFile) {
  const BlobFile f = place("abc");
  const fs::path out = scratchDir() / "SSIMG.bmp";
  // Existing contents must be gone afterwards, even though no bytes are copied.
  writeAll(out, "old contents");
  ASSERT_TRUE(extractBlob(f.path, out, false, 100, 0, 0).ok());
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(fs::file_size(out), 0u);
}

TEST(extractBlob, CompressedInflatesAndStopsAtTheDeclaredSize) {
  const std::string data = std::string(100000, 'x') + pattern(50000, 2);
  const std::string z = Compress(data).value();
  const BlobFile f = place(z);
  const fs::path out = scratchDir() / "SSSND.mp3";
  const auto stored = static_cast<int64_t>(z.size());
  ASSERT_TRUE(extractBlob(f.path, out, true, 100, stored, 150000).ok());
  EXPECT_EQ(readAll(out), data);
  // Declared smaller than the stream: cut there.
  ASSERT_TRUE(extractBlob(f.path, out, true, 100, stored, 1234).ok());
  EXPECT_EQ(readAll(out), data.substr(0, 1234));
  // Declared larger: the stream ends first and delivers what it has.
  ASSERT_TRUE(extractBlob(f.path, out, true, 100, stored, 200000).ok());
  EXPECT_EQ(readAll(out), data);
  // Stored bytes cut short: what could be inflated is kept.
  ASSERT_TRUE(extractBlob(f.path, out, true, 100, stored / 2, 150000).ok());
  // How much half a stream yields depends on the compressor, so only a non-empty, incomplete
  // prefix of the data is required.
  const std::string partial = readAll(out);
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), data.size());
  EXPECT_EQ(partial, data.substr(0, partial.size()));
}

TEST(extractBlob, CorruptStreamFailsAndLeavesNoFile) {
  std::string z = Compress(pattern(5000, 3)).value();
  // The low four bits of the first byte name the method, and zlib accepts only 8 there; this gives
  // 2.
  z[0] = 0x12;  // not a zlib header
  const BlobFile f = place(z);
  const fs::path out = scratchDir() / "SSIMG.png";
  auto s = extractBlob(f.path, out, true, 100, static_cast<int64_t>(z.size()), 5000);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(fs::exists(out));
}

TEST(extractBlob, RangesOutsideTheFileAreRefusedBeforeWriting) {
  const BlobFile f = place("0123456789", 100, 0);  // file length 110
  const fs::path out = scratchDir() / "SSIMG.gif";
  // Besides ranges one byte too long (100 + 11 > 110) and negative values, the cases hold sums
  // that overflow: 0x7ffffff0 + 0x7fffffff in 32 bits, INT64_MAX + 5 in 64.
  struct Case {
    bool compressed;
    int64_t position, stored, full;
  } cases[] = {
      {false, 100, 0, 11},       {false, 111, 0, 1},
      {false, -1, 0, 5},         {false, 100, 0, -1},
      {false, 0x7fffffff, 0, 1}, {false, 0x7ffffff0, 0, 0x7fffffff},
      {true, 100, 11, 5},        {true, 100, -1, 5},
      {true, 100, 5, -1},        {true, 100, 5, kMaxInflatedSize + 1},
      {true, INT64_MAX, 5, 5},   {false, 5, 0, INT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(extractBlob(f.path, out, c.compressed, c.position, c.stored, c.full).ok())
        << c.compressed << " " << c.position << " " << c.stored << " " << c.full;
    EXPECT_FALSE(fs::exists(out));
  }
  // A range ending exactly at the end of the file, 100 + 10 = 110, is still accepted.
  EXPECT_TRUE(extractBlob(f.path, out, false, 100, 0, 10).ok());
  EXPECT_EQ(readAll(out), "0123456789");
}

TEST(extractBlob, PlantedLinkIsReplacedNotFollowed) {
  const fs::path dir = scratchDir();
  const fs::path victim = dir / "victim";
  writeAll(victim, "precious");
  const fs::path out = dir / "SSIMG.jpg";
  fs::create_symlink(victim, out);
  const BlobFile f = place("payload");
  ASSERT_TRUE(extractBlob(f.path, out, false, 100, 0, 7).ok());
  // Reading `out` would give "payload" through a link too, so this check and the victim's contents
  // are what prove the replacement.
  EXPECT_FALSE(fs::is_symlink(out));
  EXPECT_EQ(readAll(out), "payload");
  EXPECT_EQ(readAll(victim), "precious");
}

// The bomb helper itself must be a valid stream, or the bomb tests prove nothing.
TEST(extractBlob, ZeroBombHelperInflatesCompletelyAndChecksOut) {
  const std::string bomb = zeroBombStream(int64_t{8} << 20);
  std::string out(size_t{8} << 20, 'x');
  // Goes in as the buffer's capacity and comes back as the inflated length. uncompress also
  // verifies the Adler-32 trailer, and the 'x' filling exposes bytes never written.
  uLongf n = static_cast<uLongf>(out.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bomb.data()),
                       static_cast<uLong>(bomb.size())),
            Z_OK);
  EXPECT_EQ(n, out.size());
  EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
  EXPECT_LT(bomb.size(), out.size() / 500);
}

}  // namespace
}  // namespace show::test
