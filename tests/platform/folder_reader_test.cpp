// The system's folder reader on a real temporary tree: what a folder lists, when its time
// moves, reading the start of a file without ever blocking, the watch and the lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/FolderReader.h"
#include "tests/platform/WatchLog.h"

namespace show {
namespace {

namespace fs = std::filesystem;

class FolderReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "folder-reader-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path write(const std::string& name, const std::string& bytes = "photo") {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
    return root_ / name;
  }
  // Puts the folder's time back, so a change within the same second still shows.
  void ageFolder(const fs::path& folder) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  }

  FolderReader& reader_ = systemFolderReader();
  fs::path root_;
};

// Runs `check` in a child process, as another user when this one is root (root reads any
// folder); the child's exit status says whether the check held.
bool inChildWithoutRoot(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FolderReaderTest, ListsFilesAndRealSubFoldersOnly) {
  write("a.jpg", "12345");
  write(".hidden.jpg");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / ".thumbnails");
  fs::create_directory_symlink(root_ / "sub", root_ / "link-to-folder");
  fs::create_symlink(root_ / "a.jpg", root_ / "link-to-file.jpg");
  fs::create_symlink(root_ / "gone.jpg", root_ / "dangling.jpg");
  ASSERT_EQ(::mkfifo((root_ / "pipe.jpg").c_str(), 0600), 0);

  const auto listed = reader_.list(root_.string());
  ASSERT_TRUE(listed.ok()) << listed.error();
  std::vector<FolderEntry> entries = listed.value();
  std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
  struct Expected {
    const char* name;
    bool folder, hidden;
    std::int64_t size;
  };
  const Expected expected[] = {
      {".hidden.jpg", false, true, 5},       {".thumbnails", true, true, 0}, {"a.jpg", false, false, 5},
      {"link-to-file.jpg", false, false, 5}, {"sub", true, false, 0},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].folder, expected[i].folder);
    EXPECT_EQ(entries[i].hidden, expected[i].hidden);
    EXPECT_EQ(entries[i].size, expected[i].size);
    EXPECT_GT(entries[i].modified, 1500000000);
  }

  // A followed folder that is itself a link is followed.
  const auto throughLink = reader_.list((root_ / "link-to-folder").string());
  ASSERT_TRUE(throughLink.ok());
  EXPECT_TRUE(throughLink->empty());
}

TEST_F(FolderReaderTest, AFolderThatCannotBeReadIsAnError) {
  write("file.jpg");
  fs::create_directory(root_ / "locked");
  fs::permissions(root_ / "locked", fs::perms::owner_all);  // the owner's, nobody else's
  for (const auto& path : {root_ / "gone", root_ / "file.jpg"})
    EXPECT_FALSE(reader_.list(path.string()).ok()) << path;
  EXPECT_FALSE(reader_.folderTime((root_ / "gone").string()).ok());
  // Anyone may reach the folder, nobody but its owner read it.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(root_ / "locked", fs::perms::none);
  EXPECT_TRUE(inChildWithoutRoot([&] {
    const auto listed = reader_.list((root_ / "locked").string());
    return !listed.ok() && listed.error().find("locked") != std::string::npos;
  }));
}

TEST_F(FolderReaderTest, FolderTimeMovesWhenAnEntryComesOrGoes) {
  const auto time = [&] { return reader_.folderTime(root_.string()).value(); };
  ageFolder(root_);
  const std::int64_t old = time();
  EXPECT_EQ(old, 1000000000);
  write("new.jpg");
  EXPECT_GT(time(), old);

  ageFolder(root_);
  fs::remove(root_ / "new.jpg");
  EXPECT_GT(time(), old);

  // Rewriting a file leaves its folder's time alone.
  write("kept.jpg");
  ageFolder(root_);
  write("kept.jpg", "rewritten");
  EXPECT_EQ(time(), old);
}

