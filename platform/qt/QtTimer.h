// The slide timer of the Qt shell: a QTimer on the GUI thread behind IntervalTimer.
#pragma once

#include <QTimer>

#include "platform/Timer.h"

namespace show {

class QtIntervalTimer final : public IntervalTimer {
 public:
  QtIntervalTimer();
  void setInterval(int ms) override;
  [[nodiscard]] int interval() const override { return interval_; }
  void setEnabled(bool enabled) override;
  [[nodiscard]] bool enabled() const override { return enabled_; }
  void restartIn(int ms) override;

 private:
  void restart();

  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = false;
};

}  // namespace show
