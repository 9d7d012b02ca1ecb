/*
 * Edits the text of an xscreensaver settings file in memory; reading and saving the file is left
 * to the caller. The text is split into lines that keep their ends, the programs block is found,
 * and its value is joined with a map from every character back to its line and column, so an entry
 * can be cut out exactly where it stands. Adding an entry returns the new text with a ProgramEdit
 * record, which removal needs to put the old lines back. Line numbers in parsed entries hold only
 * until the lines change, so both edits look lines up again afterwards.
 */
#include "tools/showkit/XScreenSaverFile.h"

#include <algorithm>
#include <charconv>

namespace showtool {

namespace {

// The file as lines, each with its line end (the last may have none).
std::vector<std::string> splitLines(const std::string& text) {
  // Joining the lines gives back the same bytes: "a\nb" becomes "a\n" and "b", and an empty text
  // has no lines at all.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l;
  return text;
}

// A line without its line end.
std::string body(const std::string& line) {
  std::string b = line;
  while (!b.empty() && (b.back() == '\n' || b.back() == '\r')) b.pop_back();
  return b;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

bool isBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return blank(c) || c == '\n' || c == '\r'; });
}

// The backslash must be the last character before the line end; a blank after it ends the value.
bool continues(const std::string& line) {
  const std::string b = body(line);
  return !b.empty() && b.back() == '\\';
}

// The resource `name` at the start of a line (after blanks): "programs:" and the like.
bool startsResource(const std::string& line, const std::string& name) {
  const size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line.compare(first, name.size(), name) == 0;
}

// [first, last] lines of the programs block, or {-1, -1}.
std::pair<int, int> programsBlock(const std::vector<std::string>& lines) {
  // The first matching line wins. `last` is the first line from there on without a trailing
  // backslash, or the last line of the file, so the range includes the line that ends the value.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsResource(lines[i], "programs:")) continue;
    size_t last = i;
    while (last + 1 < lines.size() && continues(lines[last])) ++last;
    return {static_cast<int>(i), static_cast<int>(last)};
  }
  return {-1, -1};
}

int findLine(const std::vector<std::string>& lines, const std::string& resource) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (startsResource(lines[i], resource)) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Fills the label, command and program of an entry from its text: [-] [visual:] ["label"] command.
void describe(ProgramEntry& e, std::string text) {
  // Each step strips one optional part from the front, so their order matters. From `- GL:
  // "Atlantis" atlantis  -root` the dash goes first, then "GL:" because the character before the
  // first blank or quote is a colon, then the quoted label. What is left gives the command
  // "atlantis -root" and the program "atlantis". Without a closing quote the whole rest is the
  // label, and command and program stay empty.
  auto trim = [](std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(" \t") - a + 1);
  };
  trim(text);
  if (!text.empty() && text[0] == '-') text.erase(0, 1), trim(text);  // not chosen for random
  const size_t word = text.find_first_of(" \t\"");
  if (word != std::string::npos && word > 0 && text[word - 1] == ':') text.erase(0, word), trim(text);
  if (!text.empty() && text[0] == '"') {
    const size_t close = text.find('"', 1);
    e.label = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    text = close == std::string::npos ? "" : text.substr(close + 1);
  }
  const auto w = words(text);
  for (const auto& part : w) e.command += (e.command.empty() ? "" : " ") + part;
  e.program = w.empty() ? "" : w[0];
}

