// The fourteen options a user of a show can change: package defaults from the header and
// the Effect text, replaced by whatever the settings store holds for the show's title.
#pragma once

#include <string>
#include <vector>

#include "base/Result.h"
#include "package/ShowPackage.h"
#include "platform/SettingsStore.h"

namespace show {

inline constexpr int kMinSeconds = 1, kMaxSeconds = 60;
inline constexpr int kMinEffectSpeed = 1, kMaxEffectSpeed = 10;
inline constexpr int kMaxEffectId = 116;
inline constexpr int kMinPanZoomLargest = 100, kMaxPanZoomLargest = 150;
inline constexpr int kMinPanZoomSpeed = 1, kMaxPanZoomSpeed = 10;
inline constexpr int kMinRecentDays = 1, kMaxRecentDays = 3650;

struct PlayerSettings {
  int Seconds = 5;
  int Stretch = 0;       // 0 fit, 1 stretch, 2 centre, 3 random place
  int DisplayOrder = 0;  // 0 sequential, 1 random, 2 mixed
  bool DesktopStart = false;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  std::string Effect;   // one byte per selected EffectId (1..116), in list order
  int EffectSpeed = 5;  // 1 smooth .. 10 fast
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  // Beyond the package's options, kept only per user: the space around a picture that does
  // not cover the screen shows a blurred, darkened copy of it instead of the background.
  bool BlurredFill = false;
  // Pan and zoom, per user too (off unless stored, but on in our photo show): a picture
  // shown in the fit or stretch mode moves slowly while it shows, keeping the faces found
  // in it in frame.
  bool PanZoom = false;
  int PanZoomLargest = 125;  // the largest zoom, percent: 100..150
  int PanZoomSpeed = 5;      // how far the picture travels: 1 (little) .. 10 (most)
  // Followed folders, per user too: their pictures and clips replace the packed items (or
  // join them), read as they are on the disk at every run (player/PhotoSource.h).
  std::string Folders;           // full paths, UTF-8, one per line; empty: none
  bool FolderSubfolders = true;  // their sub-folders too
  bool FolderJoin = false;       // the packed items stay and the followed ones join them
  bool ByDateTaken = false;      // the sequential order goes by the date taken
  bool RecentFirst = false;      // photos taken in the last RecentDays come twice a cycle
  int RecentDays = 30;           // 1..3650
  std::string ExcludedFolders;   // sub-folders left out, one per line

  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// The names of the stored values, in the order they are read and written.
inline constexpr const char* kSettingNames[25] = {
    "Seconds",       "Stretch",         "DisplayOrder", "DesktopStart", "Loop",
    "Mute",          "ShuffleMelody",   "Effect",       "EffectSpeed",  "PlayOneRandom",
    "ExitMouseMove", "ExitMouseButton", "ExitKeyboard", "ExitESC",      "BlurredFill",
    "PanZoom",       "PanZoomLargest",  "PanZoomSpeed", "Folders",      "FolderSubfolders",
    "FolderJoin",    "ByDateTaken",     "RecentFirst",  "RecentDays",   "ExcludedFolders"};

// The package's defaults, as stored (not yet brought into range).
[[nodiscard]] PlayerSettings settingsFromPackage(const PackageHeader& header, const std::string& effectText);

// Replaces each setting that `values` holds. Integers are read as 32-bit, a Boolean is an
// integer that is true when non-zero, Effect is a string. A value of the wrong type, or
// an Effect with a byte outside 1..116, is left out (the setting keeps its value) and
// named in the returned warnings: a user's damaged option must never stop the show nor
// its options panel, which then saves a clean value over it.
[[nodiscard]] std::vector<std::string> applyStoredSettings(PlayerSettings& s, const SettingsValues& values);

// Brings values that the configuration panel could never have produced into its ranges:
// Seconds 1..60, EffectSpeed 1..10, PanZoomLargest 100..150, PanZoomSpeed 1..10 (all clamped), DisplayOrder
// other than 0..2 to 0 (sequential, as the panel would save it), Stretch other than 0..3 to 3 (the placement
// already treats every other value as 3).
void clampSettings(PlayerSettings& s);

// The options step of loading: package defaults, then the store's values for `title`
// (nothing when the store has none, cannot be read, or store is null; what is left out is
// told to the store's warn), then ClampSettings. Fails only on a damaged package Effect.
[[nodiscard]] Result<PlayerSettings> readPlayerSettings(const ShowPackage& package, SettingsStore* store);

// The values as the configuration panel saves them (Booleans as 0 or 1).
[[nodiscard]] SettingsValues settingsToValues(const PlayerSettings& s);

}  // namespace show
