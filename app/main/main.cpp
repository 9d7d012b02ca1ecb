// The Linux player a show is built on: the Qt desktop shell around the portable core.
//
// Command line (the first argument decides, as for any screensaver):
//   /s, -s            the show, full screen on the primary monitor (mirror on the second)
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
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <chrono>
#include <fstream>
#include <xcb/xcb.h>

#include "app/ScreenSaver.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "platform/TempFolder.h"
#include "platform/headless/RealClock.h"
#include "platform/posix/SettingsFile.h"
#include "platform/qt/QtConfigPanel.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtInput.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtMedia.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/QtSurface.h"
#include "platform/qt/QtTextRenderer.h"
#include "platform/qt/QtTimer.h"
#include "player/Exit.h"
#include "player/Links.h"
#include "player/SaverMain.h"
#include "player/Wallpaper.h"
#include "transitions/TransitionEngine.h"
#include "ui/AboutWindow.h"
#include "ui/ConfigPanel.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

// A window id as xscreensaver and the display settings write it: decimal, or hex with 0x.
std::optional<WindowHandle> ParseXWindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno || !end || *end || v == 0 || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<WindowHandle>(v);
}

struct CommandLine {
  std::vector<std::string> screensaverArgs;  // what TScreenSaver reads
  std::optional<WindowHandle> hackWindow;    // xscreensaver: the window to draw into
  bool hack = false;
  std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-root" || a == "--root") {
      cl.hack = true;
      const char* env = std::getenv("XSCREENSAVER_WINDOW");
      cl.hackWindow = env ? ParseXWindowId(env) : std::nullopt;
      if (!cl.hackWindow) cl.hackWindow = 0;  // 0: the root window, found at start
    } else if (a == "-window-id" || a == "--window-id") {
      cl.hack = true;
      cl.hackWindow = i + 1 < args.size() ? ParseXWindowId(args[++i]) : std::nullopt;
      if (!cl.hackWindow) cl.error = "saver: --window-id needs a window id (decimal or 0x hex)";
    }
  }
  if (cl.hack) {
    cl.screensaverArgs = {"/s"};
  } else {
    cl.screensaverArgs = args;
    // The preview's window id may be written in hex; the host component reads decimal.
    if (args.size() > 1 && ModeLetterOf(args[0]) == 'P')
      if (auto id = ParseXWindowId(args[1])) cl.screensaverArgs[1] = std::to_string(*id);
  }
  return cl;
}

// SIGTERM and SIGINT become a message on the GUI thread, which closes the show in order.
int g_signalPipe[2] = {-1, -1};
void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

WindowHandle RootWindow() {
  // The X root window of the default screen: what -root draws on without xscreensaver.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return 0;
  xcb_connection_t* c = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  return it.rem ? static_cast<WindowHandle>(it.data->root) : 0;
}

// $SHOW_PACING_LOG names a file that receives, for the pacing measurement (bench/pacing),
// "first-picture MS" (program start to the first picture painted on the screen) and one
// "transition EFFECT FRAMES MS" line per transition (real duration from its start to the
// slide being complete).
class PacingLog {
 public:
  PacingLog() {
    if (const char* path = std::getenv("SHOW_PACING_LOG"); path && *path) out_.open(path, std::ios::app);
  }
  [[nodiscard]] bool on() const { return out_.is_open(); }
  static double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  }
  void firstPicture() {
    if (!on() || firstDone_) return;
    firstDone_ = true;
    out_ << "first-picture " << since(start) << std::endl;
  }
  void transitionStarted() { transitionStart_ = std::chrono::steady_clock::now(), inTransition_ = true; }
  void slideShown(int effect, int frames) {
    if (!on() || !inTransition_) return;
    inTransition_ = false;
    out_ << "transition " << effect << " " << frames << " " << since(transitionStart_) << std::endl;
  }
  static inline std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

 private:
  std::ofstream out_;
  bool firstDone_ = false;
  bool inTransition_ = false;
  std::chrono::steady_clock::time_point transitionStart_;
};

// Everything of one run, in the order it must be torn down (members destroyed bottom-up).
class SaverApp {
 public:
  SaverApp(const fs::path& self, CommandLine cl) : self_(self), cl_(std::move(cl)) {}

  int run();

 private:
  // --- the host component's mode events ---
  void ScreenSaverMainSaverActive() { SaverActive = true; }
  void ScreenSaverPreviewActive() {
    PreviewActive = true;
    ScreenSaverMainSaverActive();
  }
  void ScreenSaverConfigBoxActive();
  bool FormCreate();
  bool startMainSaver();
  void LoadPreviewImage();
  bool FormClose();
  void loaderFailure(const std::string& why);