std::vector<ProgramEntry> parseEntries(const std::vector<std::string>& lines) {
  std::vector<ProgramEntry> entries;
  const auto [first, last] = programsBlock(lines);
  if (first < 0) return entries;
  // The value as xscreensaver joins it, with the line and column of every character.
  std::string value;
  // Grows in step with `value`: at[n] is the place of value[n] in the file. The continuation
  // backslashes and the "programs:" name are in neither, so no entry's range can cover them.
  std::vector<std::pair<int, int>> at;
  for (int i = first; i <= last; ++i) {
    std::string b = body(lines[static_cast<size_t>(i)]);
    const size_t start = i == first ? b.find(':') + 1 : 0;
    if (!b.empty() && b.back() == '\\') b.pop_back();
    for (size_t c = start; c < b.size(); ++c) {
      value += b[c];
      at.emplace_back(i, static_cast<int>(c));
    }
  }
  size_t start = 0;
  while (start < value.size()) {
    // Entries are separated by two characters, a backslash and the letter n, not by a newline.
    // `end` lies after that pair, so the separator belongs to the entry before it; the last entry
    // may have none.
    const size_t sep = value.find("\\n", start);
    const size_t end = sep == std::string::npos ? value.size() : sep + 2;
    size_t a = start;
    size_t z = sep == std::string::npos ? value.size() : sep;
    while (a < z && blank(value[a])) ++a;
    while (z > a && blank(value[z - 1])) --z;
    // A piece of blanks only, such as what follows the last separator, is no entry and takes no
    // index.
    if (a < z) {
      ProgramEntry e;
      describe(e, value.substr(a, z - a));
      e.firstLine = at[a].first;
      e.firstColumn = at[a].second;
      // end - 1 is the entry's last character, normally the n of its separator; adding one to its
      // column makes endColumn exclusive, ready for erase() and substr().
      e.lastLine = at[end - 1].first;
      e.endColumn = at[end - 1].second + 1;
      // Its lines are its own when all else on them is blank.
      e.ownLines = e.firstLine != first;
      // An entry that starts on the "programs:" line does not own it, as deleting that line would
      // take the resource name along. Otherwise one non-blank character of another entry on the
      // same lines is enough to make them shared.
      for (size_t c = 0; c < value.size() && e.ownLines; ++c)
        if ((c < a || c >= end) && at[c].first >= e.firstLine && at[c].first <= e.lastLine &&
            !blank(value[c]))
          e.ownLines = false;
      entries.push_back(std::move(e));
    }
    start = end;
  }
  return entries;
}

// A command as compared across rewrites: the settings dialog writes "-root" as "--root".
std::string comparable(const std::string& command) {
  // Only one dash of a leading pair is dropped: "atlantis --root" and "atlantis -root" both
  // compare as "atlantis -root".
  std::string out;
  for (std::string w : words(command)) {
    if (w.rfind("--", 0) == 0) w.erase(0, 1);
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

int indexOf(const std::vector<ProgramEntry>& entries, const std::string& program) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].program == program) return static_cast<int>(i);
  return -1;
}

const ProgramEdit* recordOf(const std::vector<ProgramEdit>& others, const std::string& program) {
  for (const auto& o : others)
    if (o.program == program) return &o;
  return nullptr;
}

// The value of the resource on line `i` (after its colon, blanks trimmed).
std::string valueAt(const std::vector<std::string>& lines, int i) {
  if (i < 0) return "";
  const std::string b = body(lines[static_cast<size_t>(i)]);
  const size_t v = b.find_first_not_of(" \t", b.find(':') + 1);
  if (v == std::string::npos) return "";
  return b.substr(v, b.find_last_not_of(" \t") - v + 1);
}

// The whole value must be a number: "3" gives 3, while "3x", an empty value or a missing line
// gives -1, which callers treat as no selection.
int numberAt(const std::vector<std::string>& lines, int i) {
  const std::string v = valueAt(lines, i);
  int n = -1;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  return r.ec == std::errc() && r.ptr == v.data() + v.size() ? n : -1;
}

// `line` (one line of the file, with or without its end) with its value replaced.
std::string withValue(const std::string& line, const std::string& value) {
  // Only the value changes: "mode:\t\trandom\n" with "one" becomes "mode:\t\tone\n". When the
  // value is empty, as in "selected:  ", valueStart is 11 and valueEnd is 9; taking the larger
  // keeps the two blanks from being written twice.
  const std::string b = body(line);
  const size_t colon = b.find(':');
  size_t valueStart = b.find_first_not_of(" \t", colon + 1);
  if (valueStart == std::string::npos) valueStart = b.size();
  const size_t valueEnd = b.find_last_not_of(" \t") + 1;
  return b.substr(0, valueStart) + value + b.substr(std::max(valueEnd, valueStart)) + line.substr(b.size());
}

