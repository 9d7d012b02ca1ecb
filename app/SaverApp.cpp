#include "app/SaverApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "platform/SystemMemory.h"
#include "platform/UserFolders.h"
#include "player/PictureCache.h"
#include "player/Links.h"
#include "player/Wallpaper.h"

namespace fs = std::filesystem;

namespace show {

namespace {

// How long a run in simulated time gives the followed folders' source, in real time, to find
// its first photos.
constexpr auto kPhotoSettle = std::chrono::seconds(5);
// How long a desktop run waits, at most, for the followed folders' first photo before it
// shows the show's own first item instead: a kept index or the first file a walk finds
// comes well within it, a folder on a share that does not answer is not waited for.
constexpr auto kFirstPhotoBudget = std::chrono::milliseconds(250);
// How often the preview looks whether its next photo is read.
constexpr int kPreviewPollMs = 250;

// The lines of a stored list, without empty ones (and without the CR of a CRLF).
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

// Waits until the source knows a photo, at most `budget`.
void awaitFirstPhoto(PhotoSource& photos, std::chrono::milliseconds budget) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + budget;
  while (photos.count() == 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Waits for the source's first photo, then until what it knows stops growing for a moment
// (a small folder is then known whole), at most kPhotoSettle.
void settle(PhotoSource& photos) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + kPhotoSettle;
  std::size_t known = 0;
  auto since = Clock::now();
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::size_t n = photos.count();
    if (n != known) {
      known = n;
      since = Clock::now();
    } else if (n > 0 && Clock::now() - since >= std::chrono::milliseconds(300)) {
      return;
    }
  }
}

// Only the program's own temporary files are deleted: a followed clip plays from the user's
// folder.
bool ownTemporaryFile(const fs::path& file, const fs::path& tempFolder) {
  return file.parent_path() == (tempFolder / "x").parent_path();
}

}  // namespace

// The preview of a show that follows folders: its photos in turn at the show's pace, each
// read on a worker so the small window never waits for the disk. The packed preview picture
// stays until the first one is read.
class SaverApp::PreviewPhotos final {
 public:
  PreviewPhotos(SaverShell& shell, PhotoSource& photos, int intervalMs)
      : shell_(shell),
        photos_(photos),
        intervalMs_(intervalMs),
        reader_([](const std::string& p, PictureSize s) { return readPicture(p, s); }),
        timer_(shell.createTimer()) {
    timer_->onTimer = [this] { onTimer(); };
    timer_->setInterval(kPreviewPollMs);
    timer_->setEnabled(true);
  }
  ~PreviewPhotos() {
    timer_->setEnabled(false);
    timer_->onTimer = nullptr;
  }
  void stop() { timer_->setEnabled(false); }

 private:
  void onTimer() {
    timer_->setInterval(kPreviewPollMs);
    if (reader_.pending()) {
      if (!reader_.ready()) return;
      PreparedSlide& read = *reader_.take();
      if (read.status.ok() && read.decoded) {
        shell_.showPreviewPicture(read.picture);
        read.picture.release();
        timer_->setInterval(intervalMs_);
        return;
      }
      photos_.passOver(read.job.photo);
    }
    const auto photo = photos_.next();
    if (!photo || photo->clip) return;  // the preview shows pictures only
    SlideJob job;
    job.photo = photo->path;
    job.box = kPreviewPictureSize;
    reader_.request(std::move(job));
  }

  SaverShell& shell_;
  PhotoSource& photos_;
  int intervalMs_;
  ReadAhead reader_;
  std::unique_ptr<IntervalTimer> timer_;
};

// The exit rules' view of the main window.
class SaverApp::ExitSide final : public ExitWindow {
 public:
  explicit ExitSide(SaverApp& app) : app_(app) {}
  void stopTimer() override { app_.shell_.slideTimer().setEnabled(false); }
  void enableTimer() override { app_.shell_.slideTimer().setEnabled(true); }
  void closeMediaAndDeleteFile() override {
    MediaPlayer& media = app_.shell_.media();
    // A device stuck in its backend can take seconds to close a clip: the show leaves the
    // screen first, so the input that ended it is answered at once.
    if (app_.player_ && app_.player_->videoPlaying) app_.shell_.hideMainWindow();
    const std::string file = media.fileName();
    media.close();
    std::error_code ec;
    if (!file.empty() && ownTemporaryFile(fs::u8path(file), app_.tempFolder_))
      fs::remove(fs::u8path(file), ec);
  }
  void closeMainWindow() override { app_.shell_.closeMainWindow(); }
  void setCurrentImageAsWallpaper() override {
    if (!app_.player_) return;
    WallpaperCommand cmd{app_.player_->showPackage, app_.player_->playerSettings, app_.shell_.desktop(),
                         app_.shell_.image32(),     &app_.shell_.text(),          app_.tempFolder_};
    cmd.setCurrentImageAsWallpaper(app_.player_->shownPicture);
  }

