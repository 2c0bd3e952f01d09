// The voice page: rows, group switches, the stored switch values, the
// volume popup and the reset.
#include <gtest/gtest.h>

#include "app/settings/voice_page.h"
#include "app/settings/volume_page.h"
#include "framework/sound/volume.h"
#include "settings_test_fixture.h"

namespace settings_voice_page_test {

using namespace settings_test;

// Checks how the voice page moves a character's setting between the "voice" registry key, the
// CharacterVoiceSwitch table and the controls. A setting is one number, a volume from 0 to 100
// combined with flags for a row or its group being off. Row and group clicks are written at once,
// the popup's volume only on OK, and the scenario options when the page closes. Box ids do not
// follow table order, but the volume buttons do: entry 1 belongs to kShione and button 1201, entry
// 3 to kLadies and 1203.
constexpr int kMens = 1301, kShione = 1305, kHonori = 1306, kLadies = 1302;

class VoicePageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    dlg::PinDialogDpi(96.0f);
    // Loaded after the base SetUp has emptied the registry, so the table starts from defaults
    // instead of a previous test's values.
    LoadCharacterVoiceSwitches();
  }
  void TearDown() override {
    dlg::PinDialogDpi(0.0f);
    SettingsTest::TearDown();
  }
  HWND Open() { return OpenPage(IDD_VOICE_PAGE, VoicePageProc); }
  // Writes the registry only. CharacterVoiceSwitch keeps its old value until the switches are
  // loaded again, so a test that needs both calls LoadCharacterVoiceSwitches afterwards.
  static void StoreRow(const char* name, DWORD value) { WriteRegistryDword(value, "voice", name); }
};

TEST_F(VoicePageTest, SetCharacterVoiceBits) {
  const struct {
    int32_t volume;
    bool on;
    bool female_group_on;
    uint32_t value;
  } cases[] = {
      {100, true, true, 100},
      {150, true, true, 100},
      {-5, true, true, 0},
      {40, false, true, 40 | kVoiceRowOff},
      {40, true, false, 40 | kVoiceGroupOff},
      {7, false, false, 7 | kVoiceRowOff | kVoiceGroupOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // SetCharacterVoice is not told the group's state, so it is stored beforehand for the call to
    // pick up.
    WriteRegistryDword(c.female_group_on ? 1 : 0, "voice", "female");
    SetCharacterVoice(kShione, c.volume, c.on);
    EXPECT_EQ(CharacterVoiceSwitch[1], c.value);
  }
  const uint32_t before = CharacterVoiceSwitch[0];
  SetCharacterVoice(9999, 10, true);  // no such row
  EXPECT_EQ(CharacterVoiceSwitch[0], before);
}

TEST_F(VoicePageTest, RowsGetVolumeButtonsBesideTheirBoxes) {
  // Replaces the fixture's 96 before the page is laid out. At this doubled DPI, the width of 96
  // and gap of 8 correspond to 48 and 4 at normal size.
  dlg::PinDialogDpi(192.0f);
  HWND page = Open();
  const RECT check = ControlClientRect(page, kShione);
  const RECT button = ControlClientRect(page, 1201);
  EXPECT_EQ(button.right - button.left, 96);
  EXPECT_EQ(button.left - check.right, 8);
  EXPECT_EQ(button.top, check.top);
  EXPECT_EQ(Text(page, 1201), "100 %");
  ClosePage(page);
}

TEST_F(VoicePageTest, ARowShownOnlyAfterAStoredValueIsHiddenUntilThen) {
  HWND page = Open();
  EXPECT_EQ(Text(page, kHonori), "？？？");
  EXPECT_FALSE(dlg::ControlEnabled(page, kHonori));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1202));
  // The hidden row still shows the defaults, checked and 100 %, although neither control can be
  // used.
  EXPECT_TRUE(Checked(page, kHonori));
  EXPECT_EQ(Text(page, 1202), "100 %");
  ClosePage(page);
  // A stored value is enough to reveal the row, even one that switches it off. The name and 55 %
  // then appear, while the cleared box keeps the volume button disabled.
  StoreRow("HONORI", 55 | kVoiceRowOff);
  page = Open();
  EXPECT_EQ(Text(page, kHonori), " 樋詰 ほのり");
  EXPECT_TRUE(dlg::ControlEnabled(page, kHonori));
  EXPECT_FALSE(Checked(page, kHonori));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1202));  // switched off
  EXPECT_EQ(Text(page, 1202), "55 %");
  ClosePage(page);
}

TEST_F(VoicePageTest, UncheckingARowWritesItsValueEvenWhenNoneWasStored) {
  HWND page = Open();
  EXPECT_FALSE(Stored("MENS", "voice"));
  dlg::UserClick(page, kMens);
  // The volume stays in the value beside the off flag, so checking the box again brings back 100.
  // That second click stores a plain 100 instead of deleting the entry.
  EXPECT_EQ(Read("MENS", "voice"), 100 | kVoiceRowOff);
  EXPECT_EQ(CharacterVoiceSwitch[0], 100 | kVoiceRowOff);
  EXPECT_FALSE(dlg::ControlEnabled(page, 1200));
  dlg::UserClick(page, kMens);
  EXPECT_EQ(Read("MENS", "voice"), 100u);
  EXPECT_TRUE(dlg::ControlEnabled(page, 1200));
  ClosePage(page);
}

