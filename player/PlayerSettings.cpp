/*
 * Builds a show's options from its package, lays the user's stored values over them and brings the
 * numbers into range. readPlayerSettings runs these steps in that order; a bad stored value costs
 * a warning and leaves the earlier value, while a bad effect number in the result fails the load.
 * settingsToValues goes the other way, producing the map that applyStoredSettings reads, so the
 * two must agree on names and value types.
 */
#include "player/PlayerSettings.h"

#include <algorithm>
#include <type_traits>

namespace show {

// Header values are copied without range checks, which come later in clampSettings. Fields not
// assigned here, such as PanZoomLargest (125) and RecentDays (30), keep the defaults of the struct
// until a stored value replaces them.
PlayerSettings settingsFromPackage(const PackageHeader& h, const std::string& effectText) {
  PlayerSettings s;
  s.Seconds = h.Seconds;
  s.Stretch = h.Stretch;
  s.DisplayOrder = h.DisplayOrder;
  s.DesktopStart = h.DesktopStart;
  s.Loop = h.Loop;
  s.Mute = h.Mute;
  s.ShuffleMelody = h.ShuffleMelody;
  s.Effect = effectText;
  s.EffectSpeed = h.EffectSpeed;
  s.PlayOneRandom = h.PlayOneRandom;
  s.ExitMouseMove = h.ExitMouseMove;
  s.ExitMouseButton = h.ExitMouseButton;
  s.ExitKeyboard = h.ExitKeyboard;
  s.ExitESC = h.ExitESC;
  // Pan and zoom has no header field: our photo show moves until the user stores PanZoom 0.
  s.PanZoom = followsUserPhotos(h);
  return s;
}

namespace {

// Bytes are taken as unsigned, so a byte of 200 is compared and reported as 200 even where char is
// signed. An empty text passes, since there is nothing to check.
Status checkEffect(const std::string& effect, const char* where) {
  for (unsigned char c : effect)
    if (c < 1 || c > kMaxEffectId)
      return fail(std::string(where) + ": Effect holds " + std::to_string(c) + ", not an effect number");
  return success();
}

}  // namespace

std::vector<std::string> applyStoredSettings(PlayerSettings& s, const SettingsValues& values) {
  std::vector<std::string> leftOut;
  // Serves both int and bool fields by deducing the field's type. A missing name leaves the field
  // as it was without a warning; a wrong type also leaves it but adds one.
  auto integer = [&](const char* name, auto& field) {
    const auto it = values.find(name);
    if (it == values.end()) return;
    if (it->second.type != SettingsValue::Type::Integer) {
      leftOut.push_back(std::string("stored option ") + name + " is not an integer, left out");
      return;
    }
    using T = std::remove_reference_t<decltype(field)>;
    // A stored 2 makes Loop true but sets Seconds to 2.
    if constexpr (std::is_same_v<T, bool>)
      field = it->second.integer != 0;
    else
      field = it->second.integer;
  };
  integer("Seconds", s.Seconds);
  integer("Stretch", s.Stretch);
  integer("DisplayOrder", s.DisplayOrder);
  integer("DesktopStart", s.DesktopStart);
  integer("Loop", s.Loop);
  integer("Mute", s.Mute);
  integer("ShuffleMelody", s.ShuffleMelody);
  if (const auto it = values.find("Effect"); it != values.end()) {
    // The text is taken whole or not at all: a single byte of 117 leaves the previous Effect in
    // place. Checking before assigning is what keeps a damaged stored value from reaching the
    // check in readPlayerSettings that fails the load.
    if (it->second.type != SettingsValue::Type::String)
      leftOut.push_back("stored option Effect is not a string, left out");
    else if (Status st = checkEffect(it->second.text, "stored option"); !st.ok())
      leftOut.push_back(st.error() + ", left out");
    else
      s.Effect = it->second.text;
  }
  integer("EffectSpeed", s.EffectSpeed);
  integer("PlayOneRandom", s.PlayOneRandom);
  integer("ExitMouseMove", s.ExitMouseMove);
  integer("ExitMouseButton", s.ExitMouseButton);
  integer("ExitKeyboard", s.ExitKeyboard);
  integer("ExitESC", s.ExitESC);
  integer("BlurredFill", s.BlurredFill);
  integer("PanZoom", s.PanZoom);
  integer("PanZoomLargest", s.PanZoomLargest);
  integer("PanZoomSpeed", s.PanZoomSpeed);
  auto text = [&](const char* name, std::string& field) {
    const auto it = values.find(name);
    if (it == values.end()) return;
    if (it->second.type != SettingsValue::Type::String)
      leftOut.push_back(std::string("stored option ") + name + " is not a string, left out");
    else
      field = it->second.text;
  };
  text("Folders", s.Folders);
  integer("FolderSubfolders", s.FolderSubfolders);
  integer("FolderJoin", s.FolderJoin);
  integer("ByDateTaken", s.ByDateTaken);
  integer("RecentFirst", s.RecentFirst);
  integer("RecentDays", s.RecentDays);
  text("ExcludedFolders", s.ExcludedFolders);
  return leftOut;
}

// RecentDays is clamped as well, so 0 becomes 1 and 5000 becomes 3650.
void clampSettings(PlayerSettings& s) {
  s.Seconds = std::clamp(s.Seconds, kMinSeconds, kMaxSeconds);
  s.EffectSpeed = std::clamp(s.EffectSpeed, kMinEffectSpeed, kMaxEffectSpeed);
  s.PanZoomLargest = std::clamp(s.PanZoomLargest, kMinPanZoomLargest, kMaxPanZoomLargest);
  s.PanZoomSpeed = std::clamp(s.PanZoomSpeed, kMinPanZoomSpeed, kMaxPanZoomSpeed);
  s.RecentDays = std::clamp(s.RecentDays, kMinRecentDays, kMaxRecentDays);
  if (s.DisplayOrder < 0 || s.DisplayOrder > 2) s.DisplayOrder = 0;
  if (s.Stretch < 0 || s.Stretch > 3) s.Stretch = 3;
}

Result<PlayerSettings> readPlayerSettings(const ShowPackage& package, SettingsStore* store) {
  PlayerSettings s = settingsFromPackage(package.Header, package.Effect());
  if (store) {
    // Three outcomes are told apart: a failed read is warned about, a successful read without
    // values changes nothing, and found values are applied with one warning for each one left out.
    // None of them stops the load.
    auto stored = store->read(package.Title());
    if (!stored.ok())
      store->warn(stored.error() + "; the show's own options are used");
    else if (stored.value())
      for (const std::string& w : applyStoredSettings(s, *stored.value())) store->warn(w);
  }
  // The effect list cannot show a number outside 1..116: in the package that is damage and
  // fails the load (a stored Effect was checked as it was applied).
  if (auto st = checkEffect(s.Effect, "settings"); !st.ok()) return fail(st.error());
  // Clamping comes last because neither the header nor the store's integers were range-checked
  // before; a stored Seconds of 90 ends as 60 here.
  clampSettings(s);
  return s;
}

// Writes the fields as they are, without clamping. A new option needs a line here and one in
// applyStoredSettings with the same name and type: a number saved as a string would be left out
// with a warning at the next read.
SettingsValues settingsToValues(const PlayerSettings& s) {
  SettingsValues v;
  v["Seconds"] = SettingsValue::intValue(s.Seconds);
  v["Stretch"] = SettingsValue::intValue(s.Stretch);
  v["DisplayOrder"] = SettingsValue::intValue(s.DisplayOrder);
  v["DesktopStart"] = SettingsValue::intValue(s.DesktopStart);
  v["Loop"] = SettingsValue::intValue(s.Loop);
  v["Mute"] = SettingsValue::intValue(s.Mute);
  v["ShuffleMelody"] = SettingsValue::intValue(s.ShuffleMelody);
  v["Effect"] = SettingsValue::stringValue(s.Effect);
  v["EffectSpeed"] = SettingsValue::intValue(s.EffectSpeed);
  v["PlayOneRandom"] = SettingsValue::intValue(s.PlayOneRandom);
  v["ExitMouseMove"] = SettingsValue::intValue(s.ExitMouseMove);
  v["ExitMouseButton"] = SettingsValue::intValue(s.ExitMouseButton);
  v["ExitKeyboard"] = SettingsValue::intValue(s.ExitKeyboard);
  v["ExitESC"] = SettingsValue::intValue(s.ExitESC);
  v["BlurredFill"] = SettingsValue::intValue(s.BlurredFill);
  v["PanZoom"] = SettingsValue::intValue(s.PanZoom);
  v["PanZoomLargest"] = SettingsValue::intValue(s.PanZoomLargest);
  v["PanZoomSpeed"] = SettingsValue::intValue(s.PanZoomSpeed);
  v["Folders"] = SettingsValue::stringValue(s.Folders);
  v["FolderSubfolders"] = SettingsValue::intValue(s.FolderSubfolders);
  v["FolderJoin"] = SettingsValue::intValue(s.FolderJoin);
  v["ByDateTaken"] = SettingsValue::intValue(s.ByDateTaken);
  v["RecentFirst"] = SettingsValue::intValue(s.RecentFirst);
  v["RecentDays"] = SettingsValue::intValue(s.RecentDays);
  v["ExcludedFolders"] = SettingsValue::stringValue(s.ExcludedFolders);
  return v;
}

}  // namespace show
