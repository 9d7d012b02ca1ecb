#include "player/Melody.h"

#include <utility>

namespace show {

void NextMelody(MelodyState& s, int melodyCount, bool shuffle, bool loop, Random& random) {
  if (shuffle) {
    if (s.MelodyBag.empty() && !s.MelodyBagSpent) {
      for (int i = 0; i < melodyCount; ++i) s.MelodyBag.push_back(i);
      for (int i = 0; i < melodyCount; ++i)
        std::swap(s.MelodyBag[std::size_t(i)], s.MelodyBag[std::size_t(random(melodyCount))]);
    }
    if (!s.MelodyBag.empty()) {
      s.CurrentMelody = s.MelodyBag.back();
      s.MelodyBag.pop_back();
      if (s.MelodyBag.empty() && !loop) s.MelodyBagSpent = true;
    } else {
      s.CurrentMelody = -1;
    }
  } else {
    ++s.CurrentMelody;
    if (s.CurrentMelody >= melodyCount && loop) s.CurrentMelody = 0;
  }
}

void MelodyPlaylist::Start() {
  if (settings.Mute) return;
  if (settings.ShuffleMelody)
    MPlayNotify(MediaNotify::Successful);
  else
    LoadMelody(state.CurrentMelody);
}

void MelodyPlaylist::LoadMelody(int index) {
  if (index < 0 || index >= MelodyCount) return;
  if (Trace) Trace("melody " + std::to_string(index));
  const std::optional<std::string> file = window.ExtractMelody(index);
  if (!file) return;
  window.PlayMedia(*file);
}

void MelodyPlaylist::MPlayNotify(MediaNotify notify) {
  // A video that fails while it plays is finished like one that played to its end: the
  // slide timer waits for the video, so ignoring the failure would freeze the show on it.
  const bool videoFailed = notify == MediaNotify::Failure && window.VideoPlaying();
  if (notify != MediaNotify::Successful && !videoFailed) return;
  if (window.VideoPlaying()) {
    const std::string video = window.MediaFileName();
    // Closing a full-screen video can bring the taskbar up for a moment; keep it down.
    desktop.setTaskbarVisible(false);
    window.CloseMedia();
    desktop.setTaskbarVisible(true);
    window.VideoFinished();
    if (!video.empty()) window.DeleteFile(video);
  } else {
    window.CloseMedia();
  }
  if (settings.Mute) return;
  if (state.CurrentMelody >= 0 && state.CurrentMelody < MelodyCount)
    window.DeleteFile(window.MelodyFile(state.CurrentMelody));
  NextMelody(state, MelodyCount, settings.ShuffleMelody, settings.Loop, random);
  if (state.CurrentMelody >= 0 && state.CurrentMelody < MelodyCount) LoadMelody(state.CurrentMelody);
}

}  // namespace show
