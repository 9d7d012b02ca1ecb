#include "platform/SystemMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

void prefaultForWriting(void* data, std::size_t bytes) {
#if defined(__linux__)
  // Linux 5.14 and later; an older kernel refuses it and the pages fault as usual.
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  const long page = ::sysconf(_SC_PAGESIZE);
  if (!data || bytes == 0 || page <= 0) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~std::uintptr_t(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace show
