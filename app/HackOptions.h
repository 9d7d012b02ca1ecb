// Options given on the command line, as xscreensaver's settings dialog passes them to a
// hack (--seconds 8 --effects all --mute ...): they override, for this run only, what the
// show stores, so the dialog's sliders and its preview follow them.
#pragma once

#include <string>
#include <vector>

#include "base/Result.h"
#include "platform/SettingsStore.h"

namespace show {

struct HackOptions {
  SettingsValues overrides;       // by the stored options' names (Seconds, Effect, ...)
  bool verbose = false;           // --verbose: the toolkit's and media backend's messages too
  bool help = false;              // --help, -h or /?: the usage, instead of a run
  std::vector<std::string> rest;  // every other argument, in order
};

// Takes the option flags out of `args` (each may start with one dash or two):
//   --seconds N (1..60)   --speed N (1..10)   --order sequential|random|mixed
//   --effects all|N,N,... (1..116)   --size fit|stretch|center|random
//   --mute / --no-mute   --loop / --no-loop   --blurred-fill / --no-blurred-fill   --verbose
//   --pan-zoom / --no-pan-zoom   --pan-zoom-largest N (100..150, percent)   --pan-zoom-speed N (1..10)
//   --folder DIR (repeatable: the folders the show follows, made full paths; they replace the
//     stored Folders for the run, since they are what xscreensaver's dialog was told)
//   --help (also -h, /?)
// Fails with a message naming the flag for a missing or bad value.
[[nodiscard]] Result<HackOptions> parseHackOptions(const std::vector<std::string>& args);

// A store that answers reads with `inner`'s values and the overrides on top; writes go to
// `inner` unchanged, so what was given for one run is never saved.
class OverriddenSettings final : public SettingsStore {
 public:
  OverriddenSettings(SettingsStore& inner, SettingsValues overrides)
      : inner_(inner), overrides_(std::move(overrides)) {}
  Result<std::optional<SettingsValues>> read(const std::string& title) override;
  Status write(const std::string& title, const SettingsValues& values) override {
    return inner_.write(title, values);
  }

 private:
  SettingsStore& inner_;
  SettingsValues overrides_;
};

}  // namespace show
