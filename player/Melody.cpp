#include "player/Melody.h"

#include <utility>

namespace show {

void nextMelody(MelodyState& s, int melodyCount, bool shuffle, bool loop, Random& random) {
  if (shuffle) {
    if (s.melodyBag.empty() && !s.melodyBagSpent) {
      for (int i = 0; i < melodyCount; ++i) s.melodyBag.push_back(i);
      for (int i = 0; i < melodyCount; ++i)
        std::swap(s.melodyBag[std::size_t(i)], s.melodyBag[std::size_t(random(melodyCount))]);
    }
    if (!s.melodyBag.empty()) {
      s.currentMelody = s.melodyBag.back();
      s.melodyBag.pop_back();
      if (s.melodyBag.empty() && !loop) s.melodyBagSpent = true;
    } else {
      s.currentMelody = -1;
    }
  } else {
    ++s.currentMelody;
    if (s.currentMelody >= melodyCount && loop) s.currentMelody = 0;
  }
}

void MelodyPlaylist::start() {
  if (settings.Mute) return;
  if (settings.ShuffleMelody)
    onMediaNotify(MediaNotify::Successful);
  else
    loadMelody(state.currentMelody);
}

void MelodyPlaylist::loadMelody(int index) {
  if (index < 0 || index >= MelodyCount) return;
  if (traceSink) traceSink("melody " + std::to_string(index));
  const std::optional<std::string> file = window.extractMelody(index);
  if (!file) return;
  window.playMedia(*file);
}

void MelodyPlaylist::onMediaNotify(MediaNotify notify) {
  // A video that fails while it plays is finished like one that played to its end: the
  // slide timer waits for the video, so ignoring the failure would freeze the show on it.
  const bool videoFailed = notify == MediaNotify::Failure && window.videoPlaying();
  if (notify != MediaNotify::Successful && !videoFailed) return;
  if (window.videoPlaying()) {
    const std::string video = window.mediaFileName();
    // Closing a full-screen video can bring the taskbar up for a moment; keep it down.
    desktop.setTaskbarVisible(false);
    window.closeMedia();
    desktop.setTaskbarVisible(true);
    window.videoFinished();
    if (!video.empty()) window.deleteFile(video);
  } else {
    window.closeMedia();
  }
  if (settings.Mute) return;
  if (state.currentMelody >= 0 && state.currentMelody < MelodyCount)
    window.deleteFile(window.melodyFile(state.currentMelody));
  nextMelody(state, MelodyCount, settings.ShuffleMelody, settings.Loop, random);
  if (state.currentMelody >= 0 && state.currentMelody < MelodyCount) loadMelody(state.currentMelody);
}

}  // namespace show
