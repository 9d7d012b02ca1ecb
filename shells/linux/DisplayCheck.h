// Which window system the toolkit is about to use, checked before it starts: the toolkit
// aborts the whole process when the one it is told to use is not there (no X server behind
// DISPLAY, no Wayland compositor behind WAYLAND_DISPLAY). The check connects once to each
// candidate and settles QT_QPA_PLATFORM on the first that answers.
#pragma once

#include <memory>
#include <string>

namespace show {

struct DisplayChoice {
  bool ok = false;
  std::string platform;  // what QT_QPA_PLATFORM is set to (empty: left as it was)
  std::string problem;   // why there is no display, for the user
  // The X connection the check made, open until released. An X server that loses its last
  // client resets itself, and the next client waits for that (about 20 ms with Xvfb): let
  // it go once the toolkit has connected.
  std::shared_ptr<void> probe;
};

// Looks at QT_QPA_PLATFORM (a list such as "wayland;xcb" is tried in order), DISPLAY,
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR. Without QT_QPA_PLATFORM an X server is preferred
// (natively or through XWayland: the show can place its windows there), then Wayland.
// Platforms other than X and Wayland (offscreen, vnc ...) are taken as they are.
DisplayChoice chooseDisplay();

}  // namespace show
