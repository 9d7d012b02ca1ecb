/*
 * Turns the first command-line argument into a run mode and carries that mode out on the owner
 * window. loaded settles the configuration style and then, with autoEnable, calls selectMode,
 * which hands over to one of the four do methods. Each raises its before event, acts if its
 * property is set, and raises its active event, so handlers must be attached before loaded runs.
 * The public flags are read at the moment of use, and the destructor reads some of them again to
 * decide what to restore.
 */
#include "app/ScreenSaver.h"

#include <cctype>
#include <charconv>

namespace show {

// Only the second character counts: "/s" gives 'S', while "s" or "/" is too short and gives '\0',
// which selectMode sends to the configuration box.
char modeLetterOf(std::string_view firstArgument) {
  if (firstArgument.size() < 2) return '\0';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(firstArgument[1])));
}

std::optional<WindowHandle> parseWindowHandle(std::string_view text) {
  WindowHandle value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed: "1234" parses, but "12ab" stops at 'a' and is refused, as are
  // an empty text and a number too large for the handle type.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

ScreenSaverHost::ScreenSaverHost(HostServices host, std::vector<std::string> arguments)
    : host_(host), arguments_(std::move(arguments)) {}

// Apart from the hook, which hooked_ tracks, the cleanup follows the mode letter and the current
// flags and not a record of what was done. Changing systemKeysDisabled or autoMouseHide after a
// mode has run therefore changes what is restored.
ScreenSaverHost::~ScreenSaverHost() {
  unhookWindowProc();
  if (modeLetter() == 'C') setDisplayPropertiesEnabled(true, false);
  if (systemKeysDisabled) host_.desktop.setScreenSaverRunning(false);
  if (autoMouseHide) host_.cursor.showCursor(true);
}

void ScreenSaverHost::loaded() {
  // Without a usable panel the style falls back to the message box and the name is cleared, so
  // doConfigBox cannot take its panel branch. This has to happen before selectMode.
  if (configurationBoxPanel.empty() || !host_.window.hasPanel(configurationBoxPanel)) {
    configurationBoxStyle = ConfigBoxStyle::cbsMessageDlg;
    configurationBoxPanel.clear();
  } else if (autoPanelHide) {
    host_.window.setPanelVisible(configurationBoxPanel, false);
  }
  if (autoEnable) selectMode();
}

void ScreenSaverHost::selectMode() {
  switch (modeLetter()) {
    case 'P':
      doPreview();
      break;
    case 'S':
      doMainSaver();
      break;
    case 'A':
      doPasswordSet();
      break;
    default:
      doConfigBox();
      break;
  }
}

void ScreenSaverHost::doMainSaver() {
  // The flags are tested after this event, so its handler can still change them for this run.
  raise(onBeforeMainSaverActive);
  if (mainScreenSaver) {
    host_.window.hideApplicationWindow();
    if (systemKeysDisabled) host_.desktop.setScreenSaverRunning(true);
    if (autoMouseHide) host_.cursor.showCursor(false);
    if (autoMaximize) host_.window.setWindowState(WindowState::Maximized);
    if (autoBorderLess) host_.window.setBorderStyle(BorderStyle::None);
    if (autoOnTop) host_.window.setStayOnTop(true);
  }
  // Hooking creates the window; it is already maximised, borderless and on top by now, so
  // it comes up covering the primary monitor before the main window composes anything.
  hookWindowProc();
  raise(onMainSaverActive);
}

void ScreenSaverHost::doPreview() {
  raise(onBeforePreviewActive);
  if (previewWindow) {
    HostWindow& w = host_.window;
    w.hideApplicationWindow();
    w.setApplicationWindowStyle(AppWindowStyle::ToolWindowOnTop);
    w.handle();
    const std::optional<WindowHandle> parent = parseWindowHandle(secondArgument());
    // With a missing, unreadable or -1 handle the window is not embedded, yet onPreviewActive is
    // still raised.
    if (parent && *parent != -1) {
      w.embedAsDisabledChild(*parent);
      Rect b = w.bounds();
      // Taking the full-screen size first makes the scaling start from the full-screen layout: on
      // a screen 1920 wide, the call below passes 152 and 1920.
      if (autoMaximize) {
        const WindowSize screen = w.screenSize();
        b = Rect::fromSize(b.left, b.top, screen.width, screen.height);
        w.setBounds(b);
      }
      // The preview size is fixed; the host window's own size is never asked for.
      if (b.width() > 0) w.scaleContents(152, b.width());
      w.setBounds(Rect::fromSize(0, 0, 152, 112));
    }
  }
  raise(onPreviewActive);
}

void ScreenSaverHost::doConfigBox() {
  raise(onBeforeConfigBoxActive);
  if (configurationBox) {
    HostWindow& w = host_.window;
    // Only an explicit c argument touches the display settings window; other letters, or no
    // argument, reach this method through the default case and leave it alone.
    const bool fromDisplaySettings = modeLetter() == 'C';
    if (configurationBoxStyle == ConfigBoxStyle::cbsPanel && !configurationBoxPanel.empty()) {
      w.hideOtherPanels(configurationBoxPanel);
      w.showPanelInFront(configurationBoxPanel);
      w.setWindowState(WindowState::Normal);
      w.setBorderStyle(BorderStyle::Dialog);
      w.setClientSize(w.panelSize(configurationBoxPanel));
      w.centreOnScreen();
      // Stays disabled while the panel is open; the destructor enables it again.
      if (fromDisplaySettings) setDisplayPropertiesEnabled(false, true);
    } else {
      if (fromDisplaySettings) setDisplayPropertiesEnabled(false, false);
      if (w.windowState() != WindowState::Normal) w.setWindowState(WindowState::Normal);
      Rect b = w.bounds();
      // Moves the window left of coordinate 0 while the message shows: a width of 640 gives a left
      // edge of -740 and a right edge of -100.
      b = Rect::fromSize(-b.width() - 100, b.top, b.width(), b.height());
      w.setBounds(b);
      w.showInfoMessage(configurationBoxMessage);
      raise(onConfigBoxActive);
      // Undoes the disabling above and brings the display settings to the front before the program
      // is told to end.
      if (fromDisplaySettings) setDisplayPropertiesEnabled(true, true);
      w.terminate();
    }
  }
  raise(onConfigBoxActive);
}

void ScreenSaverHost::doPasswordSet() {
  raise(onBeforePasswordSet);
  if (passwordSetting) {
    HostWindow& w = host_.window;
    w.hideApplicationWindow();
    w.setWindowState(WindowState::Minimized);
    w.setApplicationWindowStyle(AppWindowStyle::ToolWindowOnTop);
    std::string owner = secondArgument();
    for (char& c : owner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A missing or unreadable owner becomes handle 0, so the password dialog is still requested.
    host_.password.changePassword(parseWindowHandle(owner).value_or(0));
  }
  raise(onPasswordSet);
  // Comes after onPasswordSet so that the handler runs before the end is requested.
  if (passwordSetting) host_.window.terminate();
}

bool ScreenSaverHost::verifyPassword() {
  // Taken before the pointer and password calls, so the check receives the window that was in
  // front when closing was asked for.
  const WindowHandle foreground = host_.desktop.foregroundWindow();
  if (autoMouseHide) host_.cursor.showCursor(true);
  if (modeLetter() != 'S') return true;
  // A switch that cannot be read as a number is treated as set: the system's own check
  // then decides, and the saver never stays open on an unreadable value.
  if (host_.password.passwordSwitch() == PasswordSwitch::Off) return true;
  // Anything but an explicit refusal lets the saver close; after a refusal the pointer shown above
  // is hidden again, which keeps the show and hide calls paired while the saver runs on.
  if (host_.password.verifyPassword(foreground) != PasswordCheck::Refused) return true;
  if (autoMouseHide) host_.cursor.showCursor(false);
  return false;
}

void ScreenSaverHost::hookWindowProc() {
  host_.window.installWindowProcHook(&ScreenSaverHost::saverWindowProc);
  hooked_ = true;
}

void ScreenSaverHost::unhookWindowProc() {
  // The flag makes a second call harmless and keeps the destructor from removing a hook in modes
  // that never installed one.
  if (hooked_) host_.window.removeWindowProcHook();
  hooked_ = false;
}

std::optional<std::int64_t> ScreenSaverHost::saverWindowProc(const WindowMessage& message) {
  if (message.code == kWmSysCommand && message.wParam == kScScreenSave) return 0;
  return std::nullopt;
}

void ScreenSaverHost::setDisplayPropertiesEnabled(bool enabled, bool foreground) {
  const WindowHandle displayProperties = host_.desktop.findDisplayPropertiesWindow();
  // Handle 0 means no such window was found, and then there is nothing to enable or raise.
  if (displayProperties == 0) return;
  host_.desktop.enableWindow(displayProperties, enabled);
  if (foreground) host_.desktop.setForegroundWindow(displayProperties);
}

}  // namespace show
