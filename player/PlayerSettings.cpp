#include "player/PlayerSettings.h"

#include <algorithm>
#include <type_traits>

namespace show {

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
  return s;
}

namespace {

Status checkEffect(const std::string& effect, const char* where) {
  for (unsigned char c : effect)
    if (c < 1 || c > kMaxEffectId)
      return fail(std::string(where) + ": Effect holds " + std::to_string(c) + ", not an effect number");
  return success();
}

}  // namespace

Status applyStoredSettings(PlayerSettings& s, const SettingsValues& values) {
  auto integer = [&](const char* name, auto& field) -> Status {
    const auto it = values.find(name);
    if (it == values.end()) return success();
    if (it->second.type != SettingsValue::Type::Integer)
      return fail(std::string("stored option ") + name + " is not an integer");
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>)
      field = it->second.integer != 0;
    else
      field = it->second.integer;
    return success();
  };
  Status st;
  // The stored order; the first bad value ends the read.
  if (!(st = integer("Seconds", s.Seconds)).ok()) return st;
  if (!(st = integer("Stretch", s.Stretch)).ok()) return st;
  if (!(st = integer("DisplayOrder", s.DisplayOrder)).ok()) return st;
  if (!(st = integer("DesktopStart", s.DesktopStart)).ok()) return st;
  if (!(st = integer("Loop", s.Loop)).ok()) return st;
  if (!(st = integer("Mute", s.Mute)).ok()) return st;
  if (!(st = integer("ShuffleMelody", s.ShuffleMelody)).ok()) return st;
  if (const auto it = values.find("Effect"); it != values.end()) {
    if (it->second.type != SettingsValue::Type::String) return fail("stored option Effect is not a string");
    s.Effect = it->second.text;
  }
  if (!(st = integer("EffectSpeed", s.EffectSpeed)).ok()) return st;
  if (!(st = integer("PlayOneRandom", s.PlayOneRandom)).ok()) return st;
  if (!(st = integer("ExitMouseMove", s.ExitMouseMove)).ok()) return st;
  if (!(st = integer("ExitMouseButton", s.ExitMouseButton)).ok()) return st;
  if (!(st = integer("ExitKeyboard", s.ExitKeyboard)).ok()) return st;
  if (!(st = integer("ExitESC", s.ExitESC)).ok()) return st;
  return success();
}

void clampSettings(PlayerSettings& s) {
  s.Seconds = std::clamp(s.Seconds, kMinSeconds, kMaxSeconds);
  s.EffectSpeed = std::clamp(s.EffectSpeed, kMinEffectSpeed, kMaxEffectSpeed);
  if (s.DisplayOrder < 0 || s.DisplayOrder > 2) s.DisplayOrder = 0;
  if (s.Stretch < 0 || s.Stretch > 3) s.Stretch = 3;
}

Result<PlayerSettings> readPlayerSettings(const ShowPackage& package, SettingsStore* store) {
  PlayerSettings s = settingsFromPackage(package.Header, package.Effect());
  if (store) {
    auto stored = store->read(package.Title());
    if (!stored.ok()) return fail(stored.error());
    if (stored.value()) {
      if (auto st = applyStoredSettings(s, *stored.value()); !st.ok()) return fail(st.error());
    }
  }
  // The effect list cannot show a number outside 1..116, so such a text fails the load,
  // wherever it came from.
  if (auto st = checkEffect(s.Effect, "settings"); !st.ok()) return fail(st.error());
  clampSettings(s);
  return s;
}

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
  return v;
}

}  // namespace show
