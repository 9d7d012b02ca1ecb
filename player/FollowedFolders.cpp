// The followed folders on a worker of their own. The worker loads the kept index (its
// photos can be shown at once), then checks every folder by its time and lists again the
// ones that changed (cold: all of them, each folder's photos offered as soon as it is
// listed); afterwards it waits for the watch, a photo passed over, or the periodic check,
// and reads the dates taken when the order needs them. Only the copy that holds the lock
// writes the index and the place in the cycle. The main thread only takes the mutex for
// as long as the order needs to pick a photo: no disk under it.
#include "player/FollowedFolders.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>

#include "base/Exif.h"
#include "base/VideoExtension.h"
#include "platform/PictureReader.h"
#include "player/FolderIndex.h"
#include "player/PhotoOrder.h"

namespace show {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uintmax_t kMaxKeptFile = std::uintmax_t(1) << 30;
constexpr std::size_t kExifBytes = 256 * 1024;
constexpr std::size_t kPublishChunk = 4096;
constexpr std::int64_t kNeverListed = std::numeric_limits<std::int64_t>::min();

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t sep = name.find_last_of("/\\");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return name.substr(dot);
}

bool followedFile(const std::string& name, bool& clip) {
  const std::string ext = extensionOf(name);
  if (ext.size() < 2) return false;
  clip = isVideoExtension(ext);
  return clip || isPictureExtension(ext);
}

// Seconds since 1970 of a "YYYY-MM-DD" day at noon (noon keeps it on its day whatever the
// time zone the camera meant).
std::int64_t dayToSeconds(const std::string& day) {
  const int y0 = std::stoi(day.substr(0, 4)), m = std::stoi(day.substr(5, 2)),
            d = std::stoi(day.substr(8, 2));
  const int y = y0 - (m <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return (std::int64_t(era) * 146097 + doe - 719468) * 86400 + 12 * 3600;
}

char separatorOf(const std::string& root) {
  return root.find('\\') != std::string::npos && root.find('/') == std::string::npos ? '\\' : '/';
}

std::string trimSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') &&
         !(path.size() == 3 && path[1] == ':'))
    path.pop_back();
  return path;
}

// The form two paths are compared in: one separator, no trailing one; on Windows without
// regard to ASCII case.
std::string comparable(const std::string& path) {
  std::string out = trimSeparators(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
#ifdef _WIN32
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
#endif
  }
  return out;
}

bool inside(const std::string& inner, const std::string& outer) {
  const std::string a = comparable(inner), b = comparable(outer);
  if (a.size() <= b.size() || a.compare(0, b.size(), b) != 0) return false;
  return b.back() == '/' || a[b.size()] == '/';
}

struct FileInfo {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t taken = 0;
  std::uint8_t flags = 0;
};

struct FolderState {
  std::uint32_t root = 0;
  std::string rel;
  std::int64_t time = kNeverListed;
  bool unsure = false;  // listed in the second its time names: a change may hide in it
  std::map<std::string, FileInfo> files;
  std::set<std::string> subfolders;  // names
};

class Source final : public FollowedFolders {
 public:
  Source(FolderReader& reader, FollowOptions options, std::uint32_t seed, FollowTiming timing)
      : reader_(reader),
        options_(std::move(options)),
        timing_(timing),
        order_(OrderOptions{options_.displayOrder, options_.byDateTaken, options_.recentFirst,
                            options_.recentDays, reader.now()},
               seed) {
    std::set<std::string> seen;
    for (const std::string& folder : options_.folders) {
      const std::string root = trimSeparators(folder);
      if (root.empty() || !seen.insert(comparable(root)).second) continue;
      roots_.push_back(root);
    }
    // A followed folder inside another one is already walked as its sub-folder.
    if (options_.subfolders) {
      std::vector<std::string> outer;
      for (const std::string& r : roots_)
        if (std::none_of(roots_.begin(), roots_.end(), [&](const std::string& o) { return inside(r, o); }))
          outer.push_back(r);
      roots_ = std::move(outer);
    }
    for (const std::string& e : options_.excluded)
      if (!e.empty()) excluded_.insert(comparable(e));
    for (std::size_t i = 0; i < roots_.size(); ++i)
      if (!excluded_.count(comparable(roots_[i]))) {
        FolderState s;
        s.root = std::uint32_t(i);
        folders_.emplace(roots_[i], std::move(s));
      }
    if (!options_.cacheFolder.empty()) {
      std::string key;
      for (const std::string& r : roots_) key += r + '\n';
      key += '\0';
      for (const std::string& e : excluded_) key += e + '\n';
      key += options_.subfolders ? "1" : "0";
      const std::string name = keptFileName(options_.showTitle, key);
      indexFile_ = options_.cacheFolder / (name + ".index");
      placeFile_ = options_.cacheFolder / (name + ".place");
      lockFile_ = options_.cacheFolder / (name + ".lock");
    }
  }