  class ExitSide final : public ExitWindow {
   public:
    explicit ExitSide(SaverApp& app) : app_(app) {}
    void StopTimer() override { app_.timer_.setEnabled(false); }
    void EnableTimer() override { app_.timer_.setEnabled(true); }
    void CloseMediaAndDeleteFile() override {
      const std::string file = app_.media_->fileName();
      app_.media_->close();
      std::error_code ec;
      if (!file.empty()) fs::remove(file, ec);
    }
    void CloseMainWindow() override { app_.window_->close(); }
    void SetCurrentImageAsWallpaper() override {
      if (!app_.player_) return;
      WallpaperCommand cmd{app_.player_->Package, app_.player_->Settings, app_.desktop_, *app_.image32_,
                           &app_.text_, app_.tempFolder_};
      cmd.SetCurrentImageAsWallpaper(app_.player_->ShownPicture);
    }

   private:
    SaverApp& app_;
  };

  fs::path self_;
  CommandLine cl_;
  bool SaverActive = false;
  bool PreviewActive = false;
  bool closed_ = false;
  int exitCode_ = 0;

  QtMainThread mainThread_;
  RealClock clock_;
  QtIntervalTimer timer_;
  QtCursor cursor_;
  QtDesktop desktop_;
  QtShell shell_;
  QtPassword password_;
  QtScreenCapture capture_;
  QtTextRenderer text_;
  std::unique_ptr<SettingsFile> store_;
  fs::path tempFolder_;
  // The panel's model outlives its widgets, whose last signals may still reach it.
  std::unique_ptr<TConfigPanel> panel_;

  std::unique_ptr<QtMainWindow> window_;
  QtSurface* image32_ = nullptr;
  QtSurface* prImage_ = nullptr;
  QtVideoPanel* panelDisplay_ = nullptr;
  std::unique_ptr<QWidget> mirrorForm_;
  QtSurface* mirrorImage_ = nullptr;
  std::unique_ptr<QtMediaPlayer> media_;
  std::unique_ptr<TransitionEngine> engine_;

  QtConfigPanelView* panelView_ = nullptr;
  TAboutWindow about_;
  std::string website_;

  std::unique_ptr<TSSWindow> player_;
  ExitSide exitSide_{*this};
  std::unique_ptr<ExitRules> exit_;
  std::unique_ptr<QtInputFilter> filter_;
  std::unique_ptr<TScreenSaver> host_;
  QTimer watchParent_;
  PacingLog pacing_;
};

void SaverApp::loaderFailure(const std::string& why) {
  std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, why.c_str());
  // A box needs a user to close it; xscreensaver's hacks have none, nor do scripted runs.
  if (!cl_.hack && !std::getenv("SHOW_NO_MESSAGE_BOX"))
    QMessageBox::critical(nullptr, QStringLiteral("Screen Saver"), QString::fromLatin1(kLoaderFailureMessage));
}

int SaverApp::run() {
  if (!cl_.error.empty()) {
    std::fprintf(stderr, "%s\n", cl_.error.c_str());
    return 2;
  }
  auto folder = GetTempFolder();
  if (!folder) {
    std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, folder.error().c_str());
    return 1;
  }
  tempFolder_ = folder.value();
  store_ = std::make_unique<SettingsFile>(DefaultSettingsFolder());
  engine_ = std::make_unique<TransitionEngine>(mainThread_, clock_);
  media_ = std::make_unique<QtMediaPlayer>();

  // The main window and its display controls, as designed.
  window_ = std::make_unique<QtMainWindow>();
  image32_ = new QtSurface(window_.get());
  image32_->setProperty("fillsWindow", true);
  prImage_ = new QtSurface(window_.get());
  prImage_->setProperty("fillsWindow", true);
  prImage_->hide();
  panelDisplay_ = new QtVideoPanel(window_.get());
  panel_ = std::make_unique<TConfigPanel>();
  panelView_ = new QtConfigPanelView(*panel_, window_.get());
  window_->addPanel("Image32", image32_);
  window_->addPanel("PrImage", prImage_);
  window_->addPanel("PanelDisplay", panelDisplay_);
  window_->addPanel(panel_->CfgBox.name, panelView_->widget(panel_->CfgBox.name));
  window_->OnClose = [this] { return FormClose(); };

  host_ = std::make_unique<TScreenSaver>(HostServices{*window_, desktop_, cursor_, password_}, cl_.screensaverArgs);
  host_->ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
  host_->ConfigurationBoxPanel = panel_->CfgBox.name;
  host_->OnPreviewActive = [this](TScreenSaver&) { ScreenSaverPreviewActive(); };
  host_->OnMainSaverActive = [this](TScreenSaver&) { ScreenSaverMainSaverActive(); };
  host_->OnConfigBoxActive = [this](TScreenSaver&) { ScreenSaverConfigBoxActive(); };
  if (cl_.hack) {
    // The daemon hides the pointer, stacks its window and takes the input itself.
    host_->AutoMouseHide = false;
    host_->AutoOnTop = false;
    host_->AutoBorderLess = false;
    host_->AutoMaximize = false;
    WindowHandle target = *cl_.hackWindow;
    if (target == 0) target = RootWindow();
    window_->embedFilling(target);
  }
  host_->Loaded();
  if (!FormCreate()) return exitCode_;
  if (host_->ModeLetter() == 'A') return exitCode_;  // nothing to show; the loop would just end

  window_->present();
  if (exit_) exit_->FormShow();
  if (SaverActive && !PreviewActive && !cl_.hack)
    std::fprintf(stderr, "saver: the show is running; a key press, a click or moving the mouse ends it\n");
  QApplication::exec();
  if (!closed_) FormClose();
  return exitCode_;
}

