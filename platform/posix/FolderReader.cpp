// The folder reader of a POSIX system: directory entries with fstatat, file times from
// stat, inotify for changes on a thread of its own, flock for the single writer.
//
// What list() gives:
//   - regular files, and links that resolve to a regular file, listed as the file they name
//     (its size and time): a user who links a photo into a followed folder expects it shown;
//   - real sub-folders. A link to a folder is never a folder (never followed, so no loop and
//     no walk out of the followed tree) and, naming no file either, is left out;
//   - nothing else: links that lead nowhere, pipes, sockets and devices hold no photo, and
//     reading a pipe or a device could block whoever reads it.
// A followed folder itself may be a link (a user's ~/Pictures often is): list, folderTime
// and watch follow it.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "platform/FolderReader.h"
#include "platform/posix/FileLock.h"

namespace show {

namespace fs = std::filesystem;

namespace {

std::string why(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// Closes a descriptor when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Result<std::vector<FolderEntry>> listFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return fail(why(folder, errno));
  DIR* dir = ::fdopendir(fd.get());
  if (!dir) return fail(why(folder, errno));
  const int dirFd = fd.release();  // closedir closes it
  std::vector<FolderEntry> out;
  std::string error;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) {
      if (errno != 0) error = why(folder, errno);
      break;
    }
    const char* name = d->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed since the folder was read
      error = why(folder + "/" + name, errno);
      break;
    }
    FolderEntry e;
    if (S_ISLNK(st.st_mode)) {
      // A link counts as the file it names; anything else it names is left out.
      if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    } else if (S_ISDIR(st.st_mode)) {
      e.folder = true;
    } else if (!S_ISREG(st.st_mode)) {
      continue;
    }
    e.name = name;
    e.hidden = name[0] == '.';
    e.size = e.folder ? 0 : std::int64_t(st.st_size);
    e.modified = std::int64_t(st.st_mtime);
    out.push_back(std::move(e));
  }
  ::closedir(dir);
  if (!error.empty()) return fail(error);
  return out;
}

Result<std::vector<std::uint8_t>> readFileStart(const std::string& file, std::size_t maxBytes) {
  // O_NONBLOCK so that opening a pipe does not wait for a writer; it is refused below, and
  // the flag cleared for the read of a regular file.
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return fail(why(file, errno));
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fail(why(file, errno));
  if (!S_ISREG(st.st_mode)) return fail(file + ": not a regular file");
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(why(file, errno));
  // No more than the file holds, so a huge maxBytes allocates nothing it does not need.
  const std::size_t want = st.st_size > 0 ? std::min(maxBytes, std::size_t(st.st_size)) : maxBytes;
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(want, 1 << 20));
  std::size_t got = 0;
  while (got < maxBytes) {
    if (got == bytes.size()) bytes.resize(std::min(maxBytes, bytes.size() * 2 + 4096));
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(why(file, errno));
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

// The inotify watch. Its descriptors, its folders and the caller's function live in a
// State the thread shares, so the watch can even be dropped from inside `changed` (the
// thread then ends by itself once that call returns).
class InotifyWatch final : public FolderWatch {
 public:
  struct State {
    Fd inotify;
    Fd stop;
    std::map<int, std::vector<std::string>> folders;  // by watch descriptor
    bool missed = false;  // a folder could not be watched (the user's watch limit, no access)
    std::function<void(const std::string&)> changed;

    State(int in, int st) : inotify(in), stop(st) {}
  };

  explicit InotifyWatch(std::shared_ptr<State> state) : state_(state), thread_([state] { run(*state); }) {}

  ~InotifyWatch() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(state_->stop.get(), &one, sizeof one);
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }

 private:
  static void run(State& s) {
    // Whatever could not be watched is only seen by the caller's periodic check: say so
    // once, as a watch that lost track would.
    if (s.missed) s.changed("");
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = {{s.inotify.get(), POLLIN, 0}, {s.stop.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        s.changed("");  // cannot wait any more: whatever happens now goes unseen
        return;
      }
      if (fds[1].revents) return;
      const ssize_t n = ::read(s.inotify.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        s.changed("");
        return;
      }
      // A burst of events (a copy of a hundred photos) is told once per folder.
      std::set<std::string> touched;
      bool lost = false;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        at += ssize_t(sizeof(inotify_event) + event.len);
        if (event.mask & IN_Q_OVERFLOW) {
          lost = true;
          continue;
        }
        const auto it = s.folders.find(event.wd);
        if (it == s.folders.end()) continue;
        touched.insert(it->second.begin(), it->second.end());
        // The folder is gone (or its file system unmounted): the kernel has dropped its watch.
        if (event.mask & IN_IGNORED) s.folders.erase(it);
      }
      if (lost) s.changed("");
      for (const auto& folder : touched) {
        if (fds[1].revents || stopAsked(s)) return;
        s.changed(folder);
      }
    }
  }

  static bool stopAsked(const State& s) {
    pollfd p{s.stop.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

class PosixFolderReader final : public FolderReader {
 public:
  Result<std::vector<FolderEntry>> list(const std::string& folder) override { return listFolder(folder); }

  Result<std::int64_t> folderTime(const std::string& folder) override {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return fail(why(folder, errno));
    return std::int64_t(st.st_mtime);
  }

  Result<std::vector<std::uint8_t>> readStart(const std::string& file, std::size_t maxBytes) override {
    return readFileStart(file, maxBytes);
  }

  std::unique_ptr<FolderWatch> watch(const std::vector<std::string>& folders,
                                     std::function<void(const std::string&)> changed) override {
    const int in = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (in < 0) return nullptr;
    const int stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop < 0) {
      ::close(in);
      return nullptr;
    }
    auto state = std::make_shared<InotifyWatch::State>(in, stop);
    state->changed = std::move(changed);
    for (const auto& folder : folders) {
      const int wd = ::inotify_add_watch(in, folder.c_str(), kWatchMask);
      if (wd < 0)
        state->missed = true;
      else
        state->folders[wd].push_back(folder);
    }
    if (state->folders.empty()) return nullptr;
    return std::make_unique<InotifyWatch>(std::move(state));
  }

  std::unique_ptr<HeldLock> tryLock(const fs::path& file) override {
    auto lock = std::make_unique<PosixLock>(file);
    if (lock->lock.state() != FileLock::State::Held) return nullptr;
    return lock;
  }

  std::int64_t now() override {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

 private:
  static constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                              IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                              IN_ONLYDIR;

  struct PosixLock final : HeldLock {
    explicit PosixLock(const fs::path& file) : lock(file) {}
    FileLock lock;
  };
};

}  // namespace

FolderReader& systemFolderReader() {
  static PosixFolderReader reader;
  return reader;
}

}  // namespace show
