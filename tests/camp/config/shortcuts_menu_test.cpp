/*
 * Binds camp shortcut slots to skills, devils, items and unknown ids, opens the shortcuts list
 * over them and checks what each row shows, allows and does. A test sets the stored slots, the bag
 * and the answers of the scripted game state in skill_io, then opens the list and reads its rows
 * or decides one. The calls that reach the game state are recorded in skill_io and the sounds come
 * from heard(), so a decision is judged by both. Menus, slots and bag are shared state, which is
 * why the table-driven test closes its menus between cases.
 */
#include "camp/config/shortcuts_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "../skill_fixture.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/target_lists.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "plib/pre_shared.h"

namespace shortcuts_menu_test {

using namespace camp_test;
using camp::shortcuts_menu_t;
using plovik::data::item_t;
using U = plovik::data::unit_layout;

constexpr int32_t kPotion = game_test::kPotion;  // type 6, stacks
constexpr int32_t kSword = game_test::kSword;    // weapon
constexpr int32_t kAxe = game_test::kAxe;        // weapon
constexpr int32_t kLens = 0x02000020;            // type 6, sub-type 1: appraises another item
constexpr int32_t kHone = 0x02000021;            // type 10, sub-type 3: refines another item
constexpr int32_t kBag = 0x02000022;             // type 11, sub-type 6: transfers another item
constexpr int32_t kRock = 0x02000023;            // type 6, no direct use: only aimed
constexpr int32_t kGone = 0x02000099;            // no record

// count_or_owner has two readings: bag_item(kPotion, 2) is a stack of two, while bag_item(kSword,
// 1, 3) is a level-3 sword worn by unit 1, the player. A level given for anything but equipment is
// dropped.
item_t bag_item(int32_t id, int32_t count_or_owner = 1, int32_t level = 0) {
  item_t item(id, 2);
  item.count_or_owner = count_or_owner;
  if (item.is_equipment()) item.set_level(level);
  return item;
}

// Adds named items, their table rows and a small skill set to the skill fixture, with helpers that
// write the slots and the bag the list reads.
class ShortcutsMenu : public skill_fixture_t {
 protected:
  void SetUp() override {
    skill_fixture_t::SetUp();
    for (const auto& [key, text] :
         std::map<std::pair<int, int>, std::string>{{{1, camp::kBasicActionKey}, "Basic"},
                                                    {{1, kPotion}, "Potion"},
                                                    {{1, kSword}, "Sword"},
                                                    {{1, kAxe}, "Axe"},
                                                    {{1, kLens}, "Lens"},
                                                    {{1, kHone}, "Hone"},
                                                    {{1, kBag}, "Sack"},
                                                    {{1, kRock}, "Rock"}})
      texts[key] = text;
    skills.push_back(data_test::record_t(S{}, kPotion).set(S::type, 3));
    // These three ids are the skills that aiming an item previews: 0x10000020 for mode 0,
    // 0x10000029 for mode 1 and 0x1000002A for mode 2. The expected "item preview" calls below
    // name them.
    skills.push_back(data_test::record_t(S{}, 0x10000020).set(S::type, 2));
    skills.push_back(data_test::record_t(S{}, 0x10000029).set(S::type, 2));
    skills.push_back(data_test::record_t(S{}, 0x1000002A).set(S::type, 2));
    // The potion and the rock differ only in the rock's extra flag 0x04000000, which leaves the
    // rock without a direct use. The sub-types of the lens, hone and bag pick the appraise, refine
    // and transfer actions.
    std::vector<data_test::record_t> units{
        game_test::unit_row(kPotion, 6, 3, 0x01),
        game_test::unit_row(kSword, 7, 0x01, 0x01, 1.0f),
        game_test::unit_row(kAxe, 7, 0x02, 0x01, 2.0f),
        game_test::unit_row(kLens, 6, 3, 0x01).set(U::sub_type, 1),
        game_test::unit_row(kHone, 10, 9, 0x01).set(U::sub_type, 3),
        game_test::unit_row(kBag, 11, 5, 0x01).set(U::sub_type, 6),
        game_test::unit_row(kRock, 6, 3, 0x01 | 0x04000000u),
    };
    mount(units);
    // kStrike is what the basic action resolves to. kDrain and kHiss are left out of both lists so
    // that slots bound to them come out disabled.
    skill_io->skills = {{kFire, 1}, {kStrike, 1}};
    skill_io->devils = {{kHowl, 1}};
  }
  // The balloon page is a global hook, and one test replaces it with a lambda that refers to a
  // local vector. It has to be reset here, or a later cursor move could call into a vector that no
  // longer exists.
  void TearDown() override {
    camp::reset_item_balloon_page();
    skill_fixture_t::TearDown();
  }

