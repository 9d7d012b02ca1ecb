/*
 * Plays a slide show from a package: ReadData loads it and paints the background, StartShow puts
 * up the first slide, and each timer tick then loads the item chosen earlier and picks the next. A
 * slide is composed in frame_ and reaches the screen directly or through the transition engine,
 * which restarts the timer when it ends. Clips and melodies share one media player, and a playing
 * clip holds the timer off until VideoFinished. Random is handed to nearly every choice, so a
 * seeded show depends on the order of these calls. ReadData must succeed before StartShow, and
 * StopShow ends the run.
 */
#include "player/SaverMain.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "graphics/Draw.h"
#include "package/Blob.h"
#include "player/Gradient.h"
#include "player/Placement.h"

namespace show {

namespace fs = std::filesystem;

namespace {

constexpr int kFrameTime = 9;

// Compares without regard to case by raising only ext, so upper must be given in capitals with its
// dot: ".swf" becomes ".SWF" and matches. The loop variable is unsigned char because toupper is
// undefined for negative values.
bool sameExtension(const std::string& ext, const char* upper) {
  std::string u;
  for (unsigned char c : ext) u += char(std::toupper(c));
  return u == upper;
}

// Any value other than the three named ones counts as a failure, so the playlist still gets a
// definite answer.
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

}  // namespace

// Negative client sizes become 0, so the later bitmaps are empty rather than invalid. The timer is
// stopped before its callback is set, and nothing runs until StartShow enables it.
TSSWindow::TSSWindow(PlayerServices services, int clientWidth, int clientHeight, std::uint32_t seed)
    : Random(seed),
      services_(std::move(services)),
      width_(std::max(clientWidth, 0)),
      height_(std::max(clientHeight, 0)) {
  SecondMonitor = services_.MirrorImage != nullptr;
  services_.Timer.setEnabled(false);
  services_.Timer.setInterval(5000);
  services_.Timer.OnTimer = [this] { TimerTimer(); };
  services_.MPlay.OnNotify = [this](MediaNotifyValue v) { MPlayNotify(v); };
}

TSSWindow::~TSSWindow() {
  // Both callbacks captured this, so they are cleared before the window's members go.
  services_.Timer.OnTimer = nullptr;
  services_.MPlay.OnNotify = nullptr;
}

// ---- loading ---------------------------------------------------------------------------

Status TSSWindow::extract(const Result<BlobRef>& blob, const fs::path& dest, BlobKind kind) {
  // A blob that could not be located passes its own error on and nothing is written.
  if (!blob.ok()) return Fail(blob.error());
  Status s = ExtractBlob(Package.Path, dest, blob.value(), kind);
  if (s.ok()) trace("file-write " + dest.filename().string());
  return s;
}

void TSSWindow::deleteFile(const fs::path& path) {
  std::error_code ec;
  // A file that does not exist is neither an error nor traced, so callers may ask for a deletion
  // without knowing whether anything was extracted.
  if (fs::remove(path, ec)) trace("file-delete " + path.filename().string());
}

void TSSWindow::randomizeBackground() {
  PackageHeader& h = Package.Header;
  auto colour = [this] {
    // The declarators are evaluated in order, so blue is drawn first, then green, then red;
    // changing that changes a seeded show. Red lands in the low byte: draws of 1, 2 and 3 give
    // 0x010203.
    const unsigned b = unsigned(Random(256)), g = unsigned(Random(256)), r = unsigned(Random(256));
    return std::uint32_t(r | (g << 8) | (b << 16));
  };
  if (h.RandomColors) {
    h.BackColor = colour();
    h.BackColor2 = colour();
  }
  if (h.RandomGradient) h.GradientStyle = Random(8) + 1;
}

// Paints the gradient alone; ReadData and loadImage lay the background picture over it afterwards,
// since the size change and gradient would wipe out one drawn earlier.
void TSSWindow::paintBackground() {
  const PackageHeader& h = Package.Header;
  BackgroundBitmap.setSize(width_, height_);
  DrawGradient(BackgroundBitmap, GradientStyleToStyle(h.GradientStyle), h.BackColor, h.BackColor2,
               Rect(0, 0, width_, height_), gradientScratch_);
}

// Returns false with the reason in LoadError, also when something below throws. Package is
// replaced before the settings are read, because they are resolved against the new package.
bool TSSWindow::ReadData(const fs::path& showFile, bool settingsOnly) {
  LoadError.clear();
  try {
    auto package = readShowPackage(showFile, settingsOnly);
    if (!package.ok()) {
      LoadError = package.error();
      return false;
    }
    Package = std::move(package).value();
    auto settings = ReadPlayerSettings(Package, services_.store);
    if (!settings.ok()) {
      LoadError = settings.error();
      return false;
    }
    Settings = std::move(settings).value();
    // The options live in the header as well, where the package's own helpers look.
    PackageHeader& h = Package.Header;
    h.Seconds = Settings.Seconds;
    h.Stretch = Settings.Stretch;
    h.DisplayOrder = Settings.DisplayOrder;
    h.DesktopStart = Settings.DesktopStart;
    h.Loop = Settings.Loop;
    h.Mute = Settings.Mute;
    h.ShuffleMelody = Settings.ShuffleMelody;
    h.EffectSpeed = Settings.EffectSpeed;
    h.PlayOneRandom = Settings.PlayOneRandom;
    h.ExitMouseMove = Settings.ExitMouseMove;
    h.ExitMouseButton = Settings.ExitMouseButton;
    h.ExitKeyboard = Settings.ExitKeyboard;
    h.ExitESC = Settings.ExitESC;
    // Options alone need no bitmaps, cache or playlist, so this path also leaves the random
    // sequence untouched.
    if (settingsOnly) return true;

    randomizeBackground();
    ImageCache.reset(ItemCount());
    paintBackground();
    BackgroundPicture.reset();
    if (h.BackgroundSize != 0) {
      const fs::path file = tempPath("SSBG" + SafeExtension(h.BackgroundExt));
      if (Status s = extract(Package.BackgroundBlob(), file, BlobKind::Picture); !s.ok()) {
        LoadError = "background: " + s.error();
        return false;
      }
      auto picture = services_.decode(file.string(), {});
      if (!picture.ok()) {
        LoadError = "background: " + picture.error();
        return false;
      }
      // The file stays: the description keeps it until the next load overwrites it.
      DrawBackgroundPicture(BackgroundBitmap, width_, height_, h.BackgroundImageMode, picture.value());
      // Kept decoded so that loadImage can lay it over each repainted gradient without reading the
      // file again. The move comes after the drawing because it gives the bitmap away.
      BackgroundPicture = std::move(picture).value();
    }
    // Runs before the playlist is built, because the playlist is given the melody count as it
    // stands after this call. Its draws follow those of the background.
    KeepOneRandomMelody(Package, [this](int n) { return Random(n); });
    Playlist.emplace(melodySide_, services_.desktop, Settings, Random, int(Package.Melodies.size()));
    Playlist->state.CurrentMelody = 0;
    Playlist->Trace = [this](const std::string& line) { trace(line); };
    return true;
  } catch (const std::exception& e) {
    LoadError = e.what();
    return false;
  }
}

// ---- sequencing and timer --------------------------------------------------------------

void TSSWindow::ChooseNextCounter() {
  ::show::ChooseNextCounter(Sequence, ItemCount(), Settings.DisplayOrder, Package.Header.OpeningItem,
                            Settings.Effect, Random);
}

// The qualified call is needed: inside the class the plain name would find this member and not the
// function in the namespace.
int TSSWindow::RandomEffect() {
  return ::show::RandomEffect(Settings.Effect, Random);
}

int TSSWindow::TransitionSteps() const {
  return ::show::TransitionSteps(width_, Settings.EffectSpeed);
}

// An item's own seconds win when positive, else the show's setting applies: with 5 for the show,
// an item with 8 gets 8 and one with 0 gets 5. An index outside the items, such as -1, also gets
// the show's setting.
int TSSWindow::intervalAfter(int item) const {
  if (item >= 0 && item < ItemCount() && Package.Items[std::size_t(item)].ItemSeconds > 0)
    return SlideIntervalMs(Package.Items[std::size_t(item)].ItemSeconds);
  return SlideIntervalMs(Settings.Seconds);
}

void TSSWindow::StartShow() {
  if (Playlist) Playlist->Start();
  Sequence.CurrentItem = -1;
  if (Package.Header.OpeningItem && ItemCount() > 0)
    Sequence.CurrentItem = 0;
  else
    ChooseNextCounter();
  SkipNextTransition = true;
  LoadImage(Sequence.CurrentItem, Settings.DesktopStart);
  // After a desktop start the counter stays, because only the desktop was shown: the tick 1 ms
  // later loads this same item, now with a transition from the desktop. Otherwise the item is
  // already on screen and the next one is chosen.
  if (!Settings.DesktopStart) ChooseNextCounter();
  if (ItemCount() > 0 && !VideoPlaying) {
    services_.Timer.setInterval(Settings.DesktopStart ? 1 : intervalAfter(ShownItem));
    services_.Timer.setEnabled(true);
  } else {
    services_.Timer.setEnabled(false);
  }
  // Once per run; the stored option stays as it is.
  Settings.DesktopStart = false;
  Package.Header.DesktopStart = false;
}

void TSSWindow::TimerTimer() {
  TransitionEngine& engine = services_.engine;
  // An aborted transition means the show is to end, so no further slide is loaded.
  if (engine.TransAbort) {
    if (FinishScreenSaver) FinishScreenSaver(true);
    return;
  }
  // Off while the slide is made, so that a slow load does not bring another tick. The interval is
  // set after LoadImage because that is what updates ShownItem.
  services_.Timer.setEnabled(false);
  LoadImage(Sequence.CurrentItem, false);
  ChooseNextCounter();
  services_.Timer.setInterval(intervalAfter(ShownItem));
  // While a transition runs the timer stays off; its OnTerminate calls RestartTimer, which uses
  // the interval set just above. A playing clip is ended by VideoFinished instead.
  if (ItemCount() > 1 && !VideoPlaying && !engine.TransBusy) services_.Timer.setEnabled(true);
  // A single Flash item re-shows itself: the builder's way of keeping an animation going.
  if (ItemCount() == 1 &&
      (sameExtension(Package.Items[0].Ext, ".SWF") || sameExtension(Package.Items[0].Ext, ".FLA")))
    services_.Timer.setEnabled(true);
}

void TSSWindow::RestartTimer() {
  services_.Timer.setEnabled(true);
  if (services_.engine.TransAbort && FinishScreenSaver) FinishScreenSaver(true);
}

// ---- composition -----------------------------------------------------------------------

void TSSWindow::showOn(Surface& surface, const Bitmap32& frame) {
  // The surface is resized only when its size differs from the frame's, and an empty one is not
  // flushed.
  Bitmap32& b = surface.bitmap();
  if (b.width() != frame.width() || b.height() != frame.height()) b.setSize(frame.width(), frame.height());
  copyRect(b, frame.boundsRect(), frame, frame.boundsRect());
  if (!b.empty()) surface.flush(b.boundsRect());
}

// The result of loadImage is dropped on purpose: after a failed slide the caller still picks the
// next item and the timer carries on.
void TSSWindow::LoadImage(int Index, bool DesktopShot) {
  trace("load " + std::to_string(Index));
  try {
    loadImage(Index, DesktopShot);
  } catch (...) {
    // Out of memory or a platform failure: the slide is skipped, the show goes on.
  }
}

// Builds one slide in frame_ from the background up and returns false when the item cannot be
// shown. Random is used for the background first, then the placement, then the effect. With
// DesktopShot the frame holds the desktop, and a picture item is neither decoded nor composed.
bool TSSWindow::loadImage(int Index, bool DesktopShot) {
  PackageHeader& h = Package.Header;
  if (h.RepaintBackground) {
    randomizeBackground();
    paintBackground();
    if (BackgroundPicture)
      DrawBackgroundPicture(BackgroundBitmap, width_, height_, h.BackgroundImageMode, *BackgroundPicture);
  }
  Bitmap32& frame = frame_;
  frame.setSize(width_, height_);
  copyRect(frame, frame.boundsRect(), BackgroundBitmap, BackgroundBitmap.boundsRect());

  if (DesktopShot) {
    trace("desktop-shot");
    services_.screen.CaptureDesktop(frame);
    showOn(services_.Image32, frame);
  }
  if (Index < 0 || Index >= ItemCount()) {
    // No item to follow the desktop picture (an empty show): the desktop stays.
    if (DesktopShot) slideShown();
    return false;
  }
  const SlideRecord& item = Package.Items[std::size_t(Index)];
  // An ItemStretch of -1 means the item follows the show's setting.
  const int sizeMode = item.ItemStretch == -1 ? Settings.Stretch : item.ItemStretch;
  const fs::path file = tempPath("SSIMG" + SafeExtension(item.Ext));
  // A cached picture needs no file. Clips return below before anything is stored in the cache, so
  // they are extracted for each showing.
  if (!ImageCache.loaded(Index)) {
    const BlobKind kind = IsVideoExtension(item.Ext) ? BlobKind::Clip : BlobKind::Picture;
    if (!extract(Package.ItemBlob(std::size_t(Index)), file, kind).ok()) return false;
  }
  if (IsVideoExtension(item.Ext)) {
    playVideo(Index, sizeMode, file, frame);
    return true;
  }

  Surface* target = &services_.Image32;
  if (!DesktopShot) {
    Bitmap32* picture = ImageCache.use(Index);
    if (!picture) {
      // A picture drawn scaled to the screen needs no more pixels than the screen has; one
      // shown at its native size (centred) must be decoded whole.
      const PictureSize box = sizeMode == kSizeCenter ? PictureSize{} : PictureSize{width_, height_};
      auto decoded = services_.decode(file.string(), box);
      if (!decoded.ok()) return false;
      ++decodes_;
      Bitmap32 bitmap = std::move(decoded).value();
      makeOpaque(bitmap);
      picture = &ImageCache.store(Index, std::move(bitmap));
    }
    // An item without a mask passes nullptr, while one whose mask cannot be read passes an empty
    // bitmap. The two must stay distinct, as an unreadable mask hides the picture.
    std::optional<Bitmap32> mask;
    if (item.MaskIndex >= 0) {
      mask.emplace();
      LoadMask(item.MaskIndex, *mask);
    }
    const Rect R = PlacementRect(sizeMode, width_, height_, picture->width(), picture->height(), Random);
    ComposeScaled(*picture, frame, R, mask ? &*mask : nullptr);
    // Set before the caption is drawn, because DrawItemCaption finds its text through
    // ShownPicture.
    ShownPicture = Index;
    ShownItem = Index;
    DrawItemCaption(frame);
    // With two surfaces the transitions alternate: after a slide on Image32 the next goes to
    // MirrorImage, then back. With one the toggle stays true, so MirrorImage is not dereferenced.
    MirrorToggle = SecondMonitor ? !MirrorToggle : true;
    target = MirrorToggle ? &services_.Image32 : services_.MirrorImage;
  }

  if (SkipNextTransition) {
    showOn(services_.Image32, frame);
    if (SecondMonitor) showOn(*services_.MirrorImage, frame);
    slideShown();
  } else {
    TransitionEngine& engine = services_.engine;
    const int effect = RandomEffect();
    const int steps = TransitionSteps();
    trace("transition " + std::to_string(effect) + " " + std::to_string(steps));
    engine.RunTransition(*target, frame, effect, kFrameTime, steps, false);
    // A transition still set here has yet to finish, so the slide counts as shown only when it
    // terminates. Without one the slide is already up, and TimerTimer restarts the timer itself.
    if (engine.CurrentTransition)
      engine.CurrentTransition->OnTerminate = [this] {
        slideShown();
        RestartTimer();
      };
    else
      slideShown();
  }
  deleteFile(file);
  // Reached only by a slide that was shown, so if the first item fails, the next one also appears
  // without a transition.
  SkipNextTransition = false;
  return true;
}

// Puts the bare background on the surfaces, then plays the clip in the panel above it. If opening
// or playing fails, VideoPlaying stays as it was and the timer goes on to the next item. The file
// is kept, as the player reads from it.
void TSSWindow::playVideo(int Index, int sizeMode, const fs::path& file, const Bitmap32& frame) {
  if (SecondMonitor) showOn(*services_.MirrorImage, frame);
  showOn(services_.Image32, frame);
  MediaPlayer& mp = services_.MPlay;
  VideoPanel& panel = services_.PanelDisplay;
  mp.setDisplay(nullptr);
  mp.close();
  if (!mp.open(file.string()).ok()) return;
  panel.setEnabled(false);
  panel.setBounds(PlaceVideo(sizeMode, width_, height_, mp.displayRect(), Random));
  mp.setDisplay(&panel);
  const Rect b = panel.bounds();
  // The display rectangle is relative to the panel, so it starts at 0, 0: a panel from 100, 50 to
  // 740, 530 gives 640 x 480.
  mp.setDisplayRect(Rect(0, 0, b.width(), b.height()));
  if (!mp.play(true).ok()) return;
  panel.setVisible(true);
  services_.Timer.setEnabled(false);
  VideoPlaying = true;
  ShownPicture = -1;
  ShownItem = Index;
  // Cleared here already because StartShow tests it right after LoadImage: the clip is playing, so
  // the counter must move on even after a desktop start.
  Settings.DesktopStart = false;
  Package.Header.DesktopStart = false;
  SkipNextTransition = false;
  slideShown();
}

// Failure is reported by leaving mask empty, not by a return value. A throw releases it, so a
// half-made mask is not used.
void TSSWindow::LoadMask(int MaskIndex, Bitmap32& mask) {
  try {
    if (MaskIndex < 0 || std::size_t(MaskIndex) >= Package.Masks.size()) return;
    const MaskRecord& m = Package.Masks[std::size_t(MaskIndex)];
    const char* name = m.Format == 0 ? "SSMASK.bmp" : m.Format == 1 ? "SSMASK.png" : "SSMASK.gif";
    const fs::path file = tempPath(name);
    if (!extract(Package.MaskBlob(std::size_t(MaskIndex)), file, BlobKind::Picture).ok()) return;
    auto decoded = services_.decode(file.string(), {});
    // Deleted before the result is checked, so an undecodable mask leaves no file behind either.
    deleteFile(file);
    if (!decoded.ok()) return;
    mask = std::move(decoded).value();
    makeOpaque(mask);
  } catch (...) {
    mask.release();
  }
}

void TSSWindow::DrawItemCaption(Bitmap32& frame) {
  if (ShownPicture < 0 || ShownPicture >= ItemCount()) return;
  const SlideRecord& r = Package.Items[std::size_t(ShownPicture)];
  if (r.CaptionText.empty()) return;
  CaptionSpec c;
  c.Text = r.CaptionText;
  c.Color = r.CaptionColor;
  c.BackColor = r.CaptionBackColor;
  c.FontName = r.CaptionFont;
  c.Size = r.CaptionSize;
  c.Style = r.CaptionStyle;
  c.Position = r.CaptionPosition;
  c.Margin = r.CaptionMargin;
  c.Transparent = r.CaptionTransparent != 0;
  c.Antialias = r.CaptionAntialias != 0;
  c.Shadow = r.CaptionShadow != 0;
  DrawCaption(frame, c, services_.text);
}

// ---- media -----------------------------------------------------------------------------

void TSSWindow::MPlayNotify(MediaNotifyValue value) {
  trace(std::string("media-notify ") + (value == MediaNotifyValue::Successful   ? "successful"
                                        : value == MediaNotifyValue::Superseded ? "superseded"
                                        : value == MediaNotifyValue::Aborted    ? "aborted"
                                                                                : "failure"));
  try {
    if (Playlist) Playlist->MPlayNotify(toPlaylistNotify(value));
  } catch (...) {
  }
}

std::optional<std::string> TSSWindow::MelodySide::ExtractMelody(int index) {
  const fs::path file = w_.tempPath(MelodyFile(index));
  if (!w_.extract(w_.Package.MelodyBlob(std::size_t(index)), file, BlobKind::Sound).ok()) return std::nullopt;
  return file.string();
}

// The name depends only on the extension, so melodies of the same type share one file and each
// extraction replaces the last. An index out of range gives an empty string.
std::string TSSWindow::MelodySide::MelodyFile(int index) {
  if (index < 0 || std::size_t(index) >= w_.Package.Melodies.size()) return {};
  return (w_.services_.tempFolder / ("SSSND" + SafeExtension(w_.Package.Melodies[std::size_t(index)].Ext)))
      .string();
}

bool TSSWindow::MelodySide::PlayMedia(const std::string& file) {
  MediaPlayer& mp = w_.services_.MPlay;
  mp.close();
  return mp.open(file).ok() && mp.play(true).ok();
}

void TSSWindow::MelodySide::CloseMedia() {
  w_.services_.MPlay.close();
}

void TSSWindow::MelodySide::VideoFinished() {
  w_.services_.PanelDisplay.setVisible(false);
  // One millisecond brings the next slide almost at once; TimerTimer then sets the normal interval
  // again.
  w_.services_.Timer.setInterval(1);
  w_.services_.Timer.setEnabled(true);
  w_.VideoPlaying = false;
}

void TSSWindow::StopShow() {
  services_.Timer.setEnabled(false);
  // The name is read before close so that the file, a clip or a melody, can be deleted once the
  // player has let go of it.
  const std::string open = services_.MPlay.fileName();
  services_.MPlay.close();
  if (!open.empty()) deleteFile(open);
  TransitionEngine& engine = services_.engine;
  // The flags are set only for a running transition, because TimerTimer and RestartTimer take
  // TransAbort as the sign to finish the show. The skip flag goes first, so it is in place when
  // the abort takes effect.
  if (engine.TransBusy) {
    engine.TransSkipFinalCopy = true;
    engine.TransAbort = true;
  }
  engine.WaitIdle();
  ImageCache.clear();
}

}  // namespace show
