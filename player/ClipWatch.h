// The watch over a clip that plays. A clip holds the slide timer until the media device
// reports its end, and a device whose backend hangs (opens and never plays, or plays and
// never reports the end) would hold the show on it for good. The watch gives a clip at most
// its length plus a margin, or kStillMs without its position moving, whatever the device
// says or does not say. Pure logic: the caller reads the clock and the device.
#pragma once

#include <cstdint>

namespace show {

class ClipWatch {
 public:
  // How often the show asks the device where the clip is.
  static constexpr int kCheckMs = 500;
  // A clip that has not moved for this long (from its start on) is given up. A device that
  // cannot tell the position counts as one that does not move.
  static constexpr int kStillMs = 5000;
  // What a clip of known length gets beyond it: the device's start-up and a late end.
  static constexpr int kMarginMs = 5000;

  // The clip starts playing at `now` (milliseconds on any steady clock).
  void start(std::int64_t now);
  // One look at the device at `now`: its position and the clip's length (-1: unknown). True
  // when the clip is to be given up.
  [[nodiscard]] bool overdue(std::int64_t now, std::int64_t positionMs, std::int64_t lengthMs);

 private:
  std::int64_t start_ = 0;
  std::int64_t lastMove_ = 0;
  std::int64_t lastPosition_ = -1;
};

}  // namespace show
