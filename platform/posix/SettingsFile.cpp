#include "platform/posix/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace show {

namespace fs = std::filesystem;

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
// Well under NAME_MAX (255) once ".conf" and a temporary suffix are added.
constexpr std::size_t kMaxNameBytes = 180;

bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool validName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!isNameChar(c)) return false;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += char(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += '"';
  return out;
}

Result<std::string> unquote(std::string_view v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return fail("string value not in quotes");
  v = v.substr(1, v.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '"') return fail("unescaped quote in string value");
    if (v[i] != '\\') {
      out += v[i];
      continue;
    }
    if (i + 3 >= v.size()) return fail("cut escape in string value");
    if (v[i + 1] != 'x') return fail("unknown escape in string value");
    const int hi = hexValue(v[i + 2]), lo = hexValue(v[i + 3]);
    if (hi < 0 || lo < 0) return fail("bad hex escape in string value");
    out += char(hi * 16 + lo);
    i += 3;
  }
  return out;
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

Status ensureFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return success();
  // Parents as the user's umask says; the show folder itself owner-only.
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("cannot create settings folder " + folder.string() + ": " + std::strerror(errno));
  if (!fs::is_directory(folder, ec)) return fail("settings folder is not a folder: " + folder.string());
  return success();
}

Status writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("write failed: ") + std::strerror(errno));
    }
    p += n;
    left -= std::size_t(n);
  }
  return success();
}

// A save's temporary file is locked from just after it is made until it is renamed, so a
// file of that name that nobody holds is left from a save that was killed; the grace
// covers the moment between making it and locking it.
constexpr auto kOrphanGrace = std::chrono::seconds(30);

bool orphanName(const std::string& name) {
  constexpr std::string_view kMark = ".conf.";
  const std::size_t at = name.rfind(kMark);
  return at != std::string::npos && name.size() == at + kMark.size() + 6;
}

}  // namespace

void removeOrphanedSaves(const fs::path& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!orphanName(entry.path().filename().string())) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) > kOrphanGrace)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

SettingsFile SettingsFile::singleFile(fs::path file) {
  SettingsFile f(file.parent_path());
  f.file_ = std::move(file);
  return f;
}

fs::path SettingsFile::pathFor(const std::string& title) const {
  if (!file_.empty()) return file_;
  return folder_ / (safeTitleFileName(title) + ".conf");
}

std::string safeTitleFileName(const std::string& title) {
  if (title.empty()) return "%";
  std::string out;
  for (unsigned char c : title) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '-' || c == '_' || c == '(' || c == ')';
    if (keep) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (out.size() > kMaxNameBytes) {
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(title)));
    out.resize(kMaxNameBytes - 17);
    // A cut must not leave half a %HH escape.
    while (!out.empty() && (out.back() == '%' || (out.size() >= 2 && out[out.size() - 2] == '%')))
      out.pop_back();
    out += '~';
    out += hash;
  }
  return out;
}

std::string formatSettings(const SettingsValues& values) {
  std::string out = "# Show player options: NAME int NUMBER | NAME str \"TEXT\" (bytes as \\xHH)\n";
  for (const auto& [name, v] : values) {
    out += name;
    if (v.type == SettingsValue::Type::Integer)
      out += " int " + std::to_string(v.integer);
    else
      out += " str " + quote(v.text);
    out += '\n';
  }
  return out;
}

