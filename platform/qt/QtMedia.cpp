#include "platform/qt/QtMedia.h"

#include <QAudioOutput>
#include <QImage>
#include <QEventLoop>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/qt/LazyLibrary.h"

namespace show {

namespace {

// FFmpeg's log level lives in libavutil, which the backend shares; opened only when the
// first media object is made, as the backend itself is.
LazyLibrary avutilLibrary{SHOW_LIBAVUTIL_SONAME};
SHOW_LAZY_FUNCTION(avutilLibrary, av_log_set_level);
bool quietWanted = false;
// How long a clip's panel waits for its first picture before it is shown all the same.
constexpr int kFirstFrameWaitMs = 2000;

// Called before each media object is made, while the backend has said nothing yet.
void applyMediaLogLevel() {
  if (quietWanted && avutilLibrary.available()) av_log_set_level(AV_LOG_QUIET);
}

}  // namespace

void quietMediaBackend() {
  quietWanted = true;
}

QtVideoPanel::QtVideoPanel(QWidget* parent) : QWidget(parent) {
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
  QWidget::setVisible(false);
}

QRect QtVideoPanel::toLogical(const Rect& r) const {
  // The show places the video in device pixels, as it composes; widgets take logical ones.
  const double dpr = devicePixelRatioF();
  if (dpr == 1.0) return QRect(r.left, r.top, r.width(), r.height());
  return QRectF(r.left / dpr, r.top / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
}

QVideoWidget* QtVideoPanel::video() {
  if (!video_) {
    applyMediaLogLevel();
    video_ = new QVideoWidget(this);
    video_->setAspectRatioMode(Qt::IgnoreAspectRatio);
    video_->setGeometry(rect());
    video_->setAttribute(Qt::WA_TransparentForMouseEvents, !inputEnabled_);
    video_->show();
  }
  return video_;
}

void QtVideoPanel::setBounds(const Rect& b) {
  bounds_ = b;
  if (!parked_) setGeometry(toLogical(b));
}

void QtVideoPanel::setVideoRect(const Rect& r) {
  videoRect_ = r;
  if (!parked_) video()->setGeometry(toLogical(r));
}

void QtVideoPanel::park() {
  parked_ = true;
  const QRect where = toLogical(bounds_);
  setGeometry(where.left(), where.top(), 1, 1);
  video()->setGeometry(0, 0, 1, 1);
  QWidget::setVisible(true);
}

void QtVideoPanel::unpark() {
  if (!parked_) return;
  parked_ = false;
  setGeometry(toLogical(bounds_));
  video()->setGeometry(toLogical(videoRect_));
}

Rect QtVideoPanel::bounds() const {
  return bounds_;
}

void QtVideoPanel::setEnabled(bool enabled) {
  // Input falls through to the main window, where the exit rules see it.
  QWidget::setEnabled(enabled);
  inputEnabled_ = enabled;
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  if (video_) video_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

QtMediaPlayer::QtMediaPlayer() {
  silentEnd_.setSingleShot(true);
  QObject::connect(&silentEnd_, &QTimer::timeout, [this] { ended(MediaNotifyValue::Successful); });
}

QtMediaPlayer::~QtMediaPlayer() {
  *alive_ = false;
  silentEnd_.stop();
  if (player_) player_->stop();
}

QMediaPlayer& QtMediaPlayer::player() {
  if (player_) return *player_;
  applyMediaLogLevel();
  player_ = std::make_unique<QMediaPlayer>();
  // Qt's audio path crashes when it has no device to play on; without one the sound is
  // left out and a file without pictures "plays" for its duration instead.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    audio_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(audio_.get());
  }
  QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged,
                   [this](QMediaPlayer::MediaStatus status) {
                     if (status == QMediaPlayer::EndOfMedia) ended(MediaNotifyValue::Successful);
                     if (status == QMediaPlayer::InvalidMedia) ended(MediaNotifyValue::Failure);
                   });
  QObject::connect(player_.get(), &QMediaPlayer::errorOccurred,
                   [this](QMediaPlayer::Error error, const QString&) {
                     if (error != QMediaPlayer::NoError) ended(MediaNotifyValue::Failure);
                   });
  if (panel_) player_->setVideoOutput(panel_->video());
  return *player_;
}

void QtMediaPlayer::ready() {
  held_ = false;
  (void)player();
  releaseHeld();
}

void QtMediaPlayer::releaseHeld() {
  if (!heldOpen_) return;
  heldOpen_ = false;
  const bool playIt = heldPlay_;
  heldPlay_ = false;
  if (!load().ok()) {
    // open() said yes for a file the player now refuses: the play command fails instead.
    const bool wasWaiting = waiting_;
    waiting_ = false;
    player_->setSource(QUrl());
    file_.clear();
    if (wasWaiting) notifyLater(MediaNotifyValue::Failure);
    return;
  }
  if (playIt) startPlaying();
}

void QtMediaPlayer::notifyLater(MediaNotifyValue value) {
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, [this, alive, value] {
    if (alive.lock() && *alive.lock() && onNotify) onNotify(value);
  });
}

void QtMediaPlayer::firstFrameLater() {
  std::weak_ptr<bool> alive = alive_;
  // Only for the play command that asked, and while its file is open.
  QTimer::singleShot(0, [this, alive, play = plays_] {
    if (alive.lock() && *alive.lock() && play == plays_ && !file_.empty() && onFirstFrame) onFirstFrame();
  });
}

