// The media device and video panel of the Windows shell, on the media control interface
// (winmm's MCI). A file is opened by its extension's MCI device (waveaudio, sequencer,
// avivideo, mpegvideo ...), played with MCI_NOTIFY, and its MM_MCINOTIFY becomes the
// player's notify value: successful, superseded, aborted or failure.
//
// Each play command with notify gets a fresh message-only window as its callback, so a
// late notification of an earlier command (MCI reuses device ids) can never be taken for
// the current one. The superseded and aborted reports the interface promises for our own
// close and play are posted by this class itself, in the order the calls were made. The
// interface has no word for a clip's first picture: a play command with pictures polls the
// position until it moves past the start (the picture is then drawn), one without reports
// it at once. Every
// call returns at once or fails: a file no installed device plays (or a machine without
// a sound device) fails in open() or play(), and the player goes on without it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/MediaPlayer.h"

namespace show {

class Win32VideoPanel final : public VideoPanel {
 public:
  explicit Win32VideoPanel(HWND parent);
  ~Win32VideoPanel() override;
  Win32VideoPanel(const Win32VideoPanel&) = delete;
  Win32VideoPanel& operator=(const Win32VideoPanel&) = delete;

  void setBounds(const Rect& bounds) override;
  [[nodiscard]] Rect bounds() const override { return bounds_; }
  void setVisible(bool visible) override;
  [[nodiscard]] bool visible() const override { return visible_; }
  void setEnabled(bool enabled) override;

  [[nodiscard]] HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  Rect bounds_;
  bool visible_ = false;
};

class Win32MediaPlayer final : public MediaPlayer {
 public:
  // Must be made on the main thread; notifications arrive through its message loop.
  Win32MediaPlayer();
  ~Win32MediaPlayer() override;
  Win32MediaPlayer(const Win32MediaPlayer&) = delete;
  Win32MediaPlayer& operator=(const Win32MediaPlayer&) = delete;

  Status open(const std::string& file) override;
  void close() override;
  Status play(bool notify) override;
  [[nodiscard]] std::int64_t lengthMs() override;
  [[nodiscard]] std::int64_t positionMs() override;
  [[nodiscard]] std::string fileName() const override { return file_; }
  [[nodiscard]] Rect displayRect() override;
  void setDisplay(VideoPanel* panel) override;
  void setDisplayRect(const Rect& rect) override;
  // What the panel shows on the screen now (the device has no frame of its own to give).
  [[nodiscard]] bool currentPicture(Bitmap32& out) override;

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Reports `value` for the waiting play command from the message loop.
  void postNotify(MediaNotifyValue value);
  // The waiting command's callback window goes; its late messages go with it.
  void retireCallback();
  [[nodiscard]] bool hasVideo() const;
  [[nodiscard]] std::int64_t status(DWORD item) const;
  void stopFrameWatch();

  HWND window_ = nullptr;    // receives the reports this class posts itself
  HWND callback_ = nullptr;  // MCI's callback window of the waiting play command
  unsigned device_ = 0;      // the open MCI device; 0 when none
  std::string file_;
  HWND display_ = nullptr;
  bool waiting_ = false;  // a play command with notify has not been reported yet
  bool inMs_ = false;     // the device counts in milliseconds
  bool frameAwaited_ = false;
  WPARAM plays_ = 0;  // counts play commands, so a late first-picture report is known
};

}  // namespace show
