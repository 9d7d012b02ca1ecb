// The configuration panel's Qt widgets against their model: clicks reach the handlers, the
// rule that one exit condition stays on shows in the widgets, closing saves every
// values, and the effect preview plays on its 119 x 95 surface through the Qt main loop.
// Runs in-process on Qt's offscreen platform; the look is checked under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <fstream>
#include <thread>

#include "ShellFixture.h"
#include "platform/headless/RealClock.h"
#include "platform/posix/SettingsFile.h"
#include "shells/linux/QtConfigPanel.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtSurface.h"
#include "transitions/TransitionEngine.h"

namespace shelltest {
namespace {

using namespace std::chrono_literals;
using show::PlayerSettings;
using show::SettingsValue;

// Creates the one QApplication on first use and leaves it alive for the rest of the process, so
// all tests share it. The result is null when an application object exists that is not a
// QApplication; SetUp turns that into a skip.
QApplication* app() {
  if (!QCoreApplication::instance()) {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this call; as plain locals they would dangle.
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

struct PanelFixture : ::testing::Test {
  void SetUp() override {
    // A skip here leaves SetUp before anything is built. The test body is then not run, but
    // TearDown still is, with both pointers null, which release() and reset() accept.
    if (!app()) GTEST_SKIP() << "a non-widget Qt application exists already";
    PlayerSettings s;
    s.Seconds = 5;
    s.Stretch = 0;
    s.DisplayOrder = 0;
    s.Loop = true;
    // One byte per chosen effect, numbered from 1: bytes 1 and 2 stand for list rows 0 and 1. The
    // explicit length makes the string exactly two bytes.
    s.Effect = std::string("\x01\x02", 2);
    s.EffectSpeed = 4;
    // All three start on, so a test can switch two off and reach the case where only one is left.
    s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = true;
    settings = s;
    model.fillFromSettings(settings);
    window = std::make_unique<QWidget>();
    view = std::make_unique<show::QtConfigPanelView>(model, window.get());
  }
  // Looks a control up by name and casts it to the expected widget class. An unknown name or a
  // different class records a failure with the name and returns null. EXPECT is used because
  // ASSERT cannot leave a function that returns a value.
  template <class W>
  W* get(const std::string& name) {
    auto* w = qobject_cast<W*>(view->widget(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  PlayerSettings settings;
  show::ConfigPanel model;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<show::QtConfigPanelView> view;  // a child of window; released with it
  // The window deletes its child widgets, so view gives up its pointer first; otherwise the panel
  // would be deleted twice. Both widgets are gone while the model they refer to still exists.
  void TearDown() override {
    view.release();
    window.reset();
  }
};

TEST_F(PanelFixture, ClickingThroughTheControlsAndClosingWritesEveryValue) {
  get<QRadioButton>("rbRandom")->click();
  // This must come before the position click: click() does nothing on a disabled button, so the
  // later choice would be lost without a word.
  get<QRadioButton>("rbSizeNone")->click();
  ASSERT_TRUE(get<QRadioButton>("rbPosRandom")->isEnabled())
      << "the position group follows 'Do not change size'";
  get<QRadioButton>("rbPosRandom")->click();
  get<QCheckBox>("cbDesktop")->click();
  get<QSpinBox>("edSeconds")->setValue(12);
  get<QSlider>("tbEffectSpeed")->setValue(7);
  get<QCheckBox>("cbMute")->click();
  get<QCheckBox>("cbShuffle")->click();
  // The fixture starts with Loop on, so this click turns it off and 0 is expected below.
  get<QCheckBox>("cbLoop")->click();
  // Clearing the list first leaves row 3 as the only checked effect. Rows count from 0 and effect
  // bytes from 1, so the saved string is the single byte 4.
  get<QPushButton>("btnSelectNone")->click();
  get<QListWidget>("lbEffects")->item(3)->setCheckState(Qt::Checked);
  // Allowed because the mouse button and keyboard conditions are still on.
  get<QCheckBox>("cbExitMouseMove")->click();
  get<QCheckBox>("cbExitEscape")->click();
  ASSERT_FALSE(get<QSlider>("tbPanZoomSpeed")->isEnabled())
      << "the pan and zoom sliders follow its check box";
  get<QCheckBox>("cbPanZoom")->click();
  ASSERT_TRUE(get<QSlider>("tbPanZoomSpeed")->isEnabled());
  get<QSlider>("tbPanZoomLargest")->setValue(150);
  get<QSlider>("tbPanZoomSpeed")->setValue(2);

  TempDir dir;
  show::SettingsFile store(dir.path);
  bool closed = false;
  // The ASSERT leaves only the lambda, not the test. Setting closed before saving keeps a handler
  // that did not run apart from a save that failed.
  model.onCloseMainWindow = [&] {
    closed = true;
    ASSERT_TRUE(model.save(store, "Panel Test").ok());
  };
  get<QPushButton>("btnClose")->click();
  ASSERT_TRUE(closed);

  auto read = store.read("Panel Test");
  // Two separate answers: ok() says the store could be read, has_value() says that options are
  // stored under this title.
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_TRUE(read.value().has_value());
  const show::SettingsValues& v = *read.value();
  const std::map<std::string, SettingsValue> expected = {
      {"Seconds", SettingsValue::intValue(12)},      {"Stretch", SettingsValue::intValue(3)},
      {"DisplayOrder", SettingsValue::intValue(1)},  {"DesktopStart", SettingsValue::intValue(1)},
      {"Loop", SettingsValue::intValue(0)},          {"Mute", SettingsValue::intValue(1)},
      {"ShuffleMelody", SettingsValue::intValue(1)}, {"Effect", SettingsValue::stringValue("\x04")},
      {"EffectSpeed", SettingsValue::intValue(7)},   {"PlayOneRandom", SettingsValue::intValue(0)},
      {"ExitMouseMove", SettingsValue::intValue(0)}, {"ExitMouseButton", SettingsValue::intValue(1)},
      {"ExitKeyboard", SettingsValue::intValue(1)},  {"ExitESC", SettingsValue::intValue(1)},
      {"PanZoom", SettingsValue::intValue(1)},       {"PanZoomLargest", SettingsValue::intValue(150)},
      {"PanZoomSpeed", SettingsValue::intValue(2)},
  };
  // The map lists only some of the settings; the count also requires the others to be written.
  EXPECT_EQ(v.size(), std::size(show::kSettingNames));
  for (const auto& [name, value] : expected) {
    // Checked first because at() would throw on a missing name and hide which one it was.
    ASSERT_TRUE(v.count(name)) << name;
    EXPECT_EQ(v.at(name), value) << name;
  }
}

// The folder list mirrors the model both ways: Add hands the picked folder (a UTF-8 path) to
// the model, a cancelled pick changes nothing, a click in the list selects, Remove follows
// the selection; the recent days follow their check box.
TEST_F(PanelFixture, TheFolderListAddsSelectsAndRemoves) {
  // The bytes c3 bc are the UTF-8 form of the u with umlaut. The escape ends before the h, which
  // is no hex digit, so the literal needs no split.
  std::vector<std::optional<std::string>> answers = {"/data/Fotos Fr\xc3\xbchling", std::nullopt, "/mnt/nas"};
  std::size_t asked = 0;
  // Stands in for the folder dialog: each call takes the next answer, and calls past the end count
  // as cancelled.
  view->pickFolder = [&]() -> std::optional<std::string> {
    return asked < answers.size() ? answers[asked++] : std::nullopt;
  };
  auto* list = get<QListWidget>("lbFolders");
  auto* remove = get<QPushButton>("btnRemoveFolder");
  EXPECT_FALSE(get<QLabel>("lblNoFolder")->isHidden());
  EXPECT_FALSE(remove->isEnabled());
  // Three clicks take a folder, a cancel and a folder, so three questions leave two rows, with row
  // 1 current.
  for (int i = 0; i < 3; ++i) get<QPushButton>("btnAddFolder")->click();
  EXPECT_EQ(asked, 3u);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("/data/Fotos Fr\u00fchling"));
  EXPECT_EQ(list->currentRow(), 1) << "the added folder is selected";
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_TRUE(get<QLabel>("lblNoFolder")->isHidden());

  list->setCurrentRow(0);  // a click on the first folder
  EXPECT_EQ(model.lbFolders.itemIndex, 0);
  // Removes row 0, the one just selected; had the model kept the old selection, /mnt/nas would
  // have gone instead.
  remove->click();
  EXPECT_EQ(model.lbFolders.items, std::vector<std::string>{"/mnt/nas"});
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString("/mnt/nas"));

  auto* days = get<QSpinBox>("seRecentDays");
  EXPECT_FALSE(days->isEnabled());
  get<QCheckBox>("cbRecentFirst")->click();
  ASSERT_TRUE(days->isEnabled());
  days->setValue(14);
  const auto saved = model.saveValues();
  const std::map<std::string, SettingsValue> v(saved.begin(), saved.end());
  EXPECT_EQ(v.at("Folders"), SettingsValue::stringValue("/mnt/nas"));
  EXPECT_EQ(v.at("RecentFirst"), SettingsValue::intValue(1));
  EXPECT_EQ(v.at("RecentDays"), SettingsValue::intValue(14));
}

TEST_F(PanelFixture, UncheckingTheLastExitConditionLeavesItChecked) {
  get<QCheckBox>("cbExitMouseMove")->click();
  get<QCheckBox>("cbExitMouseButton")->click();
  QLabel* status = get<QLabel>("lblStatus");
  EXPECT_NE(status->text().indexOf("xscreensaver"), -1) << "the note on which options win";
  QCheckBox* last = get<QCheckBox>("cbExitKeyboard");
  // The click unchecks the widget itself before the model can refuse, so the view has to put the
  // check mark back. Widget and model are therefore both tested.
  last->click();
  EXPECT_TRUE(last->isChecked());
  EXPECT_TRUE(model.cbExitKeyboard.checked);
  EXPECT_EQ(status->text().toStdString(), model.lblStatus.caption) << "the refusal says why";
  EXPECT_EQ(status->text().indexOf("xscreensaver"), -1);
  // Any other box may still go on and off.
  QCheckBox* esc = get<QCheckBox>("cbExitEscape");
  esc->click();
  EXPECT_TRUE(esc->isChecked());
  // Escape counts as an exit condition too, so with it on the same click that was refused above is
  // now accepted.
  last->click();
  EXPECT_FALSE(last->isChecked());
}

TEST_F(PanelFixture, AClickInTheEffectListPlaysThePreviewOnItsSurface) {
  show::QtMainThread mainThread;
  show::RealClock clock;
  // Declared after the main thread and clock it is given, so it is destroyed before them, and all
  // three go before TearDown deletes the surface.
  show::TransitionEngine engine(mainThread, clock);
  show::QtSurface& surface = view->previewSurface();
  EXPECT_EQ(surface.size(), QSize(show::kSampleWidth, show::kSampleHeight));
  model.attachPreview(engine, surface);
  model.prepareForConfiguration(0);
  // Brings the widgets in line with what prepareForConfiguration changed in the model; the picture
  // and the tabs are checked only after it.
  view->sync();
  EXPECT_TRUE(surface.bitmap() == model.imgPT2Picture) << "the preview starts on the second sample";
  // Passes when there is no such page at all as well as when its tab is hidden.
  EXPECT_FALSE(view->widget("tsSound") &&
               get<QTabWidget>("PageControl")
                   ->isTabVisible(get<QTabWidget>("PageControl")->indexOf(view->widget("tsSound"))))
      << "no melodies, no Sound tab";
  view->startPreviewTimer();

  QListWidget* list = get<QListWidget>("lbEffects");
  list->setCurrentRow(0);  // "a click" on the first effect
  EXPECT_TRUE(model.previewPending || engine.transBusy);
  QElapsedTimer t;
  // Timer and frames need the Qt event loop, so the wait below has to process events rather than
  // sleep. It ends once the first sample is shown, the engine is idle and nothing is pending, or
  // after 3 seconds, when the checks that follow report the failure.
  t.start();
  // The 200 ms timer starts the preview; 32 steps of 10 ms end it well within two seconds.
  while (t.elapsed() < 3000 &&
         !(surface.bitmap() == model.imgPT1Picture && !engine.transBusy && !model.previewPending))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(surface.bitmap() == model.imgPT1Picture) << "the first preview ends on the first sample";
  // More than one frame shows that the effect was played, not that the picture was simply swapped.
  EXPECT_GT(engine.lastFrameCount(), 1);
  engine.waitIdle();
}

// The whole dialog on an X server without a window manager: each tab (the six of them side by
// side) is captured for a look
// and has the desktop's colours, Escape cancels (nothing is written) and Enter saves.
TEST(PanelOnScreen, EachTabScreenshotEscapeCancelsEnterSaves) {
  Xvfb x({"640x480"});
  SKIP_WITHOUT_X(x);
  TempDir dir, config, tmp;
  // The melody gives the dialog its Sound tab, making six. Seconds is 7 so that the value can be
  // recognised in the saved options at the end.
  const fs::path show = packShow(dir.path, R"({
    "header": { "Seconds": 7 },
    "texts": { "Title": "Panel Look", "Website": "example.org", "Effect": [3, 4] },
    "items": [ { "file": "sunrise.jpg" } ],
    "melodies": [ "chime.wav" ]
  })");
  ASSERT_FALSE(show.empty());
  // Private config and temp folders keep the user's own options out of the test, and keep the test
  // from writing to them.
  Child saver({show.string(), "/c"},
              x.env({"XDG_CONFIG_HOME=" + config.path.string(), "TMPDIR=" + tmp.path.string()}));
  ASSERT_TRUE(x.waitForWindow("Panel Look", 10s));
  std::this_thread::sleep_for(500ms);
  const fs::path shots = fs::path(SHOW_BUILD_DIR) / "shell-screens";
  fs::create_directories(shots);
  const char* tabs[] = {"general", "position", "effects", "sound", "behavior", "folders"};
  for (int i = 0; i < 6; ++i) {
    // The first round captures the tab that is open at the start, so six pictures take five key
    // presses.
    if (i) {
      x.xdotool({"key", "ctrl+Tab"});
      std::this_thread::sleep_for(400ms);
    }
    const QImage shot = x.screenshot();
    ASSERT_FALSE(shot.isNull());
    // Saved before the colour checks, so a failing tab can still be looked at.
    shot.save(QString::fromStdString((shots / (std::string("panel_") + tabs[i] + ".png")).string()));
    // The dialog (505 x 330 without a banner) sits in the middle with the desktop's colours,
    // also between the buttons of its right-hand column, where the window shows through.
    const QPoint corner((shot.width() - 505) / 2, (shot.height() - 330) / 2);
    // On the 640 x 480 screen the corner is (67, 75), so the points tested are (320, 240) and
    // (522, 225).
    for (const QPoint at : {QPoint(shot.width() / 2, shot.height() / 2), corner + QPoint(455, 150)})
      EXPECT_GT(qGray(shot.pixel(at)), 128) << tabs[i] << " at " << at.x() << "," << at.y();
  }
  x.xdotool({"key", "Escape"});
  auto status = saver.wait(3s);
  ASSERT_TRUE(status.has_value());
  // Cancel and save both exit with 0, so only the stored options can tell them apart.
  EXPECT_EQ(*status, 0);
  show::SettingsFile store(config.path / "Pavonetrix");
  auto read = store.read("Panel Look");
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read.value().has_value()) << "Cancel wrote the options";

  // Uses the same config folder, which was just found to hold no options for this title, so
  // whatever is there afterwards came from Enter.
  Child again({show.string(), "/c"},
              x.env({"XDG_CONFIG_HOME=" + config.path.string(), "TMPDIR=" + tmp.path.string()}));
  ASSERT_TRUE(x.waitForWindow("Panel Look", 10s));
  std::this_thread::sleep_for(500ms);
  x.xdotool({"key", "Return"});
  status = again.wait(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  read = store.read("Panel Look");
  ASSERT_TRUE(read.ok() && read.value().has_value());
  // Every setting is written, although no control was touched.
  EXPECT_EQ(read.value()->size(), std::size(show::kSettingNames));
  EXPECT_EQ(read.value()->at("Seconds"), SettingsValue::intValue(7));
}

}  // namespace
}  // namespace shelltest
