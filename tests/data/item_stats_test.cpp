/*
 * Checks the numbers derived from items: buying and selling prices, consumable values, the stat an
 * item's power goes to, and the stat totals of worn equipment. The fixture adds its own unit and
 * passive rows and config values but leaves the mounting to each test, so a test can still add
 * rows or change the config first. Prices come from the record and are then adjusted for refine
 * level and properties. Totals are built from each worn item's power, bonuses, passives and level,
 * which is why the single-item test comes before the one on whole sets.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/battle/btConfig.h"
#include "data/item_stats.h"
#include "game_fixture.h"

namespace item_stats_test {

using namespace plovik::data;
using game_test::GameTest;
using game_test::unit_row;

// Items with prices, powers and bonus amounts.
constexpr int32_t kBlade = 0x03000010;     // weapon, stat 1, power 5, price 150
constexpr int32_t kLance = 0x03000011;     // weapon, category 0x10: stat 3, power 7
constexpr int32_t kPlate = 0x04000010;     // protector, power 3, price 80
constexpr int32_t kCharm = 0x05000010;     // accessory with bonus amounts
constexpr int32_t kTonic = 0x02000010;     // type 6, consumable word set, price 1
constexpr int32_t kPebble = 0x02000011;    // type 10, consumable word 0
constexpr int32_t kDebt = 0x02000012;      // type 6, price field -1 (21 bits)
constexpr int32_t kHighBits = 0x02000013;  // type 6, bits above the 21-bit price set
constexpr int32_t kStatue = 0x06000010;    // type 5: never priced

// Bonus descriptors: 4 bits per amount (+48, +52, +56, +60); 0x8 applies,
// 0x4 scales by the base stat, the low bits pick the stat.
constexpr int32_t kBladeBonus = 0x9 | (0xE << 4) | (0x0 << 8) | (0x8 << 12);

// The rows are chosen so that a wrong field, type or bit gives a visibly different number, for
// example through large amounts in fields that must be ignored.
class ItemStatsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    using U = plovik::data::unit_layout;
    // Read with the descriptor above, 0x9 adds 2.0 to stat 1, 0xE adds 0.5 times the base value to
    // stat 2, 0x0 drops the 100.0, and 0x8 adds 0.1 to stat 0.
    units.push_back(unit_row(kBlade, 7, 0x01, 0x01, 5.0f, 150)
                        .set(U::grow_id_or_bonus, kBladeBonus)
                        .set(U::base, 2.0f, 1)
                        .set(U::base, 0.5f, 2)
                        .set(U::base, 100.0f, 3)
                        .set(U::fourth_amount, 0.1f));
    units.push_back(unit_row(kLance, 7, 0x11, 0x01, 7.0f, 40));
    units.push_back(unit_row(kPlate, 8, 0, 0x01, 3.0f, 80));
    // The descriptor 0xA applies 4.0 unscaled to stat 2. The power of 9.0 is there to show that an
    // accessory's power is not used.
    units.push_back(
        unit_row(kCharm, 9, 0, 0x01, 9.0f, 25).set(U::grow_id_or_bonus, 0xA).set(U::base, 4.0f, 1));
    units.push_back(
        unit_row(kTonic, 6, 3, 0x01, 2.0f, 1).set(U::consumable_word, 1).set(U::consumable_value, 250));
    // It carries the same value of 250 as the tonic but leaves the consumable word at 0, so the
    // word alone decides whether the value counts.
    units.push_back(unit_row(kPebble, 10, 9, 0x01, 0.0f, 3).set(U::consumable_value, 250));
    // All 21 bits of the price field are set, which reads as -1 because the field is signed.
    units.push_back(unit_row(kDebt, 6, 3, 0x01, 0.0f, 0x1FFFFF));
    // The low 21 bits are 0x64, that is 100. The bits above them belong to something else and must
    // be masked off, or the price would be far too high.
    units.push_back(unit_row(kHighBits, 6, 3, 0x01, 0.0f, 0x00E00064));
    units.push_back(unit_row(kStatue, 5, 0, 0x01, 0.0f, 100));
    // Refine bonuses (kind 66): +32 for weapons, +36 for protectors.
    using P = plovik::data::passive_layout;
    // Each of the two rows holds 9.0 in the amount that its own item type must not read, so taking
    // the wrong one shows up at once.
    passives.push_back(
        game_test::passive_row(kBlade, 1, 66, 0).set(P::first_amount, 1.5f).set(P::second_amount, 9.0f));
    passives.push_back(
        game_test::passive_row(kPlate, 1, 66, 0).set(P::first_amount, 9.0f).set(P::second_amount, 2.5f));
    // Entries 13 and 14 are the sell factors and 15 is the factor per property, which the price
    // test replaces for each case.
    config[9] = 99;
    config[10] = 999999;
    config[11] = 1.0;
    config[12] = 100;
    config[13] = 0.5;
    config[14] = 0.05;
    config[15] = 1.0;
  }

  // Sets the owner directly, so a worn item can be built without a list or an equip check.
  static item_t worn(int32_t id, int32_t owner, int32_t level = 0) {
    item_t item(id, 2);
    item.count_or_owner = owner;
    item.set_level(level);
    return item;
  }
};

// The record price is multiplied by 10, the refine cost is added for weapons and protectors, and
// each property multiplies the result by the property factor.
TEST_F(ItemStatsTest, PricesFollowTheRecordTheRefineLevelAndTheProperties) {
  struct case_t {
    const char* what;
    int32_t id;
    int32_t level;
    int32_t append0, append1;
    double property_factor;
    int32_t price;
  };
  // T[98] = 1000090 with the default level costs; each lower level adds 100.
  const int32_t refine3 = 1000090 + 95 * 100;
  // Level 3 lies 95 steps below 98, so its cost is 1000090 + 9500 = 1009590 and the refined blade
  // costs 1011090. Two properties at 1.5 turn 1500 into 2250 and then 3375; the plate with one
  // goes from 800 to 1200.
  const case_t cases[] = {
      {"plain weapon", kBlade, 0, 0, 0, 1.0, 1500},
      {"refined weapon", kBlade, 3, 0, 0, 1.0, (1500 + refine3) / 10 * 10},
      {"default property factor changes nothing", kBlade, 0, 1, 3, 1.0, 1500},
      {"two properties at 1.5", kBlade, 0, 1, 3, 1.5, 3375},
      {"one property at 1.5", kPlate, 0, 4, 0, 1.5, 1200},
      {"an accessory is not refined", kCharm, 3, 0, 0, 1.0, 250},
      {"a consumable", kTonic, 0, 0, 0, 1.0, 10},
      {"a negative record price", kDebt, 0, 0, 0, 1.0, -10},
      {"only the low 21 bits", kHighBits, 0, 0, 0, 1.0, 1000},
      {"type 5 has no price", kStatue, 0, 0, 0, 1.0, 0},
  };
  for (const case_t& c : cases) {
    // The factor has to be in the config before the mount, so the game is mounted anew for each
    // case.
    config[15] = c.property_factor;
    mount_game();
    item_t item(c.id, 2);
    // Level and properties are written only to equipment; the other items keep what the
    // constructor gave them.
    if (item.is_equipment()) {
      item.set_level(c.level);
      item.append[0] = c.append0;
      item.append[1] = c.append1;
    }
    EXPECT_EQ(item.price(), c.price) << c.what;
  }
  mount_game();
  // Without an item there is no level and there are no properties, so only the record counts. An
  // empty record costs nothing.
  EXPECT_EQ(item_t::price(item_t(kBlade, 2).unit, nullptr), 1500) << "no item: the record price";
  EXPECT_EQ(item_t::price(unit_record_t(), nullptr), 0);
}

// The price is multiplied by the factor of the item's type and truncated, so the charm's 250 *
// 0.05 = 12.5 gives 12. A positive price yields at least 1, while a zero or negative one yields 0.
TEST_F(ItemStatsTest, SellPricesUseTheirTypeFactorAndNeverDropToZero) {
  mount_game();
  EXPECT_EQ(item_t(kBlade, 2).sell_price(), 750) << "weapons and protectors: config 13";
  EXPECT_EQ(item_t(kPlate, 2).sell_price(), 400);
  EXPECT_EQ(item_t(kCharm, 2).sell_price(), 12) << "other types: config 14";
  EXPECT_EQ(item_t(kTonic, 2).sell_price(), 1) << "0.5 would truncate to 0";
  EXPECT_EQ(item_t(kDebt, 2).sell_price(), 0) << "a price that is not positive sells for nothing";
  EXPECT_EQ(item_t(kStatue, 2).sell_price(), 0);
}

TEST_F(ItemStatsTest, ConsumableValuesAndTheStatOfAnItemsPower) {
  mount_game();
  EXPECT_EQ(item_t(kTonic, 2).consumable_value(), 250);
  // INT_MIN stands for an item without a consumable value, which keeps 0 and negative values
  // usable as real ones.
  EXPECT_EQ(item_t(kPebble, 2).consumable_value(), INT_MIN) << "the word at +32 is 0";
  EXPECT_EQ(item_t(kBlade, 2).consumable_value(), INT_MIN);

  struct case_t {
    int32_t id;
    bool stat1;
    int stat;
    double power;
  };
  // The weapon's category picks stat 1 or stat 3, and a protector uses stat 2. The charm has no
  // stat, so it answers -1 and a power of 0 despite the 9.0 in its record.
  for (const case_t& c :
       {case_t{kTonic, true, 1, 2.0}, case_t{kBlade, true, 1, 5.0}, case_t{kLance, false, 3, 7.0},
        case_t{kPlate, false, 2, 3.0}, case_t{kCharm, false, -1, 0.0}}) {
    const item_t item(c.id, 2);
    EXPECT_EQ(uses_stat1(item.unit), c.stat1) << std::hex << c.id;
    EXPECT_EQ(item.stat_index(), c.stat) << std::hex << c.id;
    EXPECT_EQ(item.power(), c.power) << std::hex << c.id;
  }
}

TEST_F(ItemStatsTest, AddStatsSplitsPowerBonusesPassivesAndLevel) {
  mount_game();
  // The four base values differ, so a bonus scaled by the wrong stat would be noticed: 0.5 times
  // 30 gives the 15 expected on stat 2.
  const unit_stats_t base = {10.0, 20.0, 30.0, 40.0};
  const item_t blade = worn(kBlade, game_test::kHero, 2);
  double main = 0, passive = 0, level = 0;
  unit_stats_t stats{};
  // Passing no set makes the item use its own passives. Power, passive bonus and level go into
  // separate sums, and only the descriptor bonuses go into the stats.
  blade.add_stats(main, stats, passive, level, base, nullptr);
  EXPECT_EQ(main, 5.0);
  EXPECT_EQ(stats[0], static_cast<double>(0.1f)) << "sums are kept as 32-bit floats";
  EXPECT_EQ(stats[1], 2.0);
  EXPECT_EQ(stats[2], 15.0) << "scaled by base stat 2";
  EXPECT_EQ(stats[3], 0.0) << "a descriptor without bit 0x8 adds nothing";
  EXPECT_EQ(passive, 1.5) << "weapons take the row's +32";
  EXPECT_EQ(level, 2.0);

  const item_t plate = worn(kPlate, game_test::kHero);
  // The sums are cleared between items so that the checks see one item at a time; the stats keep
  // the blade's values, as they are not checked for the plate.
  main = passive = level = 0;
  plate.add_stats(main, stats, passive, level, base, nullptr);
  EXPECT_EQ(main, 3.0);
  EXPECT_EQ(passive, 2.5) << "protectors take the row's +36";
  EXPECT_EQ(level, 0.0);

  // A given set replaces the item's own.
  passive_set_t set;
  add_passives(set, kPlate, 2);
  passive = 0;
  // The blade is a weapon and reads the first amount of the given rows, so the plate's 9.0 counts
  // twice. Its own 1.5 no longer takes part.
  blade.add_stats(main, stats, passive, level, base, &set);
  EXPECT_EQ(passive, 18.0) << "the plate's row counted twice at +32";

  // Accessories add their bonuses, but neither power nor passives.
  const item_t charm = worn(kCharm, game_test::kHero, 4);
  main = passive = level = 0;
  // Cleared here because the charm's 4.0 would otherwise come on top of what the earlier calls
  // left in stat 2.
  stats = {};
  charm.add_stats(main, stats, passive, level, base, nullptr);
  EXPECT_EQ(main, 0.0);
  EXPECT_EQ(stats[2], 4.0);
  EXPECT_EQ(passive, 0.0);
  EXPECT_EQ(level, 0.0);
}

// The item argument and the flag together choose the set: no item means what the owner wears, an
// item with true is tried on in place of the worn one of its type, and an item with false is left
// out.
TEST_F(ItemStatsTest, EquipmentTotalsCountTheWornSetACandidateOrATakenOffItem) {
  constexpr int32_t kHero = game_test::kHero;
  // The plate adds stat 1 = 0.5 x base 1 + 4 while the blade is the worn weapon.
  using P = plovik::data::passive_layout;
  // The row belongs to the plate but names the blade as its condition, so it needs both to be
  // worn. Removing either one has to drop its bonus.
  passives.push_back(
      game_test::passive_row(kPlate, 2, 60, kBlade).set(P::first_amount, 4.0f).set(P::second_amount, 0.5f));
  mount_game();
  // Only stat 1 has a base value, so the scaled bonus on stat 2 becomes 0 and the condition row
  // gives 0.5 * 20 + 4 = 14.
  const unit_stats_t base = {0.0, 20.0, 0.0, 0.0};
  inventory_t list(15);
  list.items = {worn(kBlade, kHero), worn(kPlate, kHero), worn(kLance, game_test::kValet)};
  const item_t& blade = list[0];
  const item_t& plate = list[1];

  unit_stats_t all = equipment_stats(base, kHero, list, nullptr, false);
  // Blade: power 5 + 2 on stat 1, 15 x 0 on stat 2, 0.1 on stat 0; plate: power 3
  // on stat 2 plus its passive 2.5; the plate's condition row 0.5 x 20 + 4.
  EXPECT_DOUBLE_EQ(all[1], 5.0 + 2.0 + 1.5 + 14.0);
  EXPECT_DOUBLE_EQ(all[2], 3.0 + 2.5);
  EXPECT_DOUBLE_EQ(all[0], static_cast<double>(0.1f));
  EXPECT_EQ(all[3], 0.0) << "the valet's lance is not the hero's";

  const item_t candidate = item_t(kLance, 2);
  // The lance is neither in the list nor worn. It replaces the blade, so the 7.0 goes to stat 3
  // and stat 1 loses the blade's 8.5 and the 14 from the condition.
  unit_stats_t replaced = equipment_stats(base, kHero, list, &candidate, true);
  EXPECT_DOUBLE_EQ(replaced[3], 7.0) << "the candidate counts";
  EXPECT_DOUBLE_EQ(replaced[1], 0.0) << "the current weapon is ignored and the condition fails";
  EXPECT_DOUBLE_EQ(replaced[2], 5.5);

  unit_stats_t off = equipment_stats(base, kHero, list, &plate, false);
  // What remains is the blade alone: power 5, bonus 2 and passive 1.5.
  EXPECT_DOUBLE_EQ(off[1], 8.5) << "without the plate there is no condition bonus";
  EXPECT_DOUBLE_EQ(off[2], 0.0);
  unit_stats_t no_blade = equipment_stats(base, kHero, list, &blade, false);
  EXPECT_DOUBLE_EQ(no_blade[1], 0.0);
  // The plate keeps its power of 3 and its passive of 2.5, as neither depends on the weapon.
  EXPECT_DOUBLE_EQ(no_blade[2], 5.5);
}

}  // namespace
