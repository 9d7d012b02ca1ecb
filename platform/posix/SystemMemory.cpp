#include "platform/SystemMemory.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace show {

std::size_t physicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return std::size_t(pages) * std::size_t(size);
}

void returnLargeBlocksToSystem() {
#if defined(__GLIBC__)
  // Setting the threshold also switches off its automatic raising.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace show
