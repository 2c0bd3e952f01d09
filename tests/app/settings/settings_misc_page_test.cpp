// The other-settings page: balloons, the cursor, disguise, texture filters,
// pausing, the battle options, the reset and what closing writes.
#include "app/settings/settings_misc_page.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/cursor/cursor.h"
#include "app/device/texture_filters.h"
#include "framework/graphics/graphics_settings.h"
#include "settings_test_fixture.h"

namespace settings_misc_page_test {

using namespace settings_test;

// The cursor table, the start-up image, the filters and the image cache switch are globals that
// outlast a test. They are reset after the base setup, so no test depends on the order of running.
class MiscPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // No list index equals -1, so until a test remembers a start-up image, every cursor choice
    // counts as different from it and is stored.
    StartupCursorImage = -1;
    CursorTable.clear();
    TextureFilterMin = TextureFilterMag = 1;
    EnableImageCache = ImageCacheDefault();
  }
  void TearDown() override {
    CursorTable.clear();
    StartupCursorImage = -1;
    SettingsTest::TearDown();
  }
  HWND Open() { return OpenPage(IDD_MISC_PAGE, MiscPageProc); }
  // The record is zeroed and at most size - 1 bytes are copied, so the name is always terminated.
  // Cursors have to be added before the page opens and fills its list.
  static void AddCursor(const char* name) {
    cursor_record_t record{};
    std::strncpy(record.display_name, name, sizeof record.display_name - 1);
    CursorTable.push_back(record);
  }
  // Reads a combo box in list order and converts each item from CP932, so that it can be compared
  // with UTF-8 literals.
  static std::vector<std::string> Items(HWND page, int id) {
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[64] = {};
      SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(Utf8(text));
    }
    return items;
  }
};

TEST_F(MiscPageTest, BalloonDelayLabelFollowsTheSlider) {
  HWND page = Open();
  EXPECT_EQ(Text(page, 1007), "表示まで 0.5秒");
  const struct {
    int position;
    int32_t time;
    // Each slider step is half a second, so position 3 is 1500 ms. The order of the cases matters:
    // the last one leaves 1000, the value expected in the registry after closing.
    const char* label;
  } cases[] = {{3, 1500, "表示まで 1.5秒"}, {0, 0, "表示まで 0.0秒"}, {2, 1000, "表示まで 1.0秒"}};
  for (const auto& c : cases) {
    dlg::UserSlide(page, 1008, c.position);
    EXPECT_EQ(AppSettings.BalloonTime, c.time);
    EXPECT_EQ(Text(page, 1007), c.label);
  }
  dlg::UserClick(page, 1006);
  EXPECT_EQ(AppSettings.BalloonEnable, 0);
  // Switching balloons off greys the delay label and its slider at once, yet the delay is still
  // stored at closing.
  EXPECT_FALSE(dlg::ControlEnabled(page, 1007));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1008));
  ClosePage(page);
  EXPECT_EQ(Read("BalloonTime"), 1000u);
  EXPECT_TRUE(Stored("BalloonEnable"));
}

TEST_F(MiscPageTest, CursorSpeedAndAutomaticMovement) {
  HWND page = Open();
  EXPECT_EQ(Position(page, 1005), 1);
  EXPECT_EQ(Text(page, 1004), "速度(低速)");
  // Slider and setting run in opposite directions: the far position 4 gives CursorSpeed 1,
  // labelled as instant.
  dlg::UserSlide(page, 1005, 4);
  EXPECT_EQ(AppSettings.CursorSpeed, 1);
  EXPECT_EQ(Text(page, 1004), "速度(瞬時)");
  dlg::UserClick(page, 1003);
  EXPECT_EQ(AppSettings.CursorAutoMove, 0);
  EXPECT_FALSE(dlg::ControlEnabled(page, 1004));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1005));
  ClosePage(page);
  EXPECT_EQ(Read("CursorSpeed"), 1u);
  EXPECT_EQ(Read("CursorAutoMove"), 0u);
}

TEST_F(MiscPageTest, ListsAndTheirSelections) {
  AddCursor("Arrow");
  AddCursor("Hand");
  AppSettings.CursorImage = 1;
  AppSettings.FullScreenDisguiseType = 3;
  HWND page = Open();
  EXPECT_EQ(Items(page, 1011), (std::vector<std::string>{"Arrow", "Hand"}));
  EXPECT_EQ(Selection(page, 1011), 1);
  EXPECT_EQ(Items(page, 1009), (std::vector<std::string>{"偽装しない", "全面真っ黒にする", "メモ帳を装う",
                                                         "タスクトレイに格納"}));
  EXPECT_EQ(Selection(page, 1010), 3);
  EXPECT_EQ(Selection(page, 1329), 2);
  dlg::UserSelect(page, 1009, 0);
  dlg::UserSelect(page, 1329, 3);
  dlg::UserSelect(page, 1011, 0);
  // List choices reach the settings at once, while the registry is checked only after closing.
  EXPECT_EQ(AppSettings.WindowDisguiseType, 0);
  EXPECT_EQ(AppSettings.BtlSortMode, 3);
  EXPECT_EQ(AppSettings.CursorImage, 0);
  EXPECT_FALSE(dlg::ControlVisible(page, 1142));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1143));
  ClosePage(page);
  EXPECT_EQ(Read("WindowDisguiseType"), 0u);
  EXPECT_TRUE(Stored("CursorImage"));  // differs from the start-up image
}

