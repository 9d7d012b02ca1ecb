#include "player/SlideShow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <limits>
#include <system_error>

#include "graphics/Draw.h"
#include "graphics/SoftFill.h"
#include "package/Blob.h"
#include "player/Gradient.h"
#include "player/Placement.h"

namespace show {

namespace fs = std::filesystem;

namespace {

constexpr int kFrameTime = 9;
// How long the read-ahead worker may look for faces: the first slide keeps the show's start
// quick (it may then move without them); later ones have the slide's time to spare.
constexpr int kFirstFaceBudgetMs = 250;
constexpr int kFaceBudgetMs = 1500;
// How often a slide change waiting for a photo still being read looks again.
constexpr int kPhotoPollMs = 50;

bool sameExtension(const std::string& ext, const char* upper) {
  std::string u;
  for (unsigned char c : ext) u += char(std::toupper(c));
  return u == upper;
}

MediaNotify toPlaylistNotify(MediaNotifyValue v) {
  switch (v) {
    case MediaNotifyValue::Successful:
      return MediaNotify::Successful;
    case MediaNotifyValue::Superseded:
      return MediaNotify::Superseded;
    case MediaNotifyValue::Aborted:
      return MediaNotify::Aborted;
    default:
      return MediaNotify::Failure;
  }
}

// A followed photo as one of the show's own pictures: the show's size mode, no caption, no mask.
SlideRecord photoRecord(const Photo& photo) {
  SlideRecord r;
  r.ItemStretch = -1;
  r.MaskIndex = -1;
  const std::string& p = photo.path;
  const auto slash = p.find_last_of("/\\"), dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) r.Ext = p.substr(dot);
  return r;
}

}  // namespace

SlideShow::SlideShow(PlayerServices services, int clientWidth, int clientHeight, std::uint32_t seed)
    : random(seed),
      services_(std::move(services)),
      width_(std::max(clientWidth, 0)),
      height_(std::max(clientHeight, 0)),
      readAhead_(services_.decode, services_.decodeInto) {
  secondMonitor = services_.mirrorImage != nullptr;
  services_.timer.setEnabled(false);
  services_.timer.setInterval(5000);
  services_.timer.onTimer = [this] { onSlideTimer(); };
  services_.mPlay.onNotify = [this](MediaNotifyValue v) { onMediaNotify(v); };
  services_.mPlay.onFirstFrame = [this] { onClipFirstFrame(); };
  if (IntervalTimer* t = services_.clipTimer) {
    t->setEnabled(false);
    t->setInterval(ClipWatch::kCheckMs);
    t->onTimer = [this] { onClipCheck(); };
  }
  if (IntervalTimer* t = services_.frameTimer) {
    t->setEnabled(false);
    t->onTimer = [this] { onFrameTimer(); };
  }
}

SlideShow::~SlideShow() {
  services_.timer.onTimer = nullptr;
  services_.mPlay.onNotify = nullptr;
  services_.mPlay.onFirstFrame = nullptr;
  if (IntervalTimer* t = services_.clipTimer) {
    t->setEnabled(false);
    t->onTimer = nullptr;
  }
  if (IntervalTimer* t = services_.frameTimer) {
    t->setEnabled(false);
    t->onTimer = nullptr;
  }
}

// ---- loading ---------------------------------------------------------------------------

Status SlideShow::extract(const Result<BlobRef>& blob, const fs::path& dest, BlobKind kind) {
  if (!blob.ok()) return fail(blob.error());
  Status s = extractBlob(showPackage.Path, dest, blob.value(), kind);
  if (s.ok()) trace("file-write " + dest.filename().string());
  return s;
}

void SlideShow::deleteFile(const fs::path& path) {
  // Only our own temporary files ever go: a followed clip plays from the user's folder.
  if (path.empty() || path.parent_path() != (services_.tempFolder / "x").parent_path()) return;
  std::error_code ec;
  if (fs::remove(path, ec)) trace("file-delete " + path.filename().string());
}

std::string SlideShow::uniqueName(const char* stem, const std::string& ext) {
  return stem + std::to_string(++fileSerial_) + ext;
}

void SlideShow::randomizeBackground() {
  ::show::randomizeBackground(showPackage.Header, random);
}

void SlideShow::paintBackground() {
  ::show::paintBackground(backgroundBitmap, width_, height_, showPackage.Header, nullptr, gradientScratch_);
  backgroundPainted_ = true;
}

void SlideShow::ensureBackground() {
  if (!backgroundPainted_) paintBackground();
}