void SaverApp::ScreenSaverConfigBoxActive() {
  // ReadData with SettingsOnly: the header, the texts and the options fill the controls.
  PlayerServices services{*engine_, *image32_, nullptr, timer_, *media_, *panelDisplay_, text_, capture_,
                          desktop_, [](const std::string& p, PictureSize s) { return readPicture(p, s); },
                          tempFolder_, store_.get()};
  player_ = std::make_unique<TSSWindow>(services, 0, 0, static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->ReadData(self_, true)) {
    loaderFailure(player_->LoadError);
    window_->terminate();
    exitCode_ = 1;
    return;
  }
  const ShowPackage& pkg = player_->Package;
  website_ = pkg.Website();
  panel_->FillFromSettings(player_->Settings);
  panel_->ApplyPackage(pkg.Header, pkg.Title(), website_);
  panel_->ConfigBoxActive(pkg.Header, pkg.Bannerlink());
  panelView_->OnAbout = [this] {
    const ShowPackage& p = player_->Package;
    QtAboutDialog dialog(about_, window_.get());
    dialog.OnLink = [this] { about_.LinkClick(shell_); };
    btnAboutClick(about_, p.Title(), p.AboutText(), website_, [&] {
      dialog.sync();
      dialog.exec();
    });
  };
  panelView_->OnWebsite = [this] { btnWebsiteClick(website_, shell_, window_->handle()); };
  panelView_->OnBanner = [this] { imgBannerClick(player_->Package.Bannerlink(), shell_); };
  panelView_->OnLink = [this] { LinkClick(shell_, window_->handle()); };
  panel_->OnCloseMainWindow = [this] { window_->close(); };
  panelView_->sync();
  // Without a banner the dialog loses the strip's height.
  window_->setClientSize(panel_->DialogSize());
  window_->centreOnScreen();
}

bool SaverApp::FormCreate() {
  if (exitCode_) return false;
  image32_->bitmap().setSize(window_->screenSize().width, window_->screenSize().height);
  image32_->bitmap().clear(0xFF000000u);
  if (SaverActive) {
    if (PreviewActive) {
      LoadPreviewImage();
      // The preview lives as long as the window it is drawn into.
      if (window_->foreignParent() != 0) {
        QObject::connect(&watchParent_, &QTimer::timeout, [this] {
          if (!ForeignWindowSize(window_->foreignParent())) window_->close();
        });
        watchParent_.start(500);
      }
      return true;
    }
    return startMainSaver();
  }
  if (host_->ModeLetter() == 'A') return true;  // the host component has asked the loop to end
  panel_->AttachPreview(*engine_, panelView_->previewSurface());
  panel_->PrepareForConfiguration(player_ ? player_->Package.Header.MelodyCount : 0);
  panelView_->sync();
  panelView_->startPreviewTimer();
  return true;
}

