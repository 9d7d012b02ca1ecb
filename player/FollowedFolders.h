// The photo source behind followFolders, with the knobs its tests and benchmarks turn: how
// often the folders are checked by their times, how often the writing copy keeps its place
// in the cycle, and a way to wait until the worker has caught up with the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "player/PhotoSource.h"

namespace show {

struct FollowTiming {
  // The periodic check by folder times, for what the watch misses (other machines'
  // changes on a share, a system that cannot watch): a new file joins within this and the
  // time its folder takes to list.
  std::chrono::milliseconds check{5000};
  // How often the writing copy keeps its place in the cycle while it runs (and at stop).
  std::chrono::milliseconds keepPlace{30000};
};

class FollowedFolders : public PhotoSource {
 public:
  // True once the worker has walked (or checked) every folder, read the dates it needs
  // and has no change waiting; false when `timeout` passed first. For tests and benchmarks.
  [[nodiscard]] virtual bool waitUntilSettled(std::chrono::milliseconds timeout) = 0;
  // Whether this copy holds the lock and so writes the kept index and place.
  [[nodiscard]] virtual bool writes() const = 0;
};

[[nodiscard]] std::unique_ptr<FollowedFolders> followFoldersTimed(FolderReader& reader, FollowOptions options,
                                                                  std::uint32_t seed, FollowTiming timing);

}  // namespace show
