// The application-wide message filter of the Qt shell: every input event Qt takes from the
// display passes here once, is translated into the portable WindowMessage the exit filter
// (DeactivateScrSaver) reads, and goes on to its widget unchanged (the filter never eats an
// event).
//
// Translation (message codes and key numbers as the exit rules name them):
//   mouse move            -> 0x0200, lParam = x | y << 16 (screen coordinates, 16 bits each)
//   left/right/middle down-> 0x0201 / 0x0204 / 0x0207
//   key press / release   -> 0x0100 / 0x0101, or 0x0104 / 0x0105 with Alt held and for F10;
//                            wParam = the key's virtual-key number (kVk*)
//   application loses the active window -> 0x001C (activate-app, wParam 0)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QObject>

#include "platform/Host.h"

class QEvent;

namespace show {

inline constexpr std::uint32_t kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmSysKeyDown = 0x0104,
                               kWmSysKeyUp = 0x0105, kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201,
                               kWmRButtonDown = 0x0204, kWmMButtonDown = 0x0207, kWmActivateApp = 0x001C;
inline constexpr std::uint64_t kVkEscape = 0x1B, kVkF1 = 0x70, kVkF2 = 0x71;

// The virtual-key number of a Qt key (Qt::Key); 0 for keys without one.
[[nodiscard]] std::uint64_t VirtualKeyOf(int qtKey);

// The message for one Qt event, or nullopt when the event is no input the filter reads.
// Only events addressed to a top-level QWindow (or the application) translate, so an event
// that Qt passes on from a widget to its parents is counted once.
[[nodiscard]] std::optional<WindowMessage> TranslateEvent(QObject* receiver, QEvent* event);

class QtInputFilter final : public QObject {
 public:
  using Handler = std::function<void(const WindowMessage&)>;
  // Installs itself on the application; removed when destroyed.
  explicit QtInputFilter(Handler handler);
  ~QtInputFilter() override;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  Handler handler_;
};

}  // namespace show