bool SlideShow::readData(const fs::path& showFile, bool settingsOnly) {
  loadError.clear();
  // What was prepared belongs to the show and the options read before.
  readAhead_.drop();
  ++generation_;
  retired_.clear();
  try {
    auto package = readShowPackage(showFile, settingsOnly);
    if (!package.ok()) {
      loadError = package.error();
      return false;
    }
    showPackage = std::move(package).value();
    auto settings = readPlayerSettings(showPackage, services_.store);
    if (!settings.ok()) {
      loadError = settings.error();
      return false;
    }
    playerSettings = std::move(settings).value();
    // The options of this run are held once, in playerSettings; the header keeps the
    // package's own defaults as they were read.
    const PackageHeader& h = showPackage.Header;
    if (settingsOnly) return true;

    randomizeBackground();
    imageCache.reset(ItemCount());
    // A first slide made ahead paints the gradient on the worker, straight into its frame.
    if (firstSlideAhead && h.BackgroundSize == 0)
      backgroundPainted_ = false;
    else
      paintBackground();
    backgroundPicture.reset();
    if (h.BackgroundSize != 0) {
      const fs::path file = tempPath("SSBG" + safeExtension(h.BackgroundExt));
      if (Status s = extract(showPackage.backgroundBlob(), file, BlobKind::picture); !s.ok()) {
        loadError = "background: " + s.error();
        return false;
      }
      auto picture = services_.decode(file.string(), {});
      if (!picture.ok()) {
        loadError = "background: " + picture.error();
        return false;
      }
      // The file stays: the description keeps it until the next load overwrites it.
      drawBackgroundPicture(backgroundBitmap, width_, height_, h.BackgroundImageMode, picture.value());
      backgroundPicture = std::move(picture).value();
    }
    keepOneRandomMelody(showPackage, playerSettings.PlayOneRandom, [this](int n) { return random(n); });
    playlist.emplace(melodySide_, services_.desktop, playerSettings, random,
                     int(showPackage.Melodies.size()));
    playlist->state.currentMelody = 0;
    playlist->traceSink = [this](const std::string& line) { trace(line); };
    return true;
  } catch (const std::exception& e) {
    loadError = e.what();
    return false;
  }
}

// ---- sequencing and timer --------------------------------------------------------------

void SlideShow::chooseNextCounter() {
  // A show of one item keeps it without effects; one that follows folders changes slides
  // whatever its own items, so its effects stay.
  std::string effectsOfOwnItems = playerSettings.Effect;
  ::show::chooseNextCounter(sequence, ItemCount(), playerSettings.DisplayOrder,
                            showPackage.Header.OpeningItem,
                            turns_ ? effectsOfOwnItems : playerSettings.Effect, random);
}

int SlideShow::randomEffect() {
  return ::show::randomEffect(playerSettings.Effect, random);
}

int SlideShow::transitionSteps() const {
  return ::show::transitionSteps(stepWidth > 0 ? stepWidth : width_, playerSettings.EffectSpeed);
}

int SlideShow::intervalAfter(int item) const {
  // A per-item time has no panel to bound it; past the timer's range it means "stay".
  if (item >= 0 && item < ItemCount() && showPackage.Items[std::size_t(item)].ItemSeconds > 0)
    return slideIntervalMs(showPackage.Items[std::size_t(item)].ItemSeconds);
  return slideIntervalMs(playerSettings.Seconds);
}

int SlideShow::nextInterval() const {
  if (clipsPassedOver_ > 0 && clipsPassedOver_ < ItemCount()) return 1;
  return intervalAfter(shownItem);
}

void SlideShow::startShow() {
  turns_.reset();
  turnChosen_ = false;
  if (services_.photos) turns_.emplace(*services_.photos, playerSettings.FolderJoin);
  if (playlist) playlist->start();
  sequence.currentItem = -1;
  if (showPackage.Header.OpeningItem && ItemCount() > 0)
    sequence.currentItem = 0;
  else
    chooseNextCounter();
  skipNextTransition = true;
  firstSlideWaiting_ = true;
  if (firstSlideAhead && !playerSettings.DesktopStart)
    prepareNext();
  else
    showFirstSlide();
}

void SlideShow::showFirstSlide() {
  if (!firstSlideWaiting_) return;
  firstSlideWaiting_ = false;
  if (turns_ && !playerSettings.DesktopStart && showFollowedTurn(true)) return;
  loadImage(sequence.currentItem, playerSettings.DesktopStart);
  if (!playerSettings.DesktopStart) {
    chooseNextCounter();
    turnChosen_ = false;
  }
  if ((ItemCount() > 0 || turns_) && !videoPlaying) {
    services_.timer.setInterval(playerSettings.DesktopStart ? 1 : nextInterval());
    services_.timer.setEnabled(true);
  } else {
    services_.timer.setEnabled(false);
  }
  // Once per run; the stored option stays as it is.
  playerSettings.DesktopStart = false;
  if (readAheadAfterFirstPaint)
    readAheadHeld_ = true;
  else
    prepareNext();
}

void SlideShow::onPainted() {
  if (!readAheadHeld_) return;
  readAheadHeld_ = false;
  prepareNext();
}

