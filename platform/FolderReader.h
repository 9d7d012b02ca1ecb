// The user's folders as the player reads them: the entries of one folder, a folder's own
// time, the first bytes of a file, a watch for changes and a lock only one process holds.
// Everything that walks a folder tree, reads file times or is told of changes goes through
// this interface, so the index above it (player/) has no system header and a test can
// give it a folder that is slow, changing or broken. Each system has its reader
// (systemFolderReader); every member may be called on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"

namespace show {

struct FolderEntry {
  std::string name;           // the entry's name in its folder, UTF-8
  bool folder = false;        // a sub-folder (a link to a folder is not one: never followed)
  bool hidden = false;        // a dot name, or the system's hidden mark
  std::int64_t size = 0;      // bytes (files)
  std::int64_t modified = 0;  // last change, seconds since 1970 UTC
};

// Ends the watch when it goes.
class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
};

// Held for as long as the object lives; the system lets go of it when the process ends,
// killed or not.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class FolderReader {
 public:
  virtual ~FolderReader() = default;

  // The entries of `folder` (not of its sub-folders), in no particular order; "." and ".."
  // left out. Only files (a link to a file listed as the file it names) and real
  // sub-folders: links to folders, links that lead nowhere, pipes and devices are left out.
  // An error when the folder cannot be read (gone, no access, not a folder).
  [[nodiscard]] virtual Result<std::vector<FolderEntry>> list(const std::string& folder) = 0;
  // The folder's own modification time, which changes when an entry is added, removed or
  // renamed in it (not when a file in it is rewritten); an error when it is gone. Whole
  // seconds: a change within the second of the last look is caught by the watch and the
  // periodic check, not by this time.
  [[nodiscard]] virtual Result<std::int64_t> folderTime(const std::string& folder) = 0;
  // Up to maxBytes from the start of `file` (for the date a photo was taken).
  [[nodiscard]] virtual Result<std::vector<std::uint8_t>> readStart(const std::string& file,
                                                                    std::size_t maxBytes) = 0;
  // Watches each of `folders` (each on its own, not its sub-folders). `changed` runs on a
  // thread of the reader's with a folder whose entries changed, or with an empty string
  // when the watch lost track of changes (everything should be checked again). nullptr
  // when the system cannot watch them; the caller then relies on its periodic check.
  [[nodiscard]] virtual std::unique_ptr<FolderWatch> watch(
      const std::vector<std::string>& folders, std::function<void(const std::string&)> changed) = 0;
  // Takes the lock on `file` (created owner-only when missing) without waiting; nullptr
  // when another process (or another player of this one) holds it, or when the file cannot
  // be made: then this copy writes nothing, as when another one is the writer.
  [[nodiscard]] virtual std::unique_ptr<HeldLock> tryLock(const std::filesystem::path& file) = 0;
  // Now, seconds since 1970 UTC (how old a photo is).
  [[nodiscard]] virtual std::int64_t now() = 0;
};

// The reader of this system (posix: directory entries, stat and inotify; Windows: the wide
// find calls and ReadDirectoryChangesW). Lives as long as the program.
[[nodiscard]] FolderReader& systemFolderReader();

}  // namespace show
