// How much memory the machine has, for the picture cache's budget.
#pragma once

#include <cstddef>

namespace show {

// Installed physical memory in bytes; 0 when the system does not say.
[[nodiscard]] std::size_t physicalMemoryBytes();

}  // namespace show

namespace show {

// Makes the allocator serve every block of a megabyte or more (decoded pictures, frames)
// straight from the system and give it back when freed. Without it the C library raises
// its threshold after the first large free and keeps later pictures in a heap that never
// shrinks, so a show of hundreds of camera pictures grows far past the picture cache's
// budget. Call once at program start.
void returnLargeBlocksToSystem();

// Backs [data, data + bytes) with memory now, in one call, instead of one page fault per
// page at the first write: on a fresh full-screen buffer that is about half the cost, and
// it can be paid on a thread that is waiting anyway. The contents are kept. Does nothing
// where the system has no such call.
void prefaultForWriting(void* data, std::size_t bytes);

}  // namespace show
