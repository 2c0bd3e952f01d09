/*
 * Checks how an item becomes identified, how properties enter its slots and flags, and how a new
 * item is rolled for a floor. Identification and generation draw from an engine passed in by the
 * caller, while replacing a property in a two-slot item uses a separate engine stored under
 * kAppendEngine. Comparing engine states before and after a call shows how many draws it took,
 * which matters because an extra draw would shift later results. Rows and config entries take
 * effect at mount_game(), so changes to them are followed by a new mount.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "data/dungeon.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "game_fixture.h"

namespace identification_test {

using namespace plovik::data;
using namespace game_test;
using engine64_t = plovik::Xorshift::xorshift_t<64>;

// The two words are never both zero, a state a xorshift engine cannot leave: n = 0 gives {1, 0},
// and for other n the second word is nonzero.
engine64_t seeded(uint32_t n) { return engine64_t{0x9E3779B9u * n + 1, n}; }

// A multiset ignores which slot holds an id but still counts duplicates.
std::multiset<int32_t> slots(const item_t& item) { return {item.append[0], item.append[1]}; }

class IdentificationTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Must be in the list before the mount below. Tests that add rows of their own remove just
    // those, so this one stays in force.
    passives.push_back(passive_row(kArmor, 0, 3, 0x24000014));  // keeps the special property off
    mount_game();
  }
};

TEST_F(IdentificationTest, TheRollDecidesInItsOrderOfRules) {
  struct case_t {
    const char* name;
    int32_t id;
    int identified;  // as constructed
    bool sealed;
    bool battle;
    uint8_t appraisal;  // 0 none
    double chance;      // configuration 36 (equipment) or 37
    bool result;
    bool steps;
  };
  // The rows set later rules against the expected result to prove the order. The potion, for
  // instance, has an unidentified appraisal and chance 0 and is still identified, and the sealed
  // item stays unidentified although being outside a battle would identify it. For the scroll, 0
  // is undecided, 1 decided as unidentified and 2 decided as identified. No row takes a step,
  // since a chance at or beyond 0 or 1 is settled without a draw.
  const case_t cases[] = {
      {"always identified", kPotion, 1, false, true, 1, 0.0, true, false},
      {"sealing kind", kCursed, 0, false, false, 0, 1.0, false, false},
      {"sealed equipment", kRare, 0, true, false, 0, 1.0, false, false},
      {"decided stays", kScroll, 2, false, true, 1, 0.0, true, false},
      {"decided unidentified stays", kScroll, 1, false, false, 0, 1.0, false, false},
      {"outside a battle", kScroll, 0, false, false, 1, 0.0, true, false},
      {"appraised unidentified", kScroll, 0, false, true, 1, 1.0, false, false},
      {"appraised identified", kScroll, 0, false, true, 2, 0.0, true, false},
      {"chance 0", kScroll, 0, false, true, 0, 0.0, false, false},
      {"chance 1", kScroll, 0, false, true, 0, 1.0, true, false},
      {"chance above 1", kShield, 0, false, true, 0, 3.0, true, false},
      {"negative chance", kShield, 0, false, true, 0, -1.0, false, false},
  };
  for (const case_t& c : cases) {
    config[is_equipment_type(find_unit_record(c.id).type()) ? 36 : 37] = c.chance;
    config[c.id == kScroll ? 36 : 37] = 1.0 - c.chance;  // the other number must not matter
    mount_game();
    // Set after the mount, which starts from fresh state: without that, the scroll's appraisal of
    // 2 would carry over into the row with chance 0 and identify it.
    set_battle_floor(c.battle);
    if (c.appraisal) dungeon().touch().appraisal.states[c.id] = c.appraisal;
    item_t item(c.id, c.identified);
    if (c.sealed) item.flags |= kItemSealed;
    engine64_t engine = seeded(7);
    const uint64_t before = engine.state();
    item.roll_identified(engine);
    EXPECT_EQ(item.peek_identified(), c.result) << c.name;
    // A negative result is a decision too, so a later roll would keep it.
    EXPECT_TRUE(item.is_decided()) << c.name;
    EXPECT_EQ(engine.state() != before, c.steps) << c.name;
  }
}

TEST_F(IdentificationTest, AChanceBetweenZeroAndOneTakesOneStep) {
  config[37] = 0.5;
  mount_game();
  set_battle_floor(true);
  int identified = 0;
  for (uint32_t n = 0; n < 64; ++n) {
    engine64_t engine = seeded(n);
    // A copy of the engine predicts the draw. The comparison is strict, so a draw equal to the
    // chance does not identify the item.
    engine64_t expected = engine;
    const bool wins = 0.5 > expected.next_real();
    item_t scroll(kScroll, 0);
    scroll.roll_identified(engine);
    EXPECT_EQ(engine.state(), expected.state());
    EXPECT_EQ(scroll.peek_identified(), wins) << n;
    identified += wins;
  }
  // The seeds are fixed, so this cannot fail by bad luck; it shows that both outcomes occur.
  EXPECT_GT(identified, 0);
  EXPECT_LT(identified, 64);
}

TEST_F(IdentificationTest, OneSlotPropertiesReplace) {
  item_t sword(kSword, 2);
  EXPECT_TRUE(sword.add_append(3));
  EXPECT_FALSE(sword.add_append(3));
  // The sword has one usable slot: a different id overwrites it, the same id is refused, and the
  // second slot stays 0.
  EXPECT_TRUE(sword.add_append(4));
  EXPECT_EQ(sword.append[0], 4);
  EXPECT_EQ(sword.append[1], 0);
  EXPECT_TRUE(sword.add_append(12)) << "any positive id fills a slot";
  EXPECT_FALSE(sword.add_append(0));
  EXPECT_FALSE(sword.add_append(-3));
  EXPECT_EQ(sword.append[0], 12);
}

TEST_F(IdentificationTest, TwoSlotsFillThenReplaceWithTheSlotEngine) {
  // 0 stands for an engine not yet seeded; the nonzero value checked below shows that the call
  // seeded and stored it.
  set_ivalue(kAppendEngine, 0);
  item_t shield(kShield, 2);
  shield.append[0] = 1;
  EXPECT_TRUE(shield.add_append(1)) << "duplicates may fill an empty slot";
  EXPECT_EQ(slots(shield), (std::multiset<int32_t>{1, 1}));
  const int32_t state = get_ivalue(kAppendEngine);
  EXPECT_NE(state, 0) << "the engine was seeded and written back";

  item_t full(kShield, 2);
  full.append[0] = 1;
  full.append[1] = 5;
  EXPECT_FALSE(full.add_append(1)) << "1 is never doubled once both slots are filled";
  // With {1, 5} the new 5 has to replace the 1; replacing the other 5 would change nothing.
  EXPECT_TRUE(full.add_append(5));
  EXPECT_EQ(slots(full), (std::multiset<int32_t>{5, 5}));

  std::set<std::multiset<int32_t>> outcomes;
  for (int i = 0; i < 32; ++i) {
    // A new item with the same slots in each round leaves the stored engine as the one thing that
    // differs, so seeing both outcomes proves that its state moves on between calls.
    item_t pick(kShield, 2);
    pick.append[0] = 3;
    pick.append[1] = 6;
    EXPECT_TRUE(pick.add_append(7));
    outcomes.insert(slots(pick));
  }
  EXPECT_EQ(outcomes, (std::set<std::multiset<int32_t>>{{3, 7}, {6, 7}})) << "either slot may be replaced";
  EXPECT_NE(get_ivalue(kAppendEngine), state);

  item_t empty(kShield, 2);
  // Just the second slot is filled, so the 4 takes the free one and the 8 must survive.
  empty.append[1] = 8;
  EXPECT_TRUE(empty.add_append(4));
  EXPECT_EQ(slots(empty), (std::multiset<int32_t>{4, 8}));
  item_t one(kShield, 2);
  EXPECT_TRUE(one.add_append(6));
  EXPECT_EQ(one.append[0], 6) << "filled slots come first";
  EXPECT_EQ(one.append[1], 0);
}

TEST_F(IdentificationTest, SpecialAndSealFollowTheirOwnRules) {
  struct case_t {
    const char* name;
    int32_t id;
    int32_t property;
    bool sealed_before;
    bool applied;
  };
  const case_t cases[] = {
      {"seal an accessory", kRing, kPropertySeal, false, true},
      {"seal a weapon", kSword, kPropertySeal, false, true},
      {"sealing kind refuses", kCursedRing, kPropertySeal, false, false},
      {"already sealed", kSword, kPropertySeal, true, false},
      {"no seal on a potion", kPotion, kPropertySeal, false, false},
      {"special on a weapon", kSword, kPropertySpecial, false, true},
      {"special blocked by the item's passive", kArmor, kPropertySpecial, false, false},
      {"no special on an accessory", kRing, kPropertySpecial, false, false},
      {"no slot on an accessory", kRing, 3, false, false},
      {"no slot on a potion", kPotion, 3, false, false},
  };
  for (const case_t& c : cases) {
    item_t item(c.id, 2);
    if (c.sealed_before) item.flags |= kItemSealed;
    // A refused property must leave the flags untouched, which the comparison below checks.
    const uint32_t word = item.flag_word();
    EXPECT_EQ(item.add_append(c.property), c.applied) << c.name;
    if (!c.applied) {
      EXPECT_EQ(item.flag_word(), word) << c.name;
    }
  }
  item_t ring(kRing, 2);
  ring.add_append(kPropertySeal);
  EXPECT_TRUE(ring.is_sealed());
  item_t sword(kSword, 2);
  sword.add_append(kPropertySpecial);
  EXPECT_TRUE(sword.has_special());
  // The special property is a flag and takes no slot, so it counts as a property but not as an
  // append.
  EXPECT_EQ(sword.append_count(), 0);
  EXPECT_EQ(sword.property_count(), 1);
}

TEST_F(IdentificationTest, TheTrialLeavesItemAndEngineAsTheyWere) {
  set_ivalue(kAppendEngine, 0x1234567);
  item_t full(kShield, 2);
  full.append[0] = 1;
  full.append[1] = 5;
  const item_t before = full;
  // These trials cover a refusal, a replacement that would need a draw, and both flag properties.
  // The item and the stored engine must come out equal to what they were.
  EXPECT_FALSE(full.can_add_append(1));
  EXPECT_TRUE(full.can_add_append(7));
  EXPECT_TRUE(full.can_add_append(kPropertySeal));
  EXPECT_TRUE(full.can_add_append(kPropertySpecial));
  EXPECT_TRUE(full == before);
  EXPECT_EQ(get_ivalue(kAppendEngine), 0x1234567);
  EXPECT_FALSE(item_t(kPotion, 2).can_add_append(kPropertySeal)) << "equipment only";
  EXPECT_TRUE(full.add_append(7));
  // The real call moves the engine for the same id 7, which shows that the unchanged state after
  // the trial was no accident.
  EXPECT_NE(get_ivalue(kAppendEngine), 0x1234567);
}

TEST_F(IdentificationTest, CountsSeeOnlyPositiveSlotsOfEquipment) {
  struct case_t {
    int32_t id;
    int32_t a0, a1;
    bool special;
    int appends, properties;
  };
  // Zero and negative slots are skipped, and the special flag adds one property. The potion counts
  // nothing, even with filled slots and the flag set.
  const case_t cases[] = {
      {kShield, 3, 4, true, 2, 3}, {kShield, 0, 4, false, 1, 1}, {kShield, -2, 0, true, 0, 1},
      {kSword, 9, 0, false, 1, 1}, {kPotion, 3, 4, true, 0, 0},
  };
  for (const case_t& c : cases) {
    item_t item(c.id, 2);
    item.append[0] = c.a0;
    item.append[1] = c.a1;
    if (c.special) item.flags2 |= kItemSpecial;
    EXPECT_EQ(item.append_count(), c.appends) << std::hex << c.id;
    EXPECT_EQ(item.property_count(), c.properties) << std::hex << c.id;
    EXPECT_EQ(item.has_append(4), c.id != kPotion && (c.a0 == 4 || c.a1 == 4));
  }
}

class GenerationTest : public IdentificationTest {
 protected:
  // Starts undecided and with empty slots; the seed fixes the caller's engine, so equal arguments
  // give equal items.
  item_t generate(int32_t id, int32_t floor_serial, uint32_t seed = 1) {
    item_t item(id, 0);
    engine64_t engine = seeded(seed);
    item.randomize(find_floor_record(floor_serial), engine);
    return item;
  }
};

TEST_F(GenerationTest, AnItemCostsItsCreatorExactlyOneStep) {
  for (int32_t id : {kShield, kSword, kPotion, kRing}) {
    engine64_t engine = seeded(3);
    engine64_t expected = engine;
    // One step is taken whatever the item's kind, so the items created after it from the same
    // engine do not depend on what it was.
    expected.next();
    item_t item(id, 0);
    item.randomize(find_floor_record(kFloor), engine);
    EXPECT_EQ(engine.state(), expected.state()) << std::hex << id;
    EXPECT_TRUE(item.is_decided());
  }
}

TEST_F(GenerationTest, TheRefineLevelRoundsHalvesToEven) {
  struct case_t {
    float power;
    int32_t level;
  };
  // The power is subtracted from the base 5 and the difference is rounded: 0.5 gives 4.5 and so 4,
  // and 1.5 gives 3.5 and so also 4. Rounding the power first would give 5 and 3.
  const case_t cases[] = {{0.0f, 5}, {0.5f, 4}, {1.5f, 4}, {-0.5f, 6}, {2.5f, 2}, {0.4f, 5}, {-20.0f, 25}};
  for (const case_t& c : cases) {
    units.push_back(unit_row(0x04000010, 8, 0, 0x01, c.power));
    mount_game();
    // The mount has already read the row, so it can go; the next case adds the same id with
    // another power.
    units.pop_back();
    // Protector levels on this floor are {5, 5}: no draw for the base level.
    EXPECT_EQ(generate(0x04000010, kFloor).level(), c.level) << c.power;
  }
  config[9] = 3;
  units.push_back(unit_row(0x04000010, 8, 0, 0x01, -20.0f));
  mount_game();
  EXPECT_EQ(generate(0x04000010, kFloor).level(), 3) << "clamped to the configured cap";
}

TEST_F(GenerationTest, WeaponLevelsComeFromTheFloorRange) {
  std::set<int32_t> levels;
  // With 200 seeds each of the five possible levels turns up, and the exact set also rules out
  // levels outside the range.
  for (uint32_t n = 0; n < 200; ++n) levels.insert(generate(kSword, kFloor, n).level());
  // Range 3..7 less the sword's power of 1.
  EXPECT_EQ(levels, (std::set<int32_t>{2, 3, 4, 5, 6}));
  const item_t shield = generate(kShield, kFloor);
  EXPECT_EQ(shield.append_count(), 0) << "no drop rows: no appends";
  EXPECT_FALSE(shield.has_special());
  EXPECT_FALSE(shield.is_sealed());
}

TEST_F(GenerationTest, AppendsSpecialAndSealAreDrawnFromTheDropRows) {
  // A weight of 100 makes a row certain. Weapons read row 4 for property 4 and row 19 for the
  // special property. Protectors read 20 higher, so row 26 is property 6 and the special property
  // would be row 39. Row 41 seals both kinds.
  drops = {drop_row(4, 100), drop_row(26, 100), drop_row(19, 100), drop_row(41, 100)};
  mount_game();
  const item_t sword = generate(kSword, kFloor);
  EXPECT_EQ(sword.append[0], 4);
  EXPECT_TRUE(sword.has_special());
  EXPECT_TRUE(sword.is_sealed());
  EXPECT_TRUE(sword.peek_identified()) << "an always identified record wins over the seal";
  const item_t sealed_shield = generate(kShield, kFloor);
  EXPECT_EQ(slots(sealed_shield), (std::multiset<int32_t>{6, 6}));
  EXPECT_TRUE(sealed_shield.is_sealed());
  EXPECT_FALSE(sealed_shield.peek_identified()) << "sealed equipment starts unidentified";

  const item_t plain = generate(kSword, kPlainFloor);
  EXPECT_TRUE(plain.has_special());
  EXPECT_FALSE(plain.is_sealed()) << "this floor never seals";

  const item_t shield = generate(kShield, kPlainFloor);
  EXPECT_EQ(slots(shield), (std::multiset<int32_t>{6, 6})) << "protectors read rows id + 20";
  EXPECT_FALSE(shield.has_special()) << "row 39 is absent";

  item_t started(kSword, 0);
  // The sword's one slot is filled in advance, so the rows that sealed the first sword have no
  // turn in which to act.
  started.append[0] = 8;
  engine64_t engine = seeded(1);
  started.randomize(find_floor_record(kFloor), engine);
  EXPECT_EQ(started.append[0], 8) << "no empty slot: no turn";
  EXPECT_FALSE(started.has_special()) << "special and seal only in the first turn of an empty item";
  EXPECT_FALSE(started.is_sealed());
}

TEST_F(GenerationTest, LowWeightsDrawOnlySometimes) {
  drops = {drop_row(3, 20), drop_row(5, 20)};
  mount_game();
  std::map<int32_t, int> seen;
  // Around 60 of the 300 swords should draw a property, about 30 for each row, so the bounds below
  // leave a wide margin. Reading seen[3] and seen[5] creates those keys, so the size of 3 shows
  // that no other id was drawn.
  for (uint32_t n = 0; n < 300; ++n) ++seen[generate(kSword, kPlainFloor, n).append[0]];
  EXPECT_GT(seen[0], 150) << "an average weight of 0.2 draws about one time in five";
  EXPECT_GT(seen[3], 10);
  EXPECT_GT(seen[5], 10);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(GenerationTest, AlwaysAPropertyAddsPropertyOne) {
  // There are no drop rows yet, so property 1 is the fallback for an item that would otherwise
  // have none.
  const item_t rare = generate(kRare, kPlainFloor);
  EXPECT_EQ(rare.append[0], 1);
  drops = {drop_row(7, 100)};
  mount_game();
  EXPECT_EQ(generate(kRare, kPlainFloor).append[0], 7) << "a drawn property is enough";
}

TEST_F(GenerationTest, TheFactorCountsOwnPassivesAndAppends) {
  // Factor 0.5 at floor level 10: from (0, 0) to (20, 1).
  config[78] = 0.0;
  // These entries form a line from floor level 0 with factor 0 to floor level 20 with factor 1, so
  // level 10 lies halfway at 0.5.
  config[79] = 0.0;
  config[80] = 20.0;
  config[81] = 1.0;
  drops = {drop_row(24, 100)};
  passives.push_back(passive_row(kArmor, 0, 3, 0));
  passives.push_back(passive_row(kArmor, 0, 3, 0));
  passives.push_back(passive_row(kArmor, 0, 2, 0));  // a weapon kind: not counted
  mount_game();
  // Three own kind-3 rows (one blocks the special property) and one append:
  // m = 0.5 x 4 = 2; base 5, power 0.
  EXPECT_EQ(generate(kArmor, kFloor).level(), 7);
  passives.pop_back();
  // Together the two removals take out the weapon-kind row and one kind-3 row. The bonus of 1.5
  // must be rounded before it is added: 5 + 1.5 = 6.5 would round to the even 6 instead of 7.
  passives.pop_back();
  mount_game();
  // 0.5 x 3 = 1.5 goes to 2.
  EXPECT_EQ(generate(kArmor, kFloor).level(), 7);
  // Leaves the fixture's own row, which still counts next to the append even though it blocks the
  // special property.
  passives.pop_back();
  mount_game();
  // 0.5 x 2 = 1.
  EXPECT_EQ(generate(kArmor, kFloor).level(), 6);
}

}  // namespace
