// Placeholder until the user's folders are looked for: no default photo folder, no cache
// folder (a followed folder is then walked at every start).
#include "platform/UserFolders.h"

namespace show {

std::vector<std::string> defaultPhotoFolders() {
  return {};
}

Result<std::filesystem::path> userCacheFolder() {
  return fail("no per-user cache folder is known");
}

}  // namespace show
