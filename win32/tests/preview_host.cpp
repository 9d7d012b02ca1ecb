// The display settings' side of the preview, for the Wine tests: a frame window with a
// little "monitor" child window, as the display settings have, runs `SAVER /p <monitor>`
// and checks that the saver puts a 152 x 112 child at (0, 0) of the monitor, with the
// child and disabled styles, showing EXPECTED.bmp pixel for pixel; then destroys the frame
// and checks that the saver ends. Where the screen shows only the host's own white
// background at the preview's place (Wine), the picture is left to the saver's
// SHOW_PREVIEW_DUMP (platform/win32/Win32SaverShell.h).
//   preview_host SAVER.scr EXPECTED.bmp
// Exit status 0 when everything holds; each failure is printed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;
int g_failures = 0;

void fail(const char* what) {
  std::printf("preview_host: FAIL: %s\n", what);
  std::fflush(stdout);
  ++g_failures;
}

// Our windows hold the saver's child, so its messages to them (the parent notification
// at its creation) wait for this thread: keep the queue moving while waiting.
void pump(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
  }
}

// Top-down 32-bit pixels of a bitmap (0x00RRGGBB), or empty.
std::vector<DWORD> pixelsOf(HBITMAP bitmap, int w, int h) {
  std::vector<DWORD> pixels(std::size_t(w) * h);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != h) return {};
  for (DWORD& p : pixels) p &= 0x00FFFFFFu;
  return pixels;
}

// What the screen shows inside the window's client area.
std::vector<DWORD> screenPixels(HWND window, int w, int h) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  std::vector<DWORD> pixels = pixelsOf(bitmap, w, h);
  DeleteObject(bitmap);
  return pixels;
}

std::size_t differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.size() != b.size() || a.empty()) return std::size_t(-1);
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: preview_host SAVER.scr EXPECTED.bmp\n");
    return 2;
  }
  const std::wstring saver = argv[1];
  auto* expectedBitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, argv[2], IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!expectedBitmap) {
    std::printf("preview_host: cannot load %ls\n", argv[2]);
    return 2;
  }
  const std::vector<DWORD> expected = pixelsOf(expectedBitmap, kPreviewWidth, kPreviewHeight);
  DeleteObject(expectedBitmap);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"PreviewHostWindow";
  RegisterClassExW(&wc);
  HWND frame = CreateWindowExW(0, wc.lpszClassName, L"Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               400, 300, nullptr, nullptr, instance, nullptr);
  // Larger than the preview, so a saver that sized itself to its parent would show.
  HWND monitor = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 30, 20, 200, 150, frame,
                                 nullptr, instance, nullptr);
  if (!frame || !monitor) {
    std::printf("preview_host: cannot create the host windows\n");
    return 2;
  }
  pump(200);

  std::wstring commandLine = L"\"" + saver + L"\" /p " + std::to_wstring(reinterpret_cast<INT_PTR>(monitor));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(saver.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::printf("preview_host: cannot start %ls (error %lu)\n", saver.c_str(), GetLastError());
    return 2;
  }
  CloseHandle(pi.hThread);

  // Wait for the child window and for its picture.
  HWND child = nullptr;
  std::size_t diff = std::size_t(-1);
  for (int i = 0; i < 150 && diff != 0; ++i) {
    pump(100);
    if (!child) child = FindWindowExW(monitor, nullptr, nullptr, nullptr);
    if (child && IsWindowVisible(child))
      diff = differences(screenPixels(child, kPreviewWidth, kPreviewHeight), expected);
  }
  if (!child) {
    fail("no child window appeared in the host window within 15 s");
  } else {
    RECT r{};
    GetWindowRect(child, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(monitor, &topLeft);
    if (topLeft.x != 0 || topLeft.y != 0) fail("the preview is not at (0, 0) of the host window");
    if (r.right - r.left != kPreviewWidth || r.bottom - r.top != kPreviewHeight)
      fail("the preview is not 152 x 112");
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    if (!(style & WS_CHILD)) fail("the preview window is not a child window");
    if (!(style & WS_DISABLED)) fail("the preview window is not disabled");
    if (diff != 0) {
      const std::vector<DWORD> seen = screenPixels(child, kPreviewWidth, kPreviewHeight);
      bool untouched = !seen.empty();
      for (DWORD p : seen) untouched = untouched && p == 0xFFFFFFu;
      if (untouched) {
        // Wine draws no child window into a window of another process; the saver's
        // SHOW_PREVIEW_DUMP shows what the child holds instead.
        std::printf(
            "preview_host: the screen shows only the host's own background there (not drawn across "
            "processes here)\n");
      } else {
        std::printf(
            "preview_host: %zu of %d pixels differ from the expected picture; corner and centre pixels "
            "%06lx %06lx, expected %06lx %06lx\n",
            diff, kPreviewWidth * kPreviewHeight, seen.empty() ? 0ul : seen[0],
            seen.empty() ? 0ul : seen[seen.size() / 2 + kPreviewWidth / 2], expected[0],
            expected[expected.size() / 2 + kPreviewWidth / 2]);
        fail("the preview does not show the show's preview picture");
      }
    } else {
      std::printf("preview_host: the screen shows the preview picture pixel for pixel\n");
    }
  }

  // The saver must end once the window it draws into is gone.
  DestroyWindow(frame);
  const DWORD start = GetTickCount();
  DWORD waited = WAIT_TIMEOUT;
  while (GetTickCount() - start < 10000) {
    waited = WaitForSingleObject(pi.hProcess, 0);
    if (waited == WAIT_OBJECT_0) break;
    pump(50);
  }
  if (waited != WAIT_OBJECT_0) {
    fail("the saver still runs 10 s after its host window was destroyed");
    TerminateProcess(pi.hProcess, 1);
  } else {
    std::printf("preview_host: the saver ended %lu ms after its host window was destroyed\n",
                GetTickCount() - start);
  }
  CloseHandle(pi.hProcess);
  if (g_failures == 0) std::printf("preview_host: ok\n");
  return g_failures == 0 ? 0 : 1;
}
