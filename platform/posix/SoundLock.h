// Which copy of a show plays the melodies. xscreensaver starts one copy of the hack per
// monitor; they agree through an advisory lock on one file of the user's: the first copy
// to take it plays, the others stay silent. The kernel drops the lock when its holder ends
// (killed or not), so the next show started can play.
#pragma once

#include <filesystem>

#include "platform/posix/FileLock.h"

namespace show {

class SoundLock {
 public:
  // Takes the lock on `file` (created owner-only when missing) without waiting.
  explicit SoundLock(const std::filesystem::path& file);

  // True when this copy holds the lock and plays; also true when no lock file can be made
  // (a show that cannot agree plays rather than stays silent).
  [[nodiscard]] bool plays() const { return lock_.state() != FileLock::State::Busy; }

  // $XDG_RUNTIME_DIR/pavonetrix-sound.lock, else ~/.cache/Pavonetrix/sound.lock.
  static std::filesystem::path defaultFile();

  // Deletes `file` when no show holds it (taken first, so a playing show keeps its lock);
  // true when it is gone.
  static bool removeIfFree(const std::filesystem::path& file);

 private:
  FileLock lock_;
};

}  // namespace show
