// The package writer streaming to a file: the same bytes as the package built in memory,
// parts read from their files one at a time, and a failure that leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Bytes.h"
#include "package/PackageTestUtil.h"

namespace show::test {
namespace {

// Every file in `dir`, by name.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The show file as the writer lays it out: player, package, and the real length recorded.
std::string ExpectedFile(const PackageWriter& w, const std::string& player) {
  std::string file = player + w.build().value();
  bytes::putI32(reinterpret_cast<unsigned char*>(file.data()) + file.size() - kTrailerSize + 4,
                static_cast<int32_t>(file.size()));
  return file;
}

// The sample show with its items, masks and melodies moved to files named by source.
PackageWriter FromFiles(const fs::path& dir) {
  PackageWriter w = sampleWriter();
  int n = 0;
  auto move = [&](std::string& data, fs::path& source) {
    source = dir / ("part" + std::to_string(n++));
    writeAll(source, data);
    data.clear();
  };
  for (auto& i : w.Items) move(i.Data, i.source);
  for (auto& m : w.Masks) move(m.Data, m.source);
  for (auto& m : w.Melodies) move(m.Data, m.source);
  return w;
}

TEST(PackageWriterFile, PartsFromFilesGiveTheSameBytesAsPartsInMemory) {
  const fs::path dir = scratchDir();
  writeAll(dir / "player", fakePlayer());
  const PackageWriter inMemory = sampleWriter();
  PackageWriter fromFiles = FromFiles(dir);
  EXPECT_EQ(fromFiles.build().value(), inMemory.build().value());

  std::vector<size_t> progress;
  fromFiles.onPartWritten = [&](size_t done, size_t total, int64_t) {
    progress.push_back(done * 100 + total);
  };
  ASSERT_TRUE(fromFiles.write(dir / "show", dir / "player"));
  EXPECT_EQ(readAll(dir / "show"), ExpectedFile(inMemory, fakePlayer()));
  EXPECT_EQ(progress, (std::vector<size_t>{105, 205, 305, 405, 505}));
  EXPECT_TRUE(fs::status(dir / "show").permissions() ==
              (fs::status(dir / "show").permissions() | fs::perms::owner_exec));
  auto reread = readShowPackage(dir / "show", true);
  ASSERT_TRUE(reread.ok()) << reread.error();
}

// Each failure keeps the earlier show and leaves no temporary file beside it.
TEST(PackageWriterFile, AFailedWriteLeavesTheOldShowAndNothingElse) {
  const fs::path dir = scratchDir();
  writeAll(dir / "player", fakePlayer());
  struct Case {
    const char* what;
    std::function<void(PackageWriter&)> spoil;
    const char* reason;
  } cases[] = {
      {"a part that went missing", [&](PackageWriter& w) { w.Melodies[1].source = dir / "gone.wav"; },
       "gone.wav"},
      {"a loader that fails",
       [](PackageWriter& w) {
         w.loadSource = [](const fs::path&) -> Result<std::string> { return fail("cannot shrink"); };
       },
       "cannot shrink"},
      // The format's 2 GiB limit, brought down to this show's size.
      {"past the size limit", [](PackageWriter& w) { w.sizeLimit = int64_t(fakePlayer().size()) + 5000; },
       "2 GiB"},
  };
  for (const Case& c : cases) {
    const fs::path parts = dir / c.what;
    fs::create_directories(parts);
    PackageWriter w = FromFiles(parts);
    c.spoil(w);
    writeAll(dir / "show", "the old show");
    const Status s = w.write(dir / "show", dir / "player");
    ASSERT_FALSE(s) << c.what;
    EXPECT_NE(s.error().find(c.reason), std::string::npos) << c.what << ": " << s.error();
    EXPECT_EQ(readAll(dir / "show"), "the old show") << c.what;
    fs::remove_all(parts);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"player", "show"})) << c.what;
  }
}

// A real full disk: a 1 MiB tmpfs, when this run may mount one (root in a namespace that
// allows it); skipped otherwise.
TEST(PackageWriterFile, AFullDiskIsReportedAndLeavesNothing) {
  const fs::path dir = scratchDir();
  const fs::path small = dir / "small";
  fs::create_directories(small);
  if (std::system(("mount -t tmpfs -o size=1m tmpfs '" + small.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here";
  writeAll(dir / "player", fakePlayer());
  PackageWriter w;
  PackageWriter::Item big;
  big.Record.Ext = ".jpg";
  big.Data = pattern(3 << 20, 9);  // does not compress: 3 MiB into 1 MiB
  w.Items = {big};
  const Status s = w.write(small / "show", dir / "player");
  const auto left = FilesIn(small);
  std::system(("umount '" + small.string() + "'").c_str());
  ASSERT_FALSE(s);
  EXPECT_NE(s.error().find("No space left"), std::string::npos) << s.error();
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace show::test
