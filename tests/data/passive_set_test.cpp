/*
 * Tests how passive rows are collected from items, units and the party, and how the resulting sets
 * are queried. add_passives files the rows of an id under their kinds with a count; queries then
 * walk one kind, optionally joined by an extra set of conditions. The party set is cached and tied
 * to a generation number, so changes that affect it must invalidate it, and the tests check both.
 * Further tests fold stat passives into base values. Rows are pushed before mounting, because the
 * tables are written at that point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <tuple>

#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/level.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "party_fixture.h"

namespace passive_set_test {

using namespace party_test;
using namespace plovik::data;
using game_test::kArmor;
using game_test::kBrute;
using game_test::kHero;
using game_test::kMissing;
using game_test::kPoison;
using game_test::kPotion;
using game_test::kSleep;
using game_test::kSword;
using plovik::info::passive;

// {kind, row value (+4), count} of every entry, sorted.
using summary_t = std::vector<std::tuple<int32_t, int32_t, uint32_t>>;
// Sorting makes the comparison independent of the order in which a set yields its entries. Equal
// rows added separately stay separate here, unlike in count_by_key.
summary_t summary(const passive_set_t& set) {
  summary_t s;
  for (const auto& [kind, entry] : set) s.emplace_back(kind, entry.passive.value, entry.count);
  std::sort(s.begin(), s.end());
  return s;
}

class PassiveTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    passives.push_back(passive_row(kHero, 1, 5, 0));
    passives.push_back(passive_row(kBrute, 2, 13, 0));
    passives.push_back(passive_row(kCharm, 10, 5, 0));
    passives.push_back(passive_row(kCharm, 11, 7, 0, 0x02));  // counts for other wearers
    passives.push_back(passive_row(kCharm, 12, 61, 0));       // joins the party from a valet's bag
    passives.push_back(amount_row(kElixir, 20, 66, 0, 2.0f, 0.0f));
    passives.push_back(passive_row(kSword, 30, 5, 0));
    passives.push_back(passive_row(kSword, 31, 7, 0, 0x02));  // the sword's record lacks 0x20
    // These four rows have distinct values, 40 to 43, so a summary shows which refine id was
    // looked up: 40 for the special property, 41 for property 1 and 42 for property 3 on a weapon,
    // 43 for property 3 on a protector.
    passives.push_back(passive_row(kSpecialPassive | kWeaponRefineBit, 40, 12, 0));
    passives.push_back(passive_row(0x24010002 | kWeaponRefineBit, 41, 12, 0));
    passives.push_back(passive_row(0x24000001 | kWeaponRefineBit, 42, 12, 0));
    passives.push_back(passive_row(0x24000001 | kProtectorRefineBit, 43, 12, 0));
  }

  static item_t worn(int32_t id, int32_t owner, int32_t append0 = 0, int32_t append1 = 0,
                     bool special = false) {
    item_t item(id, 2);
    // One field holds the wearer for equipment and the count for stacks; 0 here means that nobody
    // wears the item.
    item.count_or_owner = owner;
    item.append[0] = append0;
    item.append[1] = append1;
    if (special) item.flags2 |= kItemSpecial;
    return item;
  }
  static item_t stack(int32_t id, int32_t count) {
    item_t item(id, 2);
    item.set_count(count);
    return item;
  }
};

TEST_F(PassiveTest, RowsOfAnIdAreFiledUnderTheirKinds) {
  mount_party();
  passive_set_ptr set = new_passive_set();
  add_passives(*set, kCharm, 2);
  // A second add of the same id makes new entries rather than raising the old counts, and an id
  // without rows adds nothing.
  add_passives(*set, kCharm, 1);
  add_passives(*set, kMissing, 1);
  EXPECT_EQ(summary(*set),
            (summary_t{{5, 10, 1}, {5, 10, 2}, {7, 11, 1}, {7, 11, 2}, {61, 12, 1}, {61, 12, 2}}));
  EXPECT_TRUE(has_kind(passive{61}, *set));
  EXPECT_FALSE(has_kind(passive{66}, *set));
  // Entries of the same row are merged here: counts 2 and 1 give one key with 3.
  const passive_counts_t counts = count_by_key(passive{5}, *set);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first.key(), 10);
  EXPECT_EQ(counts.begin()->second, 3u) << "equal rows sum their counts";
}

TEST_F(PassiveTest, ItemContributions) {
  mount_party();
  item_t missing;
  missing.id = kMissing;
  struct case_t {
    const char* what;
    item_t item;
    int32_t owner;
    bool as_worn;
    summary_t expected;
  };
  // An item worn by the asked owner gives all its own rows. Worn by someone else, it gives just
  // the rows flagged 0x02, and only if its unit record carries 0x20: the charm yields row 11, the
  // sword nothing. Refine rows need the owner or the as_worn switch. Two appends of 3 become one
  // entry with count 2.
  const case_t cases[] = {
      {"a held stack counts its units", stack(kElixir, 5), kHero, false, {{66, 20, 5}}},
      {"a stack of 0 counts once", stack(kElixir, 0), kHero, false, {{66, 20, 1}}},
      {"worn by the owner", worn(kCharm, kHero), kHero, false, {{5, 10, 1}, {7, 11, 1}, {61, 12, 1}}},
      {"not worn", worn(kCharm, 0), kHero, false, {}},
      {"not worn, as worn", worn(kCharm, 0), kHero, true, {{5, 10, 1}, {7, 11, 1}, {61, 12, 1}}},
      {"worn by another: flagged rows", worn(kCharm, kWolf), kHero, false, {{7, 11, 1}}},
      {"worn by another, no record flag", worn(kSword, kWolf), kHero, false, {}},
      {"a plain consumable", stack(kPotion, 3), kHero, false, {}},
      {"no record", missing, kHero, true, {}},
      {"special and two equal appends",
       worn(kCharm, kHero, 3, 3, true),
       kHero,
       false,
       {{5, 10, 1}, {7, 11, 1}, {12, 40, 1}, {12, 42, 2}, {61, 12, 1}}},
      {"property 2 names no passive",
       worn(kSword, kHero, 2, 1),
       kHero,
       false,
       {{5, 30, 1}, {7, 31, 1}, {12, 41, 1}}},
      {"a protector's bit", worn(kPlate, 0, 3), kHero, true, {{12, 43, 1}}},
      {"no refine for another wearer", worn(kSword, kWolf, 3, 3, true), kHero, false, {}},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(summary(*item_passives(c.item, c.owner, c.as_worn)), c.expected) << c.what;
    // The held contribution alone never holds a refine passive.
    const passive_set_ptr held = item_held_passives(c.item, c.owner, c.as_worn);
    EXPECT_FALSE(has_kind(passive{12}, *held)) << c.what;
  }
  EXPECT_EQ(item_passive_counts(worn(kCharm, kHero, 3, 3), passive{12}, kHero, false).begin()->second, 2u);
}

TEST_F(PassiveTest, PredicatesRunOncePerCount) {
  mount_party();
  // Five held units form one entry with count 5, so the predicate sees the same row five times and
  // the total is 5 * 2.0 = 10.
  passive_set_ptr set = item_passives(stack(kElixir, 5), kHero, false);
  double total = 0;
  int calls = 0;
  EXPECT_FALSE(passives_any(passive{66}, *set, [&](passive_record_t row) {
    total += row.first_amount();
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 5);
  EXPECT_DOUBLE_EQ(total, 10.0);

  calls = 0;
  EXPECT_TRUE(passives_any(passive{66}, *set, [&](passive_record_t) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2) << "stops at the first true answer";

  // The extra set: once per entry of the kind that has a row.
  condition_set_t extra;
  add_condition(extra, kPoison, 1, 3.0);
  add_condition(extra, kPoison, 1, 2.0);
  // With no row for value 9 this entry is filed under key 0, so a query for kind 40 sees just the
  // two entries above.
  add_condition(extra, kPoison, 9, 2.0);  // no row of that value: key 0
  calls = 0;
  // The comma expression counts the call and then answers false, so the walk does not stop early.
  EXPECT_FALSE(passives_any2(passive{40}, *set, &extra, [&](passive_record_t) { return ++calls, false; }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(count_by_key(passive{40}, *set, &extra).begin()->second, 2u);
}

class PartySetTest : public PassiveTest {
 protected:
  void SetUp() override {
    PassiveTest::SetUp();
    mount_party();
    set_ivalue(kActivePlayer, kHero);
  }
  void bag_holds(std::vector<item_t> items) {
    // Replacing the items directly bypasses equip and erase, which would drop the cache
    // themselves, so the set has to be invalidated by hand.
    bag_for_write().items = std::move(items);
    invalidate_passives();
  }
};

TEST_F(PartySetTest, BuiltFromThePlayerTheBagAndTheValetsBagRows) {
  // The wolf's sword adds nothing because its record lacks 0x20, and the last sword has no wearer.
  // The wolf's charm adds two rows: the flagged one, and the kind-61 row that counts from a
  // valet's gear.
  bag_holds({worn(kCharm, kHero, 0, 0, true), worn(kCharm, kWolf), worn(kSword, kWolf), stack(kElixir, 3),
             worn(kSword, 0)});
  EXPECT_EQ(summary(*party_passives()), (summary_t{{5, 1, 1},    // the player
                                                   {5, 10, 1},   // the player's charm
                                                   {7, 11, 1},   //
                                                   {7, 11, 1},   // the valet's charm: its flagged row
                                                   {12, 40, 1},  // the special property
                                                   {61, 12, 1},  //
                                                   {61, 12, 1},  // the valet's charm: its bag row
                                                   {66, 20, 3}}));
}

TEST_F(PartySetTest, TheOverrideUnitJoinsWhenVariable16IsThePlayer) {
  // Naming the override unit is not enough: its rows join only while kPassiveOverrideWhen equals
  // the active player. That is why switching to the wolf below removes them again.
  set_ivalue(kPassiveOverrideUnit, kBrute);
  EXPECT_FALSE(has_kind(passive{13}, *party_passives()));
  set_ivalue(kPassiveOverrideWhen, kHero);
  EXPECT_TRUE(has_kind(passive{13}, *party_passives()));
  set_ivalue(kActivePlayer, kWolf);
  EXPECT_FALSE(has_kind(passive{13}, *party_passives()));
  EXPECT_FALSE(has_kind(passive{5}, *party_passives())) << "the wolf has no rows of kind 5";
}

TEST_F(PartySetTest, TheCacheIsDroppedExactlyWhenItMustBe) {
  // The cases run in order on this one bag. Erasing the potion at index 1 moves the worn armour
  // there, so the second erase(1) removes the armour.
  bag_holds({worn(kSword, 0), stack(kPotion, 2), worn(kArmor, kHero)});
  struct case_t {
    const char* what;
    std::function<void()> act;
    bool dropped;
  };
  // Each action is paired with its repeat or a harmless counterpart: setting a variable to its
  // present value, or equipping what is already worn, must keep the cached set.
  const case_t cases[] = {
      {"reading again", [] { party_passives(); }, false},
      {"the same player again", [] { set_ivalue(kActivePlayer, kHero); }, false},
      {"another variable", [] { set_ivalue(kMoney, 77); }, false},
      {"variable 15", [] { set_ivalue(kPassiveOverrideUnit, kBrute); }, true},
      {"variable 16", [] { set_ivalue(kPassiveOverrideWhen, 1); }, true},
      {"another player", [] { set_ivalue(kActivePlayer, kWolf); }, true},
      {"equipping", [] { bag_for_write().equip(&bag_for_write()[0], kWolf, false); }, true},
      {"equipping what is worn", [] { bag_for_write().equip(&bag_for_write()[0], kWolf, false); }, false},
      {"unequipping", [] { bag_for_write()[0].unequip(); }, true},
      {"unequipping what nobody wears", [] { bag_for_write()[0].unequip(); }, false},
      {"erasing a consumable", [] { bag_for_write().erase(1); }, false},
      {"erasing a worn item", [] { bag_for_write().erase(1); }, true},
  };
  for (const case_t& c : cases) {
    const passive_set_t* before = party_passives().get();
    // The generation and the set object are checked separately, so dropping the set without moving
    // the number would fail, and so would the reverse.
    const int32_t generation = passive_generation();
    c.act();
    EXPECT_EQ(passive_generation() != generation, c.dropped) << c.what;
    EXPECT_EQ(party_passives().get() != before, c.dropped) << c.what;
  }
}

TEST_F(PartySetTest, ErasingASealedWornItemDropsItsPassives) {
  item_t charm = worn(kCharm, kHero);
  charm.flags |= kItemSealed;
  bag_holds({charm});
  // This call also fills the cache, so the check after the erase fails if a sealed item leaves the
  // old set in place.
  EXPECT_TRUE(has_kind(passive{61}, *party_passives()));
  bag_for_write().erase(0);
  EXPECT_FALSE(has_kind(passive{61}, *party_passives()));
}

TEST_F(PartySetTest, TheGenerationNeverReturnsToZero) {
  struct case_t {
    int32_t from, to;
  };
  // Adding 1 to -1 would give 0, so 0 is skipped and the result is 1. INT_MAX goes on to INT_MIN,
  // and other values simply rise by one.
  for (const case_t& c : {case_t{0, 1}, case_t{-1, 1}, case_t{INT_MAX, INT_MIN}, case_t{-5, -4}}) {
    set_passive_generation(c.from);
    invalidate_passives();
    EXPECT_EQ(passive_generation(), c.to) << c.from;
  }
}

TEST_F(PartySetTest, InvalidationResetsTheStatusTotals) {
  // This has to come before the first status() call, which would create the object whose absence
  // is checked.
  invalidate_passives();
  EXPECT_EQ(status_object(), nullptr) << "no status object is made";

  // Totals other than {0, -1, 0} are reset, and the section's present flag is cleared because its
  // contents have changed. The later call finds them already reset and must not mark the section
  // as changed again.
  status().passive_totals = {4, 5, 6};
  status().bytes.present = true;
  invalidate_passives();
  EXPECT_EQ(status().passive_totals, (std::array<int32_t, 3>{0, -1, 0}));
  EXPECT_FALSE(status().bytes.present);

  status().bytes.present = true;
  invalidate_passives();
  EXPECT_TRUE(status().bytes.present) << "totals already reset: the section stays as saved";
}

TEST_F(PartySetTest, ThePartySetTakesThePlayersConditionsAsItsExtraSet) {
  const passive_set_t& party = *party_passives();
  condition_set_t given;
  add_condition(given, kSleep, 1, 2.0);  // kind 41

  // Without a status object a given extra set is ignored.
  EXPECT_FALSE(has_passive(passive{41}, party, &given));
  EXPECT_FALSE(party_passives_any(passive{41}, party, &given, [](passive_record_t) { return true; }));

  // From here on a status object exists. Its conditions answer for the party set when no extra set
  // is given, while a given set takes their place instead of being added to them.
  add_condition(status().for_write().passives, kPoison, 1, 2.0);  // kind 40
  EXPECT_TRUE(has_passive(passive{40}, party));
  EXPECT_TRUE(party_passives_any(passive{40}, party, nullptr, [](passive_record_t) { return true; }));
  EXPECT_EQ(party_count_by_key(passive{40}, party).size(), 1u);
  EXPECT_TRUE(has_passive(passive{41}, party, &given)) << "a given set replaces the status set";
  EXPECT_FALSE(has_passive(passive{40}, party, &given));
  EXPECT_TRUE(has_passive(passive{5}, party, &given)) << "the set itself still answers";

  // Another set never takes the status set.
  const passive_set_ptr other = new_passive_set();
  EXPECT_FALSE(has_passive(passive{40}, *other));
  // For a set other than the party's, a given extra set is used as it is.
  EXPECT_TRUE(has_passive(passive{41}, *other, &given));
}

TEST_F(PassiveTest, TargetsOfRows) {
  passives.push_back(passive_row(0x24000020, 1, 56, kPoison));
  passives.push_back(passive_row(0x24000020, 2, 3, 0x24000014));
  mount_party();
  // Walking the whole range also catches a kind that wrongly counts as naming a target, not just a
  // missing one.
  for (int32_t kind = 0; kind < 130; ++kind) {
    const bool names = kind == 2 || kind == 3 || kind == 22 || kind == 23 || kind == 32 || kind == 50 ||
                       kind == 55 || kind == 56 || kind == 62 || kind == 63 || kind == 95;
    EXPECT_EQ(refers_to_target(passive{kind}), names) << kind;
  }
  passive_set_ptr set = new_passive_set();
  add_passives(*set, 0x24000020, 1);
  EXPECT_TRUE(has_target(passive{56}, kPoison, *set));
  EXPECT_FALSE(has_target(passive{56}, kSleep, *set));
  EXPECT_TRUE(has_target(passive{3}, 0x24000014, *set));
  // Kind and target must match in the same row: this target exists, but under kind 3.
  EXPECT_FALSE(has_target(passive{2}, 0x24000014, *set));
}

TEST_F(PassiveTest, StatPassivesReadTheGivenBase) {
  // In a stat row the target picks the stat, the first amount is added flat and the second is a
  // share of the base.
  passives.push_back(amount_row(0x24000030, 1, 1, 0, 3.0f, 0.5f));
  passives.push_back(amount_row(0x24000030, 2, 1, 0, 0.0f, 1.0f));
  passives.push_back(amount_row(0x24000030, 3, 1, 2, 1.0f, 0.0f));
  passives.push_back(amount_row(0x24000030, 4, 1, 7, 1.0f, 1.0f));  // no such stat
  mount_party();
  passive_set_ptr set = new_passive_set();
  add_passives(*set, 0x24000030, 1);
  set->begin()->second.count = 2;  // the first kind-1 row counts twice
  // Both shares are taken from the base 10, not from a running total: (0.5 * 10 + 3) * 2 = 16,
  // plus 1.0 * 10 = 10, makes 36. Stat 2 rises from 30 to 31, and the row for stat 7 is ignored.
  const unit_stats_t stats = apply_stat_passives({10, 20, 30, 40}, *set);
  EXPECT_EQ(stats, (unit_stats_t{10 + (0.5 * 10 + 3) * 2 + 10, 20, 31, 40}));
  // The single-value form uses the rows for stat 0 alone and reaches the same 36.
  EXPECT_DOUBLE_EQ(apply_value_passives(10, *set), 10 + 16 + 10);
}

class UnitPassiveTest : public PassiveTest {
 protected:
  void SetUp() override {
    PassiveTest::SetUp();
    passives.push_back(passive_row(kWolf, 1, 5, 0));
    // The wolf knows the howl from level 10 to 20, so level 5 and level 12 fall on opposite sides
    // of this row and the next; flag 0x04 turns the requirement round.
    passives.push_back(amount_row(kWolf, 2, 1, 0, 100.0f, 0.0f, 0, kSkillHowl));  // with the howl
    passives.push_back(passive_row(kWolf, 3, 14, 0, 0x04, kSkillHowl));           // without it
    // The amounts 1000, 100, 5, 7, 11 and 9 differ, so a total in the tests below shows which rows
    // took part.
    passives.push_back(amount_row(kDefaultUnitPassive, 1, 1, 0, 1000.0f, 0.0f));
    passives.push_back(amount_row(youkon_passive_id(1, 1), 1, 1, 0, 5.0f, 0.0f));
    passives.push_back(amount_row(youkon_passive_id(1, 2), 1, 1, 0, 7.0f, 0.0f));
    passives.push_back(amount_row(youkon_passive_id(1, 3), 1, 1, 0, 11.0f, 0.0f));
    passives.push_back(amount_row(youkon_passive_id(3, 1), 1, 1, 1, 9.0f, 0.0f));
    units.push_back(valet_row(0x00000020, 1, 10, 10, 0, {1, 1, 1, 1}, 0x04));  // never the default
    passives.push_back(passive_row(0x00000020, 1, 5, 0));
    mount_party();
  }
};

TEST_F(UnitPassiveTest, RequiredSkillsAndTheDefaultPassive) {
  const unit_record_t wolf = find_unit_record(kWolf);
  passive_set_ptr low, high, plain, marked;
  // The last argument asks for the default passive. At level 5 the set gets that row and the one
  // that needs the howl to be absent; at level 12, built without the default, the row that needs
  // the howl replaces both.
  build_unit_passive_set(low, wolf, learned_entries(kWolf, 5, 0), true);
  build_unit_passive_set(high, wolf, learned_entries(kWolf, 12, 0), false);
  EXPECT_EQ(summary(*low), (summary_t{{1, 1, 1}, {5, 1, 1}, {14, 3, 1}}));
  EXPECT_EQ(summary(*high), (summary_t{{1, 2, 1}, {5, 1, 1}}));
  build_unit_passive_set(marked, find_unit_record(0x00000020), {}, true);
  EXPECT_EQ(summary(*marked), (summary_t{{5, 1, 1}})) << "byte +72 bit 0x04: no default";

  // A held set stays as it was built.
  const passive_set_t* before = low.get();
  // The builder fills an empty pointer only. Although level 12 would give other rows, the level 5
  // set stays, so a caller must reset the pointer to get a new one.
  build_unit_passive_set(low, wolf, learned_entries(kWolf, 12, 0), false);
  EXPECT_EQ(low.get(), before);
  EXPECT_EQ(summary(*low), (summary_t{{1, 1, 1}, {5, 1, 1}, {14, 3, 1}}));
}

TEST_F(UnitPassiveTest, ValetsAddTheirYoukonLevels) {
  add_valet(kWolf);
  set_valet_youkon(kWolf, 1, 2);
  set_valet_youkon(kWolf, 3, 1);
  passive_set_ptr set;
  // At level 3 the wolf lacks the howl and the default is switched off, so the remaining stat rows
  // all come from youkon levels.
  valet_passive_set(set, find_unit_record(kWolf), valet_learned_entries(kWolf), false);
  const passive_counts_t stat = count_by_key(kStatPassive, *set);
  std::vector<int32_t> ids;
  for (const auto& [row, count] : stat) ids.push_back(row.id());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{0x2C010101, 0x2C010102, 0x2C010301})) << "levels 1 to c of each kind";
}

TEST_F(UnitPassiveTest, UnitFormsOfTheStatPassives) {
  EXPECT_DOUBLE_EQ(apply_unit_passives(10.0, kWolf), 10.0) << "not a valet: level 0 learns nothing";
  add_valet(kWolf);  // level 3
  set_valet_youkon(kWolf, 1, 2);
  // Kind 1 at level 2 brings the rows of levels 1 and 2, 5 + 7, but not the 11 of level 3: 10
  // becomes 22. Learning the howl then adds 100, for 122.
  EXPECT_DOUBLE_EQ(apply_unit_passives(10.0, kWolf), 10.0 + 5 + 7) << "no default passive";
  set_valet_level(kWolf, 12);  // learns the howl
  EXPECT_DOUBLE_EQ(apply_unit_passives(10.0, kWolf), 10.0 + 5 + 7 + 100);
  EXPECT_DOUBLE_EQ(apply_unit_passives(10.0, 0x00000777), 10.0) << "no record, no rows";

  set_valet_youkon(kWolf, 3, 1);
  // The given list decides the skills: the valet itself is level 12, but level 5 entries keep the
  // howl's 100 out. Youkon levels still come from the valet, so stat 0 becomes 1 + 12 = 13 and
  // stat 1 becomes 2 + 9 = 11.
  const unit_stats_t stats =
      apply_unit_passives(unit_stats_t{1, 2, 3, 4}, find_unit_record(kWolf), learned_entries(kWolf, 5, 0));
  EXPECT_EQ(stats, (unit_stats_t{1 + 5 + 7, 2 + 9, 3, 4}));
}

}  // namespace
