// The configuration panel's common controls against their model, under Wine: a click on
// a control reaches the model's handler and the control then shows what the model decided;
// the effect list's check marks and selection, the spin edit's range, the tabs that are
// hidden, and a click in the list that runs the preview onto the preview window.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32MainThread.h"
#include "shells/windows/Win32Panel.h"
#include "shells/windows/Win32PanelDialog.h"
#include "transitions/TransitionEngine.h"
#include "ui/ConfigPanel.h"
#include "win32/tests/Pump.h"

namespace show {
namespace {

// Works the panel's real Windows controls with window messages and checks the model behind them,
// then reads the controls back to see that they show the model's decision. The fixture builds a
// model, a plain popup window and a view that joins them, and finds each control's window by the
// control's name. SendMessage returns after the handlers have run, so results can be checked on
// the next line; just the preview test needs a message loop. After a test changes the model
// directly, it calls sync to bring the controls up to date.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof icc,
                             ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    // Registers the tab, list, slider and spin classes, which must exist before the view creates
    // its controls.
    InitCommonControlsEx(&icc);
    window_ =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 450, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    model_.configBoxActive(PackageHeader{}, "");
    view_ = std::make_unique<Win32PanelView>(model_, window_);
    // IsWindowVisible is true only when all parents are visible too, so the window has to be
    // shown; SW_SHOWNA does it without taking the focus.
    ShowWindow(window_, SW_SHOWNA);
  }
  void TearDown() override {
    // The view goes first, while its parent window and the controls in it still exist.
    view_.reset();
    DestroyWindow(window_);
  }
  HWND w(const Control& c) const { return view_->widget(c.name); }
  // BM_CLICK runs the whole click, including the WM_COMMAND to the parent, before it returns.
  void click(const Control& c) { SendMessageW(w(c), BM_CLICK, 0, 0); }
  // Asks the control itself, not the model, so a box that was not redrawn after a refusal is
  // noticed.
  bool shownChecked(const Control& c) const { return SendMessageW(w(c), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static std::wstring text(HWND hwnd) {
    wchar_t buffer[256] = L"";
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
  }

  HWND window_ = nullptr;
  ConfigPanel model_;
  std::unique_ptr<Win32PanelView> view_;
};

TEST_F(PanelTest, CheckBoxClicksGoThroughTheModelWhichKeepsOneExitCondition) {
  // Leaves exactly one exit condition on, so the click below tries to switch off the last one.
  model_.cbExitMouseButton.checked = model_.cbExitKeyboard.checked = model_.cbExitEscape.checked = false;
  model_.cbExitMouseMove.checked = true;
  view_->sync();
  click(model_.cbExitMouseMove);
  EXPECT_TRUE(model_.cbExitMouseMove.checked) << "the last exit condition stays on";
  EXPECT_TRUE(shownChecked(model_.cbExitMouseMove)) << "the box shows the model's refusal";
  EXPECT_FALSE(model_.lblStatus.caption.empty());
  EXPECT_EQ(text(w(model_.lblStatus)), win32ui::Wide(model_.lblStatus.caption)) << "and the status line why";
  click(model_.cbExitEscape);
  click(model_.cbMute);
  EXPECT_TRUE(model_.cbExitEscape.checked);
  EXPECT_TRUE(shownChecked(model_.cbExitEscape));
  EXPECT_TRUE(model_.cbMute.checked);
  EXPECT_TRUE(shownChecked(model_.cbMute));
}

TEST_F(PanelTest, SizeRadioEnablesThePositionGroupOnlyForUnchangedSize) {
  click(model_.rbSizeNone);
  EXPECT_EQ(model_.gbSize.tag, 2);
  EXPECT_TRUE(shownChecked(model_.rbSizeNone));
  EXPECT_FALSE(shownChecked(model_.rbSizeResize)) << "one button of a group at a time";
  EXPECT_TRUE(IsWindowEnabled(w(model_.rbPosRandom)));
  click(model_.rbPosRandom);
  // The entry is taken by position, so this depends on Stretch staying second in saveValues.
  EXPECT_EQ(model_.saveValues()[1].second.integer, 3) << "Stretch: unchanged size at a random place";
  click(model_.rbSizeStretch);
  EXPECT_FALSE(IsWindowEnabled(w(model_.rbPosRandom)));
  EXPECT_FALSE(IsWindowEnabled(w(model_.gbPosition)));
}

TEST_F(PanelTest, SpinEditKeepsItsValueInRangeAndShowsItWhenLeft) {
  const struct {
    const wchar_t* typed;
    int value;
    const wchar_t* shown;
  } cases[] = {{L"75", 60, L"60"}, {L"0", 1, L"1"}, {L"12", 12, L"12"}, {L"", 12, L"12"}};
  HWND edit = w(model_.edSeconds);
  for (const auto& c : cases) {
    // Setting the text of a single-line edit notifies the parent as typing does, so the model has
    // the corrected value before the field is left.
    SetWindowTextW(edit, c.typed);
    EXPECT_EQ(model_.edSeconds.value, c.value) << "typed '" << c.typed << "'";
    // No real focus moves in this test, so the notice of leaving the field is sent by hand.
    SendMessageW(GetParent(edit), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_KILLFOCUS), LPARAM(edit));
    wchar_t text[16] = L"";
    GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(text, c.shown) << "typed '" << c.typed << "'";
  }
  SetWindowTextW(edit, L"120");
  EXPECT_NE(text(w(model_.lblStatus)).find(L"120 is taken as 60"), std::wstring::npos)
      << "the status line says what became of the number";
}

TEST_F(PanelTest, CloseKeepsAndCancelDropsTheChanges) {
  for (const Control* button : std::initializer_list<const Control*>{&model_.btnClose, &model_.btnCancel}) {
    // Each button gets a fresh model, so the first button's outcome cannot colour the second's.
    ConfigPanel model;
    model.configBoxActive(PackageHeader{}, "");
    view_ = std::make_unique<Win32PanelView>(model, window_);
    int closes = 0;
    model.onCloseMainWindow = [&] { ++closes; };
    const bool cancel = button == &model_.btnCancel;
    // The dialog manager turns Enter and Escape into IDOK and IDCANCEL, so these ids tie the keys
    // to the two buttons.
    EXPECT_EQ(GetDlgCtrlID(view_->widget(button->name)), cancel ? IDCANCEL : IDOK);
    SendMessageW(view_->widget(button->name), BM_CLICK, 0, 0);
    EXPECT_EQ(closes, 1) << button->name;
    EXPECT_EQ(model.wantsSave(), !cancel) << button->name;
    // The view refers to the model of this round and must be gone before that model is.
    view_.reset();
  }
}

TEST_F(PanelTest, TheUnclearControlsHaveTooltips) {
  HWND tooltip = nullptr;
  // A tooltip is a popup window and not a child of the panel, so it is looked for by class among
  // the thread's top-level windows. Returning FALSE ends the search at the first match.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM found) {
        wchar_t cls[64] = L"";
        GetClassNameW(hwnd, cls, 64);
        if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tooltip));
  ASSERT_NE(tooltip, nullptr);
  for (const Control* c :
       std::initializer_list<const Control*>{&model_.rbMixed, &model_.cbDesktop, &model_.edSeconds,
                                             &model_.cbPanZoom, &model_.tbPanZoomLargest}) {
    HWND control = w(*c);
    wchar_t buffer[512] = L"";
    TTTOOLINFOW tool{};
    // The shorter structure size is accepted by both the older and the newer common controls; the
    // full size is refused by the older.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tooltip finds a tool by the pair of parent window and id, here the control's own handle.
    // Both must match how the tool was added, or the text stays empty.
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = buffer;
    SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(buffer), win32ui::Wide(c->hint)) << c->name;
  }
}

