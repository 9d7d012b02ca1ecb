// The media device MPlay of the Qt shell: QMediaPlayer with an audio output for melodies,
// and a QVideoWidget inside the panel PanelDisplay for video items. The backend is Qt's
// FFmpeg one unless QT_MEDIA_BACKEND says otherwise (see main), so AVI, MPEG, MP3, WAV and
// whatever else FFmpeg reads play without further system plugins.
//
// Notifications: end of media -> Successful; a new play command over a waiting one ->
// Superseded; close over a waiting one -> Aborted; an error -> Failure. Each is delivered
// from the event loop, never inside the call that caused it. The first picture is reported
// as a play command starts: the video widget gets no frames while its panel is hidden. Without a sound device
// the audio output fails on its own and the player still reaches the end of the file (or reports Failure), so
// the playlist never waits for ever: with no audio device at all, a sound file is not played but ends after
// its duration.
//
// The player, its audio output (and the query for a sound device) and the video widget cost
// more than the show's first picture, so they are made on first use. A shell that wants its
// first picture on the screen before any of them calls holdUntilReady(): a melody asked for
// until ready() is opened and played then; a video (it needs its size at once) is not held.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/MediaPlayer.h"

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

namespace show {

// PanelDisplay: a black child of the main window holding the video widget.
class QtVideoPanel final : public QWidget, public VideoPanel {
 public:
  explicit QtVideoPanel(QWidget* parent);
  void setBounds(const Rect& bounds) override;
  [[nodiscard]] Rect bounds() const override;
  void setVisible(bool visible) override { QWidget::setVisible(visible); }
  [[nodiscard]] bool visible() const override { return isVisible(); }
  void setEnabled(bool enabled) override;
  // The video widget, made on the first call.
  [[nodiscard]] QVideoWidget* video();
  // A rectangle in the show's device pixels as this widget's logical coordinates.
  [[nodiscard]] QRect toLogical(const Rect& r) const;
  // Where the video goes inside the panel, in the show's device pixels.
  void setVideoRect(const Rect& r);
  // Until a clip's first picture has come the panel is shown as one pixel in its corner:
  // the video widget gets pictures only while it is on the screen, and the screen keeps
  // the show's last picture meanwhile. unpark() gives it its place back.
  void park();
  void unpark();
  [[nodiscard]] bool parked() const { return parked_; }

 private:
  QVideoWidget* video_ = nullptr;
  bool parked_ = false;
  Rect videoRect_;
  bool inputEnabled_ = true;
  Rect bounds_;  // as the show set it, in device pixels
};

// The media backend's own notes (hardware decoders it probes for and does not find, codec
// details) kept off standard error from the first media object made on; for debugging,
// leave them on.
void quietMediaBackend();

class QtMediaPlayer final : public MediaPlayer {
 public:
  QtMediaPlayer();
  ~QtMediaPlayer() override;

  Status open(const std::string& file) override;
  void close() override;
  Status play(bool notify) override;
  [[nodiscard]] std::int64_t lengthMs() override;
  [[nodiscard]] std::int64_t positionMs() override;
  [[nodiscard]] std::string fileName() const override { return file_; }
  [[nodiscard]] Rect displayRect() override;
  void setDisplay(VideoPanel* panel) override;
  void setDisplayRect(const Rect& rect) override;
  [[nodiscard]] bool currentPicture(Bitmap32& out) override;

  // How long open() waits for the file to be read far enough to know its picture size.
  int openTimeoutMs = 3000;

  // From now until ready(), open() and play() only note the file (see above).
  void holdUntilReady() { held_ = true; }
  // Makes the player and carries out what was held; a held file that cannot be opened ends
  // its play command with Failure.
  void ready();

 private:
  QMediaPlayer& player();
  Status load();
  void startPlaying();
  void releaseHeld();
  void notifyLater(MediaNotifyValue value);
  void ended(MediaNotifyValue value);
  void firstFrameLater();
  void awaitFirstFrame();
  void releaseParkedPanel();

  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
  std::string file_;
  QtVideoPanel* panel_ = nullptr;
  QTimer silentEnd_;       // the end of a sound played without a sound device
  bool waiting_ = false;   // a play command with notify has not been reported yet
  bool held_ = false;      // until ready(): open and play are only noted
  bool heldOpen_ = false;  // file_ is noted, not yet given to the player
  bool heldPlay_ = false;
  unsigned plays_ = 0;  // changes with every play and close: a late report is known
  QMetaObject::Connection frameWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace show
