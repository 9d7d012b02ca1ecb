/*
 * Creates a file for binary writing, failing if it exists.
 */
#include "platform/Files.h"

namespace show {

std::FILE* openNewFile(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wbx");
}

}  // namespace show