 private:
  SaverApp& app_;
};

// The close handler's steps on the shell's objects.
class SaverApp::Steps final : public CloseSteps {
 public:
  explicit Steps(SaverApp& app) : a_(app) {}
  void stopTimer() override {
    a_.shell_.slideTimer().setEnabled(false);
    if (a_.watchParent_) a_.watchParent_->setEnabled(false);
    a_.panel_.tmrPreviewTrans.enabled = false;
  }
  void hideMainWindow() override {
    a_.shell_.hideMainWindow();
    if (a_.exit_) a_.exit_->onWindowHidden();
    a_.shell_.removeInputFilter();
  }
  void showCursor() override { a_.shell_.cursor().showCursor(true); }
  void deleteTempFile(const std::string& name) override {
    std::error_code ec;
    fs::remove(a_.tempFolder_ / fs::u8path(name), ec);
  }
  void releaseHostComponent() override {
    a_.host_.reset();
    if (a_.exit_) a_.exit_->verifyPassword = nullptr;
  }
  void openAddress(const std::string& address) override {
    show::openAddress(a_.shell_.opener(), address, 0, ShowMode::Normal);
  }
  void saveOptions() override {
    SettingsStore* store = a_.shell_.settingsStore();
    if (!a_.player_ || !store || !a_.panel_.wantsSave()) return;
    // A failed save is no reason to keep the panel open; the previous options stay.
    (void)a_.panel_.save(*store, a_.player_->showPackage.Title());
  }
  void releaseShow() override {
    if (a_.player_) a_.player_->stopShow();
    if (a_.previewPhotos_) a_.previewPhotos_->stop();
    // Keeps the place in the cycle for the next run.
    if (a_.photos_) a_.photos_->stop();
    a_.shell_.closeMirrorWindow();
    a_.mirrorImage_ = nullptr;
  }

 private:
  SaverApp& a_;
};

SaverApp::SaverApp(SaverShell& shell, fs::path showFile, fs::path tempFolder,
                   std::vector<std::string> arguments, SaverOptions options)
    : shell_(shell),
      self_(std::move(showFile)),
      tempFolder_(std::move(tempFolder)),
      arguments_(std::move(arguments)),
      options_(options),
      engine_(shell.mainThread(), shell.clock()) {}

SaverApp::~SaverApp() {
  if (!closed_) onWindowClosing();
  // The shell outlives this start and may still paint.
  shell_.setPaintedHook(nullptr);
  // The worker may still be presenting into the shell's surfaces.
  engine_.waitIdle();
}

PlayerServices SaverApp::services(Surface* mirror) {
  PlayerServices services{
      engine_,          shell_.image32(),
      mirror,           shell_.slideTimer(),
      shell_.media(),   shell_.panelDisplay(),
      shell_.text(),    shell_.screenCapture(),
      shell_.desktop(), [](const std::string& p, PictureSize s) { return readPicture(p, s); },
      tempFolder_,      shell_.settingsStore()};
  services.decodeInto = [](const std::string& p, PictureSize s, Bitmap32& out) {
    return readPictureInto(p, out, s);
  };
  if (!clipTimer_) clipTimer_ = shell_.createTimer();
  services.clipTimer = clipTimer_.get();
  if (!frameTimer_) frameTimer_ = shell_.createTimer();
  services.frameTimer = frameTimer_.get();
  services.faces = shell_.faceFinder();
  return services;
}

std::uint32_t SaverApp::seed() const {
  return options_.seed ? *options_.seed : static_cast<std::uint32_t>(std::time(nullptr));
}