  // Wipes the whole table before writing from slot 0, so slots beyond the given ones end up empty
  // and nothing carries over from an earlier bind. The list must not be longer than the table.
  static void bind(std::initializer_list<plovik::data::shortcut_t> slots) {
    plovik::data::shortcuts_t& stored = plovik::data::shortcuts_for_write();
    stored = {};
    size_t i = 0;
    for (const auto& slot : slots) stored[i++] = slot;
  }
  // The order given is the bag order, and positions in it are what rows and game-state calls
  // report: "equip 0" means the first item here.
  static void fill_bag(std::initializer_list<item_t> items) {
    plovik::data::inventory_t& bag = plovik::data::bag_for_write();
    bag.items.clear();
    for (const item_t& item : items) bag.items.push_back(item);
  }
  std::shared_ptr<camp::itemlike_menu_t> open_list(int32_t row = 0) {
    return open(std::make_unique<shortcuts_menu_t::plugin_t>(system, row));
  }
};

// Covers one slot of each sort in a single list. The two swords differ only in level, so the row
// for {kSword, 5} must match on level as well as on id.
TEST_F(ShortcutsMenu, EachSlotShowsWhatItIsBoundTo) {
  fill_bag({bag_item(kSword, 0, 2), bag_item(kPotion, 2), bag_item(kSword, 0, 5)});
  // The second number of a slot is the level of a piece of equipment; skills and stackable items
  // carry 0.
  bind({{kFire, 0},
        {camp::kBasicActionKey, 0},
        {kDrain, 0},
        {kSwap, 0},
        {kHowl, 0},
        {kHiss, 0},
        {kSword, 5},
        {kAxe, 3},
        {kGone, 0},
        {kPotion, 0}});
  skill_io->equip_ok = true;
  auto menu = open_list();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(std::string(menu->plugin->title().c_str()), "Shortcuts");
  // Rows are numbered by key, so the tenth slot is labelled 0. An id without a record still gets a
  // row, shown as (none) and disabled, which keeps the later slots on their own keys.
  EXPECT_EQ(listed(*menu->widget), (std::vector<std::string>{
                                       "1 {00}Fire||on",
                                       "2 {00}Strike||on",  // the player's basic action
                                       "3 {00}Drain||off",  // not the player's
                                       "4 {00}Swap||off",   // no valet is active
                                       "5 {00}Howl||on",
                                       "6 {00}Hiss||off",  // missing from the devil list
                                       "7 {00}Sword +5||on",
                                       "8 {00}Axe +3||off",  // not in the bag
                                       "9 {00}(none)||off",
                                       "0 {00}Potion||off",  // nothing to do with it here
                                   }));
  // The row shows Strike but keeps the basic action as its key, so the binding follows whatever
  // the basic action is later.
  EXPECT_EQ(row(*menu->widget, 1)->key(), (camp::shortcut_key_t{camp::kBasicActionKey, 0}));
  // The level-5 sword is the third bag item.
  const auto* sword = dynamic_cast<const shortcuts_menu_t::have_data_t*>(row(*menu->widget, 6));
  ASSERT_NE(sword, nullptr);
  // Bag positions count from 0: the level-2 sword is 0, the potions are 1 and the level-5 sword is
  // 2.
  EXPECT_EQ(sword->index, 2);
  EXPECT_EQ(sword->action(), camp::kActionEquip);
  const auto* axe = dynamic_cast<const shortcuts_menu_t::devoid_data_t*>(row(*menu->widget, 7));
  ASSERT_NE(axe, nullptr);
  // With no bag item to read from, the row rebuilds the sword's counterpart from the slot itself,
  // so both the label and the key keep the +3.
  EXPECT_EQ(axe->item.level(), 3);
  EXPECT_EQ(axe->key(), (camp::shortcut_key_t{kAxe, 3}));

  // A valet made active and a new player without a basic action.
  plovik::data::active_valets().for_write().insert(5);
  skill_io->skills = {{kFire, 1}};
  // Both changes come before the switch, and the same widget is read again without reopening. Slot
  // 2 falls back from the skill's name to the text of the basic action and turns off, while slot 4
  // turns on.
  system->switch_player(2);
  const std::vector<std::string> after = listed(*menu->widget);
  EXPECT_EQ(after.at(1), "2 {00}Basic||off");
  EXPECT_EQ(after.at(3), "4 {00}Swap||on");
}

// use_shortcut takes a slot index, not a digit. The expected calls show the routing: a devil goes
// out as "devil", a player skill as "use", and an empty slot reaches nothing.
TEST_F(ShortcutsMenu, NumberKeysDecideTheirSlotAndSkillsUseTheGameState) {
  bind({{kFire, 0}, {}, {}, {}, {}, {}, {}, {}, {}, {kHowl, 0}});
  auto menu = open_list();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->plugin->number_keys_decide());
  // In this list a number key decides the slot; it does not bind something to it.
  EXPECT_FALSE(menu->plugin->assign_shortcuts());
  skill_io->answer = camp::kStay;
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu->use_shortcut(9, input);  // the 0 key: the tenth slot
  // The flag is raised again before each key because an accepted decision takes the input, and a
  // key without input would prove nothing.
  input.accept_input = true;
  menu->use_shortcut(0, input);  // the 1 key
  input.accept_input = true;
  menu->use_shortcut(4, input);  // an empty slot: refused before the game state
  EXPECT_EQ(skill_io->actions(),
            (std::vector<std::string>{"devil " + std::to_string(kHowl), "use " + std::to_string(kFire)}));
}