void SlideShow::onSlideTimer() {
  TransitionEngine& engine = services_.engine;
  readAheadHeld_ = false;
  if (engine.transAbort) {
    if (finishScreenSaver) finishScreenSaver(true);
    return;
  }
  services_.timer.setEnabled(false);
  if (turns_ && showFollowedTurn(false)) return;
  loadImage(sequence.currentItem, false);
  chooseNextCounter();
  turnChosen_ = false;
  services_.timer.setInterval(nextInterval());
  if ((ItemCount() > 1 || turns_) && !videoPlaying && !engine.transBusy) services_.timer.setEnabled(true);
  // A single Flash item re-shows itself: the builder's way of keeping an animation going.
  if (ItemCount() == 1 &&
      (sameExtension(showPackage.Items[0].Ext, ".SWF") || sameExtension(showPackage.Items[0].Ext, ".FLA")))
    services_.timer.setEnabled(true);
  // During a transition the worker would only slow it down; its end asks instead.
  if (!engine.transBusy) prepareNext();
}

void SlideShow::prepareNext() {
  try {
    requestNext();
  } catch (...) {
    // No worker (no thread or no memory for one): the slide is made at its change.
    readAhead_.drop();
  }
}

void SlideShow::requestNext() {
  if (services_.engine.transAbort) return;
  SlideJob job;
  SlideRecord photoItem;
  const SlideRecord* itemOf = nullptr;
  if (turns_) {
    if (readAhead_.pending()) return;  // the next slide is being made already
    if (!turnChosen_) chooseTurn();
    if (const auto& photo = nextTurn_.photo) {
      if (photo->clip) return;  // it plays from its path at its turn
      photoItem = photoRecord(*photo);
      itemOf = &photoItem;
      job.photo = photo->path;
    }
  }
  const int index = itemOf ? -1 : sequence.currentItem;
  if (!itemOf) {
    if (!makeSlidesAhead || index < 0 || index >= ItemCount()) return;
    itemOf = &showPackage.Items[std::size_t(index)];
  }
  const SlideRecord& item = *itemOf;
  const PackageHeader& h = showPackage.Header;
  job.index = index;
  job.generation = generation_;
  job.package = showPackage.Path;
  const bool video = job.photo.empty() && isVideoExtension(item.Ext);
  if (!job.photo.empty()) {
    // Decoded from its own path.
  } else if (const Bitmap32* cached = imageCache.peek(index)) {
    job.cached = cached;
  } else {
    auto blob = showPackage.itemBlob(std::size_t(index));
    if (!blob.ok()) return;
    job.item = blob.value();
    job.kind = video ? BlobKind::Clip : BlobKind::picture;
    job.file = tempPath(uniqueName("SSIMG", safeExtension(item.Ext)));
  }
  job.sizeMode = item.ItemStretch == -1 ? playerSettings.Stretch : item.ItemStretch;
  job.box = decodeBox(job.sizeMode, item);
  job.compose = !video;
  job.moves = movesInMode(job.sizeMode, item);
  if (job.moves) job.motion = motionRequest(index, job.sizeMode == kSizeStretch, firstSlideWaiting_);
  job.blurredFill = playerSettings.BlurredFill;
  job.width = width_;
  job.height = height_;
  job.masked = item.MaskIndex >= 0;
  if (job.masked && std::size_t(item.MaskIndex) < showPackage.Masks.size()) {
    if (auto blob = showPackage.maskBlob(std::size_t(item.MaskIndex)); blob.ok()) {
      const int format = showPackage.Masks[std::size_t(item.MaskIndex)].Format;
      job.mask = blob.value();
      job.maskFile = tempPath(uniqueName("SSMASK", format == 0 ? ".bmp" : format == 1 ? ".png" : ".gif"));
    }
  }
  job.header = h;
  if (backgroundPainted_) {
    job.background = &backgroundBitmap;
  } else {
    job.paintBackground = true;
    job.backgroundInFrame = firstSlideWaiting_;
  }
  job.backgroundPicture = backgroundPicture ? &*backgroundPicture : nullptr;
  job.random = random;
  job.retired = std::move(retired_);
  retired_.clear();
  readAhead_.request(std::move(job));
}

// ---- followed folders ------------------------------------------------------------------

void SlideShow::chooseTurn() {
  nextTurn_ = turns_->next(ItemCount());
  turnChosen_ = true;
}

void SlideShow::armSlideTimer(int ms) {
  services_.timer.setInterval(ms);
  if (!videoPlaying && !services_.engine.transBusy) services_.timer.setEnabled(true);
}

