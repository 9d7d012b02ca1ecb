/*
 * Holds the state and behaviour of the configuration dialog: it lays out the controls, fills them
 * from PlayerSettings, reacts to clicks and turns the result back into named values for the
 * SettingsStore. The click functions change a control's state first and then call the matching
 * handler, which derives group tags and enabled flags from it. saveValues reads those tags instead
 * of the radio buttons, so code that sets a radio button directly has to run its handler too.
 * Effect previews are only requested by a click; onPreviewTimer starts them once the engine is
 * free.
 */
#include "ui/ConfigPanel.h"

#include <algorithm>
#include <iterator>

#include "transitions/EffectTable.h"

namespace show {
namespace {

// Short names keep the constructor's control table readable. Only the plain Control members need a
// kind; buttons, boxes, sliders and lists have classes of their own.
constexpr ControlKind P = ControlKind::Panel;
constexpr ControlKind I = ControlKind::Image;
constexpr ControlKind L = ControlKind::Label;
constexpr ControlKind T = ControlKind::TabSheet;

// Takes a corner and a size, not two corners: at(8, 64, 375, 90) reaches from 8 to 383 across and
// from 64 to 154 down.
Rect at(int x, int y, int w, int h) {
  return Rect::fromSize(x, y, w, h);
}

// Every page shows its group boxes at the same width.
constexpr int kGroupWidth = 375;
// Rows start 12 in from the left of a group box, so a width of 350 ends at 362 and stays inside
// the 375 of kGroupWidth.
constexpr int kRowWidth = 350;
constexpr int kRowHeight = 17;

// Yes/no options are stored as the integers 1 and 0.
SettingsValue flag(bool b) {
  return SettingsValue::intValue(b ? 1 : 0);
}

// Built from the same limits that edSeconds is given, so the label beside the field cannot
// disagree with what the field accepts.
std::string secondsRange() {
  return "(" + std::to_string(kMinSeconds) + " to " + std::to_string(kMaxSeconds) + ")";
}

constexpr const char* kExitKept = "One exit condition stays on, so the screen saver can always be ended.";
constexpr const char* kNoFolderOwnPictures = "No folder chosen: the show's own pictures";
constexpr const char* kNoFolderPictures = "No folder chosen: your Pictures folder";

// A folder as the list keeps it: without a trailing separator, except the root's ("/", "C:\").
std::string folderEntry(std::string path) {
  // Asked again after each removed character, because the path gets shorter: "/photos//" shrinks
  // to "/photos", while "C:\" stops at three characters with its colon in second place and "/"
  // stops at one.
  auto isRoot = [&] { return path.size() == 1 || (path.size() == 3 && path[1] == ':'); };
  while (!path.empty() && (path.back() == '/' || path.back() == '\\') && !isRoot()) path.pop_back();
  return path;
}

}  // namespace

// Each control names its parent as text, and its position counts from that parent's corner:
// imgBanner at 1, 1 with 468 by 60 leaves a border of one inside the 470 by 62 of PanelWebBanner.
// Members are initialized in the order the class declares them, whatever the order here, so an
// initializer must not rely on a member declared later.
ConfigPanel::ConfigPanel()
    : cfgBox(P, "CfgBox", "", at(0, 0, 505, kBannerStripHeight + kControlsHeight)),
      bannerPlaceHolderPanel(P, "BannerPlaceHolderPanel", "CfgBox", at(0, 0, 505, kBannerStripHeight)),
      panelWebBanner(P, "PanelWebBanner", "BannerPlaceHolderPanel", at(18, 5, 470, 62)),
      imgBanner(I, "imgBanner", "PanelWebBanner", at(1, 1, 468, 60)),
      configControlsPanel(P, "ConfigControlsPanel", "CfgBox",
                          at(0, kBannerStripHeight, 505, kControlsHeight)),
      // Six tabs of 64 fit the page control's width side by side.
      pageControl("PageControl", "ConfigControlsPanel", at(10, 7, 399, 281), 64, 20),
      link(L, "Link", "ConfigControlsPanel", at(12, 292, 227, 13),
           "This screen saver was created with Pavonetrix"),
      btnAbout("btnAbout", "ConfigControlsPanel", at(418, 28, 75, 25), "About..."),
      btnWebsite("btnWebsite", "ConfigControlsPanel", at(418, 60, 75, 25), "Website..."),
      // Enter presses Close, which keeps the changes; Escape presses Cancel, which drops them.
      btnClose("btnClose", "ConfigControlsPanel", at(418, 232, 75, 25), "Close", true, false),
      btnCancel("btnCancel", "ConfigControlsPanel", at(418, 263, 75, 25), "Cancel", false, true),
      lblStatus(L, "lblStatus", "ConfigControlsPanel", at(12, 311, 481, 13)),

