/*
 * Checks the functions that edit a key configuration, working on plain key_config_t objects
 * without a menu. Device 1 edits keys, including the directions and shortcuts; device 2 edits only
 * the buttons of ordinary actions; device 3 stands for an unknown one, which is refused without a
 * change. Actions 50 to 57 are read as directions, and 100 is a shortcut.
 */
#include "camp/config/key_binding_edits.h"

#include <gtest/gtest.h>

#include <utility>

#include "battle/key_config.h"

namespace key_binding_edits_test {

using plovik::battle::key_binding_t;
using plovik::battle::key_config_t;
namespace camp = plovik::camp;

TEST(KeyBindingEdits, AssignFindsTheFirstBindingOfAnActionOnEachDevice) {
  struct case_t {
    const char* what;
    int32_t device, action, value;
    bool found;
    // What the edited field holds afterwards.
    uint8_t key, button;
  };
  // Buttons are stored as the value plus 1, so button 0 becomes 1 and -1 becomes 0, meaning none;
  // the keys 0xC7 and 0xCF beside them stay. Key 54 is stored as 42 and 157 as 29, but direction
  // 52 keeps 54.
  const case_t cases[] = {
      {"keyboard, right Shift normalized", 1, 7, 54, true, 42, 0},
      {"keyboard, right Ctrl normalized", 1, 100, 157, true, 29, 0},
      {"keyboard, a direction key stored as given", 1, 52, 54, true, 54, 0},
      {"pad, button 0", 2, 7, 0, true, 0xC7, 1},
      {"pad, none", 2, 8, -1, true, 0xCF, 0},
      {"pad, a direction key has no button", 2, 52, 3, false, 0, 0},
      {"pad, a shortcut has no button", 2, 100, 3, false, 0, 0},
      {"an unknown action", 1, 14, 30, false, 0, 0},
      {"an unknown device", 3, 7, 30, false, 0, 0},
  };
  for (const case_t& c : cases) {
    key_config_t config;
    EXPECT_EQ(camp::assign_binding(config, c.device, c.action, c.value), c.found) << c.what;
    // A refused edit must leave the bindings equal to those of a fresh configuration; the case's
    // key and button are not looked at.
    if (!c.found) {
      EXPECT_EQ(config.bindings, key_config_t().bindings) << c.what;
      continue;
    }
    if (c.action >= 50 && c.action <= 57) {
      EXPECT_EQ(std::as_const(config).direction_key(c.action), c.key) << c.what;
    } else {
      EXPECT_EQ(*config.binding(c.action), (key_binding_t{c.key, c.button})) << c.what;
    }
  }

  // Action 5: the first-group binding; the second-group one stays.
  key_config_t config;
  // Action 5 has two bindings, at indexes 4 and 5. The first takes 0x1E and the second keeps 0x0F.
  ASSERT_TRUE(camp::assign_binding(config, 1, 5, 0x1E));
  EXPECT_EQ(config.bindings[4].key, 0x1E);
  EXPECT_EQ(config.bindings[5].key, 0x0F);
}

TEST(KeyBindingEdits, HasAndClearFollowTheDevice) {
  key_config_t config;
  EXPECT_TRUE(camp::has_binding(config, 1, 8));
  EXPECT_TRUE(camp::has_binding(config, 2, 8));
  EXPECT_FALSE(camp::has_binding(config, 2, 7)) << "no default button";
  EXPECT_FALSE(camp::has_binding(config, 1, 13));
  EXPECT_FALSE(camp::has_binding(config, 1, 54)) << "the second direction set is empty";
  EXPECT_FALSE(camp::has_binding(config, 3, 8));

  // The pad is cleared first, while key 0xCF is still there to show that only the button went.
  // Clearing the keyboard afterwards leaves {0, 0}.
  ASSERT_TRUE(camp::clear_binding(config, 2, 8));
  EXPECT_EQ(*config.binding(8), (key_binding_t{0xCF, 0}));
  ASSERT_TRUE(camp::clear_binding(config, 1, 8));
  EXPECT_EQ(*config.binding(8), (key_binding_t{0, 0}));
  ASSERT_TRUE(camp::clear_binding(config, 1, 50));
  EXPECT_EQ(std::as_const(config).direction_key(50), 0);
  // A direction has no button, so there is nothing to clear on the pad and the answer is false.
  EXPECT_FALSE(camp::clear_binding(config, 2, 50));
}

TEST(KeyBindingEdits, CopyingOneDevicesDefaultsLeavesTheOtherDevice) {
  key_config_t changed;
  // Overwriting the fields first lets the checks below tell a copied default from a value that was
  // left alone.
  for (auto& b : changed.bindings) b = {0x22, 9};
  for (auto& b : changed.shortcuts) b = {0x23, 0};
  changed.directions = {0x01020304, 0x05060708};
  const key_config_t defaults;

  key_config_t keyboard = changed;
  ASSERT_TRUE(camp::copy_default_bindings(keyboard, 1, defaults));
  EXPECT_EQ(keyboard.directions, defaults.directions);
  EXPECT_EQ(keyboard.shortcuts, defaults.shortcuts);
  for (size_t i = 0; i < keyboard.bindings.size(); ++i) {
    EXPECT_EQ(keyboard.bindings[i].key, defaults.bindings[i].key) << i;
    EXPECT_EQ(keyboard.bindings[i].button, 9) << i;
  }

  key_config_t pad = changed;
  ASSERT_TRUE(camp::copy_default_bindings(pad, 2, defaults));
  EXPECT_EQ(pad.directions, changed.directions);
  EXPECT_EQ(pad.shortcuts, changed.shortcuts);
  for (size_t i = 0; i < pad.bindings.size(); ++i) {
    EXPECT_EQ(pad.bindings[i].key, 0x22) << i;
    EXPECT_EQ(pad.bindings[i].button, defaults.bindings[i].button) << i;
  }

  key_config_t other = changed;
  EXPECT_FALSE(camp::copy_default_bindings(other, 3, defaults));
  EXPECT_EQ(other.bindings, changed.bindings);
}

}  // namespace