// Sets `resource` to `value`, keeping the line's spacing; returns the old line ("" if added).
std::string setResource(std::vector<std::string>& lines, const std::string& resource,
                        const std::string& value) {
  const int at = findLine(lines, resource);
  if (at < 0) {
    // A last line without a newline would otherwise run together with the resource added after it.
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    lines.push_back(resource + "\t\t" + value + "\n");
    return "";
  }
  std::string& line = lines[static_cast<size_t>(at)];
  const std::string old = body(line);
  line = withValue(line, value);
  return old;
}

}  // namespace

nlohmann::json ProgramEdit::toJson() const {
  return {{"program", program},         {"blockAdded", blockAdded}, {"joinedLine", joinedLine},
          {"joinedAs", joinedAs},       {"selected", selected},     {"oldMode", oldMode},
          {"oldSelected", oldSelected}, {"oldChoice", oldChoice},   {"fileCreated", fileCreated},
          {"createdBase", createdBase}};
}

ProgramEdit ProgramEdit::fromJson(const nlohmann::json& j) {
  ProgramEdit e;
  // A key the record lacks takes the default given here, so records with fewer fields still load.
  e.program = j.value("program", "");
  if (e.program.empty()) {  // written by an earlier showtool: the whole command
    const auto w = words(j.value("command", ""));
    if (!w.empty()) e.program = w[0];
  }
  e.blockAdded = j.value("blockAdded", false);
  e.joinedLine = j.value("joinedLine", "");
  e.joinedAs = j.value("joinedAs", "");
  e.selected = j.value("selected", false);
  e.oldMode = j.value("oldMode", "");
  e.oldSelected = j.value("oldSelected", "");
  e.oldChoice = j.value("oldChoice", "");
  e.fileCreated = j.value("fileCreated", false);
  e.createdBase = j.value("createdBase", "");
  return e;
}

std::vector<ProgramEntry> programEntries(const std::string& text) {
  return parseEntries(splitLines(text));
}

std::string defaultProgramsBlock(const std::string& appDefaults) {
  std::vector<std::string> lines = splitLines(appDefaults);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsResource(lines[i], "*programs:")) continue;
    // Dropping everything up to the "*" turns the system's spelling into the one a user's file
    // has. The closing newline added below lets further lines follow the block.
    std::string block = lines[i].substr(lines[i].find('*') + 1);
    for (size_t j = i; j + 1 < lines.size() && continues(lines[j]); ++j) block += lines[j + 1];
    if (!block.empty() && block.back() != '\n') block += '\n';
    return block;
  }
  return "";
}

int programCount(const std::string& text) {
  return static_cast<int>(programEntries(text).size());
}