      tsGeneral(T, "tsGeneral", "PageControl", at(4, 24, 391, 253), "General"),
      groupBox3("GroupBox3", "tsGeneral", at(8, 8, kGroupWidth, 57), "Image Duration"),
      label12(L, "Label12", "GroupBox3", at(12, 26, 120, 13), "&Display each image for"),
      edSeconds("edSeconds", "GroupBox3", at(140, 22, 49, 21), kMinSeconds, kMaxSeconds, 5),
      label13(L, "Label13", "GroupBox3", at(196, 26, 44, 13), "seconds"),
      lblSecondsRange(L, "lblSecondsRange", "GroupBox3", at(244, 26, 100, 13), secondsRange()),
      gbOrder("gbOrder", "tsGeneral", at(8, 72, kGroupWidth, 90), "Item Order"),
      rbSequential("rbSequential", "gbOrder", at(12, 20, kRowWidth, kRowHeight), "&Sequential"),
      rbRandom("rbRandom", "gbOrder", at(12, 42, kRowWidth, kRowHeight), "&Random"),
      rbMixed("rbMixed", "gbOrder", at(12, 64, kRowWidth, kRowHeight), "&Mixed"),
      groupBox2("GroupBox2", "tsGeneral", at(8, 170, kGroupWidth, 49), "Startup"),
      cbDesktop("cbDesktop", "GroupBox2", at(12, 20, kRowWidth, kRowHeight),
                "S&tart image painting on Desktop"),

      tsPosition(T, "tsPosition", "PageControl", at(4, 24, 391, 253), "Position"),
      gbSize("gbSize", "tsPosition", at(8, 8, kGroupWidth, 90), "Item Size"),
      rbSizeResize("rbSizeResize", "gbSize", at(12, 20, kRowWidth, kRowHeight),
                   "&Resize to fit screen (maintain aspect ratio)", true),
      rbSizeStretch("rbSizeStretch", "gbSize", at(12, 42, kRowWidth, kRowHeight), "&Stretch to fit screen"),
      rbSizeNone("rbSizeNone", "gbSize", at(12, 64, kRowWidth, kRowHeight), "&Do not change size"),
      gbPosition("gbPosition", "tsPosition", at(8, 106, kGroupWidth, 68), "Item Position"),
      rbPosCenter("rbPosCenter", "gbPosition", at(12, 20, kRowWidth, kRowHeight), "&Center", true),
      rbPosRandom("rbPosRandom", "gbPosition", at(12, 42, kRowWidth, kRowHeight), "R&andom position"),

      tsEffects(T, "tsEffects", "PageControl", at(4, 24, 391, 253), "Effects"),
      groupBox9("GroupBox9", "tsEffects", at(8, 8, kGroupWidth, 160), "Selection"),
      lbEffects("lbEffects", "GroupBox9", at(12, 18, 209, 105), 16),
      btnSelectAll("btnSelectAll", "GroupBox9", at(12, 128, 75, 23), "Select All"),
      btnSelectNone("btnSelectNone", "GroupBox9", at(92, 128, 75, 23), "Select None"),
      panel3(P, "Panel3", "GroupBox9", at(236, 18, kSampleWidth + 2, kSampleHeight + 2)),
      imgPreviewTrans(I, "ImgPreviewTrans", "Panel3", at(1, 1, kSampleWidth, kSampleHeight)),
      imgPT1(I, "ImgPT1", "GroupBox9", at(236, 18, kSampleWidth, kSampleHeight)),
      imgPT2(I, "ImgPT2", "GroupBox9", at(236, 18, kSampleWidth, kSampleHeight)),
      groupBox6("GroupBox6", "tsEffects", at(8, 174, kGroupWidth, 66), "Speed"),
      label16(L, "Label16", "GroupBox6", at(12, 30, 40, 13), "Smooth"),
      tbEffectSpeed("tbEffectSpeed", "GroupBox6", at(60, 20, 250, 33), kMinEffectSpeed, kMaxEffectSpeed, 4,
                    1),
      label26(L, "Label26", "GroupBox6", at(320, 30, 40, 13), "Fast"),

      tsSound(T, "tsSound", "PageControl", at(4, 24, 391, 253), "Sound"),
      groupBox10("GroupBox10", "tsSound", at(8, 8, kGroupWidth, 49), "General"),
      cbMute("cbMute", "GroupBox10", at(12, 20, kRowWidth, kRowHeight), "&Mute sounds"),
      groupBox1("GroupBox1", "tsSound", at(8, 64, kGroupWidth, 90), "Playlist"),
      cbLoop("cbLoop", "GroupBox1", at(12, 20, kRowWidth, kRowHeight), "&Repeat playlist", true),
      cbShuffle("cbShuffle", "GroupBox1", at(12, 42, kRowWidth, kRowHeight), "&Shuffle playlist item order"),
      cbPlayOneRandom("cbPlayOneRandom", "GroupBox1", at(12, 64, kRowWidth, kRowHeight),
                      "S&elect and play just one random playlist item"),