TEST_F(VoicePageTest, FemaleGroupSwitchDisablesItsRowsAndRewritesOnlyStoredOnes) {
  // One row of the group gets a stored value and the others none, so that the two kinds can be
  // told apart after the switch is clicked.
  StoreRow("SHIONE", 80);
  LoadCharacterVoiceSwitches();
  HWND page = Open();
  dlg::UserClick(page, 1108);
  EXPECT_EQ(Read("female", "voice"), 0u);
  // Checked besides the value, so that a missing entry cannot pass for a stored zero.
  EXPECT_TRUE(Stored("female", "voice"));
  for (int id : {kShione, kLadies, 1201, 1203}) EXPECT_FALSE(dlg::ControlEnabled(page, id)) << id;
  EXPECT_TRUE(dlg::ControlEnabled(page, kMens));
  // The stored row keeps its 80 and gains the group flag. The row without an entry gets the flag
  // in the table alone, and a row outside the group stays at 100.
  EXPECT_EQ(Read("SHIONE", "voice"), 80 | kVoiceGroupOff);
  EXPECT_FALSE(Stored("LADIES", "voice"));
  EXPECT_EQ(CharacterVoiceSwitch[3], 100 | kVoiceGroupOff);
  EXPECT_EQ(CharacterVoiceSwitch[0], 100u);
  dlg::UserClick(page, 1108);
  EXPECT_EQ(Read("SHIONE", "voice"), 80u);
  EXPECT_TRUE(dlg::ControlEnabled(page, 1201));
  EXPECT_EQ(Read("female", "voice"), 1u);  // stored before, so written back
  ClosePage(page);
}

TEST_F(VoicePageTest, PopupCancelLeavesTheRowAndOkAppliesTheVolume) {
  HWND page = Open();
  // The click below opens a modal popup and does not return until it closes, so the driver that
  // operates it must be installed first.
  dlg::SetModalDriver([](HWND popup) {
    // The title is compared in code page 932 because it is read directly, without the fixture's
    // conversion to UTF-8.
    EXPECT_EQ(dlg::DialogTitle(popup), platform::utf8_to_cp932(" 檜間 汐音"));
    dlg::UserSlide(popup, 1045, 30);
    EXPECT_EQ(dlg::ControlText(popup, 1046), "30");
    dlg::UserEscape(popup);
  });
  dlg::UserClick(page, 1201);
  EXPECT_EQ(CharacterVoiceSwitch[1], 100u);
  EXPECT_FALSE(Stored("SHIONE", "voice"));
  dlg::SetModalDriver([](HWND popup) {
    // The box is capped while typing, so 250 turns into 100 at once. Typing 45 then moves the
    // slider along, and OK carries that value to the table, the registry and the row's button.
    dlg::UserType(popup, 1046, "250");
    EXPECT_EQ(dlg::ControlText(popup, 1046), "100");
    dlg::UserType(popup, 1046, "45");
    EXPECT_EQ(SendDlgItemMessageA(popup, 1045, TBM_GETPOS, 0, 0), 45);
    dlg::UserClick(popup, IDOK);
  });
  dlg::UserClick(page, 1201);
  dlg::SetModalDriver(nullptr);
  EXPECT_EQ(CharacterVoiceSwitch[1], 45u);
  EXPECT_EQ(Read("SHIONE", "voice"), 45u);
  EXPECT_EQ(Text(page, 1201), "45 %");
  ClosePage(page);
}

TEST_F(VoicePageTest, SampleLineOfARow) {
  char name[64];
  EXPECT_EQ(VoiceSampleName(0, name, sizeof name), nullptr);  // "*": never a sample
  ASSERT_NE(VoiceSampleName(1, name, sizeof name), nullptr);
  EXPECT_STREQ(name, kVoiceSampleLine);
  // The recording hooks leave this lookup unassigned, so the calls above use the built-in line.
  // Once it is set, even row 0 gets a name.
  SettingsHooks.find_sample_voice = [](int row, char* out, size_t size) {
    std::snprintf(out, size, "line%d", row);
    return true;
  };
  ASSERT_NE(VoiceSampleName(0, name, sizeof name), nullptr);
  EXPECT_STREQ(name, "line0");
}

TEST_F(VoicePageTest, ScenarioOptionsAreWrittenWhenThePageCloses) {
  HWND page = Open();
  EXPECT_TRUE(Checked(page, 1315));
  dlg::UserClick(page, 1109);
  // Unlike a row, an option stays in its control until the page closes; only then do AppSettings
  // and the registry change. The untouched BackVoice is not written at all.
  EXPECT_EQ(AppSettings.VoiceSkip, 0);
  ClosePage(page);
  EXPECT_EQ(AppSettings.VoiceSkip, 1);
  EXPECT_EQ(Read("VoiceSkip"), 1u);
  EXPECT_FALSE(Stored("BackVoice"));
}

