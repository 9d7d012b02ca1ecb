#include "platform/TempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>

namespace show {

namespace {

// Folder names are "showplayer-<pid>-<random>". The owner holds an exclusive flock on its
// folder for its whole life, and the kernel lets go of it however the owner ends, so a
// later run knows a folder is stale even when a new process has been given the old pid.
// The pid still guards the moment between creating a folder and locking it: a folder
// nobody holds is only taken from a live pid once it is older than kLockGrace.
constexpr char kPrefix[] = "showplayer-";
constexpr auto kLockGrace = std::chrono::seconds(30);

std::filesystem::path userTempRoot() {
  const char* dir = std::getenv("TMPDIR");
  if (dir && dir[0] == '/') return dir;
  return "/tmp";
}

bool processAlive(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void removeStaleTempFolders(const std::filesystem::path& root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string rest = name.substr(sizeof kPrefix - 1);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) continue;
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() + dash || pid <= 0 || pid > 0x7fffffff || pid == getpid()) continue;
    // O_NOFOLLOW: a link under this name is someone else's business, never followed.
    const int fd = open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    const bool ours = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
    // Held for the clean-up, so a run starting meanwhile cannot take the folder either.
    const bool free = ours && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (free) {
      const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
      if (!processAlive(static_cast<pid_t>(pid)) || age > kLockGrace)
        std::filesystem::remove_all(entry.path(), ec);  // does not follow links inside
    }
    close(fd);
  }
}

namespace {

std::filesystem::path& folder() {
  static std::filesystem::path folder;
  return folder;
}

pid_t& folderOwner() {
  static pid_t owner = 0;
  return owner;
}

// A forked child inherits the exit handler but not the folder.
void removeFolderAtExit() {
  std::error_code ec;
  if (!folder().empty() && folderOwner() == getpid()) std::filesystem::remove_all(folder(), ec);
}

Result<std::filesystem::path> createFolder() {
  const std::filesystem::path root = userTempRoot();
  removeStaleTempFolders(root);
  std::string pattern = (root / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp makes a new folder with mode 0700 under a name nobody else can have taken.
  if (!mkdtemp(pattern.data())) return fail("cannot create a temporary folder in " + root.string());
  // Never closed: the lock lasts as long as the process (close-on-exec keeps it from the
  // programs the player starts).
  const int lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (lock >= 0) close(lock);
    rmdir(pattern.c_str());
    return fail("cannot lock the temporary folder " + pattern);
  }
  folder() = pattern;
  folderOwner() = getpid();
  std::atexit(removeFolderAtExit);
  return folder();
}

}  // namespace

Result<std::filesystem::path> getTempFolder() {
  static const Result<std::filesystem::path> folder = createFolder();
  return folder;
}

}  // namespace show
