// A blob is checked for what it is meant to be while it streams: a hostile one stops at
// its first bytes or at its kind's cap, and leaves no file behind.
#include <gtest/gtest.h>

#include "PackageTestUtil.h"
#include "ZeroBomb.h"
#include "package/Blob.h"
#include "package/PackageWriter.h"

namespace show::test {
namespace {

TEST(BlobKind, PictureSignaturesAreKnownAndOthersAreNot) {
  struct Case {
    std::string head;
    bool picture;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, true},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, true},
      {"GIF89a\x10\0"s, true},
      {"GIF87a"s, true},
      {"BM\x36\0\0\0"s, true},
      {"\0\0\x01\0\x01\0"s, true},  // icon
      {"II*\0\x08\0\0\0"s, true},
      {"MM\0*\0\0\0\x08"s, true},
      {"RIFF\x10\0\0\0WEBPVP8 "s, true},
      {"\0\0\0\x1C"
       "ftypheic"s,
       true},
      {"\0\0\0\x1C"
       "ftypavif"s,
       true},
      {"\xFF\x0A\xFA"s, true},
      {"\0\0\0\x0CJXL \r\n\x87\n"s, true},
      {std::string(16, '\0'), false},
      {"RIFF\x10\0\0\0WAVEfmt "s, false},
      {"GIF8"s, false},
      {"B"s, false},
      {""s, false},
      {"<svg xmlns="s, false},
      {"\xFF\xD8"s, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looksLikePicture(c.head.data(), c.head.size()), c.picture) << testing::PrintToString(c.head);
}

struct Stored {
  fs::path path;
  BlobRef blob;
};

// One compressed blob inside a file, as a package stores it.
Stored store(const std::string& zlib, int64_t fullSize) {
  Stored s{scratchDir() / "source", {}};
  writeAll(s.path, std::string(64, 'p') + zlib);
  s.blob = BlobRef{true, 64, int64_t(zlib.size()), fullSize};
  return s;
}

std::string compressed(const std::string& bytes) {
  return Compress(bytes).value();
}

TEST(BlobKind, HostileBlobsStopAtTheirFirstBytesOrTheirCap) {
  const int64_t k500MiB = int64_t{500} << 20;
  struct Case {
    const char* name;
    std::string zlib;
    int64_t fullSize;
    BlobKind kind;
    bool extracted;
  };
  const std::string bmp = "BM" + std::string(998, 'b');
  const std::string wav = "RIFF" + std::string(8000, 'w');
  const Case cases[] = {
      {"500 MiB picture of zeros", zeroBombStream(k500MiB), k500MiB, BlobKind::picture, false},
      {"500 MiB melody of zeros", zeroBombStream(k500MiB), k500MiB, BlobKind::Sound, false},
      {"500 MiB clip of zeros", zeroBombStream(k500MiB), k500MiB, BlobKind::Clip, false},
      {"a melody declared over the cap", compressed(wav), kMaxSoundBytes + 1, BlobKind::Sound, false},
      {"a picture", compressed(bmp), 1000, BlobKind::picture, true},
      {"a picture of one byte", compressed("B"), 1, BlobKind::picture, false},
      {"a melody", compressed(wav), int64_t(wav.size()), BlobKind::Sound, true},
      {"a clip starting with zeros, then data",
       compressed(std::string(3, '\0') + "\x01\xBA" + std::string(9000, 'c')), 9005, BlobKind::Clip, true},
      {"zeros as a plain copy", zeroBombStream(int64_t{1} << 20), int64_t{1} << 20, BlobKind::Any, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Stored s = store(c.zlib, c.fullSize);
    const fs::path out = scratchDir() / "SSIMG.jpg";
    EXPECT_EQ(extractBlob(s.path, out, s.blob, c.kind).ok(), c.extracted);
    EXPECT_EQ(fs::exists(out), c.extracted) << "a refused blob leaves no file";
  }
}

TEST(BlobKind, AMelodyThatInflatesPastItsCapStopsThere) {
  // Declared within the cap but the stream says more: output stops at the declared size,
  // which the cap already bounds; the file never grows past it.
  const std::string wav = "RIFF" + std::string((size_t{1} << 20) - 4, 'w');
  const Stored s = store(compressed(wav + wav), int64_t(wav.size()));
  const fs::path out = scratchDir() / "SSSND.wav";
  ASSERT_TRUE(extractBlob(s.path, out, s.blob, BlobKind::Sound).ok());
  EXPECT_EQ(fs::file_size(out), wav.size());
}

}  // namespace
}  // namespace show::test
