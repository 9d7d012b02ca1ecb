// SlideShow, the main window of the running show, as portable logic: it reads the show
// and the options (ReadData), starts the show (StartShow), and at every tick of the slide
// timer composes the next item onto the background and hands it to the transition engine
// (onSlideTimer, LoadImage). Everything the window touches on the machine comes in through
// PlayerServices, so the desktop shells, showtool render and the tests drive the same code.
//
// The show's program-wide state lives in this object, so a test can make two players side
// by side. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "base/Result.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/Desktop.h"
#include "platform/FaceFinder.h"
#include "platform/MediaPlayer.h"
#include "platform/PictureReader.h"
#include "platform/ScreenCapture.h"
#include "platform/SettingsStore.h"
#include "platform/Surface.h"
#include "platform/TextRenderer.h"
#include "platform/Timer.h"
#include "player/Caption.h"
#include "player/ClipWatch.h"
#include "player/Compose.h"
#include "player/Melody.h"
#include "player/PanZoom.h"
#include "player/PhotoSource.h"
#include "player/PhotoTurns.h"
#include "player/PictureCache.h"
#include "player/PlayerSettings.h"
#include "player/Random.h"
#include "player/ReadAhead.h"
#include "player/Sequencing.h"
#include "transitions/TransitionEngine.h"

namespace show {

struct PlayerServices {
  TransitionEngine& engine;
  Surface& image32;                // the main display
  Surface* mirrorImage = nullptr;  // the second monitor's display; nullptr with one monitor
  IntervalTimer& timer;            // the slide timer
  MediaPlayer& mPlay;
  VideoPanel& panelDisplay;
  TextRenderer& text;
  ScreenCapture& screen;
  Desktop& desktop;
  PictureDecoder decode;             // also called on the read-ahead worker
  std::filesystem::path tempFolder;  // the private folder of the temporary files
  SettingsStore* store = nullptr;    // nullptr: package defaults only

  // Optional: how the read-ahead worker decodes into pictures the cache let go.
  PictureDecoderInto decodeInto = nullptr;
  // Optional: the timer of the watch over a playing clip; without it a clip ends only when
  // the media device says so.
  IntervalTimer* clipTimer = nullptr;
  // Optional: finds faces for the pan and zoom (on the read-ahead worker); without it the
  // motion is planned from the picture alone.
  FaceFinder* faces = nullptr;
  // Optional: the frame timer of a moving picture (pan and zoom); without it pictures stay
  // still whatever the options say.
  IntervalTimer* frameTimer = nullptr;
  // Optional: the photos of the folders the show follows (PhotoTurns.h says how they take
  // turns with the show's own items). Each is decoded straight from its path on the
  // read-ahead worker, shown as an own picture without caption or mask at the show's size
  // mode and time would be, and a clip plays from its path; neither is ever copied or
  // deleted. The source outlives the show.
  PhotoSource* photos = nullptr;
};

class SlideShow final {
 public:
  // clientWidth x clientHeight: the main window's client area (the primary screen).
  SlideShow(PlayerServices services, int clientWidth, int clientHeight, std::uint32_t seed);
  ~SlideShow();
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  // Follows `source` from the next startShow on (nullptr: follows nothing); see
  // PlayerServices::photos.
  void followPhotos(PhotoSource* source) { services_.photos = source; }

  // Reads the show package at the end of showFile and the saved options over its defaults;
  // with settingsOnly nothing more, otherwise also the records, the background (random
  // colours and gradient applied, picture drawn) and the playlist. False on any failure,
  // with the reason in LoadError; the caller then tells the user kLoaderFailureMessage and
  // ends. The values read before the failure stay.
  bool readData(const std::filesystem::path& showFile, bool settingsOnly);

  // Starts the playlist, shows the first item (or the desktop) without a transition and
  // arms the slide timer. With firstSlideAhead, the first slide is only asked of the
  // read-ahead worker here, and showFirstSlide shows it.
  void startShow();
  // Shows the first slide startShow left to the worker and arms the slide timer; nothing
  // when startShow has shown it already.
  void showFirstSlide();
  // The slide timer's handler.
  void onSlideTimer();
  // A transition has ended (main thread): the slide timer runs again.
  void restartTimer();
  // Builds item Index (or, with DesktopShot, the picture of the desktop) and shows it.
  // Never fails: a broken item leaves the screen as it was.
  void loadImage(int index, bool desktopShot);
  // Paints the background if it was left for later (firstSlideAhead).
  void ensureBackground();
  // Mask MaskIndex into mask; on failure the mask stays empty (it hides the whole item).
  void loadMask(int MaskIndex, Bitmap32& mask);
  // The caption of the picture on the screen, into frame.
  void drawItemCaption(Bitmap32& frame);
  void chooseNextCounter();
  [[nodiscard]] int randomEffect();
  [[nodiscard]] int transitionSteps() const;
  // The screen has been painted (any paint; the first one after startShow counts).
  void onPainted();
  // The media device's notification (end of a melody or a video).
  void onMediaNotify(MediaNotifyValue value);
  // The playing clip's first picture has reached its panel: the panel comes up over the
  // frame (until then the screen keeps what it showed).
  void onClipFirstFrame();
  // The clip watch's tick: a clip that no longer moves or runs far past its length is
  // finished as one that failed.
  void onClipCheck();
  // The frame timer's tick: the moving picture's frame for this moment.
  void onFrameTimer();
  // Stops the slide timer, the media and every transition; frees the cache. The close
  // handler's share that belongs to the show.
  void stopShow();

