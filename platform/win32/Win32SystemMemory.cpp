#include <windows.h>

#include "platform/SystemMemory.h"

namespace show {

std::size_t physicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<std::size_t>(status.ullTotalPhys);
}

void prefaultForWriting(void*, std::size_t) {}

}  // namespace show
