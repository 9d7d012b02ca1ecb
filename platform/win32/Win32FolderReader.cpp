// The folder reader of Windows: the wide find calls, file attributes, ReadDirectoryChangesW
// on a thread of its own, LockFileEx for the single writer. Paths arrive in UTF-8 and go to
// the system in UTF-16; a long one goes in the \\?\ form, so a deep photo folder is read too.
//
// What list() gives, as on the other systems:
//   - files, and file links, listed as the file they name (its size and time);
//   - real sub-folders. A link to a folder (a symbolic link, a junction: any reparse point
//     that stands for another name) is never a folder, never followed, and left out. Other
//     reparse points are the folders and files they are: a cloud folder's placeholders
//     (the Pictures of a synced account) hold the user's photos;
//   - the hidden mark: the system's hidden or system attribute, or a dot name.
#include <windows.h>

#include <algorithm>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "platform/FolderReader.h"
#include "platform/win32/Win32Text.h"

namespace show {

namespace fs = std::filesystem;

namespace {

// Whole seconds since 1970 from a FILETIME (100 ns steps since 1601).
std::int64_t unixSeconds(const FILETIME& t) {
  const std::int64_t ticks = std::int64_t((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  return (ticks - 116444736000000000LL) / 10000000LL;
}

std::string errorText(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = text ? narrow(text) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
    out.pop_back();
  return out;
}

std::string why(const std::string& path, DWORD code) {
  return path + ": " + errorText(code);
}

// The path as the wide calls take it: backslashes, made whole, and past MAX_PATH given as
// \\?\C:\... or \\?\UNC\server\share\..., which the system takes as it is.
std::wstring systemPath(const std::string& utf8) {
  std::wstring path = widen(utf8);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return path;
  full.resize(got);
  // Room for a file name below a folder given this way (CreateDirectory's own limit).
  if (full.size() < MAX_PATH - 12) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring below(const std::wstring& folder, const wchar_t* name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + name;
}

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] HANDLE get() const { return h_; }
  [[nodiscard]] bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_;
};

Result<std::vector<FolderEntry>> listFolder(const std::string& folder) {
  const std::wstring path = systemPath(folder);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(below(path, L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Only a drive's empty root has not even "." in it.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::vector<FolderEntry>();
    return fail(why(folder, error));
  }
  std::vector<FolderEntry> out;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = data.dwFileAttributes;
    const bool link =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(data.dwReserved0);
    FolderEntry e;
    e.folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    e.size = std::int64_t((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    e.modified = unixSeconds(data.ftLastWriteTime);
    if (link) {
      if (e.folder) continue;
      // What the link names, if it names a file at all.
      WIN32_FILE_ATTRIBUTE_DATA target;
      if (!GetFileAttributesExW(below(path, name.c_str()).c_str(), GetFileExInfoStandard, &target) ||
          (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        continue;
      e.size = std::int64_t((std::uint64_t(target.nFileSizeHigh) << 32) | target.nFileSizeLow);
      e.modified = unixSeconds(target.ftLastWriteTime);
    }
    if (e.folder) e.size = 0;
    e.name = narrow(name);
    e.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) || name[0] == L'.';
    out.push_back(std::move(e));
  } while (FindNextFileW(find, &data));
  const DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) return fail(why(folder, error));
  return out;
}

Result<std::vector<std::uint8_t>> readFileStart(const std::string& file, std::size_t maxBytes) {
  // Shared every way, so a photo being copied, renamed or deleted meanwhile is never held up.
  Handle h(CreateFileW(systemPath(file).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.valid()) return fail(why(file, GetLastError()));
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return fail(file + ": not a file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return fail(why(file, GetLastError()));
  const std::size_t want =
      std::min<std::uint64_t>(maxBytes, std::uint64_t(std::max<LONGLONG>(size.QuadPart, 0)));
  std::vector<std::uint8_t> bytes(want);
  std::size_t got = 0;
  while (got < want) {
    DWORD n = 0;
    const DWORD ask = DWORD(std::min<std::size_t>(want - got, 1 << 20));
    if (!ReadFile(h.get(), bytes.data() + got, ask, &n, nullptr)) return fail(why(file, GetLastError()));
    if (n == 0) break;  // shorter than it was a moment ago
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

// The watch: one directory handle per folder, each with a ReadDirectoryChangesW pending
// whose completion routine runs on the watch's thread while it waits, alertable, for its
// stop event. No limit on the number of folders, as a wait on handles would have.
class ChangeWatch final : public FolderWatch {
 public:
  struct State;
  struct Folder {
    OVERLAPPED overlapped{};  // first: the completion routine finds its folder from it
    std::string path;
    Handle dir;
    bool pending = false;
    State* state = nullptr;
    // Only the folder is told, never which of its files changed, so the names the system
    // writes here are not read: a small buffer per folder keeps a watch of thousands of
    // folders small, and one that fills up still says that its folder changed.
    alignas(DWORD) std::uint8_t buffer[1024];
  };
  struct State {
    Handle stop;
    std::vector<std::unique_ptr<Folder>> folders;
    std::function<void(const std::string&)> changed;
    std::set<std::string> touched;
    bool missed = false;  // a folder could not be watched (gone, no access)
  };

  // Starts the thread and waits until it has asked for the first changes; nullptr when no
  // folder could be watched.
  static std::unique_ptr<ChangeWatch> start(std::shared_ptr<State> state) {
    auto armed = std::make_shared<std::promise<std::size_t>>();
    auto watching = armed->get_future();
    std::thread thread([state, armed] { run(*state, *armed); });
    if (watching.get() == 0) {
      SetEvent(state->stop.get());
      thread.join();
      return nullptr;
    }
    return std::unique_ptr<ChangeWatch>(new ChangeWatch(std::move(state), std::move(thread)));
  }

  ~ChangeWatch() override {
    SetEvent(state_->stop.get());
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // dropped from inside `changed`: the thread ends once that returns
    else
      thread_.join();
  }

 private:
  ChangeWatch(std::shared_ptr<State> state, std::thread thread)
      : state_(std::move(state)), thread_(std::move(thread)) {}

  static constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                   FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                                   FILE_NOTIFY_CHANGE_ATTRIBUTES;

  // The completion routine runs on the thread that asked, so every folder is asked for
  // changes here, never on the caller's thread.
  static bool ask(Folder& f) {
    f.overlapped = OVERLAPPED{};
    f.pending = ReadDirectoryChangesW(f.dir.get(), f.buffer, sizeof f.buffer, FALSE, kFilter, nullptr,
                                      &f.overlapped, &onChanges);
    return f.pending;
  }

  static void CALLBACK onChanges(DWORD error, DWORD, OVERLAPPED* overlapped) {
    Folder& f = *reinterpret_cast<Folder*>(overlapped);
    f.pending = false;
    if (error == ERROR_OPERATION_ABORTED) return;  // the watch is ending
    // Too many changes for the buffer (ERROR_NOTIFY_ENUM_DIR, or nothing in it) loses which
    // files changed, never that this folder did: the caller lists it again either way.
    f.state->touched.insert(f.path);
    // A folder that is gone (or no longer ours to read) is told once and not asked again.
    if (error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR) ask(f);
  }

  static void run(State& s, std::promise<std::size_t>& armed) {
    std::size_t watching = 0;
    bool missed = false;
    for (auto& f : s.folders) {
      if (ask(*f))
        ++watching;
      else
        missed = true;
    }
    armed.set_value(watching);
    // Whatever could not be watched is only seen by the caller's periodic check.
    if (watching > 0 && (missed || s.missed)) s.changed("");
    for (;;) {
      const DWORD woke = WaitForSingleObjectEx(s.stop.get(), INFINITE, TRUE);
      if (woke != WAIT_IO_COMPLETION) break;
      std::set<std::string> touched;
      touched.swap(s.touched);
      for (const auto& folder : touched) {
        if (WaitForSingleObject(s.stop.get(), 0) == WAIT_OBJECT_0) break;
        s.changed(folder);
      }
    }
    // Cancel what is pending and let the cancelled requests finish before their buffers go.
    for (auto& f : s.folders)
      if (f->pending) CancelIo(f->dir.get());
    for (int i = 0;
         i < 50 && std::any_of(s.folders.begin(), s.folders.end(), [](auto& f) { return f->pending; }); ++i)
      SleepEx(20, TRUE);
    // One the system never let go of keeps its buffer rather than have it written after free.
    for (auto& f : s.folders)
      if (f->pending) f.release();
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

class Win32Lock final : public HeldLock {
 public:
  explicit Win32Lock(HANDLE file) : file_(file) {}

 private:
  Handle file_;  // closing the handle lets go of the lock
};

class Win32FolderReader final : public FolderReader {
 public:
  Result<std::vector<FolderEntry>> list(const std::string& folder) override { return listFolder(folder); }

  Result<std::int64_t> folderTime(const std::string& folder) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(systemPath(folder).c_str(), GetFileExInfoStandard, &data))
      return fail(why(folder, GetLastError()));
    return unixSeconds(data.ftLastWriteTime);
  }

  Result<std::vector<std::uint8_t>> readStart(const std::string& file, std::size_t maxBytes) override {
    return readFileStart(file, maxBytes);
  }

  std::unique_ptr<FolderWatch> watch(const std::vector<std::string>& folders,
                                     std::function<void(const std::string&)> changed) override {
    auto state = std::make_shared<ChangeWatch::State>();
    state->stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!state->stop.valid()) return nullptr;
    state->changed = std::move(changed);
    for (const auto& folder : folders) {
      auto f = std::make_unique<ChangeWatch::Folder>();
      f->path = folder;
      f->state = state.get();
      // Shared every way: the watch never keeps the user from renaming or deleting a folder.
      f->dir.reset(CreateFileW(systemPath(folder).c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
      if (f->dir.valid())
        state->folders.push_back(std::move(f));
      else
        state->missed = true;
    }
    if (state->folders.empty()) return nullptr;
    return ChangeWatch::start(std::move(state));
  }

  std::unique_ptr<HeldLock> tryLock(const fs::path& file) override {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    auto lock = std::make_unique<Win32Lock>(h);
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return nullptr;
    return lock;
  }

  std::int64_t now() override {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return unixSeconds(t);
  }
};

}  // namespace

FolderReader& systemFolderReader() {
  static Win32FolderReader reader;
  return reader;
}

}  // namespace show