  ~Source() override { stop(); }

  void start() override {
    std::lock_guard lock(mutex_);
    if (worker_.joinable() || stopping_) return;
    worker_ = std::thread([this] { run(); });
  }

  std::optional<Photo> next() override {
    std::optional<std::string> path;
    {
      std::lock_guard lock(mutex_);
      path = order_.next();
      if (path) placeChanged_ = true;
    }
    if (!path) return std::nullopt;
    return Photo{*path, isVideoExtension(extensionOf(*path))};
  }

  void passOver(const std::string& path) override {
    std::lock_guard lock(mutex_);
    order_.remove(path);
    passedOver_.insert(path);
    // Its folder is listed again: a file that is gone leaves the index too.
    const std::size_t sep = path.find_last_of("/\\");
    if (sep != std::string::npos) changed_.insert(path.substr(0, sep == 0 ? 1 : sep));
    settled_ = false;
    wake_.notify_all();
  }

  std::size_t count() const override {
    std::lock_guard lock(mutex_);
    return order_.size();
  }

  void stop() override {
    std::thread worker;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      worker = std::move(worker_);
      wake_.notify_all();
    }
    if (worker.joinable()) worker.join();
  }

  bool waitUntilSettled(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    return settledChanged_.wait_for(lock, timeout, [this] { return settled_ || stopping_; }) && settled_;
  }

  bool writes() const override {
    std::lock_guard lock(mutex_);
    return writer_;
  }

 private:
  struct Change {
    std::string path;
    std::uint32_t root = 0;
    std::int64_t taken = 0;
    bool gone = false;
  };

  std::string folderPath(std::uint32_t root, const std::string& rel) const {
    if (rel.empty()) return roots_[root];
    const char sep = separatorOf(roots_[root]);
    std::string path = roots_[root];
    if (path.back() != '/' && path.back() != '\\') path += sep;
    for (char c : rel) path += c == '/' ? sep : c;
    return path;
  }

  static std::string join(const std::string& folder, const std::string& name) {
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + separatorOf(folder) + name;
  }

  bool stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  // Hands changes to the order a chunk at a time, so next() never waits long for the mutex.
  void publish(std::vector<Change>& changes) {
    for (std::size_t at = 0; at < changes.size(); at += kPublishChunk) {
      std::lock_guard lock(mutex_);
      const std::size_t end = std::min(changes.size(), at + kPublishChunk);
      for (std::size_t i = at; i < end; ++i) {
        const Change& c = changes[i];
        if (c.gone)
          order_.remove(c.path);
        else if (!passedOver_.count(c.path))
          order_.add(OrderedPhoto{c.path, c.root, c.taken});
      }
    }
    changes.clear();
  }

  void run() {
    // The kept files are read before anything of the disk, the lock included: the first
    // photo never waits for a slow folder.
    loadKept();
    if (!lockFile_.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(options_.cacheFolder, ec);
      lock_ = reader_.tryLock(lockFile_);
      std::lock_guard lock(mutex_);
      writer_ = lock_ != nullptr;
    }
    checkAll();
    watchFolders();
    Clock::time_point nextCheck = Clock::now() + timing_.check;
    Clock::time_point nextKeep = Clock::now() + timing_.keepPlace;
    keep();
    while (true) {
      std::set<std::string> changed;
      bool everything = false;
      {
        std::unique_lock lock(mutex_);
        if (!stopping_ && changed_.empty() && !rescan_ && !datesLeft()) {
          settled_ = true;
          settledChanged_.notify_all();
          wake_.wait_until(lock, std::min(nextCheck, nextKeep),
                           [this] { return stopping_ || !changed_.empty() || rescan_; });
        }
        if (stopping_) break;
        changed.swap(changed_);
        everything = rescan_;
        rescan_ = false;
      }
      const std::size_t foldersBefore = folders_.size();
      if (everything || Clock::now() >= nextCheck) {
        checkAll();
        nextCheck = Clock::now() + timing_.check;
      }
      for (const std::string& folder : changed) {
        if (stopping()) break;
        relist(folder);
      }
      if (folders_.size() != foldersBefore || everything) watchFolders();
      readDates();
      if (Clock::now() >= nextKeep) {
        keep();
        nextKeep = Clock::now() + timing_.keepPlace;
      }
    }
    watch_.reset();
    keep();
    lock_.reset();
  }

  void loadKept() {
    if (indexFile_.empty()) return;
    if (auto bytes = readKeptFile(placeFile_, kMaxKeptFile)) {
      if (auto place = readCyclePlace(bytes.value())) {
        std::lock_guard lock(mutex_);
        order_.restore(place.value());
      }
    }
    auto bytes = readKeptFile(indexFile_, kMaxKeptFile);
    if (!bytes) return;
    auto index = readFolderIndex(bytes.value());
    if (!index || index->roots != roots_) return;  // rebuilt from the disk and written over
    std::vector<std::string> paths(index->folders.size());
    for (std::size_t i = 0; i < index->folders.size(); ++i) {
      const IndexedFolder& f = index->folders[i];
      paths[i] = folderPath(f.root, f.rel);
      if (excluded_.count(comparable(paths[i]))) continue;
      FolderState& s = folders_[paths[i]];
      s.root = f.root;
      s.rel = f.rel;
      s.time = f.time;
    }
    // Sub-folders from the folders' own paths, so a check can go down without listing.
    for (const auto& [path, state] : folders_) {
      if (state.rel.empty()) continue;
      const std::size_t slash = state.rel.rfind('/');
      const std::string parentRel = slash == std::string::npos ? std::string() : state.rel.substr(0, slash);
      auto parent = folders_.find(folderPath(state.root, parentRel));
      if (parent != folders_.end()) parent->second.subfolders.insert(state.rel.substr(slash + 1));
    }
    // Only what a check reaches from the followed folders is offered.
    std::set<std::string> reached;
    std::vector<std::string> todo;
    for (const std::string& r : roots_)
      if (folders_.count(r)) todo.push_back(r);
    while (!todo.empty()) {
      const std::string path = std::move(todo.back());
      todo.pop_back();
      if (!reached.insert(path).second) continue;
      for (const std::string& sub : folders_[path].subfolders) todo.push_back(join(path, sub));
    }
    std::erase_if(folders_, [&](const auto& f) { return !reached.count(f.first); });
    std::vector<std::map<std::string, FolderState>::iterator> states(paths.size(), folders_.end());
    for (std::size_t i = 0; i < paths.size(); ++i) states[i] = folders_.find(paths[i]);
    // The first photo goes to the order on its own, so it can be shown while the rest
    // is still being taken in.
    std::vector<Change> changes;
    std::size_t chunk = 1;
    for (const IndexedPhoto& p : index->photos) {
      const auto f = states[p.folder];
      if (f == folders_.end()) continue;
      f->second.files.emplace_hint(f->second.files.end(), p.name,
                                   FileInfo{p.size, p.modified, p.taken, p.flags});
      changes.push_back(Change{join(f->first, p.name), f->second.root, p.taken, false});
      if (changes.size() >= chunk) {
        publish(changes);
        chunk = kPublishChunk;
      }
    }
    publish(changes);
  }

  // Every folder by its time, from the followed folders down; a folder whose time changed
  // (or that was never listed) is listed again.
  void checkAll() {
    std::vector<std::string> todo;
    for (std::size_t i = 0; i < roots_.size(); ++i)
      if (folders_.count(roots_[i])) todo.push_back(roots_[i]);
    while (!todo.empty()) {
      if (stopping()) return;
      const std::string path = std::move(todo.back());
      todo.pop_back();
      auto it = folders_.find(path);
      if (it == folders_.end()) continue;
      const Result<std::int64_t> time = reader_.folderTime(path);
      // An unreachable folder keeps what was known of it (a share may come back); only a
      // listing of its parent takes it away.
      if (!time) continue;
      if (time.value() != it->second.time || it->second.unsure) list(path, time.value());
      it = folders_.find(path);
      if (it == folders_.end()) continue;
      for (const std::string& sub : it->second.subfolders) todo.push_back(join(path, sub));
    }
  }

  // A folder the watch or a passed-over photo named: listed again, its new sub-folders walked.
  void relist(const std::string& folder) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    const Result<std::int64_t> time = reader_.folderTime(folder);
    if (!time) return;
    const std::set<std::string> before = it->second.subfolders;
    list(folder, time.value());
    it = folders_.find(folder);
    if (it == folders_.end()) return;
    for (const std::string& sub : it->second.subfolders)
      if (!before.count(sub)) walk(join(folder, sub));
  }

  void walk(const std::string& top) {
    std::vector<std::string> todo{top};
    while (!todo.empty() && !stopping()) {
      const std::string path = std::move(todo.back());
      todo.pop_back();
      const Result<std::int64_t> time = reader_.folderTime(path);
      if (!time) continue;
      list(path, time.value());
      auto it = folders_.find(path);
      if (it == folders_.end()) continue;
      for (const std::string& sub : it->second.subfolders) todo.push_back(join(path, sub));
    }
  }

  void list(const std::string& path, std::int64_t time) {
    Result<std::vector<FolderEntry>> entries = reader_.list(path);
    if (!entries) return;  // unreadable for now: what was known stays, the next check tries again
    FolderState& state = folders_[path];
    std::vector<Change> changes;
    std::map<std::string, FileInfo> files;
    std::set<std::string> subfolders;
    for (const FolderEntry& e : entries.value()) {
      if (e.hidden || e.name.empty()) continue;
      if (e.folder) {
        if (options_.subfolders && !excluded_.count(comparable(join(path, e.name))))
          subfolders.insert(e.name);
        continue;
      }
      bool clip = false;
      if (!followedFile(e.name, clip)) continue;
      const std::string full = join(path, e.name);
      auto known = state.files.find(e.name);
      if (known != state.files.end() && known->second.size == e.size &&
          known->second.modified == e.modified) {
        files.emplace(e.name, known->second);
        continue;
      }
      FileInfo info{e.size, e.modified, e.modified, std::uint8_t(clip ? kPhotoClip : 0)};
      if (clip) info.flags |= kPhotoTakenRead;  // a clip's date is its file's
      files.emplace(e.name, info);
      changes.push_back(Change{full, state.root, info.taken, false});
      if (known != state.files.end()) {
        std::lock_guard lock(mutex_);
        passedOver_.erase(full);  // rewritten: worth another try
      }
    }
    for (const auto& [name, info] : state.files)
      if (!files.count(name)) changes.push_back(Change{join(path, name), state.root, 0, true});
    for (const std::string& sub : state.subfolders)
      if (!subfolders.count(sub)) forget(join(path, sub), changes);
    for (const std::string& sub : subfolders) {
      const std::string subPath = join(path, sub);
      if (folders_.count(subPath)) continue;
      FolderState s;
      s.root = state.root;
      s.rel = state.rel.empty() ? sub : state.rel + '/' + sub;
      folders_.emplace(subPath, std::move(s));
    }
    // (forget() and emplace() leave `state` where it is: a map's nodes do not move.)
    if (!changes.empty() || state.time != time || state.subfolders != subfolders) indexChanged_ = true;
    state.files = std::move(files);
    state.subfolders = std::move(subfolders);
    state.time = time;
    state.unsure = time >= reader_.now() - 1;
    if (!changes.empty() && needsDates()) {
      std::lock_guard lock(mutex_);
      datesPending_ = true;
    }
    publish(changes);
  }

  // A folder gone (or now excluded) with all below it.
  void forget(const std::string& path, std::vector<Change>& changes) {
    auto it = folders_.find(path);
    if (it == folders_.end()) return;
    for (const auto& [name, info] : it->second.files) changes.push_back(Change{join(path, name), 0, 0, true});
    const std::set<std::string> subs = std::move(it->second.subfolders);
    folders_.erase(it);
    for (const std::string& sub : subs) forget(join(path, sub), changes);
  }

  bool needsDates() const { return options_.byDateTaken || options_.recentFirst; }

  // Under mutex_: whether dates are still to be read (the worker then does not sleep).
  bool datesLeft() const { return needsDates() && datesPending_; }

  // The dates taken of up to a slice of photos, so changes and checks are not held up by
  // a long first reading of a large library.
  void readDates() {
    if (!needsDates()) return;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(500);
    bool more = false;
    std::vector<Change> changes;
    for (auto& [path, state] : folders_) {
      for (auto& [name, info] : state.files) {
        if (info.flags & kPhotoTakenRead) continue;
        if (Clock::now() >= until || stopping()) {
          more = true;
          break;
        }
        const std::string full = join(path, name);
        info.flags |= kPhotoTakenRead;
        indexChanged_ = true;
        const Result<std::vector<std::uint8_t>> start = reader_.readStart(full, kExifBytes);
        if (!start) continue;
        const std::string day = exifDateTaken(exifBlockOf(start.value()));
        if (day.empty()) continue;
        info.taken = dayToSeconds(day);
        changes.push_back(Change{full, state.root, info.taken, false});
      }
      if (more) break;
    }
    publish(changes);
    std::lock_guard lock(mutex_);
    datesPending_ = more;
  }

  void watchFolders() {
    std::vector<std::string> paths;
    paths.reserve(folders_.size());
    for (const auto& [path, state] : folders_) paths.push_back(path);
    watch_.reset();
    watch_ = reader_.watch(paths, [this](const std::string& folder) {
      std::lock_guard lock(mutex_);
      if (folder.empty())
        rescan_ = true;
      else
        changed_.insert(folder);
      settled_ = false;
      wake_.notify_all();
    });
  }

  FolderIndex indexNow() const {
    FolderIndex index;
    index.roots = roots_;
    for (const auto& [path, state] : folders_) {
      const auto folder = std::uint32_t(index.folders.size());
      index.folders.push_back(IndexedFolder{state.root, state.rel, state.unsure ? kNeverListed : state.time});
      for (const auto& [name, info] : state.files)
        index.photos.push_back(IndexedPhoto{folder, name, info.size, info.modified, info.taken, info.flags});
    }
    return index;
  }

  // The writing copy keeps the index and its place, each when it changed.
  void keep() {
    bool writer, place = false;
    CyclePlace where;
    {
      std::lock_guard lock(mutex_);
      writer = writer_;
      if (writer && placeChanged_) {
        where = order_.place();
        placeChanged_ = false;
        place = true;
      }
    }
    if (!writer) return;
    if (indexChanged_) {
      indexChanged_ = false;
      (void)writeKeptFile(indexFile_, writeFolderIndex(indexNow()));
    }
    if (place) (void)writeKeptFile(placeFile_, writeCyclePlace(where));
  }

  FolderReader& reader_;
  const FollowOptions options_;
  const FollowTiming timing_;
  std::vector<std::string> roots_;
  std::set<std::string> excluded_;
  std::filesystem::path indexFile_, placeFile_, lockFile_;

  // The worker's own.
  std::map<std::string, FolderState> folders_;  // by full path
  bool indexChanged_ = false;
  std::unique_ptr<HeldLock> lock_;
  std::unique_ptr<FolderWatch> watch_;

  // Shared, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_, settledChanged_;
  PhotoOrder order_;
  std::unordered_set<std::string> passedOver_;
  std::set<std::string> changed_;
  bool rescan_ = false;
  bool stopping_ = false;
  bool settled_ = false;
  bool writer_ = false;
  bool placeChanged_ = false;
  bool datesPending_ = true;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<FollowedFolders> followFoldersTimed(FolderReader& reader, FollowOptions options,
                                                    std::uint32_t seed, FollowTiming timing) {
  return std::make_unique<Source>(reader, std::move(options), seed, timing);
}

std::unique_ptr<PhotoSource> followFolders(FolderReader& reader, FollowOptions options, std::uint32_t seed) {
  return followFoldersTimed(reader, std::move(options), seed, FollowTiming{});
}

}  // namespace show