// Runs each item situation through the same three checks: the action the row works out, the calls
// made when the cursor arrives, and the call made when the row is decided.
TEST_F(ShortcutsMenu, ItemSlotsWorkOutTheirActionAndDecideByIt) {
  struct case_t {
    std::string name;
    item_t item;
    bool unequip_ok, equip_ok;
    // The scripted answer about direct use: 1 is usable now, 0 is no use at all, and -1 is a use
    // that is not possible at the moment.
    int32_t use;
    bool aim;
    // Whether a target cell is free or occupied, indexed by aim mode 0 to 2.
    std::array<bool, 3> free, occupied;
    int32_t kind;
    std::vector<std::string> cursor;  // game-state calls when the cursor comes
    // Left empty both for rows without an action and for the three that open another item list;
    // those are not decided in this test.
    std::string decided;              // the game-state call of the decision
  };
  // Direct use comes before aiming, and -1 blocks aiming too, even with aim allowed and mode 0
  // free. The rock is aimed although its use answer is 1. Among the modes, free {true, false,
  // false} gives 0, {false, true, true} gives 1 and {false, false, true} gives 2. With nothing
  // free the answer is mode 1, unless the cell of mode 2 is occupied, which gives 2.
  const case_t cases[] = {
      {"worn by the player",
       bag_item(kSword, 1, 3),
       true,
       true,
       0,
       false,
       {},
       {},
       camp::kActionUnequip,
       {},
       "unequip 0"},
      {"worn, cannot come off",
       bag_item(kSword, 1, 3),
       false,
       true,
       0,
       false,
       {},
       {},
       camp::kActionNone,
       {},
       ""},
      {"someone else's",
       bag_item(kSword, 2, 3),
       true,
       true,
       0,
       false,
       {},
       {},
       camp::kActionEquip,
       {},
       "equip 0"},
      {"usable",
       bag_item(kPotion, 2),
       false,
       false,
       1,
       false,
       {},
       {},
       camp::kActionUse,
       {"preview " + std::to_string(kPotion) + " 0 0"},
       "use item 0"},
      {"has a use, not now",
       bag_item(kPotion, 2),
       false,
       false,
       -1,
       true,
       {true},
       {},
       camp::kActionNone,
       {},
       ""},
      {"no use, cannot aim", bag_item(kPotion, 2), false, false, 0, false, {}, {}, camp::kActionNone, {}, ""},
      {"no direct use, free ahead",
       bag_item(kRock, 1),
       false,
       false,
       1,
       true,
       {true, false, false},
       {},
       camp::kActionAim0,
       {"item preview " + std::to_string(0x10000020) + " 0"},
       "aim 0 mode 0"},
      {"occupied at range",
       bag_item(kPotion, 2),
       false,
       false,
       0,
       true,
       {},
       {false, false, true},
       camp::kActionAim2,
       {"item preview " + std::to_string(0x1000002A) + " " + std::to_string(kPotion)},
       "aim 0 mode 2"},
      {"free at mode 1",
       bag_item(kPotion, 2),
       false,
       false,
       0,
       true,
       {false, true, true},
       {},
       camp::kActionAim1,
       {"item preview " + std::to_string(0x10000029) + " " + std::to_string(kPotion)},
       "aim 0 mode 1"},
      {"nothing free at mode 2",
       bag_item(kPotion, 2),
       false,
       false,
       0,
       true,
       {},
       {},
       camp::kActionAim1,
       {"item preview " + std::to_string(0x10000029) + " " + std::to_string(kPotion)},
       "aim 0 mode 1"},
      {"only mode 2 free",
       bag_item(kPotion, 2),
       false,
       false,
       0,
       true,
       {false, false, true},
       {},
       camp::kActionAim2,
       {"item preview " + std::to_string(0x1000002A) + " " + std::to_string(kPotion)},
       "aim 0 mode 2"},
      {"appraises", bag_item(kLens, 1), false, false, 1, false, {}, {}, camp::kActionAppraise, {"clear"}, ""},
      {"refines", bag_item(kHone, 1), false, false, 1, false, {}, {}, camp::kActionRefine, {"clear"}, ""},
      {"transfers", bag_item(kBag, 1), false, false, 1, false, {}, {}, camp::kActionTransfer, {"clear"}, ""},
  };
  for (const case_t& c : cases) {
    fill_bag({c.item});
    bind({{c.item.id, c.item.is_equipment() ? c.item.level() : 0}});
    // Every answer is set anew for each case, so none leaks in from the case before.
    skill_io->unequip_ok = c.unequip_ok;
    skill_io->equip_ok = c.equip_ok;
    skill_io->use_state = c.use;
    skill_io->aim_ok = c.aim;
    skill_io->free_targets = c.free;
    skill_io->occupied_targets = c.occupied;
    // Held weakly so that the test does not keep the menu alive; the count of live nodes below
    // must be able to reach 0. The slot pointer belongs to the widget and is good only while the
    // menu is open.
    std::weak_ptr<camp::itemlike_menu_t> menu = open_list();
    ASSERT_FALSE(menu.expired()) << c.name;
    const auto* slot = dynamic_cast<const shortcuts_menu_t::have_data_t*>(row(*menu.lock()->widget, 0));
    ASSERT_NE(slot, nullptr) << c.name;
    EXPECT_EQ(slot->action(), c.kind) << c.name;
    EXPECT_EQ(slot->enabled(), c.kind != camp::kActionNone) << c.name;

    // Drops whatever opening the list recorded, so that only the cursor's own calls are compared.
    skill_io->calls.clear();
    camp::handles_t handles;
    slot->on_cursor(handles);
    EXPECT_EQ(skill_io->calls, c.cursor) << c.name;

    if (!c.decided.empty()) {
      skill_io->calls.clear();
      // heard() hands over the sounds so far and empties the record; this call discards those made
      // by opening.
      heard();
      plovik::inputter::state_t input;
      input.accept_input = true;
      decide(*menu.lock(), 0, input);
      EXPECT_EQ(skill_io->actions(), std::vector<std::string>{c.decided}) << c.name;
      EXPECT_EQ(heard(), std::vector<std::string>{"se001"}) << c.name;
      // The test's own hold on the command menu and the closed menus waiting in the graveyard both
      // have to go before the live nodes are counted.
      command.reset();
      system->graveyard.clear();
      EXPECT_EQ(camp::live_node_count(), 0) << c.name << ": every menu closes";
      // The camp has closed: start again for the next case.
      facility.reset();
      system = start();
      ASSERT_NE(system, nullptr);
      // The old command menu went with the old facility, so the new one is fetched for the next
      // case.
      command = facility->command.lock();
      continue;
    }
    menu.lock()->suicide();
    system->graveyard.clear();
  }
}