bool SlideShow::showFollowedTurn(bool first) {
  if (!turnChosen_) {
    chooseTurn();
  } else if (!nextTurn_.photo && nextTurn_.standIn && services_.photos->count() > 0) {
    // An own item was made ready to stand in while no photo was known; one is known now.
    readAhead_.drop();
    chooseTurn();
  }
  if (!nextTurn_.photo) return false;
  const Photo photo = *nextTurn_.photo;
  if (photo.clip) return playPhotoClip(photo) || photoFailed(photo.path);
  if (!readAhead_.pending()) prepareNext();
  if (!readAhead_.pending()) {
    // No worker to read it: the own item has this turn, and photos are asked for again at
    // the next.
    turnChosen_ = false;
    return false;
  }
  if (!waitForPhotos && !readAhead_.ready()) {
    // A slow folder: the slide on the screen stays until the photo is read.
    armSlideTimer(kPhotoPollMs);
    return true;
  }
  PreparedSlide& ready = *readAhead_.take();
  if (ready.job.photo != photo.path || ready.job.generation != generation_) {
    // Made for another slide (an own item's file goes with it).
    if (ready.fileWritten && !ready.fileDeleted) deleteFile(ready.job.file);
    ready.picture.release();
    prepareNext();
    armSlideTimer(kPhotoPollMs);
    return true;
  }
  if (!ready.status.ok() || !ready.composed) {
    ready.picture.release();
    return photoFailed(photo.path);
  }
  turnChosen_ = false;
  trace("photo " + photo.path);
  finishMotion();
  clipAwaitsFrame_ = false;
  turns_->shown();
  presentPrepared(ready);
  photoShown(first);
  return true;
}

bool SlideShow::playPhotoClip(const Photo& photo) {
  trace("photo " + photo.path);
  finishMotion();
  clipAwaitsFrame_ = false;
  // The clip's frame: the background its panel comes up over.
  ensureBackground();
  frame_.setSize(width_, height_);
  copyRect(frame_, frame_.boundsRect(), backgroundBitmap, backgroundBitmap.boundsRect());
  if (!playVideo(-1, playerSettings.Stretch, fs::u8path(photo.path))) return false;
  turnChosen_ = false;
  turns_->shown();
  photoShown(false);
  return true;
}

bool SlideShow::photoFailed(const std::string& path) {
  trace("photo-skip " + path);
  if (!turns_->failed(path)) {
    // Photo after photo failed: this slide is the show's own item (or the screen stays as it
    // is), and photos are tried again at the next.
    chooseTurn();
    return false;
  }
  // The next photo is read at once; the slide on the screen stays meanwhile.
  turnChosen_ = false;
  prepareNext();
  armSlideTimer(kPhotoPollMs);
  return true;
}

void SlideShow::photoShown(bool first) {
  playerSettings.DesktopStart = false;
  armSlideTimer(slideIntervalMs(playerSettings.Seconds));
  if (first && readAheadAfterFirstPaint)
    readAheadHeld_ = true;
  else if (!services_.engine.transBusy)
    prepareNext();
}

void SlideShow::restartTimer() {
  services_.timer.setEnabled(true);
  if (services_.engine.transAbort && finishScreenSaver) finishScreenSaver(true);
}

// ---- composition -----------------------------------------------------------------------

void SlideShow::showOn(Surface& surface, const Bitmap32& frame) {
  Bitmap32& b = surface.bitmap();
  if (b.width() != frame.width() || b.height() != frame.height()) b.setSize(frame.width(), frame.height());
  copyRect(b, frame.boundsRect(), frame, frame.boundsRect());
  if (!b.empty()) surface.flush(b.boundsRect());
}

void SlideShow::loadImage(int index, bool desktopShot) {
  trace("load " + std::to_string(index));
  finishMotion();
  // A clip's late first picture must not cover what comes after it.
  clipAwaitsFrame_ = false;
  try {
    tryLoadImage(index, desktopShot);
  } catch (...) {
    // Out of memory or a platform failure: the slide is skipped, the show goes on.
  }
}

