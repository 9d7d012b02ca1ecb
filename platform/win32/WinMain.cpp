// The Windows saver.scr: the screensaver command line, the full-screen main saver on the
// portable player and transition engine, the preview inside the display settings' window,
// and the message loop that shows every queued message to the exit rules before it is
// dispatched. The show is read from the end of this executable itself.
//
// Command line (as the system sends it): /s full screen; /p HWND preview in that window;
// /c or /c:HWND configuration; /a HWND change of the password; none: configuration.
// The options of a show are kept under HKEY_CURRENT_USER\Software\Pavonetrix\<Title>.
#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/ScreenSaver.h"
#include "package/Blob.h"
#include "package/ShowPackage.h"
#include "platform/PictureReader.h"
#include "platform/TempFolder.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32MainThread.h"
#include "platform/win32/Win32Media.h"
#include "platform/win32/Win32Monitors.h"
#include "platform/win32/Win32PanelDialog.h"
#include "platform/win32/Win32Password.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Screen.h"
#include "platform/win32/Win32Surface.h"
#include "platform/win32/Win32TextRenderer.h"
#include "platform/win32/Win32Timer.h"
#include "player/Exit.h"
#include "player/Links.h"
#include "player/SaverMain.h"
#include "player/Wallpaper.h"
#include "transitions/TransitionEngine.h"

namespace fs = std::filesystem;
using namespace show;

namespace {

const wchar_t kWindowClass[] = L"ShowSaverWindow";
const wchar_t kCaption[] = L"Screen Saver";
// The preview's size inside the display settings' little monitor.
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;
// How often the preview looks whether the window it is drawn into still exists.
constexpr UINT_PTR kParentWatchTimer = 1;
constexpr UINT kParentWatchMs = 500;

std::string narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// This program's own file: the show is appended to it.
fs::path SelfPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

// The arguments after the program's name. "/c:1234" stays one argument (the mode letter
// reads only its first letter); "/p 1234" is two.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(h)); }

class SaverApp final : public ExitWindow {
 public:
  explicit SaverApp(fs::path self) : self_(std::move(self)) {}
  int run(const std::vector<std::string>& args);

