// Where a show's user options live between runs: the registry key
// HKEY_CURRENT_USER\Software\Pavonetrix\<Title> on Windows, one typed settings file per
// show on Linux (platform/posix/SettingsFile.h). Values are named and typed, as registry
// values are: a 32-bit integer or an 8-bit string whose every byte is kept.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/Result.h"

namespace show {

struct SettingsValue {
  enum class Type { Integer, String };
  Type type = Type::Integer;
  std::int32_t integer = 0;
  std::string text;

  static SettingsValue intValue(std::int32_t v) { return {Type::Integer, v, {}}; }
  static SettingsValue stringValue(std::string s) { return {Type::String, 0, std::move(s)}; }
  friend bool operator==(const SettingsValue&, const SettingsValue&) = default;
};

// The string values that hold text a user typed or chose (folder paths, UTF-8), not bytes:
// where a store has two kinds of string (the registry's ANSI and wide calls), these are
// kept as Unicode text so any path round-trips; every other string keeps its bytes.
inline constexpr const char* kUnicodeSettingNames[] = {"Folders", "ExcludedFolders"};

// The values of one show, by name (names compare exactly).
using SettingsValues = std::map<std::string, SettingsValue>;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The saved values of the show called `title`. nullopt when nothing was ever saved for
  // it (the key or file does not exist). A value that cannot be understood (a damaged
  // line, a registry value of a type we never write) is left out with a warning, so the
  // show runs on its defaults for it and the next write replaces it with a clean value;
  // only a store that cannot be reached at all is an error.
  [[nodiscard]] virtual Result<std::optional<SettingsValues>> read(const std::string& title) = 0;

  // Saves `values` for the show called `title`, creating its key or file when needed;
  // values already stored under other names are kept. All or nothing: a failure leaves
  // the previous values as they were.
  virtual Status write(const std::string& title, const SettingsValues& values) = 0;

  // Where the warnings about values left out go; unset, standard error.
  std::function<void(const std::string&)> OnWarning;
  void warn(const std::string& message) const {
    if (OnWarning)
      OnWarning(message);
    else
      std::fprintf(stderr, "settings: %s\n", message.c_str());
  }
};

}  // namespace show
