// The configuration panel `CfgBox` of the main window as a model: every control with its
// caption, range, designed state and visibility, the fill from the options and their
// save, the handlers, and the live effect preview between two sample pictures. A desktop
// shell builds its widgets from `Controls()` and forwards clicks and timer ticks to the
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
#include "platform/Shell.h"
#include "platform/Surface.h"
#include "player/PlayerSettings.h"
#include "transitions/TransitionEngine.h"
#include "ui/Controls.h"

namespace show {

inline constexpr int kSampleWidth = 119;
inline constexpr int kSampleHeight = 95;
inline constexpr int kBannerStripHeight = 69;
inline constexpr int kPreviewFrameTime = 10;
inline constexpr int kPreviewStepCount = 32;

// The two built-in pictures the effect preview changes between.
[[nodiscard]] Bitmap32 SamplePicture1();
[[nodiscard]] Bitmap32 SamplePicture2();

class TConfigPanel {
 public:
  TConfigPanel();
  TConfigPanel(const TConfigPanel&) = delete;
  TConfigPanel& operator=(const TConfigPanel&) = delete;

  // Every control, parents before their children, in the order a shell creates them.
  [[nodiscard]] std::vector<TControl*> Controls();
  [[nodiscard]] TControl* Find(const std::string& name);

  // The preview draws onto `surface` (the widget of ImgPreviewTrans) through `engine`.
  // Until attached, clicks in the list are noted but nothing is drawn.
  void AttachPreview(TransitionEngine& engine, Surface& surface) {
    engine_ = &engine;
    surface_ = &surface;
  }

  // --- filling and saving ---
  // The options into the controls (edSeconds, the radio groups with their Tags, speed,
  // effects, check boxes). Values out of a control's range are brought into it.
  void FillFromSettings(const PlayerSettings& settings);
  // Caption, website button and tab visibility from the package.
  void ApplyPackage(const PackageHeader& header, const std::string& title, const std::string& website);
  // The fourteen values, in the order they are written, as the panel shows them now.
  [[nodiscard]] std::vector<std::pair<std::string, SettingsValue>> SaveValues() const;
  // Writes all fourteen values for the show `title`; nothing is written on failure.
  Status Save(SettingsStore& store, const std::string& title) const;

  void TextToEffects(const std::string& text);
  [[nodiscard]] std::string EffectsToText() const;

  // --- set-up in configuration mode ---
  // After the options are read (ScreenSaverConfigBoxActive): banner strip, preview frame
  // and controls shown; the dialog loses the strip's height when the show has no banner.
  void ConfigBoxActive(const PackageHeader& header, const std::string& bannerlink);
  // The configuration steps of FormCreate: the preview starts on the second picture, its
  // timer runs, and the Sound tab follows the number of melodies.
  void PrepareForConfiguration(int melodyCount);
  // Client size of the dialog: the panel with or without the banner strip.
  [[nodiscard]] WindowSize DialogSize() const;

  // --- handlers ---
  void rbSizeResizeClick();
  void rbPosCenterClick();
  void rbSequentialClick();
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void lbEffectsClick();
  void tmrPreviewTransTimer();
  void cbExitKeyboardClick(TCheckBox& sender);
  void btnCloseClick();

  // --- user actions as a shell reports them (the control changes, then its handler) ---
  void ClickRadio(TRadioButton& button);
  void ClickCheckBox(TCheckBox& box);
  // A click on entry `index` of lbEffects; on its check box it also toggles the check.
  void ClickEffect(int index, bool onCheckBox);

  // Called by btnCloseClick: the main window closes (and saves, in configuration mode).
  std::function<void()> OnCloseMainWindow;

  std::string WindowCaption = "Screen Saver";
  bool PreviewPending = false;
  bool PreviewToggle = false;
  Bitmap32 ImgPT1Picture;
  Bitmap32 ImgPT2Picture;

  TControl CfgBox;
  TControl BannerPlaceHolderPanel;
  TControl PanelWebBanner;
  TControl imgBanner;
  TControl ConfigControlsPanel;
  TPageControl PageControl;
  TControl Link;
  TButton btnAbout;
  TButton btnWebsite;
  TButton btnClose;

  TControl tsGeneral;
  TGroupBox GroupBox3;
  TControl Label12;
  TSpinEdit edSeconds;
  TControl Label13;
  TGroupBox gbOrder;
  TRadioButton rbSequential;
  TRadioButton rbRandom;
  TRadioButton rbMixed;
  TGroupBox GroupBox2;
  TCheckBox cbDesktop;

  TControl tsPosition;
  TGroupBox gbSize;
  TRadioButton rbSizeResize;
  TRadioButton rbSizeStretch;
  TRadioButton rbSizeNone;
  TGroupBox gbPosition;
  TRadioButton rbPosCenter;
  TRadioButton rbPosRandom;

  TControl tsEffects;
  TGroupBox GroupBox9;
  TCheckListBox lbEffects;
  TButton btnSelectAll;
  TButton btnSelectNone;
  TControl Panel3;
  TControl ImgPreviewTrans;
  TControl ImgPT1;
  TControl ImgPT2;
  TGroupBox GroupBox6;
  TControl Label16;
  TTrackBar tbEffectSpeed;
  TControl Label26;

  TControl tsSound;
  TGroupBox GroupBox10;
  TCheckBox cbMute;
  TGroupBox GroupBox1;
  TCheckBox cbLoop;
  TCheckBox cbShuffle;
  TCheckBox cbPlayOneRandom;

  TControl tsBehavior;
  TGroupBox GroupBox12;
  TCheckBox cbExitMouseMove;
  TCheckBox cbExitMouseButton;
  TCheckBox cbExitKeyboard;
  TCheckBox cbExitEscape;

  TTimer tmrPreviewTrans{"tmrPreviewTrans", 200, false};

 private:
  [[nodiscard]] bool isExitBox(const TCheckBox& box) const;

  TransitionEngine* engine_ = nullptr;
  Surface* surface_ = nullptr;
};

}  // namespace show
