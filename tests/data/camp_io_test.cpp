/*
 * These tests run the inventory and status interface as it works outside a battle, on small data
 * tables built in memory. The fixture fills the tables, mount() loads them and sets the active
 * player, and each test then edits the global bag, storage or player section directly and checks
 * both the returned code and the data left behind. Tables and config must therefore be changed
 * before mount(), saved state after it. Battle-only calls have to refuse without changing
 * anything, and bad indices or ids must give neutral results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "data/data_io.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "party_fixture.h"

namespace camp_io_test {

using namespace plovik;
using data::item_t;
using game_test::kArmor;
using game_test::kAxe;
using game_test::kCursed;
using game_test::kHerb;
using game_test::kPotion;
using game_test::kRing;
using game_test::kSword;

constexpr int32_t kPlayer = 0x00000020;
// Usable items: sub-type at +32; their skills share their ids.
constexpr int32_t kTonic = 0x02000020;   // sub-type 2, no skill
constexpr int32_t kBomb = 0x02000021;    // sub-type 3, skill type 15
constexpr int32_t kFlare = 0x02000022;   // sub-type 3, skill type 14
constexpr int32_t kCharmB = 0x02000023;  // sub-type 4, skill type 14
constexpr int32_t kDud = 0x02000024;     // sub-type 4, no skill
constexpr int32_t kRock = 0x02000025;    // sub-type 5, skill type 15

// SetUp only fills the tables, and mount() is left to each test so that it can still change a
// config value first. Config 0 limits the number of bag entries, and config 5 is the level cap.
class CampIo : public party_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    using U = plovik::data::unit_layout;
    // The base stats 100, 10, 20 and 5 and the default level 7 are the numbers the status and
    // level tests expect back.
    game_test::record_t hero(U{}, kPlayer);
    hero.set(U::type, 0).set(U::weapon_mask_or_price, 0x03).set(U::default_level, 7);
    for (const auto& [stat, value] : {std::pair{0, 100.0f}, {1, 10.0f}, {2, 20.0f}, {3, 5.0f}})
      hero.set(U::base, value, stat);
    units.push_back(hero);
    const struct {
      int32_t id;
      uint8_t sub_type;
    } usable[] = {{kTonic, 2}, {kBomb, 3}, {kFlare, 3}, {kCharmB, 4}, {kDud, 4}, {kRock, 5}};
    for (const auto& u : usable)
      units.push_back(game_test::unit_row(u.id, 6, 9, 0x01).set(U::sub_type, u.sub_type));
    // A usable item finds its skill by its own id. The tonic and the dud get no row here and so
    // have no skill.
    skills = {skill(kBomb, 15), skill(kFlare, 14), skill(kCharmB, 14), skill(kRock, 15)};
    // Stat 0 bonus on the player: 0.5 x base + 5.
    passives.push_back(party_test::amount_row(kPlayer, 1, 1, 0, 5.0f, 0.5f));
    config[0] = 15;
    config[1] = 50;
    config[5] = 50;
  }

  static game_test::record_t skill(int32_t id, int32_t type) {
    game_test::record_t r(plovik::data::skill_layout{}, id);
    r.set(plovik::data::skill_layout::type, type);
    return r;
  }

  // The skill table has to be in place before mount_party, and the active player is set last, on
  // the loaded state.
  void mount() {
    file("btSkill", game_test::fld0(skills));
    mount_party();
    data::set_ivalue(data::kActivePlayer, kPlayer);
  }

  // Appends straight to the bag without joining stacks, so two calls with the same id make two
  // entries. Equipment gets no count, because the same field holds its owner and a count would
  // make it look worn. Returns the index of the new entry.
  static size_t add(int32_t id, int32_t count = 1) {
    item_t item(id, 2);
    if (!item.is_equipment()) item.set_count(count);
    data::bag_for_write().items.push_back(item);
    return data::bag().size() - 1;
  }

  std::vector<game_test::record_t> skills;
  std::shared_ptr<data::io_t> io = data::make_data_io();
};

TEST_F(CampIo, OperationsOutsideABattleRefuse) {
  mount();
  add(kPotion, 2);
  camp::io_t& c = *io;
  EXPECT_FALSE(c.in_battle());
  EXPECT_TRUE(c.is_ready());
  EXPECT_FALSE(c.player_has_passive37());
  // The flag is set in the global context to show that it is ignored outside a battle, then put
  // back because the context is shared.
  data::floor_context().floor_flag = true;
  EXPECT_FALSE(c.floor_flag());
  data::floor_context().floor_flag = false;
  EXPECT_TRUE(io->player_has_passive107());
  EXPECT_FALSE(c.reserved());
  EXPECT_EQ(c.battle_valet_count(), 0);
  EXPECT_FALSE(c.unit_present(kPlayer));
  const camp::cell_t cell{1, 2};
  EXPECT_FALSE(c.can_use_skill(1));
  EXPECT_FALSE(c.skill_available(1));
  EXPECT_FALSE(c.can_item_action(0, 0));
  EXPECT_FALSE(c.item_action(0, 1));
  EXPECT_FALSE(c.can_item_special(0, true));
  EXPECT_FALSE(c.can_put_down(0));
  EXPECT_FALSE(c.item_not_bound(0));
  EXPECT_FALSE(c.can_use_item_skill(nullptr));
  EXPECT_FALSE(c.can_floor_special(nullptr));
  EXPECT_FALSE(c.can_pick_up(nullptr));
  EXPECT_FALSE(c.pick_up(nullptr));
  EXPECT_FALSE(c.floor_bag_check(nullptr));
  EXPECT_FALSE(c.floor_object_at(cell));
  bool flag = true;
  item_t potion(kPotion, 2);
  // One array covers the calls that answer with kRefused. The dungeon call after it is checked on
  // its own because it answers 0.
  for (int32_t result :
       {c.use_skill(1, cell), c.use_skill2(1, cell), c.use_item_on(0, 0, 0), c.use_item_skill(0, 0, 0),
        c.drop_item(0, flag), c.use_floor_object_skill(nullptr, cell, 0, 0),
        c.floor_item_action(cell, 0, 0, 0), c.use_skill_at(1, cell, 0), c.item_message(potion, 0, 0),
        c.item_try(potion, flag), c.restore_items(nullptr, flag, 0), c.floor_action(0)})
    EXPECT_EQ(result, camp::kRefused);
  EXPECT_EQ(c.renew_dung2(nullptr, cell, cell), 0);
  // None of the refused calls may have used up or dropped the potions.
  EXPECT_EQ(data::bag().size(), 1u);

  // The lists, states and text are filled beforehand, so the checks show that the calls clear them
  // and do not just leave them alone.
  camp::unit_lists_t lists{{std::make_shared<int>(1)}, {std::make_shared<int>(2)}};
  c.unit_lists(lists);
  EXPECT_TRUE(lists.first.empty());
  EXPECT_TRUE(lists.second.empty());
  std::vector<int32_t> states{1};
  c.party_states(states);
  EXPECT_TRUE(states.empty());
  string_t text("x");
  c.skill_text(text, 1);
  EXPECT_TRUE(text.empty());

  // Markers are empty handles that still own a control block.
  camp::handle_t handle;
  c.show_marker(handle);
  EXPECT_EQ(handle.get(), nullptr);
  // A default handle has a use count of 0. A count of 1 with a null pointer shows that the call
  // really assigned something, and the resets between calls keep one result from passing for the
  // next.
  EXPECT_EQ(handle.use_count(), 1);
  handle.reset();
  EXPECT_EQ(c.show_skill_range(handle, 1), 0);
  EXPECT_EQ(handle.use_count(), 1);
  handle.reset();
  EXPECT_EQ(c.show_skill_targets(handle, 1, cell), 0);
  EXPECT_EQ(handle.use_count(), 1);
}

TEST_F(CampIo, PlayerHitPointsAndPoints) {
  mount();
  camp::hp_pair_t hp;
  io->player_hp(hp);
  // Before any hit points are stored the current value is DBL_MAX, meaning not yet set.
  EXPECT_EQ(hp.current, DBL_MAX);
  data::status().for_write().hp = -5.0;
  io->player_hp(hp);
  EXPECT_EQ(hp.current, 0.0);
  // Outside a battle the maximum follows the current value. Negative points are raised to 0 in
  // both, and 12.5 gives 12.5 in both.
  EXPECT_EQ(hp.maximum, 0.0);
  data::status().for_write().hp = 12.5;
  io->player_hp(hp);
  EXPECT_EQ(hp.maximum, 12.5);

  camp::point_pair_t points;
  data::set_ivalue(data::kMaxMp, 20);
  // With no points stored yet, both values come from the maximum of 20. Once a value is stored the
  // maximum follows it, so 7 gives 7 and not 20, and −3 gives 0.
  io->player_points(points);
  EXPECT_EQ(points.current, 20);
  EXPECT_EQ(points.maximum, 20);
  data::status().for_write().mp = -3;
  io->player_points(points);
  EXPECT_EQ(points.current, 0);
  data::status().for_write().mp = 7;
  io->player_points(points);
  EXPECT_EQ(points.maximum, 7);
}

TEST_F(CampIo, LevelInfoBelowAndAtTheCap) {
  mount();
  // The fields are level, best level and experience. The remainder is the total needed for level 4
  // minus the 250 already earned.
  data::player_section().for_write() = {3, 4, 250};
  camp::level_info_t info;
  io->player_level_info(info);
  EXPECT_EQ(info.unit_id, kPlayer);
  EXPECT_EQ(info.level, 3);
  EXPECT_EQ(info.best_level, 4);
  EXPECT_EQ(info.experience, 250);
  EXPECT_EQ(info.remaining, party_test::exp_of(4) - 250);
  EXPECT_TRUE(info.valid);
  // Already past the next level's total: at least 1 remains.
  data::player_section().for_write().experience = 900;
  io->player_level_info(info);
  // The stored 900 is past the total for level 4, so the plain difference would not be positive.
  EXPECT_EQ(info.remaining, 1);
  // At the cap (config 5) both experience values are 0.
  data::player_section().for_write() = {50, 50, 4900};
  io->player_level_info(info);
  EXPECT_EQ(info.level, 50);
  EXPECT_EQ(info.experience, 0);
  EXPECT_EQ(info.remaining, 0);
}

TEST_F(CampIo, LevelInfoWithoutTheCapSetGivesNoExperience) {
  // Must come before mount(), which loads the config. With a cap of 0 even level 1 counts as
  // having reached it.
  config[5] = 0;
  mount();
  data::player_section().for_write() = {1, 1, 0};
  camp::level_info_t info;
  io->player_level_info(info);
  EXPECT_EQ(info.level, 1);
  EXPECT_EQ(info.experience, 0);
  EXPECT_EQ(info.remaining, 0);
}

TEST_F(CampIo, UnitLevelPairAndMissingUnits) {
  mount();
  // Starting from 9 shows that the call writes 0 for an id of 0 or an unknown unit and does not
  // leave the old pair in place. A known unit gives its default level in both fields.
  camp::point_pair_t pair{9, 9};
  io->unit_level_pair(pair, kPlayer);
  EXPECT_EQ(pair.current, 7);
  EXPECT_EQ(pair.maximum, 7);
  io->unit_level_pair(pair, 0);
  EXPECT_EQ(pair.current, 0);
  io->unit_level_pair(pair, 0x7777);
  EXPECT_EQ(pair.maximum, 0);

  camp::stats_t stats{1, 1, 1, 1};
  // An active player without a unit row gives zeros, not the ones put in beforehand.
  data::set_ivalue(data::kActivePlayer, 0x7777);
  io->player_base_stats(stats);
  EXPECT_EQ(stats, (camp::stats_t{0, 0, 0, 0}));
}

TEST_F(CampIo, StatusAddsPassiveBonusAndComparesACandidate) {
  mount();
  camp::stats_t base, bonus;
  io->player_base_stats(base);
  EXPECT_EQ(base, (camp::stats_t{100, 10, 20, 5}));
  io->passive_stat_bonus(bonus, base);
  // The passive adds 0.5 × 100 + 5 = 55 to stat 0 and nothing to the others.
  EXPECT_EQ(bonus, (camp::stats_t{55, 0, 0, 0}));

  const size_t sword = add(kSword);
  io->equip(static_cast<int32_t>(sword));
  ASSERT_EQ(data::bag()[sword].owner(), kPlayer);
  camp::status_display_t shown;
  io->player_status1(shown);
  // 100 base plus the bonus of 55. The sword changes stat 1 only, and its value is kept to compare
  // with the later calls.
  EXPECT_EQ(shown.stats[0], 155);
  const int32_t with_sword = shown.stats[1];
  EXPECT_GT(with_sword, 10);
  // No candidate was given, so there is nothing to differ from.
  EXPECT_EQ(shown.differences, (std::array<int32_t, 4>{}));

  item_t axe(kAxe, 2);
  axe.set_level(3);
  io->player_status(shown, &axe, 1, 0xFF8000);
  EXPECT_GT(shown.differences[1], 0);
  // The candidate shows up in the differences only. The stats still describe what the player wears
  // now.
  EXPECT_EQ(shown.stats[1], with_sword);
  // The worn sword is not the candidate's kind: no colour mark.
  EXPECT_EQ(std::string(shown.weapon.c_str()).find('['), std::string::npos);

  item_t other_sword(kSword, 2);
  other_sword.set_level(3);
  io->player_status(shown, &other_sword, 1, 0xFF8000);
  // A candidate of the same kind as the worn weapon adds a mark in the given colour, written as
  // six lowercase hex digits. The empty brackets end the coloured part.
  EXPECT_TRUE(std::string(shown.weapon.c_str()).ends_with(" [ff8000]+3[]")) << shown.weapon.c_str();
  // Without the compare flag the colour is dropped.
  io->player_status(shown, &other_sword, 0, 0xFF8000);
  EXPECT_EQ(std::string(shown.weapon.c_str()).find('['), std::string::npos);
  // Nothing is worn in the protector slot, so its text stays empty.
  EXPECT_TRUE(shown.protector.empty());
}

// Whether an item can be used depends on its sub-type and its skill type together. Sub-type 3
// works with type 15 but not 14, sub-type 4 works with 14 but not without a skill, and sub-type 5
// does not work even with 15. The tonic counts as usable, yet use_item answers −1 for it.
TEST_F(CampIo, UsableItems) {
  mount();
  struct row_t {
    int32_t id;
    bool can_use;
    int32_t use;  // on a stack of 3
  } rows[] = {{kTonic, true, -1}, {kBomb, true, 1},   {kFlare, false, -1}, {kCharmB, true, 1},
              {kDud, false, -1},  {kRock, false, -1}, {kSword, false, -1}};
  for (const row_t& row : rows) {
    // Clearing the bag keeps every row at index 0 and free of what the row before left.
    data::bag_for_write().clear();
    const int32_t at = static_cast<int32_t>(add(row.id, 3));
    EXPECT_EQ(io->can_use_item(at), row.can_use) << std::hex << row.id;
    EXPECT_EQ(io->item_use_count(at), row.can_use ? 1 : 0);
    EXPECT_EQ(io->use_item(at, 0, 1, 1), row.use) << std::hex << row.id;
  }
  EXPECT_FALSE(io->can_use_item(5));
  EXPECT_FALSE(io->can_use_item(-1));

  data::bag_for_write().clear();
  add(kBomb, 3);
  add(kBomb, 1);
  // A 0 in either of the last two arguments makes the call refuse. The count of 2 checked further
  // down shows that neither refusal used an item.
  EXPECT_EQ(io->use_item(0, 0, 0, 1), -1);
  EXPECT_EQ(io->use_item(0, 0, 1, 0), -1);
  EXPECT_EQ(io->use_item(0, 0, 1, 1), 1);
  EXPECT_EQ(data::bag()[0].count(), 2);
  // The second stack held one bomb. Using the last one answers 4 instead of 1 and removes the
  // entry, so the same index is refused afterwards.
  EXPECT_EQ(io->use_item(1, 0, 1, 1), 4);
  EXPECT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(io->use_item(1, 0, 1, 1), -1);
}

TEST_F(CampIo, TakeFromList) {
  mount();
  add(kHerb, 3);
  const size_t sword = add(kSword);
  // The owner is written directly and not through equip(), so the cached passives have to be
  // invalidated by hand.
  data::bag_for_write()[sword].count_or_owner = kPlayer;
  data::invalidate_passives();
  camp::action_result_t result;

  io->take_from_list(result, data::bag_section(), 0, 2);
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.amount, 2);
  EXPECT_EQ(data::bag()[0].count(), 1);
  // Asking for more than the stack holds takes what is there: 5 asked, 1 taken. The empty entry is
  // removed, which moves the sword down to index 0.
  io->take_from_list(result, data::bag_section(), 0, 5);
  EXPECT_EQ(result.amount, 1);
  ASSERT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::bag()[0].id, kSword);

  const int32_t generation = data::passive_generation();
  // A piece of equipment counts as one however many are asked for. The sword was worn, so taking
  // it must also change the passive generation, or its effects would stay cached.
  io->take_from_list(result, data::bag_section(), 0, 3);
  EXPECT_EQ(result.amount, 1);
  EXPECT_TRUE(data::bag().empty());
  EXPECT_NE(data::passive_generation(), generation);

  io->take_from_list(result, data::bag_section(), 0, 3);
  // An index outside the list still answers code 2, so only the amount of 0 tells that nothing was
  // taken.
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.amount, 0);
}

TEST_F(CampIo, ChangeLevel) {
  mount();
  add(kSword);
  add(kRing);
  add(kPotion, 2);
  // Levels run from −99 to 99, and both items start near a limit. 97 + 5 would be 102, so the
  // level stops at 99 and the reported amount is the 2 really gained.
  data::bag_for_write()[0].set_level(97);
  data::bag_for_write()[1].set_level(-98);
  struct row_t {
    int32_t index;
    int32_t delta;
    bool can;
    int32_t code;
    int32_t amount;
    int32_t level_after;
  } rows[] = {
      {0, 0, true, -1, 0, 97},    // delta 0 changes nothing
      {0, 5, true, 2, 2, 99},     // raised to the cap
      {0, 1, false, 2, 0, 99},    // at the cap: refused
      {0, -4, true, 2, -4, 95},   // lowered
      {1, -1, true, 2, -1, -99},  // lowered to the negative cap
      {1, -1, false, 2, 0, -99},  // at the negative cap
      {2, 1, false, 2, 0, 0},     // not equipment
      {7, 1, false, 2, 0, 0},     // outside the list
  };
  // The rows build on each other: item 0 goes 97, 99, 95 and item 1 goes −98, −99. Changing their
  // order changes the expected values.
  for (const row_t& row : rows) {
    EXPECT_EQ(io->can_change_level(data::bag_section(), row.index, row.delta), row.can)
        << row.index << " " << row.delta;
    camp::action_result_t result;
    io->change_level(result, data::bag_section(), row.index, row.delta);
    EXPECT_EQ(result.code, row.code) << row.index << " " << row.delta;
    EXPECT_EQ(result.amount, row.amount) << row.index << " " << row.delta;
    // The last two rows have no level to check: one is a potion, and the other index lies outside
    // the bag.
    if (row.index < 2) {
      EXPECT_EQ(data::bag()[static_cast<size_t>(row.index)].level(), row.level_after);
    }
  }
}

TEST_F(CampIo, MovesBetweenLists) {
  mount();
  add(kPotion, 3);
  const size_t cursed = add(kCursed);
  data::bag_for_write()[cursed].count_or_owner = kPlayer;
  // The item is both sealed and worn by the player, and that combination keeps it from leaving the
  // bag.
  data::bag_for_write()[cursed].flags |= data::kItemSealed;
  // One entry fills the storage, though more potions may still join a stack already there.
  data::storage_for_write().limit = 1;

  EXPECT_TRUE(io->can_move(data::bag_section(), 0));
  EXPECT_FALSE(io->can_move(data::bag_section(), static_cast<int32_t>(cursed)));
  EXPECT_FALSE(io->can_move(data::bag_section(), 2));
  EXPECT_FALSE(io->can_move(data::bag_section(), -1));

  // The destination comes first and the source second. Moving within one list is refused, as is an
  // index past the end.
  EXPECT_FALSE(io->cannot_transfer(data::storage_section(), data::bag_section(), 0));
  EXPECT_TRUE(
      io->cannot_transfer(data::storage_section(), data::bag_section(), static_cast<int32_t>(cursed)));
  EXPECT_TRUE(io->cannot_transfer(data::storage_section(), data::bag_section(), 9));
  EXPECT_TRUE(io->cannot_transfer(data::bag_section(), data::bag_section(), 0));

  // transfer answers 1 whether or not anything moved, so the lists have to be compared to see the
  // effect.
  EXPECT_EQ(io->transfer(data::storage_section(), data::bag_section(), 0, 2), 1);
  ASSERT_EQ(data::storage().size(), 1u);
  EXPECT_EQ(data::storage()[0].count(), 2);
  EXPECT_EQ(data::bag()[0].count(), 1);
  // Only one potion was left, so that one moves, joins the stack of 2, and its empty bag entry
  // disappears. The sealed item is now at index 0, and the next call tries to move it.
  EXPECT_EQ(io->transfer(data::storage_section(), data::bag_section(), 0, 5), 1);
  EXPECT_EQ(data::storage()[0].count(), 3);
  EXPECT_EQ(data::bag().size(), 1u);
  // The storage is full and the sealed item stays.
  EXPECT_EQ(io->transfer(data::storage_section(), data::bag_section(), 0, 1), 1);
  EXPECT_EQ(data::bag().size(), 1u);
  EXPECT_EQ(data::storage().size(), 1u);
}

TEST_F(CampIo, BagAcceptsAndAdds) {
  // A bag with room for one entry makes the full case easy to reach. It has to be set before
  // mount().
  config[0] = 1;
  mount();
  item_t potion(kPotion, 2);
  potion.set_count(1);
  item_t worn(kSword, 2);
  worn.count_or_owner = kPlayer;
  // The bag is still empty here, so the item is turned down for being worn and not for lack of
  // space.
  EXPECT_FALSE(io->bag_accepts(worn));
  EXPECT_TRUE(io->bag_accepts(potion));
  EXPECT_EQ(io->add_to_bag(potion), 2);
  EXPECT_EQ(io->add_to_bag(potion), 2);  // joins the stack in a full bag
  EXPECT_EQ(data::bag()[0].count(), 2);
  const item_t sword(kSword, 2);
  EXPECT_FALSE(io->bag_accepts(sword));
  // A sword cannot join the potion stack and there is no free entry, so the bag stays as it was.
  EXPECT_EQ(io->add_to_bag(sword), -1);
  EXPECT_EQ(data::bag().size(), 1u);
}

TEST_F(CampIo, EquipAndUnequip) {
  mount();
  // Equipping and unequipping do not move entries, so these indices hold for the whole test.
  const int32_t sword = static_cast<int32_t>(add(kSword));
  const int32_t cursed = static_cast<int32_t>(add(kCursed));
  const int32_t potion = static_cast<int32_t>(add(kPotion, 1));
  const int32_t armor = static_cast<int32_t>(add(kArmor));

  // The second argument skips the check for a sealed item. It does not make a potion or a bad
  // index acceptable.
  EXPECT_TRUE(io->can_equip(sword, false));
  EXPECT_FALSE(io->can_equip(potion, true));
  EXPECT_FALSE(io->can_equip(9, true));
  EXPECT_EQ(io->equip(sword), 2);
  EXPECT_EQ(data::bag()[static_cast<size_t>(sword)].owner(), kPlayer);
  EXPECT_TRUE(io->can_unequip(sword, false));

  // The sealing kind seals on its wearer and then blocks both ways.
  EXPECT_EQ(io->equip(cursed), 2);
  // Both items use the same slot, so putting on the second one takes the first one off.
  EXPECT_EQ(data::bag()[static_cast<size_t>(sword)].owner(), 0);
  ASSERT_TRUE(data::bag()[static_cast<size_t>(cursed)].sealed_and_worn());
  EXPECT_FALSE(io->can_unequip(cursed, false));
  EXPECT_TRUE(io->can_unequip(cursed, true));
  EXPECT_FALSE(io->can_equip(sword, false));
  EXPECT_TRUE(io->can_equip(sword, true));

  EXPECT_FALSE(io->can_unequip(potion, true));
  // The armor was never put on, and an item that is not worn can still answer yes here.
  EXPECT_TRUE(io->can_unequip(armor, false));
  EXPECT_FALSE(io->can_unequip(-2, true));

  const int32_t generation = data::passive_generation();
  // The seal is reported by can_unequip and not checked by this call, which clears the owner and
  // changes the passive generation so that the lost effects are worked out again.
  EXPECT_EQ(io->unequip(cursed), 2);
  EXPECT_EQ(data::bag()[static_cast<size_t>(cursed)].owner(), 0);
  EXPECT_NE(data::passive_generation(), generation);
  // A potion or an index outside the bag gives the same answer as a success, so the code alone
  // does not show that an item was taken off.
  EXPECT_EQ(io->unequip(potion), 2);
  EXPECT_EQ(io->unequip(40), 2);
}

TEST_F(CampIo, DevilInfoCountsPartyAndValets) {
  mount();
  std::shared_ptr<const info::devilinf_t> info;
  io->devil_info(info);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->a, 0);
  EXPECT_EQ(info->b, 0);
  data::add_valet(party_test::kWolf);
  data::add_valet(party_test::kFox);
  // Two valets exist but only one joins the party, so the two counts differ and cannot be mistaken
  // for each other.
  data::party_in_valet(party_test::kWolf);
  io->devil_info(info);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->a, 1);
  EXPECT_EQ(info->b, 2);
}

// The player's skills come from its master at the best level it ever
// reached, not its level now (the wolf's master: bite 1..98, the cap skill
// from 45, howl 10..19).
TEST_F(CampIo, PlayerMasterSkillsFollowTheBestLevel) {
  mount();
  // The wolf becomes the active player so that its master list is the one being read.
  data::set_ivalue(data::kActivePlayer, party_test::kWolf);
  const struct {
    int32_t level, best;
    std::vector<int32_t> skills;
  } cases[] = {
      {5, 12, {party_test::kSkillBite, party_test::kSkillHowl}},
      {50, 50, {party_test::kSkillBite, data::kSecondCapSkill}},
      {1, 1, {party_test::kSkillBite}},
  };
  // At level 5 with best level 12 howl is listed, since 12 lies within 10 to 19 and 5 does not. At
  // 50 howl has ended and the cap skill has begun, while at 1 only bite applies.
  for (const auto& c : cases) {
    data::player_section().for_write() = {c.level, c.best, party_test::exp_of(c.level)};
    data::master_list_t out;
    io->player_master_skills(out);
    std::vector<int32_t> skills;
    for (const data::master_grant_t& grant : out) skills.push_back(grant.entry.skill());
    EXPECT_EQ(skills, c.skills) << c.level << " / " << c.best;
  }
  data::set_ivalue(data::kActivePlayer, game_test::kMissing);
  data::master_list_t none{{}};
  io->player_master_skills(none);
  EXPECT_TRUE(none.empty()) << "a player without a master has no skills";
}

}  // namespace
