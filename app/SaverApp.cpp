#include "app/SaverApp.h"

#include <ctime>
#include <system_error>

#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "player/Links.h"
#include "player/Wallpaper.h"

namespace fs = std::filesystem;

namespace show {

// The exit rules' view of the main window.
class SaverApp::ExitSide final : public ExitWindow {
 public:
  explicit ExitSide(SaverApp& app) : app_(app) {}
  void StopTimer() override { app_.shell_.slideTimer().setEnabled(false); }
  void EnableTimer() override { app_.shell_.slideTimer().setEnabled(true); }
  void CloseMediaAndDeleteFile() override {
    MediaPlayer& media = app_.shell_.media();
    const std::string file = media.fileName();
    media.close();
    std::error_code ec;
    if (!file.empty()) fs::remove(fs::u8path(file), ec);
  }
  void CloseMainWindow() override { app_.shell_.closeMainWindow(); }
  void SetCurrentImageAsWallpaper() override {
    if (!app_.player_) return;
    WallpaperCommand cmd{app_.player_->Package, app_.player_->Settings, app_.shell_.desktop(),
                         app_.shell_.image32(), &app_.shell_.text(),    app_.tempFolder_};
    cmd.SetCurrentImageAsWallpaper(app_.player_->ShownPicture);
  }

