/*
 * Checks the byte formats of the folder index and of the place in the cycle, and the naming and
 * replacing of the files that keep them. The format tests write a valid value, read it back, then
 * damage the bytes or the value and expect the reader to refuse. A byte patched in place no longer
 * matches the trailing checksum, so a case aimed at a later check calls reseal after its last
 * change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "player/FolderIndex.h"
#include "support/FileFixture.h"

namespace show {
namespace {

// Folders point at roots by position and photos at folders by position: with two roots and three
// folders, 2 and 3 are the first positions out of range.
FolderIndex sampleIndex() {
  FolderIndex index;
  index.roots = {"/home/u/Pictures", "/mnt/share"};
  index.folders = {{0, "", 10}, {0, "2024/summer", 11}, {1, "", 12}};
  index.photos = {{0, "a.jpg", 1000, 20, 30, kPhotoTakenRead},
                  {1, "IMG 0001.heic", 2000, 21, 21, 0},
                  {2, "clip.mp4", 3000, 22, 22, kPhotoClip | kPhotoTakenRead}};
  return index;
}

// The kept file's checksum, put right after a test changed its body on purpose, so the
// checks behind the checksum are what refuses it.
void reseal(std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The last eight bytes hold the checksum and are not part of it. Writing i + 8 instead of size -
  // 8 keeps the unsigned sum from wrapping on a short vector, but the store below still needs at
  // least eight bytes.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    h ^= bytes[i];
    h *= 0x100000001b3ull;
  }
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + std::size_t(i)] = std::uint8_t(h >> (8 * i));
}

// Overwrites four bytes, lowest first: 0x7fffffff becomes ff ff ff 7f. The vector must already
// reach at + 3.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

TEST(FolderIndex, RoundTrips) {
  const FolderIndex index = sampleIndex();
  const auto bytes = writeFolderIndex(index);
  auto back = readFolderIndex(bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->roots, index.roots);
  ASSERT_EQ(back->folders.size(), 3u);
  EXPECT_EQ(back->folders[1].rel, "2024/summer");
  ASSERT_EQ(back->photos.size(), 3u);
  EXPECT_EQ(back->photos[1].name, "IMG 0001.heic");
  EXPECT_EQ(back->photos[2].flags, kPhotoClip | kPhotoTakenRead);
  EXPECT_EQ(back->photos[0].taken, 30);
}

TEST(FolderIndex, RefusesWhatItCannotTrust) {
  const auto good = writeFolderIndex(sampleIndex());
  // Offsets in the sample: magic 8, version 4, then the roots' count.
  const std::size_t rootsCount = 12;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  for (std::size_t cut : {std::size_t(7), std::size_t(20), good.size() / 2, good.size() - 1})
    cases.push_back({"truncated", {good.begin(), good.begin() + long(cut)}});
  auto flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  cases.push_back({"one bit changed", flipped});
  auto version = good;
  put32(version, 8, kFolderIndexVersion + 1);
  reseal(version);
  cases.push_back({"another version", version});
  auto magic = good;
  magic[0] = 'X';
  reseal(magic);
  cases.push_back({"another kind of file", magic});
  auto huge = good;
  put32(huge, rootsCount, 0x7fffffff);
  reseal(huge);
  cases.push_back({"a count the file cannot hold", huge});
  auto longer = good;
  // The extra byte goes in front of the checksum, so the last eight bytes remain the checksum's
  // place and reseal covers the addition.
  longer.insert(longer.end() - 8, 0);
  reseal(longer);
  cases.push_back({"bytes after the end", longer});
  for (const char* bad : {"..", ".", "", "a/b.jpg", "..\\x.jpg"}) {
    FolderIndex index = sampleIndex();
    index.photos[0].name = bad;
    cases.push_back({"a photo name that is not a plain name", writeFolderIndex(index)});
  }
  // A rel may hold slashes, as 2024/summer does, but a/.. is refused even though it would end
  // inside the followed folder.
  for (const char* bad : {"../up", "a//b", "/abs", "a/.."}) {
    FolderIndex index = sampleIndex();
    index.folders[1].rel = bad;
    cases.push_back({"a folder that leaves its followed folder", writeFolderIndex(index)});
  }
  FolderIndex outOfRange = sampleIndex();
  outOfRange.photos[0].folder = 3;
  cases.push_back({"a photo in no folder", writeFolderIndex(outOfRange)});
  outOfRange = sampleIndex();
  outOfRange.folders[0].root = 2;
  cases.push_back({"a folder under no followed folder", writeFolderIndex(outOfRange)});
  for (const Case& c : cases) EXPECT_FALSE(readFolderIndex(c.bytes)) << c.what;
}

TEST(FolderIndex, PlaceRoundTripsAndRefusesDamage) {
  CyclePlace place;
  place.shown = {{"/p/a.jpg", 1}, {"/p/b.jpg", 2}};
  place.lastPath = "/p/b.jpg";
  place.lastTaken = 77;
  place.lastRoot = 1;
  place.recentPass = true;
  auto bytes = writeCyclePlace(place);
  auto back = readCyclePlace(bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->shown.size(), 2u);
  EXPECT_EQ(back->shown[1].times, 2);
  EXPECT_EQ(back->lastPath, "/p/b.jpg");
  EXPECT_TRUE(back->recentPass);
  bytes[bytes.size() / 2] ^= 1;
  EXPECT_FALSE(readCyclePlace(bytes));
  EXPECT_FALSE(readCyclePlace(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)));
  // Written afresh, as bytes is damaged by now: the refusal must come from the kind of file.
  EXPECT_FALSE(readFolderIndex(writeCyclePlace(place))) << "a place is no index";
}

TEST(FolderIndex, KeptFileNamesAreSafeAndDistinct) {
  const std::string a = keptFileName("../My Show/\\:*", "/home/u/Pictures");
  EXPECT_EQ(a.find_first_of("/\\:*."), std::string::npos) << a;
  EXPECT_NE(a, keptFileName("../My Show/\\:*", "/home/u/Other"));
  // Merely turning the slash into an underscore would give both titles the same name.
  EXPECT_NE(keptFileName("a/b", "k"), keptFileName("a_b", "k"));
  EXPECT_EQ(keptFileName("", "k").rfind("show-", 0), 0u);
  EXPECT_LE(keptFileName(std::string(500, 'x'), "k").size(), 60u);
}

class KeptFiles : public FileFixture {};

TEST_F(KeptFiles, WriteReplacesWholeAndLeavesNoTemporary) {
  const std::filesystem::path file = path("show.index");
  // The second content is shorter, so leftovers of the first hundred bytes would show in the
  // comparison.
  const std::vector<std::uint8_t> first(100, 1), second(10, 2);
  ASSERT_TRUE(writeKeptFile(file, first));
  ASSERT_TRUE(writeKeptFile(file, second));
  auto back = readKeptFile(file, 1000);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.value(), second);
  // One entry is the target itself; a temporary left by either write would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  EXPECT_FALSE(readKeptFile(file, 5)) << "larger than allowed";
  EXPECT_FALSE(readKeptFile(path("missing"), 1000));
  EXPECT_FALSE(writeKeptFile(path("no/such/folder/x"), first));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace show
