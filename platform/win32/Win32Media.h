// The media device and video panel of the Windows shell. For now the device plays
// nothing: open() fails, so the player skips melodies and video items as it does for a
// file no player exists for. The media control interface (MCI with MM_MCINOTIFY) is the
// next step; the panel is already a real black child window so the player can place it.
#pragma once

#include <windows.h>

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
  Status open(const std::string& file) override;
  void close() override {}
  Status play(bool notify) override;
  [[nodiscard]] std::string fileName() const override { return {}; }
  [[nodiscard]] Rect displayRect() override { return {}; }
  void setDisplay(VideoPanel*) override {}
  void setDisplayRect(const Rect&) override {}
};

}  // namespace show
