// The Windows settings store: a show's options as values of the registry key
// HKEY_CURRENT_USER\Software\Pavonetrix\<Title>, integers as REG_DWORD and texts as REG_SZ
// (8-bit, through the ANSI code page, so the Effect text's bytes 1..116 come back as
// they went in; the texts of kUnicodeSettingNames, folder paths in UTF-8, through the wide
// calls, so a path in any script comes back as it went in).
#pragma once

#include <string>

#include "platform/SettingsStore.h"

namespace show {

class RegistrySettingsStore final : public SettingsStore {
 public:
  // `root` is the key under HKEY_CURRENT_USER that holds one subkey per show; tests give
  // a scratch key of their own.
  explicit RegistrySettingsStore(std::string root = "Software\\Pavonetrix") : root_(std::move(root)) {}

  // A value stored with another type than REG_DWORD or REG_SZ fails the read, as does a
  // key that exists but cannot be opened for reading.
  Result<std::optional<SettingsValues>> read(const std::string& title) override;
  // Creates the key when needed; values are written one by one (the registry has no
  // transaction for us), so a failure part-way leaves the earlier ones written.
  Status write(const std::string& title, const SettingsValues& values) override;

  // The full path of the show's key below HKEY_CURRENT_USER.
  [[nodiscard]] std::string keyPathFor(const std::string& title) const;

 private:
  std::string root_;
};

// The title as one key name: a backslash would make it a path of nested keys, so it is
// written as %5C (and '%' itself as %25, control bytes as %HH, so no two titles share a
// key); an empty title is "%", never the shared parent key itself; a title longer than a
// key name may be is cut and ends in a hash of the whole title.
[[nodiscard]] std::string safeTitleKeyName(const std::string& title);

}  // namespace show
