/*
 * Runs the folder-following photo source against an in-memory folder tree, while its kept files go
 * to a real cache folder on disk. A test fills the tree, starts a source, waits until it has
 * settled or its count reaches a value, and then draws slides with next(). Restarts are played by
 * ending one source and starting another with the same options, so that the second finds what the
 * first one kept. Calls into the tree can be held at a gate through onCall, which shows what the
 * source can answer before the disk does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/FolderIndex.h"
#include "player/FollowedFolders.h"
#include "support/ExifFiles.h"
#include "support/FileFixture.h"
#include "support/MemoryFolders.h"

namespace show {
namespace {

using namespace std::chrono_literals;

// Runs done on the calling thread about every 2 ms until it holds or the time is up. The condition
// may run many times, so one with side effects, such as calling next(), repeats them on each
// failed try.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Holds every call of one kind (or on one path) until released, as a share that hangs.
struct Gate {
  std::atomic<bool> open{false};
  // Counts the calls that have arrived and is never lowered, so above zero means that a call
  // reached the gate, not that one is still held there.
  std::atomic<int> waiting{0};
  void pass() {
    ++waiting;
    while (!open) std::this_thread::sleep_for(1ms);
  }
};

// Opens the gate when the test ends, whatever way, before the source it holds is stopped.
struct GateOpener {
  Gate& gate;
  ~GateOpener() { gate.open = true; }
};

class FollowedFoldersTest : public FileFixture {
 protected:
  FollowOptions options(int displayOrder = 2) const {
    FollowOptions o;
    o.folders = {"/photos"};
    o.displayOrder = displayOrder;
    o.cacheFolder = dir_ / "cache";
    o.showTitle = "My show";
    return o;
  }
  // The source works on folders_ by reference. As a fixture member it outlives the sources a test
  // body holds, which end before the fixture does.
  std::unique_ptr<FollowedFolders> source(FollowOptions o, std::uint32_t seed = 1,
                                          FollowTiming timing = FollowTiming{}) {
    auto s = followFoldersTimed(folders_, std::move(o), seed, timing);
    s->start();
    return s;
  }
  void addPhotos(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) folders_.addFile(folder + "/" + std::to_string(i) + ".jpg");
  }
  // Slides for which next() has no photo are left out, so the result can be shorter than asked;
  // tests that rely on the length must check it.
  static std::vector<std::string> take(PhotoSource& s, int slides) {
    std::vector<std::string> shown;
    for (int k = 0; k < slides; ++k)
      if (auto p = s.next()) shown.push_back(p->path);
    return shown;
  }
  // Gives the first file with this extension, or an empty path when there is none. The cache
  // folder must exist, as the directory iterator throws otherwise.
  std::filesystem::path keptFile(const char* extension) const {
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "cache"))
      if (e.path().extension() == extension) return e.path();
    return {};
  }

  MemoryFolders folders_;
};

TEST_F(FollowedFoldersTest, ColdStartOffersAPhotoBeforeTheWalkEnds) {
  addPhotos("/photos/a", 3);
  addPhotos("/photos/b", 3);
  addPhotos("/photos/c", 3);
  Gate gate;
  folders_.onCall = [&](const std::string& call, const std::string& path) {
    // The root and c can be listed while a and b are held, so the three photos of c are all the
    // source can know until the gate opens: 3 first, then 9.
    if (call == "list" && path != "/photos" && path != "/photos/c") gate.pass();
  };
  auto s = source(options());
  GateOpener opener{gate};
  ASSERT_TRUE(waitFor([&] { return s->next().has_value(); }));
  EXPECT_GT(gate.waiting.load(), 0) << "the walk is still held";
  EXPECT_EQ(s->count(), 3u);
  gate.open = true;
  ASSERT_TRUE(s->waitUntilSettled(10s));
  EXPECT_EQ(s->count(), 9u);
}

TEST_F(FollowedFoldersTest, WarmStartOffersTheKeptIndexAndChecksOnlyFolderTimes) {
  addPhotos("/photos/a", 50);
  addPhotos("/photos/a/deeper", 50);
  addPhotos("/photos/b", 50);
  {
    // The inner scope ends this source before the next one starts, so its index is on disk by
    // then.
    auto first = source(options());
    ASSERT_TRUE(first->waitUntilSettled(10s));
    EXPECT_TRUE(first->writes());
  }
  ASSERT_FALSE(keptFile(".index").empty());
  const int listsBefore = folders_.calls.list;
  const int timesBefore = folders_.calls.folderTime;
  Gate gate;
  folders_.onCall = [&](const std::string& call, const std::string&) {
    if (call == "folderTime") gate.pass();
  };
  auto second = source(options());
  GateOpener opener{gate};
  // Nothing of the disk read yet: the photos come from the kept index.
  ASSERT_TRUE(waitFor([&] { return second->count() == 150; }));
  EXPECT_TRUE(second->next().has_value());
  gate.open = true;
  ASSERT_TRUE(second->waitUntilSettled(10s));
  EXPECT_EQ(folders_.calls.list, listsBefore) << "no unchanged folder is listed again";
  // The four are /photos, a, a/deeper and b. The count is taken as a difference because the first
  // source asked for folder times too.
  EXPECT_EQ(folders_.calls.folderTime - timesBefore, 4) << "one time per folder";
  EXPECT_EQ(second->count(), 150u);
}

TEST_F(FollowedFoldersTest, ADamagedKeptIndexIsRebuiltFromTheDisk) {
  addPhotos("/photos", 20);
  {
    auto first = source(options());
    ASSERT_TRUE(first->waitUntilSettled(10s));
  }
  const std::filesystem::path index = keptFile(".index");
  ASSERT_FALSE(index.empty());
  const std::string good = bytesOf(index.string());
  std::string otherVersion = good;
  // The version starts at byte 8 with its lowest byte first, so changing this one byte is enough
  // to make it another version.
  otherVersion[8] = char(kFolderIndexVersion + 1);
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x10;
  const std::map<std::string, std::string> damaged = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() - 9)},
      {"one bit changed", flipped},
      {"another version", otherVersion},
      {"garbage", std::string(4096, 'x')},
  };
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    // The stream is a temporary that closes at the end of this statement, so the damaged bytes are
    // on disk before the source opens the file.
    std::ofstream(index, std::ios::binary | std::ios::trunc) << bytes;
    const int listsBefore = folders_.calls.list;
    {
      auto s = source(options());
      ASSERT_TRUE(s->waitUntilSettled(10s));
      EXPECT_EQ(s->count(), 20u);
      EXPECT_GT(folders_.calls.list, listsBefore) << "walked again";
      for (const std::string& p : take(*s, 20)) EXPECT_EQ(p.rfind("/photos/", 0), 0u) << p;
    }
    // Read after the inner scope has ended the source. The next round damages this rebuilt file
    // again.
    const std::string rebuilt = bytesOf(index.string());
    EXPECT_TRUE(readFolderIndex({reinterpret_cast<const std::uint8_t*>(rebuilt.data()), rebuilt.size()}));
  }
}

TEST_F(FollowedFoldersTest, NoPhotoTwiceBeforeAllWereShownAcrossARestart) {
  addPhotos("/photos", 500);
  std::vector<std::string> shown;
  {
    auto first = source(options(), 1);
    ASSERT_TRUE(first->waitUntilSettled(10s));
    // 1100 slides are two full cycles of 500 and 100 slides of a third. The next source must
    // complete that one with the 400 photos not yet shown, then fill a fourth: 1100 + 900 = 2000.
    // Its different seed means that repeating the first source's random order cannot pass for
    // remembering the place.
    shown = take(*first, 1100);
  }
  auto second = source(options(), 2);
  ASSERT_TRUE(second->waitUntilSettled(10s));
  const auto rest = take(*second, 900);
  shown.insert(shown.end(), rest.begin(), rest.end());
  ASSERT_EQ(shown.size(), 2000u);
  for (std::size_t start = 0; start + 500 <= shown.size(); start += 500) {
    const std::set<std::string> cycle(shown.begin() + long(start), shown.begin() + long(start + 500));
    EXPECT_EQ(cycle.size(), 500u) << "cycle from slide " << start;
  }
}

TEST_F(FollowedFoldersTest, AnAddedPhotoJoinsTheCycleAndADeletedOneNeverShows) {
  for (bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "told by the watch" : "found by the periodic check");
    MemoryFolders folders;
    folders.canWatch = watch;
    for (int i = 0; i < 20; ++i) folders.addFile("/photos/" + std::to_string(i) + ".jpg");
    FollowOptions o = options();
    o.cacheFolder.clear();
    // With the watch, the periodic check is an hour away, so a change seen in time must come from
    // fire(). Without it, the check runs every 20 ms and nothing is fired.
    auto s = followFoldersTimed(folders, o, 3, FollowTiming{watch ? 1h : 20ms, 1h});
    s->start();
    ASSERT_TRUE(s->waitUntilSettled(10s));
    const auto before = take(*s, 5);
    std::string gone;
    for (int i = 0; i < 20 && gone.empty(); ++i) {
      const std::string p = "/photos/" + std::to_string(i) + ".jpg";
      if (std::find(before.begin(), before.end(), p) == before.end()) gone = p;
    }
    folders.addFile("/photos/new.jpg");
    if (watch) folders.fire("/photos");
    // The addition has to be seen before the removal. Done together they would leave the count at
    // 20, and the wait below would hold before either change was noticed.
    ASSERT_TRUE(waitFor([&] { return s->count() == 21; }));
    folders.remove(gone);
    if (watch) folders.fire("/photos");
    ASSERT_TRUE(waitFor([&] { return s->count() == 20; }));
    // Of the 20 photos now known, 5 were shown before the changes. The 15 left in this cycle must
    // therefore include the new one once and hold no repeats.
    const auto rest = take(*s, 15);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), "/photos/new.jpg"), 1);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), gone), 0);
    const std::set<std::string> cycle(rest.begin(), rest.end());
    EXPECT_EQ(cycle.size(), 15u);
  }
}

TEST_F(FollowedFoldersTest, PassedOverPhotosLeaveAtOnce) {
  addPhotos("/photos", 3);
  auto s = source(options(1));
  ASSERT_TRUE(s->waitUntilSettled(10s));
  s->passOver("/photos/1.jpg");
  // Checked without waiting: the photo must be gone from the count when passOver returns, not
  // after the folder has been listed again.
  EXPECT_EQ(s->count(), 2u);
  ASSERT_TRUE(s->waitUntilSettled(10s));  // its folder was listed again, the file is still there
  for (const std::string& p : take(*s, 50)) EXPECT_NE(p, "/photos/1.jpg");
  folders_.remove("/photos/2.jpg");
  s->passOver("/photos/2.jpg");
  ASSERT_TRUE(s->waitUntilSettled(10s));
  EXPECT_EQ(s->count(), 1u);
}

TEST_F(FollowedFoldersTest, OnlyPicturesAndClipsOfFollowedFolders) {
  folders_.addFile("/photos/a.jpg");
  folders_.addFile("/photos/clip.MP4");
  folders_.addFile("/photos/notes.txt");
  folders_.addFile("/photos/noext");
  folders_.addFile("/photos/.dot.jpg");
  folders_.addFolder("/photos/.hidden", true);
  folders_.addFile("/photos/.hidden/h.jpg");
  // This name has no leading dot, so the hidden mark alone must keep the folder out.
  folders_.addFolder("/photos/Hidden mark", true);
  folders_.addFile("/photos/Hidden mark/m.jpg");
  folders_.addFile("/photos/skip/s.jpg");
  folders_.addFile("/photos/skip/deeper/s2.jpg");
  folders_.addFile("/photos/keep/k.png");
  folders_.addFile("/elsewhere/e.jpg");
  struct Case {
    bool subfolders;
    std::vector<std::string> excluded;
    std::set<std::string> expected;
  } cases[] = {
      {true, {"/photos/skip/"}, {"/photos/a.jpg", "/photos/clip.MP4", "/photos/keep/k.png"}},
      {false, {}, {"/photos/a.jpg", "/photos/clip.MP4"}},
  };
  for (const Case& c : cases) {
    FollowOptions o = options(0);
    o.subfolders = c.subfolders;
    o.excluded = c.excluded;
    auto s = source(o);
    ASSERT_TRUE(s->waitUntilSettled(10s));
    std::set<std::string> seen;
    bool clipMarked = false;
    for (int k = 0; k < 10; ++k) {
      auto p = s->next();
      ASSERT_TRUE(p);
      seen.insert(p->path);
      if (p->path == "/photos/clip.MP4") clipMarked = p->clip;
    }
    EXPECT_EQ(seen, c.expected) << "sub-folders " << c.subfolders;
    EXPECT_TRUE(clipMarked);
  }
}

TEST_F(FollowedFoldersTest, RecentFirstGoesByTheDateTakenElseTheFileTime) {
  // Now is 2023-11-14; the last 30 days count as recent.
  const std::string recentExif = exifBlockWithDates("2023:11:10 10:00:00", "2023:11:10 10:00:00");
  // The file time lies in 2020 and the date taken in November 2023, so this photo counts as recent
  // only if the date taken wins over the file time.
  folders_.addFile("/photos/old-file-recent-exif.tif", 1'600'000'000, {recentExif.begin(), recentExif.end()});
  folders_.addFile("/photos/recent-file.jpg", 1'699'000'000);
  folders_.addFile("/photos/old.jpg", 1'600'000'000);
  FollowOptions o = options(2);
  o.recentFirst = true;
  auto s = source(o);
  ASSERT_TRUE(s->waitUntilSettled(10s));
  std::map<std::string, int> times;
  const auto shown = take(*s, 10);
  for (const std::string& p : shown) ++times[p];
  // Each recent photo comes twice for every time the old one does, so ten slides divide into 4, 4
  // and 2.
  EXPECT_EQ(times["/photos/old-file-recent-exif.tif"], 4);
  EXPECT_EQ(times["/photos/recent-file.jpg"], 4);
  EXPECT_EQ(times["/photos/old.jpg"], 2);
  for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_NE(shown[k], shown[k - 1]);
}

TEST_F(FollowedFoldersTest, OnlyTheCopyHoldingTheLockWrites) {
  addPhotos("/photos", 10);
  auto writer = source(options(), 1);
  ASSERT_TRUE(writer->waitUntilSettled(10s));
  ASSERT_TRUE(writer->writes());
  const std::filesystem::path index = keptFile(".index");
  ASSERT_FALSE(index.empty());
  // With the index removed while the writer still runs, a file found after the reader has ended
  // would show that the reader wrote it.
  std::filesystem::remove(index);
  {
    auto reader = source(options(), 2);
    ASSERT_TRUE(reader->waitUntilSettled(10s));
    EXPECT_FALSE(reader->writes());
    EXPECT_EQ(reader->count(), 10u);
    (void)take(*reader, 5);
    folders_.addFile("/photos/new.jpg");
    folders_.fire("/photos");
    ASSERT_TRUE(waitFor([&] { return reader->count() == 11; }));
  }
  EXPECT_FALSE(std::filesystem::exists(index)) << "the reading copy wrote";
  EXPECT_TRUE(keptFile(".place").empty());
  ASSERT_TRUE(waitFor([&] { return writer->count() == 11; }));
  (void)take(*writer, 3);
  // Both the index and the place must be on disk once stop() returns; the writer object itself is
  // still alive here.
  writer->stop();
  EXPECT_TRUE(std::filesystem::exists(index));
  EXPECT_FALSE(keptFile(".place").empty());
}

TEST_F(FollowedFoldersTest, NextAnswersWhileTheDiskHangs) {
  addPhotos("/photos", 5);
  {
    auto first = source(options());
    ASSERT_TRUE(first->waitUntilSettled(10s));
  }
  Gate gate;
  folders_.onCall = [&](const std::string&, const std::string&) { gate.pass(); };
  auto s = source(options());
  GateOpener opener{gate};
  ASSERT_TRUE(waitFor([&] { return s->count() == 5; }));
  // Twenty slides go round the five kept photos four times while calls to the folders are held, so
  // next() cannot be waiting for the disk.
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(s->next().has_value());
  EXPECT_GT(gate.waiting.load(), 0);
  gate.open = true;
}

}  // namespace
}  // namespace show
