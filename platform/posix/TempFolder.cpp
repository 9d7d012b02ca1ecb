#include "platform/TempFolder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace show {

namespace {

// Folder names are "showplayer-<pid>-<random>": the pid tells a later run whether the
// owner is still alive.
constexpr char kPrefix[] = "showplayer-";

std::filesystem::path userTempRoot() {
  const char* dir = std::getenv("TMPDIR");
  if (dir && dir[0] == '/') return dir;
  return "/tmp";
}

bool processAlive(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

void removeStaleTempFolders(const std::filesystem::path& root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string rest = name.substr(sizeof kPrefix - 1);
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) continue;
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() + dash || pid <= 0 || pid > 0x7fffffff || pid == getpid()) continue;
    struct stat st;
    // lstat: a link under this name is someone else's business, never followed.
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
    if (processAlive(static_cast<pid_t>(pid))) continue;
    std::filesystem::remove_all(entry.path(), ec);  // does not follow links inside
  }
}

namespace {

std::filesystem::path& folder() {
  static std::filesystem::path folder;
  return folder;
}

pid_t& folderOwner() {
  static pid_t owner = 0;
  return owner;
}

// A forked child inherits the exit handler but not the folder.
void removeFolderAtExit() {
  std::error_code ec;
  if (!folder().empty() && folderOwner() == getpid()) std::filesystem::remove_all(folder(), ec);
}

Result<std::filesystem::path> createFolder() {
  const std::filesystem::path root = userTempRoot();
  removeStaleTempFolders(root);
  std::string pattern = (root / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
  // mkdtemp makes a new folder with mode 0700 under a name nobody else can have taken.
  if (!mkdtemp(pattern.data())) return fail("cannot create a temporary folder in " + root.string());
  folder() = pattern;
  folderOwner() = getpid();
  std::atexit(removeFolderAtExit);
  return folder();
}

}  // namespace

Result<std::filesystem::path> getTempFolder() {
  static const Result<std::filesystem::path> folder = createFolder();
  return folder;
}

}  // namespace show
