// The portable start and close on a recording shell: what each run mode makes (the mirror
// window on a second monitor, the input filter, the preview picture, the panel), how the
// preview and a hosted show end with their host window, what the close leaves behind, and
// the orderly end when the show cannot be read.
#include "app/SaverApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/FakeHost.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessMedia.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/VirtualClock.h"
#include "platform/posix/SettingsFile.h"
#include "player/ShowFixture.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using fake::Log;

// A panel view without widgets: it notes the preview timer and the about window in the shell's
// log, so a test can see that the configuration came up.
class FakePanelView final : public ConfigPanelView {
 public:
  explicit FakePanelView(Log& log) : log_(log) {}
  Surface& previewSurface() override { return preview; }
  void sync() override {}
  void startPreviewTimer() override { log_.push_back("panel.timer"); }
  void showAbout(AboutWindow&, std::function<void()>) override { log_.push_back("panel.about"); }
  HeadlessSurface preview{119, 95};

 private:
  Log& log_;
};

// A shell that records what the start asks of it. Closing the main window runs the app's
// onWindowClosing, as a real window's close event does.
class FakeSaverShell final : public SaverShell {
 public:
  explicit FakeSaverShell(Log& log) : log(log) {}

  HostWindow& mainWindow() override { return window; }
  Desktop& desktop() override { return desk; }
  Cursor& cursor() override { return pointer; }
  PasswordService& password() override { return pass; }
  UrlOpener& opener() override { return fakeOpener; }
  MainThread& mainThread() override { return loop; }
  Clock& clock() override { return time; }
  IntervalTimer& slideTimer() override { return timer; }
  MediaPlayer& media() override { return mplay; }
  TextRenderer& text() override { return fakeText; }
  ScreenCapture& screenCapture() override { return shot; }
  SettingsStore* settingsStore() override { return store; }
  // Timers the app makes for itself run on the same simulated clock, so runUntil() drives them
  // too.
  std::unique_ptr<IntervalTimer> createTimer() override { return std::make_unique<VirtualTimer>(time); }

  Surface& image32() override { return screen; }
  VideoPanel& panelDisplay() override { return video; }
  void setPaintedHook(std::function<void()> hook) override { paintedHook = std::move(hook); }
  std::function<void()> paintedHook;
  void showPreviewPicture(const Bitmap32& picture) override {
    previewPicture = picture;
    log.push_back("preview.picture");
  }
  std::unique_ptr<ConfigPanelView> createConfigPanel(ConfigPanel& model) override {
    // A null view stands for a shell without panel widgets; the start then shows a message box.
    if (!withPanel) return nullptr;
    window.panels[model.cfgBox.name] = {model.cfgBox.bounds.width(), model.cfgBox.bounds.height()};
    return std::make_unique<FakePanelView>(log);
  }

  void presentMainWindow() override { log.push_back("present"); }
  void hideMainWindow() override { log.push_back("hide"); }
  // app is null until SaverRun::start() has built it; a close before that is logged and nothing
  // more.
  void closeMainWindow() override {
    log.push_back("close");
    if (app) app->onWindowClosing();
  }

  // Tests whether parentAlive is set, not whether it is true: a host window that has gone still
  // has a size here, and followForeignParent() alone tells of its end. Unset gives no size; true
  // and false both give 320x200.
  std::optional<WindowSize> foreignParentSize() override {
    return parentAlive ? parentSize : std::optional<WindowSize>{};
  }
  bool followForeignParent() override { return parentAlive.value_or(false); }