bool SaverApp::start() {
  // The panel's widgets are a good part of the time to the first picture, and the show and
  // its preview never show them.
  const char mode = modeLetterOf(arguments_.empty() ? "" : arguments_[0]);
  if (mode != 'S' && mode != 'P') panelView_ = shell_.createConfigPanel(panel_);
  HostWindow& window = shell_.mainWindow();
  host_ = std::make_unique<ScreenSaverHost>(
      HostServices{window, shell_.desktop(), shell_.cursor(), shell_.password()}, arguments_);
  host_->configurationBoxStyle = ConfigBoxStyle::cbsPanel;
  host_->configurationBoxPanel = panel_.cfgBox.name;
  host_->onPreviewActive = [this](ScreenSaverHost&) { screenSaverPreviewActive(); };
  host_->onMainSaverActive = [this](ScreenSaverHost&) { screenSaverMainSaverActive(); };
  host_->onConfigBoxActive = [this](ScreenSaverHost&) { screenSaverConfigBoxActive(); };
  if (options_.hosted) {
    // The daemon hides the pointer, stacks its window and sizes it.
    host_->autoMouseHide = false;
    host_->autoOnTop = false;
    host_->autoBorderLess = false;
    host_->autoMaximize = false;
  }
  host_->loaded();
  if (!onWindowCreated()) return false;
  // The password change has run by now; the host component has asked the loop to end.
  if (host_ && host_->modeLetter() == 'A') return false;

  shell_.presentMainWindow();
  // The worker has been making the first slide while the window was shown.
  if (player_ && saverActive_ && !previewActive_) {
    player_->showFirstSlide();
    Bitmap32& screen = shell_.image32().bitmap();
    if (screen.empty()) {
      screen.setSize(frameSize_.width, frameSize_.height);
      screen.clear(0xFF000000u);
    }
  }
  if (exit_) exit_->onWindowShown();
  return true;
}

void SaverApp::screenSaverPreviewActive() {
  previewActive_ = true;
  screenSaverMainSaverActive();
}

void SaverApp::loaderFailure(const std::string& why) {
  shell_.showLoaderFailure(why);
  exitCode_ = 1;
  // Nothing was started that a close would have to undo, and no options may be saved.
  closed_ = true;
}

void SaverApp::screenSaverConfigBoxActive() {
  // The message-box style raises this twice; the show is read once.
  if (player_ || exitCode_) return;
  // ReadData with settings only: the header, the texts and the options fill the controls.
  player_ = std::make_unique<SlideShow>(services(nullptr), 0, 0, seed());
  if (!player_->readData(self_, true)) {
    loaderFailure(player_->loadError);
    shell_.mainWindow().terminate();
    return;
  }
  if (!panelView_) return;
  const ShowPackage& pkg = player_->showPackage;
  website_ = pkg.Website();
  panel_.fillFromSettings(player_->playerSettings);
  panel_.applyPackage(pkg.Header, pkg.Title(), website_);
  panel_.configBoxActive(pkg.Header, pkg.Bannerlink());
  panelView_->onAbout = [this] {
    const ShowPackage& p = player_->showPackage;
    onAboutButtonClick(about_, p.Title(), p.AboutText(), website_, [this] {
      panelView_->showAbout(about_, [this] { about_.onLinkClick(shell_.opener()); });
    });
  };
  panelView_->onWebsite = [this] {
    onWebsiteButtonClick(website_, shell_.opener(), shell_.mainWindow().handle());
  };
  panelView_->onBanner = [this] { onBannerClick(player_->showPackage.Bannerlink(), shell_.opener()); };
  panelView_->onLink = [this] { onLinkClick(shell_.opener(), shell_.mainWindow().handle()); };
  panel_.onCloseMainWindow = [this] { shell_.closeMainWindow(); };
  panelView_->sync();
  // Without a banner the dialog loses the strip's height.
  shell_.mainWindow().setClientSize(panelView_->clientSizeFor(panel_.dialogSize()));
  shell_.mainWindow().centreOnScreen();
}

