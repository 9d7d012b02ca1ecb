// A FolderReader over a tree held in memory, for tests of what sits on the folder reader:
// folders and files with their times, a watch the test fires, a lock that one holder at a
// time gets, a hook run at the start of every call (to slow a folder down or hold a walk
// where it is) and a count of the calls of each kind. Paths are '/'-separated
// ("/photos/2024/a.jpg"); every member may be called on any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/FolderReader.h"

namespace show {

class MemoryFolders final : public FolderReader {
 public:
  struct Calls {
    std::atomic<int> list{0}, folderTime{0}, readStart{0}, watch{0}, tryLock{0};
  };

  // Run at the start of every call with the call's name ("list", "folderTime", "readStart",
  // "watch", "tryLock") and its path, outside the reader's lock: it may sleep or wait.
  std::function<void(const std::string& call, const std::string& path)> onCall;
  Calls calls;
  bool canWatch = true;

  // A file, with its folders made as needed; the folder it lands in gets a new time.
  void addFile(const std::string& path, std::int64_t modified = 1'600'000'000,
               std::vector<std::uint8_t> bytes = {}, std::int64_t size = -1) {
    std::lock_guard lock(mutex_);
    const auto [folder, name] = split(path);
    Folder& f = makeFolder(folder);
    f.entries[name] = Entry{false, false, size < 0 ? std::int64_t(bytes.size()) + 1000 : size, modified};
    f.time = ++clock_;
    bytes_[path] = std::move(bytes);
  }
  void addFolder(const std::string& path, bool hidden = false) {
    std::lock_guard lock(mutex_);
    makeFolder(path);
    const auto [parent, name] = split(path);
    folders_[parent].entries[name].hidden = hidden;
  }
  // A file, or a folder with all it holds; its parent gets a new time.
  void remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto [folder, name] = split(path);
    auto f = folders_.find(folder);
    if (f == folders_.end()) return;
    f->second.entries.erase(name);
    f->second.time = ++clock_;
    bytes_.erase(path);
    std::erase_if(folders_,
                  [&](const auto& kv) { return kv.first == path || kv.first.starts_with(path + "/"); });
  }
  // Runs every live watch's callback as the system would on a change in `folder` (empty:
  // "check everything").
  void fire(const std::string& folder) {
    std::lock_guard lock(watchMutex_);
    for (const auto& [id, w] : watches_)
      if (folder.empty() || w.folders.count(folder)) w.changed(folder);
  }
  void setNow(std::int64_t now) { now_ = now; }
  [[nodiscard]] std::size_t watchedFolders() {
    std::lock_guard lock(watchMutex_);
    std::size_t n = 0;
    for (const auto& [id, w] : watches_) n += w.folders.size();
    return n;
  }

  Result<std::vector<FolderEntry>> list(const std::string& folder) override {
    ++calls.list;
    hook("list", folder);
    std::lock_guard lock(mutex_);
    auto f = folders_.find(folder);
    if (f == folders_.end()) return fail(folder + ": no such folder");
    std::vector<FolderEntry> out;
    out.reserve(f->second.entries.size());
    for (const auto& [name, e] : f->second.entries)
      out.push_back(FolderEntry{name, e.folder, e.hidden || name.starts_with('.'), e.size, e.modified});
    return out;
  }
  Result<std::int64_t> folderTime(const std::string& folder) override {
    ++calls.folderTime;
    hook("folderTime", folder);
    std::lock_guard lock(mutex_);
    auto f = folders_.find(folder);
    if (f == folders_.end()) return fail(folder + ": no such folder");
    return f->second.time;
  }
  Result<std::vector<std::uint8_t>> readStart(const std::string& file, std::size_t maxBytes) override {
    ++calls.readStart;
    hook("readStart", file);
    std::lock_guard lock(mutex_);
    auto b = bytes_.find(file);
    if (b == bytes_.end()) return fail(file + ": no such file");
    return std::vector<std::uint8_t>(b->second.begin(),
                                     b->second.begin() + std::min(maxBytes, b->second.size()));
  }
  std::unique_ptr<FolderWatch> watch(const std::vector<std::string>& folders,
                                     std::function<void(const std::string&)> changed) override {
    ++calls.watch;
    hook("watch", folders.empty() ? std::string() : folders.front());
    if (!canWatch) return nullptr;
    std::lock_guard lock(watchMutex_);
    const int id = ++nextWatch_;
    watches_[id] = Watch{{folders.begin(), folders.end()}, std::move(changed)};
    return std::make_unique<WatchHandle>(*this, id);
  }
  std::unique_ptr<HeldLock> tryLock(const std::filesystem::path& file) override {
    ++calls.tryLock;
    hook("tryLock", file.string());
    std::lock_guard lock(mutex_);
    if (!locks_.insert(file.string()).second) return nullptr;
    return std::make_unique<LockHandle>(*this, file.string());
  }
  std::int64_t now() override { return now_; }

 private:
  struct Entry {
    bool folder = false;
    bool hidden = false;
    std::int64_t size = 0;
    std::int64_t modified = 0;
  };
  struct Folder {
    std::int64_t time = 0;
    std::map<std::string, Entry> entries;
  };
  struct Watch {
    std::set<std::string> folders;
    std::function<void(const std::string&)> changed;
  };
  class WatchHandle final : public FolderWatch {
   public:
    WatchHandle(MemoryFolders& owner, int id) : owner_(owner), id_(id) {}
    ~WatchHandle() override {
      std::lock_guard lock(owner_.watchMutex_);
      owner_.watches_.erase(id_);
    }

   private:
    MemoryFolders& owner_;
    int id_;
  };
  class LockHandle final : public HeldLock {
   public:
    LockHandle(MemoryFolders& owner, std::string file) : owner_(owner), file_(std::move(file)) {}
    ~LockHandle() override {
      std::lock_guard lock(owner_.mutex_);
      owner_.locks_.erase(file_);
    }

   private:
    MemoryFolders& owner_;
    std::string file_;
  };

  static std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
  }
  Folder& makeFolder(const std::string& path) {
    auto it = folders_.find(path);
    if (it != folders_.end()) return it->second;
    Folder& f = folders_[path];
    f.time = ++clock_;
    if (path != "/") {
      const auto [parent, name] = split(path);
      Folder& p = makeFolder(parent);
      if (!p.entries.count(name)) {
        p.entries[name] = Entry{true, false, 0, clock_};
        p.time = ++clock_;
      }
    }
    return folders_[path];
  }
  void hook(const std::string& call, const std::string& path) {
    if (onCall) onCall(call, path);
  }

  std::mutex mutex_;
  std::map<std::string, Folder> folders_;
  std::map<std::string, std::vector<std::uint8_t>> bytes_;
  std::set<std::string> locks_;
  std::int64_t clock_ = 1'500'000'000;
  std::atomic<std::int64_t> now_{1'700'000'000};
  std::mutex watchMutex_;
  std::map<int, Watch> watches_;
  int nextWatch_ = 0;
};

}  // namespace show
