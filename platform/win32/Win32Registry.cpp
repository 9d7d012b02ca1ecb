#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace show {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
// A registry key name holds at most 255 characters.
constexpr std::size_t kMaxKeyName = 255;
// Option values are a few bytes; anything far larger is not one of ours.
constexpr DWORD kMaxValueBytes = 1 << 16;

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

// One stored value as it was before a write, to put it back when the write fails.
struct Previous {
  bool existed = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

Previous snapshot(HKEY key, const std::string& name) {
  Previous p;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return p;
  p.data.resize(size);
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, p.data.data(), &size) != ERROR_SUCCESS) return p;
  p.data.resize(size);
  p.existed = true;
  p.type = type;
  return p;
}

LONG setValue(HKEY key, const std::string& name, const SettingsValue& v) {
  if (v.type == SettingsValue::Type::Integer) {
    const DWORD d = static_cast<DWORD>(v.integer);
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
  }
  // A NUL inside the text would end it early on the way back; such a text cannot be kept.
  if (v.text.find('\0') != std::string::npos) return ERROR_INVALID_DATA;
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
    if (size > kMaxValueBytes) return fail("value " + valueName + " of HKCU\\" + path + " is too large");
    data.assign(std::size_t(size) + 1, 0);
    r = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
    if (r != ERROR_SUCCESS) return fail("cannot read value " + valueName + ": " + errorText(r));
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
      return fail("value " + valueName + " of HKCU\\" + path + " has registry type " + std::to_string(type) +
                  ", neither REG_DWORD nor REG_SZ");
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
        RegSetValueExA(key.get(), oldName.c_str(), 0, old.type, old.data.data(), DWORD(old.data.size()));
      else
        RegDeleteValueA(key.get(), oldName.c_str());
    }
    return fail("cannot write value " + name + " of HKCU\\" + path + ": " + errorText(r));
  }
  return success();
}

}  // namespace show