TEST_F(VoicePageTest, ResetKeepsStoredRowsDeletesGroupsAndOptions) {
  StoreRow("SHIONE", 20 | kVoiceRowOff);
  WriteRegistryDword(0, "voice", "male");
  WriteRegistryDword(1, "main", "VoiceSkip");
  AppSettings.VoiceSkip = 1;
  LoadCharacterVoiceSwitches();
  HWND page = Open();
  EXPECT_FALSE(Checked(page, 1107));
  dlg::UserClick(page, 1110);
  // A row with an entry is rewritten to a plain 100, losing both its 20 and its off flag, whereas
  // a row without one stays unstored.
  EXPECT_EQ(Read("SHIONE", "voice"), 100u);
  EXPECT_FALSE(Stored("MENS", "voice"));
  EXPECT_FALSE(Stored("male", "voice"));
  EXPECT_FALSE(Stored("VoiceSkip"));
  EXPECT_TRUE(Checked(page, 1107));
  EXPECT_TRUE(Checked(page, kShione));
  EXPECT_EQ(CharacterVoiceSwitch[0], 100u);
  ClosePage(page);
  // Asked again after closing, because that is when options are written and a deleted value could
  // come back.
  EXPECT_FALSE(Stored("VoiceSkip"));
}

// The popup's preview line on a sound device: it plays only while the thumb
// is held, and keys and channel clicks move the volume silently.
class VoicePopupSoundTest : public SettingsSoundTest {
 protected:
  void SetUp() override {
    // The base fixture clears the registry and creates the sound device, both of which the later
    // steps rely on.
    SettingsSoundTest::SetUp();
    dlg::PinDialogDpi(96.0f);
    LoadCharacterVoiceSwitches();
  }
  void TearDown() override {
    dlg::PinDialogDpi(0.0f);
    SettingsSoundTest::TearDown();
  }
};

TEST_F(VoicePopupSoundTest, OnlyADraggedThumbPlaysThePreviewLine) {
  ShipSamples({std::string("voice\\") + kVoiceSampleLine + ".wav"});
  HWND page = OpenPage(IDD_VOICE_PAGE, VoicePageProc);
  constexpr int32_t kUntagged = 0;  // the preview is no level group's buffer
  dlg::SetModalDriver([&](HWND popup) {
    // The steps build on each other from the starting 100: a line moves by 1 and a page by 20, so
    // 99 and 79 are followed by 80, then the two ends.
    const struct {
      WORD code;
      const char* shown;
    } keys[] = {{TB_LINEUP, "99"}, {TB_PAGEUP, "79"}, {TB_LINEDOWN, "80"}, {TB_TOP, "0"}, {TB_BOTTOM, "100"}};
    for (const auto& key : keys) {
      SCOPED_TRACE(key.code);
      EXPECT_TRUE(dlg::UserTrackKey(popup, 1045, key.code));
      EXPECT_EQ(dlg::ControlText(popup, 1046), key.shown);
      EXPECT_FALSE(VoicePreviewPlaying());
    }
    // A click on the channel moves one page towards the low end, from 100 to 80, without starting
    // the preview.
    dlg::UserTrackPageClick(popup, 1045, false);
    EXPECT_EQ(dlg::ControlText(popup, 1046), "80");
    EXPECT_EQ(LoopingBuffers(kUntagged), 0);

    dlg::UserThumbTrack(popup, 1045, 30);
    EXPECT_TRUE(VoicePreviewPlaying());
    EXPECT_EQ(LoopingBuffers(kUntagged), 1);
    // The row's percentage scales the overall voice level, which is first shifted by 10000 to
    // DirectSound's range of -10000 to 0.
    EXPECT_EQ(GroupVolume(kUntagged), ScaleVolume(VoiceLevel - 10000, 0.3));
    dlg::UserThumbTrack(popup, 1045, 50);
    // Still one buffer after the second move: the drag adjusts the running preview instead of
    // starting another.
    EXPECT_EQ(LoopingBuffers(kUntagged), 1);
    EXPECT_EQ(GroupVolume(kUntagged), ScaleVolume(VoiceLevel - 10000, 0.5));
    dlg::UserThumbRelease(popup, 1045);
    EXPECT_FALSE(VoicePreviewPlaying());
    EXPECT_EQ(LoopingBuffers(kUntagged), 0);

    // Cancelled in the middle of a drag: closing drops the preview.
    dlg::UserThumbTrack(popup, 1045, 40);
    EXPECT_TRUE(VoicePreviewPlaying());
    dlg::UserEscape(popup);
  });
  dlg::UserClick(page, 1201);
  dlg::SetModalDriver(nullptr);
  EXPECT_FALSE(VoicePreviewPlaying());
  EXPECT_EQ(LoopingBuffers(kUntagged), 0);
  // The drag had reached 40 when Escape closed the popup, so the row must still hold its original
  // 100.
  EXPECT_EQ(CharacterVoiceSwitch[1], 100u);
  ClosePage(page);
}

}  // namespace
