// Editing the user's ~/.xscreensaver the way xscreensaver 6 reads it: one more entry in the
// "programs:" resource (a value continued over lines with a trailing backslash, entries
// ending in a literal \n), and for a chosen show "mode: one" with "selected:" its index.
// Only the lines that must change are touched, so comments and the rest of the file keep
// every byte; what was changed is recorded, so the removal can put back exactly what was.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/Result.h"

namespace showtool {

// What adding a program changed, for its removal.
struct ProgramEdit {
  std::string command;       // the entry's command, as written (how the entry is found again)
  std::string joinSuffix;    // appended to the block's last line to continue it ("" if none)
  bool blockAdded = false;   // the file had no programs: block; one was added
  int index = -1;            // the entry's place in the list (what selected: counts)
  bool selected = false;     // mode and selected were set to it
  std::string oldMode;       // the mode: line before (without its newline); "" if absent
  std::string oldSelected;   // the selected: line before; "" if absent
  bool fileCreated = false;  // the file did not exist; removing the entry removes the file
  std::string createdBase;   // the file created, without the entry (to recognise it)

  [[nodiscard]] nlohmann::json toJson() const;
  static ProgramEdit fromJson(const nlohmann::json& j);
};

struct EditedFile {
  std::string text;
  ProgramEdit edit;
};

// The "programs:" block of xscreensaver's system defaults (app-defaults file text, where the
// resource is "*programs:"), as the lines of a user's file: what xscreensaver runs for a
// user without ~/.xscreensaver. Empty when the defaults hold no such resource.
[[nodiscard]] std::string defaultProgramsBlock(const std::string& appDefaults);

// Adds `"label"  command` at the end of the programs list of `text` (the file's contents;
// `exists` false when there is no file yet: `defaultsBlock` then starts the list). With
// `select` the entry also becomes the one screensaver in use. Fails when the command is
// already listed.
[[nodiscard]] show::Result<EditedFile> addProgram(const std::string& text, bool exists,
                                                  const std::string& defaultsBlock, const std::string& label,
                                                  const std::string& command, bool select);

// Undoes addProgram: removes the entry and, where the user has not chosen another since,
// puts the earlier mode and selection back. `remove` tells the caller to delete the file
// (it was created by the install and holds nothing else now).
struct RemovedFile {
  std::string text;
  bool remove = false;
  bool found = false;  // the entry was still listed
};
[[nodiscard]] RemovedFile removeProgram(const std::string& text, const ProgramEdit& edit);

// The number of entries listed before the end of the programs block of `text`.
[[nodiscard]] int programCount(const std::string& text);

}  // namespace showtool
