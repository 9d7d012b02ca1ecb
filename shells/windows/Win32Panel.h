// The configuration panel CfgBox as Windows common controls, built from the panel model
// (ui/ConfigPanel.h) at the designed places and sizes, the Windows counterpart of
// shells/linux/QtConfigPanel.h. The model is the truth: a control's notification is handed
// to the model's handler and every control is then brought in line with the model (sync).
//
// Kinds: panel -> a plain container window (lowered ones with a static edge); label ->
// STATIC (its access key moves to the next control); button -> push button; check box and
// radio button -> non-automatic buttons, so the model decides their state; group box ->
// group-box button drawn behind the controls it frames; spin edit -> number edit with an
// up-down buddy; track bar -> trackbar; check list box -> list view with check boxes; page
// control -> tab control whose tab sheets are containers inside it; ImgPreviewTrans -> a
// window painted from a Win32Surface the effect preview draws on.
//
// Containers forward the notifications of their children to this view, so group boxes and
// tab sheets can hold controls without a dialog template.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shells/windows/Win32PanelCommon.h"
#include "platform/win32/Win32Surface.h"
#include "ui/ConfigPanel.h"

namespace show {

class Win32PanelView {
 public:
  // Creates every control of `model` inside `window` (CfgBox at the client origin).
  Win32PanelView(ConfigPanel& model, HWND window);
  ~Win32PanelView();
  Win32PanelView(const Win32PanelView&) = delete;
  Win32PanelView& operator=(const Win32PanelView&) = delete;

  // Brings every control in line with the model.
  void sync();
  // The window of a control by the control's name; null when there is none.
  [[nodiscard]] HWND widget(const std::string& name) const;
  // The surface of ImgPreviewTrans (attach it to the model with AttachPreview).
  [[nodiscard]] Win32Surface& previewSurface() const { return *preview_; }
  // Shows a page of the page control by its tab sheet's name (a hidden page stays hidden).
  void showPage(const std::string& name);
  // The dialog's client size in device pixels for the model's dialogSize().
  [[nodiscard]] SIZE clientSize() const { return clientSize(model_.dialogSize()); }
  // The client size in device pixels for a size in design pixels.
  [[nodiscard]] SIZE clientSize(WindowSize design) const;

  // The link handlers the dialog wires to the About window and the shell.
  std::function<void()> onAbout, onWebsite, onBanner, onLink;
  // The folder picker the Add button of the followed folders runs (the dialog's own).
  std::function<std::optional<std::string>()> pickFolder;

 private:
  struct Widget {
    Control* control = nullptr;
    HWND hwnd = nullptr;
    HWND container = nullptr;  // the window the control is a child of
    POINT offset{};            // design pixels from the container's client origin to the parent's
    HWND buddy = nullptr;      // the up-down control of a spin edit
  };

  static LRESULT CALLBACK containerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK surfaceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // A notification or message a container passed on; true when it was handled (*result).
  bool containerMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void build(Control& control);
  // A tooltip for every control with a hint.
  void addTooltips();
  void command(Widget& w, int code);
  void notify(Widget& w, const NMHDR& header);
  void syncTabs();
  void place(const Widget& w);
  Widget* byWindow(HWND hwnd);
  Widget* byName(const std::string& name);

  ConfigPanel& model_;
  HWND window_;
  win32ui::DesignUnits units_;
  HFONT font_ = nullptr;
  HFONT linkFont_ = nullptr;
  std::vector<Widget> widgets_;  // in the model's order
  std::map<std::string, std::size_t> index_;
  HWND tabs_ = nullptr;
  HWND tooltip_ = nullptr;
  std::vector<Control*> shownSheets_;  // the tab sheets that have a tab, in tab order
  std::unique_ptr<Win32Surface> preview_;
  bool syncing_ = false;
};

}  // namespace show
