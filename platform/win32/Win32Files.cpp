#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/Files.h"

namespace show {

// The C runtime's fopen knows no "x" and takes no wide path, so the exclusive create goes
// through _wopen.
std::FILE* openNewFile(const std::filesystem::path& path) {
  const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

}  // namespace show
