#include "shells/linux/QtSaverShell.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "package/ShowPackage.h"
#ifdef SHOW_HAVE_FACE_FINDER
#include "platform/faces/DlibFaceFinder.h"
#endif
#include "shells/linux/QtConfigPanel.h"

namespace show {

namespace {

// The panel's widgets under the main window, registered with it as the panel CfgBox.
class QtPanelView final : public ConfigPanelView {
 public:
  QtPanelView(ConfigPanel& model, QtMainWindow& window)
      : window_(window), name_(model.cfgBox.name), view_(new QtConfigPanelView(model, &window)) {
    window_.addPanel(name_, view_->widget(name_));
    view_->onAbout = [this] { call(onAbout); };
    view_->onWebsite = [this] { call(onWebsite); };
    view_->onBanner = [this] { call(onBanner); };
    view_->onLink = [this] { call(onLink); };
  }
  ~QtPanelView() override {
    window_.removePanel(name_);
    // The widgets go first, while the view they signal to is still there.
    delete view_->widget(name_);
    delete view_;
  }

  Surface& previewSurface() override { return view_->previewSurface(); }
  void sync() override { view_->sync(); }
  void startPreviewTimer() override { view_->startPreviewTimer(); }
  std::optional<std::string> pickFolder() override {
    return view_->pickFolder ? view_->pickFolder() : std::nullopt;
  }
  void showAbout(AboutWindow& about, std::function<void()> link) override {
    QtAboutDialog dialog(about, &window_);
    dialog.onLink = std::move(link);
    dialog.sync();
    dialog.exec();
  }

 private:
  static void call(const std::function<void()>& f) {
    if (f) f();
  }
  QtMainWindow& window_;
  std::string name_;
  QtConfigPanelView* view_;
};

// The mirror on several monitors: the show draws into one bitmap, and every flushed
// rectangle goes on to each monitor's display control, which scales it to its own monitor
// when that differs in size or scale.
class QtMirrorGroup final : public Surface {
 public:
  explicit QtMirrorGroup(std::vector<QtSurface*> images) : images_(std::move(images)) {
    bitmap_.setSize(images_.front()->bitmap().width(), images_.front()->bitmap().height());
    bitmap_.clear(0xFF000000u);
  }
  Bitmap32& bitmap() override { return bitmap_; }
  void flush(const Rect& rect) override {
    for (QtSurface* image : images_) {
      Bitmap32& shown = image->bitmap();
      Rect r = rect;
      if (shown.width() != bitmap_.width() || shown.height() != bitmap_.height()) {
        shown.setSize(bitmap_.width(), bitmap_.height());
        r = bitmap_.boundsRect();
      }
      copyRect(shown, r, bitmap_, r);
      image->flush(r);
    }
  }

 private:
  Bitmap32 bitmap_;
  std::vector<QtSurface*> images_;  // owned by their windows
};

}  // namespace

std::unique_ptr<FaceFinder> QtSaverShell::startFaceFinder() {
#ifdef SHOW_HAVE_FACE_FINDER
  return std::make_unique<DlibFaceFinder>();
#else
  return nullptr;
#endif
}

QtSaverShell::QtSaverShell(SettingsStore* store, std::unique_ptr<FaceFinder> faces)
    : store_(store), faces_(std::move(faces)) {
  media_ = std::make_unique<QtMediaPlayer>();
  // The first picture goes on the screen before the media side is made: a melody of the
  // show's start waits for it (about a tenth of a second).
  media_->holdUntilReady();
  // The main window and its display controls, as designed.
  window_ = std::make_unique<QtMainWindow>();
  image32_ = new QtSurface(window_.get());
  image32_->setProperty("fillsWindow", true);
  prImage_ = new QtSurface(window_.get());
  prImage_->setProperty("fillsWindow", true);
  prImage_->hide();
  panelDisplay_ = new QtVideoPanel(window_.get());
  window_->addPanel("Image32", image32_);
  window_->addPanel("PrImage", prImage_);
  window_->addPanel("PanelDisplay", panelDisplay_);
  image32_->onPainted = [this] {
    // Queued, so the picture reaches the screen before the media side is made.
    if (!mediaReady_) QTimer::singleShot(0, image32_, [this] { mediaReady(); });
    if (paintedHook_) paintedHook_();
  };
}

void QtSaverShell::mediaReady() {
  if (mediaReady_) return;
  mediaReady_ = true;
  media_->ready();
  (void)panelDisplay_->video();
}

void QtSaverShell::presentMainWindow() {
  window_->present();
  // The configuration panel and the preview picture never paint Image32.
  QTimer::singleShot(1000, image32_, [this] { mediaReady(); });
}

QtSaverShell::~QtSaverShell() {
  filter_.reset();
  mirrorForms_.clear();
  mirrorImage_.reset();
  // The media player may still point at the video widget inside the window.
  image32_->onPainted = nullptr;
  media_->setDisplay(nullptr);
  media_->close();
}

std::unique_ptr<IntervalTimer> QtSaverShell::createTimer() {
  return std::make_unique<QtIntervalTimer>();
}

void QtSaverShell::setPaintedHook(std::function<void()> hook) {
  paintedHook_ = std::move(hook);
}

void QtSaverShell::showPreviewPicture(const Bitmap32& picture) {
  prImage_->bitmap().assign(picture);
  prImage_->show();
  image32_->hide();
  prImage_->update();
}

std::unique_ptr<ConfigPanelView> QtSaverShell::createConfigPanel(ConfigPanel& model) {
  return std::make_unique<QtPanelView>(model, *window_);
}

std::optional<WindowSize> QtSaverShell::foreignParentSize() {
  if (window_->foreignParent() == 0) return std::nullopt;
  return foreignWindowSize(window_->foreignParent());
}

Surface* QtSaverShell::createMirrorWindow(const Rect& r) {
  return createMirrorWindows({r});
}

Surface* QtSaverShell::createMirrorWindows(const std::vector<Rect>& bounds) {
  closeMirrorWindow();
  mirrorForms_.clear();
  std::vector<QtSurface*> images;
  for (const Rect& r : bounds) {
    auto form =
        std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    form->setWindowTitle(QStringLiteral("Screen Saver"));
    form->setGeometry(r.left, r.top, r.width(), r.height());
    form->setMouseTracking(true);
    auto* image = new QtSurface(form.get());
    image->setGeometry(0, 0, r.width(), r.height());
    image->bitmap().setSize(r.width(), r.height());
    image->bitmap().clear(0xFF000000u);
    image->show();
    form->show();
    images.push_back(image);
    mirrorForms_.push_back(std::move(form));
  }
  if (images.empty()) return nullptr;
  mirrorImage_ = std::make_unique<QtMirrorGroup>(std::move(images));
  return mirrorImage_.get();
}

void QtSaverShell::closeMirrorWindow() {
  // Only hidden: a transition's last presentation may still be queued for its surface;
  // the windows themselves go with the shell.
  for (auto& form : mirrorForms_) form->close();
}

double QtSaverShell::deviceScale() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->devicePixelRatio() : 1.0;
}

void QtSaverShell::installInputFilter(std::function<void(const InputMessage&)> filter) {
  filter_.reset();
  filter_ = std::make_unique<QtInputFilter>(std::move(filter));
}

void QtSaverShell::showLoaderFailure(const std::string& why) {
  std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, why.c_str());
  if (!quietFailures)
    QMessageBox::critical(nullptr, QStringLiteral("Screen Saver"),
                          QString::fromLatin1(kLoaderFailureMessage));
}

}  // namespace show