ParsedSettings parseSettings(const std::string& text) {
  ParsedSettings out;
  std::size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // A line we cannot read is left out: one damaged value must not cost the others.
    auto skip = [&](const std::string& why) {
      out.warnings.push_back("line " + std::to_string(lineNo) + ": " + why + ", left out");
    };
    const std::size_t s1 = line.find(' ');
    if (s1 == std::string_view::npos) {
      skip("no type");
      continue;
    }
    const std::size_t s2 = line.find(' ', s1 + 1);
    if (s2 == std::string_view::npos) {
      skip("no value");
      continue;
    }
    const std::string name(line.substr(0, s1));
    const std::string_view type = line.substr(s1 + 1, s2 - s1 - 1);
    const std::string_view value = line.substr(s2 + 1);
    if (!validName(name)) {
      skip("bad value name");
      continue;
    }
    if (type == "int") {
      // Stored integers are 32 bits: signed, or unsigned as a DWORD would be written.
      long long v = 0;
      const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size() || v < INT32_MIN || v > UINT32_MAX) {
        skip(name + ": bad integer");
        continue;
      }
      out.values[name] = SettingsValue::intValue(std::int32_t(std::uint32_t(v)));
    } else if (type == "str") {
      auto s = unquote(value);
      if (!s.ok()) {
        skip(name + ": " + s.error());
        continue;
      }
      out.values[name] = SettingsValue::stringValue(std::move(s).value());
    } else {
      skip(name + ": unknown type");
    }
  }
  return out;
}

Result<std::optional<SettingsValues>> SettingsFile::read(const std::string& title) {
  const fs::path path = pathFor(title);
  if (file_.empty() && !cleaned_) {
    cleaned_ = true;
    removeOrphanedSaves(folder_);
  }
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return std::optional<SettingsValues>();
  // Whatever else sits under the name holds nothing we can use: the defaults apply, and the
  // next save replaces a file (a folder or a device is left alone and the save says so).
  auto unusable = [&](const std::string& why) {
    warn(path.string() + ": " + why + "; the show's own options are used");
    return std::optional<SettingsValues>();
  };
  if (status.type() != fs::file_type::regular) return unusable("not a settings file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open settings file " + path.string());
  // A settings file is a few hundred bytes; anything much larger is not one of ours.
  constexpr std::streamoff kMaxFile = 1 << 20;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFile) return unusable("too large for a settings file");
  in.seekg(0);
  std::string text(std::size_t(size), '\0');
  if (!in.read(text.data(), size)) return fail("cannot read settings file " + path.string());
  ParsedSettings parsed = parseSettings(text);
  for (const std::string& w : parsed.warnings) warn(path.string() + ": " + w);
  return std::optional<SettingsValues>(std::move(parsed.values));
}

Status SettingsFile::write(const std::string& title, const SettingsValues& values) {
  for (const auto& [name, v] : values)
    if (!validName(name)) return fail("bad value name: " + name);
  const fs::path path = pathFor(title);
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (file_.empty()) {
    if (auto s = ensureFolder(folder); !s.ok()) return s;
  }
  // Values under other names survive; a file we cannot understand is replaced.
  SettingsValues merged;
  // The old file's damage was told when it was read; the save only drops it.
  auto warnings = std::exchange(OnWarning, [](const std::string&) {});
  if (auto old = read(title); old.ok() && old.value()) merged = *old.value();
  OnWarning = std::move(warnings);
  for (const auto& [name, v] : values) merged[name] = v;
  const std::string data = formatSettings(merged);

  std::string tmpl = (folder / (path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create " + tmpl + ": " + std::strerror(errno));
  // Held until the close after the rename: a clean-up never takes a save in progress.
  Status s = ::flock(fd, LOCK_EX) == 0 ? success() : fail(std::string("cannot lock ") + tmpl);
  if (s.ok()) s = writeAll(fd, data);
  if (s.ok() && ::fsync(fd) != 0) s = fail(std::string("fsync failed: ") + std::strerror(errno));
  if (s.ok() && ::rename(tmpl.c_str(), path.c_str()) != 0)
    s = fail("cannot replace " + path.string() + ": " + std::strerror(errno));
  if (!s.ok()) ::unlink(tmpl.c_str());
  ::close(fd);  // after fsync, nothing is left for close to report
  return s;
}

fs::path defaultSettingsFolder() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return fs::path(x) / "Pavonetrix";
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return fs::path(h) / ".config" / "Pavonetrix";
  return {};
}

}  // namespace show