TEST_F(FolderReaderTest, ReadStartReadsRegularFilesAndNeverWaitsOnAPipe) {
  write("short.jpg", "abc");
  write("long.jpg", std::string(10000, 'x'));
  ASSERT_EQ(::mkfifo((root_ / "pipe.jpg").c_str(), 0600), 0);
  fs::create_directory(root_ / "folder.jpg");

  const auto whole = reader_.readStart((root_ / "short.jpg").string(), 64);
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(std::string(whole->begin(), whole->end()), "abc");
  const auto start = reader_.readStart((root_ / "long.jpg").string(), 100);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start->size(), 100u);
  EXPECT_EQ(reader_.readStart((root_ / "long.jpg").string(), 1 << 30)->size(), 10000u);

  // No writer ever opens the pipe: a blocking open or read would hang here.
  for (const char* refused : {"pipe.jpg", "folder.jpg", "missing.jpg"}) {
    const auto read = reader_.readStart((root_ / refused).string(), 64);
    EXPECT_FALSE(read.ok()) << refused;
  }
}

TEST_F(FolderReaderTest, WatchTellsOfCreatedDeletedAndRenamedFiles) {
  const std::string a = (root_ / "a").string(), b = (root_ / "b").string();
  fs::create_directory(a);
  fs::create_directory(b);
  fs::create_directory(root_ / "a" / "deeper");
  WatchLog heard;
  auto watch = reader_.watch({a, b}, heard.callback());
  ASSERT_NE(watch, nullptr);

  write("a/new.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "a created file";
  fs::remove(root_ / "a" / "new.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "a deleted file";
  write("b/old.jpg");
  EXPECT_TRUE(heard.waitFor(b));
  fs::rename(root_ / "b" / "old.jpg", root_ / "a" / "moved.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "renamed into a";
  write("b/x.jpg");
  fs::rename(root_ / "b" / "x.jpg", root_ / "b" / "y.jpg");
  EXPECT_TRUE(heard.waitFor(b)) << "renamed within b";

  // Sub-folders are watched on their own, not through their parent.
  heard.settle();
  write("a/deeper/photo.jpg");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(heard.told().empty());

  // The followed folder itself going is a change of it.
  fs::remove_all(b);
  EXPECT_TRUE(heard.waitFor(b));

  watch.reset();  // returns: the thread was woken, not left waiting for an event
  write("a/after.jpg");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(heard.told().empty()) << "told after the watch ended";
}

TEST_F(FolderReaderTest, WatchOfFoldersThatCannotAllBeWatched) {
  const std::string here = root_.string(), gone = (root_ / "gone").string();
  EXPECT_EQ(reader_.watch({gone}, [](const std::string&) {}), nullptr);

  // What could not be watched is told once as lost track; the rest is watched as usual.
  WatchLog heard;
  auto watch = reader_.watch({gone, here}, heard.callback());
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(heard.waitFor(""));
  write("new.jpg");
  EXPECT_TRUE(heard.waitFor(here));
}

TEST_F(FolderReaderTest, AWatchMayBeDroppedFromItsOwnCallback) {
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_ptr<FolderWatch> watch;
  bool dropped = false;
  std::unique_lock lock(mutex);
  watch = reader_.watch({root_.string()}, [&](const std::string&) {
    std::lock_guard inside(mutex);
    watch.reset();
    dropped = true;
    cv.notify_all();
  });
  ASSERT_NE(watch, nullptr);
  write("new.jpg");
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return dropped; }));
}

TEST_F(FolderReaderTest, OneProcessAtATimeHoldsTheLock) {
  const fs::path file = root_ / "index.lock";
  const auto lockedInChild = [&] {
    const pid_t child = ::fork();
    if (child == 0) _exit(reader_.tryLock(file) ? 1 : 0);
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  };

  auto held = reader_.tryLock(file);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(lockedInChild()) << "another process took a held lock";
  EXPECT_EQ(reader_.tryLock(file), nullptr) << "a second player in this process";

  held.reset();
  EXPECT_TRUE(lockedInChild()) << "the lock stayed taken after its holder let go";

  // A link in the lock file's place is never followed.
  fs::create_symlink(root_ / "elsewhere", root_ / "planted.lock");
  EXPECT_EQ(reader_.tryLock(root_ / "planted.lock"), nullptr);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

}  // namespace
}  // namespace show