show::Result<EditedFile> addProgram(const std::string& text, bool exists, const std::string& defaultsBlock,
                                    const std::string& label, const std::string& command, bool select,
                                    const std::vector<ProgramEdit>& others) {
  EditedFile out;
  ProgramEdit& e = out.edit;
  // Split by the same words() that describe() uses, so the program compares like for like with the
  // listed ones.
  const auto commandWords = words(command);
  e.program = commandWords.empty() ? "" : commandWords[0];
  std::vector<std::string> lines = splitLines(exists ? text : defaultsBlock);
  const std::vector<ProgramEntry> entries = parseEntries(lines);
  if (indexOf(entries, e.program) >= 0)
    return show::fail("it is listed already (showtool uninstall removes it)");
  e.fileCreated = !exists;
  if (!exists) e.createdBase = join(lines);
  // The duty to delete a created file passes on to each later show, so the one removed last can
  // still do it. Records count only when the file exists; a new file starts from its own base.
  for (const auto& o : others)
    if (exists && o.fileCreated) e.fileCreated = true, e.createdBase = o.createdBase;
  // The entry goes at the end of the list, so the indices of the others stay as they are and its
  // own is the old count.
  out.index = static_cast<int>(entries.size());

  const std::string entry = "\t\t\"" + label + "\"  " + command + " \\n";
  auto [first, last] = programsBlock(lines);
  const std::string lastText = first < 0 ? "" : lines[static_cast<size_t>(last)];
  if (first < 0) {
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    lines.push_back("programs:\t\\\n");
    lines.push_back(entry + "\n");
    e.blockAdded = true;
  } else if (last > first && isBlank(lastText)) {
    // The list ends in a blank line (as the settings dialog writes it): the entry goes
    // before that line, continued onto it, and no other line changes.
    lines.insert(lines.begin() + last, entry + "\\\n");
  } else {
    // The block's last line ends the value; it is continued onto the new entry's line.
    const std::string b = body(lastText);
    const std::string ending = lastText.substr(b.size());
    const size_t trimmed = b.find_last_not_of(" \t");
    // True when the line already ends in a literal \n, blanks aside. Then a backslash is enough to
    // continue it; without the separator the new entry would be read as more of the previous
    // command. A bare "programs:" has no entry to separate, so it too gets only the backslash.
    const bool separated =
        trimmed != std::string::npos && trimmed >= 1 && b.compare(trimmed - 1, 2, "\\n") == 0;
    const bool empty =
        last == first && b.substr(b.find(':') + 1).find_first_not_of(" \t") == std::string::npos;
    std::string& end = lines[static_cast<size_t>(last)];
    end = b + (separated || empty ? "\\" : "\\n\\") + (ending.empty() ? "\n" : ending);
    // After another show's entry, what that show recorded of the user's line is the one to keep.
    const ProgramEdit* before = nullptr;
    if (!entries.empty() && entries.back().lastLine == last)
      before = recordOf(others, entries.back().program);
    if (before) {
      e.blockAdded = before->blockAdded;
      e.joinedLine = before->joinedLine;
      e.joinedAs = before->joinedAs;
    } else {
      // Both forms are kept: removal puts joinedLine back only if the line still reads exactly as
      // joinedAs.
      e.joinedLine = lastText;
      e.joinedAs = end;
    }
    lines.insert(lines.begin() + last + 1, entry + "\n");
  }

  if (select) {
    e.selected = true;
    const int modeLine = findLine(lines, "mode:");
    const int selLine = findLine(lines, "selected:");
    // `entries` was parsed before the insertion, so its line numbers are stale here; its order,
    // programs and commands still hold, and only those are used below.
    const int sel = numberAt(lines, selLine);
    const ProgramEdit* before = nullptr;
    if (sel >= 0 && sel < static_cast<int>(entries.size()) && valueAt(lines, modeLine) == "one")
      before = recordOf(others, entries[static_cast<size_t>(sel)].program);
    if (before && before->selected) {
      // Another show chose itself: the user's own choice is what it recorded.
      e.oldChoice = before->oldChoice;
      setResource(lines, "mode:", "one");
      setResource(lines, "selected:", std::to_string(out.index));
      e.oldMode = before->oldMode;
      e.oldSelected = before->oldSelected;
    } else {
      if (sel >= 0 && sel < static_cast<int>(entries.size()))
        e.oldChoice = comparable(entries[static_cast<size_t>(sel)].command);
      // An empty string recorded here means the line was absent, and tells removal to delete it
      // instead of restoring it.
      e.oldMode = setResource(lines, "mode:", "one");
      e.oldSelected = setResource(lines, "selected:", std::to_string(out.index));
    }
  }
  out.text = join(lines);
  return out;
}

