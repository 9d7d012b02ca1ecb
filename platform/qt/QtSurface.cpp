#include "platform/qt/QtSurface.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace show {

QtSurface::QtSurface(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the mirror: no background fill before a paint, so no flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

QSize QtSurface::deviceSize() const {
  return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void QtSurface::flush(const Rect& rect) {
  QRect r(rect.left, rect.top, rect.width(), rect.height());
  const double dpr = devicePixelRatioF();
  if (dpr != 1.0 && deviceSize() == QSize(bitmap_.width(), bitmap_.height())) {
    // One mirror pixel per device pixel: the rectangle in the widget's logical units.
    r = QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
  } else if (size() != QSize(bitmap_.width(), bitmap_.height()) && !bitmap_.empty()) {
    // Scaled display: the flushed rectangle maps to a bigger or smaller one on the widget.
    const double sx = double(width()) / bitmap_.width(), sy = double(height()) / bitmap_.height();
    r = QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy).toAlignedRect();
  }
  if (immediate)
    repaint(r);
  else
    update(r);
}

void QtSurface::paintEvent(QPaintEvent* event) {
  paint(event);
  if (onPainted) onPainted();
}

void QtSurface::paint(QPaintEvent* event) {
  QPainter painter(this);
  if (bitmap_.empty()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  // The mirror's pixels are 0xAARRGGBB words, which is QImage's RGB32 layout; no copy. The
  // image is made over writable memory (it is only read) and is the one reference to it:
  // giving such an image a device pixel ratio keeps the pixels where they are, where a
  // read-only or shared one would be copied whole first, every paint.
  QImage image(reinterpret_cast<uchar*>(bitmap_.data()), bitmap_.width(), bitmap_.height(),
               bitmap_.width() * 4, QImage::Format_RGB32);
  const QSize bitmapSize(bitmap_.width(), bitmap_.height());
  const double dpr = devicePixelRatioF();
  if (dpr != 1.0 && deviceSize() == bitmapSize) {
    // A scaled screen: the mirror holds device pixels, copied one to one.
    image.setDevicePixelRatio(dpr);
    const QRectF r = event->rect();
    const QRectF source = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr)
                              .toAlignedRect()
                              .intersected(QRect(QPoint(0, 0), bitmapSize));
    painter.drawImage(QRectF(source.x() / dpr, source.y() / dpr, source.width() / dpr, source.height() / dpr),
                      image, source);
    return;
  }
  if (size() == bitmapSize) {
    const QRect r = event->rect();
    painter.drawImage(r.topLeft(), image, r);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(rect(), image);
}

}  // namespace show
