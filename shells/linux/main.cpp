// The Linux player a show is built on: the Qt desktop shell around the portable core.
//
// Command line (the first argument decides, as for any screensaver):
//   /s, -s            the show, full screen on the primary monitor (mirror on every other)
//   /p ID             preview: a 152 x 112 child of X window ID (decimal or 0x hex) showing
//                     the show's preview picture; ends when that window goes away
//   /c, /c:ID, none   the configuration panel
//   /a                password change (the session locker owns passwords: ends at once)
// xscreensaver's hack protocol:
//   -root, --root               draw into $XSCREENSAVER_WINDOW, else the root window
//   -window-id ID, --window-id ID   draw into window ID (hex or decimal)
// In that mode the daemon owns input and locking: the show draws into the window, follows
// its size, and on SIGTERM stops cleanly (media closed, temporary folder removed).
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "app/HackOptions.h"
#include "app/SaverApp.h"
#include "app/ScreenSaver.h"
#include "package/ShowPackage.h"
#include "platform/SystemMemory.h"
#include "platform/TempFolder.h"
#include "platform/posix/SettingsFile.h"
#include "platform/posix/SoundLock.h"
#include "shells/linux/DisplayCheck.h"
#include "shells/linux/QtHost.h"
#include "shells/linux/QtSaverShell.h"
#include "shells/linux/RunEnvironment.h"
#include "shells/linux/StderrFilter.h"
#include "shells/linux/TerminationGuard.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

// A window id as xscreensaver and the display settings write it: decimal, or hex with 0x.
std::optional<WindowHandle> parseXWindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno || !end || *end || v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<WindowHandle>(v);
}

struct CommandLine {
  std::vector<std::string> screensaverArgs;  // what ScreenSaverHost reads
  std::optional<WindowHandle> hackWindow;    // xscreensaver: the window to draw into
  bool hack = false;
  std::string error;
  SettingsValues overrides;  // the option flags, over the stored options for this run
};

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-root" || a == "--root") {
      cl.hack = true;
      const char* env = std::getenv("XSCREENSAVER_WINDOW");
      cl.hackWindow = env ? parseXWindowId(env) : std::nullopt;
      if (!cl.hackWindow) cl.hackWindow = 0;  // 0: the root window, found at start
    } else if (a == "-window-id" || a == "--window-id") {
      cl.hack = true;
      cl.hackWindow = i + 1 < args.size() ? parseXWindowId(args[++i]) : std::nullopt;
      if (!cl.hackWindow) cl.error = "saver: --window-id needs a window id (decimal or 0x hex)";
    }
  }
  if (cl.hack) {
    cl.screensaverArgs = {"/s"};
  } else {
    cl.screensaverArgs = args;
    // The preview's window id may be written in hex; the host component reads decimal.
    if (args.size() > 1 && modeLetterOf(args[0]) == 'P')
      if (auto id = parseXWindowId(args[1])) cl.screensaverArgs[1] = std::to_string(*id);
  }
  return cl;
}

// After the two usage lines, which name the program as it was started.
const char kUsage[] =
    "\n"
    "A show made with showtool pack: this player followed by its pictures.\n"
    "\n"
    "  /s              the show, full screen (a key, a click or a mouse move ends it)\n"
    "  /c              the options panel; the options are kept per show in\n"
    "                  $XDG_CONFIG_HOME/Pavonetrix/\n"
    "  /p ID           the preview, drawn into X window ID (decimal or 0x hex)\n"
    "  /a              password change (none on Linux: ends at once)\n"
    "  -root           draw into $XSCREENSAVER_WINDOW, else the root window (X11)\n"
    "  -window-id ID   draw into X window ID\n"
    "\n"
    "Options, for this run only, over what the panel stored (one dash or two):\n"
    "  --seconds N                    each picture's time, 1..60\n"
    "  --speed N                      the transitions' speed, 1..10\n"
    "  --order sequential|random|mixed\n"
    "  --effects all|N,N,...          the transition effects, numbers 1..116\n"
    "  --size fit|stretch|center|random\n"
    "  --mute, --no-mute              the melodies\n"
    "  --loop, --no-loop              start again after the last item\n"
    "  --blurred-fill, --no-blurred-fill   a blurred copy around a picture\n"
    "  --pan-zoom, --no-pan-zoom      pictures move slowly while they show\n"
    "  --pan-zoom-largest N           their largest zoom, 100..150 percent\n"
    "  --pan-zoom-speed N             how far they travel, 1..10\n"
    "  --folder DIR                   follow DIR's pictures and clips (repeatable;\n"
    "                                 replaces the folders the panel stored)\n"
    "  --verbose                      also the toolkit's and the media backend's messages\n"
    "  --help                         this text\n";

