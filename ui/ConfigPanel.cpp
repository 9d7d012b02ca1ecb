#include "ui/ConfigPanel.h"

#include "transitions/EffectTable.h"

namespace show {
namespace {

constexpr ControlKind P = ControlKind::Panel;
constexpr ControlKind I = ControlKind::Image;
constexpr ControlKind L = ControlKind::Label;
constexpr ControlKind T = ControlKind::TabSheet;

Rect at(int x, int y, int w, int h) {
  return Rect::fromSize(x, y, w, h);
}

// Every page shows its group boxes at the same width.
constexpr int kGroupWidth = 375;
constexpr int kRowWidth = 350;
constexpr int kRowHeight = 17;

SettingsValue flag(bool b) {
  return SettingsValue::Int(b ? 1 : 0);
}

}  // namespace

TConfigPanel::TConfigPanel()
    : CfgBox(P, "CfgBox", "", at(0, 0, 505, 381)),
      BannerPlaceHolderPanel(P, "BannerPlaceHolderPanel", "CfgBox", at(0, 0, 505, kBannerStripHeight)),
      PanelWebBanner(P, "PanelWebBanner", "BannerPlaceHolderPanel", at(18, 5, 470, 62)),
      imgBanner(I, "imgBanner", "PanelWebBanner", at(1, 1, 468, 60)),
      ConfigControlsPanel(P, "ConfigControlsPanel", "CfgBox", at(0, kBannerStripHeight, 505, 312)),
      PageControl("PageControl", "ConfigControlsPanel", at(10, 7, 399, 281), 70, 20),
      Link(L, "Link", "ConfigControlsPanel", at(12, 292, 227, 13),
           "This screen saver was created with Pavonetrix"),
      btnAbout("btnAbout", "ConfigControlsPanel", at(418, 28, 75, 25), "About..."),
      btnWebsite("btnWebsite", "ConfigControlsPanel", at(418, 60, 75, 25), "Website..."),
      btnClose("btnClose", "ConfigControlsPanel", at(418, 263, 75, 25), "Close", true, true),

      tsGeneral(T, "tsGeneral", "PageControl", at(4, 24, 391, 253), "General"),
      GroupBox3("GroupBox3", "tsGeneral", at(8, 8, kGroupWidth, 57), "Image Duration"),
      Label12(L, "Label12", "GroupBox3", at(12, 26, 120, 13), "&Display each image for"),
      edSeconds("edSeconds", "GroupBox3", at(140, 22, 49, 21), kMinSeconds, kMaxSeconds, 5),
      Label13(L, "Label13", "GroupBox3", at(196, 26, 60, 13), "seconds"),
      gbOrder("gbOrder", "tsGeneral", at(8, 72, kGroupWidth, 90), "Item Order"),
      rbSequential("rbSequential", "gbOrder", at(12, 20, kRowWidth, kRowHeight), "&Sequential"),
      rbRandom("rbRandom", "gbOrder", at(12, 42, kRowWidth, kRowHeight), "&Random"),
      rbMixed("rbMixed", "gbOrder", at(12, 64, kRowWidth, kRowHeight), "&Mixed"),
      GroupBox2("GroupBox2", "tsGeneral", at(8, 170, kGroupWidth, 49), "Startup"),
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
      GroupBox9("GroupBox9", "tsEffects", at(8, 8, kGroupWidth, 160), "Selection"),
      lbEffects("lbEffects", "GroupBox9", at(12, 18, 209, 105), 16),
      btnSelectAll("btnSelectAll", "GroupBox9", at(12, 128, 75, 23), "Select All"),
      btnSelectNone("btnSelectNone", "GroupBox9", at(92, 128, 75, 23), "Select None"),
      Panel3(P, "Panel3", "GroupBox9", at(236, 18, kSampleWidth + 2, kSampleHeight + 2)),
      ImgPreviewTrans(I, "ImgPreviewTrans", "Panel3", at(1, 1, kSampleWidth, kSampleHeight)),
      ImgPT1(I, "ImgPT1", "GroupBox9", at(236, 18, kSampleWidth, kSampleHeight)),
      ImgPT2(I, "ImgPT2", "GroupBox9", at(236, 18, kSampleWidth, kSampleHeight)),
      GroupBox6("GroupBox6", "tsEffects", at(8, 174, kGroupWidth, 66), "Speed"),
      Label16(L, "Label16", "GroupBox6", at(12, 30, 40, 13), "Smooth"),
      tbEffectSpeed("tbEffectSpeed", "GroupBox6", at(60, 20, 250, 33), kMinEffectSpeed, kMaxEffectSpeed, 4,
                    1),
      Label26(L, "Label26", "GroupBox6", at(320, 30, 40, 13), "Fast"),

