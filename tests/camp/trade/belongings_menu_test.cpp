/*
 * Drives the bag's item list, and the command submenu a decided row opens, against a scripted game
 * state. The fixture opens the list, decides a row and hands back the submenu; tests then read its
 * row values, run a command directly or move its cursor. bag_io feeds in the player, the battle
 * flag and the answers, and records the calls the menu makes, while heard() hands over the sounds
 * and empties their record. Both records also pick up what opening a menu causes, so they are
 * cleared just before the step being checked. Looped cases close the submenu before the list.
 */
#include "camp/trade/belongings_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../belongings_fixture.h"
#include "app/app_globals.h"
#include "camp/menus/itemlike_menu.h"
#include "widget/menu/menu.h"

namespace camp_test {
namespace belongings_menu_test {

using camp::belongings_menu_t;

class BelongingsMenu : public belongings_fixture_t {
 protected:
  void SetUp() override {
    belongings_fixture_t::SetUp();
    // AppSettings is global and outlives the test, so the mode is kept here and put back in
    // TearDown.
    saved_sort_mode = AppSettings.BtlSortMode;
    AppSettings.BtlSortMode = 0;  // no sort row: row n is the bag's item n
  }
  void TearDown() override {
    AppSettings.BtlSortMode = saved_sort_mode;
    belongings_fixture_t::TearDown();
  }

  // Opens the belongings list and the submenu of the bag's item `n`.
  std::shared_ptr<belongings_menu_t> open_submenu(int32_t n = 0) {
    list = open_belongings();
    if (!list) return nullptr;
    // Drops the sounds of opening the list, so that the next heard() reports the decide alone.
    heard();
    decide_row(*list->widget, n);
    return top<belongings_menu_t>();
  }