bool SaverApp::onWindowCreated() {
  if (exitCode_) return false;
  HostWindow& window = shell_.mainWindow();
  window.setApplicationWindowStyle(AppWindowStyle::ToolWindow);
  if (!saverActive_ || previewActive_) {
    // The show sizes and clears its screen itself, in device pixels.
    const WindowSize screen = window.screenSize();
    shell_.image32().bitmap().setSize(screen.width, screen.height);
    shell_.image32().bitmap().clear(0xFF000000u);
  }
  if (saverActive_) {
    if (previewActive_) {
      // A preview is only ever asked for by a program that names its window; without one
      // nobody would close it, so it ends at once and says why.
      const auto parent = arguments_.size() > 1 ? parseWindowHandle(arguments_[1]) : std::nullopt;
      const bool embedded = parent && *parent != -1;
      if (host_ && host_->previewWindow && !embedded) {
        exitCode_ = kExitNoPreviewWindow;
        closed_ = true;
        return false;
      }
      loadPreviewImage();
      // The preview lives as long as the window it is drawn into, which may be gone already
      // (the display settings closed while we started).
      if (host_ && host_->previewWindow) watchParent();
      return true;
    }
    return startMainSaver();
  }
  if (!host_ || host_->modeLetter() == 'A') return true;
  if (!panelView_) return true;  // the message box has been shown; the loop ends at once
  panel_.attachPreview(engine_, panelView_->previewSurface());
  panel_.prepareForConfiguration(player_ ? player_->showPackage.Header.MelodyCount : 0);
  panelView_->sync();
  panelView_->startPreviewTimer();
  return true;
}

void SaverApp::watchParent() {
  watchParent_ = shell_.createTimer();
  watchParent_->onTimer = [this] {
    if (!shell_.followForeignParent()) {
      watchParent_->setEnabled(false);
      shell_.closeMainWindow();
    }
  };
  watchParent_->setInterval(options_.parentWatchMs);
  watchParent_->setEnabled(true);
}

bool SaverApp::startMainSaver() {
  // The frame is the primary screen, or the host window of a hosted show (whose later
  // size changes the display control follows by scaling).
  // Composed in device pixels (a scaled screen shows every pixel sharp); a foreign window's
  // size is in device pixels already.
  const double scale = shell_.deviceScale() > 0 ? shell_.deviceScale() : 1.0;
  const WindowSize screen = shell_.mainWindow().screenSize();
  WindowSize client = screen;
  if (!shell_.screenInDevicePixels())
    client = {int(std::lround(screen.width * scale)), int(std::lround(screen.height * scale))};
  if (options_.hosted)
    if (auto s = shell_.foreignParentSize()) client = *s;
  // The screen's buffer is made by the first slide (SlideShow::showFirstSlide), or after it
  // when that showed nothing.
  frameSize_ = client;
  shell_.image32().bitmap().setSize(0, 0);

  // The main show on the primary monitor, the mirror on every other one. A monitor that
  // overlaps one already covered (a clone, or a server's monitor spanning the others) is
  // left out: a mirror there would hide the show.
  std::vector<Rect> taken, others;
  if (!options_.hosted && shell_.monitorCount() > 1)
    if (auto primary = shell_.monitorRect(0)) taken.push_back(*primary);
  for (int i = 1; !taken.empty() && i < shell_.monitorCount(); ++i) {
    const auto r = shell_.monitorRect(i);
    if (!r || r->isEmpty() ||
        std::any_of(taken.begin(), taken.end(), [&](const Rect& t) { return t.intersects(*r); }))
      continue;
    taken.push_back(*r);
    others.push_back(*r);
  }
  if (!others.empty()) mirrorImage_ = shell_.createMirrorWindows(others);

  player_ = std::make_unique<SlideShow>(services(mirrorImage_), client.width, client.height, seed());
  player_->imageCache.setBudget(
      PictureCache::screenBudget(client.width, client.height, physicalMemoryBytes()));
  player_->traceSink = traceSink;
  // A transition lasts as long on a scaled screen as on an unscaled one.
  player_->stepWidth = int(std::lround(client.width / scale));
  player_->firstSlideAhead = true;
  if (!player_->readData(self_, false)) {
    shell_.closeMirrorWindow();
    mirrorImage_ = nullptr;
    loaderFailure(player_->loadError);
    return false;
  }
  exitSide_ = std::make_unique<ExitSide>(*this);
  exit_ = std::make_unique<ExitRules>(*exitSide_, engine_, shell_.cursor(), player_->playerSettings);
  exit_->secondMonitor = mirrorImage_ != nullptr;
  exit_->traceSink = traceSink;
  exit_->Exitlink = player_->showPackage.Exitlink();
  exit_->verifyPassword = [this] { return host_ ? host_->verifyPassword() : true; };
  player_->finishScreenSaver = [this](bool end) { exit_->finishScreenSaver(end); };
  if (options_.hosted) {
    // The daemon owns the input; when its window goes, so does the show.
    watchParent();
  } else {
    shell_.installInputFilter([this](const InputMessage& m) {
      if (exit_ && exit_->filterInstalled) exit_->onInput(m);
    });
    exit_->filterInstalled = true;
  }
  player_->readAheadAfterFirstPaint = true;
  shell_.setPaintedHook([this] {
    pacing_.onPainted();
    if (player_) player_->onPainted();
  });
  if (pacing_.on()) {
    player_->traceSink = [this](const std::string& line) {
      pacing_.onTrace(line);
      if (traceSink) traceSink(line);
    };
    player_->onSlideShown = [this] {
      pacing_.onSlideShown(engine_.lastEffectId(), engine_.lastFrameCount());
    };
  }
  if (onShowLoaded) onShowLoaded(*player_);
  makePhotoSource(player_->showPackage, player_->playerSettings);
  player_->followPhotos(photos_.get());
  if (photos_ && options_.simulatedTime) {
    photos_->start();
    settle(*photos_);
    player_->waitForPhotos = true;
  }
  if (photos_ && !options_.simulatedTime) {
    // The first picture is a photo when the kept index or the walk gives one within the
    // budget; otherwise the show's own first item, and the photos follow at the next change.
    photos_->start();
    awaitFirstPhoto(*photos_, kFirstPhotoBudget);
  }
  player_->startShow();
  return true;
}

