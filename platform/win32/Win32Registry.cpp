#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/win32/Win32Text.h"

namespace show {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
// A registry key name holds at most 255 characters.
constexpr std::size_t kMaxKeyName = 255;
// Option values are a few bytes; anything far larger is not one of ours. A list of folders
// may be long.
constexpr DWORD kMaxValueBytes = 1 << 16;
constexpr DWORD kMaxUnicodeValueBytes = 1 << 20;

// Texts the user typed or chose (folder paths) go through the wide calls, so any path comes
// back as it was; every other text keeps its bytes through the ANSI calls, as it always has.
bool isUnicodeText(const std::string& name) {
  return std::find(std::begin(kUnicodeSettingNames), std::end(kUnicodeSettingNames), name) !=
         std::end(kUnicodeSettingNames);
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

std::string errorText(LONG code) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, DWORD(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = text ? text : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &key_; }
  [[nodiscard]] HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// One stored value as it was before a write, to put it back when the write fails. Taken and
// put back through the wide calls, which hand over a text's stored UTF-16 as it is.
struct Previous {
  bool existed = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

Previous snapshot(HKEY key, const std::string& name) {
  Previous p;
  const std::wstring wideName = widen(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return p;
  p.data.resize(size);
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, p.data.data(), &size) != ERROR_SUCCESS)
    return p;
  p.data.resize(size);
  p.existed = true;
  p.type = type;
  return p;
}

// The UTF-8 text as UTF-16, nullopt when it is not UTF-8 (it would not come back as it went).
std::optional<std::wstring> strictWiden(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  return widen(text);
}

// A REG_SZ read through the wide call, as UTF-8; a text an ANSI call wrote reads the same
// way, since the registry keeps every REG_SZ as UTF-16.
Result<std::string> readUnicodeText(HKEY key, const std::string& name) {
  const std::wstring wideName = widen(name);
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size);
  if (r != ERROR_SUCCESS) return fail("cannot be read: " + errorText(r));
  if (size > kMaxUnicodeValueBytes) return fail("is too large");
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(text.size() * sizeof(wchar_t));
  r = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  if (r != ERROR_SUCCESS) return fail("cannot be read: " + errorText(r));
  text.resize(size / sizeof(wchar_t));
  if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
  return narrow(text);
}

LONG setValue(HKEY key, const std::string& name, const SettingsValue& v) {
  if (v.type == SettingsValue::Type::Integer) {
    const DWORD d = static_cast<DWORD>(v.integer);
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
  }
  // A NUL inside the text would end it early on the way back; such a text cannot be kept.
  if (v.text.find('\0') != std::string::npos) return ERROR_INVALID_DATA;
  if (isUnicodeText(name)) {
    const auto wide = strictWiden(v.text);
    if (!wide) return ERROR_NO_UNICODE_TRANSLATION;
    return RegSetValueExW(key, widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide->c_str()),
                          DWORD((wide->size() + 1) * sizeof(wchar_t)));
  }
  return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text.c_str()),
                        DWORD(v.text.size() + 1));
}

}  // namespace

std::string safeTitleKeyName(const std::string& title) {
  if (title.empty()) return "%";
  std::string out;
  for (unsigned char c : title) {
    if (c == '\\' || c == '%' || c < 0x20 || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  if (out.size() > kMaxKeyName) {
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(title)));
    out.resize(kMaxKeyName - 17);
    // A cut must not leave half a %HH escape.
    while (!out.empty() && (out.back() == '%' || (out.size() >= 2 && out[out.size() - 2] == '%')))
      out.pop_back();
    out += '~';
    out += hash;
  }
  return out;
}

std::string RegistrySettingsStore::keyPathFor(const std::string& title) const {
  return root_ + "\\" + safeTitleKeyName(title);
}

Result<std::optional<SettingsValues>> RegistrySettingsStore::read(const std::string& title) {
  const std::string path = keyPathFor(title);
  Key key;
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, key.out());
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND)
    return std::optional<SettingsValues>();
  if (opened != ERROR_SUCCESS) return fail("cannot open HKCU\\" + path + ": " + errorText(opened));

  SettingsValues values;
  std::vector<char> name(16384);
  std::vector<BYTE> data;
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = DWORD(name.size());
    DWORD type = 0, size = 0;
    LONG r = RegEnumValueA(key.get(), index, name.data(), &nameLength, nullptr, &type, nullptr, &size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) return fail("cannot list the values of HKCU\\" + path + ": " + errorText(r));
    const std::string valueName(name.data(), nameLength);
    // A value we cannot use is left out, so the show runs on its own option and the next
    // save of the options writes a clean value over it.
    auto leftOut = [&](const std::string& why) {
      warn("value " + valueName + " of HKCU\\" + path + " " + why + ", left out");
    };
    if (type == REG_SZ && isUnicodeText(valueName)) {
      auto text = readUnicodeText(key.get(), valueName);
      if (text)
        values[valueName] = SettingsValue::stringValue(std::move(text.value()));
      else
        leftOut(text.error());
      continue;
    }
    if (size > kMaxValueBytes) {
      leftOut("is too large");
      continue;
    }
    data.assign(std::size_t(size) + 1, 0);
    r = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
    if (r != ERROR_SUCCESS) {
      leftOut("cannot be read: " + errorText(r));
      continue;
    }
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      DWORD d = 0;
      std::memcpy(&d, data.data(), sizeof d);
      values[valueName] = SettingsValue::intValue(static_cast<std::int32_t>(d));
    } else if (type == REG_SZ) {
      std::string text(reinterpret_cast<const char*>(data.data()), size);
      // The terminating NUL is stored with the text, unless whoever wrote it left it out.
      if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      values[valueName] = SettingsValue::stringValue(std::move(text));
    } else {
      leftOut("has registry type " + std::to_string(type) + ", neither REG_DWORD nor REG_SZ");
    }
  }
  return std::optional<SettingsValues>(std::move(values));
}

Status RegistrySettingsStore::write(const std::string& title, const SettingsValues& values) {
  const std::string path = keyPathFor(title);
  Key key;
  const LONG created = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                       KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr);
  if (created != ERROR_SUCCESS) return fail("cannot create HKCU\\" + path + ": " + errorText(created));

  std::vector<std::pair<std::string, Previous>> before;
  for (const auto& [name, v] : values) {
    before.emplace_back(name, snapshot(key.get(), name));
    const LONG r = setValue(key.get(), name, v);
    if (r == ERROR_SUCCESS) continue;
    // Put back what this write changed, so the show keeps its previous options whole.
    for (const auto& [oldName, old] : before) {
      if (old.existed)
        RegSetValueExW(key.get(), widen(oldName).c_str(), 0, old.type, old.data.data(),
                       DWORD(old.data.size()));
      else
        RegDeleteValueA(key.get(), oldName.c_str());
    }
    return fail("cannot write value " + name + " of HKCU\\" + path + ": " + errorText(r));
  }
  return success();
}

}  // namespace show
