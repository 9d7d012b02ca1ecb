// A show held in memory reads exactly as the same show read from its file: the header, the
// texts, the records and every blob's bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/ByteSource.h"
#include "package/Blob.h"
#include "package/PackageTestUtil.h"
#include "package/ShowPackage.h"

namespace show::test {
namespace {

// Collects a whole blob through the streaming reader. Fatal gtest assertions work only in
// functions returning void, so a refused blob is recorded with EXPECT and then needs its own early
// return, which yields an empty string.
std::string blobBytes(ByteSource& source, const Result<BlobRef>& blob) {
  std::string out;
  EXPECT_TRUE(blob.ok()) << blob.error();
  if (!blob) return out;
  const Status s = readBlob(source, blob->Compressed, blob->Position, blob->StoredSize, blob->FullSize,
                            [&](const char* data, size_t n) {
                              out.append(data, n);
                              return success();
                            });
  EXPECT_TRUE(s.ok()) << s.error();
  return out;
}

TEST(MemoryPackage, ReadsAsTheFileDoes) {
  const fs::path dir = scratchDir();
  writeAll(dir / "player", fakePlayer());
  const PackageWriter w = sampleWriter();
  ASSERT_TRUE(w.write(dir / "show", dir / "player").ok());
  // Both reads work on identical input, since the memory copy is taken from the very file that was
  // written.
  const std::string bytes = readAll(dir / "show");

  auto fromFile = readShowPackage(dir / "show", false);
  MemoryByteSource memory(bytes.data(), bytes.size());
  auto fromMemory = readShowPackage(memory, false);
  ASSERT_TRUE(fromFile.ok()) << fromFile.error();
  ASSERT_TRUE(fromMemory.ok()) << fromMemory.error();
  // A package read from memory has no file behind it, so its path stays empty.
  EXPECT_TRUE(fromMemory->Path.empty());
  EXPECT_EQ(fromMemory->Texts, fromFile->Texts);
  EXPECT_EQ(fromMemory->BlockStart, fromFile->BlockStart);
  // These must be fatal, because the loops below index the parsed package by the writer's counts.
  ASSERT_EQ(fromMemory->Items.size(), w.Items.size());
  ASSERT_EQ(fromMemory->Masks.size(), w.Masks.size());
  ASSERT_EQ(fromMemory->Melodies.size(), w.Melodies.size());

  FileByteSource file(dir / "show");
  for (size_t i = 0; i < w.Items.size(); ++i) {
    EXPECT_EQ(blobBytes(memory, fromMemory->itemBlob(i)), w.Items[i].Data) << "item " << i;
    EXPECT_EQ(blobBytes(file, fromFile->itemBlob(i)), w.Items[i].Data) << "item " << i;
  }
  for (size_t i = 0; i < w.Masks.size(); ++i)
    EXPECT_EQ(blobBytes(memory, fromMemory->maskBlob(i)), w.Masks[i].Data) << "mask " << i;
  for (size_t i = 0; i < w.Melodies.size(); ++i)
    EXPECT_EQ(blobBytes(memory, fromMemory->melodyBlob(i)), w.Melodies[i].Data) << "melody " << i;
  if (!w.Background.empty()) {
    EXPECT_EQ(blobBytes(memory, fromMemory->backgroundBlob()), w.Background);
  }
}

TEST(MemoryPackage, ShortOrForeignBytesAreRefused) {
  // No bytes at all, one byte less than a trailer, and a buffer long enough for a trailer but made
  // of zeros, so it lacks the closing mark.
  const std::string cases[] = {"", std::string(kTrailerSize - 1, 'x'), std::string(4000, '\0')};
  for (const std::string& bytes : cases) {
    MemoryByteSource memory(bytes.data(), bytes.size());
    EXPECT_FALSE(readShowPackage(memory, true).ok()) << bytes.size() << " bytes";
  }
  // A read past the end fails rather than returning what is there.
  const std::string four = "abcd";
  MemoryByteSource memory(four.data(), four.size());
  char out[8];
  EXPECT_TRUE(memory.read(0, out, 4));
  // Offsets 1 to 4 are asked for but the last valid one is 3, so the read is refused whole.
  EXPECT_FALSE(memory.read(1, out, 4));
  EXPECT_FALSE(memory.read(-1, out, 1));
  // Even a zero-length read is refused when it starts beyond the end: 5 is greater than the size
  // of 4.
  EXPECT_FALSE(memory.read(5, out, 0));
}

}  // namespace
}  // namespace show::test
