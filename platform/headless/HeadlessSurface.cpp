/*
 * Gathers flushed rectangles in open_ and, while recording, swaps them into a new Frame at each
 * frameEnd(), which leaves open_ empty for the next.
 */
#include "platform/headless/HeadlessSurface.h"

namespace show {

HeadlessSurface::HeadlessSurface(int width, int height, Pixel fill) : screen_(width, height, fill) {}

void HeadlessSurface::flush(const Rect& rect) {
  ++flushCount_;
  open_.push_back(rect);
}

void HeadlessSurface::frameEnd() {
  if (!recording_) return;
  Frame frame;
  frame.flushes.swap(open_);
  if (keepPictures_) frame.picture.assign(screen_);
  frames_.push_back(std::move(frame));
  // Called after the frame is stored, so the size is its 1-based number.
  if (handler_) handler_(int(frames_.size()), screen_, frames_.back().flushes);
}

void HeadlessSurface::startRecording(bool keepPictures, FrameHandler handler) {
  recording_ = true;
  keepPictures_ = keepPictures;
  handler_ = std::move(handler);
  frames_.clear();
  open_.clear();
}

}  // namespace show
