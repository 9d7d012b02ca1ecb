// A show made from a folder: its pictures and clips in name order become the items, its
// sound files the melody playlist, the folder's name the title. The result is a manifest,
// the same JSON a user writes by hand, so `showtool init` can save it for editing.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Result.h"

namespace showtool {

struct FolderScan {
  std::vector<std::filesystem::path> items;     // pictures and clips, relative to the folder
  std::vector<std::filesystem::path> melodies;  // sound files, relative to the folder
  std::vector<std::filesystem::path> ignored;   // files that are none of these
  std::vector<std::filesystem::path> folders;   // sub-folders passed over (not recursive)
  std::vector<std::string> problems;            // sub-folders that could not be listed
};

// Sound files the player's media service plays as melodies.
[[nodiscard]] bool isMelodyExtension(const std::string& ext);

// "a2.jpg" before "a10.jpg": digit runs compare by value, letters without case, as a file
// manager lists them.
[[nodiscard]] bool namesInOrder(const std::string& a, const std::string& b);

// Lists `folder` (and its sub-folders when `recursive`), hidden files left out. Fails when
// the folder itself cannot be listed.
[[nodiscard]] show::Result<FolderScan> scanFolder(const std::filesystem::path& folder, bool recursive);

// What the user should know of a scan before the show is made: the files left out, and
// the sub-folders passed over without `recursive` (with the option that takes them).
[[nodiscard]] std::vector<std::string> scanNotes(const FolderScan& scan);

// The manifest a folder's show is packed from: every effect, a display time that leaves
// time to look, the melodies in order as a playlist; compression only where it pays; an
// about text that says where the show comes from (the About window would otherwise name
// an unknown author).
[[nodiscard]] nlohmann::json folderManifest(const FolderScan& scan, const std::string& title);

// The show's title for a folder: its own name (that of the current folder for ".").
[[nodiscard]] std::string folderTitle(const std::filesystem::path& folder);

}  // namespace showtool
