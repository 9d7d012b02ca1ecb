/*
 * Reads the screensaver password switch from the registry and calls the system's password
 * functions, looked up by name at run time. Each call loads its library through a SystemLibrary
 * from systemFolder() and frees it on return; a missing library or entry is an ordinary answer,
 * not an error.
 */
#include "platform/win32/Win32Password.h"

#include <windows.h>

#include <cstring>

namespace show {

namespace {

HWND hwndOf(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(h));
}

// A library of the system folder, freed when the object goes.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) {
    const std::wstring folder = systemFolder();
    // Without a known system folder nothing is loaded, since a bare name would go through the
    // search path.
    if (!folder.empty()) module_ = LoadLibraryW((folder + name).c_str());
  }
  ~SystemLibrary() {
    if (module_) FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  [[nodiscard]] bool loaded() const { return module_ != nullptr; }
  template <class Fn>
  [[nodiscard]] Fn entry(const char* name) const {
    return module_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordAFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

}  // namespace

std::wstring systemFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // On success n excludes the terminating null; a larger n is the buffer size that would have been
  // needed.
  if (n == 0 || n > MAX_PATH) return {};
  std::wstring folder(buffer, n);
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

PasswordSwitch Win32Password::passwordSwitch() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, desktopKey_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return PasswordSwitch::Off;
  DWORD type = 0;
  BYTE data[8] = {};
  DWORD size = sizeof data;
  const LONG r = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (r == ERROR_FILE_NOT_FOUND) return PasswordSwitch::Off;
  // A value longer than the 8-byte buffer fails with ERROR_MORE_DATA and so also ends up here.
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return PasswordSwitch::Unreadable;
  DWORD value = 0;
  std::memcpy(&value, data, sizeof value);
  return value != 0 ? PasswordSwitch::On : PasswordSwitch::Off;
}

PasswordCheck Win32Password::verifyPassword(WindowHandle owner) {
  SystemLibrary library(L"PASSWORD.CPL");
  auto verify = library.entry<VerifyScreenSavePwdFn>("VerifyScreenSavePwd");
  if (!verify) return PasswordCheck::Unavailable;
  return verify(hwndOf(owner)) ? PasswordCheck::Accepted : PasswordCheck::Refused;
}

// The result tells whether the dialog function was found and called, not whether the password was
// changed.
bool Win32Password::changePassword(WindowHandle owner) {
  SystemLibrary library(L"MPR.DLL");
  auto change = library.entry<PwdChangePasswordAFn>("PwdChangePasswordA");
  if (!change) return false;
  change("SCRSAVE", hwndOf(owner), 0, 0);
  return true;
}

}  // namespace show
