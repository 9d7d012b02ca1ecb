// The configuration panel `CfgBox` of the main window as a model: every control with its
// caption, range, designed state and visibility, the fill from the options and their
// save, the handlers, and the live effect preview between two sample pictures. A desktop
// shell builds its widgets from `controls()` and forwards clicks and timer ticks to the
// handlers; tests drive the same handlers without a display.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Bitmap32.h"
#include "base/Result.h"
#include "package/ShowPackage.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"
#include "platform/Surface.h"
#include "player/PlayerSettings.h"
#include "transitions/TransitionEngine.h"
#include "ui/Controls.h"

namespace show {

inline constexpr int kSampleWidth = 119;
inline constexpr int kSampleHeight = 95;
inline constexpr int kBannerStripHeight = 69;
// The controls below the banner strip, the status line at their foot included.
inline constexpr int kControlsHeight = 330;
inline constexpr int kPreviewFrameTime = 10;
inline constexpr int kPreviewStepCount = 32;

// The two built-in pictures the effect preview changes between.
[[nodiscard]] Bitmap32 samplePicture1();
[[nodiscard]] Bitmap32 samplePicture2();

class ConfigPanel {
 public:
  ConfigPanel();
  ConfigPanel(const ConfigPanel&) = delete;
  ConfigPanel& operator=(const ConfigPanel&) = delete;

  // Every control, parents before their children, in the order a shell creates them.
  [[nodiscard]] std::vector<Control*> controls();
  [[nodiscard]] Control* find(const std::string& name);

  // The preview draws onto `surface` (the widget of ImgPreviewTrans) through `engine`.
  // Until attached, clicks in the list are noted but nothing is drawn.
  void attachPreview(TransitionEngine& engine, Surface& surface) {
    engine_ = &engine;
    surface_ = &surface;
  }

  // --- filling and saving ---
  // The options into the controls (edSeconds, the radio groups with their Tags, speed,
  // effects, check boxes). Values out of a control's range are brought into it.
  void fillFromSettings(const PlayerSettings& settings);
  // Caption, website button, tab visibility and what an empty folder list means, from the package.
  void applyPackage(const PackageHeader& header, const std::string& title, const std::string& website);
  // Every stored value (kSettingNames), in the order they are written, as the panel shows them now.
  [[nodiscard]] std::vector<std::pair<std::string, SettingsValue>> saveValues() const;
  // Writes all those values for the show `title`; nothing is written on failure.
  Status save(SettingsStore& store, const std::string& title) const;
  // False once the panel was left through Cancel: its changes are dropped.
  [[nodiscard]] bool wantsSave() const { return !cancelled_; }

  void textToEffects(const std::string& text);
  [[nodiscard]] std::string effectsToText() const;

  // --- set-up in configuration mode ---
  // After the options are read (ScreenSaverConfigBoxActive): banner strip, preview frame
  // and controls shown; the dialog loses the strip's height when the show has no banner.
  void configBoxActive(const PackageHeader& header, const std::string& bannerlink);
  // The configuration steps of onWindowCreated: the preview starts on the second picture, its
  // timer runs, and the Sound tab follows the number of melodies.
  void prepareForConfiguration(int melodyCount);
  // Client size of the dialog: the panel with or without the banner strip.
  [[nodiscard]] WindowSize dialogSize() const;

  // --- handlers ---
  void onSizeModeClick();
  void onPositionClick();
  void onOrderClick();
  void onSelectAllClick();
  void onSelectNoneClick();
  void onEffectsListClick();
  void onPreviewTimer();
  void onExitKeyboardClick(CheckBox& sender);
  // The pan and zoom sliders are enabled while the pictures move.
  void onPanZoomClick();
  // The followed folders. A folder the picker chose joins the list once (a folder already in
  // it is only selected again) and is selected; Remove takes the selected one out and selects
  // the one that took its place. Remove is usable only while a folder is selected.
  void onAddFolder(const std::string& path);
  void onRemoveFolderClick();
  void onFolderSelect(int index);
  // The number of days is usable while recent photos come more often.
  void onRecentFirstClick();
  void onCloseButtonClick();
  // Closes the panel without saving (the Cancel button, and Escape).
  void onCancelButtonClick();

  // The status line's text while nothing else needs saying (a shell may put a note of its
  // own there); shown at once and again after each later action.
  void setIdleStatus(std::string text);

