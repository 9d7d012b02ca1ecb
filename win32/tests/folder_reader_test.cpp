// The Windows folder reader on a real temporary folder: what a folder lists (hidden marks,
// names in any script, a path past MAX_PATH), when its time moves, the watch, the lock, and
// the user's folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FolderReader.h"
#include "tests/platform/WatchLog.h"
#include "platform/UserFolders.h"
#include "platform/win32/Win32Text.h"

namespace show {
namespace {

namespace fs = std::filesystem;

// Runs the system's folder reader against real files and compares what it reports with what was
// just put on disk. Tests on the fixture work in a temporary folder named after the process id,
// emptied before the test and removed after it, and hand the reader UTF-8 paths. Time checks first
// set the folder's time far back, and watch checks let the log go quiet between steps. The lock
// test starts this same program a second time, passes the file in an environment variable and
// reads the answer from the exit code.
class Win32FolderReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t buffer[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, buffer), 0u);
    root_ = fs::path(buffer) / ("folder-reader-" + std::to_string(GetCurrentProcessId()));
    // A killed run with the same process id may have left files here, and the listing test counts
    // entries exactly.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, so a file still held open cannot turn cleanup into a
    // test failure.
    fs::remove_all(root_, ec);
  }
  void write(const fs::path& file, const std::string& bytes = "photo") {
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when write returns. The default text is 5 bytes long, which the size checks of the listing
    // test count on.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string utf8(const fs::path& p) const { return narrow(p.wstring()); }
  // Puts a folder's time back, so a change within the same second still shows.
  void ageFolder(const fs::path& folder) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and the right to write
    // attributes is enough for SetFileTime.
    HANDLE h = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const FILETIME old{0, 0x01d00000};  // early 2015
    // The null arguments leave the creation and access times as they are; only the last write time
    // moves.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    CloseHandle(h);
  }

  FolderReader& reader_ = systemFolderReader();
  fs::path root_;
};

