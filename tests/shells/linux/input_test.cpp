// The Qt input filter's translation into the exit rules' messages: keys and system keys,
// the releases X11 inserts into a held key's repeats, mouse buttons, and events that pass
// through a widget on their way to its window (counted once, at the window).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "shells/linux/QtInput.h"

namespace show {
namespace {

bool ensureApp() {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

struct KeyCase {
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat;
  std::optional<InputKind> kind;  // nullopt: no message
  int virtualKey;
};

TEST(QtInput, KeysTranslateAsTheExitRulesExpect) {
  ASSERT_TRUE(ensureApp());
  QWindow window;
  const KeyCase cases[] = {
      {QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, false, InputKind::KeyDown, 'A'},
      {QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, false, InputKind::KeyUp, 'A'},
      {QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, true, InputKind::KeyDown, 0x71},  // a repeat
      {QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, true, std::nullopt, 0},         // between repeats
      {QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, false, InputKind::KeyUp, 0x71},
      {QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, false, InputKind::KeyDown, 0x1B},
      {QEvent::KeyPress, Qt::Key_X, Qt::AltModifier, false, InputKind::SysKeyDown, 'X'},
      {QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier, false, InputKind::SysKeyUp, 0x79},
  };
  for (const KeyCase& c : cases) {
    QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
    const auto m = translateEvent(&window, &event);
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.type == QEvent::KeyPress ? " press" : " release")
                                    << (c.autoRepeat ? " repeat" : ""));
    ASSERT_EQ(m.has_value(), c.kind.has_value());
    if (!m) continue;
    EXPECT_EQ(m->kind, *c.kind);
    EXPECT_EQ(m->key, c.virtualKey);
  }
}

TEST(QtInput, MouseButtonsAtTheWindowOnly) {
  ASSERT_TRUE(ensureApp());
  QWindow window;
  QWidget widget;
  const QPointF at(5, 5);
  QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  const auto m = translateEvent(&window, &right);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, InputKind::RightButtonDown);
  EXPECT_FALSE(translateEvent(&widget, &right)) << "the same event on its way through a widget";
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  EXPECT_FALSE(translateEvent(&window, &release));
}

}  // namespace
}  // namespace show
