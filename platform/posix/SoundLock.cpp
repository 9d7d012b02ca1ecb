/*
 * Picks the path of the sound lock file, makes its parent folder before the lock member is built,
 * and deletes the file on request if its lock is free.
 */
#include "platform/posix/SoundLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace show {

namespace fs = std::filesystem;

namespace {

// Errors are dropped here, so a missing folder shows only when the lock is tried.
const fs::path& withFolder(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return file;
}

}  // namespace

SoundLock::SoundLock(const fs::path& file) : lock_(withFolder(file)) {}

fs::path SoundLock::defaultFile() {
  // A relative value such as "run" is passed over like an unset one.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/')
    return fs::path(run) / "pavonetrix-sound.lock";
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    return fs::path(cache) / "Pavonetrix" / "sound.lock";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return fs::path(home) / ".cache" / "Pavonetrix" / "sound.lock";
  return {};
}

bool SoundLock::removeIfFree(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  // A missing file counts as gone; a symlink fails to open and gives false.
  if (fd < 0) return errno == ENOENT;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Unlinked before the close, since closing first would let a show lock a file about to vanish.
  const bool gone = free && ::unlink(file.c_str()) == 0;
  ::close(fd);
  return gone;
}

}  // namespace show
