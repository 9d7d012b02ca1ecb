// A display control of the Qt shell (Image32, MirrorImage, ImgPreviewTrans): a widget that
// shows its Bitmap32 mirror. flush() asks Qt to repaint that rectangle; the repaint copies
// from the mirror, so the screen shows what the mirror holds at paint time. When the widget
// is not the bitmap's size (a preview, or a foreign window that was resized) the mirror is
// scaled to the widget. On a scaled screen (device pixel ratio above 1) a mirror of the
// widget's size in device pixels is shown one to one, so every composed pixel stays sharp.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/Surface.h"

namespace show {

class QtSurface final : public QWidget, public Surface {
 public:
  explicit QtSurface(QWidget* parent = nullptr);

  Bitmap32& bitmap() override { return bitmap_; }
  void flush(const Rect& rect) override;

  // Repaints now instead of at the next pass of the event loop (for tests and the first
  // picture, whose time to the screen is measured).
  bool immediate = false;
  // Called after each repaint of the widget (the time-to-first-picture measurement).
  std::function<void()> onPainted;
  // The widget's size in device pixels: the mirror size that shows without scaling.
  [[nodiscard]] QSize deviceSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paint(QPaintEvent* event);
  Bitmap32 bitmap_;
};

}  // namespace show
