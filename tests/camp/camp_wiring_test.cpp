/*
 * Checks the connections between the camp and the rest of the game once register_camp has run: the
 * reset hooks that release it, the battle's table that reaches it, the youkon figure, and the
 * shortcut lookup for the lists' number keys. These are shared across tests, so the fixture saves
 * the hooks and TearDown puts back the hooks, a default table and a null figure. A camp exists
 * only after a test calls start().
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_holder.h"
#include "battle/key_config.h"
#include "camp/facilities/youkon_menus.h"
#include "camp/menus/itemlike_menu.h"
#include "camp_fixture.h"
#include "data/game_state.h"
#include "framework/input/di_application.h"

void register_camp();

namespace camp_wiring_test {

using namespace camp_test;

class CampWiring : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    // The copy has to be taken before register_camp, or TearDown would bring back the camp's own
    // hooks.
    saved_hooks = plovik::data::game_state_hooks();
    register_camp();
  }
  void TearDown() override {
    plovik::data::game_state_hooks() = saved_hooks;
    plovik::battle::camp_table() = plovik::battle::camp_table_t();
    plovik::camp::youkon_figure() = nullptr;
    camp_fixture_t::TearDown();
  }
  plovik::data::game_state_hooks_t saved_hooks;
};

TEST_F(CampWiring, TheGameResetReleasesTheCampAndItsMenuStack) {
  ASSERT_NE(start(), nullptr);
  // Takes the place of the battle's process and reports its own destruction through the reference,
  // which shows whether the holder really let go of the last owner.
  struct floor_t : plovik::battle::battle_process_t {
    explicit floor_t(bool& ended) : battle_process_t(nullptr), ended(ended) {}
    ~floor_t() override { ended = true; }
    bool& ended;
  };
  bool floor_ended = false;
  plovik::battle::battle_holder = std::make_shared<floor_t>(floor_ended);
  ASSERT_FALSE(plovik::camp::camp_menu_stack().empty());
  plovik::data::game_state_hooks().clear_camp_keep_map();
  EXPECT_TRUE(plovik::camp::camp_menu_stack().empty());
  plovik::data::game_state_hooks().release_process_bodies();
  EXPECT_EQ(plovik::process::camp_process().body, nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
  EXPECT_TRUE(floor_ended) << "the floor ends with the game, before the device does";
  EXPECT_EQ(plovik::battle::battle_holder, nullptr);
}

TEST_F(CampWiring, TheBattleReachesTheRunningCamp) {
  plovik::battle::camp_table_t& table = plovik::battle::camp_table();
  // No camp: the player switch goes nowhere, and the floor's unknown kinds open nothing.
  table.switch_player(2);
  EXPECT_EQ(table.open_from_floor(7, 0), nullptr);
  EXPECT_TRUE(table.open_menu(7, nullptr, 0).expired());

  ASSERT_NE(start(), nullptr);
  auto command = facility->command.lock();
  // With a camp running the switch reaches the facility's command menu, which is shown exactly
  // once more.
  const size_t shown = command->shown.size();
  table.switch_player(2);
  EXPECT_EQ(command->shown.size(), shown + 1);
  EXPECT_FALSE(table.open_facility(9, {}));
}

TEST_F(CampWiring, TheYoukonMenusShowTheValetFiguresYoukonTable) {
  EXPECT_TRUE(plovik::camp::youkon_figure()) << "without it the youkon menus show no table";
}

}  // namespace

namespace camp_wiring_test {

// The lists' number keys follow the key configuration's ten shortcuts, the
// first pushed one winning; a pad button bound to a shortcut counts too.
TEST_F(CampWiring, ListNumberKeysFollowTheShortcutBindings) {
  plovik::battle::key_config_t config;
  // The configuration and g_DIApplication both point at locals of this test, so both are set back
  // to null before those go out of scope.
  plovik::battle::key_config_t::install(&config);
  DIApplication input;
  g_DIApplication = &input;
  config.shortcuts[2] = {0x04, 0};
  config.shortcuts[7] = {0x09, 3};
  auto pushed = plovik::camp::pushed_shortcut_binding();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed(), -1);
  input.keys[0x09] = 0x80;
  input.keys[0x04] = 0x80;
  // Keys 0x09 and 0x04 are both new here, and shortcut 2 comes before 7. Once 0x04 also counts as
  // down in the previous state, 7 is the answer, and with 0x09 released nothing is left, which is
  // -1.
  EXPECT_EQ(pushed(), 2);
  input.keys_previous[0x04] = 0x80;  // held, not newly pushed
  EXPECT_EQ(pushed(), 7);
  input.keys[0x09] = 0;
  EXPECT_EQ(pushed(), -1);
  g_DIApplication = nullptr;
  plovik::battle::key_config_t::install(nullptr);
}

}  // namespace