TEST_F(ShortcutsMenu, ARefusedUseAnswersSe003AndALensOpensTheAppraisalList) {
  fill_bag({bag_item(kPotion, 2), bag_item(kLens, 1)});
  bind({{kPotion, 0}, {kLens, 0}});
  // Both items count as usable, so the potion gets as far as the game state and is refused there,
  // not by its own row.
  skill_io->use_state = 1;
  skill_io->item_answer = camp::kRefused;
  auto menu = open_list();
  ASSERT_NE(menu, nullptr);
  plovik::inputter::state_t input;
  input.accept_input = true;
  heard();
  decide(*menu, 0, input);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_TRUE(input.accept_input) << "a refusal leaves the input";
  EXPECT_EQ(camp::camp_menu_stack().size(), 2u);

  // The lens opens the appraisal list of the bag above the shortcuts.
  decide(*menu, 1, input);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_FALSE(input.accept_input);
  ASSERT_EQ(camp::camp_menu_stack().size(), 3u);
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<camp::appraise_menu_t::plugin_t*>(list->plugin.get()), nullptr);
}

// The bag is never given a sword, so the slot can only describe one.
TEST_F(ShortcutsMenu, AMissingItemShowsItsPageAndTheListOpensFromTheCommand) {
  bind({{kSword, 4}});
  system->balloon_viewer = plovik::pre_shared::make_pre_shared<camp::balloon_viewer_t>(*system);
  std::vector<std::string> pages;
  // Records each page request as text. The returned pointer stands for the page on screen and is
  // what the row puts into the cursor's handles.
  camp::item_balloon_page() = [&](camp::balloon_viewer_t&, const item_t& item, int32_t delta) {
    pages.push_back(std::to_string(item.id) + " L" + std::to_string(item.level()) + " owner" +
                    std::to_string(item.count_or_owner) + " +" + std::to_string(delta));
    return std::make_shared<int>(0);
  };
  auto commands = plovik::pre_shared::make_pre_shared<camp::command_menu_t>(*system, chain_t{});
  plovik::inputter::state_t input;
  input.accept_input = true;
  heard();
  camp::command_actions().at(camp::kShortcutCommand)(*commands, input);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  auto list = std::dynamic_pointer_cast<camp::itemlike_menu_t>(camp::camp_menu_stack().back().lock());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->position.x, 160);
  EXPECT_EQ(list->position.y, 140);
  EXPECT_EQ(list->widget->pending_row, 0);
  // Opening may already have shown the page of the pending row, so the record is cleared before
  // the cursor is moved by hand.
  pages.clear();
  camp::handles_t handles;
  row(*list->widget, 0)->on_cursor(handles);
  // The item shown is made from the slot: level 4 from the binding, no owner and no change in
  // count.
  EXPECT_EQ(pages, std::vector<std::string>{std::to_string(kSword) + " L4 owner0 +0"});
  EXPECT_EQ(handles.size(), 1u);
}

// A code is a pair of braces around hex digits of either case, or around nothing. {zz} is not hex
// and {12 is never closed, so both stay as written.
TEST(ShortcutLabels, IconCodesAreTakenOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"{1a}Potion", "Potion"}, {"Sword{}+3", "Sword+3"}, {"{A0}{ff}x", "x"},
      {"{zz}y", "{zz}y"},       {"{12", "{12"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(std::string(camp::without_icon_codes(plovik::string_t(text)).c_str()), expected) << text;
}

}  // namespace