      tsBehavior(T, "tsBehavior", "PageControl", at(4, 24, 391, 253), "Behavior"),
      groupBox12("GroupBox12", "tsBehavior", at(8, 8, kGroupWidth, 112), "Exit Conditions"),
      cbExitMouseMove("cbExitMouseMove", "GroupBox12", at(12, 20, kRowWidth, kRowHeight), "&Mouse Move",
                      true),
      cbExitMouseButton("cbExitMouseButton", "GroupBox12", at(12, 42, kRowWidth, kRowHeight),
                        "Mouse &Button Click", true),
      cbExitKeyboard("cbExitKeyboard", "GroupBox12", at(12, 64, kRowWidth, kRowHeight), "&Keyboard Button",
                     true),
      cbExitEscape("cbExitEscape", "GroupBox12", at(12, 86, kRowWidth, kRowHeight), "&ESC Button"),
      gbFill("gbFill", "tsPosition", at(8, 182, kGroupWidth, 46), "Around the Item"),
      cbBlurredFill("cbBlurredFill", "gbFill", at(12, 20, kRowWidth, kRowHeight),
                    "Fill with a &blurred copy of the item"),
      gbPanZoom("gbPanZoom", "tsBehavior", at(8, 128, kGroupWidth, 116), "Pan and Zoom"),
      cbPanZoom("cbPanZoom", "gbPanZoom", at(12, 20, kRowWidth, kRowHeight),
                "Move &pictures slowly while they show"),
      lblPanZoomLargest(L, "lblPanZoomLargest", "gbPanZoom", at(12, 52, 70, 13), "Largest &zoom"),
      lblPanZoomLargestLow(L, "lblPanZoomLargestLow", "gbPanZoom", at(86, 52, 36, 13), "100 %"),
      tbPanZoomLargest("tbPanZoomLargest", "gbPanZoom", at(122, 42, 196, 33), kMinPanZoomLargest,
                       kMaxPanZoomLargest, 125, 5),
      lblPanZoomLargestHigh(L, "lblPanZoomLargestHigh", "gbPanZoom", at(322, 52, 40, 13), "150 %"),
      lblPanZoomSpeed(L, "lblPanZoomSpeed", "gbPanZoom", at(12, 86, 70, 13), "Spee&d"),
      lblPanZoomSpeedLow(L, "lblPanZoomSpeedLow", "gbPanZoom", at(86, 86, 36, 13), "Slow"),
      tbPanZoomSpeed("tbPanZoomSpeed", "gbPanZoom", at(122, 76, 196, 33), kMinPanZoomSpeed, kMaxPanZoomSpeed,
                     5, 1),
      lblPanZoomSpeedHigh(L, "lblPanZoomSpeedHigh", "gbPanZoom", at(322, 86, 40, 13), "Fast"),

