// The system's folder picker (the common item dialog in its folder mode), for the panel's
// Add button on the Folders page.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace show {

// Shows the picker over `owner` and returns the chosen folder's file-system path (UTF-8);
// nullopt when the user cancels, picks something that is no folder on a disk (a library,
// a phone), or the dialog cannot be made.
[[nodiscard]] std::optional<std::string> pickFolderDialog(HWND owner);

}  // namespace show