  int monitorCount() override { return int(monitors.size()); }
  std::optional<Rect> monitorRect(int index) override {
    if (index < 0 || index >= int(monitors.size())) return std::nullopt;
    return monitors[std::size_t(index)];
  }
  // The shell owns the surface; the pointer holds until the next call replaces it.
  // closeMirrorWindow() just logs, so a test can still look at the last picture.
  Surface* createMirrorWindow(const Rect& r) override {
    log.push_back("mirror.create " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                  std::to_string(r.width()) + "x" + std::to_string(r.height()));
    mirror = std::make_unique<HeadlessSurface>(r.width(), r.height());
    return mirror.get();
  }
  void closeMirrorWindow() override { log.push_back("mirror.close"); }
  // Logs the whole list on one line, then makes a surface for the first rectangle alone and
  // returns it as the mirror. A list of one therefore leaves both a mirrors line and a
  // mirror.create line in the log; an empty list gives null.
  Surface* createMirrorWindows(const std::vector<Rect>& bounds) override {
    std::string line = "mirrors";
    for (const Rect& r : bounds)
      line += " " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) +
              "x" + std::to_string(r.height());
    log.push_back(line);
    return bounds.empty() ? nullptr : createMirrorWindow(bounds.front());
  }
  double deviceScale() override { return scale; }
  bool screenInDevicePixels() override { return devicePixels; }
  double scale = 1.0;
  bool devicePixels = false;

  void installInputFilter(std::function<void(const InputMessage&)> f) override {
    filter = std::move(f);
    log.push_back("filter.install");
  }
  // Logs just when a filter was installed, so filter.remove in the log also proves that there was
  // one, and a second call leaves no line.
  void removeInputFilter() override {
    if (filter) log.push_back("filter.remove");
    filter = nullptr;
  }
  void showLoaderFailure(const std::string&) override { log.push_back("loader-failure"); }

  // Runs the simulated clock's events up to `ms`.
  void runUntil(std::int64_t ms) {
    // The clock jumps from one due event to the next, including those that earlier ones schedule.
    // An event at exactly ms still runs; a later one stays for the next call, and the clock then
    // rests at the last event run, not at ms. processMessages() follows each step so that work
    // posted by a timer is handled before time moves on.
    while (auto due = time.nextDue()) {
      if (*due > ms) break;
      time.advanceTo(*due);
      time.runDue();
      loop.processMessages(0);
    }
  }

  Log& log;
  fake::FakeHostWindow window{log};
  fake::FakeDesktop desk{log};
  fake::FakeCursor pointer{log};
  fake::FakePassword pass{log};
  fake::FakeOpener fakeOpener{log};
  HeadlessMainLoop loop;
  // Stands before timer and mplay, which are built from it: members are initialised in the order
  // of declaration.
  VirtualClock time;
  VirtualTimer timer{time};
  HeadlessMediaPlayer mplay{time, 2000};
  FakeText fakeText;
  HeadlessDesktop shot;
  SettingsStore* store = nullptr;
  HeadlessSurface screen{16, 16};
  HeadlessVideoPanel video;
  std::unique_ptr<HeadlessSurface> mirror;
  std::vector<Rect> monitors{Rect::fromSize(0, 0, 1024, 768)};
  std::optional<bool> parentAlive;  // unset: not embedded
  WindowSize parentSize{320, 200};
  std::function<void(const InputMessage&)> filter;
  std::optional<Bitmap32> previewPicture;
  bool withPanel = true;
  SaverApp* app = nullptr;
};

bool has(const Log& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// One run of the app on a folder of its own: the constructor writes the package and prepares the
// temporary folder and the settings, a test may then change the shell, and start() builds the app.
// The order of the members counts, since the log is passed to the shell's constructor.
struct SaverRun {
  TestDir dir;
  Log log;
  FakeSaverShell shell{log};
  fs::path show, temp;
  std::unique_ptr<SettingsFile> settings;
  std::unique_ptr<SaverApp> app;

  explicit SaverRun(const PackageWriter& w) {
    ensureQtGui();
    show = dir.path / "show";
    std::ofstream(dir.path / "player") << "player program";
    EXPECT_TRUE(w.write(show, dir.path / "player").ok());
    temp = dir.path / "tmp";
    fs::create_directory(temp);
    settings = std::make_unique<SettingsFile>(dir.path / "config");
    shell.store = settings.get();
  }
  bool start(std::vector<std::string> args, SaverOptions o = {}) {
    app = std::make_unique<SaverApp>(shell, show, temp, std::move(args), o);
    // Set before start(), which may already close the show, as a preview without a host window
    // does.
    shell.app = app.get();
    return app->start();
  }
  // The app goes first, while the shell and the paths it was given still exist.
  ~SaverRun() {
    app.reset();
    shell.app = nullptr;
  }
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp)) names.push_back(e.path().filename().string());
    return names;
  }
};