TEST_F(MiscPageTest, FiltersListWhatTheDeviceSupports) {
  Calls().has_device = true;
  // The first three bits fill list 1015 with none, linear and anisotropic filtering, and the last
  // one puts linear in list 1016. A maximum anisotropy of 4 ends the anisotropic entries at x4.
  Calls().filter_caps = 0x100 | 0x200 | 0x400 | 0x2000000;
  Calls().max_anisotropy = 4;
  HWND page = Open();
  EXPECT_EQ(Items(page, 1015), (std::vector<std::string>{"なし", "線形", "異方性(x2)", "異方性(x4)"}));
  EXPECT_EQ(Items(page, 1016), (std::vector<std::string>{"線形"}));
  EXPECT_EQ(Selection(page, 1015), 1);
  dlg::UserSelect(page, 1015, 3);
  // A filter choice does not wait for the page to close: the global and the registry change
  // immediately and one frame is run.
  EXPECT_EQ(TextureFilterMin, 3);
  EXPECT_EQ(Read("TextureFilterMin"), 3u);
  EXPECT_EQ(Calls().frames_run, 1);
  ClosePage(page);
}

TEST_F(MiscPageTest, AStoredFilterTheDeviceLacksLeavesNoSelection) {
  Calls().has_device = true;
  Calls().filter_caps = 0x100 | 0x200;
  WriteRegistryDword(4, "main", "TextureFilterMin");
  HWND page = Open();
  // Setup left 1 here, so the 4 shows that opening the page reads the registry. The list has no
  // such entry, but the value is kept and not replaced by a supported one.
  EXPECT_EQ(TextureFilterMin, 4);
  EXPECT_EQ(Selection(page, 1015), CB_ERR);
  ClosePage(page);
}

TEST_F(MiscPageTest, FullScreenLocksThePauseBoxAndNeverWritesIt) {
  Calls().windowed = false;
  HWND page = Open();
  // In full screen the box shows a tick although PauseInactive is 0. Closing must not take that
  // display for a choice, so both memory and registry stay as they were.
  EXPECT_TRUE(Checked(page, 1012));
  EXPECT_FALSE(dlg::ControlEnabled(page, 1012));
  ClosePage(page);
  EXPECT_EQ(AppSettings.PauseInactive, 0);
  EXPECT_FALSE(Stored("PauseInactive"));
  Calls().windowed = true;
  page = Open();
  EXPECT_FALSE(Checked(page, 1012));
  dlg::UserClick(page, 1012);
  ClosePage(page);
  EXPECT_EQ(AppSettings.PauseInactive, 1);
  EXPECT_EQ(Read("PauseInactive"), 1u);
}

TEST_F(MiscPageTest, BattleBoxesAreReadWhenThePageCloses) {
  HWND page = Open();
  dlg::UserClick(page, 1158);
  dlg::UserClick(page, 1159);
  dlg::UserClick(page, 1013);
  // The boxes have been clicked but not yet read, so a setting still has its old value until
  // ClosePage.
  EXPECT_EQ(AppSettings.BtlSkipEnable, 0);
  ClosePage(page);
  EXPECT_EQ(AppSettings.BtlSkipEnable, 1);
  EXPECT_EQ(AppSettings.BtlTextVisible, 0);
  EXPECT_EQ(AppSettings.AdvEffectEnable, 0);
  EXPECT_EQ(Read("BtlSkipEnable"), 1u);
  EXPECT_TRUE(Stored("BtlTextVisible"));
  EXPECT_FALSE(Stored("BtlReopen"));
}

TEST_F(MiscPageTest, ImageCacheIsWrittenByTheMemoryRule) {
  const int32_t fallback = ImageCacheDefault();
  // A page closed without a change must not leave the machine's own default behind as a stored
  // value.
  ClosePage(Open());
  EXPECT_FALSE(Stored("EnableImageCache"));
  HWND page = Open();
  dlg::UserClick(page, 1320);
  ClosePage(page);
  // The default depends on the machine, so the expected value is its opposite, 1 - fallback, and
  // not a fixed number.
  EXPECT_EQ(EnableImageCache, 1 - fallback);
  EXPECT_EQ(Read("EnableImageCache"), static_cast<DWORD>(1 - fallback));
}

TEST_F(MiscPageTest, ResetDeletesEverythingAndKeepsThe3dValuesInMemory) {
  AddCursor("A");
  AddCursor("B");
  AddCursor("C");
  // Image 2 is current when the start-up image is remembered, and the change to 0 comes
  // afterwards. The reset must therefore return to 2, which needs three cursors in the table.
  AppSettings.CursorImage = 2;
  RememberStartupCursorImage();  // as start-up does
  AppSettings.CursorImage = 0;
  AppSettings.ShadowEnable = 0;
  AppSettings.HSceneSkip = 0;
  AppSettings.BtlSortMode = 0;
  for (const char* name : {"ShadowEnable", "CursorImage", "BtlSortMode", "AdvNude", "HSceneSkip"})
    WriteRegistryDword(0, "main", name);
  HWND page = Open();
  dlg::UserClick(page, 1017);
  EXPECT_EQ(AppSettings.CursorImage, 2);
  EXPECT_EQ(Selection(page, 1011), 2);
  EXPECT_EQ(AppSettings.HSceneSkip, 1);
  // The reset deletes the stored value but leaves the setting in memory, so closing the page
  // writes the same 0 again. CursorImage and HSceneSkip are back at their reset values and remain
  // unstored.
  EXPECT_EQ(AppSettings.ShadowEnable, 0);
  EXPECT_EQ(Selection(page, 1329), 2);
  for (const char* name : {"ShadowEnable", "CursorImage", "BtlSortMode", "AdvNude", "HSceneSkip"})
    EXPECT_FALSE(Stored(name)) << name;
  ClosePage(page);
  EXPECT_TRUE(Stored("ShadowEnable"));
  EXPECT_EQ(Read("ShadowEnable"), 0u);
  EXPECT_FALSE(Stored("CursorImage"));
  EXPECT_FALSE(Stored("HSceneSkip"));
}

}  // namespace
