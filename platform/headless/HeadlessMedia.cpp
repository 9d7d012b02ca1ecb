#include "platform/headless/HeadlessMedia.h"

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
  if (stopAt_) clock_.cancel(stopAt_);
}

void HeadlessMediaPlayer::endPending(MediaNotifyValue value) {
  if (!pending_) return;
  clock_.cancel(pending_);
  pending_ = 0;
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
  if (stopAt_) clock_.cancel(stopAt_);
  stopAt_ = 0;
  file_.clear();
  isVideo_ = false;
}

Status HeadlessMediaPlayer::play(bool notify) {
  if (file_.empty()) return fail("nothing open to play");
  trace("media-play");
  endPending(MediaNotifyValue::Superseded);
  if (stopAt_) clock_.cancel(stopAt_);
  stopAt_ = 0;
  const std::int64_t end = clock_.elapsed() + playMs_;
  if (notify) {
    pending_ = clock_.schedule(end, [this] {
      pending_ = 0;
      if (onNotify) onNotify(MediaNotifyValue::Successful);
    });
  } else {
    stopAt_ = clock_.schedule(end, [this] { stopAt_ = 0; });
  }
  return success();
}

Rect HeadlessMediaPlayer::displayRect() {
  if (!isVideo_) return {};
  return {0, 0, videoWidth_, videoHeight_};
}

}  // namespace show