// Drawing into another program's window (xscreensaver's, the preview's) takes an X
// server; Wayland has no such windows. The reason, or "" when the run can go ahead.
std::string needsXProblem(const CommandLine& cl, const std::string& platform) {
  const bool wayland = platform.rfind("wayland", 0) == 0;
  if (!wayland) return {};
  if (cl.hack)
    return "-root and -window-id draw into an X window (xscreensaver runs on X11 only), and the show runs "
           "on Wayland without X here; /s shows it full screen";
  if (!cl.screensaverArgs.empty() && modeLetterOf(cl.screensaverArgs[0]) == 'P')
    return "/p draws the preview into an X window, and the show runs on Wayland without X here; /s shows it "
           "full screen";
  return {};
}

// SIGTERM and SIGINT become a message on the GUI thread, which closes the show in order.
int g_signalPipe[2] = {-1, -1};
void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
  TerminationGuard::signalled();
}

// How long the GUI thread has to end the run in order after a signal before the guard
// ends it (the whole must stay well under the half second a session manager allows).
constexpr std::chrono::milliseconds kSignalGrace{200};

WindowHandle rootWindow() {
  // The X root window of the default screen: what -root draws on without xscreensaver.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return 0;
  xcb_connection_t* c = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  return it.rem ? static_cast<WindowHandle>(it.data->root) : 0;
}

// The toolkit's and the media backend's notes (codec lists, sound server and runtime folder
// warnings) are for whoever debugs them: shown only with --verbose.
void quietToolkit() {
  setenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false", 0);
  quietMediaBackend();
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
}