void SaverApp::makePhotoSource(const ShowPackage& package, const PlayerSettings& settings) {
  FolderReader* reader = shell_.folderReader();
  if (!reader) return;
  FollowOptions o;
  o.folders = linesOf(settings.Folders);
  if (o.folders.empty() && followsUserPhotos(package.Header)) o.folders = defaultPhotoFolders();
  if (o.folders.empty()) return;
  o.excluded = linesOf(settings.ExcludedFolders);
  o.subfolders = settings.FolderSubfolders;
  o.displayOrder = settings.DisplayOrder;
  o.byDateTaken = settings.ByDateTaken;
  o.recentFirst = settings.RecentFirst;
  o.recentDays = settings.RecentDays;
  // Without a cache folder every run walks the folders again; the show still follows them.
  // A run in simulated time keeps nothing: its seed alone orders the photos, and the user's
  // own place in the cycle is left as it was.
  if (!options_.simulatedTime)
    if (auto cache = userCacheFolder(); cache.ok()) o.cacheFolder = cache.value();
  o.showTitle = package.Title();
  photos_ = followFolders(*reader, std::move(o), seed());
}

void SaverApp::loadPreviewImage() {
  auto package = readShowPackage(self_, true);
  if (!package) return;  // the window stays black
  if (auto settings = readPlayerSettings(package.value(), shell_.settingsStore()); settings.ok()) {
    makePhotoSource(package.value(), settings.value());
    if (photos_) {
      photos_->start();
      previewPhotos_ =
          std::make_unique<PreviewPhotos>(shell_, *photos_, slideIntervalMs(settings.value().Seconds));
    }
  }
  auto blob = package.value().previewBlob();
  if (!blob) return;
  const fs::path file = tempFolder_ / "SSIMG.BMP";
  if (extractBlob(self_, file, blob.value(), BlobKind::picture)) {
    const std::u8string name = file.u8string();
    // The preview window is this small: a decoder that can scale need not make more.
    if (auto picture = readPicture(std::string(name.begin(), name.end()), kPreviewPictureSize))
      shell_.showPreviewPicture(picture.value());
  }
  std::error_code ec;
  fs::remove(file, ec);
}

void SaverApp::onWindowClosing() {
  if (closed_) return;
  closed_ = true;
  Steps steps(*this);
  CloseFacts facts;
  facts.saverActive = saverActive_;
  facts.previewActive = previewActive_;
  if (exit_) facts.Exitlink = exit_->Exitlink;
  if (player_ && player_->playlist) {
    const int current = player_->playlist->state.currentMelody;
    const auto& melodies = player_->showPackage.Melodies;
    if (current >= 0 && current < int(melodies.size()))
      facts.currentMelodyFile = "SSSND" + safeExtension(melodies[std::size_t(current)].Ext);
  }
  show::onWindowClosing(steps, engine_, facts);
  engine_.waitIdle();
  shell_.mainWindow().terminate();
}

}  // namespace show
