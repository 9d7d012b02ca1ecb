/*
 * Chooses for each slide between the source's next photo and an own item, using counters that next
 * and failed carry from call to call.
 */
#include "player/PhotoTurns.h"

#include <algorithm>

namespace show {

PhotoTurns::Turn PhotoTurns::next(int ownItems) {
  if (backOff_) {
    backOff_ = false;
    return {};
  }
  if (join_ && ownItems > 0) {
    // Rounded to nearest: 10 photos and 4 items give (10 + 2) / 4 = 3.
    const std::size_t every =
        std::max<std::size_t>(1, (source_.count() + std::size_t(ownItems) / 2) / std::size_t(ownItems));
    if (sinceOwn_ > 0 && std::size_t(sinceOwn_) >= every) {
      sinceOwn_ = 0;
      return {};
    }
  }
  Turn turn;
  turn.photo = source_.next();
  if (turn.photo)
    ++sinceOwn_;
  else
    turn.standIn = true;
  return turn;
}

bool PhotoTurns::failed(const std::string& path) {
  source_.passOver(path);
  if (++tries_ < kTriesPerSlide) return true;
  tries_ = 0;
  backOff_ = true;
  return false;
}

}  // namespace show