bool SlideShow::tryLoadImage(int index, bool desktopShot) {
  PackageHeader& h = showPackage.Header;
  PreparedSlide* ready = readAhead_.take();
  if (ready) {
    const SlideJob& job = ready->job;
    const int sizeMode =
        index >= 0 && index < ItemCount() && showPackage.Items[std::size_t(index)].ItemStretch != -1
            ? showPackage.Items[std::size_t(index)].ItemStretch
            : playerSettings.Stretch;
    if (!ready->status.ok() || job.index != index || job.generation != generation_ ||
        job.sizeMode != sizeMode) {
      if (ready->fileWritten && !ready->fileDeleted) {
        std::error_code ec;
        fs::remove(job.file, ec);
      }
      // Outside the cache it would be more than the budget allows.
      ready->picture.release();
      ready = nullptr;
    }
  }
  // The slide made ahead holds exactly what this change would draw when the generator has
  // not moved since it was asked for; the desktop start draws its own first screen.
  if (ready && ready->composed && !desktopShot && ready->job.random.state() == random.state()) {
    clipsPassedOver_ = 0;  // a composed slide is a picture
    return presentPrepared(*ready);
  }

  if (h.RepaintBackground) {
    randomizeBackground();
    paintBackground();
    if (backgroundPicture)
      drawBackgroundPicture(backgroundBitmap, width_, height_, h.BackgroundImageMode, *backgroundPicture);
  }
  ensureBackground();
  Bitmap32& frame = frame_;
  frame.setSize(width_, height_);
  copyRect(frame, frame.boundsRect(), backgroundBitmap, backgroundBitmap.boundsRect());

  if (desktopShot) {
    trace("desktop-shot");
    services_.screen.captureDesktop(frame);
    showOn(services_.image32, frame);
  }
  if (index < 0 || index >= ItemCount()) {
    // No item to follow the desktop picture (an empty show): the desktop stays.
    if (desktopShot) slideShown();
    return false;
  }
  const SlideRecord& item = showPackage.Items[std::size_t(index)];
  const int sizeMode = item.ItemStretch == -1 ? playerSettings.Stretch : item.ItemStretch;
  const bool extracted = ready && ready->fileWritten;
  fs::path file;
  if (extracted) {
    file = ready->job.file;
    trace("file-write " + file.filename().string());
  } else if (!imageCache.loaded(index)) {
    file = tempPath(uniqueName("SSIMG", safeExtension(item.Ext)));
    const BlobKind kind = isVideoExtension(item.Ext) ? BlobKind::Clip : BlobKind::picture;
    if (!extract(showPackage.itemBlob(std::size_t(index)), file, kind).ok()) return false;
  }
  if (isVideoExtension(item.Ext)) {
    clipsPassedOver_ = playVideo(index, sizeMode, file) ? 0 : clipsPassedOver_ + 1;
    return true;
  }
  clipsPassedOver_ = 0;

  Surface* target = &services_.image32;
  if (!desktopShot) {
    Bitmap32* picture = imageCache.use(index);
    if (!picture) {
      // A picture drawn scaled to the screen needs no more pixels than the screen has; one
      // shown at its native size (centred) must be decoded whole.
      const PictureSize box = decodeBox(sizeMode, item);
      Bitmap32 bitmap;
      if (ready && ready->decoded) {
        bitmap = std::move(ready->picture);
      } else {
        auto decoded = services_.decode(file.string(), box);
        if (!decoded.ok()) {
          deleteFile(file);
          return false;
        }
        bitmap = std::move(decoded).value();
        makeOpaque(bitmap);
      }
      ++decodes_;
      picture = &imageCache.store(index, std::move(bitmap));
    }
    std::optional<Bitmap32> mask;
    if (item.MaskIndex >= 0) {
      mask.emplace();
      loadMask(item.MaskIndex, *mask);
    }
    const Rect R = placementRect(sizeMode, width_, height_, picture->width(), picture->height(), random);
    moving_.moves = false;
    if (movesInMode(sizeMode, item)) {
      // Made here only when the worker could not make it: planned without faces, which
      // would hold the show up.
      MotionRequestFor request = motionRequest(index, sizeMode == kSizeStretch, false);
      request.faces = nullptr;
      prepareMovingPicture(moving_, *picture, frame, request);
    }
    if (moving_.moves) {
      drawMovingFrame(frame, moving_, 0);
    } else {
      if (playerSettings.BlurredFill && leavesBorders(R, width_, height_)) drawSoftFill(frame, *picture);
      composeScaled(*picture, frame, R, mask ? &*mask : nullptr);
    }
    shownPicture = index;
    shownItem = index;
    if (moving_.moves)
      layMovingCaption(frame);
    else
      drawItemCaption(frame);
    mirrorToggle = secondMonitor ? !mirrorToggle : true;
    target = mirrorToggle ? &services_.image32 : services_.mirrorImage;
  }
  presentFrame(*target, frame);
  if (extracted && ready->fileDeleted)
    trace("file-delete " + file.filename().string());
  else
    deleteFile(file);
  return true;
}

bool SlideShow::presentPrepared(PreparedSlide& ready) {
  const SlideJob& job = ready.job;
  PackageHeader& h = showPackage.Header;
  random = ready.randomAfter;
  ++madeAhead_;
  if (h.RepaintBackground) {
    h.BackColor = ready.header.BackColor;
    h.BackColor2 = ready.header.BackColor2;
    h.GradientStyle = ready.header.GradientStyle;
  }
  if (h.RepaintBackground || ready.backgroundPainted) {
    std::swap(backgroundBitmap, ready.background);
    backgroundPainted_ = true;
  }
  if (ready.fileWritten) trace("file-write " + job.file.filename().string());
  if (!job.photo.empty()) {
    // A photo comes once a cycle: it is not cached, and its memory is the next one's.
    ++decodes_;
    retired_.push_back(std::move(ready.picture));
  } else if (ready.decoded) {
    ++decodes_;
    imageCache.store(job.index, std::move(ready.picture), &retired_);
  } else {
    (void)imageCache.use(job.index);
  }
  if (ready.maskWritten) {
    trace("file-write " + job.maskFile.filename().string());
    trace("file-delete " + job.maskFile.filename().string());
  }
  // The buffers change places, so both stay warm for the slides to come.
  std::swap(frame_, ready.frame);
  std::swap(moving_, ready.moving);
  shownPicture = job.index;
  shownItem = job.index;
  if (moving_.moves)
    layMovingCaption(frame_);
  else
    drawItemCaption(frame_);
  mirrorToggle = secondMonitor ? !mirrorToggle : true;
  presentFrame(mirrorToggle ? services_.image32 : *services_.mirrorImage, frame_);
  if (ready.fileDeleted)
    trace("file-delete " + job.file.filename().string());
  else if (ready.fileWritten)
    deleteFile(job.file);
  return true;
}

