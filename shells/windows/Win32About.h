// The About window (AboutWindow) of the Windows shell: a fixed dialog built from its
// model (ui/AboutWindow.h), shown modally over the configuration panel. Enter and the Close
// button close it; the link opens the show's website through the model's checked path.
#pragma once

#include <windows.h>

#include <functional>

#include "shells/windows/Win32PanelCommon.h"
#include "ui/AboutWindow.h"

namespace show {

class Win32AboutDialog {
 public:
  // owner: the window disabled while the About window is open (null for none).
  Win32AboutDialog(AboutWindow& model, HWND owner);
  ~Win32AboutDialog();
  Win32AboutDialog(const Win32AboutDialog&) = delete;
  Win32AboutDialog& operator=(const Win32AboutDialog&) = delete;

  // Makes the window from the model's captions (call it after the model's onWindowShown),
  // shows it and returns when it has been closed. A WM_QUIT that arrives meanwhile is
  // put back for the caller's loop.
  void showModal();

  // Set when the link is clicked.
  std::function<void()> onLink;

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void create();
  void close();

  AboutWindow& model_;
  HWND owner_;
  HWND window_ = nullptr;
  HWND link_ = nullptr;
  win32ui::DesignUnits units_;
  HFONT font_ = nullptr;
  HFONT titleFont_ = nullptr;
  HFONT linkFont_ = nullptr;
  bool done_ = false;
};

}  // namespace show
