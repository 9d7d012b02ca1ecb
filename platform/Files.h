// Files the program creates itself, in the system's own terms.
#pragma once

#include <cstdio>
#include <filesystem>

namespace show {

// Opens `path` for binary writing, creating it only if it does not exist yet (create and
// exclusive in one step), so nothing that appears there in between is opened through.
// nullptr when the file exists or cannot be made.
[[nodiscard]] std::FILE* openNewFile(const std::filesystem::path& path);

}  // namespace show
