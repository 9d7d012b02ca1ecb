#include "platform/win32/Win32Screen.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace show {

namespace {

HWND hwndOf(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(h)); }
WindowHandle handleOf(HWND h) { return static_cast<WindowHandle>(reinterpret_cast<INT_PTR>(h)); }

std::wstring widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

void setDesktopValue(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

void Win32ScreenCapture::CaptureDesktop(Bitmap32& canvas) {
  const int w = canvas.width();
  const int h = canvas.height();
  if (w <= 0 || h <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (mem && dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    if (BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY)) {
      GdiFlush();
      auto* src = static_cast<const Pixel*>(bits);
      Pixel* dst = canvas.data();
      for (std::size_t i = 0, n = std::size_t(w) * h; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
    }
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  if (mem) DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

WindowHandle Win32Desktop::findDisplayPropertiesWindow() {
  return handleOf(FindWindowW(nullptr, L"Display Properties"));
}

void Win32Desktop::enableWindow(WindowHandle window, bool enabled) {
  if (window) EnableWindow(hwndOf(window), enabled ? TRUE : FALSE);
}

void Win32Desktop::setForegroundWindow(WindowHandle window) {
  if (window) SetForegroundWindow(hwndOf(window));
}

WindowHandle Win32Desktop::foregroundWindow() { return handleOf(GetForegroundWindow()); }

void Win32Desktop::setScreenSaverRunning(bool running) {
  UINT previous = 0;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

void Win32Desktop::setTaskbarVisible(bool visible) {
  if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr))
    SetWindowPos(taskbar, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

std::string Win32Desktop::wallpaperFilePath() {
  // The user's application-data folder: always writable by the user, unlike the Windows
  // folder on current systems.
  wchar_t buffer[MAX_PATH];
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer)))
    folder = buffer;
  else if (GetWindowsDirectoryW(buffer, MAX_PATH))
    folder = buffer;
  const std::u8string path = (folder / L"Screen Saver Wallpaper.bmp").u8string();
  return std::string(path.begin(), path.end());
}

void Win32Desktop::setWallpaper(const std::string& path, int mode, int x, int y) {
  const std::wstring file = widen(path);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    // Tiled is a style of its own (TileWallpaper 1); every other mode is the style value.
    const bool tiled = mode == kWallpaperTiled;
    const int style = mode == kWallpaperCentred ? 0 : mode == kWallpaperStretched ? 2 : tiled ? 0 : mode;
    setDesktopValue(key, L"TileWallpaper", tiled ? L"1" : L"0");
    setDesktopValue(key, L"WallpaperStyle", std::to_wstring(style));
    if (mode == kWallpaperAtOrigin) {
      setDesktopValue(key, L"WallpaperOriginX", std::to_wstring(x));
      setDesktopValue(key, L"WallpaperOriginY", std::to_wstring(y));
    }
    setDesktopValue(key, L"Wallpaper", file);
    RegCloseKey(key);
  }
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(file.c_str()),
                        SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

}  // namespace show
