/*
 * Turns Qt input events into the portable messages that a handler receives. An event filter on the
 * application object sees each event before its receiver does, passes it to a stateless
 * translation step, and calls the handler synchronously when a message results. Key events take
 * one more step, a lookup from Qt key codes to virtual-key numbers. Events without a translation
 * go on to their receiver with no call.
 */
#include "shells/linux/QtInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace show {

int virtualKeyOf(int key) {
  // The three ranges rely on Qt numbering these keys consecutively: Key_C gives 0x41 + 2 = 0x43,
  // Key_F10 gives 0x70 + 9 = 0x79.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab, so both codes share one number.
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Print:
      return 0x2C;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return 0x5B;
    case Qt::Key_Super_R:
      return 0x5C;
    case Qt::Key_Menu:
      return 0x5D;
    case Qt::Key_NumLock:
      return 0x90;
    case Qt::Key_ScrollLock:
      return 0x91;
    // Qt names a key by its symbol, so Shift+1 on a US layout arrives as Key_Exclam and yields 0.
    default:
      return 0;
  }
}

std::optional<InputMessage> translateEvent(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  // Must come before the window test: its receiver is the application object, which is no window.
  if (type == QEvent::ApplicationDeactivate) return InputMessage{InputKind::ActivateApp, 0, 0, 0};
  if (!receiver || !receiver->isWindowType()) return std::nullopt;
  switch (type) {
    case QEvent::MouseMove: {
      const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      return InputMessage{InputKind::MouseMove, 0, p.x(), p.y()};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // Button messages carry 0, 0 instead of a position.
      switch (static_cast<QMouseEvent*>(event)->button()) {
        case Qt::LeftButton:
          return InputMessage{InputKind::LeftButtonDown, 0, 0, 0};
        case Qt::RightButton:
          return InputMessage{InputKind::RightButtonDown, 0, 0, 0};
        case Qt::MiddleButton:
          return InputMessage{InputKind::MiddleButtonDown, 0, 0, 0};
        default:
          return std::nullopt;
      }
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool down = type == QEvent::KeyPress;
      // X11 repeats a held key as release-press pairs; the key is still down, and a held
      // key repeats as presses alone, so the release that only belongs to a repeat is none.
      if (!down && key->isAutoRepeat()) return std::nullopt;
      // Keys pressed with Alt, Alt itself and F10 are the system keys of the exit rules.
      const bool system =
          (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt || key->key() == Qt::Key_F10;
      // Alt is read afresh from each event: F4 pressed with Alt but released after it gives
      // SysKeyDown, then KeyUp.
      const InputKind kind = system ? (down ? InputKind::SysKeyDown : InputKind::SysKeyUp)
                                    : (down ? InputKind::KeyDown : InputKind::KeyUp);
      // A key without a number still produces a message, with key 0.
      return InputMessage{kind, virtualKeyOf(key->key()), 0, 0};
    }
    default:
      return std::nullopt;
  }
}

QtInputFilter::QtInputFilter(Handler handler) : handler_(std::move(handler)) {
  // The application object must already exist.
  QCoreApplication::instance()->installEventFilter(this);
}

QtInputFilter::~QtInputFilter() {
  // The application may be gone by now, hence the test.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool QtInputFilter::eventFilter(QObject* receiver, QEvent* event) {
  if (auto message = translateEvent(receiver, event)) handler_(*message);
  return false;
}

}  // namespace show
