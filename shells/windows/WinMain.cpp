// The Windows saver.scr: the portable start (app/SaverApp.h) on the Windows shell, and the
// message loop that shows every queued message to the exit rules before it is dispatched.
// The show is read from the end of this executable itself.
//
// Command line (as the system sends it): /s full screen; /p HWND preview in that window;
// /c or /c:HWND configuration; /a HWND change of the password; none: configuration.
// The options of a show are kept under HKEY_CURRENT_USER\Software\Pavonetrix\<Title>.
//
// $SHOW_PACING_LOG names a file that receives, for the pacing measurement (win32/pacing),
// "first-picture MS" (program start to the first picture painted on the screen) and one
// "transition EFFECT FRAMES MS" line per transition (real duration from its start to the
// slide being complete), as the Linux saver writes them.
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SaverApp.h"
#include "app/ScreenSaver.h"
#include "package/ShowPackage.h"
#include "platform/TempFolder.h"
#include "shells/windows/Win32PanelDialog.h"
#include "shells/windows/Win32SaverShell.h"
#include "transitions/TransitionEngine.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

std::string narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// This program's own file: the show is appended to it.
fs::path selfPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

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

const auto g_start = std::chrono::steady_clock::now();

class PacingLog {
 public:
  PacingLog() {
    if (const char* path = std::getenv("SHOW_PACING_LOG"); path && *path) out_.open(path, std::ios::app);
  }
  [[nodiscard]] bool on() const { return out_.is_open(); }
  void firstPicture() {
    if (!on() || firstDone_) return;
    firstDone_ = true;
    out_ << "first-picture " << since(g_start) << std::endl;
  }
  void transitionStarted() {
    transitionStart_ = std::chrono::steady_clock::now();
    inTransition_ = true;
  }
  void slideShown(int effect, int frames) {
    if (!on() || !inTransition_) return;
    inTransition_ = false;
    out_ << "transition " << effect << " " << frames << " " << since(transitionStart_) << std::endl;
  }

 private:
  static double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  }
  std::ofstream out_;
  bool firstDone_ = false;
  bool inTransition_ = false;
  std::chrono::steady_clock::time_point transitionStart_;
};

void messageLoop(Win32SaverShell& shell) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Every queued message passes the exit rules before it is dispatched.
    shell.filterMessage(msg);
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
  const fs::path self = selfPath();
  const std::vector<std::string> args = arguments();
  auto folder = getTempFolder();
  if (!folder) {
    std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, folder.error().c_str());
    MessageBoxA(nullptr, kLoaderFailureMessage, "Screen Saver", MB_OK | MB_ICONERROR);
    return 1;
  }
  Win32SaverShell shell;
  const std::string first = args.empty() ? "" : args[0];
  switch (modeLetterOf(first)) {
    case 'S':
    case 'P':
    case 'A':
      break;
    default: {
      // "/c", "/c:HWND" (the display settings' window owns the panel) and no argument.
      TransitionEngine engine(shell.mainThread(), shell.clock());
      return runConfigurationBox({self, folder.value(), engine, shell.settingsStore(), shell.opener()},
                                 configOwnerFromArgument(first));
    }
  }
  PacingLog pacing;
  SaverApp app(shell, self, folder.value(), args);
  shell.window().onClose = [&app] { app.onWindowClosing(); };
  if (pacing.on())
    app.onShowLoaded = [&](SlideShow& player) {
      shell.onPainted = [&] { pacing.firstPicture(); };
      player.traceSink = [&](const std::string& line) {
        if (line.rfind("transition ", 0) == 0) pacing.transitionStarted();
      };
      player.onSlideShown = [&] {
        pacing.slideShown(app.engine().lastEffectId(), app.engine().lastFrameCount());
      };
    };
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
