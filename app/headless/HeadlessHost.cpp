/*
 * Turns the text of an input script into a list of timed input messages for a run without a
 * screen. parseInputScript splits each line into words, checks the time, and matches the remaining
 * words against the event forms, with keyCode translating key names. The first bad line ends the
 * parse with an error that quotes it, so a caller gets either the full list or no events.
 */
#include "app/headless/HeadlessHost.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <system_error>

namespace show {
namespace {

std::string upper(std::string s) {
  // The cast to unsigned char matters because toupper is undefined for negative char values other
  // than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Succeeds only when the whole word is a number in range: "12x", "+5" and an empty word fail. The
// value of out must not be relied on after a failure, since "12x" still stores 12.
bool parseInt(const std::string& s, std::int64_t& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return !s.empty() && ec == std::errc() && p == end;
}

// The key's code, 0 when the name is unknown.
int keyCode(const std::string& name) {
  const std::string n = upper(name);
  // A single letter or digit is its own code, so "a" gives 65. This test precedes the function
  // keys, which leaves "F" alone as the letter.
  if (n.size() == 1 &&
      (std::isalpha(static_cast<unsigned char>(n[0])) || std::isdigit(static_cast<unsigned char>(n[0]))))
    return n[0];
  if (n == "ESCAPE" || n == "ESC") return kKeyEscape;
  if (n.size() >= 2 && n[0] == 'F') {
    std::int64_t f = 0;
    // "F5" gives kKeyF1 + 4; "F0" and "F13" fall through to the table, match nothing there and end
    // as 0.
    if (parseInt(n.substr(1), f) && f >= 1 && f <= 12) return kKeyF1 + int(f) - 1;
  }
  struct Named {
    const char* name;
    int code;
  };
  static const Named named[] = {{"SPACE", 0x20},     {"RETURN", 0x0D}, {"ENTER", 0x0D},   {"TAB", 0x09},
                                {"BACKSPACE", 0x08}, {"LEFT", 0x25},   {"UP", 0x26},      {"RIGHT", 0x27},
                                {"DOWN", 0x28},      {"SHIFT", 0x10},  {"CONTROL", 0x11}, {"CTRL", 0x11},
                                {"ALT", 0x12}};
  for (const Named& k : named)
    if (n == k.name) return k.code;
  return 0;
}

}  // namespace

Result<std::vector<ScriptEvent>> parseInputScript(const std::string& text) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  std::int64_t last = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Strips the carriage return of a Windows line ending so that it does not end up in the quoted
    // error text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // A # counts only at the start of the first word; after an event it adds words, and the exact
    // word counts below then reject the line.
    if (w.empty() || w[0][0] == '#') continue;
    auto bad = [&](const std::string& why) {
      return fail("input script line " + std::to_string(lineNo) + ": " + why + ": " + line);
    };
    ScriptEvent e;
    if (!parseInt(w[0], e.atMs) || e.atMs < 0) return bad("a time in milliseconds comes first");
    // Equal times are accepted, so several events can share one moment and keep their script
    // order.
    if (e.atMs < last) return bad("times must not decrease");
    last = e.atMs;
    const std::string what = w.size() > 1 ? w[1] : "";
    if (what == "key" && w.size() == 4 && (w[2] == "down" || w[2] == "up")) {
      const int code = keyCode(w[3]);
      if (code == 0) return bad("unknown key " + w[3]);
      const bool down = w[2] == "down";
      // Alt goes to the system, as the desktop reports it.
      if (code == 0x12)
        e.message.kind = down ? InputKind::SysKeyDown : InputKind::SysKeyUp;
      else
        e.message.kind = down ? InputKind::KeyDown : InputKind::KeyUp;
      e.message.key = code;
      // The trace keeps the name as written, in upper case: "esc" is traced as ESC, not ESCAPE.
      e.text = "key " + w[2] + " " + upper(w[3]);
    } else if (what == "mouse" && w.size() == 5 && w[2] == "move") {
      std::int64_t x = 0, y = 0;
      // The limit of 100000 either way also guarantees that the 64-bit values fit the int casts
      // below.
      if (!parseInt(w[3], x) || !parseInt(w[4], y) || x < -100000 || y < -100000 || x > 100000 || y > 100000)
        return bad("mouse move wants X Y");
      e.message = {InputKind::MouseMove, 0, int(x), int(y)};
      // Built from the parsed numbers, so "007" is traced as 7.
      e.text = "mouse move " + std::to_string(x) + " " + std::to_string(y);
    } else if (what == "mouse" && w.size() == 4 && w[2] == "down") {
      if (w[3] == "left")
        e.message.kind = InputKind::LeftButtonDown;
      else if (w[3] == "right")
        e.message.kind = InputKind::RightButtonDown;
      else if (w[3] == "middle")
        e.message.kind = InputKind::MiddleButtonDown;
      else
        return bad("mouse down wants left, right or middle");
      e.text = "mouse down " + w[3];
    } else if (what == "activate" && w.size() == 2) {
      e.message.kind = InputKind::ActivateApp;
      e.text = "activate";
    } else {
      // Also reached by a known event word with the wrong number of words, such as "key down"
      // without a name.
      return bad("not an event");
    }
    events.push_back(std::move(e));
  }
  return events;
}

}  // namespace show
