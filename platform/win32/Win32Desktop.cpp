/*
 * Works on the desktop through Win32 calls: it finds, enables and raises windows, shows or hides
 * the taskbar, and changes the wallpaper. For the wallpaper, wallpaperFilePath picks a folder by
 * trying to write in it, and setWallpaper stores the layout in the registry before asking the
 * system to show the picture. An empty path means that no folder could be used, and setWallpaper
 * then does nothing.
 */
#include "platform/win32/Win32Desktop.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/Win32Text.h"

namespace show {

namespace {

constexpr wchar_t kWallpaperFileName[] = L"Screen Saver Wallpaper.bmp";

HWND hwndOf(WindowHandle h) {
  return reinterpret_cast<HWND>(static_cast<INT_PTR>(h));
}
WindowHandle handleOf(HWND h) {
  return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(h));
}

// The size is in bytes and counts the closing null, as REG_SZ data should: "abc" is stored as (3 +
// 1) * 2 = 8 bytes.
void setString(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
}

// Whether the file can be created or replaced, found by trying; a file made only to find
// out is removed again.
bool canWrite(const std::wstring& file) {
  // OPEN_ALWAYS does not truncate, so a wallpaper already there survives the trial.
  HANDLE h =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // On success OPEN_ALWAYS reports an existing file through the last error, which has to be read
  // before CloseHandle or DeleteFileW can change it.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  CloseHandle(h);
  if (!existed) DeleteFileW(file.c_str());
  return true;
}

// An empty folder gives an empty result, not a bare file name that would land in the current
// directory.
std::wstring withFile(std::wstring folder) {
  if (folder.empty()) return {};
  if (folder.back() != L'\\') folder += L'\\';
  return folder + kWallpaperFileName;
}

}  // namespace

std::string wallpaperFileIn(const std::wstring& windowsFolder, const std::wstring& appDataFolder) {
  for (const std::wstring& folder : {windowsFolder, appDataFolder}) {
    const std::wstring file = withFile(folder);
    if (!file.empty() && canWrite(file)) return narrow(file);
  }
  return {};
}

WindowHandle Win32Desktop::findDisplayPropertiesWindow() {
  // A window handle goes stale once its window closes, so it is checked on each call before the
  // search by caption takes over.
  if (displayProperties_ && IsWindow(hwndOf(displayProperties_))) return displayProperties_;
  return handleOf(FindWindowW(nullptr, L"Display Properties"));
}

void Win32Desktop::enableWindow(WindowHandle window, bool enabled) {
  if (window) EnableWindow(hwndOf(window), enabled ? TRUE : FALSE);
}

void Win32Desktop::setForegroundWindow(WindowHandle window) {
  if (window) SetForegroundWindow(hwndOf(window));
}

WindowHandle Win32Desktop::foregroundWindow() {
  return handleOf(GetForegroundWindow());
}

void Win32Desktop::setScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

void Win32Desktop::setTaskbarVisible(bool visible) {
  // The flags make the call ignore the zero position and size, so only the visibility changes.
  if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr))
    SetWindowPos(taskbar, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

std::string Win32Desktop::wallpaperFilePath() {
  wchar_t buffer[MAX_PATH + 1];
  std::wstring windows, appData;
  // The call returns 0 on failure and the needed size when the buffer is too small; either leaves
  // the folder empty, and wallpaperFileIn skips it.
  if (const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1); n > 0 && n <= MAX_PATH)
    windows.assign(buffer, n);
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer)))
    appData = buffer;
  return wallpaperFileIn(windows, appData);
}

void Win32Desktop::setWallpaper(const std::string& path, int mode, int x, int y) {
  if (path.empty()) return;
  const std::wstring file = widen(path);
  const WallpaperValues v = wallpaperValuesFor(mode, x, y);
  HKEY key = nullptr;
  // The values must be in place before the call below, because the system reads the tiling and
  // style from them. If the key cannot be opened, the picture is still set, with whatever layout
  // was stored before.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    setString(key, L"Wallpaper", file);
    setString(key, L"TileWallpaper", widen(v.TileWallpaper));
    setString(key, L"WallpaperStyle", widen(v.WallpaperStyle));
    setString(key, L"WallpaperOriginX", widen(v.WallpaperOriginX));
    setString(key, L"WallpaperOriginY", widen(v.WallpaperOriginY));
    RegCloseKey(key);
  }
  // The file is named in the call as well: a null name makes current systems fall back to
  // their default wallpaper instead of reading the values just written.
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(file.c_str()), SPIF_SENDCHANGE);
}

}  // namespace show
