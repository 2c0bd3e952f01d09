/*
 * Checks what the slot menus show for empty, damaged and used slots. UpdateSlotMenu turns the slot
 * table into item texts, grayed load items and default marks, and the tests read these back from a
 * real menu by command id. A slot has two items, 40200 plus its number for loading and 40400 plus
 * its number for saving.
 */
#include "system/save/slot_menu.h"

#include <gtest/gtest.h>

#include "app/window/main_window.h"
#include "platform/base/text_codec.h"
#include "save_fixture.h"

namespace slot_menu_test {

class SlotMenu : public SaveFixture {
 protected:
  void SetUp() override {
    // Registered first, because the menu is then loaded by its resource id.
    SaveFixture::SetUp();
    RegisterMainWindowResources();
    menu_ = platform::win32::LoadMenuById(kMainMenuResource);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    // The menu belongs to no window, so nothing else would destroy it.
    DestroyMenu(menu_);
    SaveFixture::TearDown();
  }
  std::string label(UINT id) {
    char text[1100] = {};
    // MF_BYCOMMAND also searches submenus, so ids are found from the top menu.
    GetMenuStringA(menu_, id, text, sizeof text, MF_BYCOMMAND);
    return platform::cp932_to_utf8(text);
  }
  UINT state(UINT id) { return GetMenuState(menu_, id, MF_BYCOMMAND); }
  HMENU menu_ = nullptr;
};

TEST_F(SlotMenu, EmptySlotsReadNoDataAndCannotBeLoaded) {
  UpdateSlotMenu(GetSubMenu(menu_, 0));
  for (UINT slot : {0u, 42u, 99u}) {
    EXPECT_EQ(label(40200 + slot), "データ無し") << slot;
    EXPECT_TRUE(state(40200 + slot) & MF_GRAYED) << slot;
    EXPECT_FALSE(state(40400 + slot) & MF_GRAYED) << "an empty slot can be saved into";
  }
  EXPECT_TRUE(state(40310) & MF_GRAYED) << "the interrupt slot";
  EXPECT_TRUE(state(40305) & MF_GRAYED);
}

TEST_F(SlotMenu, ADamagedSlotSaysSoAndCannotBeLoaded) {
  // File 043 is slot 42, hence items 40242 and 40442.
  scoped_home_t::write_file(file("save043.dat"), "ZF damaged");
  UpdateSlotMenu(GetSubMenu(menu_, 0));
  EXPECT_EQ(label(40242), "データ破損");
  EXPECT_EQ(label(40442), "データ破損");
  EXPECT_TRUE(state(40242) & MF_GRAYED);
  EXPECT_FALSE(state(40442) & MF_GRAYED) << "it can be saved over";
  EXPECT_EQ(label(40241), "データ無し");
}

TEST_F(SlotMenu, UsedSlotsShowTheirLabelAndTheNewestIsTheDefault) {
  save_slot_table_t& table = save_slot_table();
  AutoSlotState().scanned = true;
  for (int32_t slot : {3, 7, 101, 104}) {
    table[slot].used = 1;
    SetField(table[slot].header.title, "t" + std::to_string(slot));
    // 10000000 units of 100 nanoseconds are one second, so a higher slot number is newer: 7 beats
    // 3.
    table[slot].time = platform::make_filetime(133000000000000000ull + uint64_t(slot) * 10000000);
  }
  table[104].time = table[101].time;  // a tie goes to the lower slot
  UpdateSlotMenu(GetSubMenu(menu_, 0));
  EXPECT_FALSE(state(40203) & MF_GRAYED);
  // Just the end is compared, since the date and time before it depend on the local time zone.
  EXPECT_TRUE(label(40203).ends_with(" t3")) << label(40203);
  EXPECT_TRUE(state(40207) & MF_DEFAULT) << "the newest normal slot";
  EXPECT_TRUE(state(40407) & MF_DEFAULT);
  EXPECT_FALSE(state(40203) & MF_DEFAULT);
  EXPECT_TRUE(state(40301) & MF_DEFAULT) << "the newest automatic slot";
  EXPECT_FALSE(state(40304) & MF_DEFAULT);

  // The next refresh moves the mark: the old default item comes back plain.
  table[3].time = platform::make_filetime(134000000000000000ull);
  // Without a handle the menu from the earlier call is refreshed, as the checks on menu_ show.
  UpdateSlotMenu(nullptr);
  EXPECT_TRUE(state(40203) & MF_DEFAULT);
  EXPECT_FALSE(state(40207) & MF_DEFAULT);
  EXPECT_TRUE(label(40207).ends_with(" t7"));
}

TEST_F(SlotMenu, TheLabelJoinsDateTimeAndTitle) {
  const std::string text = FormatSlotLabel(platform::make_filetime(133000000000000000ull), "title");
  EXPECT_TRUE(text.ends_with(" title")) << text;
  EXPECT_GE(std::count(text.begin(), text.end(), ' '), 2);
  // A title of 2000 characters is cut so that the whole label stays within 1023 bytes.
  EXPECT_LE(FormatSlotLabel(platform::make_filetime(0), std::string(2000, 'x')).size(), 1023u);
}

}  // namespace slot_menu_test