      tsFolders(T, "tsFolders", "PageControl", at(4, 24, 391, 253), "Folders"),
      gbFolders("gbFolders", "tsFolders", at(8, 8, kGroupWidth, 150), "Followed Folders"),
      lbFolders("lbFolders", "gbFolders", at(12, 20, 270, 69)),
      btnAddFolder("btnAddFolder", "gbFolders", at(290, 20, 75, 23), "&Add..."),
      btnRemoveFolder("btnRemoveFolder", "gbFolders", at(290, 49, 75, 23), "&Remove"),
      lblNoFolder(L, "lblNoFolder", "gbFolders", at(12, 93, kRowWidth, 13), kNoFolderOwnPictures),
      cbSubfolders("cbSubfolders", "gbFolders", at(12, 110, kRowWidth, kRowHeight), "Include &sub-folders",
                   true),
      cbFolderJoin("cbFolderJoin", "gbFolders", at(12, 128, kRowWidth, kRowHeight),
                   "&Keep the show's own pictures too"),
      gbFolderOrder("gbFolderOrder", "tsFolders", at(8, 164, kGroupWidth, 84), "Photo Order"),
      cbByDateTaken("cbByDateTaken", "gbFolderOrder", at(12, 20, kRowWidth, kRowHeight),
                    "In order of the &date taken"),
      cbRecentFirst("cbRecentFirst", "gbFolderOrder", at(12, 40, kRowWidth, kRowHeight),
                    "Show recent photos more &often"),
      lblRecentDays(L, "lblRecentDays", "gbFolderOrder", at(30, 62, 88, 13), "taken in the &last"),
      seRecentDays("seRecentDays", "gbFolderOrder", at(122, 58, 55, 21), kMinRecentDays, kMaxRecentDays, 30),
      lblRecentDaysUnit(L, "lblRecentDaysUnit", "gbFolderOrder", at(184, 62, 30, 13), "days") {
  cfgBox.visible = false;
  pageControl.activePage = tsGeneral.name;
  // Matches the designed choice, rbSizeResize: a position can be picked only for items kept at
  // their own size. onSizeModeClick keeps this rule from here on.
  gbPosition.enabled = false;
  rbPosCenter.enabled = false;
  rbPosRandom.enabled = false;
  // Both sample images lie on the same spot as panel3, so they are hidden to leave the preview in
  // view.
  imgPT1.visible = false;
  imgPT2.visible = false;
  link.pointer = PointerShape::Hand;
  edSeconds.hint = "Each image shows for " + std::to_string(kMinSeconds) + " to " +
                   std::to_string(kMaxSeconds) + " seconds; an item with a time of its own keeps it.";
  rbSequential.hint = "The items in their order, then again from the first.";
  rbRandom.hint = "Any item each time, so one may come again before all were shown.";
  rbMixed.hint = "Every item once in a shuffled order, then a new shuffle.";
  cbDesktop.hint =
      "The show starts from a picture of your desktop and changes to the first item with an effect.";
  tbPanZoomLargest.tickFrequency = 5;
  cbPanZoom.hint =
      "A fitted or stretched picture pans and zooms slowly while it shows, keeping the faces in it in view. "
      "Clips and pictures at their own size stay still.";
  tbPanZoomLargest.hint =
      "The most a moving picture is magnified, in percent: at 125 the screen shows four fifths of its width. "
      "A small picture zooms less, so it never turns blurry.";
  tbPanZoomSpeed.hint = "How far a moving picture travels in the time it shows.";
  // Brings the zoom and speed controls in line with the box as it was built, before any settings
  // are loaded.
  onPanZoomClick();
  lbFolders.hint =
      "The folders whose pictures and clips the show plays, as they are on the disk at each start.";
  cbSubfolders.hint = "The folders inside the chosen ones too (hidden folders never).";
  cbFolderJoin.hint =
      "The show's own pictures play among the photos of the folders; without it, the photos replace them.";
  cbByDateTaken.hint =
      "With the sequential order (General), the photos go by the date they were taken instead of by their "
      "names.";
  cbRecentFirst.hint =
      "Photos taken in the last days come twice in each round (the date in the photo, else the file's date).";
  seRecentDays.hint =
      "From " + std::to_string(kMinRecentDays) + " to " + std::to_string(kMaxRecentDays) + " days.";
  // With the list still empty this disables Remove and shows the no-folder label.
  updateFolderControls();
  for (CheckBox* box : {&cbExitMouseMove, &cbExitMouseButton, &cbExitKeyboard, &cbExitEscape})
    box->hint = "What ends the screen saver. One of these always stays on.";
  // The names come from the engine's table, so the list and the dispatcher never differ.
  for (const EffectInfo& e : namedEffects()) lbEffects.items.emplace_back(e.name);
  // checked runs parallel to items and must have the same length: clickEffect and textToEffects
  // check an index against items and then use it in checked.
  lbEffects.checked.assign(lbEffects.items.size(), false);
  imgPT1Picture = samplePicture1();
  imgPT2Picture = samplePicture2();
}

// The pointers lead into this object, so they are good only while the panel lives at the same
// address. Parents stand before their children. A new control has to be added here as well as in
// the constructor, or find will not see it.
std::vector<Control*> ConfigPanel::controls() {
  return {&cfgBox,
          &bannerPlaceHolderPanel,
          &panelWebBanner,
          &imgBanner,
          &configControlsPanel,
          &pageControl,
          &link,
          &btnAbout,
          &btnWebsite,
          &btnClose,
          &btnCancel,
          &lblStatus,
          &tsGeneral,
          &groupBox3,
          &label12,
          &edSeconds,
          &label13,
          &lblSecondsRange,
          &gbOrder,
          &rbSequential,
          &rbRandom,
          &rbMixed,
          &groupBox2,
          &cbDesktop,
          &tsPosition,
          &gbSize,
          &rbSizeResize,
          &rbSizeStretch,
          &rbSizeNone,
          &gbPosition,
          &rbPosCenter,
          &rbPosRandom,
          &tsEffects,
          &groupBox9,
          &lbEffects,
          &btnSelectAll,
          &btnSelectNone,
          &panel3,
          &imgPreviewTrans,
          &imgPT1,
          &imgPT2,
          &groupBox6,
          &label16,
          &tbEffectSpeed,
          &label26,
          &tsSound,
          &groupBox10,
          &cbMute,
          &groupBox1,
          &cbLoop,
          &cbShuffle,
          &cbPlayOneRandom,
          &tsBehavior,
          &groupBox12,
          &cbExitMouseMove,
          &cbExitMouseButton,
          &cbExitKeyboard,
          &cbExitEscape,
          &gbFill,
          &cbBlurredFill,
          &gbPanZoom,
          &cbPanZoom,
          &lblPanZoomLargest,
          &lblPanZoomLargestLow,
          &tbPanZoomLargest,
          &lblPanZoomLargestHigh,
          &lblPanZoomSpeed,
          &lblPanZoomSpeedLow,
          &tbPanZoomSpeed,
          &lblPanZoomSpeedHigh,
          &tsFolders,
          &gbFolders,
          &lbFolders,
          &btnAddFolder,
          &btnRemoveFolder,
          &lblNoFolder,
          &cbSubfolders,
          &cbFolderJoin,
          &gbFolderOrder,
          &cbByDateTaken,
          &cbRecentFirst,
          &lblRecentDays,
          &seRecentDays,
          &lblRecentDaysUnit};
}

// Compares the name given in the constructor exactly, including case: "ImgPT1" is found, "imgPT1"
// is not. An unknown name gives null, so the caller has to check.
Control* ConfigPanel::find(const std::string& name) {
  for (Control* c : controls())
    if (c->name == name) return c;
  return nullptr;
}

// Sets the controls and then calls the click handlers directly, because changing checked alone
// updates neither the group tags nor the enabled flags. Going through clickCheckBox instead would
// toggle the boxes, not set them.
void ConfigPanel::fillFromSettings(const PlayerSettings& s) {
  edSeconds.setValue(s.Seconds);

  // Values other than 1 and 2 fall back to sequential. A stored 7 therefore ticks rbSequential,
  // gives tag 0 and is saved as 0.
  rbSequential.checked = s.DisplayOrder != 1 && s.DisplayOrder != 2;
  rbRandom.checked = s.DisplayOrder == 1;
  rbMixed.checked = s.DisplayOrder == 2;
  onOrderClick();

  cbDesktop.checked = s.DesktopStart;

  // One number holds both size and position: 0 is resize, 1 is stretch, 2 is own size centered and
  // 3 is own size at a random position. Another value, such as 9, counts as own size and leaves
  // the position buttons as they were.
  rbSizeResize.checked = s.Stretch == 0;
  rbSizeStretch.checked = s.Stretch == 1;
  rbSizeNone.checked = s.Stretch != 0 && s.Stretch != 1;
  if (s.Stretch == 2 || s.Stretch == 3) {
    rbPosCenter.checked = s.Stretch == 2;
    rbPosRandom.checked = s.Stretch == 3;
  }
  // Both handlers run, since saveValues joins the size tag and the position tag into one number
  // again.
  onSizeModeClick();
  onPositionClick();

  tbEffectSpeed.setPosition(s.EffectSpeed);
  textToEffects(s.Effect);

  cbLoop.checked = s.Loop;
  cbShuffle.checked = s.ShuffleMelody;
  cbMute.checked = s.Mute;
  cbPlayOneRandom.checked = s.PlayOneRandom;
  cbExitMouseMove.checked = s.ExitMouseMove;
  cbExitMouseButton.checked = s.ExitMouseButton;
  cbExitKeyboard.checked = s.ExitKeyboard;
  cbExitEscape.checked = s.ExitESC;
  // Options from an older panel or a hand-edited file may have every exit condition off;
  // the show then ends on Escape, and the panel shows it so.
  if (!s.ExitMouseMove && !s.ExitMouseButton && !s.ExitKeyboard && !s.ExitESC) cbExitEscape.checked = true;
  cbBlurredFill.checked = s.BlurredFill;
  cbPanZoom.checked = s.PanZoom;
  tbPanZoomLargest.setPosition(s.PanZoomLargest);
  tbPanZoomSpeed.setPosition(s.PanZoomSpeed);
  // Has to follow the assignment to cbPanZoom, whose state decides whether the sliders and their
  // labels are enabled.
  onPanZoomClick();

  // The stored list is outside input: blank lines and repeats are dropped, a line ending of
  // another system is not part of the path.
  lbFolders.items.clear();
  // The old selection pointed into the list just cleared.
  lbFolders.itemIndex = -1;
  std::size_t start = 0;
  // The comparison includes the end of the text, where substr still gives an empty line that is
  // then dropped. For "a", a line break and "b" (size 3) the lines start at 0 and 2; the next
  // start is 4 and ends the loop. An empty text takes one turn and adds nothing.
  while (start <= s.Folders.size()) {
    std::size_t end = s.Folders.find('\n', start);
    if (end == std::string::npos) end = s.Folders.size();
    std::string line = s.Folders.substr(start, end - start);
    // Removed before folderEntry runs, because a carriage return at the end would hide the
    // separator that folderEntry is to trim.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = folderEntry(std::move(line));
    // Compared after trimming, so "/photos" and "/photos/" count as one folder. The comparison is
    // exact: two spellings that differ in case are both kept.
    if (!line.empty() &&
        std::find(lbFolders.items.begin(), lbFolders.items.end(), line) == lbFolders.items.end())
      lbFolders.items.push_back(std::move(line));
    start = end + 1;
  }
  cbSubfolders.checked = s.FolderSubfolders;
  cbFolderJoin.checked = s.FolderJoin;
  cbByDateTaken.checked = s.ByDateTaken;
  cbRecentFirst.checked = s.RecentFirst;
  seRecentDays.setValue(s.RecentDays);
  // No control shows this text. It is kept only so that saveValues can write it back unchanged
  // instead of losing it.
  excludedFolders_ = s.ExcludedFolders;
  // Runs last because it depends on the new folder list, its selection and cbRecentFirst.
  updateFolderControls();
}

// A hidden tab is only out of sight: its controls keep the values from fillFromSettings, and
// saveValues still writes them.
void ConfigPanel::applyPackage(const PackageHeader& h, const std::string& title, const std::string& website) {
  windowCaption = title;
  btnWebsite.visible = !website.empty();
  tsGeneral.visible = !h.HideGeneralTab;
  tsPosition.visible = !h.HidePositionTab;
  tsEffects.visible = !h.HideEffectsTab;
  tsSound.visible = !h.HideSoundTab;
  tsBehavior.visible = !h.HideBehaviorTab;
  // Our photo show follows the user's Pictures folder until folders are chosen here.
  lblNoFolder.caption = followsUserPhotos(h) ? kNoFolderPictures : kNoFolderOwnPictures;
}

// The names here are the keys of the stored settings, so renaming one loses what was saved under
// the old name. A new option needs an entry here and its counterpart in fillFromSettings.
std::vector<std::pair<std::string, SettingsValue>> ConfigPanel::saveValues() const {
  // The position counts only for items at their own size: size tag 2 with position tag 1 gives 3,
  // while size tag 1 gives 1 whatever the position tag says.
  const int stretch = gbSize.tag == 2 ? 2 + gbPosition.tag : gbSize.tag;
  std::string folders;
  // The line break goes between folders, not after the last one, and an empty list gives an empty
  // text. onAddFolder refuses names with a line break, which would be read back here as two
  // folders.
  for (const std::string& folder : lbFolders.items) folders += (folders.empty() ? "" : "\n") + folder;
  return {
      {"Seconds", SettingsValue::intValue(edSeconds.value)},
      {"Stretch", SettingsValue::intValue(stretch)},
      {"DisplayOrder", SettingsValue::intValue(gbOrder.tag)},
      {"DesktopStart", flag(cbDesktop.checked)},
      {"Loop", flag(cbLoop.checked)},
      {"Mute", flag(cbMute.checked)},
      {"ShuffleMelody", flag(cbShuffle.checked)},
      {"Effect", SettingsValue::stringValue(effectsToText())},
      {"EffectSpeed", SettingsValue::intValue(tbEffectSpeed.position)},
      {"PlayOneRandom", flag(cbPlayOneRandom.checked)},
      {"ExitMouseMove", flag(cbExitMouseMove.checked)},
      {"ExitMouseButton", flag(cbExitMouseButton.checked)},
      {"ExitKeyboard", flag(cbExitKeyboard.checked)},
      {"ExitESC", flag(cbExitEscape.checked)},
      {"BlurredFill", flag(cbBlurredFill.checked)},
      {"PanZoom", flag(cbPanZoom.checked)},
      {"PanZoomLargest", SettingsValue::intValue(tbPanZoomLargest.position)},
      {"PanZoomSpeed", SettingsValue::intValue(tbPanZoomSpeed.position)},
      {"Folders", SettingsValue::stringValue(folders)},
      {"FolderSubfolders", flag(cbSubfolders.checked)},
      {"FolderJoin", flag(cbFolderJoin.checked)},
      {"ByDateTaken", flag(cbByDateTaken.checked)},
      {"RecentFirst", flag(cbRecentFirst.checked)},
      {"RecentDays", SettingsValue::intValue(seRecentDays.value)},
      {"ExcludedFolders", SettingsValue::stringValue(excludedFolders_)},
  };
}

// Writes the values as the controls stand and returns the store's status. It does not look at
// cancelled_, so the caller decides whether to save after Cancel.
Status ConfigPanel::save(SettingsStore& store, const std::string& title) const {
  SettingsValues values;
  for (auto& [name, value] : saveValues()) values[name] = value;
  return store.write(title, values);
}

// Each byte is the one-based number of an effect in the list: bytes 1 and 3 tick the first and
// third entries. The ticks are cleared first, so an empty text leaves none.
void ConfigPanel::textToEffects(const std::string& text) {
  lbEffects.checked.assign(lbEffects.items.size(), false);
  // The stored text is outside input: a byte that names no effect is skipped rather than
  // indexing past the list.
  for (char c : text) {
    // char may be signed. Without the cast a byte of 200 could become -56 and be skipped even in a
    // list long enough to hold it.
    const int id = static_cast<unsigned char>(c);
    if (id >= 1 && id <= static_cast<int>(lbEffects.items.size()))
      lbEffects.checked[std::size_t(id - 1)] = true;
  }
}

// The reverse of textToEffects, written in list order: bytes 3, 1, 3 read in come back as 1, 3.
// One byte holds numbers up to 255, which limits how long the list may grow.
std::string ConfigPanel::effectsToText() const {
  std::string text;
  for (std::size_t i = 0; i < lbEffects.checked.size(); ++i)
    if (lbEffects.checked[i]) text.push_back(static_cast<char>(i + 1));
  return text;
}

// Chooses between the layout with a banner strip and the one without. Without a banner the
// controls move up to the top, and the dialog becomes shorter by kBannerStripHeight.
void ConfigPanel::configBoxActive(const PackageHeader& header, const std::string& bannerlink) {
  panelWebBanner.visible = true;
  panel3.visible = true;
  if (header.BannerSize > 0) {
    bannerPlaceHolderPanel.visible = true;
    configControlsPanel.bounds = Rect::fromSize(0, kBannerStripHeight, 505, kControlsHeight);
    // The hand shows only when a click has something to open.
    if (!bannerlink.empty()) imgBanner.pointer = PointerShape::Hand;
  } else {
    bannerPlaceHolderPanel.visible = false;
    configControlsPanel.bounds = Rect::fromSize(0, 0, 505, kControlsHeight);
  }
  // Taken from the bottom edge set just above, so the box ends where the controls end in both
  // layouts. dialogSize reads its result from here.
  cfgBox.bounds = Rect::fromSize(0, 0, 505, configControlsPanel.bounds.bottom);
  configControlsPanel.visible = true;
}

void ConfigPanel::prepareForConfiguration(int melodyCount) {
  // The preview surface is optional. It starts with the second sample because onPreviewTimer
  // changes to the first one while previewToggle is false.
  if (surface_) {
    Bitmap32& preview = surface_->bitmap();
    preview.assign(imgPT2Picture);
    surface_->flush(Rect::fromSize(0, 0, preview.width(), preview.height()));
  }
  tmrPreviewTrans.enabled = true;
  tsSound.visible = melodyCount > 0;
  // With a single melody there is nothing to shuffle or to pick from. The two boxes are only
  // hidden, so their values are still saved.
  if (melodyCount == 1) {
    cbShuffle.visible = false;
    cbPlayOneRandom.visible = false;
    // Closes the space they leave. cbLoop ends at 37 inside the group (20 + 17), so a group with
    // its top at 64 now ends at 64 + 37 + 10 = 111 instead of 154.
    groupBox1.bounds.bottom = groupBox1.bounds.top + cbLoop.bounds.bottom + 10;
  }
}

// Ask after configBoxActive: until then the box has the constructor's height, which includes the
// banner strip.
WindowSize ConfigPanel::dialogSize() const {
  return {cfgBox.bounds.width(), cfgBox.bounds.height()};
}

// Turns the checked button into the tag that saveValues reads and enables the position group for
// own-size items only. Disabling leaves the position buttons' ticks alone, so the choice is back
// when own size is picked again.
void ConfigPanel::onSizeModeClick() {
  const bool unchanged = rbSizeNone.checked;
  gbPosition.enabled = unchanged;
  rbPosCenter.enabled = unchanged;
  rbPosRandom.enabled = unchanged;
  if (rbSizeResize.checked)
    gbSize.tag = 0;
  else if (rbSizeStretch.checked)
    gbSize.tag = 1;
  else if (rbSizeNone.checked)
    gbSize.tag = 2;
}

// The tag is added to 2 in saveValues, so it has to stay 0 for centered and 1 for random.
void ConfigPanel::onPositionClick() {
  if (rbPosCenter.checked)
    gbPosition.tag = 0;
  else if (rbPosRandom.checked)
    gbPosition.tag = 1;
}

// The tags are the stored DisplayOrder values themselves, the same numbers that fillFromSettings
// compares with.
void ConfigPanel::onOrderClick() {
  if (rbSequential.checked)
    gbOrder.tag = 0;
  else if (rbRandom.checked)
    gbOrder.tag = 1;
  else if (rbMixed.checked)
    gbOrder.tag = 2;
}

// Changes the ticks only; the selected row stays and no preview is requested.
void ConfigPanel::onSelectAllClick() {
  clearStatus();
  lbEffects.checked.assign(lbEffects.items.size(), true);
}

void ConfigPanel::onSelectNoneClick() {
  clearStatus();
  lbEffects.checked.assign(lbEffects.items.size(), false);
}

// Asks a running preview to stop and leaves a request for the timer. Without the abort the new
// choice would wait for the old transition to finish, since onPreviewTimer does nothing while the
// engine is busy.
void ConfigPanel::onEffectsListClick() {
  if (engine_) engine_->transAbort = true;
  previewPending = true;
}

void ConfigPanel::onPreviewTimer() {
  if (!engine_ || !surface_) return;
  // Returning here leaves previewPending set, so a request made while the engine is busy is served
  // on a later tick. Several clicks before that tick lead to one preview, of the row selected by
  // then.
  if (engine_->transBusy || !previewPending || lbEffects.itemIndex < 0) return;
  // Cleared before the transition starts, so a click that arrives while it runs can set it again
  // and is not lost.
  previewPending = false;
  // Rows count from 0 and effects from 1, as in textToEffects: row 0 plays effect 1.
  engine_->runTransition(*surface_, previewToggle ? imgPT2Picture : imgPT1Picture, lbEffects.itemIndex + 1,
                         kPreviewFrameTime, kPreviewStepCount, false);
  // The next preview uses the other sample; changing to the picture already shown would make the
  // effect invisible.
  previewToggle = !previewToggle;
}

// Compares addresses, not names, so the box passed in must be the panel's own member and not a
// copy.
bool ConfigPanel::isExitBox(const CheckBox& box) const {
  return &box == &cbExitMouseMove || &box == &cbExitMouseButton || &box == &cbExitKeyboard ||
         &box == &cbExitEscape;
}

// Serves all four exit boxes, not just the keyboard one. It expects sender to be toggled already:
// if that left all four off, sender is ticked again. With only Escape on, clicking Escape
// therefore changes nothing but the status line.
void ConfigPanel::onExitKeyboardClick(CheckBox& sender) {
  if (!cbExitMouseMove.checked && !cbExitMouseButton.checked && !cbExitKeyboard.checked &&
      !cbExitEscape.checked) {
    sender.checked = true;
    setStatus(kExitKept);
  }
}

// The sliders keep their positions while disabled, so saveValues stores them and they return when
// the box is ticked again.
void ConfigPanel::onPanZoomClick() {
  for (Control* c : std::initializer_list<Control*>{
           &lblPanZoomLargest, &lblPanZoomLargestLow, &tbPanZoomLargest, &lblPanZoomLargestHigh,
           &lblPanZoomSpeed, &lblPanZoomSpeedLow, &tbPanZoomSpeed, &lblPanZoomSpeedHigh})
    c->enabled = cbPanZoom.checked;
}

void ConfigPanel::onAddFolder(const std::string& path) {
  clearStatus();
  // Trimmed the same way as the stored list, so that the search for a duplicate below compares
  // like with like.
  const std::string folder = folderEntry(path);
  if (folder.empty()) return;
  // The list is stored one folder a line.
  if (folder.find_first_of("\r\n") != std::string::npos) {
    setStatus("A folder whose name holds a line break cannot be followed.");
    return;
  }
  auto it = std::find(lbFolders.items.begin(), lbFolders.items.end(), folder);
  if (it == lbFolders.items.end()) {
    lbFolders.items.push_back(folder);
    // push_back may move the items and make the old iterator invalid, so it is taken anew.
    it = std::prev(lbFolders.items.end());
  } else {
    setStatus("That folder is in the list already.");
  }
  // New or already listed, the folder ends up selected, so Remove acts on it at once.
  lbFolders.itemIndex = static_cast<int>(it - lbFolders.items.begin());
  updateFolderControls();
}

void ConfigPanel::onRemoveFolderClick() {
  clearStatus();
  const int count = static_cast<int>(lbFolders.items.size());
  // An index of -1 means no selection; nothing is removed then.
  if (lbFolders.itemIndex < 0 || lbFolders.itemIndex >= count) return;
  lbFolders.items.erase(lbFolders.items.begin() + lbFolders.itemIndex);
  // After the removal the last index is count - 2. With three folders, removing index 2 selects 1,
  // and removing index 0 keeps 0, now the folder that followed. Removing the only folder gives -1,
  // no selection.
  lbFolders.itemIndex = std::min(lbFolders.itemIndex, count - 2);
  updateFolderControls();
}

void ConfigPanel::onFolderSelect(int index) {
  clearStatus();
  // An index outside the list clears the selection, so itemIndex is either -1 or a real row.
  lbFolders.itemIndex = index >= 0 && index < static_cast<int>(lbFolders.items.size()) ? index : -1;
  updateFolderControls();
}

void ConfigPanel::onRecentFirstClick() {
  updateFolderControls();
}

// Derives the dependent state from the list, the selection and cbRecentFirst, so it has to run
// after a change to one of them. It can be called at any time, as it changes none of the three.
void ConfigPanel::updateFolderControls() {
  btnRemoveFolder.enabled =
      lbFolders.itemIndex >= 0 && lbFolders.itemIndex < static_cast<int>(lbFolders.items.size());
  lblNoFolder.visible = lbFolders.items.empty();
  for (Control* c : std::initializer_list<Control*>{&lblRecentDays, &seRecentDays, &lblRecentDaysUnit})
    c->enabled = cbRecentFirst.checked;
}

// Only asks for the window to be closed; saving is left to whoever handles that.
void ConfigPanel::onCloseButtonClick() {
  if (onCloseMainWindow) onCloseMainWindow();
}

void ConfigPanel::onCancelButtonClick() {
  // Set before the callback, so that the code closing the window can already tell Cancel from
  // Close.
  cancelled_ = true;
  if (onCloseMainWindow) onCloseMainWindow();
}

void ConfigPanel::setIdleStatus(std::string text) {
  // Compared before idleStatus_ is replaced, since the label still shows the old text. Only then
  // is the line refreshed; a message about a user's action stays until something clears it.
  const bool showingIdle = lblStatus.caption == idleStatus_;
  idleStatus_ = std::move(text);
  if (showingIdle) clearStatus();
}

void ConfigPanel::clickRadio(RadioButton& button) {
  // A disabled button ignores the click and leaves the status line alone too.
  if (!button.enabled) return;
  clearStatus();
  // Starts as three nulls because the position group has only two buttons; the loop below skips
  // the empty place.
  RadioButton* group[3] = {};
  if (button.parent == gbOrder.name) {
    group[0] = &rbSequential, group[1] = &rbRandom, group[2] = &rbMixed;
  } else if (button.parent == gbSize.name) {
    group[0] = &rbSizeResize, group[1] = &rbSizeStretch, group[2] = &rbSizeNone;
  } else {
    group[0] = &rbPosCenter, group[1] = &rbPosRandom;
  }
  // Ticks the clicked button and clears the others, so exactly one of the group is on when the
  // handler looks.
  for (RadioButton* b : group)
    if (b) b->checked = b == &button;
  if (button.parent == gbOrder.name)
    onOrderClick();
  else if (button.parent == gbSize.name)
    onSizeModeClick();
  else
    onPositionClick();
}

void ConfigPanel::clickCheckBox(CheckBox& box) {
  if (!box.enabled) return;
  // Cleared before the handlers run, so the message onExitKeyboardClick may set stays visible.
  clearStatus();
  // Toggled before the handlers are called, because they read the new state. onExitKeyboardClick
  // may set it back.
  box.checked = !box.checked;
  if (isExitBox(box)) onExitKeyboardClick(box);
  if (&box == &cbPanZoom) onPanZoomClick();
  if (&box == &cbRecentFirst) onRecentFirstClick();
}

// onCheckBox tells a click on the tick from one on the name. Both select the row and request a
// preview, but only the first changes which effects are saved.
void ConfigPanel::clickEffect(int index, bool onCheckBox) {
  if (index < 0 || index >= static_cast<int>(lbEffects.items.size())) return;
  clearStatus();
  // Has to be set before the preview is requested, as onPreviewTimer plays the selected row.
  lbEffects.itemIndex = index;
  if (onCheckBox) lbEffects.checked[std::size_t(index)] = !lbEffects.checked[std::size_t(index)];
  onEffectsListClick();
}

void ConfigPanel::enterSeconds(long long typed) {
  // The field may store a different number than the one typed; comparing the two afterwards shows
  // whether it did, and the user is then told which value counts.
  edSeconds.setValue(typed);
  if (typed == edSeconds.value) {
    clearStatus();
    return;
  }
  setStatus("Each image shows for " + std::to_string(kMinSeconds) + " to " + std::to_string(kMaxSeconds) +
            " seconds: " + std::to_string(typed) + " is taken as " + std::to_string(edSeconds.value) + ".");
}

}  // namespace show
