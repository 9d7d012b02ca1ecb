// The melody playlist: the show's melodies play one after another on the media device,
// in stored order or shuffled, once or repeated, and the device's completion notification
// (onMediaNotify) moves the list on. The same notification ends a video item, which had
// taken the device over; the playlist then goes on with the next melody.
//
// The playlist works on the main window's media side through MelodyWindow. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "player/PlayerSettings.h"
#include "player/Random.h"

namespace show {

// How a play command of the media device ended. Only a successful end (played to the end)
// moves the playlist on; closing or superseding a command reports something else.
enum class MediaNotify { Successful, Superseded, Aborted, Failure };

struct MelodyState {
  int currentMelody = 0;        // playing or next; -1 once a shuffle without repeat is used up
  std::vector<int> melodyBag;   // the rest of the current shuffle, taken from its end
  bool melodyBagSpent = false;  // a shuffle was used up with Loop off: no new one is made
};

// Moves CurrentMelody on after a melody has ended (shuffled or in order, repeating or not).
void nextMelody(MelodyState& state, int melodyCount, bool shuffle, bool loop, Random& random);

// The main window's media side.
class MelodyWindow {
 public:
  virtual ~MelodyWindow() = default;
  // Copies melody `index` out of the show into its temporary file ("SSSND" + extension)
  // and returns the file's path; nullopt when that fails.
  virtual std::optional<std::string> extractMelody(int index) = 0;
  // The temporary file of melody `index` (which may not exist).
  virtual std::string melodyFile(int index) = 0;
  // Closes whatever the device plays, opens `file` and plays it with a completion
  // notification; false when it cannot be opened or played.
  virtual bool playMedia(const std::string& file) = 0;
  // Closes the device; no successful completion is reported for what it played.
  virtual void closeMedia() = 0;
  // The file the device has open ("" when none).
  virtual std::string mediaFileName() = 0;
  virtual bool videoPlaying() = 0;
  // The end of a video item: its panel hidden, the slide timer firing at once (1 ms) and
  // VideoPlaying cleared.
  virtual void videoFinished() = 0;
  // Deletes a file; absence or failure is no error.
  virtual void deleteFile(const std::string& path) = 0;
};

struct MelodyPlaylist {
  MelodyPlaylist(MelodyWindow& window, Desktop& desktop, const PlayerSettings& settings, Random& random,
                 int melodyCount)
      : window(window), desktop(desktop), settings(settings), random(random), MelodyCount(melodyCount) {}

  // The playlist's start when the show starts: silent with Mute; a shuffle begins as if a
  // melody had just ended; otherwise the current melody (0) plays.
  void start();
  // Extracts and plays melody `index`; an index outside the list, or any failure, plays
  // nothing (and no notification will follow).
  void loadMelody(int index);
  // The media device's completion notification.
  void onMediaNotify(MediaNotify notify);

  MelodyWindow& window;
  Desktop& desktop;
  const PlayerSettings& settings;
  Random& random;
  int MelodyCount;
  MelodyState state;
  // Optional progress lines ("melody 2") for traces and tests.
  std::function<void(const std::string&)> traceSink;
};

}  // namespace show
