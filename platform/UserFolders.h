// Folders of the user's that the player looks for by itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"

namespace show {

// The folders a photo show follows until its options choose others: the image folder set
// in xscreensaver's own settings (imageDirectory in ~/.xscreensaver), else the user's
// Pictures folder (XDG_PICTURES_DIR, else ~/Pictures; on Windows the Pictures known
// folder). Only folders that exist; empty when there is none.
[[nodiscard]] std::vector<std::string> defaultPhotoFolders();

// The program's per-user cache folder (the folder index, the place in the cycle):
// $XDG_CACHE_HOME/Pavonetrix, else ~/.cache/Pavonetrix; on Windows
// %LOCALAPPDATA%\Pavonetrix. Created owner-only when missing; an error when it cannot be.
[[nodiscard]] Result<std::filesystem::path> userCacheFolder();

}  // namespace show
