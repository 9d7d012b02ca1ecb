// The private folder that holds this process's temporary files (SSIMG1.jpg, SSBG.png,
// SSSND.mp3 ...). The files keep their known names (an item's carries a number of its own,
// so the next item made ahead never meets the one in use), and each process has its own folder,
// so a preview and a full-screen instance never share a file and no other user can plant
// a file or link where the player writes.
#pragma once

#include <filesystem>

#include "base/Result.h"

namespace show {

// The folder, created on first use inside the user's temporary folder, readable and
// writable by the owner only. Every call in a process returns the same folder. It is
// removed with its contents when the process exits normally, and locked for as long as the
// process lives. The first call also removes folders that earlier runs, since killed, left
// behind (only the user's own, and only those no live process holds, whatever pid a new
// process may since have been given). Fails when no folder can be created.
Result<std::filesystem::path> getTempFolder();

// The clean-up that GetTempFolder's first call runs on the user's temporary folder: removes
// the entries of `root` named like a player's folder that no process holds, if they are
// real folders (not links) owned by the current user. A folder nobody holds yet whose pid
// is alive is left for a short grace, the time its owner needs to take it.
void removeStaleTempFolders(const std::filesystem::path& root);

}  // namespace show
