#include "app/ScreenSaver.h"

#include <cctype>
#include <charconv>

namespace show {

char ModeLetterOf(std::string_view firstArgument) {
  if (firstArgument.size() < 2) return '\0';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(firstArgument[1])));
}

std::optional<WindowHandle> ParseWindowHandle(std::string_view text) {
  WindowHandle value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

TScreenSaver::TScreenSaver(HostServices host, std::vector<std::string> arguments)
    : host_(host), arguments_(std::move(arguments)) {}

TScreenSaver::~TScreenSaver() {
  UnhookWindowProc();
  if (ModeLetter() == 'C') setDisplayPropertiesEnabled(true, false);
  if (SystemKeysDisabled) host_.desktop.setScreenSaverRunning(false);
  if (AutoMouseHide) host_.cursor.showCursor(true);
}

void TScreenSaver::Loaded() {
  if (ConfigurationBoxPanel.empty() || !host_.window.hasPanel(ConfigurationBoxPanel)) {
    ConfigurationBoxStyle = TConfigBoxStyle::cbsMessageDlg;
    ConfigurationBoxPanel.clear();
  } else if (AutoPanelHide) {
    host_.window.setPanelVisible(ConfigurationBoxPanel, false);
  }
  if (AutoEnable) SelectMode();
}

void TScreenSaver::SelectMode() {
  switch (ModeLetter()) {
    case 'P':
      DoPreview();
      break;
    case 'S':
      DoMainSaver();
      break;
    case 'A':
      DoPasswordSet();
      break;
    default:
      DoConfigBox();
      break;
  }
}

void TScreenSaver::DoMainSaver() {
  raise(OnBeforeMainSaverActive);
  if (MainScreenSaver) {
    host_.window.hideApplicationWindow();
    if (SystemKeysDisabled) host_.desktop.setScreenSaverRunning(true);
    if (AutoMouseHide) host_.cursor.showCursor(false);
    if (AutoMaximize) host_.window.setWindowState(WindowState::Maximized);
    if (AutoBorderLess) host_.window.setBorderStyle(BorderStyle::None);
    if (AutoOnTop) host_.window.setStayOnTop(true);
  }
  // Hooking creates the window; it is already maximised, borderless and on top by now, so
  // it comes up covering the primary monitor before the main window composes anything.
  HookWindowProc();
  raise(OnMainSaverActive);
}

void TScreenSaver::DoPreview() {
  raise(OnBeforePreviewActive);
  if (PreviewWindow) {
    HostWindow& w = host_.window;
    w.hideApplicationWindow();
    w.setApplicationWindowStyle(AppWindowStyle::ToolWindowOnTop);
    w.handle();
    const std::optional<WindowHandle> parent = ParseWindowHandle(secondArgument());
    if (parent && *parent != -1) {
      w.embedAsDisabledChild(*parent);
      Rect b = w.bounds();
      if (AutoMaximize) {
        const WindowSize screen = w.screenSize();
        b = Rect::fromSize(b.left, b.top, screen.width, screen.height);
        w.setBounds(b);
      }
      // The preview size is fixed; the host window's own size is never asked for.
      if (b.width() > 0) w.scaleContents(152, b.width());
      w.setBounds(Rect::fromSize(0, 0, 152, 112));
    }
  }
  raise(OnPreviewActive);
}

void TScreenSaver::DoConfigBox() {
  raise(OnBeforeConfigBoxActive);
  if (ConfigurationBox) {
    HostWindow& w = host_.window;
    const bool fromDisplaySettings = ModeLetter() == 'C';
    if (ConfigurationBoxStyle == TConfigBoxStyle::cbsPanel && !ConfigurationBoxPanel.empty()) {
      w.hideOtherPanels(ConfigurationBoxPanel);
      w.showPanelInFront(ConfigurationBoxPanel);
      w.setWindowState(WindowState::Normal);
      w.setBorderStyle(BorderStyle::Dialog);
      w.setClientSize(w.panelSize(ConfigurationBoxPanel));
      w.centreOnScreen();
      // Stays disabled while the panel is open; the destructor enables it again.
      if (fromDisplaySettings) setDisplayPropertiesEnabled(false, true);
    } else {
      if (fromDisplaySettings) setDisplayPropertiesEnabled(false, false);
      if (w.windowState() != WindowState::Normal) w.setWindowState(WindowState::Normal);
      Rect b = w.bounds();
      b = Rect::fromSize(-b.width() - 100, b.top, b.width(), b.height());
      w.setBounds(b);
      w.showInfoMessage(ConfigurationBoxMessage);
      raise(OnConfigBoxActive);
      if (fromDisplaySettings) setDisplayPropertiesEnabled(true, true);
      w.terminate();
    }
  }
  raise(OnConfigBoxActive);
}

void TScreenSaver::DoPasswordSet() {
  raise(OnBeforePasswordSet);
  if (PasswordSetting) {
    HostWindow& w = host_.window;
    w.hideApplicationWindow();
    w.setWindowState(WindowState::Minimized);
    w.setApplicationWindowStyle(AppWindowStyle::ToolWindowOnTop);
    std::string owner = secondArgument();
    for (char& c : owner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    host_.password.changePassword(ParseWindowHandle(owner).value_or(0));
  }
  raise(OnPasswordSet);
  if (PasswordSetting) host_.window.terminate();
}

bool TScreenSaver::VerifyPassword() {
  const WindowHandle foreground = host_.desktop.foregroundWindow();
  if (AutoMouseHide) host_.cursor.showCursor(true);
  if (ModeLetter() != 'S') return true;
  // A switch that cannot be read as a number is treated as set: the system's own check
  // then decides, and the saver never stays open on an unreadable value.
  if (host_.password.passwordSwitch() == PasswordSwitch::Off) return true;
  if (host_.password.verifyPassword(foreground) != PasswordCheck::Refused) return true;
  if (AutoMouseHide) host_.cursor.showCursor(false);
  return false;
}

void TScreenSaver::HookWindowProc() {
  host_.window.installWindowProcHook(&TScreenSaver::SaverWindowProc);
  hooked_ = true;
}

void TScreenSaver::UnhookWindowProc() {
  if (hooked_) host_.window.removeWindowProcHook();
  hooked_ = false;
}

std::optional<std::int64_t> TScreenSaver::SaverWindowProc(const WindowMessage& message) {
  if (message.code == kWmSysCommand && message.wParam == kScScreenSave) return 0;
  return std::nullopt;
}

void TScreenSaver::setDisplayPropertiesEnabled(bool enabled, bool foreground) {
  const WindowHandle displayProperties = host_.desktop.findDisplayPropertiesWindow();
  if (displayProperties == 0) return;
  host_.desktop.enableWindow(displayProperties, enabled);
  if (foreground) host_.desktop.setForegroundWindow(displayProperties);
}

}  // namespace show