struct MonitorCase {
  int monitors;
  bool mirror;
};

class MainSaverMonitors : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(MainSaverMonitors, FirstItemOnEveryScreenAndAKeyEndsTheShow) {
  PackageWriter w = solidShow(3);
  w.Header.ExitKeyboard = true;
  SaverRun r(w);
  if (GetParam().monitors == 2) r.shell.monitors.push_back(Rect::fromSize(1024, 0, 800, 600));
  ASSERT_TRUE(r.start({"/s"}));
  EXPECT_TRUE(r.app->saverActive());
  EXPECT_FALSE(r.app->previewActive());
  ASSERT_TRUE(r.shell.filter) << "the exit rules see every input message";
  EXPECT_EQ(r.shell.screen.bitmap().width(), 1024);
  EXPECT_EQ(centre(r.shell.screen.bitmap()), kItemColours[0]);
  EXPECT_EQ(has(r.log, "mirror.create 1024,0 800x600"), GetParam().mirror);
  if (GetParam().mirror) {
    EXPECT_EQ(centre(r.shell.mirror->bitmap()), kItemColours[0]);
  }
  // The pointer is hidden by a count, as with ShowCursor: the start takes it from 0 to -1, and the
  // close has to bring it back to 0 or more.
  EXPECT_EQ(r.shell.pointer.count, -1);
  // Presenting comes after all other logged steps, so the mirror and the filter are in place
  // before the window shows.
  EXPECT_EQ(r.log.back(), "present");

