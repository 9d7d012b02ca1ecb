/*
 * Simulates playback with calls booked on the virtual clock: a normal play() schedules a first
 * picture and an end, and the ids kept in the fields let close() or a new play() cancel them. Both
 * settle a waiting notification before they reset the play's state, and open() closes the previous
 * file first. Positions are clock differences, as nothing is decoded.
 */
#include "platform/headless/HeadlessMedia.h"

#include <algorithm>
#include <filesystem>

#include "base/VideoExtension.h"

namespace show {

namespace {

bool videoFile(const std::string& file) {
  return isVideoExtension(std::filesystem::path(file).extension().string());
}

}  // namespace

HeadlessMediaPlayer::~HeadlessMediaPlayer() {
  if (pending_) clock_.cancel(pending_);
  cancelPlay();
}

void HeadlessMediaPlayer::cancelPlay() {
  if (stopAt_) clock_.cancel(stopAt_);
  if (firstFrameAt_) clock_.cancel(firstFrameAt_);
  stopAt_ = firstFrameAt_ = 0;
  playStart_ = -1;
  framed_ = false;
}

// Does nothing unless a play given with notify still waits, so plays without notify end
// unreported.
void HeadlessMediaPlayer::endPending(MediaNotifyValue value) {
  if (!pending_ && !endless_) return;
  if (pending_) clock_.cancel(pending_);
  pending_ = 0;
  endless_ = false;
  clock_.schedule(clock_.elapsed(), [this, value] {
    if (onNotify) onNotify(value);
  });
}

Status HeadlessMediaPlayer::open(const std::string& file) {
  close();
  trace("media-open " + std::filesystem::path(file).filename().string());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return fail("no such media file: " + file);
  // Nothing to play: a real device cannot open an empty file either.
  if (std::filesystem::file_size(file, ec) == 0 || ec) return fail("empty media file: " + file);
  file_ = file;
  isVideo_ = videoFile(file);
  return success();
}

void HeadlessMediaPlayer::close() {
  if (file_.empty()) return;
  trace("media-close");
  endPending(MediaNotifyValue::Aborted);
  cancelPlay();
  file_.clear();
  isVideo_ = false;
}

Status HeadlessMediaPlayer::play(bool notify) {
  if (file_.empty()) return fail("nothing open to play");
  trace("media-play");
  endPending(MediaNotifyValue::Superseded);
  cancelPlay();
  // playStart_ stays -1 here, so positionMs() keeps answering 0.
  if (fault == Fault::Stuck) {
    // Waits for ever: only a close or another play command ends it.
    endless_ = notify;
    return success();
  }
  playStart_ = clock_.elapsed();
  // Booked before the end, so its lower id puts the picture first when both are due at the same
  // time.
  firstFrameAt_ = clock_.schedule(playStart_ + firstFrameMs, [this] {
    firstFrameAt_ = 0;
    framed_ = true;
    trace("media-first-frame");
    if (onFirstFrame) onFirstFrame();
  });
  if (fault == Fault::Endless) {
    endless_ = notify;
    return success();
  }
  const std::int64_t end = clock_.elapsed() + playMs_;
  if (notify) {
    // pending_ is cleared before the callback, so a handler that calls play() or close() causes no
    // second report for this play.
    pending_ = clock_.schedule(end, [this] {
      pending_ = 0;
      if (onNotify) onNotify(MediaNotifyValue::Successful);
    });
  } else {
    stopAt_ = clock_.schedule(end, [this] { stopAt_ = 0; });
  }
  return success();
}

std::int64_t HeadlessMediaPlayer::lengthMs() {
  return file_.empty() || !knowsLength ? -1 : playMs_;
}

std::int64_t HeadlessMediaPlayer::positionMs() {
  if (file_.empty()) return -1;
  if (playStart_ < 0) return 0;
  const std::int64_t played = clock_.elapsed() - playStart_;
  // Held at the length once the end has passed: with playMs_ 500, 700 ms after the start gives
  // 500.
  return fault == Fault::Endless ? played : std::min<std::int64_t>(played, playMs_);
}

bool HeadlessMediaPlayer::currentPicture(Bitmap32& out) {
  if (!isVideo_ || !framed_) return false;
  out = Bitmap32(videoWidth_, videoHeight_, pictureColour);
  return true;
}

Rect HeadlessMediaPlayer::displayRect() {
  if (!isVideo_) return {};
  return {0, 0, videoWidth_, videoHeight_};
}

}  // namespace show
