// Editing the user's ~/.xscreensaver the way xscreensaver 6 reads it: one more entry in the
// "programs:" resource (a value continued over lines with a trailing backslash, entries
// ending in a literal \n), and for a chosen show "mode: one" with "selected:" its index.
// Only the lines that must change are touched, so comments and the rest of the file keep
// every byte; what was changed is recorded, so the removal can put back exactly what was.
// The file may also be one xscreensaver's settings dialog rewrote: an entry spread over a
// label line, a program line and a flags line, with the list ended by a blank line; an
// entry is therefore always found by its program path, never by its text.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/Result.h"

namespace showtool {

// One entry of the programs list, as xscreensaver reads it.
struct ProgramEntry {
  std::string label;    // the quoted name, "" when none
  std::string command;  // blanks collapsed
  std::string program;  // the command's first word
  int firstLine = 0;    // the lines of the file it is written on
  int lastLine = 0;
  bool ownLines = false;  // nothing else is written on those lines
  int firstColumn = 0;    // where it starts on firstLine, and ends (after its \n) on lastLine
  int endColumn = 0;
};

// The entries of the programs list of `text`, in order (what selected: counts).
[[nodiscard]] std::vector<ProgramEntry> programEntries(const std::string& text);

// What adding a program changed, for its removal. A show added while others are installed
// takes over from them what they recorded of the user's file, so whichever order shows
// are removed in, the last removal gives back the user's own file and choice.
struct ProgramEdit {
  std::string program;       // the entry's program path (how the entry is found again)
  bool blockAdded = false;   // the file had no programs: block; one was added
  std::string joinedLine;    // the line the entry was continued from, as it was ("" if none changed)
  std::string joinedAs;      // that line as the entry's addition left it
  bool selected = false;     // mode and selected were set to it
  std::string oldMode;       // the user's mode: line before (without its newline); "" if absent
  std::string oldSelected;   // the user's selected: line before; "" if absent
  std::string oldChoice;     // the entry that line named (ProgramEntry::command), "" if none
  bool fileCreated = false;  // the file did not exist; removing the last entry removes the file
  std::string createdBase;   // the file created, without the entry (to recognise it)

  [[nodiscard]] nlohmann::json toJson() const;
  static ProgramEdit fromJson(const nlohmann::json& j);
};

struct EditedFile {
  std::string text;
  ProgramEdit edit;
  int index = -1;  // the entry's place in the list
};

// The "programs:" block of xscreensaver's system defaults (app-defaults file text, where the
// resource is "*programs:"), as the lines of a user's file: what xscreensaver runs for a
// user without ~/.xscreensaver. Empty when the defaults hold no such resource.
[[nodiscard]] std::string defaultProgramsBlock(const std::string& appDefaults);

// Adds `"label"  command` at the end of the programs list of `text` (the file's contents;
// `exists` false when there is no file yet: `defaultsBlock` then starts the list). With
// `select` the entry also becomes the one screensaver in use. `others` are the records of
// the shows installed already. Fails when the command's program is already listed.
[[nodiscard]] show::Result<EditedFile> addProgram(const std::string& text, bool exists,
                                                  const std::string& defaultsBlock, const std::string& label,
                                                  const std::string& command, bool select,
                                                  const std::vector<ProgramEdit>& others = {});

// Undoes addProgram: removes the entry and, where the user has not chosen another since,
// puts the user's own mode and selection back; a selection after the entry moves up with
// the list. `remove` tells the caller to delete the file (it was created by an install and
// holds nothing else now).
struct RemovedFile {
  std::string text;
  bool remove = false;
  bool found = false;     // the entry was still listed
  bool wasInUse = false;  // it was the screensaver in use, chosen in xscreensaver's settings
};
[[nodiscard]] RemovedFile removeProgram(const std::string& text, const ProgramEdit& edit);

// The number of entries in the programs list of `text`.
[[nodiscard]] int programCount(const std::string& text);

}  // namespace showtool
