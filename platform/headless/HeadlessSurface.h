// An in-memory surface: the bitmap is the whole "screen", and every flush is recorded.
// With recording on it also cuts the transition's frames (frameEnd), so tests, showtool and
// the benchmarks can see each frame's rectangles and pictures without a display.
#pragma once

#include <functional>
#include <vector>

#include "platform/Surface.h"

namespace show {

class HeadlessSurface final : public Surface {
 public:
  struct Frame {
    std::vector<Rect> flushes;  // in the order they were flushed
    Bitmap32 picture;           // the screen at the frame's end; empty unless kept
  };
  // Called at each frame end, on the main thread: the 1-based frame number, the screen and
  // the frame's flushes. A handler may set the engine's flags (abort after K frames).
  using FrameHandler =
      std::function<void(int frame, const Bitmap32& screen, const std::vector<Rect>& flushes)>;

  HeadlessSurface(int width, int height, Pixel fill = kBlack);

  Bitmap32& bitmap() override { return screen_; }
  void flush(const Rect& rect) override;
  [[nodiscard]] bool wantsFrameEnds() const override { return recording_; }
  void frameEnd() override;

  // Starts cutting frames (and forgets earlier ones). keepPictures stores a copy of the
  // screen with every frame: fine for small test images, not for 1080p sweeps.
  void startRecording(bool keepPictures, FrameHandler handler = {});
  void stopRecording() { recording_ = false; }

  [[nodiscard]] const std::vector<Frame>& frames() const { return frames_; }
  // Flushes since the last frame end: after a transition, those of the final full copy.
  [[nodiscard]] const std::vector<Rect>& openFlushes() const { return open_; }
  [[nodiscard]] long flushCount() const { return flushCount_; }

 private:
  Bitmap32 screen_;
  bool recording_ = false;
  bool keepPictures_ = false;
  FrameHandler handler_;
  std::vector<Frame> frames_;
  std::vector<Rect> open_;
  long flushCount_ = 0;
};

}  // namespace show