  // --- state of the show (program-wide in the description) ---
  ShowPackage showPackage;
  PlayerSettings playerSettings;
  PictureCache imageCache;
  SequenceState sequence;  // Sequence.CurrentItem: the item of the next tick
  int shownItem = -1;
  int shownPicture = -1;
  bool videoPlaying = false;
  bool skipNextTransition = false;
  bool mirrorToggle = false;
  bool secondMonitor = false;
  Bitmap32 backgroundBitmap;
  std::optional<Bitmap32> backgroundPicture;
  ::show::Random random;
  std::optional<MelodyPlaylist> playlist;
  std::string loadError;
  // The width a transition's step count comes from: the screen's logical width when the
  // frame is composed in device pixels; 0 for the frame's own width.
  int stepWidth = 0;

  // Each next slide is made ahead on the read-ahead worker; off, every slide is made at its
  // change on the main thread (the way to compare the two).
  bool makeSlidesAhead = true;
  // Set by a desktop program before startShow: the second slide is made ahead only once the
  // first is on the screen (onPainted), so the worker does not slow the first picture down.
  bool readAheadAfterFirstPaint = false;
  // Set by a desktop program before startShow: the worker makes the first slide while the
  // program shows its window (showFirstSlide). The first screen is the one the main thread
  // would have made: the same draws from the generator, the same pixels.
  bool firstSlideAhead = false;
  // Set by a run in simulated time, whose clock does not wait for the disk: a slide change
  // waits for its photo as it does for an own item, so the same folders give the same
  // screens at the same moments. Off, a photo still being read leaves the slide on the
  // screen until it is ready (a slow folder never holds up the main thread).
  bool waitForPhotos = false;

  // --- hooks ---
  // A slide change has finished: the screens show the new slide (after the final copy of
  // its transition, or the plain copy, or the start of a video). For render and tests.
  std::function<void()> onSlideShown;
  // The exit rules' finish (RestartTimer and onSlideTimer call it when an end was asked
  // for during a transition); unset, the show just stops its timer.
  std::function<void(bool)> finishScreenSaver;
  // One line per event ("load 3", "transition 12 480", "file-write SSIMG.jpg" ...).
  std::function<void(const std::string&)> traceSink;

  [[nodiscard]] int clientWidth() const { return width_; }
  [[nodiscard]] int clientHeight() const { return height_; }
  [[nodiscard]] int ItemCount() const { return int(showPackage.Items.size()); }
  // How many pictures were decoded so far (a cache hit decodes nothing).
  [[nodiscard]] long decodes() const { return decodes_; }
  // Waits until the slide being made ahead is ready (its file written), so a run in
  // simulated time leaves the same files at the same moment however fast the machine is.
  void waitForReadAhead() { readAhead_.wait(); }
  // How many slide changes only presented a slide the read-ahead had made.
  [[nodiscard]] long slidesMadeAhead() const { return madeAhead_; }

 private:
  // The playlist's access to the media device and the files.
  class MelodySide final : public MelodyWindow {
   public:
    explicit MelodySide(SlideShow& w) : w_(w) {}
    std::optional<std::string> extractMelody(int index) override;
    std::string melodyFile(int index) override;
    bool playMedia(const std::string& file) override;
    void closeMedia() override;
    std::string mediaFileName() override { return w_.services_.mPlay.fileName(); }
    bool videoPlaying() override { return w_.videoPlaying; }
    void videoFinished() override;
    void deleteFile(const std::string& path) override { w_.deleteFile(path); }

   private:
    SlideShow& w_;
  };
  friend class MelodySide;

  void deleteFile(const std::filesystem::path& path);

