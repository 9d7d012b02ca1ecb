#include "tools/showkit/XScreenSaverFile.h"

#include <vector>

namespace showtool {

namespace {

// The file as lines, each with its line end (the last may have none).
std::vector<std::string> splitLines(const std::string& text) {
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

// Entries of a joined programs value: separated by a literal \n, blank ones not counted.
int countEntries(const std::vector<std::string>& lines, int first, int last) {
  std::string value;
  for (int i = first; i <= last; ++i) {
    std::string b = body(lines[static_cast<size_t>(i)]);
    if (i == first) b = b.substr(b.find(':') + 1);
    if (!b.empty() && b.back() == '\\') b.pop_back();
    value += b;
  }
  int count = 0;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find("\\n", start);
    const std::string entry = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (entry.find_first_not_of(" \t") != std::string::npos) ++count;
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return count;
}

std::string entryLine(const std::string& label, const std::string& command) {
  return "\t\t\"" + label + "\"  " + command + " \\n\n";
}

// Sets `resource` to `value`, keeping the line's spacing; returns the old line ("" if added).
std::string setResource(std::vector<std::string>& lines, const std::string& resource,
                        const std::string& value) {
  const int at = findLine(lines, resource);
  if (at < 0) {
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    lines.push_back(resource + "\t\t" + value + "\n");
    return "";
  }
  std::string& line = lines[static_cast<size_t>(at)];
  const std::string old = body(line);
  const size_t colon = line.find(':');
  const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
  const std::string ending = line.substr(old.size());
  line = line.substr(0, valueStart == std::string::npos ? old.size() : valueStart) + value + ending;
  return old;
}

}  // namespace

nlohmann::json ProgramEdit::toJson() const {
  return {{"command", command},         {"joinSuffix", joinSuffix},
          {"blockAdded", blockAdded},   {"index", index},
          {"selected", selected},       {"oldMode", oldMode},
          {"oldSelected", oldSelected}, {"fileCreated", fileCreated},
          {"createdBase", createdBase}};
}

ProgramEdit ProgramEdit::fromJson(const nlohmann::json& j) {
  ProgramEdit e;
  e.command = j.value("command", "");
  e.joinSuffix = j.value("joinSuffix", "");
  e.blockAdded = j.value("blockAdded", false);
  e.index = j.value("index", -1);
  e.selected = j.value("selected", false);
  e.oldMode = j.value("oldMode", "");
  e.oldSelected = j.value("oldSelected", "");
  e.fileCreated = j.value("fileCreated", false);
  e.createdBase = j.value("createdBase", "");
  return e;
}

std::string defaultProgramsBlock(const std::string& appDefaults) {
  std::vector<std::string> lines = splitLines(appDefaults);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsResource(lines[i], "*programs:")) continue;
    std::string block = lines[i].substr(lines[i].find('*') + 1);
    for (size_t j = i; j + 1 < lines.size() && continues(lines[j]); ++j) block += lines[j + 1];
    if (!block.empty() && block.back() != '\n') block += '\n';
    return block;
  }
  return "";
}

int programCount(const std::string& text) {
  const auto lines = splitLines(text);
  const auto [first, last] = programsBlock(lines);
  return first < 0 ? 0 : countEntries(lines, first, last);
}

show::Result<EditedFile> addProgram(const std::string& text, bool exists, const std::string& defaultsBlock,
                                    const std::string& label, const std::string& command, bool select) {
  EditedFile out;
  ProgramEdit& e = out.edit;
  e.command = command;
  e.fileCreated = !exists;
  std::vector<std::string> lines = splitLines(exists ? text : defaultsBlock);
  if (exists && text.find(command) != std::string::npos)
    return show::fail("it is listed already (showtool uninstall removes it)");
  if (!exists) e.createdBase = join(lines);

  auto [first, last] = programsBlock(lines);
  if (first < 0) {
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    lines.push_back("programs:\t\\\n");
    first = last = static_cast<int>(lines.size()) - 1;
    e.blockAdded = true;
    e.index = 0;
  } else {
    e.index = countEntries(lines, first, last);
    // The block's last line ends the value; it is continued onto the new entry's line.
    std::string& end = lines[static_cast<size_t>(last)];
    std::string b = body(end);
    const std::string ending = end.substr(b.size());
    size_t trimmed = b.find_last_not_of(" \t");
    const bool separated =
        trimmed != std::string::npos && trimmed >= 1 && b.compare(trimmed - 1, 2, "\\n") == 0;
    const bool empty = static_cast<int>(last) == first &&
                       b.substr(b.find(':') + 1).find_first_not_of(" \t") == std::string::npos;
    e.joinSuffix = separated || empty ? "\\" : "\\n\\";
    end = b + e.joinSuffix + (ending.empty() ? "\n" : ending);
    if (ending.empty()) e.joinSuffix += "\n";  // the file ended without a line end
  }
  lines.insert(lines.begin() + last + 1, entryLine(label, command));

  if (select) {
    e.selected = true;
    e.oldMode = setResource(lines, "mode:", "one");
    e.oldSelected = setResource(lines, "selected:", std::to_string(e.index));
  }
  out.text = join(lines);
  return out;
}

RemovedFile removeProgram(const std::string& text, const ProgramEdit& e) {
  RemovedFile out;
  std::vector<std::string> lines = splitLines(text);
  const auto [first, last] = programsBlock(lines);
  int at = -1;
  for (int i = first; first >= 0 && i <= last; ++i)
    if (lines[static_cast<size_t>(i)].find(e.command) != std::string::npos) at = i;
  if (at >= 0) {
    out.found = true;
    const int index = countEntries(lines, first, at) - 1;
    const bool wasLast = at == last;
    lines.erase(lines.begin() + at);
    if (e.blockAdded && at == first + 1 && wasLast) {
      lines.erase(lines.begin() + first);
    } else if (wasLast && !e.joinSuffix.empty()) {
      // Put the line before back as it was: without the continuation added to it.
      std::string& prev = lines[static_cast<size_t>(at - 1)];
      std::string suffix = e.joinSuffix;
      std::string ending = "\n";
      if (suffix.back() == '\n') suffix.pop_back(), ending = "";
      const std::string b = body(prev);
      if (b.size() >= suffix.size() && b.compare(b.size() - suffix.size(), suffix.size(), suffix) == 0)
        prev = b.substr(0, b.size() - suffix.size()) + (ending.empty() ? "" : prev.substr(b.size()));
    }
    // The selection is put back only while it still points at this show.
    if (e.selected) {
      const int sel = findLine(lines, "selected:");
      const int mode = findLine(lines, "mode:");
      auto value = [&](int i) {
        const std::string b = body(lines[static_cast<size_t>(i)]);
        const size_t v = b.find_first_not_of(" \t", b.find(':') + 1);
        return v == std::string::npos ? std::string() : b.substr(v);
      };
      if (sel >= 0 && value(sel) == std::to_string(index) && mode >= 0 && value(mode) == "one") {
        // Later lines first, so the earlier index stays right.
        auto restore = [&](int i, const std::string& old) {
          if (old.empty())
            lines.erase(lines.begin() + i);
          else
            lines[static_cast<size_t>(i)] =
                old + lines[static_cast<size_t>(i)].substr(body(lines[static_cast<size_t>(i)]).size());
        };
        if (sel > mode) {
          restore(sel, e.oldSelected);
          restore(mode, e.oldMode);
        } else {
          restore(mode, e.oldMode);
          restore(sel, e.oldSelected);
        }
      }
    }
  }
  out.text = join(lines);
  out.remove = e.fileCreated && out.text == e.createdBase;
  return out;
}

}  // namespace showtool