  // --- user actions as a shell reports them (the control changes, then its handler) ---
  void clickRadio(RadioButton& button);
  void clickCheckBox(CheckBox& box);
  // A click on entry `index` of lbEffects; on its check box it also toggles the check.
  void clickEffect(int index, bool onCheckBox);
  // A number typed into edSeconds: kept within the range, and the status line says so when
  // it was outside.
  void enterSeconds(long long typed);

  // Called by onCloseButtonClick: the main window closes (and saves, in configuration mode).
  std::function<void()> onCloseMainWindow;

  std::string windowCaption = "Screen Saver";
  bool previewPending = false;
  bool previewToggle = false;
  Bitmap32 imgPT1Picture;
  Bitmap32 imgPT2Picture;

  Control cfgBox;
  Control bannerPlaceHolderPanel;
  Control panelWebBanner;
  Control imgBanner;
  Control configControlsPanel;
  PageControl pageControl;
  Control link;
  Button btnAbout;
  Button btnWebsite;
  Button btnClose;
  Button btnCancel;
  Control lblStatus;

  Control tsGeneral;
  GroupBox groupBox3;
  Control label12;
  SpinEdit edSeconds;
  Control label13;
  Control lblSecondsRange;
  GroupBox gbOrder;
  RadioButton rbSequential;
  RadioButton rbRandom;
  RadioButton rbMixed;
  GroupBox groupBox2;
  CheckBox cbDesktop;

  Control tsPosition;
  GroupBox gbSize;
  RadioButton rbSizeResize;
  RadioButton rbSizeStretch;
  RadioButton rbSizeNone;
  GroupBox gbPosition;
  RadioButton rbPosCenter;
  RadioButton rbPosRandom;

  Control tsEffects;
  GroupBox groupBox9;
  CheckListBox lbEffects;
  Button btnSelectAll;
  Button btnSelectNone;
  Control panel3;
  Control imgPreviewTrans;
  Control imgPT1;
  Control imgPT2;
  GroupBox groupBox6;
  Control label16;
  TrackBar tbEffectSpeed;
  Control label26;

  Control tsSound;
  GroupBox groupBox10;
  CheckBox cbMute;
  GroupBox groupBox1;
  CheckBox cbLoop;
  CheckBox cbShuffle;
  CheckBox cbPlayOneRandom;

  Control tsBehavior;
  GroupBox groupBox12;
  CheckBox cbExitMouseMove;
  CheckBox cbExitMouseButton;
  CheckBox cbExitKeyboard;
  CheckBox cbExitEscape;
  GroupBox gbFill;
  CheckBox cbBlurredFill;
  GroupBox gbPanZoom;
  CheckBox cbPanZoom;
  Control lblPanZoomLargest;
  Control lblPanZoomLargestLow;
  TrackBar tbPanZoomLargest;
  Control lblPanZoomLargestHigh;
  Control lblPanZoomSpeed;
  Control lblPanZoomSpeedLow;
  TrackBar tbPanZoomSpeed;
  Control lblPanZoomSpeedHigh;

  Control tsFolders;
  GroupBox gbFolders;
  ListBox lbFolders;  // full paths, UTF-8
  Button btnAddFolder;
  Button btnRemoveFolder;
  Control lblNoFolder;  // shown while the list is empty: what the show plays then
  CheckBox cbSubfolders;
  CheckBox cbFolderJoin;
  GroupBox gbFolderOrder;
  CheckBox cbByDateTaken;
  CheckBox cbRecentFirst;
  Control lblRecentDays;
  SpinEdit seRecentDays;
  Control lblRecentDaysUnit;

  PanelTimer tmrPreviewTrans{"tmrPreviewTrans", 200, false};

 private:
  [[nodiscard]] bool isExitBox(const CheckBox& box) const;
  void setStatus(const std::string& text) { lblStatus.caption = text; }
  void clearStatus() { lblStatus.caption = idleStatus_; }
  void updateFolderControls();

  std::string idleStatus_;
  bool cancelled_ = false;
  // The panel has no list of its own for the excluded sub-folders: what is stored is saved
  // back unchanged.
  std::string excludedFolders_;

  TransitionEngine* engine_ = nullptr;
  Surface* surface_ = nullptr;
};

}  // namespace show
