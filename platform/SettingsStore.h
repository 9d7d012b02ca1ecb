// Where a show's user options live between runs: the registry key
// HKEY_CURRENT_USER\Software\Pavonetrix\<Title> on Windows, one typed settings file per
// show on Linux (platform/posix/SettingsFile.h). Values are named and typed, as registry
// values are: a 32-bit integer or an 8-bit string whose every byte is kept.
#pragma once

#include <cstdint>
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

// The values of one show, by name (names compare exactly).
using SettingsValues = std::map<std::string, SettingsValue>;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The saved values of the show called `title`. nullopt when nothing was ever saved for
  // it (the key or file does not exist). A store that exists but cannot be read or
  // understood is an error: the caller treats it as it treats a damaged package.
  [[nodiscard]] virtual Result<std::optional<SettingsValues>> read(const std::string& title) = 0;

  // Saves `values` for the show called `title`, creating its key or file when needed;
  // values already stored under other names are kept. All or nothing: a failure leaves
  // the previous values as they were.
  virtual Status write(const std::string& title, const SettingsValues& values) = 0;
};

}  // namespace show
