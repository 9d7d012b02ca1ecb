// An advisory lock on one file of the user's, held for as long as the object lives. Copies
// of a show (one per monitor) agree through it on which of them does a thing only one may
// do: play the melodies, write the folder index. The kernel drops the lock when its holder
// ends, killed or not.
#pragma once

#include <filesystem>

namespace show {

class FileLock {
 public:
  enum class State {
    Held,         // this object holds the lock
    Busy,         // another holder has it (another process, or another open of the file)
    Unavailable,  // the file cannot be opened or locked at all
  };

  // Takes the lock on `file` without waiting, creating the file owner-only when missing.
  // A link in its place is never followed: the file is the user's own, in the user's own
  // folder.
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  [[nodiscard]] State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace show