void QtMediaPlayer::awaitFirstFrame() {
  // Qt 6.4's video widget gets no pictures while it is hidden, so the panel waits parked
  // (one pixel) until the first has come; a device that never sends one gets its place
  // after a while all the same.
  QtVideoPanel* panel = panel_;
  panel->park();
  QObject::disconnect(frameWatch_);
  std::weak_ptr<bool> alive = alive_;
  // Pictures come in a queue: only the first of them, or the time limit, counts.
  auto counted = std::make_shared<bool>(false);
  auto arrived = [this, alive, panel, counted, play = plays_] {
    if (*counted || !alive.lock() || !*alive.lock() || play != plays_ || panel != panel_) return;
    *counted = true;
    QObject::disconnect(frameWatch_);
    panel->unpark();
    firstFrameLater();
  };
  frameWatch_ = QObject::connect(panel->video()->videoSink(), &QVideoSink::videoFrameChanged, panel,
                                 [arrived](const QVideoFrame& f) {
                                   if (f.isValid()) arrived();
                                 });
  QTimer::singleShot(kFirstFrameWaitMs, panel, arrived);
}

void QtMediaPlayer::ended(MediaNotifyValue value) {
  if (!waiting_) return;
  waiting_ = false;
  notifyLater(value);
}

Status QtMediaPlayer::open(const std::string& file) {
  close();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such media file: " + file);
  file_ = file;
  if (held_) {
    heldOpen_ = true;
    return success();
  }
  if (Status s = load(); !s.ok()) {
    close();
    return s;
  }
  return success();
}

Status QtMediaPlayer::load() {
  QMediaPlayer& mp = player();
  mp.setSource(QUrl::fromLocalFile(QString::fromStdString(file_)));
  // The picture size is known once the file is loaded; wait for that (or for an error).
  if (mp.mediaStatus() == QMediaPlayer::LoadingMedia) {
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto done =
        QObject::connect(&mp, &QMediaPlayer::mediaStatusChanged, &loop, [&loop](QMediaPlayer::MediaStatus s) {
          if (s != QMediaPlayer::LoadingMedia) loop.quit();
        });
    timeout.start(openTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(done);
  }
  if (mp.mediaStatus() == QMediaPlayer::InvalidMedia || mp.error() != QMediaPlayer::NoError)
    return fail("cannot open media: " + mp.errorString().toStdString());
  return success();
}

void QtMediaPlayer::close() {
  if (waiting_) {
    waiting_ = false;
    notifyLater(MediaNotifyValue::Aborted);
  }
  silentEnd_.stop();
  heldOpen_ = heldPlay_ = false;
  ++plays_;
  releaseParkedPanel();
  if (player_) {
    player_->stop();
    player_->setSource(QUrl());
  }
  file_.clear();
}

Status QtMediaPlayer::play(bool notify) {
  if (file_.empty()) return fail("no media open");
  if (waiting_) {
    waiting_ = false;
    notifyLater(MediaNotifyValue::Superseded);
  }
  waiting_ = notify;
  if (heldOpen_) {
    heldPlay_ = true;
    return success();
  }
  startPlaying();
  return success();
}

void QtMediaPlayer::startPlaying() {
  QMediaPlayer& mp = player();
  ++plays_;
  if (mp.hasVideo() && panel_) {
    awaitFirstFrame();
  } else {
    firstFrameLater();
  }
  if (!audio_ && !mp.hasVideo()) {
    silentEnd_.start(static_cast<int>(std::max<qint64>(mp.duration(), 1)));
    return;
  }
  mp.setPosition(0);
  mp.play();
}

std::int64_t QtMediaPlayer::lengthMs() {
  if (file_.empty() || heldOpen_ || !player_) return -1;
  const qint64 d = player_->duration();
  return d > 0 ? d : -1;
}

std::int64_t QtMediaPlayer::positionMs() {
  if (file_.empty() || heldOpen_ || !player_) return -1;
  // A sound played without a sound device moves on with its timer.
  if (silentEnd_.isActive()) return std::max<qint64>(silentEnd_.interval() - silentEnd_.remainingTime(), 0);
  return player_->position();
}

Rect QtMediaPlayer::displayRect() {
  // A video's size is needed now: a held file is opened for it.
  releaseHeld();
  if (!player_) return Rect{};
  const QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  if (!size.isValid() || !player_->hasVideo()) return Rect{};
  return Rect(0, 0, size.width(), size.height());
}

void QtMediaPlayer::releaseParkedPanel() {
  // A panel still waiting for its clip's first picture was never shown as far as the show
  // knows: it goes back hidden, at its place.
  QObject::disconnect(frameWatch_);
  if (panel_ && panel_->parked()) {
    panel_->unpark();
    panel_->setVisible(false);
  }
}

void QtMediaPlayer::setDisplay(VideoPanel* panel) {
  if (panel != panel_) releaseParkedPanel();
  panel_ = dynamic_cast<QtVideoPanel*>(panel);
  if (player_) player_->setVideoOutput(panel_ ? panel_->video() : nullptr);
}

bool QtMediaPlayer::currentPicture(Bitmap32& out) {
  if (file_.empty() || !panel_ || !player_ || !player_->hasVideo()) return false;
  const QImage image =
      panel_->video()->videoSink()->videoFrame().toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
  // Format_RGB32 is 0xffRRGGBB per pixel, as a show pixel is.
  out.setSize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(out.scanLine(y), image.constScanLine(y), std::size_t(image.width()) * 4);
  return true;
}

void QtMediaPlayer::setDisplayRect(const Rect& r) {
  if (panel_) panel_->setVideoRect(r);
}

}  // namespace show
