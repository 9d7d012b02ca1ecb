// The pictures and clips of the folders a show follows, as the show sees them: the next one
// in the show's order, asked for at every slide change, never waiting for the disk. The
// index behind it (kept per user, checked against the disk and told of changes on a worker
// of its own) and the order (a fair shuffle whose place is kept across runs) are made by
// followFolders; the show only asks, and tells which files could not be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FolderReader.h"

namespace show {

// One followed file, by its full path (UTF-8).
struct Photo {
  std::string path;
  bool clip = false;  // a video clip (isVideoExtension of its extension)
};

// How the show follows its folders: the options of the same names, as read for the run.
struct FollowOptions {
  std::vector<std::string> folders;   // full paths; followed in this order
  std::vector<std::string> excluded;  // sub-folders left out (full paths); hidden ones always are
  bool subfolders = true;             // FolderSubfolders
  int displayOrder = 0;      // DisplayOrder: 0 sequential, 1 random, 2 mixed (shuffle without repeats)
  bool byDateTaken = false;  // ByDateTaken: the sequential order goes by the date taken
  bool recentFirst = false;  // RecentFirst: photos of the last recentDays come twice a cycle
  int recentDays = 30;       // RecentDays
  // Where the index and the place in the cycle are kept (userCacheFolder()); empty: nothing
  // is kept and every run walks the folders.
  std::filesystem::path cacheFolder;
  std::string showTitle;  // keeps one show's cycle apart from another's
};

class PhotoSource {
 public:
  virtual ~PhotoSource() = default;
  // Starts reading (the kept index, then the disk) on a worker of its own. Main thread.
  virtual void start() = 0;
  // The next photo in the show's order; nullopt while none is known (nothing found yet, or
  // the folders hold none). Returns at once. Main thread.
  [[nodiscard]] virtual std::optional<Photo> next() = 0;
  // `path` could not be read or shown (gone, unreadable, not a picture): it leaves the
  // cycle and is not offered again while it stays so. Main thread.
  virtual void passOver(const std::string& path) = 0;
  // How many photos are known now. Main thread.
  [[nodiscard]] virtual std::size_t count() const = 0;
  // Keeps the index and the place in the cycle (when this copy is the one that writes
  // them) and ends the worker. Main thread; also run by the destructor.
  virtual void stop() = 0;
};

// The source of the folders in `options`, read through `reader`. `seed` starts the order's
// generator for a run that keeps no place (a seeded render runs the same every time).
[[nodiscard]] std::unique_ptr<PhotoSource> followFolders(FolderReader& reader, FollowOptions options,
                                                         std::uint32_t seed);

}  // namespace show
