// The media device of the main window (MPlay): it plays the melodies and the video items,
// one file at a time, and reports the end of a play command through a notification. A
// video plays inside a panel of the main window (PanelDisplay). Windows uses the media
// control interface; Linux uses the toolkit's media player; the headless platform
// "plays" for a simulated duration. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "graphics/Bitmap32.h"
#include "graphics/Rect.h"
#include "base/Result.h"

namespace show {

// How a play command given with notification ended: played to its end, replaced by
// another play command, stopped by a close, or failed on the way.
enum class MediaNotifyValue { Successful, Superseded, Aborted, Failure };

// The panel a video plays in: a black child window of the main window, normally hidden.
class VideoPanel {
 public:
  virtual ~VideoPanel() = default;
  // Position and size in the main window's client coordinates (= screen coordinates).
  virtual void setBounds(const Rect& bounds) = 0;
  [[nodiscard]] virtual Rect bounds() const = 0;
  virtual void setVisible(bool visible) = 0;
  [[nodiscard]] virtual bool visible() const = 0;
  // A disabled panel takes no input, so a click on the video reaches the exit rules.
  virtual void setEnabled(bool enabled) = 0;
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  // Runs on the main thread, from the message loop (never inside the call that caused it),
  // when a play command given with notify ends.
  std::function<void(MediaNotifyValue)> onNotify;
  // Runs on the main thread, from the message loop, once per play command, when the clip's
  // first picture reaches the display (for a file without pictures: when it starts to play).
  // A device that cannot tell reports it as soon as the play command has started.
  std::function<void()> onFirstFrame;

  // Opens `file` (closing what was open first, as close() does). Fails when the file is
  // missing or no player for its kind exists.
  virtual Status open(const std::string& file) = 0;
  // Closes the open file. A play command still waiting for its notification is reported
  // as Aborted. Closing with nothing open does nothing.
  virtual void close() = 0;
  // Plays the open file from its start. With notify the end is reported through OnNotify;
  // a play command still waiting for its notification is reported as Superseded first.
  // Fails when nothing is open.
  virtual Status play(bool notify) = 0;
  // The open file's length and the play position, in milliseconds; -1 when the device
  // cannot tell (or nothing is open). The show uses them to give up on a clip that no longer
  // moves or runs far past its length, whatever the device itself does.
  [[nodiscard]] virtual std::int64_t lengthMs() = 0;
  [[nodiscard]] virtual std::int64_t positionMs() = 0;
  // The file now open; empty when none.
  [[nodiscard]] virtual std::string fileName() const = 0;

  // The native display rectangle of the open video, (0, 0, width, height); empty for a
  // file without pictures.
  [[nodiscard]] virtual Rect displayRect() = 0;
  // Where the pictures go: a panel (nullptr detaches the display), and the rectangle of
  // that panel's client area the video is scaled into.
  virtual void setDisplay(VideoPanel* panel) = 0;
  virtual void setDisplayRect(const Rect& rect) = 0;
  // The picture the open clip shows now, at any size (the show scales it to the panel), so
  // the screen can keep it once the clip is closed. False when there is none: no pictures,
  // none shown yet, or the device cannot give it.
  [[nodiscard]] virtual bool currentPicture(Bitmap32& out) = 0;
};

}  // namespace show