 private:
  SaverApp& app_;
};

// The close handler's steps on the shell's objects.
class SaverApp::Steps final : public CloseSteps {
 public:
  explicit Steps(SaverApp& app) : a_(app) {}
  void StopTimer() override {
    a_.shell_.slideTimer().setEnabled(false);
    if (a_.watchParent_) a_.watchParent_->setEnabled(false);
  }
  void HideMainWindow() override {
    a_.shell_.hideMainWindow();
    if (a_.exit_) a_.exit_->FormHide();
    a_.shell_.removeInputFilter();
  }
  void ShowCursor() override { a_.shell_.cursor().showCursor(true); }
  void DeleteTempFile(const std::string& name) override {
    std::error_code ec;
    fs::remove(a_.tempFolder_ / fs::u8path(name), ec);
  }
  void ReleaseHostComponent() override {
    a_.host_.reset();
    if (a_.exit_) a_.exit_->VerifyPassword = nullptr;
  }
  void OpenAddress(const std::string& address) override {
    show::OpenAddress(a_.shell_.shell(), address, 0, ShowMode::Normal);
  }
  void SaveOptions() override {
    SettingsStore* store = a_.shell_.settingsStore();
    if (!a_.player_ || !store) return;
    // A failed save is no reason to keep the panel open; the previous options stay.
    (void)a_.panel_.Save(*store, a_.player_->Package.Title());
  }
  void ReleaseShow() override {
    if (a_.player_) a_.player_->StopShow();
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
  if (!closed_) FormClose();
  // The worker may still be presenting into the shell's surfaces.
  engine_.WaitIdle();
}

PlayerServices SaverApp::Services(Surface* mirror) {
  return PlayerServices{
      engine_,          shell_.image32(),
      mirror,           shell_.slideTimer(),
      shell_.media(),   shell_.panelDisplay(),
      shell_.text(),    shell_.screenCapture(),
      shell_.desktop(), [](const std::string& p, PictureSize s) { return readPicture(p, s); },
      tempFolder_,      shell_.settingsStore()};
}

bool SaverApp::Start() {
  panelView_ = shell_.createConfigPanel(panel_);
  HostWindow& window = shell_.mainWindow();
  host_ = std::make_unique<TScreenSaver>(
      HostServices{window, shell_.desktop(), shell_.cursor(), shell_.password()}, arguments_);
  host_->ConfigurationBoxStyle = TConfigBoxStyle::cbsPanel;
  host_->ConfigurationBoxPanel = panel_.CfgBox.name;
  host_->OnPreviewActive = [this](TScreenSaver&) { ScreenSaverPreviewActive(); };
  host_->OnMainSaverActive = [this](TScreenSaver&) { ScreenSaverMainSaverActive(); };
  host_->OnConfigBoxActive = [this](TScreenSaver&) { ScreenSaverConfigBoxActive(); };
  if (options_.Hosted) {
    // The daemon hides the pointer, stacks its window and sizes it.
    host_->AutoMouseHide = false;
    host_->AutoOnTop = false;
    host_->AutoBorderLess = false;
    host_->AutoMaximize = false;
  }
  host_->Loaded();
  if (!FormCreate()) return false;
  // The password change has run by now; the host component has asked the loop to end.
  if (host_ && host_->ModeLetter() == 'A') return false;

  shell_.presentMainWindow();
  if (exit_) exit_->FormShow();
  return true;
}

void SaverApp::ScreenSaverPreviewActive() {
  previewActive_ = true;
  ScreenSaverMainSaverActive();
}

void SaverApp::LoaderFailure(const std::string& why) {
  shell_.showLoaderFailure(why);
  exitCode_ = 1;
  // Nothing was started that a close would have to undo, and no options may be saved.
  closed_ = true;
}

void SaverApp::ScreenSaverConfigBoxActive() {
  // The message-box style raises this twice; the show is read once.
  if (player_ || exitCode_) return;
  // ReadData with settings only: the header, the texts and the options fill the controls.
  player_ =
      std::make_unique<TSSWindow>(Services(nullptr), 0, 0, static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->ReadData(self_, true)) {
    LoaderFailure(player_->LoadError);
    shell_.mainWindow().terminate();
    return;
  }
  if (!panelView_) return;
  const ShowPackage& pkg = player_->Package;
  website_ = pkg.Website();
  panel_.FillFromSettings(player_->Settings);
  panel_.ApplyPackage(pkg.Header, pkg.Title(), website_);
  panel_.ConfigBoxActive(pkg.Header, pkg.Bannerlink());
  panelView_->OnAbout = [this] {
    const ShowPackage& p = player_->Package;
    btnAboutClick(about_, p.Title(), p.AboutText(), website_,
                  [this] { panelView_->showAbout(about_, [this] { about_.LinkClick(shell_.shell()); }); });
  };
  panelView_->OnWebsite = [this] { btnWebsiteClick(website_, shell_.shell(), shell_.mainWindow().handle()); };
  panelView_->OnBanner = [this] { imgBannerClick(player_->Package.Bannerlink(), shell_.shell()); };
  panelView_->OnLink = [this] { LinkClick(shell_.shell(), shell_.mainWindow().handle()); };
  panel_.OnCloseMainWindow = [this] { shell_.closeMainWindow(); };
  panelView_->sync();
  // Without a banner the dialog loses the strip's height.
  shell_.mainWindow().setClientSize(panel_.DialogSize());
  shell_.mainWindow().centreOnScreen();
}

bool SaverApp::FormCreate() {
  if (exitCode_) return false;
  HostWindow& window = shell_.mainWindow();
  window.setApplicationWindowStyle(AppWindowStyle::ToolWindow);
  const WindowSize screen = window.screenSize();
  shell_.image32().bitmap().setSize(screen.width, screen.height);
  shell_.image32().bitmap().clear(0xFF000000u);
  if (saverActive_) {
    if (previewActive_) {
      // A preview is only ever asked for by a program that names its window; without one
      // nobody would close it, so it ends at once and says why.
      const auto parent = arguments_.size() > 1 ? ParseWindowHandle(arguments_[1]) : std::nullopt;
      const bool embedded = parent && *parent != -1;
      if (host_ && host_->PreviewWindow && !embedded) {
        exitCode_ = kExitNoPreviewWindow;
        closed_ = true;
        return false;
      }
      LoadPreviewImage();
      // The preview lives as long as the window it is drawn into, which may be gone already
      // (the display settings closed while we started).
      if (host_ && host_->PreviewWindow) WatchParent();
      return true;
    }
    return StartMainSaver();
  }
  if (!host_ || host_->ModeLetter() == 'A') return true;
  if (!panelView_) return true;  // the message box has been shown; the loop ends at once
  panel_.AttachPreview(engine_, panelView_->previewSurface());
  panel_.PrepareForConfiguration(player_ ? player_->Package.Header.MelodyCount : 0);
  panelView_->sync();
  panelView_->startPreviewTimer();
  return true;
}

void SaverApp::WatchParent() {
  watchParent_ = shell_.createTimer();
  watchParent_->OnTimer = [this] {
    if (!shell_.followForeignParent()) {
      watchParent_->setEnabled(false);
      shell_.closeMainWindow();
    }
  };
  watchParent_->setInterval(options_.ParentWatchMs);
  watchParent_->setEnabled(true);
}

bool SaverApp::StartMainSaver() {
  // The frame is the primary screen, or the host window of a hosted show (whose later
  // size changes the display control follows by scaling).
  WindowSize client = shell_.mainWindow().screenSize();
  if (options_.Hosted)
    if (auto s = shell_.foreignParentSize()) client = *s;
  shell_.image32().bitmap().setSize(client.width, client.height);
  shell_.image32().bitmap().clear(0xFF000000u);

  const bool secondMonitor = !options_.Hosted && shell_.monitorCount() > 1;
  if (secondMonitor)
    if (auto r = shell_.monitorRect(1)) mirrorImage_ = shell_.createMirrorWindow(*r);

  player_ = std::make_unique<TSSWindow>(Services(mirrorImage_), client.width, client.height,
                                        static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->ReadData(self_, false)) {
    shell_.closeMirrorWindow();
    mirrorImage_ = nullptr;
    LoaderFailure(player_->LoadError);
    return false;
  }
  exitSide_ = std::make_unique<ExitSide>(*this);
  exit_ = std::make_unique<ExitRules>(*exitSide_, engine_, shell_.cursor(), player_->Settings);
  exit_->SecondMonitor = mirrorImage_ != nullptr;
  exit_->Exitlink = player_->Package.Exitlink();
  exit_->VerifyPassword = [this] { return host_ ? host_->VerifyPassword() : true; };
  player_->FinishScreenSaver = [this](bool end) { exit_->FinishScreenSaver(end); };
  if (options_.Hosted) {
    // The daemon owns the input; when its window goes, so does the show.
    WatchParent();
  } else {
    shell_.installInputFilter([this](const InputMessage& m) {
      if (exit_ && exit_->FilterInstalled) exit_->DeactivateScrSaver(m);
    });
    exit_->FilterInstalled = true;
  }
  if (OnShowLoaded) OnShowLoaded(*player_);
  player_->StartShow();
  return true;
}

void SaverApp::LoadPreviewImage() {
  auto package = readShowPackage(self_, true);
  if (!package) return;  // the window stays black
  auto blob = package.value().PreviewBlob();
  if (!blob) return;
  const fs::path file = tempFolder_ / "SSIMG.BMP";
  if (ExtractBlob(self_, file, blob.value(), BlobKind::Picture)) {
    const std::u8string name = file.u8string();
    // The preview window is this small: a decoder that can scale need not make more.
    if (auto picture = readPicture(std::string(name.begin(), name.end()), kPreviewPictureSize))
      shell_.showPreviewPicture(picture.value());
  }
  std::error_code ec;
  fs::remove(file, ec);
}

void SaverApp::FormClose() {
  if (closed_) return;
  closed_ = true;
  Steps steps(*this);
  CloseFacts facts;
  facts.SaverActive = saverActive_;
  facts.PreviewActive = previewActive_;
  if (exit_) facts.Exitlink = exit_->Exitlink;
  if (player_ && player_->Playlist) {
    const int current = player_->Playlist->state.CurrentMelody;
    const auto& melodies = player_->Package.Melodies;
    if (current >= 0 && current < int(melodies.size()))
      facts.CurrentMelodyFile = "SSSND" + SafeExtension(melodies[std::size_t(current)].Ext);
  }
  show::FormClose(steps, engine_, facts);
  engine_.WaitIdle();
  shell_.mainWindow().terminate();
}

}  // namespace show