bool SaverApp::startMainSaver() {
  // The frame size is the screen's, or the foreign window's under xscreensaver (a later
  // change of that window's size is followed by scaling the picture).
  WindowSize client = window_->screenSize();
  if (cl_.hack)
    if (auto s = ForeignWindowSize(window_->foreignParent())) client = *s;
  image32_->bitmap().setSize(client.width, client.height);
  image32_->bitmap().clear(0xFF000000u);

  const bool secondMonitor = !cl_.hack && MonitorCount() > 1;
  if (secondMonitor) {
    const Rect r = *MonitorRect(1);
    mirrorForm_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mirrorForm_->setWindowTitle(QStringLiteral("Screen Saver"));
    mirrorForm_->setGeometry(r.left, r.top, r.width(), r.height());
    mirrorForm_->setMouseTracking(true);
    mirrorImage_ = new QtSurface(mirrorForm_.get());
    mirrorImage_->setGeometry(0, 0, r.width(), r.height());
    mirrorImage_->bitmap().setSize(r.width(), r.height());
    mirrorImage_->bitmap().clear(0xFF000000u);
    mirrorImage_->show();
    mirrorForm_->show();
  }

  PlayerServices services{*engine_, *image32_, mirrorImage_, timer_, *media_, *panelDisplay_, text_, capture_,
                          desktop_, [](const std::string& p, PictureSize s) { return readPicture(p, s); },
                          tempFolder_, store_.get()};
  player_ = std::make_unique<TSSWindow>(services, client.width, client.height,
                                        static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->ReadData(self_, false)) {
    loaderFailure(player_->LoadError);
    exitCode_ = 1;
    closed_ = true;  // nothing to shut down yet
    return false;
  }
  exit_ = std::make_unique<ExitRules>(exitSide_, *engine_, cursor_, player_->Settings);
  exit_->SecondMonitor = secondMonitor;
  exit_->Exitlink = player_->Package.Exitlink();
  exit_->VerifyPassword = [this] { return host_ ? host_->VerifyPassword() : true; };
  player_->FinishScreenSaver = [this](bool end) { exit_->FinishScreenSaver(end); };
  if (!cl_.hack) {
    filter_ = std::make_unique<QtInputFilter>([this](const InputMessage& m) {
      if (exit_ && exit_->FilterInstalled) exit_->DeactivateScrSaver(m);
    });
    exit_->FilterInstalled = true;
  } else {
    // Follow the daemon's window; when it is gone, so are we.
    QObject::connect(&watchParent_, &QTimer::timeout, [this] {
      if (!window_->followForeignParent()) window_->close();
    });
    watchParent_.start(250);
  }
  if (pacing_.on()) {
    image32_->onPainted = [this] { pacing_.firstPicture(); };
    player_->Trace = [this](const std::string& line) {
      if (line.rfind("transition ", 0) == 0) pacing_.transitionStarted();
    };
    player_->OnSlideShown = [this] { pacing_.slideShown(engine_->LastEffectId(), engine_->LastFrameCount()); };
  }
  image32_->immediate = true;  // the first picture goes to the screen at once
  player_->StartShow();
  image32_->immediate = false;
  return true;
}

void SaverApp::LoadPreviewImage() {
  auto package = readShowPackage(self_, true);
  if (!package) return;  // the window stays black
  auto blob = package.value().PreviewBlob();
  if (!blob) return;
  const fs::path file = tempFolder_ / "SSIMG.BMP";
  if (ExtractBlob(self_, file, blob.value())) {
    if (auto picture = readPicture(file.string())) {
      prImage_->bitmap().assign(picture.value());
      prImage_->show();
      image32_->hide();
      prImage_->update();
    }
  }
  std::error_code ec;
  fs::remove(file, ec);
}

bool SaverApp::FormClose() {
  if (closed_) return true;
  closed_ = true;
  // The close handler's steps, in their order, on this shell's objects.
  class Steps final : public CloseSteps {
   public:
    explicit Steps(SaverApp& a) : a_(a) {}
    void StopTimer() override { a_.timer_.setEnabled(false); }
    void HideMainWindow() override {
      a_.window_->hide();
      if (a_.exit_) a_.exit_->FormHide();
      a_.filter_.reset();
    }
    void ShowCursor() override { a_.cursor_.showCursor(true); }
    void DeleteTempFile(const std::string& name) override {
      std::error_code ec;
      fs::remove(a_.tempFolder_ / name, ec);
    }
    void ReleaseHostComponent() override {
      a_.host_.reset();
      if (a_.exit_) a_.exit_->VerifyPassword = nullptr;
    }
    void OpenAddress(const std::string& address) override {
      show::OpenAddress(a_.shell_, address, 0, ShowMode::Normal);
    }
    void SaveOptions() override {
      if (!a_.player_ || !a_.panel_) return;
      if (auto saved = a_.panel_->Save(*a_.store_, a_.player_->Package.Title()); !saved)
        std::fprintf(stderr, "saver: the options were not saved: %s\n", saved.error().c_str());
    }
    void ReleaseShow() override {
      if (a_.player_) a_.player_->StopShow();
      if (a_.mirrorForm_) a_.mirrorForm_->close();
    }

   private:
    SaverApp& a_;
  } steps(*this);
  CloseFacts facts;
  facts.SaverActive = SaverActive;
  facts.PreviewActive = PreviewActive;
  if (exit_) facts.Exitlink = exit_->Exitlink;
  show::FormClose(steps, *engine_, facts);
  engine_->WaitIdle();
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  (void)PacingLog::start;
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl = ParseCommandLine(args);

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
  // Qt's FFmpeg media backend plays AVI, MPEG and the usual sound files by itself.
  setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);

  // Qt reads its own options from the arguments; the show's are parsed above already.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Screen Saver"));
  QApplication::setQuitOnLastWindowClosed(false);

  SaverApp saver(self, std::move(cl));
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [&] {
      char c;
      [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<QtMainWindow*>(w)) main->close();
      QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }
  return saver.run();
}
