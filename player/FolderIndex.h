// The kept index of the followed folders and the kept place in the cycle: what a run knows
// of the disk and of the order when it starts, so the next start shows a photo before it
// has walked anything. Both files live in the user's cache folder, which anyone who can
// write there may have changed: they are read as outside input (a checksum over the whole
// file, every count checked against the bytes left, every name checked to stay inside its
// folder) and anything wrong makes the reader refuse the file, never trust part of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace show {

inline constexpr std::uint32_t kFolderIndexVersion = 1;
inline constexpr std::uint32_t kCyclePlaceVersion = 1;

// One folder of the tree under a followed folder; `rel` is its path below the followed
// folder, components joined by '/', empty for the followed folder itself.
struct IndexedFolder {
  std::uint32_t root = 0;  // index into FolderIndex::roots
  std::string rel;
  std::int64_t time = 0;  // its folderTime when it was last listed
};

inline constexpr std::uint8_t kPhotoClip = 1;       // a video clip
inline constexpr std::uint8_t kPhotoTakenRead = 2;  // `taken` comes from the file (EXIF read or none there)

struct IndexedPhoto {
  std::uint32_t folder = 0;  // index into FolderIndex::folders
  std::string name;          // its name in that folder
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t taken = 0;  // seconds since 1970; the file's time until its EXIF date was read
  std::uint8_t flags = 0;
};

struct FolderIndex {
  std::vector<std::string> roots;  // the followed folders, as given
  std::vector<IndexedFolder> folders;
  std::vector<IndexedPhoto> photos;
};

[[nodiscard]] std::vector<std::uint8_t> writeFolderIndex(const FolderIndex& index);
// Fails on a file of another version, a wrong checksum, a count the bytes cannot hold, a
// reference out of range, or a name that is not a plain name (empty, ".", "..", a
// separator or a NUL in it).
[[nodiscard]] Result<FolderIndex> readFolderIndex(std::span<const std::uint8_t> bytes);

// Where one show's cycle stands: how often each photo was shown in the current cycle (the
// mixed order), and the last one shown (the sequential order goes on after it).
struct CyclePlace {
  struct Shown {
    std::string path;
    std::uint8_t times = 0;
  };
  std::vector<Shown> shown;
  std::string lastPath;
  std::int64_t lastTaken = 0;
  std::uint32_t lastRoot = 0;
  bool recentPass = false;  // the sequential order is in its pass over the recent photos
};

[[nodiscard]] std::vector<std::uint8_t> writeCyclePlace(const CyclePlace& place);
[[nodiscard]] Result<CyclePlace> readCyclePlace(std::span<const std::uint8_t> bytes);

// The base name (no extension) of the kept files of a show following `key` (its folders,
// exclusions and sub-folder choice, in any text form that changes when they do): the
// title reduced to letters, digits, '-' and '_' and cut short, then a hash of the title
// and the key, so two shows, or one show's two folder sets, never share a file.
[[nodiscard]] std::string keptFileName(const std::string& title, const std::string& key);

// The whole file, or an error; a file larger than `maxBytes` is refused unread.
[[nodiscard]] Result<std::vector<std::uint8_t>> readKeptFile(const std::filesystem::path& file,
                                                             std::uintmax_t maxBytes);
// Writes to a temporary name beside `file` and renames it over, so a reader never sees
// half a file; the temporary file is removed when anything fails.
[[nodiscard]] Status writeKeptFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace show