TEST_F(Win32FolderReaderTest, ListsFilesFoldersAndHiddenMarks) {
  const std::wstring greek = L"\x03a6\x03c9\x03c4\x03bf.jpg";
  write(root_ / "a.jpg", "12345");
  write(root_ / greek);
  write(root_ / "marked.jpg");
  SetFileAttributesW((root_ / "marked.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // No attribute is set on this one: the leading dot alone has to mark it hidden.
  write(root_ / ".dot.jpg");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / "System Volume Information");
  // This sets the system attribute without the hidden one, yet the entry is expected as hidden.
  SetFileAttributesW((root_ / "System Volume Information").c_str(), FILE_ATTRIBUTE_SYSTEM);

  const auto listed = reader_.list(utf8(root_));
  ASSERT_TRUE(listed.ok()) << listed.error();
  std::vector<FolderEntry> entries = listed.value();
  // Sorting makes the comparison independent of the order the reader lists in. Names compare as
  // unsigned bytes, so '.' comes first, then 'S', the small letters, and last the Greek name,
  // whose UTF-8 form starts with 0xCE. The table below must keep this order.
  std::sort(entries.begin(), entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
  struct Expected {
    std::string name;
    bool folder, hidden;
    std::int64_t size;
  };
  const Expected expected[] = {
      {".dot.jpg", false, true, 5}, {"System Volume Information", true, true, 0},
      {"a.jpg", false, false, 5},   {"marked.jpg", false, true, 5},
      {"sub", true, false, 0},      {narrow(greek), false, false, 5},
  };
  // Stops the test on a mismatch, because the loop indexes both lists together. It also shows that
  // "." and ".." are not listed.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].folder, expected[i].folder);
    EXPECT_EQ(entries[i].hidden, expected[i].hidden);
    EXPECT_EQ(entries[i].size, expected[i].size);
    EXPECT_GT(entries[i].modified, 1500000000);
  }

  // A followed folder that is gone, or a file, cannot be listed.
  EXPECT_FALSE(reader_.list(utf8(root_ / "gone")).ok());
  EXPECT_FALSE(reader_.list(utf8(root_ / "a.jpg")).ok());
  EXPECT_FALSE(reader_.folderTime(utf8(root_ / "gone")).ok());
}

TEST_F(Win32FolderReaderTest, ReadsAFolderDeeperThanMaxPath) {
  // Made with the \\?\ form, which any path length may take.
  std::wstring deep = root_.wstring();
  if (deep.back() == L'\\') deep.pop_back();
  std::vector<std::wstring> made;
  // Each round adds 41 characters, a backslash and 40 letters. A root of 60 characters grows to
  // 306 in six rounds, well past MAX_PATH (260).
  while (deep.size() < 300) {
    deep += L"\\" + std::wstring(40, L'd');
    // CreateDirectoryW makes just the last folder of a path, so each level is created in turn and
    // remembered for the cleanup.
    made.push_back(L"\\\\?\\" + deep);
    ASSERT_TRUE(CreateDirectoryW(made.back().c_str(), nullptr)) << GetLastError();
  }
  const std::wstring file = made.back() + L"\\deep.jpg";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, "deep", 4, &written, nullptr);
  // The file was opened with share mode 0, so nobody else can open it until this handle is closed.
  CloseHandle(h);

  // Given in the everyday form, as a user's folder list holds it.
  const std::string folder = narrow(deep);
  const auto listed = reader_.list(folder);
  ASSERT_TRUE(listed.ok()) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().name, "deep.jpg");
  EXPECT_TRUE(reader_.folderTime(folder).ok());
  // Asking for 64 bytes of a 4-byte file is no error; the result is simply shorter.
  const auto start = reader_.readStart(folder + "\\deep.jpg", 64);
  ASSERT_TRUE(start.ok()) << start.error();
  EXPECT_EQ(std::string(start->begin(), start->end()), "deep");

  DeleteFileW(file.c_str());
  // RemoveDirectoryW takes empty folders only, so the deepest goes first.
  for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST_F(Win32FolderReaderTest, FolderTimeAndReadStart) {
  ageFolder(root_);
  const std::int64_t old = reader_.folderTime(utf8(root_)).value();
  write(root_ / "new.jpg", std::string(10000, 'x'));
  EXPECT_GT(reader_.folderTime(utf8(root_)).value(), old);
  // The write has just moved the time to now, so it is put back before the deletion. It returns to
  // the same fixed value, which keeps old valid for the second comparison.
  ageFolder(root_);
  fs::remove(root_ / "new.jpg");
  EXPECT_GT(reader_.folderTime(utf8(root_)).value(), old);

  write(root_ / "long.jpg", std::string(10000, 'x'));
  EXPECT_EQ(reader_.readStart(utf8(root_ / "long.jpg"), 100).value().size(), 100u);
  EXPECT_EQ(reader_.readStart(utf8(root_ / "long.jpg"), 1 << 30).value().size(), 10000u);
  // Read while another program holds the file open for writing.
  HANDLE writer = CreateFileW((root_ / "long.jpg").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The writer allows others to read, but an open that does not itself share writing would still
  // be refused.
  EXPECT_TRUE(reader_.readStart(utf8(root_ / "long.jpg"), 10).ok());
  CloseHandle(writer);
  EXPECT_FALSE(reader_.readStart(utf8(root_), 10).ok()) << "a folder is no file";
  EXPECT_FALSE(reader_.readStart(utf8(root_ / "gone.jpg"), 10).ok());
}

TEST_F(Win32FolderReaderTest, WatchTellsOfCreatedDeletedAndRenamedFiles) {
  const std::string a = utf8(root_ / "a"), b = utf8(root_ / "b");
  fs::create_directory(root_ / "a");
  fs::create_directory(root_ / "b");
  WatchLog heard;
  // One folder of the three does not exist. The watch must still start for the other two and
  // report the missing one as an empty name.
  auto watch = reader_.watch({a, b, utf8(root_ / "gone")}, heard.callback());
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(heard.waitFor("")) << "a folder that cannot be watched is told as lost track";

  write(root_ / "a" / "new.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "a created file";
  // Creating a file can raise several events. Late ones have to be out of the way, or they could
  // pass for the deletion.
  heard.settle();
  fs::remove(root_ / "a" / "new.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "a deleted file";
  write(root_ / "b" / "old.jpg");
  heard.settle();
  fs::rename(root_ / "b" / "old.jpg", root_ / "b" / "renamed.jpg");
  EXPECT_TRUE(heard.waitFor(b)) << "a renamed file";

  // More names at once than the watch keeps: the folder is told all the same, and watched on.
  for (int i = 0; i < 200; ++i)
    write(root_ / "a" / ("burst-of-photos-with-long-names-" + std::to_string(i) + ".jpg"));
  EXPECT_TRUE(heard.waitFor(a)) << "a burst of files";
  heard.settle();
  write(root_ / "a" / "one-more.jpg");
  EXPECT_TRUE(heard.waitFor(a)) << "a file after the burst";

  const auto started = std::chrono::steady_clock::now();
  // Nothing changes in the folders now, so a stop that needed an event to wake up would overrun
  // the two seconds.
  watch.reset();
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(2)) << "stopping the watch waited for an event";
  heard.settle();
  write(root_ / "a" / "after.jpg");
  // Gives a wrong report time to arrive before the log is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(heard.told().empty()) << "told after the watch ended";
  // With no folder left that can be watched there is no watch object at all, unlike the mixed list
  // above.
  EXPECT_EQ(reader_.watch({utf8(root_ / "gone")}, [](const std::string&) {}), nullptr);
}

// This test program started again, to try the lock from another process: true when it got it.
bool lockedInOtherProcess(const fs::path& file) {
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_brief=1 --gtest_filter=Win32FolderLock.TakenByAnotherProcess";
  // The child inherits this variable. It is removed right after the start, so the child's test
  // stays skipped when this process runs it.
  SetEnvironmentVariableW(L"SHOW_LOCK_FILE", file.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the modifiable string.
  const bool started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(L"SHOW_LOCK_FILE", nullptr);
  if (!started) return false;
  DWORD code = 0;
  // A child that does not end within a minute counts as one that did not get the lock.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code))
    code = 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // GoogleTest itself ends with 0 or 1, so 7 can only come from a successful tryLock in the child.
  return code == 7;
}

TEST(Win32FolderLock, TakenByAnotherProcess) {
  wchar_t file[MAX_PATH + 1] = {};
  if (!GetEnvironmentVariableW(L"SHOW_LOCK_FILE", file, MAX_PATH))
    GTEST_SKIP() << "the other process of Win32FolderReaderTest.OneHolderAtATimeHoldsTheLock";
  // ExitProcess does not return, so the lock is still held when the process ends and GoogleTest
  // cannot replace the exit code.
  ExitProcess(systemFolderReader().tryLock(fs::path(file)) ? 7 : 3);
}

TEST_F(Win32FolderReaderTest, OneHolderAtATimeHoldsTheLock) {
  const fs::path file = root_ / "index.lock";
  auto held = reader_.tryLock(file);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(lockedInOtherProcess(file)) << "another process took a held lock";
  EXPECT_EQ(reader_.tryLock(file), nullptr) << "a second player in this process took a held lock";
  held.reset();
  // This also proves that the helper can report success, which gives the refusal above its
  // meaning.
  EXPECT_TRUE(lockedInOtherProcess(file)) << "the lock stayed taken after its holder let go";
  // The lock file's folder is not created on demand; a missing one yields null.
  EXPECT_EQ(reader_.tryLock(root_ / "gone" / "index.lock"), nullptr);
}

TEST(Win32UserFolders, PicturesAndTheCacheFolder) {
  // An empty list passes: whatever folders are named must exist.
  for (const auto& folder : defaultPhotoFolders())
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder))) << folder;
  const auto cache = userCacheFolder();
  ASSERT_TRUE(cache.ok()) << cache.error();
  EXPECT_EQ(cache.value().filename(), "Pavonetrix");
  EXPECT_TRUE(fs::is_directory(cache.value()));
}

}  // namespace
}  // namespace show
