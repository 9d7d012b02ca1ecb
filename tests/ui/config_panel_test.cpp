/*
 * Drives the options dialog without a real window: settings are filled into the controls, clicks
 * and typed values are simulated through the panel's handlers, and the result is read back with
 * saveValues() or saved to a store in memory. Besides the round trip, the tests fix how bad stored
 * values are corrected, which controls depend on others, and how package data changes tabs, banner
 * and captions. The preview tests at the end add a transition engine on a headless loop, where a
 * click only marks a preview as pending and a timer tick, called by hand, starts it once the
 * engine is idle.
 */
#include "ui/ConfigPanel.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/headless/HeadlessMainLoop.h"
#include "platform/headless/HeadlessSurface.h"
#include "platform/headless/RealClock.h"
#include "transitions/EffectTable.h"

namespace show {
namespace {

// Most values differ from what a fresh panel shows (12 seconds instead of 5, Loop off, RecentDays
// 90 instead of 30), so a field that is not filled or not saved shows up in the round trip.
PlayerSettings someSettings() {
  PlayerSettings s;
  s.Seconds = 12;
  s.Stretch = 3;
  s.DisplayOrder = 2;
  s.DesktopStart = true;
  s.Loop = false;
  s.Mute = true;
  s.ShuffleMelody = true;
  s.Effect = std::string("\x01\x05\x74", 3);
  s.EffectSpeed = 7;
  s.PlayOneRandom = true;
  s.ExitMouseMove = false;
  s.ExitMouseButton = true;
  s.ExitKeyboard = false;
  s.ExitESC = true;
  s.PanZoom = true;
  s.PanZoomLargest = 140;
  s.PanZoomSpeed = 3;
  // One folder per line. The second has a space and a UTF-8 letter, which must survive unchanged;
  // the escape \xbc ends before the h because h is not a hex digit.
  s.Folders = "/home/me/Pictures\n/mnt/nas/Fotos Fr\xc3\xbchling";
  s.FolderSubfolders = false;
  s.FolderJoin = true;
  s.ByDateTaken = true;
  s.RecentFirst = true;
  s.RecentDays = 90;
  s.ExcludedFolders = "/home/me/Pictures/screenshots";
  return s;
}

// Drops the order so that values can be looked up by name and compared with settingsToValues(). A
// repeated name would keep just its first value, so tests that care about order or count look at
// the vector itself.
std::map<std::string, SettingsValue> asMap(const std::vector<std::pair<std::string, SettingsValue>>& v) {
  return {v.begin(), v.end()};
}

// A settings store in memory. A title that was never written reads as success with an empty
// optional, not as an error. Writing merges into the values already there, and since the entry is
// created inside the loop, a title appears in shows only once at least one value has been written
// for it.
class MemoryStore : public SettingsStore {
 public:
  Result<std::optional<SettingsValues>> read(const std::string& title) override {
    auto it = shows.find(title);
    if (it == shows.end()) return std::optional<SettingsValues>();
    return std::optional<SettingsValues>(it->second);
  }
  Status write(const std::string& title, const SettingsValues& values) override {
    for (auto& [k, v] : values) shows[title][k] = v;
    return {};
  }
  std::map<std::string, SettingsValues> shows;
};

TEST(ConfigPanel, DesignedState) {
  ConfigPanel p;
  EXPECT_FALSE(p.cfgBox.visible);
  EXPECT_EQ(p.lbEffects.items.size(), 116u);
  // List position and effect id differ by one: item 0 is effect 1 and item 115 is effect 116. The
  // preview tests rely on this when they click item 114 and expect effect 115.
  for (int id = 1; id <= 116; ++id) EXPECT_EQ(p.lbEffects.items[std::size_t(id - 1)], findEffect(id)->name);
  EXPECT_EQ(p.edSeconds.minValue, 1);
  EXPECT_EQ(p.edSeconds.maxValue, 60);
  EXPECT_EQ(p.edSeconds.value, 5);
  EXPECT_EQ(p.tbEffectSpeed.min, 1);
  EXPECT_EQ(p.tbEffectSpeed.max, 10);
  EXPECT_EQ(p.tbEffectSpeed.position, 4);
  EXPECT_TRUE(p.rbSizeResize.checked);
  EXPECT_TRUE(p.rbPosCenter.checked);
  EXPECT_FALSE(p.gbPosition.enabled || p.rbPosCenter.enabled || p.rbPosRandom.enabled);
  // No order button is checked until settings are filled in, unlike the size and position groups,
  // which start with a choice.
  EXPECT_FALSE(p.rbSequential.checked || p.rbRandom.checked || p.rbMixed.checked);
  EXPECT_TRUE(p.cbLoop.checked);
  EXPECT_TRUE(p.cbExitMouseMove.checked && p.cbExitMouseButton.checked && p.cbExitKeyboard.checked);
  EXPECT_FALSE(p.cbExitEscape.checked);
  EXPECT_EQ(p.cbPlayOneRandom.caption, "S&elect and play just one random playlist item");
  EXPECT_EQ(p.groupBox12.caption, "Exit Conditions");
  // Enter keeps the changes, Escape drops them.
  EXPECT_TRUE(p.btnClose.isDefault && !p.btnClose.isCancel);
  EXPECT_TRUE(p.btnCancel.isCancel && !p.btnCancel.isDefault);
  EXPECT_EQ(p.lblSecondsRange.caption, "(1 to 60)");
  for (const Control* c :
       {(const Control*)&p.rbMixed, (const Control*)&p.cbDesktop, (const Control*)&p.edSeconds})
    EXPECT_FALSE(c->hint.empty()) << c->name;
  EXPECT_EQ(p.tmrPreviewTrans.interval, 200);
  EXPECT_FALSE(p.tmrPreviewTrans.enabled);
  EXPECT_EQ(p.pageControl.activePage, "tsGeneral");
  EXPECT_EQ(p.dialogSize(), (WindowSize{505, 399}));
  // Every control names an existing parent, created before it.
  std::map<std::string, int> seen;
  int i = 0;
  for (Control* c : p.controls()) {
    if (!c->parent.empty()) {
      // The lookup comes before this control's own name is added, so a parent that is created
      // later, or a control naming itself, fails here.
      EXPECT_TRUE(seen.count(c->parent)) << c->name;
    }
    EXPECT_TRUE(seen.emplace(c->name, i++).second) << "duplicate " << c->name;
  }
  EXPECT_EQ(p.find("cbMute"), &p.cbMute);
}

TEST(ConfigPanel, SamplePicturesAreDifferentAndSized) {
  const Bitmap32 a = samplePicture1(), b = samplePicture2();
  ASSERT_EQ(a.width(), 119);
  ASSERT_EQ(a.height(), 95);
  ASSERT_EQ(b.width(), 119);
  ASSERT_EQ(b.height(), 95);
  // The two pictures must differ in more than nine tenths of their 11305 pixels, that is in at
  // least 10175, so a preview between them changes nearly the whole area.
  int differing = 0;
  for (int y = 0; y < 95; ++y)
    for (int x = 0; x < 119; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  EXPECT_GT(differing, 119 * 95 * 9 / 10);
}

TEST(ConfigPanel, FillThenSaveGivesTheSameValuesInOrder) {
  ConfigPanel p;
  const PlayerSettings s = someSettings();
  p.fillFromSettings(s);
  // Stretch 3 is spread over two groups: no resizing in the size group plus random in the position
  // group. DisplayOrder 2 is the mixed button.
  EXPECT_TRUE(p.rbSizeNone.checked && p.rbPosRandom.checked && !p.rbPosCenter.checked);
  EXPECT_TRUE(p.gbPosition.enabled);
  EXPECT_TRUE(p.rbMixed.checked);
  const auto values = p.saveValues();
  // Stops the test on a wrong count, since the loop below indexes values by the length of
  // kSettingNames.
  ASSERT_EQ(values.size(), std::size(kSettingNames));
  for (std::size_t i = 0; i < std::size(kSettingNames); ++i) EXPECT_EQ(values[i].first, kSettingNames[i]);
  EXPECT_EQ(asMap(values), settingsToValues(s));
}

TEST(ConfigPanel, FillCodesTable) {
  struct Case {
    int stretch, order;
    int savedStretch, savedOrder;
  };
  // Values the panel cannot show come back as the code of the button it checks.
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 0, 3, 0}, {7, 5, 2, 0}, {-1, -1, 2, 0}};
  // An unknown Stretch falls back to 2 and an unknown DisplayOrder to 0: the row {7, 5} is saved
  // as 2 and 0, and so is {-1, -1}. Opening and saving the panel therefore replaces such stored
  // codes.
  for (const Case& c : cases) {
    ConfigPanel p;
    PlayerSettings s;
    s.Stretch = c.stretch;
    s.DisplayOrder = c.order;
    p.fillFromSettings(s);
    const auto v = asMap(p.saveValues());
    EXPECT_EQ(v.at("Stretch").integer, c.savedStretch) << c.stretch;
    EXPECT_EQ(v.at("DisplayOrder").integer, c.savedOrder) << c.order;
  }
}

TEST(ConfigPanel, OutOfRangeStoredValuesAreBroughtIntoTheControls) {
  ConfigPanel p;
  PlayerSettings s;
  s.Seconds = 0;
  s.EffectSpeed = 11;
  // The explicit length is needed because the first byte is zero, which would otherwise end the
  // string at once. Of the four bytes only 2 lies within the 1 to 116 of the list, so it alone is
  // saved.
  s.Effect = std::string("\x00\x02\x75\xff", 4);  // 0, 117 and 255 name no effect
  p.fillFromSettings(s);
  const auto v = asMap(p.saveValues());
  EXPECT_EQ(v.at("Seconds").integer, 1);
  EXPECT_EQ(v.at("EffectSpeed").integer, 10);
  EXPECT_EQ(v.at("Effect").text, "\x02");
  s.Seconds = 600;
  s.EffectSpeed = -3;
  s.PanZoomLargest = 400;
  s.PanZoomSpeed = 0;
  // Filling the same panel a second time must replace the earlier values, now from the other side
  // of each range: 600 seconds become 60 and speed -3 becomes 1.
  p.fillFromSettings(s);
  EXPECT_EQ(p.edSeconds.value, 60);
  EXPECT_EQ(p.tbEffectSpeed.position, 1);
  EXPECT_EQ(p.tbPanZoomLargest.position, 150);
  EXPECT_EQ(p.tbPanZoomSpeed.position, 1);
}

// Off by default; its sliders are usable only while it is on, and what they show is saved.
TEST(ConfigPanel, PanAndZoomGroup) {
  ConfigPanel p;
  p.fillFromSettings(PlayerSettings{});
  EXPECT_FALSE(p.cbPanZoom.checked);
  EXPECT_EQ(p.tbPanZoomLargest.position, 125);
  EXPECT_EQ(p.tbPanZoomSpeed.position, 5);
  EXPECT_FALSE(p.tbPanZoomLargest.enabled || p.tbPanZoomSpeed.enabled || p.lblPanZoomSpeed.enabled);
  EXPECT_FALSE(p.cbPanZoom.hint.empty() || p.tbPanZoomLargest.hint.empty() || p.tbPanZoomSpeed.hint.empty());
  p.clickCheckBox(p.cbPanZoom);
  EXPECT_TRUE(p.tbPanZoomLargest.enabled && p.tbPanZoomSpeed.enabled && p.lblPanZoomSpeed.enabled);
  // Moves the slider away from the 125 it was filled with, so the saved 110 can only come from the
  // control and not from the loaded settings.
  p.tbPanZoomLargest.setPosition(110);
  const auto v = asMap(p.saveValues());
  EXPECT_EQ(v.at("PanZoom").integer, 1);
  EXPECT_EQ(v.at("PanZoomLargest").integer, 110);
  EXPECT_EQ(v.at("PanZoomSpeed").integer, 5);
  p.clickCheckBox(p.cbPanZoom);
  EXPECT_FALSE(p.tbPanZoomLargest.enabled);
  // The group sits on the Behavior page, below the exit conditions, within the page.
  EXPECT_EQ(p.gbPanZoom.parent, p.tsBehavior.name);
  EXPECT_GT(p.gbPanZoom.bounds.top, p.groupBox12.bounds.bottom);
  EXPECT_LE(p.gbPanZoom.bounds.bottom, p.tsBehavior.bounds.height());
  for (Control* c : p.controls())
    if (c->parent == p.gbPanZoom.name) {
      // A control's bounds are relative to its parent, so they are compared with the parent's
      // width and height and not with its position.
      EXPECT_LE(c->bounds.right, p.gbPanZoom.bounds.width()) << c->name;
      EXPECT_LE(c->bounds.bottom, p.gbPanZoom.bounds.height()) << c->name;
    }
}

TEST(ConfigPanel, EffectsTextIsAscendingWithoutRepeats) {
  ConfigPanel p;
  // Each byte is one effect id. The ids become check marks in the list, which is why the repeated
  // 3 collapses and the text comes back in list order: 116, 3, 3, 1 turns into 1, 3, 116.
  p.textToEffects(std::string("\x74\x03\x03\x01", 4));
  EXPECT_EQ(p.effectsToText(), std::string("\x01\x03\x74", 3));
  p.onSelectAllClick();
  const std::string all = p.effectsToText();
  ASSERT_EQ(all.size(), 116u);
  for (int i = 0; i < 116; ++i) EXPECT_EQ(static_cast<unsigned char>(all[std::size_t(i)]), i + 1);
  p.onSelectNoneClick();
  EXPECT_EQ(p.effectsToText(), "");
  EXPECT_FALSE(p.previewPending);  // neither button starts a preview
}

TEST(ConfigPanel, SelectNoneAndCloseSavesEmptyEffect) {
  ConfigPanel p;
  MemoryStore store;
  p.fillFromSettings(someSettings());
  p.onSelectNoneClick();
  bool closed = false;
  // The panel does not save by itself here: its close button calls this hook, and the hook does
  // the saving. The ASSERT inside can end only the lambda, not the test.
  p.onCloseMainWindow = [&] {
    closed = true;
    ASSERT_TRUE(p.save(store, "My Show").ok());
  };
  p.onCloseButtonClick();
  EXPECT_TRUE(closed);
  const SettingsValues& saved = store.shows.at("My Show");
  EXPECT_EQ(saved.size(), std::size(kSettingNames));
  // The empty selection is written as an empty string and not left out. Because a store merges
  // what it is given, a missing Effect would leave the previous selection in place.
  EXPECT_EQ(saved.at("Effect"), SettingsValue::stringValue(""));
}

TEST(ConfigPanel, BackToResizeAfterRandomPositionSavesStretch0) {
  ConfigPanel p;
  p.fillFromSettings(PlayerSettings{});
  p.clickRadio(p.rbSizeNone);
  EXPECT_TRUE(p.rbPosRandom.enabled);
  p.clickRadio(p.rbPosRandom);
  EXPECT_EQ(asMap(p.saveValues()).at("Stretch").integer, 3);
  // The random position chosen above must not leak into the code for a resized picture: Stretch
  // goes from 3 back to 0, although the position group still remembers its choice.
  p.clickRadio(p.rbSizeResize);
  EXPECT_FALSE(p.rbSizeNone.checked);
  EXPECT_FALSE(p.gbPosition.enabled);
  EXPECT_EQ(asMap(p.saveValues()).at("Stretch").integer, 0);
  p.clickRadio(p.rbSizeStretch);
  EXPECT_EQ(asMap(p.saveValues()).at("Stretch").integer, 1);
  p.clickRadio(p.rbPosCenter);  // disabled: no effect
  // The tag still holds the 1 from the earlier click on random, which shows that the click on the
  // disabled button changed nothing.
  EXPECT_EQ(p.gbPosition.tag, 1);
}

TEST(ConfigPanel, OrderButtonsKeepTheTag) {
  ConfigPanel p;
  p.clickRadio(p.rbRandom);
  // The tag holds the code of the chosen button: 0 sequential, 1 random, 2 mixed. Each click also
  // unchecks the button chosen before.
  EXPECT_EQ(p.gbOrder.tag, 1);
  p.clickRadio(p.rbMixed);
  EXPECT_EQ(p.gbOrder.tag, 2);
  EXPECT_FALSE(p.rbRandom.checked);
  p.clickRadio(p.rbSequential);
  EXPECT_EQ(p.gbOrder.tag, 0);
}

TEST(ConfigPanel, LastExitConditionCannotBeUnchecked) {
  ConfigPanel p;
  p.setIdleStatus("idle note");
  // A fresh panel has three exit conditions checked and Escape unchecked, so after these two
  // clicks the keyboard is the last one left.
  p.clickCheckBox(p.cbExitMouseMove);
  p.clickCheckBox(p.cbExitMouseButton);
  EXPECT_FALSE(p.cbExitMouseMove.checked || p.cbExitMouseButton.checked);
  EXPECT_EQ(p.lblStatus.caption, "idle note");
  p.clickCheckBox(p.cbExitKeyboard);
  EXPECT_TRUE(p.cbExitKeyboard.checked);
  // The refusal says why, until the next action.
  EXPECT_NE(p.lblStatus.caption.find("always be ended"), std::string::npos) << p.lblStatus.caption;
  // With Escape checked as a second condition, the keyboard may be unchecked. That makes Escape
  // the last one, and its own unchecking is refused in turn.
  p.clickCheckBox(p.cbExitEscape);
  EXPECT_EQ(p.lblStatus.caption, "idle note");
  p.clickCheckBox(p.cbExitKeyboard);
  EXPECT_FALSE(p.cbExitKeyboard.checked);
  p.clickCheckBox(p.cbExitEscape);
  EXPECT_TRUE(p.cbExitEscape.checked);
  // Other check boxes have no such rule.
  p.clickCheckBox(p.cbLoop);
  EXPECT_FALSE(p.cbLoop.checked);
}

TEST(ConfigPanel, StoredOptionsWithEveryExitOffShowAndSaveEscape) {
  ConfigPanel p;
  PlayerSettings s = someSettings();
  // No click can produce this state, but stored settings can. Filling the panel turns Escape on,
  // and saving then writes the corrected value back.
  s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = s.ExitESC = false;
  p.fillFromSettings(s);
  EXPECT_TRUE(p.cbExitEscape.checked);
  EXPECT_FALSE(p.cbExitMouseMove.checked || p.cbExitMouseButton.checked || p.cbExitKeyboard.checked);
  EXPECT_EQ(asMap(p.saveValues()).at("ExitESC").integer, 1);
}

TEST(ConfigPanel, TypedSecondsOutsideTheRangeAreKeptInItAndSaid) {
  struct Case {
    long long typed;
    int kept;
    bool said;
  };
  // The limits 1 and 60 themselves are accepted without a message; only a changed value is
  // reported, for example "120 is taken as 60".
  const Case cases[] = {{120, 60, true}, {0, 1, true}, {60, 60, false}, {1, 1, false}, {33, 33, false}};
  for (const Case& c : cases) {
    ConfigPanel p;
    p.enterSeconds(c.typed);
    EXPECT_EQ(p.edSeconds.value, c.kept) << c.typed;
    EXPECT_EQ(p.lblStatus.caption.find(std::to_string(c.typed) + " is taken as " + std::to_string(c.kept)) !=
                  std::string::npos,
              c.said)
        << p.lblStatus.caption;
  }
  ConfigPanel p;
  p.enterSeconds(120);
  // An accepted entry clears the earlier message. The caption becomes empty because no idle text
  // was set on this panel.
  p.enterSeconds(12);
  EXPECT_EQ(p.lblStatus.caption, "");
}

TEST(ConfigPanel, CancelClosesWithoutSavingAndCloseSaves) {
  for (bool cancel : {false, true}) {
    ConfigPanel p;
    MemoryStore store;
    p.fillFromSettings(someSettings());
    // Changes one option after filling, so that there is something for Cancel to drop.
    p.clickCheckBox(p.cbMute);
    p.onCloseMainWindow = [&] {
      // What the closing main window does with the panel's options.
      if (p.wantsSave()) {
        ASSERT_TRUE(p.save(store, "My Show").ok());
      }
    };
    if (cancel)
      p.onCancelButtonClick();
    else
      p.onCloseButtonClick();
    // The store gets an entry for the title only through a write, so a count of 0 proves that
    // nothing was saved.
    EXPECT_EQ(store.shows.count("My Show"), cancel ? 0u : 1u);
  }
}

TEST(ConfigPanel, TabsFollowHideFlagsAndSoundTabFollowsMelodies) {
  struct Case {
    int melodies;
    bool hideSound;
    bool soundVisible, shuffleVisible;
  };
  // The number of melodies alone decides about the Sound tab, whatever HideSoundTab says: it is
  // hidden for 0 and shown from 1 on. The shuffle and play-one boxes disappear only for exactly
  // one melody, where there is nothing to choose from; for 0 they stay visible on a hidden tab.
  const Case cases[] = {{0, false, false, true}, {0, true, false, true}, {1, false, true, false},
                        {1, true, true, false},  {2, false, true, true}, {2, true, true, true}};
  for (const Case& c : cases) {
    ConfigPanel p;
    PackageHeader h;
    h.HideSoundTab = c.hideSound;
    h.HidePositionTab = true;
    p.applyPackage(h, "Show", "");
    EXPECT_FALSE(p.tsPosition.visible);
    EXPECT_TRUE(p.tsGeneral.visible && p.tsEffects.visible && p.tsBehavior.visible);
    // Must follow applyPackage(), because it overrides the visibility the package's flag asked for
    // on the Sound tab. It also switches on the preview timer, which is off in a new panel.
    p.prepareForConfiguration(c.melodies);
    EXPECT_EQ(p.tsSound.visible, c.soundVisible) << c.melodies << c.hideSound;
    EXPECT_EQ(p.cbShuffle.visible, c.shuffleVisible);
    EXPECT_EQ(p.cbPlayOneRandom.visible, c.shuffleVisible);
    EXPECT_TRUE(p.cbMute.visible && p.cbLoop.visible);
    // With a single melody the two lower boxes are gone, so the group shrinks to end 10 below the
    // Loop box; otherwise it keeps its height of 90.
    EXPECT_EQ(p.groupBox1.bounds.height(), c.melodies == 1 ? p.cbLoop.bounds.bottom + 10 : 90);
    EXPECT_TRUE(p.tmrPreviewTrans.enabled);
  }
}

TEST(ConfigPanel, CaptionAndWebsiteButton) {
  ConfigPanel p;
  p.applyPackage(PackageHeader{}, "Autumn", "");
  EXPECT_EQ(p.windowCaption, "Autumn");
  EXPECT_FALSE(p.btnWebsite.visible);
  // The second call on the same panel must bring the button back, so visibility has to be set in
  // both directions and not just cleared.
  p.applyPackage(PackageHeader{}, "Autumn", "www.example.com");
  EXPECT_TRUE(p.btnWebsite.visible);
}

TEST(ConfigPanel, BannerRules) {
  struct Case {
    int bannerSize;
    const char* link;
    bool strip;
    PointerShape pointer;
    int height;
  };
  // The banner's size decides whether the strip appears; the link matters only for the pointer,
  // and only when there is a strip. Without it the controls move up from 69 to 0 and the dialog
  // loses the same amount: 399 - 69 = 330.
  const Case cases[] = {{0, "", false, PointerShape::Default, 330},
                        {0, "http://example.com", false, PointerShape::Default, 330},
                        {500, "", true, PointerShape::Default, 399},
                        {500, "http://example.com", true, PointerShape::Hand, 399}};
  for (const Case& c : cases) {
    ConfigPanel p;
    // Hidden first, so that the checks below prove configBoxActive() shows them and do not just
    // see the initial state.
    p.bannerPlaceHolderPanel.visible = p.configControlsPanel.visible = p.panel3.visible = false;
    PackageHeader h;
    h.BannerSize = c.bannerSize;
    p.configBoxActive(h, c.link);
    EXPECT_EQ(p.bannerPlaceHolderPanel.visible, c.strip);
    EXPECT_EQ(p.imgBanner.pointer, c.pointer);
    EXPECT_EQ(p.dialogSize(), (WindowSize{505, c.height}));
    EXPECT_TRUE(p.configControlsPanel.visible && p.panel3.visible && p.panelWebBanner.visible);
    EXPECT_EQ(p.configControlsPanel.bounds.top, c.strip ? 69 : 0);
  }
}

// Add, select and remove as the buttons and the list report them; the list keeps each folder
// once, and Remove is usable only with a folder selected.
TEST(ConfigPanel, FolderListAddSelectRemove) {
  ConfigPanel p;
  p.fillFromSettings(PlayerSettings{});
  EXPECT_TRUE(p.lbFolders.items.empty() && p.lblNoFolder.visible);
  EXPECT_FALSE(p.btnRemoveFolder.enabled);

  // The trailing slash is removed before the folder is listed, which lets the later add without a
  // slash be recognized as the same folder.
  p.onAddFolder("/home/me/Pictures/");
  p.onAddFolder("/mnt/photos");
  EXPECT_EQ(p.lbFolders.items, (std::vector<std::string>{"/home/me/Pictures", "/mnt/photos"}));
  EXPECT_EQ(p.lbFolders.itemIndex, 1);
  EXPECT_TRUE(p.btnRemoveFolder.enabled);
  EXPECT_FALSE(p.lblNoFolder.visible);

  p.onAddFolder("/home/me/Pictures");  // already there: selected, not added
  EXPECT_EQ(p.lbFolders.items.size(), 2u);
  EXPECT_EQ(p.lbFolders.itemIndex, 0);
  EXPECT_NE(p.lblStatus.caption.find("already"), std::string::npos);
  p.onAddFolder("");
  // Folders are saved as one text with a line break between them, so a name that contains one
  // would come back as two folders. It is refused with a message.
  p.onAddFolder("/home/me/two\nlines");
  EXPECT_EQ(p.lbFolders.items.size(), 2u);
  EXPECT_NE(p.lblStatus.caption.find("line break"), std::string::npos);

  // An index outside the list clears the selection instead of being stored, so Remove cannot act
  // on an item that does not exist.
  p.onFolderSelect(7);
  EXPECT_EQ(p.lbFolders.itemIndex, -1);
  EXPECT_FALSE(p.btnRemoveFolder.enabled);
  p.onRemoveFolderClick();  // nothing selected: nothing goes
  EXPECT_EQ(p.lbFolders.items.size(), 2u);

  p.onFolderSelect(0);
  p.onRemoveFolderClick();
  EXPECT_EQ(p.lbFolders.items, std::vector<std::string>{"/mnt/photos"});
  // The index stays at 0, which now means the folder that moved up. When the last folder goes, it
  // becomes -1 and Remove is disabled.
  EXPECT_EQ(p.lbFolders.itemIndex, 0) << "the next folder is selected";
  EXPECT_EQ(asMap(p.saveValues()).at("Folders").text, "/mnt/photos");
  p.onRemoveFolderClick();
  EXPECT_TRUE(p.lbFolders.items.empty());
  EXPECT_EQ(p.lbFolders.itemIndex, -1);
  EXPECT_FALSE(p.btnRemoveFolder.enabled);
  EXPECT_TRUE(p.lblNoFolder.visible);
  EXPECT_EQ(asMap(p.saveValues()).at("Folders").text, "");
}

TEST(ConfigPanel, AFolderIsListedWithoutItsTrailingSeparator) {
  // Roots keep their separator: "/" would become empty without it, and "C:" means the current
  // folder of the drive and not its root. A doubled slash shrinks to the single root slash.
  const std::pair<const char*, const char*> cases[] = {{"/a/b/", "/a/b"},
                                                       {"/a/b", "/a/b"},
                                                       {"/", "/"},
                                                       {"//", "/"},
                                                       {"C:\\", "C:\\"},
                                                       {"C:\\Photos\\", "C:\\Photos"},
                                                       {"\\\\nas\\share\\", "\\\\nas\\share"}};
  for (const auto& [picked, listed] : cases) {
    ConfigPanel p;
    p.onAddFolder(picked);
    EXPECT_EQ(p.lbFolders.items, std::vector<std::string>{listed}) << picked;
  }
}

// The stored list is outside input; what the panel saves is clean, and the excluded
// sub-folders, which it does not show, are saved back as they were.
TEST(ConfigPanel, StoredFoldersAreCleanedAndTheExcludedOnesKept) {
  ConfigPanel p;
  PlayerSettings s;
  // Holds a carriage return, an empty line, a trailing slash and two repeats. After cleaning, six
  // pieces leave two folders, in the order of their first appearance.
  s.Folders = "C:\\Photos\r\n\n/mnt/a/\n/mnt/a\nC:\\Photos\n";
  s.ExcludedFolders = "C:\\Photos\\old\n/mnt/a/.cache";
  s.RecentDays = 5000;
  p.fillFromSettings(s);
  EXPECT_EQ(p.lbFolders.items, (std::vector<std::string>{"C:\\Photos", "/mnt/a"}));
  EXPECT_EQ(p.lbFolders.itemIndex, -1);
  const auto v = asMap(p.saveValues());
  EXPECT_EQ(v.at("Folders").text, "C:\\Photos\n/mnt/a");
  EXPECT_EQ(v.at("ExcludedFolders").text, s.ExcludedFolders);
  // The days are held within 1 to 3650, so 5000 is cut to 3650 here and 0 is raised to 1 below.
  EXPECT_EQ(v.at("RecentDays").integer, 3650);
  s.RecentDays = 0;
  p.fillFromSettings(s);
  EXPECT_EQ(p.seRecentDays.value, 1);
}

TEST(ConfigPanel, FolderOptions) {
  ConfigPanel p;
  p.fillFromSettings(PlayerSettings{});
  EXPECT_TRUE(p.cbSubfolders.checked);
  EXPECT_FALSE(p.cbFolderJoin.checked || p.cbByDateTaken.checked || p.cbRecentFirst.checked);
  EXPECT_EQ(p.seRecentDays.value, 30);
  EXPECT_FALSE(p.seRecentDays.enabled || p.lblRecentDays.enabled || p.lblRecentDaysUnit.enabled);
  EXPECT_NE(p.cbByDateTaken.hint.find("sequential"), std::string::npos);
  // The day count has a meaning only together with this box, so the field and both its labels are
  // enabled and disabled with it.
  p.clickCheckBox(p.cbRecentFirst);
  EXPECT_TRUE(p.seRecentDays.enabled && p.lblRecentDays.enabled && p.lblRecentDaysUnit.enabled);
  p.seRecentDays.setValue(7);
  p.clickCheckBox(p.cbSubfolders);
  p.clickCheckBox(p.cbFolderJoin);
  p.clickCheckBox(p.cbByDateTaken);
  const auto v = asMap(p.saveValues());
  for (const char* name : {"FolderJoin", "ByDateTaken", "RecentFirst"})
    EXPECT_EQ(v.at(name).integer, 1) << name;
  EXPECT_EQ(v.at("FolderSubfolders").integer, 0);
  EXPECT_EQ(v.at("RecentDays").integer, 7);
  p.clickCheckBox(p.cbRecentFirst);
  EXPECT_FALSE(p.seRecentDays.enabled);
}

// Every show has the tab (the folders are the user's); an empty list says what plays then.
TEST(ConfigPanel, FoldersTabFitsAndSaysWhatAnEmptyListPlays) {
  for (bool photoShow : {false, true}) {
    ConfigPanel p;
    PackageHeader h;
    // This header field selects which of the two captions the empty list shows; it does not affect
    // whether the tab is visible.
    h.Reserved52 = photoShow ? kFollowsUserPhotos : 0;
    p.applyPackage(h, "Show", "");
    p.fillFromSettings(PlayerSettings{});
    EXPECT_TRUE(p.tsFolders.visible);
    EXPECT_TRUE(p.lblNoFolder.visible);
    EXPECT_EQ(p.lblNoFolder.caption, photoShow ? "No folder chosen: your Pictures folder"
                                               : "No folder chosen: the show's own pictures");
  }
  ConfigPanel p;
  EXPECT_EQ(p.dialogSize(), (WindowSize{505, 399})) << "the dialog keeps its size";
  int tabs = 0;
  // The comparison yields 0 or 1, so the sum counts the tab sheets, hidden ones included.
  for (Control* c : p.controls()) tabs += c->kind == ControlKind::TabSheet;
  EXPECT_LE(tabs * p.pageControl.tabWidth, p.pageControl.bounds.width()) << "the tabs fit side by side";
  for (Control* c : p.controls()) {
    const Control* parent = p.find(c->parent);
    // Looks at controls directly on the Folders tab and those one group deeper. Top-level controls
    // have no parent to measure against and are skipped.
    if (!parent || (parent != &p.tsFolders && parent->parent != p.tsFolders.name)) continue;
    EXPECT_LE(c->bounds.right, parent->bounds.width()) << c->name;
    EXPECT_LE(c->bounds.bottom, parent->bounds.height()) << c->name;
  }
}

// Connects a panel to a real transition engine and a surface of the sample size. Members are
// destroyed in reverse order, so the panel goes before the engine and surface attached to it, and
// the engine before the loop and clock it was built with; keep the declarations in this order.
class PreviewTest : public ::testing::Test {
 protected:
  HeadlessMainLoop loop;
  RealClock clock;
  TransitionEngine engine{loop, clock};
  HeadlessSurface surface{kSampleWidth, kSampleHeight};
  ConfigPanel panel;