RemovedFile removeProgram(const std::string& text, const ProgramEdit& e) {
  RemovedFile out;
  std::vector<std::string> lines = splitLines(text);
  const std::vector<ProgramEntry> entries = parseEntries(lines);
  // If the program is no longer listed, the text comes back unchanged and `found` stays false.
  const int index = indexOf(entries, e.program);
  if (index >= 0) {
    out.found = true;
    const ProgramEntry& x = entries[static_cast<size_t>(index)];
    const auto [first, last] = programsBlock(lines);
    const auto firstLine = static_cast<size_t>(x.firstLine);
    if (x.ownLines) {
      lines.erase(lines.begin() + x.firstLine, lines.begin() + x.lastLine + 1);
      // `last` and x.lastLine were both taken before the erase, so they can still be compared. A
      // line before exists, because an entry with its own lines starts below the "programs:" line.
      if (x.lastLine == last) {
        // It ended the list: the line before ends it again, as it was.
        std::string& prev = lines[firstLine - 1];
        // Three cases, from exact to general. A header that addProgram wrote goes too once nothing
        // follows it; a line still as addProgram left it gets its old text back; any other line
        // just loses its backslash, so that the value does not run on into the next resource.
        if (e.blockAdded && static_cast<int>(firstLine) - 1 == first && body(prev) == "programs:\t\\") {
          lines.erase(lines.begin() + x.firstLine - 1);
        } else if (!e.joinedAs.empty() && prev == e.joinedAs) {
          prev = e.joinedLine;
        } else if (continues(prev)) {
          const std::string b = body(prev);
          prev = b.substr(0, b.size() - 1) + prev.substr(b.size());
        }
      }
    } else {
      // Written on lines it shares: only its own characters go.
      std::string& from = lines[firstLine];
      if (x.firstLine == x.lastLine) {
        from.erase(static_cast<size_t>(x.firstColumn), static_cast<size_t>(x.endColumn - x.firstColumn));
      } else {
        // The start of the first line is joined to the rest of the last one, and the lines between
        // go. endColumn lies before any trailing backslash, so the tail keeps it and the value
        // continues as before.
        const std::string tail =
            lines[static_cast<size_t>(x.lastLine)].substr(static_cast<size_t>(x.endColumn));
        from = from.substr(0, static_cast<size_t>(x.firstColumn)) + tail;
        lines.erase(lines.begin() + x.firstLine + 1, lines.begin() + x.lastLine + 1);
      }
    }

    // The selection: put back the user's choice while it still points at this show; a later
    // entry moves up with the list.
    const int modeLine = findLine(lines, "mode:");
    const int selLine = findLine(lines, "selected:");
    // `sel` still counts the list with the removed entry in it, while `left` and `count` below
    // describe the list without it.
    const int sel = numberAt(lines, selLine);
    const std::vector<ProgramEntry> left = parseEntries(lines);
    const int count = static_cast<int>(left.size());
    if (sel == index && e.selected && valueAt(lines, modeLine) == "one") {
      // The user's choice is looked up by command, as its number may have shifted since; the first
      // match wins.
      int choice = -1;
      for (int i = 0; i < count && !e.oldChoice.empty() && choice < 0; ++i)
        if (comparable(left[static_cast<size_t>(i)].command) == e.oldChoice) choice = i;
      std::string oldSelected = e.oldSelected;
      if (!oldSelected.empty()) {
        const int old = numberAt({oldSelected}, 0);
        // The chosen entry is gone and its old number lies past the end: with 5 entries left, 7
        // becomes 4. An old number still within the list is kept.
        if (choice < 0 && old >= count) choice = std::max(count - 1, 0);
        // Rewritten only when the number differs, so an unchanged choice keeps its line as the
        // user wrote it.
        if (choice >= 0 && choice != old) oldSelected = withValue(oldSelected, std::to_string(choice));
      }
      // Later lines first, so the earlier line's place stays right.
      auto restore = [&](int i, const std::string& old) {
        // The line keeps its present line end, because the recorded text has none.
        auto& line = lines[static_cast<size_t>(i)];
        if (old.empty())
          lines.erase(lines.begin() + i);
        else
          line = old + line.substr(body(line).size());
      };
      if (selLine > modeLine) {
        restore(selLine, oldSelected);
        restore(modeLine, e.oldMode);
      } else {
        restore(modeLine, e.oldMode);
        restore(selLine, oldSelected);
      }
    } else if (sel > index) {
      // With entry 2 removed, a selection of 4 becomes 3 and names the same entry as before.
      lines[static_cast<size_t>(selLine)] =
          withValue(lines[static_cast<size_t>(selLine)], std::to_string(sel - 1));
    } else if (sel == index) {
      // Here the record does not apply, so there is no earlier choice to return to. The number
      // stays and now names the entry that moved up, unless the removed one was last: selected 4
      // of 5 entries becomes 3.
      out.wasInUse = valueAt(lines, modeLine) == "one";
      if (sel >= count && count > 0)
        lines[static_cast<size_t>(selLine)] =
            withValue(lines[static_cast<size_t>(selLine)], std::to_string(count - 1));
    }
  }
  out.text = join(lines);
  // The comparison is exact, so a single change of the user's in a created file is enough to keep
  // it.
  out.remove = e.fileCreated && out.text == e.createdBase;
  return out;
}

}  // namespace showtool
