/*
 * Exercises the functions offered to scripts against a mounted party: selecting, making, moving,
 * equipping and erasing items, resetting progress, valet costs and the developer status helpers.
 * Many item functions act on one shared selection, which is empty, a made item held outside the
 * lists, or a reference to a place in the bag, storage or delivery list. Tests therefore select or
 * make an item first and then check the result code, the list and where the selection ends up.
 * Unit rows and configuration values are filled in before mount(), and list contents after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/script_functions.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "party_fixture.h"

namespace script_functions_test {

using namespace plovik;
using namespace plovik::data::script;
using data::item_list_t;
using data::item_t;
using data::test_status;
using data::test_status2;
using game_test::kArmor;
using game_test::kAxe;
using game_test::kCursed;
using game_test::kHerb;
using game_test::kHero;
using game_test::kPotion;
using game_test::kSword;

constexpr int32_t kDungeonOnly = 0x02000030;  // unit flag 0x02: left behind with the dungeon
constexpr int32_t kLosable = 0x02000031;      // unit flag 0x100: lost on defeat
constexpr int32_t kLosableBlade = 0x03000031;

class ScriptFunctions : public party_test::PartyTest {
 protected:
  // The base set-up runs first, then the extra rows and values go on top of it. Nothing is mounted
  // here, so a test can still add its own rows or configuration before it calls mount().
  void SetUp() override {
    PartyTest::SetUp();
    units.push_back(game_test::unit_row(kDungeonOnly, 6, 9, 0x01 | 0x02));
    units.push_back(game_test::unit_row(kLosable, 6, 9, 0x01 | 0x100));
    units.push_back(game_test::unit_row(kLosableBlade, 7, 0x01, 0x01 | 0x100));
    config[0] = 15;
    config[1] = 50;
    config[5] = 100;
  }
  void TearDown() override {
    // The selection is held outside the fixture and may refer into a list, so it is dropped before
    // the base class tears the data down.
    clear_item_selection();
    PartyTest::TearDown();
  }

  void mount() {
    mount_party();
    data::set_ivalue(data::kActivePlayer, kHero);
  }

  // Appends straight to the list, past the limits and stacking that dat_add applies, so two calls
  // with one id give two entries. The returned index counts from 0, while dat_select counts from
  // 1.
  static size_t add(item_list_t list, int32_t id, int32_t count = 1) {
    item_t item(id, 2);
    // Count and owner share one field, so a count written to a piece of equipment would read back
    // as its owner.
    if (!item.is_equipment()) item.set_count(count);
    data::inventory_t& items = list == item_list_t::bag       ? data::bag_for_write()
                               : list == item_list_t::storage ? data::storage_for_write()
                                                              : data::delivery_for_write();
    items.items.push_back(item);
    return items.size() - 1;
  }
  static size_t add(int32_t id, int32_t count = 1) { return add(item_list_t::bag, id, count); }
};

TEST_F(ScriptFunctions, SelectCountsFromEitherEnd) {
  mount();
  add(kPotion, 1);
  add(kHerb, 2);
  add(kSword);
  // Positive numbers count from 1 at the front and negative ones from -1 at the back: with three
  // entries, -3 is the first. The failing rows follow successful ones, which shows that a failed
  // select also drops the earlier selection.
  const struct {
    int32_t n;
    bool selected;
    int32_t id;
  } rows[] = {{1, true, kPotion}, {3, true, kSword}, {-1, true, kSword}, {-3, true, kPotion},
              {0, false, 0},      {4, false, 0},     {-4, false, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(dat_select(item_list_t::bag, row.n), row.selected) << row.n;
    const item_t* item = selected_item();
    EXPECT_EQ(item ? item->id : 0, row.id) << row.n;
  }
  EXPECT_FALSE(dat_select(item_list_t::storage, 1));
  EXPECT_EQ(selected_item(), nullptr);
}

TEST_F(ScriptFunctions, MadeItemsAndTheirSetters) {
  mount();
  EXPECT_FALSE(dat_make_item(game_test::kMissing, 1, 0, 0));
  EXPECT_EQ(selected_item(), nullptr);

  // Stack limit 3: a request of 5 stores 3.
  ASSERT_TRUE(dat_make_item(kPotion, 5, 0, 0x10));
  EXPECT_EQ(dat_get_select_item_stack(), 3);
  // Code 3 marks a made item: it lies in no list, so there is no place to erase it from.
  EXPECT_EQ(dat_can_erase_item(), 3);
  EXPECT_EQ(dat_get_select_item_type(), 6);
  // A stack of zero is refused, not treated as a removal.
  EXPECT_FALSE(dat_set_select_item_stack(0));
  EXPECT_TRUE(dat_set_select_item_stack(2));
  EXPECT_EQ(dat_get_select_item_stack(), 2);
  // A potion takes no level but does take a rot value; the axe further down is the other way
  // round. A negative rot is refused.
  EXPECT_FALSE(dat_set_select_item_level(4));
  EXPECT_TRUE(dat_set_select_item_rot(0.25));
  EXPECT_DOUBLE_EQ(dat_get_select_item_rot(), 0.25);
  EXPECT_FALSE(dat_set_select_item_rot(-1.0));
  EXPECT_TRUE(dat_get_select_item_short_name().has_value());
  // Making an item changes no list; it stays apart until dat_add places it.
  EXPECT_TRUE(data::bag().empty());

  // Bits 3-4 of the flags give the identified state; 0x100 adds append 1.
  ASSERT_TRUE(dat_make_item(kAxe, 1, 4, 0x08 | 0x100));
  const item_t* axe = selected_item();
  ASSERT_NE(axe, nullptr);
  // 0x08 puts the value 1 into bits 3-4, which leaves the axe unidentified.
  EXPECT_FALSE(axe->peek_identified());
  EXPECT_EQ(dat_get_select_item_level(), 4);
  EXPECT_EQ(dat_get_select_item_stack(), 1);
  EXPECT_TRUE(axe->has_append(1));
  EXPECT_EQ(dat_get_select_item_flags() & 0x100u, 0x100u);
  EXPECT_FALSE(dat_set_select_item_rot(1.0));

  // Adding the made item selects its place in the list.
  EXPECT_EQ(dat_can_add(item_list_t::delivery), 0);
  ASSERT_TRUE(dat_add(item_list_t::delivery));
  EXPECT_EQ(data::delivery().size(), 1u);
  // The code goes from 3 to 0 because the selection has become a reference to the new delivery
  // entry.
  EXPECT_EQ(dat_can_erase_item(), 0);
  EXPECT_EQ(dat_get_select_item_level(), 4);
  EXPECT_TRUE(dat_has(item_list_t::delivery, kAxe));
  EXPECT_FALSE(dat_has(item_list_t::bag, kAxe));
  EXPECT_FALSE(dat_has(item_list_t::delivery, 0));

  clear_item_selection();
  // Code 2 means that nothing is selected. Getters then give zero or no value, and setters return
  // false.
  EXPECT_EQ(dat_can_erase_item(), 2);
  EXPECT_EQ(dat_get_select_item_flags(), 0u);
  EXPECT_FALSE(dat_get_select_item_long_name().has_value());
  EXPECT_FALSE(dat_set_select_item_stack(1));
  EXPECT_FALSE(dat_set_select_item_flags(0));
}

TEST_F(ScriptFunctions, KindRules) {
  mount();
  // Kinds of other types get 1 for both the initial stack and the limit whatever their record
  // holds, and an unknown kind gets 0 throughout.
  const struct {
    int32_t kind;
    int32_t init, limit, appends;
  } rows[] = {
      {kPotion, 0, 3, 0},  // type 6: the record's values (initial stack 0 in the fixture)
      {kSword, 1, 1, 1},  {kAxe, 1, 1, 2}, {kHero, 1, 1, 0}, {game_test::kMissing, 0, 0, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(dat_get_select_item_stack_init(row.kind), row.init) << std::hex << row.kind;
    EXPECT_EQ(dat_get_select_item_stack_limit(row.kind), row.limit) << std::hex << row.kind;
    EXPECT_EQ(dat_get_select_item_appends_limit(row.kind), row.appends) << std::hex << row.kind;
  }
  // The marker kind reads the selected item's record.
  EXPECT_EQ(dat_get_select_item_stack_limit(data::kSelectedKind), 0);
  // Before this the marker kind had no selected item to read and gave 0; with the herb selected it
  // gives that record's limit of 99.
  add(kHerb, 4);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_EQ(dat_get_select_item_stack_limit(data::kSelectedKind), 99);
  EXPECT_EQ(dat_get_select_item_static_flags(data::kSelectedKind), 0x01u);
  EXPECT_EQ(dat_get_select_item_static_flags(game_test::kMissing), 0u);
}

TEST_F(ScriptFunctions, ReferencedChangesMarkTheListChanged) {
  mount();
  add(kSword);
  // Set by hand so that a later change can be seen. Selecting is a read and leaves the mark, while
  // a setter working through the reference clears it.
  data::bag_section().present = true;
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_TRUE(data::bag_section().present);
  ASSERT_TRUE(dat_set_select_item_level(6));
  EXPECT_FALSE(data::bag_section().present);
  EXPECT_EQ(data::bag()[0].level(), 6);
}

TEST_F(ScriptFunctions, FindSelectsTheFirstEqualEntry) {
  mount();
  add(item_list_t::storage, kHerb, 2);
  add(item_list_t::storage, kSword);
  add(kSword);
  // With nothing selected there is nothing to compare, so the search fails even though the list
  // has entries.
  EXPECT_FALSE(dat_find(item_list_t::storage));
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  ASSERT_TRUE(dat_find(item_list_t::storage));
  // The search moves the selection from the bag's sword to the equal one in storage, at index 1
  // behind the herb.
  EXPECT_EQ(selected_item(), &data::storage()[1]);
  ASSERT_TRUE(dat_make_item(kArmor, 1, 0, 0x10));
  EXPECT_FALSE(dat_find(item_list_t::bag));
}

TEST_F(ScriptFunctions, EraseCodesAndErasing) {
  mount();
  add(kHerb, 2);
  const size_t cursed = add(kCursed);
  // Worn and sealed together give code 9, so the item cannot be erased.
  data::bag_for_write()[cursed].count_or_owner = kHero;
  data::bag_for_write()[cursed].flags |= data::kItemSealed;

  ASSERT_TRUE(dat_select(item_list_t::bag, 2));
  EXPECT_EQ(dat_can_erase_item(), 9);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_EQ(dat_can_erase_item(), 0);
  // Each call takes one unit: the stack of 2 drops to 1, and the second call removes the entry.
  EXPECT_TRUE(dat_erase_item());
  EXPECT_EQ(data::bag()[0].count(), 1);
  EXPECT_TRUE(dat_erase_item());
  EXPECT_EQ(data::bag().size(), 1u);
  // The cursed item has now moved up to index 0. The used-up selection must not pass on to it, so
  // the third call fails.
  EXPECT_FALSE(dat_erase_item());

  // A reference left outside its list.
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  // Empties the list behind the selection's back. The stored place no longer exists, which gives
  // code 4, and nothing is erased.
  data::bag_for_write().clear();
  EXPECT_EQ(dat_can_erase_item(), 4);
  EXPECT_FALSE(dat_erase_item());
}

TEST_F(ScriptFunctions, EraseByIdTakesUnwornEntriesFirst) {
  mount();
  const size_t worn = add(kSword);
  data::bag_for_write()[worn].count_or_owner = kHero;
  add(kSword);
  add(kHerb, 3);
  add(kHerb, 2);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));

  // Taking 4 from stacks of 3 and 2 uses up one entry and leaves 5 - 4 = 1 in the other. The
  // selection is dropped as well, since erasing by id can shift the places it refers to.
  dat_erase_item2(kHerb, 4);
  EXPECT_EQ(selected_item(), nullptr);
  ASSERT_EQ(data::bag().size(), 3u);
  EXPECT_EQ(data::bag()[2].count(), 1);

  // The worn sword comes first in the bag, yet the unworn one behind it goes.
  dat_erase_item2(kSword, 1);
  ASSERT_EQ(data::bag().size(), 2u);
  EXPECT_EQ(data::bag()[0].owner(), kHero);
  // Asking for more than there is takes what is left, the worn sword included, and ignores the
  // rest.
  dat_erase_item2(kSword, 5);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].id, kHerb);
  dat_erase_item2(kHerb, 0);
  EXPECT_EQ(data::bag().size(), 1u);
}

TEST_F(ScriptFunctions, EquipCodes) {
  mount();
  add(kSword);
  add(item_list_t::storage, kSword);
  // The codes match those for erasing: 2 for no selection, 3 for an item outside the bag (in
  // storage or just made), 4 for a reference whose entry is gone.
  EXPECT_EQ(dat_can_equip(kHero), 2);
  ASSERT_TRUE(dat_select(item_list_t::storage, 1));
  EXPECT_EQ(dat_can_equip(kHero), 3);
  EXPECT_FALSE(dat_equip(kHero));
  ASSERT_TRUE(dat_make_item(kSword, 1, 0, 0x10));
  EXPECT_EQ(dat_can_equip(kHero), 3);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_EQ(dat_can_equip(game_test::kBrute), data::kItemWrongType);
  EXPECT_EQ(dat_can_equip(kHero), 0);
  ASSERT_TRUE(dat_equip(kHero));
  // Equipping writes the owner into the bag entry and does not move it, so the selection stays
  // valid and unequipping only sets the owner back to 0.
  EXPECT_EQ(dat_get_select_item_owner(), kHero);
  EXPECT_EQ(data::bag()[0].owner(), kHero);
  ASSERT_TRUE(dat_unequip());
  EXPECT_EQ(data::bag()[0].owner(), 0);
  data::bag_for_write().clear();
  EXPECT_EQ(dat_can_equip(kHero), 4);
  EXPECT_FALSE(dat_unequip());
}

TEST_F(ScriptFunctions, AddMovesAReferenceAndRefusesAFullList) {
  mount();
  add(kHerb, 3);
  add(kSword);
  // Room for one storage entry: enough for the herbs as a single stack, but not for the sword
  // beside them.
  dat_set_storage_limit(1);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_EQ(dat_can_add(item_list_t::bag), data::kItemSameList);
  EXPECT_EQ(dat_can_add(item_list_t::storage), 0);
  // One unit moves; the next joins the stack it started even in a full list.
  ASSERT_TRUE(dat_add(item_list_t::storage));
  EXPECT_EQ(data::storage()[0].count(), 1);
  EXPECT_EQ(data::bag()[0].count(), 2);
  // The selection follows the moved unit into storage, so the bag entry has to be selected again
  // before the next move.
  EXPECT_EQ(selected_item(), &data::storage()[0]);
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  ASSERT_TRUE(dat_add(item_list_t::storage));
  EXPECT_EQ(data::storage()[0].count(), 2);
  ASSERT_EQ(data::bag().size(), 2u);
  ASSERT_TRUE(dat_select(item_list_t::bag, 2));
  EXPECT_EQ(dat_can_add(item_list_t::storage), data::kItemListFull);
  // A refused move leaves both lists as they were, so the sword is still in the bag.
  EXPECT_FALSE(dat_add(item_list_t::storage));
  EXPECT_EQ(data::bag().size(), 2u);
  clear_item_selection();
  EXPECT_EQ(dat_can_add(item_list_t::bag), 2);
}

TEST_F(ScriptFunctions, AllStorage) {
  mount();
  EXPECT_EQ(dat_can_all_storage(false), 0);
  add(kHerb, 2);
  add(kSword);
  EXPECT_EQ(dat_can_all_storage(false), 0);
  EXPECT_EQ(data::bag().size(), 2u);  // only copies moved
  // Herbs and sword need an entry each, so a limit of 1 fails and a limit of 2 just suffices.
  dat_set_storage_limit(1);
  EXPECT_EQ(dat_can_all_storage(false), data::kItemListFull);
  dat_set_storage_limit(2);
  ASSERT_TRUE(dat_all_storage(false));
  EXPECT_TRUE(data::bag().empty());
  ASSERT_EQ(data::storage().size(), 2u);
  // The sword was last in the bag and is first in storage: entries are moved starting from the
  // back of the bag.
  EXPECT_EQ(data::storage()[0].id, kSword);
  EXPECT_EQ(data::storage()[1].count(), 2);
}

TEST_F(ScriptFunctions, ResetStatusKeepsTheBestExperience) {
  mount();
  // The values are level, best level and experience. The stored best of 300 beats the current 120,
  // so the reset leaves the player with 300, which is level 300 / 100 + 1 = 4.
  data::player_section().for_write() = {2, 4, 120};
  data::best_experience().for_write()[0] = 300;
  data::status().for_write().hp = 3.0;
  EXPECT_TRUE(btl_reset_status(false));
  EXPECT_EQ(data::status_object(), nullptr);
  EXPECT_EQ(data::player().experience, 300);
  EXPECT_EQ(data::player().level, 4);  // level n from 100 (n - 1)

  // With true, the 500 points are first saved as the best experience, then the player starts again
  // at level 1 with none. The best level of 6 is kept.
  data::player_section().for_write() = {6, 6, 500};
  EXPECT_TRUE(btl_reset_status(true));
  EXPECT_EQ(data::best_experience().get().at(0), 500);
  EXPECT_EQ(data::player().level, 1);
  EXPECT_EQ(data::player().experience, 0);
  EXPECT_EQ(data::player().best_level, 6);
}

TEST_F(ScriptFunctions, PlayersEnterAndLeave) {
  mount();
  // Id 0 stands for no player: entering and leaving with it both fail and leave the set unchanged.
  EXPECT_FALSE(btl_enter_player(0));
  EXPECT_TRUE(data::existing_players().get().empty());
  EXPECT_TRUE(btl_enter_player(kHero));
  EXPECT_TRUE(data::existing_players().get().count(kHero));
  EXPECT_FALSE(btl_leave_player(0));
  EXPECT_TRUE(btl_leave_player(kHero));
  EXPECT_TRUE(data::existing_players().get().empty());
}

TEST_F(ScriptFunctions, ResetItemIdentifiesUnsealsAndDropsAbsentOwners) {
  mount();
  // Only the hero is entered. The reset keeps an owner who is in this set, so the sword stays his,
  // while the cursed item's owner is set to 0.
  btl_enter_player(kHero);
  const size_t kept = add(kSword);
  const size_t dropped = add(kCursed);
  const size_t scroll = add(game_test::kScroll, 1);
  data::bag_for_write()[kept].count_or_owner = kHero;
  data::bag_for_write()[dropped].count_or_owner = game_test::kValet;
  data::bag_for_write()[dropped].flags |= data::kItemSealed;
  data::bag_for_write()[scroll].set_identified(false);
  // Gives the dungeon's appraisal table an entry, so that the reset can be seen to empty it.
  data::dungeon().touch().appraisal.states[kPotion] = 1;

  EXPECT_TRUE(btl_reset_item());
  EXPECT_EQ(data::bag()[kept].owner(), kHero);
  EXPECT_EQ(data::bag()[dropped].owner(), 0);
  EXPECT_FALSE(data::bag()[dropped].is_sealed());
  EXPECT_TRUE(data::bag()[scroll].peek_identified());
  EXPECT_TRUE(data::dungeon().get().appraisal.states.empty());
}

TEST_F(ScriptFunctions, ResetGameDataDrawsNewSeedsAndDropsTheDungeon) {
  mount();
  // Both objects are reached here before the reset, so that the null checks afterwards have
  // something to show.
  data::dungeon();
  data::dung2();
  EXPECT_TRUE(btl_reset_game_data());
  EXPECT_EQ(data::dungeon_object(), nullptr);
  EXPECT_EQ(data::dung2_object(), nullptr);
  // Copies the four values at indexes 8 to 11 before the second reset overwrites them; at least
  // one of them has to differ afterwards.
  const std::vector<int32_t> first(data::ivalues().begin() + 8, data::ivalues().begin() + 12);
  EXPECT_TRUE(btl_reset_game_data());
  const std::vector<int32_t> second(data::ivalues().begin() + 8, data::ivalues().begin() + 12);
  EXPECT_NE(first, second);
}

TEST_F(ScriptFunctions, ResetActiveValetsClearsTheNoneUnit) {
  mount();
  data::active_valets().for_write().insert(party_test::kWolf);
  // The marker for no unit becomes 0, while the previous unit is left as it was.
  data::dung2().unit.id = data::unit_ref_t::kNone;
  data::dung2().unit.previous = 77;
  btl_reset_active_valets();
  EXPECT_TRUE(data::active_valets().get().empty());
  EXPECT_EQ(data::dung2().unit.id, 0);
  EXPECT_EQ(data::dung2().unit.previous, 77);
}

TEST_F(ScriptFunctions, LostItemRespectsTheSacrifice) {
  mount();
  add(kLosable, 2);
  const size_t blade = add(kLosableBlade);
  data::bag_for_write()[blade].count_or_owner = kHero;
  add(kPotion, 1);
  // While this flag is set nothing is lost, even with the stronger argument true: the three
  // entries remain.
  data::result_section().for_write().flags = data::battle_result_t::kSacrifice;
  dat_lost_item(true);
  EXPECT_EQ(data::bag().size(), 3u);

  data::result_section().for_write().flags = 0;
  // With false the loose stack goes but the owned blade stays; true takes the blade too. The
  // potion lacks the 0x100 flag and survives both calls.
  dat_lost_item(false);
  ASSERT_EQ(data::bag().size(), 2u);
  EXPECT_EQ(data::bag()[0].id, kLosableBlade);
  dat_lost_item(true);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].id, kPotion);

  add(kDungeonOnly, 4);
  // Works by unit flag 0x02 and removes the whole stack of 4 at once.
  dat_erase_item_dungeon();
  EXPECT_EQ(data::bag().size(), 1u);
}

TEST_F(ScriptFunctions, VariablesAndNames) {
  mount();
  EXPECT_FALSE(dat_get_string(3).has_value());
  dat_set_string(3, "abc");
  ASSERT_TRUE(dat_get_string(3).has_value());
  EXPECT_STREQ(dat_get_string(3)->c_str(), "abc");
  // An index outside the table gives no value, the same answer as an index inside it that was
  // never set.
  EXPECT_FALSE(dat_get_string(400).has_value());
  EXPECT_FALSE(dat_get_string(-1).has_value());
  dat_set_real(2, 1.5);
  EXPECT_EQ(data::get_fvalue(2), 1.5);
  EXPECT_EQ(data::get_fvalue(1), 0.0);
  EXPECT_TRUE(dat_get_equip_name(kHero, 7, false, true).empty());
}

// The worn item of that owner and type, with its level and the names of its
// properties when details are asked for; other owners' and types' items and
// unworn ones are passed over.
TEST_F(ScriptFunctions, EquipNameNamesTheWornItemOfThatOwnerAndType) {
  mount();
  // The unworn sword and the other owner's axe stand before the right entry, so a search that
  // stopped at the first weapon would name the wrong item.
  add(kSword);  // not worn
  const size_t other = add(kAxe);
  data::bag_for_write()[other].count_or_owner = game_test::kValet;
  const size_t worn = add(kAxe);
  // Taken after the last add, since appending to the list may move its entries and leave a
  // reference dangling.
  item_t& axe = data::bag_for_write()[worn];
  axe.count_or_owner = kHero;
  axe.set_level(3);
  axe.append[0] = 2;
  axe.append[1] = -1;  // not a property: left out
  item_t entry = data::bag()[worn];
  EXPECT_EQ(dat_get_equip_name(kHero, 7, false, false), entry.short_text(false));
  EXPECT_EQ(dat_get_equip_name(kHero, 7, true, false), entry.long_text(false));
  EXPECT_EQ(dat_get_equip_name(kHero, 7, false, true),
            entry.short_text(false) + "+3," + data::item_property_name(2));
  EXPECT_TRUE(dat_get_equip_name(kHero, 8, false, true).empty()) << "no protector worn";
  EXPECT_TRUE(dat_get_equip_name(game_test::kMissing, 7, false, true).empty());
}

TEST_F(ScriptFunctions, ValetYoukonAndLevels) {
  config[164] = 30;  // money per youkon point
  mount();
  constexpr int32_t kWolf = party_test::kWolf;
  // The wolf has not joined yet, so there are no points to change and both the change and the cost
  // are 0. The minimum level comes from the unit record and needs no owned valet.
  EXPECT_EQ(btl_add_valet_youkon(kWolf, 1, 5), 0);
  EXPECT_EQ(btl_compute_set_youkon_cost(kWolf, 1, 5), 0);
  EXPECT_EQ(btl_get_valet_min_level(kWolf), 3);
  EXPECT_EQ(btl_get_valet_min_level(kSword), 0);
  EXPECT_EQ(btl_get_valet_min_level(game_test::kMissing), 0);
  data::add_valet(kWolf);
  EXPECT_EQ(btl_add_valet_youkon(kWolf, 1, 0), 0);
  EXPECT_EQ(btl_compute_add_youkon_cost(kWolf, 1, 0), 0);
  const int32_t limit = data::get_valet_youkon_limit(kWolf, 1);
  // The costs below ask for 2 points, so the fixture has to allow at least that many.
  ASSERT_GE(limit, 2);
  // Setting to 2 and adding 2 cost the same because the wolf starts with none: 2 * 30 = 60. After
  // one point is added a further one still costs 30, so the price does not rise.
  EXPECT_EQ(btl_compute_set_youkon_cost(kWolf, 1, 2), 60);
  EXPECT_EQ(btl_compute_add_youkon_cost(kWolf, 1, 2), 60);
  const int32_t before = data::get_valet_youkon(kWolf, 1);
  const int32_t change = btl_add_valet_youkon(kWolf, 1, 1);
  EXPECT_EQ(change, 1);
  EXPECT_EQ(data::get_valet_youkon(kWolf, 1), before + change);
  EXPECT_EQ(btl_compute_add_youkon_cost(kWolf, 1, 1), 30);
}

TEST_F(ScriptFunctions, AutoFloorRollsEquipmentAgain) {
  mount();
  add(kSword);
  add(game_test::kRing);
  add(kPotion, 1);
  // Level 50 lies outside the 2 to 6 that the floor can give, so a refused call and a new roll can
  // be told apart.
  data::bag_for_write()[0].set_level(50);
  data::bag_for_write()[0].flags2 |= data::kItemSpecial;
  EXPECT_FALSE(dat_set_select_equipment_auto_lf(game_test::kFloor));  // nothing selected
  ASSERT_TRUE(dat_select(item_list_t::bag, 1));
  EXPECT_FALSE(dat_set_select_equipment_auto_lf(10));  // a level is no floor serial
  EXPECT_EQ(data::bag()[0].level(), 50);
  ASSERT_TRUE(dat_set_select_equipment_auto_lf(game_test::kFloor));
  // A new level from the floor's weapon range 3..7 less the sword's power 1.
  EXPECT_GE(data::bag()[0].level(), 2);
  EXPECT_LE(data::bag()[0].level(), 6);
  // The ring and the potion are refused: being selected in the bag is not enough for a new roll.
  for (int32_t n : {2, 3}) {
    ASSERT_TRUE(dat_select(item_list_t::bag, n));
    EXPECT_FALSE(dat_set_select_equipment_auto_lf(game_test::kFloor)) << n;
  }
}

// The developer state helpers, with the player's growth record (id 10):
// level L has 20 + sum over l = 2..L of (2 + l) hit points; the wolf 10 +
// sum (1 + l), the fox 8 + sum (0.8 + l).
class TestStatusHelpers : public ScriptFunctions {
 protected:
  static constexpr int32_t kPlayerUnit = 10;
  // Without the player's record there is no growth to work out maximum hit points from. The record
  // has to be added before mount().
  void mount_with_party(bool player_record = true) {
    if (player_record)
      units.push_back(party_test::valet_row(kPlayerUnit, 1, 99, 99, party_test::kGrow, {20.0f, 1.0f, 1.0f, 1.0f}));
    mount();
    for (int32_t id : {party_test::kWolf, party_test::kFox}) {
      data::add_valet(id);
      // A failed assertion here leaves only this helper; the calling test runs on.
      ASSERT_TRUE(data::party_in_valet(id).added);
    }
  }
  static double valet_hp(int32_t id) { return data::status().entry(id).hp; }
};

TEST_F(TestStatusHelpers, PlayerAndPartyValetsTakeTheGivenState) {
  mount_with_party();
  data::player_section().for_write() = {9, 12, 850};
  data::add_valet(party_test::kGhost);  // not in the party: left alone
  // In order: player level, MP, TP, valet level, player hit point ratio, DP, valet hit point
  // ratio. At level 5 the player has 20 + 4 + 5 + 6 + 7 = 42 hit points.
  test_status(5, 7, 3, 10, 0.5, -2.9, 0.25);

  EXPECT_EQ(data::player().level, 5);
  EXPECT_EQ(data::player().experience, party_test::exp_of(5));
  // Setting a lower level does not pull the best level down.
  EXPECT_EQ(data::player().best_level, 12);
  const data::status_values_t& s = data::status().get();
  EXPECT_DOUBLE_EQ(s.hp, 21.0);  // 42 at level 5, halved
  EXPECT_EQ(s.mp, 7);
  EXPECT_EQ(s.second_amount, 3);  // TP
  EXPECT_EQ(s.third_amount, -2);  // DP, truncated
  for (int32_t id : {party_test::kWolf, party_test::kFox}) {
    EXPECT_EQ(data::find_valet(id)->level, 10) << id;
    EXPECT_EQ(data::find_valet(id)->experience, party_test::exp_of(10)) << id;
  }
  // At level 10 the wolf has 10 + 9 + 54 = 73 hit points and the fox 8 + 7.2 + 54 = 69.2, each
  // taken at a quarter.
  EXPECT_DOUBLE_EQ(valet_hp(party_test::kWolf), 73.0 * 0.25);
  EXPECT_DOUBLE_EQ(valet_hp(party_test::kFox), 69.2 * 0.25);
  EXPECT_EQ(data::find_valet(party_test::kGhost)->level, 1);
  EXPECT_EQ(data::status().find_entry(party_test::kGhost), nullptr);
}

TEST_F(TestStatusHelpers, RatiosAndLevelsAtTheirLimits) {
  mount_with_party();
  // Ratios of 1 and above store the full marker instead of a computed number. Zero, negative and
  // NaN ratios give 1 hit point, and so does 0.01, since 42 * 0.01 = 0.42 is raised to 1.
  const struct {
    double ratio;
    double player_hp;  // at level 5 (42 full)
    bool valets_alike;  // the valets' hit points do not depend on their maximum
  } cases[] = {
      {1.0, data::kFullHp, true},
      {3.0, data::kFullHp, true},
      {0.0, 1.0, true},
      {-4.0, 1.0, true},
      {0.01, 1.0, false},
      {std::numeric_limits<double>::quiet_NaN(), 1.0, true},
      {0.999, 42.0 * 0.999, false},
  };
  for (const auto& c : cases) {
    test_status(5, 0, 0, 200, c.ratio, 0.0, c.ratio);
    EXPECT_DOUBLE_EQ(data::status().get().hp, c.player_hp) << c.ratio;
    // Skips the ratios that scale with the maximum: the wolf at level 70 has 10 + 69 + 2484 = 2563
    // hit points, so 0.01 gives it 25.63 and not the floor of 1.
    if (!c.valets_alike) continue;
    EXPECT_DOUBLE_EQ(valet_hp(party_test::kWolf), c.player_hp) << c.ratio;
    EXPECT_DOUBLE_EQ(valet_hp(party_test::kFox), c.player_hp) << c.ratio;
  }
  // Levels stop at the caps: the valets' own (the wolf's lifts to 70 once it
  // stands at 45 or above), the player's config 5.
  EXPECT_EQ(data::find_valet(party_test::kFox)->level, 50);
  EXPECT_EQ(data::find_valet(party_test::kWolf)->level, 70);
  EXPECT_EQ(data::player().level, 5);
  // 500 stops at the cap of 100 from config 5. 1e300 does not fit an int, and converting it
  // directly would be undefined, so it is held at INT_MAX.
  test_status(500, 0, 0, 0, 1.0, 1e300, 1.0);
  EXPECT_EQ(data::player().level, 100);
  EXPECT_EQ(data::status().get().third_amount, INT_MAX);
  EXPECT_EQ(data::find_valet(party_test::kWolf)->level, 1);  // level 0 and below: level 1
}

TEST_F(TestStatusHelpers, SecondFormSetsRatiosByPositionAndStoresTheCounter) {
  mount_with_party();
  data::set_valet_level(party_test::kWolf, 10);
  data::set_valet_level(party_test::kFox, 10);
  data::dung2_unit_ref().id = party_test::kWolf;

  // The counter is held between 0 and 511, although its ten-bit field at bit 10 could store up to
  // 1023. 600 becomes 511 by clamping; masking to nine bits would have given 88.
  const struct {
    int32_t counter;
    int32_t stored;
  } counters[] = {{37, 37}, {600, 511}, {-5, 0}, {511, 511}};
  for (const auto& c : counters) {
    // Here DP comes before TP, the reverse of test_status. The ratios go to the player, then to
    // the party by position: wolf 0.5, fox 2.0, and the last one finds no valet.
    test_status2(5, 4, 6, 2, c.counter, 0.5, 0.5, 2.0, 0.0);
    EXPECT_EQ((data::dung2_unit_ref().packed >> 10) & 0x3FF, c.stored) << c.counter;
  }
  const data::status_values_t& s = data::status().get();
  EXPECT_DOUBLE_EQ(s.hp, 21.0);
  EXPECT_EQ(s.mp, 4);
  EXPECT_EQ(s.second_amount, 2);
  EXPECT_EQ(s.third_amount, 6);
  EXPECT_DOUBLE_EQ(valet_hp(party_test::kWolf), 73.0 * 0.5);
  EXPECT_EQ(valet_hp(party_test::kFox), data::kFullHp);
  EXPECT_EQ(data::find_valet(party_test::kWolf)->level, 10);  // levels stay
}

TEST_F(TestStatusHelpers, WithoutThePlayerRecordHitPointsStay) {
  mount_with_party(false);
  // A value that no ratio would produce, so any write to the hit points would show. Level and MP
  // are still set, as they do not depend on the growth record.
  data::status().for_write().hp = 9.5;
  test_status(3, 1, 1, 5, 0.5, 0.0, 0.5);
  EXPECT_DOUBLE_EQ(data::status().get().hp, 9.5);
  EXPECT_EQ(data::player().level, 3);
  EXPECT_EQ(data::status().get().mp, 1);
}

}  // namespace script_functions_test