  // The key goes straight into the filter, and the show has to close within this call, as no time
  // runs afterwards.
  r.shell.filter({InputKind::KeyDown, 'A'});
  EXPECT_TRUE(r.app->closed());
  EXPECT_TRUE(has(r.log, "filter.remove"));
  if (GetParam().mirror) {
    EXPECT_TRUE(has(r.log, "mirror.close"));
  }
  EXPECT_TRUE(r.shell.window.terminated);
  EXPECT_GE(r.shell.pointer.count, 0) << "the pointer is shown again";
  EXPECT_EQ(r.app->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(monitors, MainSaverMonitors,
                         ::testing::Values(MonitorCase{1, false}, MonitorCase{2, true}));

TEST(SaverApp, MirrorCoversEveryOtherMonitorThatDoesNotOverlapOneCovered) {
  SaverRun r(solidShow(3));
  // Taken in order: the second monitor spans 1024 to 1824 and is covered; the third, 0 to 2464,
  // overlaps the main screen and is left out; the fourth starts at 1824, where the second ends, so
  // it touches without overlapping and is covered; the last lies on the second and is left out.
  r.shell.monitors = {Rect::fromSize(0, 0, 1024, 768), Rect::fromSize(1024, 0, 800, 600),
                      Rect::fromSize(0, 0, 2464, 768),  // a server's monitor spanning the others
                      Rect::fromSize(1824, 0, 640, 480), Rect::fromSize(1024, 0, 800, 600)};  // a clone
  ASSERT_TRUE(r.start({"/s"}));
  EXPECT_TRUE(has(r.log, "mirrors 1024,0 800x600 1824,0 640x480")) << ::testing::PrintToString(r.log);
  EXPECT_EQ(centre(r.shell.mirror->bitmap()), kItemColours[0]);
}

TEST(SaverApp, ScaledScreenComposesInDevicePixelsWithTheLogicalStepCount) {
  struct Case {
    double scale;
    int logicalWidth, deviceWidth, deviceHeight;
    bool screenInDevicePixels = false;  // a program the system does not scale (Windows)
  };
  // At 1.5, a logical 640x480 becomes 960x720 for the composition. In the last case the screen is
  // reported as 960x720 already: it must not be scaled again, while the step width is still 960 /
  // 1.5 = 640.
  for (const Case& c : {Case{1.0, 1024, 1024, 768}, Case{2.0, 512, 1024, 768}, Case{1.5, 640, 960, 720},
                        Case{1.5, 640, 960, 720, true}}) {
    SaverRun r(solidShow(2));
    r.shell.scale = c.scale;
    r.shell.devicePixels = c.screenInDevicePixels;
    r.shell.window.screen = c.screenInDevicePixels ? WindowSize{c.deviceWidth, c.deviceHeight}
                                                   : WindowSize{c.logicalWidth, c.logicalWidth * 3 / 4};
    ASSERT_TRUE(r.start({"/s"}));
    EXPECT_EQ(r.shell.screen.bitmap().width(), c.deviceWidth);
    EXPECT_EQ(r.shell.screen.bitmap().height(), c.deviceHeight);
    ASSERT_NE(r.app->player(), nullptr);
    EXPECT_EQ(r.app->player()->clientWidth(), c.deviceWidth);
    EXPECT_EQ(r.app->player()->stepWidth, c.logicalWidth) << "the transition takes as long as unscaled";
    // The pictures kept are bounded by the screen's device pixels, not by the machine.
    EXPECT_EQ(r.app->player()->imageCache.budget(),
              std::size_t(PictureCache::kScreenfuls) * std::size_t(c.deviceWidth * c.deviceHeight) * 4);
  }
}

TEST(SaverApp, CloseDeletesTheCurrentMelodysFileAndTheShowsTemporaryFiles) {
  PackageWriter w = solidShow(2);
  w.Melodies.push_back({".wav", std::string(400, 'm')});
  w.Melodies.push_back({".mp3", std::string(400, 'n')});
  SaverRun r(w);
  ASSERT_TRUE(r.start({"/s"}));
  const auto during = r.tempFiles();
  EXPECT_NE(std::find(during.begin(), during.end(), "SSSND.wav"), during.end()) << "the first melody plays";
  // The system ends the show (SIGTERM on Linux): the close alone must clean up.
  r.app->onWindowClosing();
  EXPECT_EQ(r.shell.mplay.fileName(), "");
  // rfind() from position 0 finds the prefix at the start of the name or nowhere, so npos means
  // that this file is not a melody's.
  for (const auto& name : r.tempFiles()) EXPECT_EQ(name.rfind("SSSND", 0), std::string::npos) << name;
  for (const auto& name : r.tempFiles()) EXPECT_EQ(name.rfind("SSIMG", 0), std::string::npos) << name;
}

TEST(SaverApp, PreviewShowsItsPictureAndEndsWithItsHostWindow) {
  PackageWriter w = solidShow(1);
  // Another colour entry than that of the show's first item, which takes entry 0, so the check
  // below can tell the preview picture from the item.
  w.Preview = solidBmp(30, 20, kItemColours[4]);
  SaverRun r(w);
  r.shell.parentAlive = true;
  ASSERT_TRUE(r.start({"/p", "4242"}));
  EXPECT_TRUE(r.app->previewActive());
  EXPECT_TRUE(has(r.log, "window.embed 4242"));
  ASSERT_TRUE(r.shell.previewPicture);
  EXPECT_EQ(centre(*r.shell.previewPicture), kItemColours[4]);
  EXPECT_TRUE(r.tempFiles().empty()) << "the preview's file is deleted after reading";
  EXPECT_FALSE(r.shell.filter) << "the preview takes no input";

  r.shell.runUntil(2000);
  EXPECT_FALSE(r.app->closed()) << "its host window is still there";
  // The host window vanishes after the clock has run to 2000 ms; the app has to notice by itself
  // by 3000 ms.
  r.shell.parentAlive = false;
  r.shell.runUntil(3000);
  EXPECT_TRUE(r.app->closed());
  EXPECT_TRUE(r.shell.window.terminated);
}

TEST(SaverApp, PreviewWhoseHostWindowIsAlreadyGoneEnds) {
  SaverRun r(solidShow(1));
  r.shell.parentAlive = false;
  ASSERT_TRUE(r.start({"/p", "4242"}));
  r.shell.runUntil(1000);
  EXPECT_TRUE(r.app->closed());
}

TEST(SaverApp, PreviewWithoutAHostWindowEndsAtOnceWithItsOwnStatus) {
  // No number, a word, a negative number and an empty argument: none names a window, and false
  // tells the caller not to enter its message loop.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"/p"}, {"/p", "none"}, {"/p", "-1"}, {"/p", ""}}) {
    SaverRun r(solidShow(1));
    EXPECT_FALSE(r.start(args)) << args.size();
    EXPECT_EQ(r.app->exitCode(), kExitNoPreviewWindow);
    EXPECT_TRUE(r.app->closed());
    EXPECT_TRUE(r.tempFiles().empty());
  }
}

TEST(SaverApp, HostedShowDrawsAtItsHostWindowsSizeWithoutFilterAndEndsWithIt) {
  SaverRun r(solidShow(2));
  r.shell.parentAlive = true;
  SaverOptions o;
  o.hosted = true;
  ASSERT_TRUE(r.start({"/s"}, o));
  EXPECT_FALSE(r.shell.filter) << "the daemon owns the input";
  EXPECT_EQ(r.shell.screen.bitmap().width(), 320);
  EXPECT_EQ(r.shell.screen.bitmap().height(), 200);
  EXPECT_EQ(r.shell.pointer.count, 0) << "the daemon hides the pointer, not the show";
  EXPECT_FALSE(r.shell.window.stayOnTop);
  r.shell.parentAlive = false;
  r.shell.runUntil(1000);
  EXPECT_TRUE(r.app->closed());
}

TEST(SaverApp, ConfigurationPanelFillsFromTheShowAndSavesOnClose) {
  PackageWriter w = solidShow(1);
  w.Header.Seconds = 7;
  SaverRun r(w);
  ASSERT_TRUE(r.start({"/c"}));
  EXPECT_FALSE(r.app->saverActive());
  EXPECT_TRUE(has(r.log, "panel.front CfgBox"));
  EXPECT_TRUE(has(r.log, "panel.timer"));
  EXPECT_FALSE(r.shell.filter);
  // The read itself succeeds; value() holds an empty optional, as the store has no entry for this
  // show yet.
  EXPECT_FALSE(r.settings->read("Player test show").value()) << "nothing saved before the close";
  r.app->panel().onCloseButtonClick();
  EXPECT_TRUE(r.app->closed());
  auto saved = r.settings->read("Player test show");
  ASSERT_TRUE(saved && saved.value());
  EXPECT_EQ(saved.value()->at("Seconds"), SettingsValue::intValue(7));
  // The close writes the whole set of settings, not just changed ones; the 7 above comes from the
  // show's header, as nothing was stored.
  EXPECT_EQ(saved.value()->size(), std::size(kSettingNames));
}

TEST(SaverApp, WithoutPanelWidgetsTheConfigurationIsAMessageBox) {
  SaverRun r(solidShow(1));
  r.shell.withPanel = false;
  r.start({});
  EXPECT_TRUE(has(r.log, std::string("app.message ") + kDefaultConfigurationBoxMessage));
  EXPECT_TRUE(r.shell.window.terminated);
}

TEST(SaverApp, PasswordModeEndsWithoutAWindow) {
  SaverRun r(solidShow(1));
  // The change of the password is done within start(); false means that there is no loop to run.
  EXPECT_FALSE(r.start({"/a"}));
  EXPECT_TRUE(has(r.log, "password.change 0"));
  EXPECT_FALSE(has(r.log, "present"));
}

TEST(SaverApp, UnreadableShowEndsWithTheLoaderMessageInEveryMode) {
  for (const char* mode : {"/s", "/c"}) {
    SaverRun r(solidShow(1));
    // Overwrites the package after the constructor wrote it; the stream closes with this
    // statement, so start() finds the new text.
    std::ofstream(r.show, std::ios::trunc) << "no show here";
    EXPECT_FALSE(r.start({mode})) << mode;
    EXPECT_TRUE(has(r.log, "loader-failure")) << mode;
    EXPECT_EQ(r.app->exitCode(), 1) << mode;
    EXPECT_FALSE(has(r.log, "mirror.create 1024,0 800x600"));
    // The app is destroyed before the look at the folder, so that options written as late as in
    // its destructor would be found.
    r.app.reset();
    EXPECT_FALSE(fs::exists(r.dir.path / "config")) << mode << ": no options are written";
  }
}

}  // namespace
}  // namespace show
