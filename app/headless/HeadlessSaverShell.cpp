/*
 * Runs a show in simulated time: one loop alternates between queued main-thread calls and due
 * timers, then jumps the clock to the next timer. Scripted input reaches the show through the
 * filter it installed. HeadlessShow puts the program's own start on top and adds the time to trace
 * lines; its start must come before runUntil, which uses the app created there.
 */
#include "app/headless/HeadlessSaverShell.h"

#include "player/SlideShow.h"

namespace show {

HeadlessSaverShell::HeadlessSaverShell(const HeadlessShowOptions& o, TextRenderer& text)
    : text_(text),
      store_(o.store),
      monitors_(o.monitors),
      window_({o.width, o.height}),
      screen_(o.width, o.height),
      timer_(clock_),
      media_(clock_, o.mediaMs),
      password_(o.passwordAccepts) {
  // trace() looks at traceSink on each event, so a sink set after construction still receives
  // them.
  auto traceFn = [this](const std::string& s) { trace(s); };
  timer_.traceSink = traceFn;
  media_.traceSink = traceFn;
  desktop_.traceSink = traceFn;
  opener_.traceSink = traceFn;
  desktop_.wallpaperPath = (o.wallpaperFolder / "Screen Saver Wallpaper.bmp").string();
  cursor_.pos = o.cursor;
}

HeadlessSaverShell::~HeadlessSaverShell() {
  // Calls still queued run now, while the members they may use exist.
  loop_.processMessages(0);
}

void HeadlessSaverShell::feed(const ScriptEvent& event) {
  if (closed_ || !filter_) return;
  trace("input " + event.text);
  // The pointer moves first, so a filter that reads the cursor sees the new place.
  if (event.message.kind == InputKind::MouseMove) cursor_.pos = {event.message.x, event.message.y};
  filter_(event.message);
}

void HeadlessSaverShell::runUntil(TransitionEngine& engine, std::int64_t ms,
                                  const std::function<bool()>& stop) {
  for (;;) {
    loop_.processMessages(0);
    clock_.runDue();
    // While a worker exists, neither stop nor the time limit is looked at.
    if (engine.hasWorker()) {
      // The worker paces its frames on the virtual clock; its presentations and its end
      // arrive here as calls to run.
      loop_.processMessages(5);
      continue;
    }
    if (stop && stop()) return;
    const auto next = clock_.nextDue();
    // With ms at 60000, a timer due at 60000 still runs on the next pass; one due at 61000 does
    // not, and the clock ends at 60000.
    if (!next || *next > ms) {
      clock_.advanceTo(ms);
      return;
    }
    clock_.advanceTo(*next);
  }
}

Bitmap32 HeadlessSaverShell::screenPicture() {
  Bitmap32 picture;
  picture.assign(screen_.bitmap());
  if (panel_.visible()) {
    const Rect b = panel_.bounds();
    picture.fillRect(b, rgb(24, 24, 28));
    const Rect card =
        Rect::fromSize(b.left + b.width() / 3, b.top + b.height() / 3, b.width() / 3, b.height() / 3);
    picture.fillRect(card, rgb(200, 200, 200));
  }
  return picture;
}

void HeadlessSaverShell::closeMainWindow() {
  if (closed_) return;
  // Set before the handler runs, so a close asked for from inside it returns at once.
  closed_ = true;
  if (onClose) onClose();
  trace("close");
}

std::optional<Rect> HeadlessSaverShell::monitorRect(int index) {
  // The monitors side by side, each of the options' size.
  if (index < 0 || index >= monitors_) return std::nullopt;
  const WindowSize s = window_.screenSize();
  // At 800 x 600, index 1 starts at x = 800.
  return Rect::fromSize(index * s.width, 0, s.width, s.height);
}

Surface* HeadlessSaverShell::createMirrorWindow(const Rect& bounds) {
  mirror_ = std::make_unique<HeadlessSurface>(bounds.width(), bounds.height());
  return mirror_.get();
}

HeadlessShow::HeadlessShow(const HeadlessShowOptions& options, TextRenderer& text)
    : options_(options), shell_(options_, text) {}

HeadlessShow::~HeadlessShow() {
  finish();
  // The close steps still run (the temporary files go), but a run that ended by its time
  // is no event of the show.
  traceLine = nullptr;
  app_.reset();
}

bool HeadlessShow::start(const std::filesystem::path& showFile) {
  SaverOptions saverOptions;
  saverOptions.seed = options_.seed;
  saverOptions.simulatedTime = true;
  app_ = std::make_unique<SaverApp>(shell_, showFile, options_.tempFolder, std::vector<std::string>{"/s"},
                                    saverOptions);
  shell_.onClose = [this] { app_->onWindowClosing(); };
  if (traceLine) {
    auto timed = [this](const std::string& event) {
      // Checked again on each event because the destructor clears traceLine while these sinks are
      // still installed.
      if (traceLine) traceLine(std::to_string(shell_.virtualClock().elapsed()) + " " + event);
    };
    shell_.traceSink = timed;
    app_->traceSink = timed;
  }
  app_->onShowLoaded = [this](SlideShow& show) {
    // The budget goes in before the caller's handler, which can therefore still change it.
    if (options_.cacheBudget) show.imageCache.setBudget(options_.cacheBudget);
    if (onShowLoaded) onShowLoaded(show);
  };
  return app_->start();
}

void HeadlessShow::finish() {
  if (!app_) return;
  if (!shell_.closed() && !app_->closed()) {
    // The end of a run is no user's close: the show only stops (no exit address, no trace).
    if (SlideShow* show = app_->player()) show->stopShow();
  }
  shell_.runUntil(app_->engine(), shell_.virtualClock().elapsed(), [] { return true; });
}

}  // namespace show
