// The Linux settings store: one small text file per show under
// $XDG_CONFIG_HOME/Pavonetrix/ (or ~/.config/Pavonetrix/), named after the show's title
// made safe for a file name. Each line is one typed value:
//
//   Seconds int 5
//   Effect str "\x01\x05\x5c"
//
// Strings are quoted; a byte outside printable ASCII, a quote or a backslash is written
// as \xHH, so any byte value comes back as it went in. Lines starting with # are notes.
// The file is written to a temporary file in the same folder and renamed over the old
// one, so a crash leaves either the old or the new file, never half of one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace show {

class SettingsFile final : public SettingsStore {
 public:
  // Files named after titles, inside `folder` (created owner-only on the first write).
  explicit SettingsFile(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // One fixed file, whatever the title (showtool render --settings FILE).
  static SettingsFile singleFile(std::filesystem::path file);

  Result<std::optional<SettingsValues>> read(const std::string& title) override;
  Status write(const std::string& title, const SettingsValues& values) override;

  // The file that holds the options of the show `title`.
  [[nodiscard]] std::filesystem::path pathFor(const std::string& title) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;  // set for a single-file store
  bool cleaned_ = false;        // the folder's orphaned saves are removed at the first read
};

// Removes the temporary files of saves that were killed before their rename
// ("<name>.conf.XXXXXX" that no save holds and that are not brand new), the user's own
// regular files only. The folder store runs it at its first read.
void removeOrphanedSaves(const std::filesystem::path& folder);

// $XDG_CONFIG_HOME/Pavonetrix when XDG_CONFIG_HOME is an absolute path, otherwise
// $HOME/.config/Pavonetrix; empty when neither is known.
[[nodiscard]] std::filesystem::path defaultSettingsFolder();

// The title as a file name: ASCII letters, digits, space, '-', '_' and '(' ')' are kept,
// every other byte becomes %HH (so no two titles share a name and no name can leave the
// folder or be hidden); an empty title is "%"; names too long for the file system are cut
// and end in a hash of the whole title.
[[nodiscard]] std::string safeTitleFileName(const std::string& title);

// The text form of a set of values and its parser (exposed for tests and fuzzing). The
// parser keeps every line it can read and says why it left out each other one.
[[nodiscard]] std::string formatSettings(const SettingsValues& values);
struct ParsedSettings {
  SettingsValues values;
  std::vector<std::string> warnings;  // "line N: why, left out"
};
[[nodiscard]] ParsedSettings parseSettings(const std::string& text);

}  // namespace show
