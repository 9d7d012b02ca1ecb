#include "platform/SystemMemory.h"

#include <unistd.h>

namespace show {

std::size_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return std::size_t(pages) * std::size_t(size);
}

}  // namespace show
