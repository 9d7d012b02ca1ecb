// libFuzzer target: the settings file parser on arbitrary text, and the player's reading of
// the values it gives. What the parser accepts must come back unchanged through the
// writer's format, so the two can never drift apart; whatever the player accepts ends up
// in the ranges the configuration panel can show. The same
// text, taken as a show title, must give a file name that stays inside the folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/SettingsFile.h"
#include "player/PlayerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = show::safeTitleFileName(text);
  if (name.empty() || name.size() > 180 || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    std::abort();
  // The parser keeps what it can read of any text; written out again, that must read back
  // the same and without a warning.
  const show::ParsedSettings parsed = show::parseSettings(text);
  const show::ParsedSettings again = show::parseSettings(show::formatSettings(parsed.values));
  if (!again.warnings.empty() || !(again.values == parsed.values)) std::abort();

  show::PlayerSettings settings;
  (void)show::applyStoredSettings(settings, parsed.values);
  show::clampSettings(settings);
  if (settings.Seconds < show::kMinSeconds || settings.Seconds > show::kMaxSeconds ||
      settings.EffectSpeed < show::kMinEffectSpeed || settings.EffectSpeed > show::kMaxEffectSpeed ||
      settings.DisplayOrder < 0 || settings.DisplayOrder > 2 || settings.Stretch < 0 || settings.Stretch > 3)
    std::abort();
  return 0;
}