TEST_F(PanelTest, EffectListChecksAndSelectionReachTheModel) {
  HWND list = w(model_.lbEffects);
  ASSERT_EQ(ListView_GetItemCount(list), 116);
  ListView_SetCheckState(list, 3, TRUE);
  EXPECT_TRUE(model_.lbEffects.checked[3]);
  EXPECT_EQ(model_.lbEffects.itemIndex, 3) << "a click on a box selects its entry";
  EXPECT_TRUE(model_.previewPending);
  // The text holds one character per checked effect, whose code is the list index plus one: index
  // 3 gives char(4).
  EXPECT_EQ(model_.effectsToText(), std::string(1, char(4)));
  // Cleared so that the next check shows that a selection alone asks for a preview.
  model_.previewPending = false;
  ListView_SetItemState(list, 40, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(model_.lbEffects.itemIndex, 40);
  EXPECT_TRUE(model_.previewPending);
  EXPECT_FALSE(model_.lbEffects.checked[40]) << "selecting does not check";
  SendMessageW(w(model_.btnSelectAll), BM_CLICK, 0, 0);
  EXPECT_EQ(model_.effectsToText().size(), 116u);
  // Index 115 is the last of the 116 entries, so the list was updated to its end.
  EXPECT_TRUE(ListView_GetCheckState(list, 115));
  SendMessageW(w(model_.btnSelectNone), BM_CLICK, 0, 0);
  EXPECT_TRUE(model_.effectsToText().empty());
  EXPECT_FALSE(ListView_GetCheckState(list, 3));
}

// The pan and zoom sliders are usable while their check box is on, a move reaches the model,
// and the largest zoom (100..150 percent) has a tick every 5.
TEST_F(PanelTest, PanAndZoomSlidersFollowTheirCheckBoxAndReachTheModel) {
  HWND largest = w(model_.tbPanZoomLargest);
  EXPECT_FALSE(IsWindowEnabled(largest));
  click(model_.cbPanZoom);
  EXPECT_TRUE(model_.cbPanZoom.checked);
  EXPECT_TRUE(IsWindowEnabled(largest));
  EXPECT_TRUE(IsWindowEnabled(w(model_.tbPanZoomSpeed)));
  EXPECT_EQ(SendMessageW(largest, TBM_GETRANGEMIN, 0, 0), 100);
  EXPECT_EQ(SendMessageW(largest, TBM_GETRANGEMAX, 0, 0), 150);
  // From 100 to 150 in steps of 5 makes 50 / 5 + 1 = 11 ticks, both ends included.
  EXPECT_EQ(SendMessageW(largest, TBM_GETNUMTICS, 0, 0), 11);
  SendMessageW(largest, TBM_SETPOS, TRUE, 140);
  // TBM_SETPOS moves the slider without telling the parent, so the message a drag would cause is
  // sent by hand.
  SendMessageW(GetParent(largest), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 140), LPARAM(largest));
  EXPECT_EQ(model_.tbPanZoomLargest.position, 140);
  const auto saved = model_.saveValues();
  EXPECT_EQ(
      std::find_if(saved.begin(), saved.end(), [](const auto& v) { return v.first == "PanZoomLargest"; })
          ->second.integer,
      140);
  click(model_.cbPanZoom);
  EXPECT_FALSE(IsWindowEnabled(largest));
}

