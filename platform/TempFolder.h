// The private folder that holds this process's temporary files (SSIMG.jpg, SSBG.png,
// SSSND.mp3 ...). The files keep their fixed names, but each process has its own folder,
// so a preview and a full-screen instance never share a file and no other user can plant
// a file or link where the player writes.
#pragma once

#include <filesystem>

#include "base/Result.h"

namespace show {

// The folder, created on first use inside the user's temporary folder, readable and
// writable by the owner only. Every call in a process returns the same folder. It is
// removed with its contents when the process exits normally. The first call also removes
// folders that earlier runs, since killed, left behind (only the user's own, and only
// those whose process no longer exists). Fails when no folder can be created.
Result<std::filesystem::path> getTempFolder();

// The clean-up that GetTempFolder's first call runs on the user's temporary folder: removes
// the entries of `root` named like a player's folder whose process has gone, if they are
// real folders (not links) owned by the current user.
void removeStaleTempFolders(const std::filesystem::path& root);

}  // namespace show
