// How much memory the machine has, for the picture cache's budget.
#pragma once

#include <cstddef>

namespace show {

// Installed physical memory in bytes; 0 when the system does not say.
[[nodiscard]] std::size_t PhysicalMemoryBytes();

}  // namespace show
