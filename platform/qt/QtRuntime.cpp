#include "platform/qt/QtRuntime.h"

#include <QGuiApplication>
#include <mutex>

namespace show {

bool ensureQtGui() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    // The platform is chosen by argument, not by QT_QPA_PLATFORM, so a display in the
    // environment is never opened by a command-line tool. Qt keeps references to argc and
    // argv for the application's life, hence the statics.
    static int argc = 3;
    static char arg0[] = "show", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    // Deliberately never deleted: Qt's own global objects may outlive any destructor we
    // could run at exit, and the pointer keeps it reachable for the leak checker.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  });
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace show