TEST_F(PanelTest, HiddenTabsHaveNoTabAndTheFirstShownPageIsOpen) {
  model_.tsGeneral.visible = false;
  model_.prepareForConfiguration(1);  // one melody: Sound stays, its shuffle boxes go
  view_->sync();
  HWND tabs = w(model_.pageControl);
  ASSERT_EQ(TabCtrl_GetItemCount(tabs), 5);
  EXPECT_EQ(model_.pageControl.activePage, model_.tsPosition.name);
  EXPECT_TRUE(IsWindowVisible(w(model_.tsPosition)));
  EXPECT_FALSE(IsWindowVisible(w(model_.tsEffects)));
  // Looks at the control's own style bit. IsWindowVisible would be false in any case, because the
  // Sound page is not the open one.
  EXPECT_FALSE(GetWindowLongW(w(model_.cbShuffle), GWL_STYLE) & WS_VISIBLE);
  view_->showPage(model_.tsSound.name);
  // The index counts the tabs on show: with General hidden, Sound is the third.
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2);
  EXPECT_TRUE(IsWindowVisible(w(model_.cbLoop)));
  // The Sound page is open at this moment, so its tab is removed while in use.
  model_.prepareForConfiguration(0);  // no melody: no Sound tab, whatever was open
  view_->sync();
  EXPECT_EQ(TabCtrl_GetItemCount(tabs), 4);
}

