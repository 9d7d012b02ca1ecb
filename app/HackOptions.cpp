/*
 * Turns command-line words into stored-option values and lays them over what a settings store
 * returns. parseHackOptions walks the arguments once; its two local helpers check a flag's value
 * and put the result into the overrides under the stored option's name. The first bad value ends
 * the parse with a message, and the options gathered so far are dropped. OverriddenSettings then
 * merges the finished overrides into each read, so they have to be complete when it is
 * constructed.
 */
#include "app/HackOptions.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "player/PlayerSettings.h"

namespace show {

namespace {

bool wholeNumber(const std::string& s, int& out) {
  // from_chars stops at the first character that is not part of the number, so the end check is
  // what rejects "8x". Empty text, a leading space or plus sign, and a number too big for int fail
  // as well.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The index of `value` in `names`, or -1.
int choice(const std::string& value, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (value == n) return i;
    ++i;
  }
  return -1;
}

// The result holds one byte per effect, in the order given and with duplicates kept: "3,1,3"
// becomes the bytes 3, 1, 3.
Result<std::string> effectList(const std::string& value) {
  std::string ids;
  if (value == "all") {
    for (int id = 1; id <= kMaxEffectId; ++id) ids += static_cast<char>(id);
    return ids;
  }
  size_t start = 0;
  // The bound includes the end of the text so that an empty value, or the empty piece after a
  // trailing comma, is still looked at and refused.
  while (start <= value.size()) {
    const size_t comma = value.find(',', start);
    int id = 0;
    if (!wholeNumber(value.substr(start, comma - start), id) || id < 1 || id > kMaxEffectId)
      return fail("--effects takes \"all\" or effect numbers 1..116 separated by commas");
    ids += static_cast<char>(id);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

// A followed folder as stored: a full path (the flag may give one relative to where the hack
// was started), without a trailing separator.
Result<std::string> folderPath(const std::string& value) {
  // The stored list is one path a line: a line break would make one folder two.
  if (value.empty() || value.find_first_of("\r\n") != std::string::npos)
    return fail("--folder takes a folder");
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::u8path(value), ec);
  if (ec) return fail("--folder " + value + ": " + ec.message());
  p = p.lexically_normal();
  // A trailing separator leaves the path without a file name, so "/a/b/" becomes "/a/b". A bare
  // root has no relative part and keeps its separator.
  if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

Result<HackOptions> parseHackOptions(const std::vector<std::string>& args) {
  HackOptions o;
  std::string folders;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    // Both spellings are reduced to one dash for the comparisons below; the messages put the
    // second dash back.
    if (flag.rfind("--", 0) == 0) flag.erase(0, 1);
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= args.size()) return fail("-" + flag + " needs a value");
      // Advances the loop's own index, so the value is not examined as a flag, even if it starts
      // with a dash.
      return args[++i];
    };
    auto setChoice = [&](const char* name, std::initializer_list<const char*> names) -> Status {
      auto v = value();
      if (!v) return Failure{v.error()};
      const int n = choice(v.value(), names);
      if (n < 0) {
        std::string all;
        for (const char* c : names) all += std::string(all.empty() ? "" : "|") + c;
        return fail("-" + flag + " takes " + all);
      }
      // The position in the list is what gets stored, so the order of the names matters: "random"
      // is 1 for -order but 3 for -size.
      o.overrides[name] = SettingsValue::intValue(n);
      return success();
    };
    auto setNumber = [&](const char* name, int low, int high) -> Status {
      auto v = value();
      int n = 0;
      // The test for a missing value comes first, because v.value() may be read only when there is
      // one.
      if (!v || !wholeNumber(v.value(), n) || n < low || n > high)
        return fail("-" + flag + " takes a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
      o.overrides[name] = SettingsValue::intValue(n);
      return success();
    };
    Status s = success();
    if (flag == "-seconds")
      s = setNumber("Seconds", kMinSeconds, kMaxSeconds);
    else if (flag == "-speed")
      s = setNumber("EffectSpeed", kMinEffectSpeed, kMaxEffectSpeed);
    else if (flag == "-order")
      s = setChoice("DisplayOrder", {"sequential", "random", "mixed"});
    else if (flag == "-size")
      s = setChoice("Stretch", {"fit", "stretch", "center", "random"});
    else if (flag == "-effects") {
      auto v = value();
      auto ids = v ? effectList(v.value()) : Result<std::string>(Failure{v.error()});
      if (!ids) return Failure{ids.error()};
      o.overrides["Effect"] = SettingsValue::stringValue(ids.value());
    } else if (flag == "-folder") {
      auto v = value();
      auto path = v ? folderPath(v.value()) : Result<std::string>(Failure{v.error()});
      if (!path) return Failure{path.error()};
      // Repeated flags add up here, while for the other options the last one wins: "/a" then "/b"
      // gives "/a", a line break, "/b".
      folders += (folders.empty() ? "" : "\n") + path.value();
      o.overrides["Folders"] = SettingsValue::stringValue(folders);
    } else if (flag == "-mute" || flag == "-no-mute")
      o.overrides["Mute"] = SettingsValue::intValue(flag == "-mute");
    else if (flag == "-loop" || flag == "-no-loop")
      o.overrides["Loop"] = SettingsValue::intValue(flag == "-loop");
    else if (flag == "-blurred-fill" || flag == "-no-blurred-fill")
      o.overrides["BlurredFill"] = SettingsValue::intValue(flag == "-blurred-fill");
    else if (flag == "-pan-zoom" || flag == "-no-pan-zoom")
      o.overrides["PanZoom"] = SettingsValue::intValue(flag == "-pan-zoom");
    else if (flag == "-pan-zoom-largest")
      s = setNumber("PanZoomLargest", kMinPanZoomLargest, kMaxPanZoomLargest);
    else if (flag == "-pan-zoom-speed")
      s = setNumber("PanZoomSpeed", kMinPanZoomSpeed, kMaxPanZoomSpeed);
    else if (flag == "-verbose")
      o.verbose = true;
    else if (flag == "-help" || flag == "-h" || flag == "/?")
      o.help = true;
    else
      o.rest.push_back(args[i]);
    if (!s) return Failure{s.error()};
  }
  return o;
}

Result<std::optional<SettingsValues>> OverriddenSettings::read(const std::string& title) {
  auto stored = inner_.read(title);
  // Without overrides, "nothing stored" stays distinct from an empty set of values; a failed read
  // is passed on even when there are overrides.
  if (!stored || overrides_.empty()) return stored;
  SettingsValues values = stored.value().value_or(SettingsValues{});
  for (const auto& [name, v] : overrides_) values[name] = v;
  return std::optional<SettingsValues>(std::move(values));
}

}  // namespace show