void SlideShow::presentFrame(Surface& target, const Bitmap32& frame) {
  // The picture moves once it is up: the transition (or the plain copy) ends on the frame
  // the motion starts from.
  motionTarget_ = &target;
  motionPending_ = moving_.moves;
  if (skipNextTransition) {
    Bitmap32& screen = services_.image32.bitmap();
    if (&frame == &frame_ && screen.empty() && !secondMonitor) {
      // The first slide of a desktop program, whose screen was left unmade: the frame
      // becomes the screen, which spares copying it and the first touch of fresh memory.
      screen.swap(frame_);
      services_.image32.flush(screen.boundsRect());
    } else {
      showOn(services_.image32, frame);
      if (secondMonitor) showOn(*services_.mirrorImage, frame);
    }
    slideShown();
  } else {
    TransitionEngine& engine = services_.engine;
    const int effect = randomEffect();
    const int steps = transitionSteps();
    trace("transition " + std::to_string(effect) + " " + std::to_string(steps));
    engine.runTransition(target, frame, effect, kFrameTime, steps, false);
    if (engine.currentTransition)
      engine.currentTransition->onTerminate = [this] {
        slideShown();
        restartTimer();
        prepareNext();
      };
    else
      slideShown();
  }
  skipNextTransition = false;
}

bool SlideShow::playVideo(int index, int sizeMode, const fs::path& file) {
  // The frame (the background) goes up with the clip's first picture (onClipFirstFrame):
  // a device may take seconds to start, and the screen keeps its last picture meanwhile.
  MediaPlayer& mp = services_.mPlay;
  VideoPanel& panel = services_.panelDisplay;
  mp.setDisplay(nullptr);
  mp.close();
  if (!mp.open(file.string()).ok()) {
    // Each clip has a file of its own: one that cannot play would stay until the exit.
    trace("clip-passed-over");
    deleteFile(file);
    return false;
  }
  panel.setEnabled(false);
  panel.setBounds(placeVideo(sizeMode, width_, height_, mp.displayRect(), random));
  mp.setDisplay(&panel);
  const Rect b = panel.bounds();
  mp.setDisplayRect(Rect(0, 0, b.width(), b.height()));
  if (!mp.play(true).ok()) {
    trace("clip-passed-over");
    mp.close();
    deleteFile(file);
    return false;
  }
  services_.timer.setEnabled(false);
  videoPlaying = true;
  clipAwaitsFrame_ = true;
  shownPicture = -1;
  shownItem = index;
  playerSettings.DesktopStart = false;
  skipNextTransition = false;
  if (IntervalTimer* t = services_.clipTimer) {
    clipStartTick_ = services_.engine.clock().tickCount();
    clipWatch_.start(0);
    t->setEnabled(false);
    t->setEnabled(true);
  }
  return true;
}

void SlideShow::onClipFirstFrame() {
  if (!videoPlaying || !clipAwaitsFrame_) return;
  clipAwaitsFrame_ = false;
  trace("clip-first-frame");
  // frame_ still holds the clip's frame: no slide is composed while a clip plays.
  if (secondMonitor) showOn(*services_.mirrorImage, frame_);
  showOn(services_.image32, frame_);
  services_.panelDisplay.setVisible(true);
  slideShown();
}

void SlideShow::keepClipPicture() {
  // The clip's last picture stays where its panel was until the next slide replaces it: the
  // next clip's first picture, or the transition to the next picture, which starts from it.
  Bitmap32 picture;
  if (!services_.mPlay.currentPicture(picture) || picture.empty()) return;
  Bitmap32& screen = services_.image32.bitmap();
  const Rect where = services_.panelDisplay.bounds().intersected(screen.boundsRect());
  if (where.isEmpty()) return;
  composeScaled(picture, screen, services_.panelDisplay.bounds(), nullptr);
  services_.image32.flush(where);
}

void SlideShow::onClipCheck() {
  IntervalTimer* t = services_.clipTimer;
  if (!videoPlaying) {
    if (t) t->setEnabled(false);
    return;
  }
  MediaPlayer& mp = services_.mPlay;
  const std::int64_t now = std::int32_t(services_.engine.clock().tickCount() - clipStartTick_);
  if (!clipWatch_.overdue(now, mp.positionMs(), mp.lengthMs())) return;
  if (t) t->setEnabled(false);
  trace("clip-given-up");
  try {
    if (playlist) {
      playlist->onMediaNotify(MediaNotify::Failure);
    } else {
      const std::string open = mp.fileName();
      mp.close();
      melodySide_.videoFinished();
      if (!open.empty()) deleteFile(open);
    }
  } catch (...) {
  }
}