TEST_F(PanelTest, AClickInTheListPreviewsThatEffectOntoThePreviewWindow) {
  Win32MainThread mainThread;
  Win32Clock clock;
  TransitionEngine engine(mainThread, clock);
  model_.attachPreview(engine, view_->previewSurface());
  model_.prepareForConfiguration(0);
  EXPECT_EQ(view_->previewSurface().bitmap(), model_.imgPT2Picture)
      << "the preview starts on the second picture";
  // The timer handler is called directly. It starts a preview only after a selection or check has
  // asked for one.
  model_.onPreviewTimer();
  EXPECT_FALSE(engine.transBusy) << "no click, no preview";
  // Index 70 is effect 71, as the effects are numbered from one.
  ListView_SetItemState(w(model_.lbEffects), 70, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  model_.onPreviewTimer();
  EXPECT_TRUE(engine.transBusy);
  // Pumps messages while the effect runs, for 400 rounds of at least 10 ms, about four seconds or
  // more, so a stuck effect cannot hang the test.
  for (int i = 0; i < 400 && engine.transBusy; ++i) pump(10);
  // The engine must be idle before the surface is compared, or the last drawing might still be
  // under way.
  engine.waitIdle();
  EXPECT_EQ(view_->previewSurface().bitmap(), model_.imgPT1Picture) << "effect 71 ended on the first picture";
  EXPECT_TRUE(model_.previewToggle);
}

TEST(ConfigOwner, TheNamedWindowOrTheDisplayPropertiesWindowOwnsThePanel) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Destroyed below after its handle is noted, which gives a well-formed number that no longer
  // names a window.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner && gone);
  const std::string goneText = std::to_string(reinterpret_cast<INT_PTR>(gone));
  DestroyWindow(gone);
  const std::string ownerText = std::to_string(reinterpret_cast<INT_PTR>(owner));
  EXPECT_EQ(configOwnerFromArgument("/c:" + ownerText), owner);
  EXPECT_EQ(configOwnerFromArgument("-C:" + ownerText), owner);
  // None of these names a live window: no number, zero, trailing letters, a destroyed window, a
  // minus sign. A bare "/c" gives null here just because no window with the caption exists yet.
  for (const std::string& arg : {std::string(), std::string("/c"), std::string("/c:"), std::string("/c:0"),
                                 std::string("/c:12x"), "/c:" + goneText, "/c:-" + ownerText})
    EXPECT_EQ(configOwnerFromArgument(arg), nullptr) << "'" << arg << "'";
  // Created after the loop on purpose, since from now on a bare "/c" finds it.
  HWND settings = CreateWindowExW(0, L"STATIC", L"Display Properties", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
  EXPECT_EQ(configOwnerFromArgument("/c"), settings) << "found by its caption";
  EXPECT_EQ(configOwnerFromArgument("/c:" + ownerText), owner) << "the named window comes first";
  // Without the /c switch the caption is not searched, even though the window is there.
  EXPECT_EQ(configOwnerFromArgument(""), nullptr) << "started on its own";
  DestroyWindow(settings);
  DestroyWindow(owner);
}

}  // namespace
}  // namespace show