  void SetUp() override {
    panel.attachPreview(engine, surface);
    panel.prepareForConfiguration(0);
  }
  static bool same(const Bitmap32& a, const Bitmap32& b) {
    // Sizes are compared first, because the loops use a's size to read pixels from b.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
  }
};

TEST_F(PreviewTest, StartsOnSecondPictureAndAlternates) {
  // Attaching shows the second picture, so the first preview runs towards the first picture and
  // the next one back again.
  EXPECT_TRUE(same(surface.bitmap(), panel.imgPT2Picture));
  panel.onPreviewTimer();  // nothing clicked yet
  EXPECT_FALSE(engine.transBusy);
  panel.clickEffect(114, false);  // "Crossfade", not checked: previews anyway
  EXPECT_TRUE(panel.previewPending);
  panel.onPreviewTimer();
  // The tick uses up the pending click before the transition has finished; waitIdle() then lets it
  // run to its end, so the surface can be compared with a whole picture.
  EXPECT_FALSE(panel.previewPending);
  engine.waitIdle();
  EXPECT_EQ(engine.lastEffectId(), 115);
  EXPECT_TRUE(same(surface.bitmap(), panel.imgPT1Picture));
  panel.clickEffect(0, true);
  EXPECT_TRUE(panel.lbEffects.checked[0]);
  panel.onPreviewTimer();
  engine.waitIdle();
  EXPECT_EQ(engine.lastEffectId(), 1);
  EXPECT_TRUE(same(surface.bitmap(), panel.imgPT2Picture));
}

TEST_F(PreviewTest, ClicksDuringAPreviewStopItAndStartOneMore) {
  panel.clickEffect(114, false);
  panel.onPreviewTimer();
  ASSERT_TRUE(engine.transBusy);
  panel.clickEffect(3, false);
  panel.clickEffect(8, false);
  // A click during a preview asks the engine to stop but does not start anything itself. The click
  // stays pending until a tick finds the engine idle.
  EXPECT_TRUE(engine.transAbort);
  panel.onPreviewTimer();  // still busy: waits for the engine
  EXPECT_TRUE(panel.previewPending);
  engine.waitIdle();
  // Fewer frames than the full step count show that the preview was cut short and did not simply
  // run out.
  EXPECT_LT(engine.lastFrameCount(), kPreviewStepCount);
  panel.onPreviewTimer();
  EXPECT_FALSE(panel.previewPending);
  engine.waitIdle();
  // The last click wins: item 8 is effect 9, and the click on item 3 is not played afterwards
  // because one pending mark covers both.
  EXPECT_EQ(engine.lastEffectId(), 9);
  panel.onPreviewTimer();  // no new click: nothing more
  EXPECT_FALSE(engine.transBusy);
}

}  // namespace
}  // namespace show
