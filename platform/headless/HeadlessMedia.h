// The headless media device and video panel: opening checks that the file exists and is
// not empty (an empty clip stands for one the system cannot play), and a
// play command "plays" for a fixed simulated duration on the virtual clock, then reports
// a successful end. Closing or replacing a play that waits for its notification reports
// Aborted or Superseded, as the media control interface does. The first picture of a play
// command is reported firstFrameMs after it (on the loop's next turn with 0). Every call is
// traced ("media-open SSSND.wav", "media-play", "media-close"). Main thread.
//
// `fault` stands for a device that misbehaves in its backend: Stuck opens and plays but
// never shows a picture, never moves on and never ends; Endless plays and moves on but
// never reports its end.
#pragma once

#include <functional>
#include <string>

#include "platform/MediaPlayer.h"
#include "platform/headless/VirtualClock.h"

namespace show {

class HeadlessVideoPanel final : public VideoPanel {
 public:
  void setBounds(const Rect& bounds) override { bounds_ = bounds; }
  [[nodiscard]] Rect bounds() const override { return bounds_; }
  void setVisible(bool visible) override { visible_ = visible; }
  [[nodiscard]] bool visible() const override { return visible_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  [[nodiscard]] bool enabled() const { return enabled_; }

 private:
  Rect bounds_;
  bool visible_ = false;
  bool enabled_ = true;
};

class HeadlessMediaPlayer final : public MediaPlayer {
 public:
  enum class Fault { None, Stuck, Endless };

  // Every file plays for playMs simulated milliseconds; a video's native size is
  // videoWidth x videoHeight (the headless player does not read the clip).
  HeadlessMediaPlayer(VirtualClock& clock, int playMs, int videoWidth = 320, int videoHeight = 240)
      : clock_(clock), playMs_(playMs), videoWidth_(videoWidth), videoHeight_(videoHeight) {}
  ~HeadlessMediaPlayer() override;

  Status open(const std::string& file) override;
  void close() override;
  Status play(bool notify) override;
  [[nodiscard]] std::int64_t lengthMs() override;
  [[nodiscard]] std::int64_t positionMs() override;
  [[nodiscard]] std::string fileName() const override { return file_; }
  [[nodiscard]] Rect displayRect() override;
  void setDisplay(VideoPanel* panel) override { display_ = panel; }
  void setDisplayRect(const Rect& rect) override { displayRect_ = rect; }
  // A video's picture is one colour, pictureColour, from its first frame on.
  [[nodiscard]] bool currentPicture(Bitmap32& out) override;

  [[nodiscard]] bool playing() const { return pending_ != 0 || endless_; }
  [[nodiscard]] VideoPanel* display() const { return display_; }

  std::function<void(const std::string&)> traceSink;
  Fault fault = Fault::None;
  Pixel pictureColour = rgb(255, 255, 255);
  int firstFrameMs = 0;
  // With false the device tells no length (a stream, or a backend that does not know it).
  bool knowsLength = true;

 private:
  void trace(const std::string& s) {
    if (traceSink) traceSink(s);
  }
  // Reports the waiting play command's end as `value` from the loop, not from this call.
  void endPending(MediaNotifyValue value);
  void cancelPlay();

  VirtualClock& clock_;
  int playMs_;
  int videoWidth_;
  int videoHeight_;
  std::string file_;
  bool isVideo_ = false;
  VideoPanel* display_ = nullptr;
  Rect displayRect_;
  std::uint64_t pending_ = 0;  // the scheduled end of a play given with notify
  std::uint64_t stopAt_ = 0;   // the scheduled end of a play given without notify
  bool framed_ = false;        // the play command's first picture has come
  bool endless_ = false;       // a play given with notify whose end never comes (fault)
  std::uint64_t firstFrameAt_ = 0;
  std::int64_t playStart_ = -1;  // when the current play command began; -1 when none
};

}  // namespace show
