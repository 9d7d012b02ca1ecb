/*
 * Wires one SlideShow to the simulated shell's surfaces, timers and media, then lets the shell's
 * loop drive it. Calls go load, start, runUntil; finish may follow, and the destructor runs it in
 * any case. Trace events from the shell and the show meet in trace(), which puts the simulated
 * time in front.
 */
#include "app/headless/HeadlessPlayer.h"

namespace show {

namespace {

// The fields that only HeadlessShowOptions has keep their defaults, so this machine has no
// password set and an empty wallpaper folder.
HeadlessShowOptions machineOf(const HeadlessPlayerOptions& o) {
  HeadlessShowOptions machine;
  static_cast<HeadlessPlayerOptions&>(machine) = o;
  return machine;
}

}  // namespace

HeadlessPlayer::HeadlessPlayer(const HeadlessPlayerOptions& o, TextRenderer& text, PictureDecoder decode,
                               PictureDecoderInto decodeInto)
    : shell_(machineOf(o), text), engine_(shell_.mainThread(), shell_.clock()) {
  Surface* mirror = nullptr;
  if (o.monitors >= 2)
    if (auto second = shell_.monitorRect(1)) mirror = shell_.createMirrorWindow(*second);
  shell_.traceSink = [this](const std::string& s) { trace(s); };
  PlayerServices services{engine_,          shell_.image32(),      mirror,        shell_.slideTimer(),
                          shell_.media(),   shell_.panelDisplay(), shell_.text(), shell_.screenCapture(),
                          shell_.desktop(), std::move(decode),     o.tempFolder,  o.store};
  services.decodeInto = std::move(decodeInto);
  services.photos = o.photos;
  // The services get plain pointers, so both timers stay owned here; declared before window_, they
  // outlive the show.
  clipTimer_ = shell_.createTimer();
  services.clipTimer = clipTimer_.get();
  frameTimer_ = shell_.createTimer();
  services.frameTimer = frameTimer_.get();
  window_ = std::make_unique<SlideShow>(std::move(services), o.width, o.height, o.seed);
  window_->traceSink = [this](const std::string& s) { trace(s); };
  if (o.cacheBudget) window_->imageCache.setBudget(o.cacheBudget);
}

HeadlessPlayer::~HeadlessPlayer() {
  finish();
  window_.reset();
}

void HeadlessPlayer::trace(const std::string& event) {
  if (traceLine) traceLine(std::to_string(shell_.virtualClock().elapsed()) + " " + event);
}

bool HeadlessPlayer::load(const std::filesystem::path& show) {
  return window_->readData(show, false);
}

void HeadlessPlayer::start() {
  window_->startShow();
  // A desktop program shows its window here, while the worker makes the first slide.
  window_->showFirstSlide();
}

void HeadlessPlayer::runUntil(std::int64_t ms, const std::function<bool()>& stop) {
  shell_.runUntil(engine_, ms, stop);
  // The next slide made ahead is on disk and in memory by now, so runs are repeatable.
  window_->waitForReadAhead();
}

void HeadlessPlayer::finish() {
  if (window_) window_->stopShow();
  // A stop that holds at once drains without waiting: queued calls and due timers run, a
  // transition finishes, and the loop returns before jumping to the next timer.
  shell_.runUntil(engine_, shell_.virtualClock().elapsed(), [] { return true; });
}

}  // namespace show
