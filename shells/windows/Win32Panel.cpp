/*
 * Builds native child windows for the controls of a ConfigPanel and keeps both sides in step. The
 * constructor makes one widget per control, and sync() then copies the model's state to the
 * windows. User actions come back as messages to the container windows, pass through
 * containerMessage() to command() or notify(), change the model and usually end in another sync().
 * While syncing_ is set, list, spin and track bar notifications caused by the view's own updates
 * are not taken for the user's. Widgets hold pointers to the model's controls, so the model must
 * outlive the view.
 */
#include "shells/windows/Win32Panel.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/Win32Text.h"

namespace show {

namespace {

const wchar_t kContainerClass[] = L"ShowPanelContainer";
const wchar_t kSurfaceClass[] = L"ShowPanelSurface";
// Numbering from here keeps ordinary controls clear of IDOK (1) and IDCANCEL (2), which build()
// gives to Close and Cancel.
constexpr int kFirstId = 1000;
// The up-down arrows of the spin edit take this much of its designed width.
constexpr int kUpDownWidth = 17;

bool isContainer(const Control& c) {
  return c.kind == ControlKind::Panel || c.kind == ControlKind::TabSheet;
}

// The reported length leaves out the terminator, so the buffer is one longer and is cut back
// afterwards: "12" reads into three characters and returns two. A length of 0 gives an empty
// string.
std::wstring windowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(std::size_t(n > 0 ? n : 0) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(std::size_t(n > 0 ? n : 0));
  return text;
}

// Setting equal text again would repaint the window for nothing, and in an edit field it would
// also move the caret.
void setTextIfChanged(HWND hwnd, const std::wstring& text) {
  if (windowText(hwnd) != text) SetWindowTextW(hwnd, text.c_str());
}

}  // namespace

Win32PanelView::Win32PanelView(ConfigPanel& model, HWND window) : model_(model), window_(window) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A window class is registered once per process, so a second view finds it and skips this. The
  // query writes into wc, hence the fresh structure before it is filled in.
  if (!GetClassInfoExW(instance, kContainerClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32PanelView::containerProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kContainerClass;
    RegisterClassExW(&wc);
  }
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  // This class gets no background brush, because surfaceProc() paints the whole area itself.
  if (!GetClassInfoExW(instance, kSurfaceClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32PanelView::surfaceProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kSurfaceClass;
    RegisterClassExW(&wc);
  }
  // The fonts must exist before build(), which hands them to the windows, and before sync(), which
  // measures label text with them.
  font_ = win32ui::makeFont(units_, 8);
  linkFont_ = win32ui::makeFont(units_, 8, false, true);

  const std::vector<Control*> controls = model_.controls();
  widgets_.reserve(controls.size());
  syncing_ = true;
  // A parent has to come before its children in this list: build() looks it up among the widgets
  // already made, and a child whose parent is not found lands directly on window_.
  for (Control* c : controls) build(*c);
  syncing_ = false;
  addTooltips();
  sync();
}

void Win32PanelView::addTooltips() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  // The hints are optional; without the tooltip window the panel works as before.
  if (!tooltip_) return;
  // Long hints wrap rather than run across the screen.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, units_(300));
  for (const Widget& w : widgets_) {
    if (w.control->hint.empty() || !w.hwnd) continue;
    std::wstring hint = win32ui::Wide(w.control->hint);
    // The V2 size leaves out the structure's last, reserved member, so older versions of the
    // common controls accept it too. The tooltip copies the text, so the local hint string may go
    // after the call.
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // uId is a window handle here, not a number, and the tooltip subclasses that window to watch
    // the mouse itself, so the message loop need not relay anything.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w.container;
    tool.uId = reinterpret_cast<UINT_PTR>(w.hwnd);
    tool.lpszText = hint.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

Win32PanelView::~Win32PanelView() {
  // The windows go first: none of them may reach this view or the surface afterwards.
  if (tooltip_ && IsWindow(tooltip_)) DestroyWindow(tooltip_);
  // Destroying the box takes the windows nested in it along. The IsWindow check covers a dialog
  // that was destroyed before this view and took its children with it.
  if (HWND box = widget(model_.cfgBox.name); box && IsWindow(box)) DestroyWindow(box);
  // Fonts are deleted after the windows that draw with them.
  if (font_) DeleteObject(font_);
  if (linkFont_) DeleteObject(linkFont_);
}

// Null means an unknown name or a window that could not be created.
HWND Win32PanelView::widget(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : widgets_[it->second].hwnd;
}

// The pointer leads into widgets_ and holds only until that vector grows; build() is done with it
// before its push_back.
Win32PanelView::Widget* Win32PanelView::byName(const std::string& name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &widgets_[it->second];
}

// The arrows of a spin edit count as the edit itself. The null check matters because a command
// from a menu or accelerator has no window, and a null handle would match a widget whose creation
// failed.
Win32PanelView::Widget* Win32PanelView::byWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (Widget& w : widgets_)
    if (w.hwnd == hwnd || (w.buddy && w.buddy == hwnd)) return &w;
  return nullptr;
}

SIZE Win32PanelView::clientSize(WindowSize design) const {
  return SIZE{units_(design.width), units_(design.height)};
}

// Only a sheet that currently has a tab can be chosen; a hidden or unknown name leaves the active
// page as it is.
void Win32PanelView::showPage(const std::string& name) {
  for (Control* sheet : shownSheets_)
    if (sheet->name == name) model_.pageControl.activePage = name;
  sync();
}

void Win32PanelView::build(Control& c) {
  Widget w;
  w.control = &c;
  w.container = window_;
  // Finds the window that will hold the control and the offset from its designed position. Panels,
  // tab sheets and the page control are real parents; with no known parent, window_ is used.
  if (!c.parent.empty()) {
    if (const Widget* p = byName(c.parent)) {
      if (isContainer(*p->control)) {
        w.container = p->hwnd;
        // A lowered panel's client area starts inside its one-pixel edge.
        const bool lowered = p->control == &model_.panelWebBanner || p->control == &model_.panel3;
        // Children are designed from the panel's outer edge, so one designed at 1 belongs at 0 in
        // the client area.
        if (lowered) w.offset = POINT{-1, -1};
      } else if (p->control->kind == ControlKind::PageControl) {
        w.container = p->hwnd;
      } else {
        // A group box is drawn behind the controls it frames; they live in its container.
        w.container = p->container;
        // Offsets add up through nested boxes: a control at 10, 20 in a group box at 8, 16 is
        // placed at 18, 36 of the container, before scaling.
        w.offset = POINT{p->offset.x + p->control->bounds.left, p->offset.y + p->control->bounds.top};
      }
    }
  }
  // Close and Cancel answer to IDOK and IDCANCEL, the ids the dialog manager sends for Enter
  // and Escape.
  const int number = &c == &model_.btnClose    ? IDOK
                     : &c == &model_.btnCancel ? IDCANCEL
                                               : kFirstId + int(widgets_.size());
  // For a child window the menu parameter carries its id. Notifications are matched by window
  // handle, not by this number.
  const HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(number));
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring caption = win32ui::Wide(c.caption);
  // Each window starts hidden and without size; place() and sync() give it both later. The view
  // passed as the last argument is what containerProc() stores to find its way back here.
  auto make = [&](DWORD exStyle, const wchar_t* cls, DWORD style) {
    return CreateWindowExW(exStyle, cls, caption.c_str(), WS_CHILD | style, 0, 0, 0, 0, w.container, id,
                           instance, this);
  };
  switch (c.kind) {
    case ControlKind::Panel: {
      const bool lowered = &c == &model_.panelWebBanner || &c == &model_.panel3;
      // WS_EX_CONTROLPARENT lets the dialog manager step into the container when Tab moves the
      // focus; without it the controls inside would be skipped.
      w.hwnd = make(WS_EX_CONTROLPARENT | (lowered ? WS_EX_STATICEDGE : 0), kContainerClass, WS_CLIPCHILDREN);
      break;
    }
    case ControlKind::TabSheet:
      // Not clipping its children: a group box paints only its frame and caption, so the
      // sheet's own background must show through inside it.
      w.hwnd = make(WS_EX_CONTROLPARENT, kContainerClass, 0);
      break;
    case ControlKind::Image:
      if (&c == &model_.imgPreviewTrans) {
        w.hwnd = make(0, kSurfaceClass, 0);
        // The view owns the surface and the window only borrows the pointer. Until it is stored,
        // surfaceProc() finds null and fills with the face colour.
        preview_ = std::make_unique<Win32Surface>(w.hwnd);
        SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(preview_.get()));
      } else {
        // Without SS_NOTIFY a static control sends no STN_CLICKED, and command() would never hear
        // of a click on the banner.
        w.hwnd = make(0, L"STATIC", SS_NOTIFY);
      }
      break;
    case ControlKind::Label:
      w.hwnd = make(0, L"STATIC", SS_LEFT | (&c == &model_.link ? SS_NOTIFY : 0));
      break;
    case ControlKind::Button:
      w.hwnd = make(0, L"BUTTON",
                    WS_TABSTOP | (static_cast<Button&>(c).isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
      break;
    case ControlKind::CheckBox:
      // Not automatic: the model toggles the box and may refuse (the last exit condition).
      w.hwnd = make(0, L"BUTTON", WS_TABSTOP | BS_CHECKBOX);
      break;
    case ControlKind::RadioButton:
      // Not automatic either: a group may start with no button on, as the model says.
      w.hwnd = make(0, L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON);
      break;
    case ControlKind::GroupBox:
      w.hwnd = make(0, L"BUTTON", BS_GROUPBOX);
      break;
    case ControlKind::SpinEdit: {
      auto& spin = static_cast<SpinEdit&>(c);
      w.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL);
      // UDS_SETBUDDYINT makes the arrows write their number into the edit, and the EN_CHANGE this
      // raises is how an arrow click reaches the model. UDS_NOTHOUSANDS keeps separators out:
      // command() would stop reading "1,000" at the comma and ignore it.
      w.buddy =
          CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                          0, 0, 0, 0, w.container, nullptr, instance, nullptr);
      SendMessageW(w.buddy, UDM_SETBUDDY, WPARAM(w.hwnd), 0);
      SendMessageW(w.buddy, UDM_SETRANGE32, WPARAM(spin.minValue), LPARAM(spin.maxValue));
      // Limits what the user can type to four characters, so 9999 at most; text set by the program
      // is not cut.
      SendMessageW(w.hwnd, EM_LIMITTEXT, 4, 0);
      break;
    }
    case ControlKind::TrackBar: {
      auto& bar = static_cast<TrackBar&>(c);
      w.hwnd = make(0, TRACKBAR_CLASSW, WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM);
      SendMessageW(w.hwnd, TBM_SETRANGEMIN, FALSE, bar.min);
      SendMessageW(w.hwnd, TBM_SETRANGEMAX, FALSE, bar.max);
      SendMessageW(w.hwnd, TBM_SETPAGESIZE, 0, bar.pageSize);
      SendMessageW(w.hwnd, TBM_SETTICFREQ, WPARAM(bar.tickFrequency), 0);
      break;
    }
    case ControlKind::ListBox:
      w.hwnd =
          make(WS_EX_CLIENTEDGE, L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
      SendMessageW(w.hwnd, WM_SETFONT, WPARAM(font_), FALSE);
      break;
    case ControlKind::CheckListBox: {
      auto& lb = static_cast<CheckListBox&>(c);
      w.hwnd = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW,
                    WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
      // These styles cannot be passed at creation. The check boxes are state images, 1 for clear
      // and 2 for ticked, which notify() reads.
      ListView_SetExtendedListViewStyle(w.hwnd, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
      SendMessageW(w.hwnd, WM_SETFONT, WPARAM(font_), FALSE);
      // An image list of the row height gives the designed rows of 16 pixels.
      if (HIMAGELIST rows = ImageList_Create(1, units_(lb.itemHeight), ILC_COLOR, 0, 1))
        ListView_SetImageList(w.hwnd, rows, LVSIL_SMALL);
      LVCOLUMNW col{};
      col.mask = LVCF_WIDTH;
      // Room is left for a vertical scroll bar so that no horizontal one appears: 200 pixels with
      // a 17-pixel bar give a column of 179.
      col.cx = units_(lb.bounds.width()) - GetSystemMetrics(SM_CXVSCROLL) - 4;
      ListView_InsertColumn(w.hwnd, 0, &col);
      // The rows are filled only here. sync() updates check marks and selection but not names, so
      // the model's items must be complete before the view is made.
      for (std::size_t i = 0; i < lb.items.size(); ++i) {
        std::wstring name = win32ui::Wide(lb.items[i]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = name.data();
        ListView_InsertItem(w.hwnd, &item);
      }
      break;
    }
    case ControlKind::PageControl:
      w.hwnd = make(WS_EX_CONTROLPARENT, WC_TABCONTROLW,
                    WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH | TCS_HOTTRACK);
      TabCtrl_SetItemSize(w.hwnd, units_(static_cast<PageControl&>(c).tabWidth),
                          units_(static_cast<PageControl&>(c).tabHeight));
      // syncTabs() and notify() work on this one tab control.
      tabs_ = w.hwnd;
      break;
  }
  if (w.hwnd && c.kind != ControlKind::CheckListBox)
    SendMessageW(w.hwnd, WM_SETFONT, WPARAM(&c == &model_.link ? linkFont_ : font_), FALSE);
  if (w.buddy) SendMessageW(w.buddy, WM_SETFONT, WPARAM(font_), FALSE);
  // The index stores positions, not pointers, so it stays right when the vector grows. Names must
  // be unique: a second control with the same name would take over the entry.
  index_[c.name] = widgets_.size();
  widgets_.push_back(w);
}

void Win32PanelView::place(const Widget& w) {
  const Control& c = *w.control;
  const int x = units_(w.offset.x + c.bounds.left);
  const int y = units_(w.offset.y + c.bounds.top);
  int width = units_(c.bounds.width());
  const int height = units_(c.bounds.height());
  // The wider of design and text wins: with a designed width of 60, text of 84 pixels gives 85,
  // and text of 50 leaves 60.
  if (c.kind == ControlKind::Label) {
    // Labels size themselves to their text, as the designer's labels do.
    width = std::max(
        width,
        win32ui::textWidth(w.hwnd, &c == &model_.link ? linkFont_ : font_, win32ui::Wide(c.caption)) + 1);
  }
  // The edit and its arrows share the designed width: at a scale of one, 57 becomes an edit of 40
  // with arrows of 17 to its right.
  if (w.buddy) {
    const int arrows = units_(kUpDownWidth);
    MoveWindow(w.hwnd, x, y, width - arrows, height, TRUE);
    MoveWindow(w.buddy, x + width - arrows, y, arrows, height, TRUE);
    return;
  }
  RECT now{};
  GetWindowRect(w.hwnd, &now);
  // GetWindowRect answers in screen coordinates, while x and y count from the container. Comparing
  // them first avoids a move and repaint on each sync().
  MapWindowPoints(nullptr, w.container, reinterpret_cast<POINT*>(&now), 2);
  if (now.left != x || now.top != y || now.right - now.left != width || now.bottom - now.top != height)
    MoveWindow(w.hwnd, x, y, width, height, TRUE);
}

void Win32PanelView::syncTabs() {
  std::vector<Control*> visible;
  for (const Widget& w : widgets_)
    if (w.control->kind == ControlKind::TabSheet && w.control->visible) visible.push_back(w.control);
  // shownSheets_ is the map from tab number to sheet that notify() relies on, so it changes
  // together with the tabs. They are rebuilt only when the set of visible sheets differs.
  if (visible != shownSheets_) {
    TabCtrl_DeleteAllItems(tabs_);
    for (std::size_t i = 0; i < visible.size(); ++i) {
      std::wstring caption = win32ui::Wide(visible[i]->caption);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      TabCtrl_InsertItem(tabs_, int(i), &item);
    }
    shownSheets_ = visible;
  }
  int current = -1;
  for (std::size_t i = 0; i < shownSheets_.size(); ++i)
    if (shownSheets_[i]->name == model_.pageControl.activePage) current = int(i);
  // The active page may just have been hidden. The first visible sheet then takes over, and the
  // model is told so that both sides agree.
  if (current < 0 && !shownSheets_.empty()) {
    current = 0;
    model_.pageControl.activePage = shownSheets_[0]->name;
  }
  // Selecting a tab from code sends no TCN_SELCHANGE, so this does not come back through notify().
  if (TabCtrl_GetCurSel(tabs_) != current) TabCtrl_SetCurSel(tabs_, current);
  for (const Widget& w : widgets_) {
    if (w.control->kind != ControlKind::TabSheet) continue;
    place(w);
    const bool show = current >= 0 && w.control == shownSheets_[std::size_t(current)];
    // The style bit is read because IsWindowVisible would also say no while a parent is hidden, as
    // before the dialog shows CfgBox.
    if (((GetWindowLongW(w.hwnd, GWL_STYLE) & WS_VISIBLE) != 0) != show)
      ShowWindow(w.hwnd, show ? SW_SHOWNA : SW_HIDE);
  }
}

void Win32PanelView::sync() {
  syncing_ = true;
  for (Widget& w : widgets_) {
    Control& c = *w.control;
    // For a tab sheet, visible means that it has a tab, not that it is in front, so syncTabs()
    // handles the sheets after this loop.
    if (c.kind == ControlKind::TabSheet || !w.hwnd) continue;
    place(w);
    EnableWindow(w.hwnd, c.enabled ? TRUE : FALSE);
    // The dialog shows CfgBox itself; everything inside follows the model.
    const bool visible = &c == &model_.cfgBox || c.visible;
    if (((GetWindowLongW(w.hwnd, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
      ShowWindow(w.hwnd, visible ? SW_SHOWNA : SW_HIDE);
    if (w.buddy) ShowWindow(w.buddy, visible ? SW_SHOWNA : SW_HIDE);
    switch (c.kind) {
      case ControlKind::CheckBox:
        SendMessageW(w.hwnd, BM_SETCHECK, static_cast<CheckBox&>(c).checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case ControlKind::RadioButton:
        SendMessageW(w.hwnd, BM_SETCHECK, static_cast<RadioButton&>(c).checked ? BST_CHECKED : BST_UNCHECKED,
                     0);
        break;
      case ControlKind::SpinEdit: {
        // Writing the text raises EN_CHANGE at once; command() drops it because syncing_ is set.
        const int value = static_cast<SpinEdit&>(c).value;
        // While the user types, the field keeps the typed text; leaving it shows the value.
        if (GetFocus() != w.hwnd) setTextIfChanged(w.hwnd, std::to_wstring(value));
        SendMessageW(w.buddy, UDM_SETPOS32, 0, value);
        break;
      }
      case ControlKind::TrackBar: {
        const int position = static_cast<TrackBar&>(c).position;
        if (SendMessageW(w.hwnd, TBM_GETPOS, 0, 0) != position)
          SendMessageW(w.hwnd, TBM_SETPOS, TRUE, position);
        break;
      }
      case ControlKind::CheckListBox: {
        auto& lb = static_cast<CheckListBox&>(c);
        // Only differing marks are written. Each write raises LVN_ITEMCHANGED, which notify()
        // ignores during a sync and would otherwise take for a click.
        for (std::size_t i = 0; i < lb.checked.size(); ++i)
          if (bool(ListView_GetCheckState(w.hwnd, UINT(i))) != lb.checked[i])
            ListView_SetCheckState(w.hwnd, UINT(i), lb.checked[i] ? TRUE : FALSE);
        const int selected = ListView_GetNextItem(w.hwnd, -1, LVNI_SELECTED);
        // If row 2 is selected and the model says 5, row 2 is cleared and row 5 is selected and
        // scrolled into view. An itemIndex of -1 only clears.
        if (selected != lb.itemIndex) {
          if (selected >= 0) ListView_SetItemState(w.hwnd, selected, 0, LVIS_SELECTED);
          if (lb.itemIndex >= 0) {
            ListView_SetItemState(w.hwnd, lb.itemIndex, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(w.hwnd, lb.itemIndex, FALSE);
          }
        }
        break;
      }
      case ControlKind::ListBox: {
        auto& lb = static_cast<ListBox&>(c);
        // Filled again only when the entries changed, so the list keeps its scroll position.
        bool same = SendMessageW(w.hwnd, LB_GETCOUNT, 0, 0) == LRESULT(lb.items.size());
        for (std::size_t i = 0; same && i < lb.items.size(); ++i) {
          std::wstring shown(std::size_t(std::max<LRESULT>(0, SendMessageW(w.hwnd, LB_GETTEXTLEN, i, 0))),
                             L'\0');
          SendMessageW(w.hwnd, LB_GETTEXT, i, reinterpret_cast<LPARAM>(shown.data()));
          same = shown == widen(lb.items[i]);
        }
        if (!same) {
          SendMessageW(w.hwnd, LB_RESETCONTENT, 0, 0);
          // Folder paths are UTF-8, whatever the system's code page.
          for (const std::string& item : lb.items)
            SendMessageW(w.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
        }
        // Refilling the list also drops its selection, so this comes after it. LB_SETCURSEL sends
        // no LBN_SELCHANGE.
        if (SendMessageW(w.hwnd, LB_GETCURSEL, 0, 0) != lb.itemIndex)
          SendMessageW(w.hwnd, LB_SETCURSEL, WPARAM(lb.itemIndex), 0);  // -1 selects none
        break;
      }
      case ControlKind::Label:
      case ControlKind::Button:
      case ControlKind::GroupBox:
        setTextIfChanged(w.hwnd, win32ui::Wide(c.caption));
        break;
      default:
        break;
    }
  }
  syncTabs();
  setTextIfChanged(window_, win32ui::Wide(model_.windowCaption));
  syncing_ = false;
}

// --- notifications -----------------------------------------------------------------------

void Win32PanelView::command(Widget& w, int code) {
  // Each branch first checks the notification code, since controls also report events other than
  // clicks, such as focus changes.
  Control& c = *w.control;
  switch (c.kind) {
    case ControlKind::Button:
      if (code != BN_CLICKED) return;
      if (&c == &model_.btnClose) {
        model_.onCloseButtonClick();
        return;  // the dialog may be gone
      }
      if (&c == &model_.btnCancel) {
        model_.onCancelButtonClick();
        return;
      }
      if (&c == &model_.btnAbout) {
        if (onAbout) onAbout();
      } else if (&c == &model_.btnWebsite) {
        if (onWebsite) onWebsite();
      } else if (&c == &model_.btnSelectAll) {
        model_.onSelectAllClick();
      } else if (&c == &model_.btnSelectNone) {
        model_.onSelectNoneClick();
      } else if (&c == &model_.btnAddFolder) {
        // A cancelled picker and a picker that was never set are treated alike: the model is not
        // called.
        if (const auto folder = pickFolder ? pickFolder() : std::nullopt) model_.onAddFolder(*folder);
      } else if (&c == &model_.btnRemoveFolder) {
        model_.onRemoveFolderClick();
      }
      sync();
      return;
    case ControlKind::CheckBox:
      if (code != BN_CLICKED) return;
      // The window has not changed its own mark; the model decides, and the sync() that follows
      // shows the outcome, even a refusal.
      model_.clickCheckBox(static_cast<CheckBox&>(c));
      sync();
      return;
    case ControlKind::RadioButton:
      if (code != BN_CLICKED) return;
      model_.clickRadio(static_cast<RadioButton&>(c));
      sync();
      return;
    case ControlKind::Label:
    case ControlKind::Image:
      if (code != STN_CLICKED) return;
      if (&c == &model_.link && onLink) onLink();
      if (&c == &model_.imgBanner && onBanner) onBanner();
      return;
    case ControlKind::ListBox: {
      if (code != LBN_SELCHANGE || syncing_) return;
      // The selection is the control's own state, as a track bar's position is.
      const LRESULT selected = SendMessageW(w.hwnd, LB_GETCURSEL, 0, 0);
      auto& lb = static_cast<ListBox&>(c);
      // LB_ERR is negative and becomes -1, no selection, and so does a row beyond the model's
      // list: row 3 of three entries gives -1.
      const int index = selected >= 0 && std::size_t(selected) < lb.items.size() ? int(selected) : -1;
      if (&lb == &model_.lbFolders)
        model_.onFolderSelect(index);
      else
        lb.itemIndex = index;
      sync();
      return;
    }
    case ControlKind::SpinEdit: {
      auto& spin = static_cast<SpinEdit&>(c);
      if (code == EN_CHANGE && !syncing_) {
        // While typing, the model follows every whole number; an empty or partial text
        // keeps the last value, and leaving the field shows the value the model kept. A
        // number outside the range is said on the status line at once.
        const std::wstring text = windowText(w.hwnd);
        wchar_t* end = nullptr;
        const long long v = std::wcstoll(text.c_str(), &end, 10);
        // The text counts only if the conversion reached its end: "12" passes, while a pasted
        // "12a" stops at the a and is ignored. Empty text needs its own test, because there the
        // end is reached without a digit.
        if (!text.empty() && end && *end == L'\0') {
          if (&spin == &model_.edSeconds)
            model_.enterSeconds(v);
          else
            spin.setValue(v);
          sync();
        }
      } else if (code == EN_KILLFOCUS) {
        sync();
      }
      return;
    }
    default:
      return;
  }
}

void Win32PanelView::notify(Widget& w, const NMHDR& header) {
  Control& c = *w.control;
  if (c.kind == ControlKind::PageControl && header.code == TCN_SELCHANGE) {
    // Tab numbers count only visible sheets: with the second of three hidden, tab 1 is the third
    // sheet, hence the lookup in shownSheets_.
    const int current = TabCtrl_GetCurSel(tabs_);
    if (current >= 0 && std::size_t(current) < shownSheets_.size())
      model_.pageControl.activePage = shownSheets_[std::size_t(current)]->name;
    sync();
    return;
  }
  if (c.kind != ControlKind::CheckListBox || syncing_) return;
  auto& lb = static_cast<CheckListBox&>(c);
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // An item of -1 stands for all rows at once and has no single entry in the model.
    if (change.iItem < 0 || std::size_t(change.iItem) >= lb.checked.size() || !(change.uChanged & LVIF_STATE))
      return;
    // The state image number sits in bits 12 to 15: 0x1000 becomes 1 (clear) and 0x2000 becomes 2
    // (ticked).
    const UINT oldImage = (change.uOldState & LVIS_STATEIMAGEMASK) >> 12;
    const UINT newImage = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    // An old image of 0 means the row is just getting its box, as on insertion, which is no click.
    if (oldImage != 0 && newImage != oldImage) {
      // The check mark changed (mouse on the box or the space bar): a click on the box.
      const bool on = newImage == 2;
      // A model that already agrees with the mark gets no click, so one change is not counted
      // twice.
      if (lb.checked[std::size_t(change.iItem)] != on) {
        lb.checked[std::size_t(change.iItem)] = !on;
        model_.clickEffect(change.iItem, true);
        sync();
      }
    } else if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED) &&
               change.iItem != lb.itemIndex) {
      // The selection moved (mouse or arrow keys): a click on that entry.
      model_.clickEffect(change.iItem, false);
      sync();
    }
  } else if (header.code == NM_CLICK) {
    // Any click on an entry, also on the one already selected, asks for a new preview. The
    // entry is the selected one: a click on a half-shown row scrolls the list before the
    // button comes up, so the row under the pointer may be the next one by then.
    const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
    const int selected = ListView_GetNextItem(w.hwnd, -1, LVNI_SELECTED);
    // A click below the last row has an item of -1 and asks for nothing.
    if (click.iItem >= 0 && selected >= 0) {
      model_.clickEffect(selected, false);
      sync();
    }
  }
}

// Returns true when the message is dealt with and *result holds the answer; false leaves it to the
// default handling. Controls built directly on window_ notify that window, so its procedure has to
// pass its messages here as well.
bool Win32PanelView::containerMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_COMMAND:
      if (Widget* w = byWindow(reinterpret_cast<HWND>(lParam))) {
        // Close or Cancel may end the dialog inside this call, so neither w nor any member is used
        // after it.
        command(*w, HIWORD(wParam));
        *result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (Widget* w = header ? byWindow(header->hwndFrom) : nullptr) {
        notify(*w, *header);
        *result = 0;
        return true;
      }
      return false;
    }
    case WM_HSCROLL:
      if (Widget* w = byWindow(reinterpret_cast<HWND>(lParam));
          w && w->control->kind == ControlKind::TrackBar) {
        // The position is asked from the bar, because the message carries it only while the thumb
        // is dragged. No sync() is needed for the bar itself, which already shows it.
        if (!syncing_)
          static_cast<TrackBar*>(w->control)->setPosition(SendMessageW(w->hwnd, TBM_GETPOS, 0, 0));
        *result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == widget(model_.link.name)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, win32ui::kLinkColor);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        *result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        // The brush returned belongs to the system and must not be deleted.
        return true;
      }
      return false;
    case WM_SETCURSOR:
      // wParam is the window under the pointer. A child's default handling asks its parent first,
      // and TRUE stops it from setting its own cursor afterwards.
      if (Widget* w = byWindow(reinterpret_cast<HWND>(wParam));
          w && w->control->pointer == PointerShape::Hand) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        *result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT CALLBACK Win32PanelView::containerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before this one find no view and get the default handling. WM_NCCREATE
  // itself goes on to DefWindowProcW too, without which the creation would fail.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32PanelView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  LRESULT result = 0;
  if (self && self->containerMessage(msg, wParam, lParam, &result)) return result;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Win32PanelView::surfaceProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also marks the area as painted; without it, WM_PAINT would be sent again and
      // again.
      HDC dc = BeginPaint(hwnd, &ps);
      if (auto* surface = reinterpret_cast<Win32Surface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        surface->paint(dc, ps.rcPaint);
      else
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the surface paints every pixel
    case WM_NCDESTROY:
      // Forgets the borrowed pointer so that a late message cannot reach the surface. The object
      // itself is freed by the view.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace show