      tsSound(T, "tsSound", "PageControl", at(4, 24, 391, 253), "Sound"),
      GroupBox10("GroupBox10", "tsSound", at(8, 8, kGroupWidth, 49), "General"),
      cbMute("cbMute", "GroupBox10", at(12, 20, kRowWidth, kRowHeight), "&Mute sounds"),
      GroupBox1("GroupBox1", "tsSound", at(8, 64, kGroupWidth, 90), "Playlist"),
      cbLoop("cbLoop", "GroupBox1", at(12, 20, kRowWidth, kRowHeight), "&Repeat playlist", true),
      cbShuffle("cbShuffle", "GroupBox1", at(12, 42, kRowWidth, kRowHeight), "&Shuffle playlist item order"),
      cbPlayOneRandom("cbPlayOneRandom", "GroupBox1", at(12, 64, kRowWidth, kRowHeight),
                      "S&elect and play just one random playlist item"),

      tsBehavior(T, "tsBehavior", "PageControl", at(4, 24, 391, 253), "Behavior"),
      GroupBox12("GroupBox12", "tsBehavior", at(8, 8, kGroupWidth, 112), "Exit Contitions"),
      cbExitMouseMove("cbExitMouseMove", "GroupBox12", at(12, 20, kRowWidth, kRowHeight), "&Mouse Move",
                      true),
      cbExitMouseButton("cbExitMouseButton", "GroupBox12", at(12, 42, kRowWidth, kRowHeight),
                        "Mouse &Button Click", true),
      cbExitKeyboard("cbExitKeyboard", "GroupBox12", at(12, 64, kRowWidth, kRowHeight), "&Keyboard Button",
                     true),
      cbExitEscape("cbExitEscape", "GroupBox12", at(12, 86, kRowWidth, kRowHeight), "&ESC Button") {
  CfgBox.visible = false;
  PageControl.activePage = tsGeneral.name;
  gbPosition.enabled = false;
  rbPosCenter.enabled = false;
  rbPosRandom.enabled = false;
  ImgPT1.visible = false;
  ImgPT2.visible = false;
  Link.pointer = PointerShape::Hand;
  // The names come from the engine's table, so the list and the dispatcher never differ.
  for (const EffectInfo& e : NamedEffects()) lbEffects.items.emplace_back(e.name);
  lbEffects.checked.assign(lbEffects.items.size(), false);
  ImgPT1Picture = SamplePicture1();
  ImgPT2Picture = SamplePicture2();
}

std::vector<TControl*> TConfigPanel::Controls() {
  return {&CfgBox,
          &BannerPlaceHolderPanel,
          &PanelWebBanner,
          &imgBanner,
          &ConfigControlsPanel,
          &PageControl,
          &Link,
          &btnAbout,
          &btnWebsite,
          &btnClose,
          &tsGeneral,
          &GroupBox3,
          &Label12,
          &edSeconds,
          &Label13,
          &gbOrder,
          &rbSequential,
          &rbRandom,
          &rbMixed,
          &GroupBox2,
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
          &GroupBox9,
          &lbEffects,
          &btnSelectAll,
          &btnSelectNone,
          &Panel3,
          &ImgPreviewTrans,
          &ImgPT1,
          &ImgPT2,
          &GroupBox6,
          &Label16,
          &tbEffectSpeed,
          &Label26,
          &tsSound,
          &GroupBox10,
          &cbMute,
          &GroupBox1,
          &cbLoop,
          &cbShuffle,
          &cbPlayOneRandom,
          &tsBehavior,
          &GroupBox12,
          &cbExitMouseMove,
          &cbExitMouseButton,
          &cbExitKeyboard,
          &cbExitEscape};
}

TControl* TConfigPanel::Find(const std::string& name) {
  for (TControl* c : Controls())
    if (c->name == name) return c;
  return nullptr;
}

void TConfigPanel::FillFromSettings(const PlayerSettings& s) {
  edSeconds.setValue(s.Seconds);

  rbSequential.checked = s.DisplayOrder != 1 && s.DisplayOrder != 2;
  rbRandom.checked = s.DisplayOrder == 1;
  rbMixed.checked = s.DisplayOrder == 2;
  rbSequentialClick();

  cbDesktop.checked = s.DesktopStart;

  rbSizeResize.checked = s.Stretch == 0;
  rbSizeStretch.checked = s.Stretch == 1;
  rbSizeNone.checked = s.Stretch != 0 && s.Stretch != 1;
  if (s.Stretch == 2 || s.Stretch == 3) {
    rbPosCenter.checked = s.Stretch == 2;
    rbPosRandom.checked = s.Stretch == 3;
  }
  rbSizeResizeClick();
  rbPosCenterClick();

  tbEffectSpeed.setPosition(s.EffectSpeed);
  TextToEffects(s.Effect);

  cbLoop.checked = s.Loop;
  cbShuffle.checked = s.ShuffleMelody;
  cbMute.checked = s.Mute;
  cbPlayOneRandom.checked = s.PlayOneRandom;
  cbExitMouseMove.checked = s.ExitMouseMove;
  cbExitMouseButton.checked = s.ExitMouseButton;
  cbExitKeyboard.checked = s.ExitKeyboard;
  cbExitEscape.checked = s.ExitESC;
}

void TConfigPanel::ApplyPackage(const PackageHeader& h, const std::string& title,
                                const std::string& website) {
  WindowCaption = title;
  btnWebsite.visible = !website.empty();
  tsGeneral.visible = !h.HideGeneralTab;
  tsPosition.visible = !h.HidePositionTab;
  tsEffects.visible = !h.HideEffectsTab;
  tsSound.visible = !h.HideSoundTab;
  tsBehavior.visible = !h.HideBehaviorTab;
}

std::vector<std::pair<std::string, SettingsValue>> TConfigPanel::SaveValues() const {
  const int stretch = gbSize.tag == 2 ? 2 + gbPosition.tag : gbSize.tag;
  return {
      {"Seconds", SettingsValue::Int(edSeconds.value)},
      {"Stretch", SettingsValue::Int(stretch)},
      {"DisplayOrder", SettingsValue::Int(gbOrder.tag)},
      {"DesktopStart", flag(cbDesktop.checked)},
      {"Loop", flag(cbLoop.checked)},
      {"Mute", flag(cbMute.checked)},
      {"ShuffleMelody", flag(cbShuffle.checked)},
      {"Effect", SettingsValue::Str(EffectsToText())},
      {"EffectSpeed", SettingsValue::Int(tbEffectSpeed.position)},
      {"PlayOneRandom", flag(cbPlayOneRandom.checked)},
      {"ExitMouseMove", flag(cbExitMouseMove.checked)},
      {"ExitMouseButton", flag(cbExitMouseButton.checked)},
      {"ExitKeyboard", flag(cbExitKeyboard.checked)},
      {"ExitESC", flag(cbExitEscape.checked)},
  };
}

Status TConfigPanel::Save(SettingsStore& store, const std::string& title) const {
  SettingsValues values;
  for (auto& [name, value] : SaveValues()) values[name] = value;
  return store.write(title, values);
}

void TConfigPanel::TextToEffects(const std::string& text) {
  lbEffects.checked.assign(lbEffects.items.size(), false);
  // The stored text is outside input: a byte that names no effect is skipped rather than
  // indexing past the list.
  for (char c : text) {
    const int id = static_cast<unsigned char>(c);
    if (id >= 1 && id <= static_cast<int>(lbEffects.items.size()))
      lbEffects.checked[std::size_t(id - 1)] = true;
  }
}

std::string TConfigPanel::EffectsToText() const {
  std::string text;
  for (std::size_t i = 0; i < lbEffects.checked.size(); ++i)
    if (lbEffects.checked[i]) text.push_back(static_cast<char>(i + 1));
  return text;
}

void TConfigPanel::ConfigBoxActive(const PackageHeader& header, const std::string& bannerlink) {
  PanelWebBanner.visible = true;
  Panel3.visible = true;
  if (header.BannerSize > 0) {
    BannerPlaceHolderPanel.visible = true;
    ConfigControlsPanel.bounds = Rect::fromSize(0, kBannerStripHeight, 505, 312);
    if (!bannerlink.empty()) imgBanner.pointer = PointerShape::Hand;
  } else {
    BannerPlaceHolderPanel.visible = false;
    ConfigControlsPanel.bounds = Rect::fromSize(0, 0, 505, 312);
  }
  CfgBox.bounds = Rect::fromSize(0, 0, 505, ConfigControlsPanel.bounds.bottom);
  ConfigControlsPanel.visible = true;
}

void TConfigPanel::PrepareForConfiguration(int melodyCount) {
  if (surface_) {
    Bitmap32& preview = surface_->bitmap();
    preview.assign(ImgPT2Picture);
    surface_->flush(Rect::fromSize(0, 0, preview.width(), preview.height()));
  }
  tmrPreviewTrans.enabled = true;
  tsSound.visible = melodyCount > 0;
  if (melodyCount == 1) {
    cbShuffle.visible = false;
    cbPlayOneRandom.visible = false;
    GroupBox1.bounds.bottom = GroupBox1.bounds.top + cbLoop.bounds.bottom + 10;
  }
}

WindowSize TConfigPanel::DialogSize() const {
  return {CfgBox.bounds.width(), CfgBox.bounds.height()};
}

void TConfigPanel::rbSizeResizeClick() {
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

void TConfigPanel::rbPosCenterClick() {
  if (rbPosCenter.checked)
    gbPosition.tag = 0;
  else if (rbPosRandom.checked)
    gbPosition.tag = 1;
}

void TConfigPanel::rbSequentialClick() {
  if (rbSequential.checked)
    gbOrder.tag = 0;
  else if (rbRandom.checked)
    gbOrder.tag = 1;
  else if (rbMixed.checked)
    gbOrder.tag = 2;
}

void TConfigPanel::btnSelectAllClick() {
  lbEffects.checked.assign(lbEffects.items.size(), true);
}

void TConfigPanel::btnSelectNoneClick() {
  lbEffects.checked.assign(lbEffects.items.size(), false);
}

void TConfigPanel::lbEffectsClick() {
  if (engine_) engine_->TransAbort = true;
  PreviewPending = true;
}

void TConfigPanel::tmrPreviewTransTimer() {
  if (!engine_ || !surface_) return;
  if (engine_->TransBusy || !PreviewPending || lbEffects.itemIndex < 0) return;
  PreviewPending = false;
  engine_->RunTransition(*surface_, PreviewToggle ? ImgPT2Picture : ImgPT1Picture, lbEffects.itemIndex + 1,
                         kPreviewFrameTime, kPreviewStepCount, false);
  PreviewToggle = !PreviewToggle;
}

bool TConfigPanel::isExitBox(const TCheckBox& box) const {
  return &box == &cbExitMouseMove || &box == &cbExitMouseButton || &box == &cbExitKeyboard ||
         &box == &cbExitEscape;
}

void TConfigPanel::cbExitKeyboardClick(TCheckBox& sender) {
  if (!cbExitMouseMove.checked && !cbExitMouseButton.checked && !cbExitKeyboard.checked &&
      !cbExitEscape.checked)
    sender.checked = true;
}

void TConfigPanel::btnCloseClick() {
  if (OnCloseMainWindow) OnCloseMainWindow();
}

void TConfigPanel::ClickRadio(TRadioButton& button) {
  if (!button.enabled) return;
  TRadioButton* group[3] = {};
  if (button.parent == gbOrder.name) {
    group[0] = &rbSequential, group[1] = &rbRandom, group[2] = &rbMixed;
  } else if (button.parent == gbSize.name) {
    group[0] = &rbSizeResize, group[1] = &rbSizeStretch, group[2] = &rbSizeNone;
  } else {
    group[0] = &rbPosCenter, group[1] = &rbPosRandom;
  }
  for (TRadioButton* b : group)
    if (b) b->checked = b == &button;
  if (button.parent == gbOrder.name)
    rbSequentialClick();
  else if (button.parent == gbSize.name)
    rbSizeResizeClick();
  else
    rbPosCenterClick();
}

void TConfigPanel::ClickCheckBox(TCheckBox& box) {
  if (!box.enabled) return;
  box.checked = !box.checked;
  if (isExitBox(box)) cbExitKeyboardClick(box);
}

void TConfigPanel::ClickEffect(int index, bool onCheckBox) {
  if (index < 0 || index >= static_cast<int>(lbEffects.items.size())) return;
  lbEffects.itemIndex = index;
  if (onCheckBox) lbEffects.checked[std::size_t(index)] = !lbEffects.checked[std::size_t(index)];
  lbEffectsClick();
}

}  // namespace show
