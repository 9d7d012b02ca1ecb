// The Windows saver.scr: the portable start (app/SaverApp.h) on the Windows shell, and the
// message loop that shows every queued message to the exit rules before it is dispatched.
// The show is read from the end of this executable itself.
//
// Command line (as the system sends it): /s full screen; /p HWND preview in that window;
// /c or /c:HWND configuration; /a HWND change of the password; none: configuration.
// The options of a show are kept under HKEY_CURRENT_USER\Software\Pavonetrix\<Title>.
// The pacing log ($SHOW_PACING_LOG, win32/pacing) is the start's (app/PacingLog.h).
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SaverApp.h"
#include "app/ScreenSaver.h"
#include "package/ShowPackage.h"
#include "platform/TempFolder.h"
#include "platform/win32/Win32Self.h"
#include "platform/win32/Win32Text.h"
#include "shells/windows/Win32PanelDialog.h"
#include "shells/windows/Win32SaverShell.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

// The arguments after the program's name. "/c:1234" stays one argument (the mode letter
// reads only its first letter); "/p 1234" is two.
std::vector<std::string> arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

void messageLoop(Win32SaverShell& shell) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Every queued message passes the exit rules before it is dispatched.
    shell.filterMessage(msg);
    if (shell.dialogMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The transition worker paces its frames with 1 ms sleeps; the system's default timer
// period (15.6 ms) would make every one of them a tick long.
struct TimerPeriod {
  TimerPeriod() { timeBeginPeriod(1); }
  ~TimerPeriod() { timeEndPeriod(1); }
};

int run() {
  const TimerPeriod period;
  // The show is appended to this program's own file.
  const fs::path self = selfPath();
  const std::vector<std::string> args = arguments();
  auto folder = getTempFolder();
  if (!folder) {
    std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, folder.error().c_str());
    MessageBoxA(nullptr, kLoaderFailureMessage, "Screen Saver", MB_OK | MB_ICONERROR);
    return 1;
  }
  Win32SaverShell shell;
  // "/c:HWND" names the display settings' window, which owns the configuration panel.
  shell.setConfigOwner(configOwnerFromArgument(args.empty() ? "" : args[0]));
  SaverApp app(shell, self, folder.value(), args);
  shell.window().onClose = [&app] { app.onWindowClosing(); };
  if (app.start()) messageLoop(shell);
  if (!app.closed()) app.onWindowClosing();
  shell.window().onClose = nullptr;
  shell.onPainted = nullptr;
  return app.exitCode();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  try {
    return run();
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "Screen Saver", MB_OK | MB_ICONERROR);
    return 1;
  }
}
