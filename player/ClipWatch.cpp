#include "player/ClipWatch.h"

namespace show {

void ClipWatch::start(std::int64_t now) {
  start_ = lastMove_ = now;
  lastPosition_ = -1;
}

bool ClipWatch::overdue(std::int64_t now, std::int64_t positionMs, std::int64_t lengthMs) {
  // The first position read counts as a move only when it is past the start: a device that
  // sits at 0 has not begun.
  if (positionMs >= 0 && positionMs != lastPosition_ && (lastPosition_ >= 0 || positionMs > 0))
    lastMove_ = now;
  if (positionMs >= 0) lastPosition_ = positionMs;
  if (now - lastMove_ >= kStillMs) return true;
  return lengthMs > 0 && now - start_ >= lengthMs + kMarginMs;
}

}  // namespace show