// One run: the Qt shell, and the portable start on it. The shell outlives the start.
int run(const fs::path& self, CommandLine cl, const fs::path& soundLockFile) {
  auto folder = getTempFolder();
  if (!folder) {
    std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, folder.error().c_str());
    return 1;
  }
  TerminationGuard::setTempFolder(folder.value());
  // One copy per monitor: only the one holding the sound lock plays the melodies.
  std::optional<SoundLock> sound;
  if (cl.hack && !(sound.emplace(soundLockFile)).plays()) cl.overrides["Mute"] = SettingsValue::intValue(1);
  SettingsFile stored(defaultSettingsFolder());
  OverriddenSettings store(stored, cl.overrides);
  QtSaverShell shell(&store);
  // A box needs a user to close it; xscreensaver's hacks have none, nor do scripted runs.
  shell.quietFailures = cl.hack || std::getenv("SHOW_NO_MESSAGE_BOX");
  SaverOptions options;
  options.hosted = cl.hack;
  if (cl.hack) {
    WindowHandle target = *cl.hackWindow;
    if (target == 0) target = rootWindow();
    shell.window().embedFilling(target);
    options.parentWatchMs = 250;
  }
  SaverApp app(shell, self, folder.value(), cl.screensaverArgs, options);
  shell.window().onClose = [&app] {
    app.onWindowClosing();
    return true;
  };
  app.onShowLoaded = [&](SlideShow&) {
    shell.image32Widget().immediate = true;  // the first picture goes to the screen at once
  };
  const bool loop = app.start();
  shell.image32Widget().immediate = false;
  if (loop) {
    if (app.saverActive() && !app.previewActive() && !cl.hack)
      std::fprintf(stderr, "saver: the show is running; a key press, a click or moving the mouse ends it\n");
    QApplication::exec();
  }
  if (!app.closed()) app.onWindowClosing();
  shell.window().onClose = nullptr;
  TerminationGuard::finished();
  if (app.exitCode() == kExitNoPreviewWindow)
    std::fprintf(stderr, "saver: a preview needs the id of the window to draw into (/p ID)\n");
  return app.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures and frames go back to the system when freed, so memory follows the picture
  // cache's budget over a long show (as the benchmarks that measure it run).
  returnLargeBlocksToSystem();
  auto options = parseHackOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "saver: %s\n", options.error().c_str());
    return 2;
  }
  if (options->help) {
    std::printf(
        "usage: %s [/s | /c | /p ID | /a]   (no argument: /c)\n"
        "       %s -root | -window-id ID [OPTION ...]   (as an xscreensaver hack)\n",
        argv[0], argv[0]);
    std::fputs(kUsage, stdout);
    return 0;
  }
  CommandLine cl = parseCommandLine(options->rest);
  cl.overrides = options->overrides;
  if (!cl.error.empty()) {
    std::fprintf(stderr, "%s\n", cl.error.c_str());
    return 2;
  }
  if (!options->verbose) quietToolkit();

  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "%s\n(cannot locate the program file)\n", kLoaderFailureMessage);
    return 1;
  }
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if ((!display || !*display) && (!platform || !*platform) && !std::getenv("WAYLAND_DISPLAY")) {
    // Without a screen there is nothing to show; still say whether the show itself is sound.
    auto package = readShowPackage(self, true);
    if (!package) {
      std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, package.error().c_str());
      return 1;
    }
    std::fprintf(stderr, "saver: no display (DISPLAY is not set); \"%s\" cannot be shown here\n",
                 package.value().Title().c_str());
    return 1;
  }
  // The toolkit aborts on a window system that is not there: say so and end instead.
  DisplayChoice screen = chooseDisplay();
  if (!screen.ok) {
    std::fprintf(stderr, "saver: %s; the show cannot be shown here\n", screen.problem.c_str());
    return 1;
  }
  if (const std::string problem = needsXProblem(cl, screen.platform); !problem.empty()) {
    std::fprintf(stderr, "saver: %s\n", problem.c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", screen.platform.c_str(), 1);
  // Qt's FFmpeg media backend plays AVI, MPEG, phone clips and the usual sound files by itself.
  setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);

  // The handlers come first: starting the toolkit takes a while, and a signal in that time
  // must end the run as promptly as one later.
  const bool signalPipe = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0;
  if (signalPipe) {
    TerminationGuard::arm(kSignalGrace);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }

  if (!options->verbose) {
    // The video acceleration libraries' own notes: VA-API has a switch, VDPAU none.
    setenv("LIBVA_MESSAGING_LEVEL", "0", 0);
    filterStandardError();
  }

  // The copies of a show agree on the sound in the session's folders, not in their own.
  const fs::path soundLockFile = SoundLock::defaultFile();
  // What the toolkit and the sound client make for the run goes with the run's folder.
  if (auto folder = getTempFolder()) {
    TerminationGuard::setTempFolder(folder.value());
    keepRunPrivate(folder.value());
  }

  // Qt reads its own options from the arguments; the show's are parsed above already.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Screen Saver"));
  QApplication::setQuitOnLastWindowClosed(false);
  screen.probe.reset();

  if (signalPipe) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [&] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<QtMainWindow*>(w)) main->close();
      QCoreApplication::quit();
    });
  }
  const int status = run(self, std::move(cl), soundLockFile);
  endStandardErrorFilter();
  return status;
}
