#include "player/PlayerSettings.h"

#include <algorithm>
#include <type_traits>

namespace show {

PlayerSettings SettingsFromPackage(const PackageHeader& h, const std::string& effectText) {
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
      return Fail(std::string(where) + ": Effect holds " + std::to_string(c) + ", not an effect number");
  return Ok();
}

}  // namespace

Status ApplyStoredSettings(PlayerSettings& s, const SettingsValues& values) {
  auto integer = [&](const char* name, auto& field) -> Status {
    const auto it = values.find(name);
    if (it == values.end()) return Ok();
    if (it->second.type != SettingsValue::Type::Integer)
      return Fail(std::string("stored option ") + name + " is not an integer");
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>)
      field = it->second.integer != 0;
    else
      field = it->second.integer;
    return Ok();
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
    if (it->second.type != SettingsValue::Type::String) return Fail("stored option Effect is not a string");
    s.Effect = it->second.text;
  }
  if (!(st = integer("EffectSpeed", s.EffectSpeed)).ok()) return st;
  if (!(st = integer("PlayOneRandom", s.PlayOneRandom)).ok()) return st;
  if (!(st = integer("ExitMouseMove", s.ExitMouseMove)).ok()) return st;
  if (!(st = integer("ExitMouseButton", s.ExitMouseButton)).ok()) return st;
  if (!(st = integer("ExitKeyboard", s.ExitKeyboard)).ok()) return st;
  if (!(st = integer("ExitESC", s.ExitESC)).ok()) return st;
  return Ok();
}

void ClampSettings(PlayerSettings& s) {
  s.Seconds = std::clamp(s.Seconds, kMinSeconds, kMaxSeconds);
  s.EffectSpeed = std::clamp(s.EffectSpeed, kMinEffectSpeed, kMaxEffectSpeed);
  if (s.DisplayOrder < 0 || s.DisplayOrder > 2) s.DisplayOrder = 0;
  if (s.Stretch < 0 || s.Stretch > 3) s.Stretch = 3;
}

Result<PlayerSettings> ReadPlayerSettings(const ShowPackage& package, SettingsStore* store) {
  PlayerSettings s = SettingsFromPackage(package.Header, package.Effect());
  if (store) {
    auto stored = store->read(package.Title());
    if (!stored.ok()) return Fail(stored.error());
    if (stored.value()) {
      if (auto st = ApplyStoredSettings(s, *stored.value()); !st.ok()) return Fail(st.error());
    }
  }
  // The effect list cannot show a number outside 1..116, so such a text fails the load,
  // wherever it came from.
  if (auto st = checkEffect(s.Effect, "settings"); !st.ok()) return Fail(st.error());
  ClampSettings(s);
  return s;
}

SettingsValues SettingsToValues(const PlayerSettings& s) {
  SettingsValues v;
  v["Seconds"] = SettingsValue::Int(s.Seconds);
  v["Stretch"] = SettingsValue::Int(s.Stretch);
  v["DisplayOrder"] = SettingsValue::Int(s.DisplayOrder);
  v["DesktopStart"] = SettingsValue::Int(s.DesktopStart);
  v["Loop"] = SettingsValue::Int(s.Loop);
  v["Mute"] = SettingsValue::Int(s.Mute);
  v["ShuffleMelody"] = SettingsValue::Int(s.ShuffleMelody);
  v["Effect"] = SettingsValue::Str(s.Effect);
  v["EffectSpeed"] = SettingsValue::Int(s.EffectSpeed);
  v["PlayOneRandom"] = SettingsValue::Int(s.PlayOneRandom);
  v["ExitMouseMove"] = SettingsValue::Int(s.ExitMouseMove);
  v["ExitMouseButton"] = SettingsValue::Int(s.ExitMouseButton);
  v["ExitKeyboard"] = SettingsValue::Int(s.ExitKeyboard);
  v["ExitESC"] = SettingsValue::Int(s.ExitESC);
  return v;
}

}  // namespace show