void SlideShow::loadMask(int MaskIndex, Bitmap32& mask) {
  try {
    if (MaskIndex < 0 || std::size_t(MaskIndex) >= showPackage.Masks.size()) return;
    const MaskRecord& m = showPackage.Masks[std::size_t(MaskIndex)];
    const fs::path file = tempPath(uniqueName("SSMASK", m.Format == 0   ? ".bmp"
                                                        : m.Format == 1 ? ".png"
                                                                        : ".gif"));
    if (!extract(showPackage.maskBlob(std::size_t(MaskIndex)), file, BlobKind::picture).ok()) return;
    auto decoded = services_.decode(file.string(), {});
    deleteFile(file);
    if (!decoded.ok()) return;
    mask = std::move(decoded).value();
    makeOpaque(mask);
  } catch (...) {
    mask.release();
  }
}

void SlideShow::drawItemCaption(Bitmap32& frame) {
  if (shownPicture < 0 || shownPicture >= ItemCount()) return;
  const SlideRecord& r = showPackage.Items[std::size_t(shownPicture)];
  if (r.CaptionText.empty()) return;
  CaptionSpec c;
  c.text = r.CaptionText;
  c.color = r.CaptionColor;
  c.BackColor = r.CaptionBackColor;
  c.fontName = r.CaptionFont;
  c.Size = r.CaptionSize;
  c.style = r.CaptionStyle;
  c.Position = r.CaptionPosition;
  c.margin = r.CaptionMargin;
  c.transparent = r.CaptionTransparent != 0;
  c.antialias = r.CaptionAntialias != 0;
  c.shadow = r.CaptionShadow != 0;
  drawCaption(frame, c, services_.text);
}

// ---- media -----------------------------------------------------------------------------

void SlideShow::onMediaNotify(MediaNotifyValue value) {
  trace(std::string("media-notify ") + (value == MediaNotifyValue::Successful   ? "successful"
                                        : value == MediaNotifyValue::Superseded ? "superseded"
                                        : value == MediaNotifyValue::Aborted    ? "aborted"
                                                                                : "failure"));
  try {
    if (playlist) playlist->onMediaNotify(toPlaylistNotify(value));
  } catch (...) {
  }
}

std::optional<std::string> SlideShow::MelodySide::extractMelody(int index) {
  const fs::path file = w_.tempPath(melodyFile(index));
  if (!w_.extract(w_.showPackage.melodyBlob(std::size_t(index)), file, BlobKind::Sound).ok())
    return std::nullopt;
  return file.string();
}

std::string SlideShow::MelodySide::melodyFile(int index) {
  if (index < 0 || std::size_t(index) >= w_.showPackage.Melodies.size()) return {};
  return (w_.services_.tempFolder /
          ("SSSND" + safeExtension(w_.showPackage.Melodies[std::size_t(index)].Ext)))
      .string();
}

bool SlideShow::MelodySide::playMedia(const std::string& file) {
  MediaPlayer& mp = w_.services_.mPlay;
  mp.close();
  return mp.open(file).ok() && mp.play(true).ok();
}

void SlideShow::MelodySide::closeMedia() {
  if (w_.videoPlaying && !w_.clipAwaitsFrame_) w_.keepClipPicture();
  w_.services_.mPlay.close();
}

void SlideShow::MelodySide::videoFinished() {
  if (IntervalTimer* t = w_.services_.clipTimer) t->setEnabled(false);
  w_.clipAwaitsFrame_ = false;
  w_.services_.panelDisplay.setVisible(false);
  w_.services_.timer.setInterval(1);
  w_.services_.timer.setEnabled(true);
  w_.videoPlaying = false;
}

void SlideShow::stopShow() {
  services_.timer.setEnabled(false);
  if (services_.frameTimer) services_.frameTimer->setEnabled(false);
  motionPending_ = motionRunning_ = false;
  if (services_.clipTimer) services_.clipTimer->setEnabled(false);
  clipAwaitsFrame_ = false;
  readAhead_.drop();
  ++generation_;
  retired_.clear();
  const std::string open = services_.mPlay.fileName();
  services_.mPlay.close();
  if (!open.empty()) deleteFile(open);
  TransitionEngine& engine = services_.engine;
  if (engine.transBusy) {
    engine.transSkipFinalCopy = true;
    engine.transAbort = true;
  }
  engine.waitIdle();
  imageCache.clear();
}

// ---- pan and zoom ----------------------------------------------------------------------

bool SlideShow::movesInMode(int sizeMode, const SlideRecord& item) const {
  // Clips, masked items and pictures at their own size (centred or at a random place) stay
  // still; so does everything when the shell has no frame timer.
  return playerSettings.PanZoom && services_.frameTimer &&
         (sizeMode == kSizeFit || sizeMode == kSizeStretch) && item.MaskIndex < 0 &&
         !isVideoExtension(item.Ext);
}

PictureSize SlideShow::decodeBox(int sizeMode, const SlideRecord& item) const {
  if (sizeMode == kSizeCenter) return {};
  if (!movesInMode(sizeMode, item)) return {width_, height_};
  // The closest window of the motion needs the screen's size times the largest zoom.
  const int zoom = std::clamp(playerSettings.PanZoomLargest, 100, 150);
  return {int(std::int64_t(width_) * zoom / 100), int(std::int64_t(height_) * zoom / 100)};
}

