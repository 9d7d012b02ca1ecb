// The application-wide message filter of the Qt shell: every input event Qt takes from the
// display passes here once, is translated into the portable InputMessage the exit filter
// (onInput, player/Exit.h) reads, and goes on to its widget unchanged (the
// filter never eats an event).
//
// Translation:
//   mouse move             -> MouseMove at the pointer's screen position
//   left/right/middle down -> LeftButtonDown / RightButtonDown / MiddleButtonDown
//   key press / release    -> KeyDown / KeyUp, or SysKeyDown / SysKeyUp with Alt held and
//                             for F10; key = the virtual-key number (letters and digits
//                             as their characters, Escape 0x1B, F1 0x70 ...)
//   a held key's repeats   -> KeyDown (SysKeyDown) again; the releases X11 puts between
//                             the repeats are dropped, so KeyUp means the key went up
//   the application loses the active window -> ActivateApp
#pragma once

#include <functional>
#include <optional>

#include <QObject>

#include "platform/Input.h"

class QEvent;

namespace show {

// The virtual-key number of a Qt key (Qt::Key); 0 for keys without one.
[[nodiscard]] int virtualKeyOf(int qtKey);

// The message for one Qt event, or nullopt when the event is no input the filter reads.
// Only events addressed to a top-level QWindow (or the application) translate, so an event
// that Qt passes on from a widget to its parents is counted once.
[[nodiscard]] std::optional<InputMessage> translateEvent(QObject* receiver, QEvent* event);

class QtInputFilter final : public QObject {
 public:
  using Handler = std::function<void(const InputMessage&)>;
  // Installs itself on the application; removed when destroyed.
  explicit QtInputFilter(Handler handler);
  ~QtInputFilter() override;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  Handler handler_;
};

}  // namespace show