  int32_t saved_sort_mode = 2;
  // Held by the fixture so that a test can read the list's cursor row and close the list after its
  // submenu.
  std::shared_ptr<camp::itemlike_menu_t> list;
};

TEST_F(BelongingsMenu, TheTitleCountsTheBagAndOnlyCommand48HasABackRow) {
  std::vector<item_t> herbs(15, made(kHerb));
  // Assigned directly instead of inserted, so the fifteen herbs stay fifteen entries and do not
  // merge into stacks. The title counts entries, hence 15/15.
  plovik::data::bag_for_write().items = herbs;
  struct case_t {
    int32_t command;
    const char* title;
    bool back_row;
  };
  for (const case_t& c : {case_t{47, "Items 15/15", false}, case_t{48, "Bag 15/15", true}}) {
    SCOPED_TRACE(c.command);
    auto menu = open_belongings(c.command);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->plugin->title().to_std_string(), c.title);
    ASSERT_EQ(menu->widget->records.size(), c.back_row ? 16u : 15u);
    // The back row is recognised by its integer payload; item rows carry another type.
    EXPECT_EQ(menu->widget->records.back().is_integer(), c.back_row);
    plovik::inputter::state_t input;
    menu->cancel(input, false);
  }
}

TEST_F(BelongingsMenu, DecidingARowOpensItsCommandsBesideTheList) {
  fill_bag({made(kHerb, 2), made(kSword, 0)});
  auto sub = open_submenu(1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(sub->item_row().index, 1);
  EXPECT_EQ(sub->item_row().item.id, kSword);
  // Its own copy of the row: the list behind may be rebuilt meanwhile.
  EXPECT_NE(&sub->item_row(), camp::row_of_cursor(*list->widget));
}

// The commands an item allows: its kind, who holds it, and whether a battle runs.
TEST_F(BelongingsMenu, TheSubmenuListsTheCommandsTheItemAllows) {
  struct case_t {
    const char* what;
    item_t item;
    bool battle;
    // Row payloads in display order. A negative number is that command shown disabled: the potion
    // has -96 outside battle, and drop appears as -102 in battle.
    std::vector<int32_t> rows;
    int32_t leading;
    bool no_equipment_row;
  };
  // The second argument of made() is the owner for equipment and the count for other items. With
  // the hero as the current player, the valet's sword offers equip (97) just like a loose one, and
  // the hero's own offers unequip (98).
  const case_t cases[] = {
      {"usable herb", made(kHerb, 2), false, {96}, belongings_menu_t::kLeadingUse, true},
      {"potion", made(kPotion, 2), false, {-96}, belongings_menu_t::kLeadingNone, true},
      {"loose sword", made(kSword, 0), false, {97}, belongings_menu_t::kLeadingEquip, false},
      {"hero's sword", made(kSword, kHero), false, {98}, belongings_menu_t::kLeadingUnequip, false},
      {"valet's sword", made(kSword, kValet), false, {97}, belongings_menu_t::kLeadingEquip, false},
      {"potion in battle",
       made(kPotion, 2),
       true,
       {99, 101, 100, -102},
       belongings_menu_t::kLeadingNone,
       true},
      {"herb in battle",
       made(kHerb, 2),
       true,
       {96, 99, 101, 100, -102},
       belongings_menu_t::kLeadingUse,
       true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({c.item});
    // Set before opening, because the submenu's rows depend on it.
    bag_io->battle = c.battle;
    auto sub = open_submenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(values(*sub->widget), c.rows);
    EXPECT_EQ(sub->leading, c.leading);
    EXPECT_EQ(sub->no_equipment_row, c.no_equipment_row);
    plovik::inputter::state_t input;
    sub->close(input, camp::kEndThis);
    list->close(input, camp::kEndThis);
  }
}

TEST_F(BelongingsMenu, CommandsActThroughTheGameStateAndSoundTheirAnswer) {
  struct case_t {
    const char* what;
    item_t item;
    bool battle;
    int32_t command;
    // What the game state replies to the recorded call. A reply of 0 or -1 makes act() return -1
    // with the refusal sound se003; kRebuild and kEndThis are passed on. Equipping records no call
    // and ends the submenu despite a reply of 0.
    int32_t answer;
    // Suppresses the sound but not the result: the silent drop still returns kEndThis.
    bool silent;
    int32_t result;
    std::vector<std::string> calls;
    std::vector<std::string> heard;
  };
  const case_t cases[] = {
      // The camp refuses a use without a target: nothing changes.
      {"use herb", made(kHerb, 2), false, 96, 0, false, -1, {"use 0"}, {"se003"}},
      {"equip sword", made(kSword, 0), false, 97, 0, false, camp::kEndThis, {}, {"se001"}},
      {"aim mode 1",
       made(kPotion, 2),
       true,
       100,
       camp::kRebuild,
       false,
       camp::kRebuild,
       {"aim 0 1"},
       {"se001"}},
      {"aim refused", made(kPotion, 2), true, 101, -1, false, -1, {"aim 0 2"}, {"se003"}},
      {"silent drop", made(kPotion, 2), true, 102, camp::kEndThis, true, camp::kEndThis, {"drop 0"}, {}},
      {"disabled row", made(kPotion, 2), true, -102, 0, false, -1, {}, {"se003"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({c.item});
    bag_io->battle = c.battle;
    bag_io->answer = c.answer;
    bag_io->silent = c.silent;
    auto sub = open_submenu();
    ASSERT_NE(sub, nullptr);
    heard();
    bag_io->calls.clear();  // opening previewed the first row
    plovik::inputter::state_t input;
    input.accept_input = true;
    EXPECT_EQ(sub->act(c.command, input, true), c.result);
    EXPECT_EQ(bag_io->calls, c.calls);
    EXPECT_EQ(heard(), c.heard);
    sub->close(input, camp::kEndThis);
    list->close(input, camp::kEndThis);
  }
  // The equip case left the sword on the hero; the refused use left the herbs.
  fill_bag({made(kSword, 0), made(kHerb, 2)});
  // The loop checks results and sounds; this checks the bag itself. Equipping entry 0 must set its
  // owner and leave the herbs in entry 1 at two.
  auto sub = open_submenu(0);
  ASSERT_NE(sub, nullptr);
  plovik::inputter::state_t input;
  sub->act(97, input, true);
  EXPECT_EQ(plovik::data::bag()[0].owner(), kHero);
  EXPECT_EQ(plovik::data::bag()[1].count(), 2);
}

TEST_F(BelongingsMenu, SwitchingThePlayerTurnsUnequipIntoEquip) {
  fill_bag({made(kSword, kHero)});
  auto sub = open_submenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(values(*sub->widget), std::vector<int32_t>{98});
  // The game state's player changes before the menu is told, so both agree on the valet when the
  // rows are built again. The sword is still the hero's, so 98 becomes 97.
  bag_io->player = kValet;
  sub->on_switch_player(kValet);
  EXPECT_EQ(values(*sub->widget), std::vector<int32_t>{97});
}

// The aimed commands preview their action skill, with the item's own skill
// only for an identified item that is not equipment; the other commands
// preview nothing of the kind.
TEST_F(BelongingsMenu, TheAimedCommandsPreviewTheirSkillUnderTheCursor) {
  bag_io->battle = true;
  struct case_t {
    item_t item;
    int32_t command;
    std::vector<std::string> asked;
  };
  const std::string herb_preview = "preview " + std::to_string(kThrowSkill) + " " + std::to_string(kHerb);
  // A trailing 0 means no item skill is asked for, which is what equipment gets.
  const std::string bare_preview = "preview " + std::to_string(kThrowSkill) + " 0";
  const case_t cases[] = {
      {made(kHerb, 2), 99, {herb_preview}},
      {made(kHerb, 2), -99, {herb_preview}},
      {made(kSword, 0), 99, {bare_preview}},
      {made(kHerb, 2), 102, {}},
      {made(kHerb, 2), 100, {}},  // its skill is not in the table
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.command);
    fill_bag({c.item});
    auto sub = open_submenu();
    ASSERT_NE(sub, nullptr);
    bag_io->calls.clear();
    camp::handles_t handles;
    sub->cursor_text(c.command, handles);
    EXPECT_EQ(bag_io->calls, c.asked);
    // One handle per preview asked for, and none when nothing is previewed.
    EXPECT_EQ(handles.size(), c.asked.size());
    plovik::inputter::state_t input;
    sub->close(input, camp::kEndThis);
    list->close(input, camp::kEndThis);
  }
}

// Near the bottom of the parent's window the submenu moves up, at most by
// all its rows but one.
TEST(BelongingsSubmenuPlacement, TheListRisesWithTheParentsCursorRow) {
  struct case_t {
    int32_t parent_row, rows, lift;
  };
  // The cap is 24 per row beyond the first: four rows stop at -72, two at -24, and a single row
  // never moves. The pairs {7, 5} and {3, 3} stay below their caps of 96 and 48, so they check the
  // uncapped lift.
  const case_t cases[] = {{0, 4, 0}, {14, 4, -72}, {7, 5, -48}, {3, 3, -10}, {14, 1, 0}, {20, 2, -24}};
  for (const case_t& c : cases)
    EXPECT_EQ(belongings_menu_t::lift(c.parent_row, c.rows), c.lift) << c.parent_row << " " << c.rows;
}

}  // namespace
}  // namespace camp_test
