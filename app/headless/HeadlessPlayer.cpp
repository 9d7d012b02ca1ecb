#include "app/headless/HeadlessPlayer.h"

namespace show {

HeadlessPlayer::HeadlessPlayer(const HeadlessPlayerOptions& o, TextRenderer& text, PictureDecoder decode)
    : options_(o),
      engine_(loop_, clock_),
      screen_(o.width, o.height),
      timer_(clock_),
      media_(clock_, o.mediaMs) {
  if (o.monitors >= 2) mirror_ = std::make_unique<HeadlessSurface>(o.width, o.height);
  auto traceFn = [this](const std::string& s) { trace(s); };
  timer_.traceSink = traceFn;
  media_.traceSink = traceFn;
  desktop_.traceSink = traceFn;
  PlayerServices services{engine_,  screen_,  mirror_.get(),     timer_,       media_, panel_, text,
                          desktop_, desktop_, std::move(decode), o.tempFolder, o.store};
  window_ = std::make_unique<SlideShow>(std::move(services), o.width, o.height, o.seed);
  window_->traceSink = traceFn;
  if (o.cacheBudget) window_->imageCache.setBudget(o.cacheBudget);
}

HeadlessPlayer::~HeadlessPlayer() {
  finish();
  window_.reset();
}

void HeadlessPlayer::trace(const std::string& event) {
  if (traceLine) traceLine(std::to_string(clock_.elapsed()) + " " + event);
}

bool HeadlessPlayer::load(const std::filesystem::path& show) {
  return window_->readData(show, false);
}

void HeadlessPlayer::start() {
  window_->startShow();
}

void HeadlessPlayer::runUntil(std::int64_t ms, const std::function<bool()>& stop) {
  for (;;) {
    loop_.processMessages(0);
    clock_.runDue();
    if (engine_.hasWorker()) {
      // The worker paces its frames on the virtual clock; its presentations and its end
      // arrive here as calls to run.
      loop_.processMessages(5);
      continue;
    }
    if (stop && stop()) {
      window_->waitForReadAhead();
      return;
    }
    const auto next = clock_.nextDue();
    if (!next || *next > ms) {
      clock_.advanceTo(ms);
      window_->waitForReadAhead();
      return;
    }
    clock_.advanceTo(*next);
  }
}

void HeadlessPlayer::finish() {
  if (window_) window_->stopShow();
  loop_.processMessages(0);
}

Bitmap32 HeadlessPlayer::screenPicture() const {
  Bitmap32 picture;
  picture.assign(const_cast<HeadlessSurface&>(screen_).bitmap());
  if (panel_.visible()) {
    const Rect b = panel_.bounds();
    picture.fillRect(b, rgb(24, 24, 28));
    const Rect card =
        Rect::fromSize(b.left + b.width() / 3, b.top + b.height() / 3, b.width() / 3, b.height() / 3);
    picture.fillRect(card, rgb(200, 200, 200));
  }
  return picture;
}

}  // namespace show