  void trace(const std::string& line) {
    if (traceSink) traceSink(line);
  }
  std::filesystem::path tempPath(const std::string& name) const { return services_.tempFolder / name; }
  Status extract(const Result<BlobRef>& blob, const std::filesystem::path& dest, BlobKind kind);
  void paintBackground();
  void randomizeBackground();
  bool tryLoadImage(int index, bool desktopShot);
  // Asks the read-ahead for the item of the next tick (Sequence.CurrentItem).
  void prepareNext();
  void requestNext();
  // The slide change when the read-ahead made exactly this slide: only presents it.
  bool presentPrepared(PreparedSlide& ready);
  // Hands the composed frame to the screens: a plain copy at the start, else a transition.
  void presentFrame(Surface& target, const Bitmap32& frame);
  // A temporary file name of its own: `stem`, a number no other file of this run has, `ext`.
  std::string uniqueName(const char* stem, const std::string& ext);
  // False when the clip could not be opened or started: the slide is passed over.
  // The clip's frame is frame_, shown with its first picture.
  bool playVideo(int index, int sizeMode, const std::filesystem::path& file);
  void showOn(Surface& surface, const Bitmap32& frame);
  // The playing clip's picture, drawn into the main screen where its panel is, before the
  // device closes.
  void keepClipPicture();
  int intervalAfter(int item) const;
  // The slide timer's next interval: the shown item's time, or next to none after a clip
  // that could not be played (unless every item was such a clip, which would spin).
  int nextInterval() const;
  // A slide of a show that follows folders; false when the show's own item has this turn
  // (the caller shows it as usual). `first`: the show's first slide.
  bool showFollowedTurn(bool first);
  void chooseTurn();
  // The photo of this turn could not be shown: the next one is tried in its place.
  bool photoFailed(const std::string& path);
  bool playPhotoClip(const Photo& photo);
  // After a photo went up: the slide timer and the next slide.
  void photoShown(bool first);
  void armSlideTimer(int ms);
  void slideShown() {
    startMotion();
    if (onSlideShown) onSlideShown();
  }
  // Pan and zoom (PanZoom.h): whether item `index` in `sizeMode` moves, what its motion asks
  // of the planner, and how large its picture is decoded.
  [[nodiscard]] bool movesInMode(int sizeMode, const SlideRecord& item) const;
  [[nodiscard]] MotionRequestFor motionRequest(int index, bool sizeStretch, bool firstSlide) const;
  [[nodiscard]] PictureSize decodeBox(int sizeMode, const SlideRecord& item) const;
  // The caption of a moving picture, drawn once into captionLayer_, laid over frame.
  void layMovingCaption(Bitmap32& frame);
  // The slide on the screen starts to move (when it is a moving one).
  void startMotion();
  // The motion's last frame goes up (the next transition starts from it); the timer stops.
  void finishMotion();
  void drawMotionFrame(std::int64_t gridFrame, double t);

  PlayerServices services_;
  MelodySide melodySide_{*this};
  int width_;
  int height_;
  Bitmap32 frame_;
  Bitmap32 gradientScratch_;
  long decodes_ = 0;
  int clipsPassedOver_ = 0;       // clips in a row that could not be opened or played
  bool clipAwaitsFrame_ = false;  // a clip plays and its panel waits for the first picture
  std::uint32_t clipStartTick_ = 0;
  ClipWatch clipWatch_;
  unsigned long fileSerial_ = 0;
  long madeAhead_ = 0;
  bool readAheadHeld_ = false;      // startShow left the first request to onPainted
  bool firstSlideWaiting_ = false;  // startShow left the first slide to showFirstSlide
  bool backgroundPainted_ = false;  // backgroundBitmap holds the background (else it is made when needed)
  std::vector<Bitmap32> retired_;   // evicted pictures the next read-ahead job frees
  std::uint64_t generation_ = 0;    // changes when a prepared slide can no longer be right
  // The moving picture on the screen: set up when its slide is presented (motionPending_),
  // moving from the end of its transition (motionRunning_) until the next slide's change.
  MovingPicture moving_;
  CaptionLayer captionLayer_;
  Bitmap32 captionScratch_;
  Surface* motionTarget_ = nullptr;
  bool motionPending_ = false;
  bool motionRunning_ = false;
  std::uint32_t motionStart_ = 0;      // clock tick of the motion's start
  int motionMs_ = 0;                   // how long the motion lasts
  std::int64_t lastMotionFrame_ = -1;  // the grid frame last drawn; -1 none
  std::int64_t motionEndFrame_ = 0;    // the grid frame that shows the motion's end
  // Following folders: whose turn the next slide is, once chosen.
  std::optional<PhotoTurns> turns_;
  PhotoTurns::Turn nextTurn_;
  bool turnChosen_ = false;
  ReadAhead readAhead_;
};

}  // namespace show