  // ExitWindow
  void StopTimer() override { timer_.setEnabled(false); }
  void EnableTimer() override { timer_.setEnabled(true); }
  void CloseMediaAndDeleteFile() override {
    const std::string file = media_.fileName();
    media_.close();
    std::error_code ec;
    if (!file.empty()) fs::remove(fs::u8path(file), ec);
  }
  void CloseMainWindow() override {
    if (window_) DestroyWindow(window_);
  }
  void SetCurrentImageAsWallpaper() override {
    if (!player_ || !image32_) return;
    WallpaperCommand cmd{player_->Package, player_->Settings, desktop_, *image32_, &text_, tempFolder_};
    cmd.SetCurrentImageAsWallpaper(player_->ShownPicture);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND createWindow(DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND parent);
  int runMainSaver();
  int runPreview(WindowHandle parent);
  void createMirror();
  bool verifyPassword();
  int messageLoop();
  void formClose();
  void loaderFailure(const std::string& why);

  fs::path self_;
  fs::path tempFolder_;
  Win32MainThread mainThread_;
  Win32Clock clock_;
  Win32IntervalTimer timer_;
  Win32Cursor cursor_;
  Win32Desktop desktop_;
  Win32Shell shell_;
  Win32ScreenCapture capture_;
  Win32TextRenderer text_;
  Win32MediaPlayer media_;
  Win32Password password_;
  RegistrySettingsStore store_;
  HWND window_ = nullptr;
  HWND parent_ = nullptr;  // the preview's host window
  std::unique_ptr<Win32Surface> image32_;
  HWND mirrorForm_ = nullptr;
  std::unique_ptr<Win32Surface> mirrorImage_;
  std::unique_ptr<Win32VideoPanel> panelDisplay_;
  std::unique_ptr<TransitionEngine> engine_;
  std::unique_ptr<TSSWindow> player_;
  std::unique_ptr<ExitRules> exit_;
  bool saverActive_ = false;
  bool previewActive_ = false;
  bool closed_ = false;
};

HWND SaverApp::createWindow(DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND parent) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &SaverApp::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  return CreateWindowExW(exStyle, kWindowClass, kCaption, style, x, y, w, h, parent, nullptr, instance, this);
}

void SaverApp::loaderFailure(const std::string& why) {
  std::fprintf(stderr, "%s\n(%s)\n", kLoaderFailureMessage, why.c_str());
  MessageBoxA(nullptr, kLoaderFailureMessage, "Screen Saver", MB_OK | MB_ICONERROR);
}

int SaverApp::run(const std::vector<std::string>& args) {
  auto folder = GetTempFolder();
  if (!folder) {
    loaderFailure(folder.error());
    return 1;
  }
  tempFolder_ = folder.value();
  engine_ = std::make_unique<TransitionEngine>(mainThread_, clock_);
  const char mode = ModeLetterOf(args.empty() ? "" : args[0]);
  switch (mode) {
    case 'S':
      return runMainSaver();
    case 'P': {
      const auto parent = args.size() > 1 ? ParseWindowHandle(args[1]) : std::nullopt;
      if (!parent || !IsWindow(ToHwnd(*parent))) return 0;
      return runPreview(*parent);
    }
    case 'A': {
      std::string owner = args.size() > 1 ? args[1] : "";
      for (char& c : owner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Without the system's password library there is no dialog and nothing to say.
      password_.changePassword(ParseWindowHandle(owner).value_or(0));
      return 0;
    }
    default:
      // "/c", "/c:HWND" (the display settings' window owns the panel) and no argument.
      return RunConfigurationBox({self_, tempFolder_, *engine_, &store_, shell_},
                                 ConfigOwnerFromArgument(args.empty() ? "" : args[0]));
  }
}

int SaverApp::runMainSaver() {
  saverActive_ = true;
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  window_ = createWindow(WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0, w, h, nullptr);
  if (!window_) return 1;
  image32_ = std::make_unique<Win32Surface>(window_);
  image32_->bitmap().setSize(w, h);
  image32_->bitmap().clear(0xFF000000u);
  panelDisplay_ = std::make_unique<Win32VideoPanel>(window_);
  createMirror();

  PlayerServices services{*engine_, *image32_, mirrorImage_.get(), timer_, media_, *panelDisplay_, text_, capture_,
                          desktop_, [](const std::string& p, PictureSize s) { return readPicture(p, s); },
                          tempFolder_, &store_};
  player_ = std::make_unique<TSSWindow>(services, w, h, static_cast<std::uint32_t>(std::time(nullptr)));
  if (!player_->ReadData(self_, false)) {
    if (mirrorForm_) DestroyWindow(mirrorForm_);
    mirrorForm_ = nullptr;
    DestroyWindow(window_);
    window_ = nullptr;
    loaderFailure(player_->LoadError);
    closed_ = true;
    return 1;
  }
  exit_ = std::make_unique<ExitRules>(*this, *engine_, cursor_, player_->Settings);
  exit_->Exitlink = player_->Package.Exitlink();
  exit_->SecondMonitor = mirrorForm_ != nullptr;
  exit_->VerifyPassword = [this] { return verifyPassword(); };
  player_->FinishScreenSaver = [this](bool end) { exit_->FinishScreenSaver(end); };
  timer_.OnTimer = [this] { player_->TimerTimer(); };

  desktop_.setScreenSaverRunning(true);
  cursor_.showCursor(false);
  ShowWindow(window_, SW_SHOW);
  if (mirrorForm_) ShowWindow(mirrorForm_, SW_SHOWNA);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
  exit_->FormShow();
  exit_->FilterInstalled = true;
  player_->StartShow();
  const int code = messageLoop();
  if (!closed_) formClose();
  desktop_.setScreenSaverRunning(false);
  return code;
}

// The mirror window covers the second monitor with a display of its own; the player
// alternates the pictures between it and the main window.
void SaverApp::createMirror() {
  const std::optional<Rect> r = MirrorMonitor(Monitors());
  if (!r) return;
  mirrorForm_ = createWindow(WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, r->left, r->top, r->width(), r->height(),
                             nullptr);
  if (!mirrorForm_) return;
  mirrorImage_ = std::make_unique<Win32Surface>(mirrorForm_);
  mirrorImage_->bitmap().setSize(r->width(), r->height());
  mirrorImage_->bitmap().clear(0xFF000000u);
}

// The system's password check before the show may end; the cursor shows for the prompt.
// A switch that cannot be read as a number counts as set, so the system's check decides;
// without that check (current systems) the saver closes as if no password were set.
bool SaverApp::verifyPassword() {
  const WindowHandle foreground = desktop_.foregroundWindow();
  cursor_.showCursor(true);
  if (password_.passwordSwitch() == PasswordSwitch::Off) return true;
  if (password_.verifyPassword(foreground) != PasswordCheck::Refused) return true;
  cursor_.showCursor(false);
  return false;
}

int SaverApp::runPreview(WindowHandle parent) {
  previewActive_ = true;
  saverActive_ = true;
  // The parent's style plus child and disabled: the preview never takes input.
  const HWND parentWindow = ToHwnd(parent);
  parent_ = parentWindow;
  const DWORD style = (DWORD(GetWindowLongPtrW(parentWindow, GWL_STYLE)) & ~WS_POPUP) | WS_CHILD | WS_DISABLED;
  const DWORD exStyle = DWORD(GetWindowLongPtrW(parentWindow, GWL_EXSTYLE));
  window_ = createWindow(style, exStyle, 0, 0, kPreviewWidth, kPreviewHeight, parentWindow);
  if (!window_) return 1;
  image32_ = std::make_unique<Win32Surface>(window_);
  image32_->bitmap().setSize(kPreviewWidth, kPreviewHeight);
  image32_->bitmap().clear(0xFF000000u);
  if (auto package = readShowPackage(self_, true)) {
    if (auto blob = package.value().PreviewBlob()) {
      const fs::path file = tempFolder_ / "SSIMG.BMP";
      if (ExtractBlob(self_, file, blob.value())) {
        const std::u8string name = file.u8string();
        if (auto picture = readPicture(std::string(name.begin(), name.end()))) image32_->bitmap().assign(picture.value());
      }
      std::error_code ec;
      fs::remove(file, ec);
    }
  }
  ShowWindow(window_, SW_SHOWNA);
  InvalidateRect(window_, nullptr, FALSE);
  // The preview ends with its parent: destroying the parent destroys our child window, and
  // should that message not reach us (the parent is another program's), the watch does.
  SetTimer(window_, kParentWatchTimer, kParentWatchMs, nullptr);
  return messageLoop();
}

int SaverApp::messageLoop() {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return int(msg.wParam);
    if (got < 0) return 1;
    // Every queued message passes the exit rules before it is dispatched.
    if (exit_ && exit_->FilterInstalled) exit_->DeactivateScrSaver(TranslateInput(msg));
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void SaverApp::formClose() {
  if (closed_) return;
  closed_ = true;
  class Steps final : public CloseSteps {
   public:
    explicit Steps(SaverApp& a) : a_(a) {}
    void StopTimer() override { a_.timer_.setEnabled(false); }
    void HideMainWindow() override {
      if (a_.window_) ShowWindow(a_.window_, SW_HIDE);
      if (a_.exit_) a_.exit_->FormHide();
    }
    void ShowCursor() override { a_.cursor_.showCursor(true); }
    void DeleteTempFile(const std::string& name) override {
      std::error_code ec;
      fs::remove(a_.tempFolder_ / fs::u8path(name), ec);
    }
    void ReleaseHostComponent() override {
      a_.desktop_.setScreenSaverRunning(false);
    }
    void OpenAddress(const std::string& address) override {
      show::OpenAddress(a_.shell_, address, 0, ShowMode::Normal);
    }
    void SaveOptions() override {}
    void ReleaseShow() override {
      if (a_.player_) a_.player_->StopShow();
      if (a_.mirrorForm_) DestroyWindow(a_.mirrorForm_);
      a_.mirrorForm_ = nullptr;
    }

   private:
    SaverApp& a_;
  } steps(*this);
  CloseFacts facts;
  facts.SaverActive = saverActive_;
  facts.PreviewActive = previewActive_;
  if (exit_) facts.Exitlink = exit_->Exitlink;
  show::FormClose(steps, *engine_, facts);
  engine_->WaitIdle();
}

LRESULT CALLBACK SaverApp::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SaverApp*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->handle(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT SaverApp::handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (image32_ && hwnd == window_) image32_->paint(dc, ps.rcPaint);
      if (mirrorImage_ && hwnd == mirrorForm_) mirrorImage_->paint(dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kParentWatchTimer && hwnd == window_ && parent_ && !IsWindow(parent_)) {
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the surface paints every pixel
    case WM_SETCURSOR:
      if (saverActive_ && !previewActive_) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // No other screensaver starts over the running one.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
      break;
    case WM_CLOSE:
      // The mirror is closed with the show, never on its own.
      if (hwnd == window_) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (hwnd == window_) {
        formClose();
        window_ = nullptr;
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  try {
    SaverApp app(SelfPath());
    return app.run(Arguments());
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "Screen Saver", MB_OK | MB_ICONERROR);
    return 1;
  }
}