MotionRequestFor SlideShow::motionRequest(int index, bool sizeStretch, bool firstSlide) const {
  MotionRequestFor r;
  r.width = width_;
  r.height = height_;
  r.stretch = sizeStretch;
  r.blurredFill = playerSettings.BlurredFill;
  r.largestZoomPercent = playerSettings.PanZoomLargest;
  r.speed = playerSettings.PanZoomSpeed;
  r.seconds = intervalAfter(index) / 1000.0;
  // From the player's generator without drawing from it: a seeded show keeps its slides.
  r.seed = random.state() ^ (std::uint32_t(index) * 2654435761u);
  r.faces = services_.faces;
  r.faceBudgetMs = firstSlide ? kFirstFaceBudgetMs : kFaceBudgetMs;
  return r;
}

void SlideShow::layMovingCaption(Bitmap32& frame) {
  captionLayer_.area = Rect{};
  if (shownPicture >= 0 && shownPicture < ItemCount() &&
      !showPackage.Items[std::size_t(shownPicture)].CaptionText.empty()) {
    captionScratch_.setSize(frame.width(), frame.height());
    captionScratch_.clear(rgb(0, 0, 0));
    drawItemCaption(captionScratch_);
    Bitmap32 overWhite(frame.width(), frame.height(), rgb(255, 255, 255));
    drawItemCaption(overWhite);
    makeCaptionLayer(captionLayer_, captionScratch_, overWhite);
  }
  layCaption(frame, captionLayer_);
}

void SlideShow::startMotion() {
  if (!motionPending_) return;
  motionPending_ = false;
  IntervalTimer* timer = services_.frameTimer;
  if (!timer || !moving_.moves || !motionTarget_) return;
  motionRunning_ = true;
  motionStart_ = services_.engine.clock().tickCount();
  motionMs_ = std::max(1, intervalAfter(shownItem));
  lastMotionFrame_ = 0;  // the slide came up showing the motion's first frame
  // The first grid frame at or past the motion's end shows its end.
  motionEndFrame_ = (std::int64_t(motionMs_) * kMotionFramesPerSecond + 999) / 1000;
  const SourceRect a = movingWindow(moving_, 0), b = movingWindow(moving_, 1);
  char line[200];
  std::snprintf(line, sizeof line, "motion-start %d %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f", motionMs_, a.x,
                a.y, a.width, a.height, b.x, b.y, b.width, b.height);
  trace(line);
  timer->setEnabled(false);
  timer->setInterval(int(motionFrameDue(1)));
  timer->setEnabled(true);
}

void SlideShow::drawMotionFrame(std::int64_t gridFrame, double t) {
  Surface& target = *motionTarget_;
  Bitmap32& screen = target.bitmap();
  drawMovingFrame(screen, moving_, t);
  layCaption(screen, captionLayer_);
  if (!screen.empty()) target.flush(screen.boundsRect());
  if (target.wantsFrameEnds()) target.frameEnd();
  lastMotionFrame_ = gridFrame;
  if (!traceSink) return;
  const SourceRect w = movingWindow(moving_, t);
  char line[120];
  std::snprintf(line, sizeof line, "motion %.4f %.4f %.4f %.4f", w.x, w.y, w.width, w.height);
  trace(line);
}

void SlideShow::onFrameTimer() {
  IntervalTimer* timer = services_.frameTimer;
  if (!timer) return;
  if (!motionRunning_ || services_.engine.transBusy) {
    timer->setEnabled(false);
    return;
  }
  // A frame shows the picture as it is at its own moment on the frame grid, however late it
  // is drawn; a tick that lands on the frame already shown draws nothing.
  const std::int64_t elapsed = std::int32_t(services_.engine.clock().tickCount() - motionStart_);
  const std::int64_t k = std::min(motionFrameAt(elapsed), motionEndFrame_);
  if (k > lastMotionFrame_)
    drawMotionFrame(k, std::min(1.0, k * (1000.0 / kMotionFramesPerSecond) / motionMs_));
  if (lastMotionFrame_ >= motionEndFrame_) {
    // The picture rests at the motion's end until the next slide.
    timer->setEnabled(false);
    return;
  }
  const std::int64_t next = motionFrameAfter(elapsed);
  timer->setInterval(int(std::max<std::int64_t>(1, motionFrameDue(next) - elapsed)));
}

void SlideShow::finishMotion() {
  motionPending_ = false;
  if (IntervalTimer* timer = services_.frameTimer) timer->setEnabled(false);
  if (motionRunning_) {
    motionRunning_ = false;
    // The next transition starts from the motion's last frame, not from where it stood.
    if (lastMotionFrame_ < motionEndFrame_ && motionTarget_) drawMotionFrame(motionEndFrame_, 1.0);
  }
  moving_.moves = false;
}

}  // namespace show
