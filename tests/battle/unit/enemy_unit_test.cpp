// The enemy unit: making it new, level and HP changes with their caps, the
// pinch rule by level, carried items and amounts at their limits, random
// items, the boss shuffle on an injected clock, race changes, and the lazy
// decode of a restored enemy's "npc" block.
#include <climits>
#include <string>

#include "battle/rules_link.h"
#include "enemy_fixture.h"

namespace enemy_unit_test {

using namespace enemy_fixture;
using plovik::battle::skill_row_t;

TEST_F(EnemyTest, AnEnemyMadeNewStartsAtItsLevelWithFullHp) {
  // Level, best level and base level all begin at the start level, and experience at the lowest
  // value for it. HP comes from the race's stat 0.
  const auto e = make_enemy(kPlainRace, kOrdinary, 3);
  EXPECT_EQ(e->level(), 3);
  EXPECT_EQ(e->base_level(), 3);
  EXPECT_EQ(e->peak_level(), 3);
  EXPECT_EQ(e->state().base_level, 3);
  EXPECT_EQ(e->state().levels.experience, data::level_exp(3));
  EXPECT_EQ(e->hp(), 100.0);
  EXPECT_EQ(e->max_hp(), 100.0);
  EXPECT_EQ(e->level_cap(), 0x7FFF);
  EXPECT_EQ(e->speed(), (unit::speed_t{2, false}));
  EXPECT_TRUE(e->state().items.empty());
  EXPECT_FALSE(e->state().carried);
  // A race whose stat 0 is below 1 starts at 1 HP.
  EXPECT_EQ(make_enemy(kTiny)->hp(), 1.0);
  // Enemies neither gain experience nor fix it.
  const unit::level_result_t none = e->add_exp(50);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(e->level(), 3);
}

TEST_F(EnemyTest, SetLevelMovesTheBaseLevelAlongAndIgnoresTheSameLevel) {
  struct case_t {
    int32_t to;
    int32_t code, level, best, base;
  };
  // From level 5 (best 5, base 5).
  const case_t cases[] = {
      {5, 0, 5, 5, 5},  // the same level: nothing at all
      {8, 2, 8, 8, 8},
      {3, -1, 3, 5, 3},
      {0, -1, 1, 5, 1},  // not positive: level 1
      {40000, 2, 0x7FFF, 0x7FFF, 5 + 0x7FFF - 5},
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy(kPlainRace, kOrdinary, 5);
    // Saving first also makes the stored bytes valid. The later check of `bytes_valid()` depends
    // on that: had `set_level` asked for write access, the bytes would be stale even with the same
    // values in them.
    const std::vector<uint8_t> before = saved_npc(*e);
    const unit::level_result_t r = e->set_level(c.to);
    EXPECT_EQ(r.code, c.code) << c.to;
    EXPECT_EQ(e->level(), c.level) << c.to;
    EXPECT_EQ(e->peak_level(), c.best) << c.to;
    EXPECT_EQ(e->state().base_level, c.base) << c.to;
    if (c.code == 0) {
      EXPECT_EQ(r.previous_best, 0);
      EXPECT_TRUE(e->record().bytes_valid()) << "nothing changed";
      EXPECT_EQ(saved_npc(*e), before);
    }
  }
}

TEST_F(EnemyTest, SetHpCapsAtTheMaximum) {
  struct case_t {
    int32_t race;
    double from, value;
    bool limit;
    double maximum;
    double hp;
    int result;
  };
  // Two rules bring HP down to the maximum: a value of 99999 or more, with or without the limit,
  // and a limited rise past the maximum. So 99998.5 passes unlimited. A fall from 100 to 90 is
  // kept even with a maximum of 80. The result is 1 when the HP ends above the maximum given, and
  // 0 otherwise.
  const case_t cases[] = {
      {kPlainRace, 50, 150000, false, 80, 80, 0},
      {kPlainRace, 50, 150000, true, 80, 80, 0},
      {kPlainRace, 50, 99999, false, 80, 80, 0},
      {kPlainRace, 50, 99998.5, false, 80, 99998.5, 1},
      {kPlainRace, 50, 120, false, 80, 120, 1},
      {kPlainRace, 50, 120, true, 80, 80, 0},
      {kPlainRace, 50, 70, true, 80, 70, 0},
      // A limit only stops a rise.
      {kPlainRace, 100, 90, true, 80, 90, 1},
      {kPlainRace, 50, 0, true, 80, 0, 0},
      // A race with a fixed maximum (+69 bit 0x40) is never limited.
      {kOwnBlocked, 50, 120, true, 80, 120, 1},
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy(c.race);
    // Set without a limit and with a huge maximum, so that the starting HP is exactly `from`,
    // whatever the race's own maximum.
    e->set_hp(c.from, false, 1e9);
    EXPECT_EQ(e->set_hp(c.value, c.limit, c.maximum), c.result) << c.race << " " << c.value << " " << c.limit;
    EXPECT_EQ(e->hp(), c.hp) << c.race << " " << c.value << " " << c.limit;
  }
  // Without a maximum the unit's own applies.
  const auto e = make_enemy();
  // The unit's own maximum is 100 here, since the HP still stands at the race's stat.
  EXPECT_EQ(e->set_hp(150000, true), 0);
  EXPECT_EQ(e->hp(), 100.0);
}

TEST_F(EnemyTest, MaximumHpByRaceFlags) {
  struct case_t {
    int32_t race;
    double hp, max_hp, base_max_hp;
  };
  // The plain race reports the larger of its HP and its base maximum: 80 of 100 gives 100, and 150
  // gives 150. The two flagged races leave the HP out of it.
  const case_t cases[] = {
      {kPlainRace, 80, 100, 100},
      {kPlainRace, 150, 150, 100},  // HP above the stat raises the maximum
      {kFlagged, 150, 100, 100},    // +70 bit 0x02: the base maximum only
      {kOwnBlocked, 150, 1, 1},     // and +69 bit 0x40: 1
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy(c.race);
    e->set_hp(c.hp, false, 1e9);
    EXPECT_EQ(e->max_hp(), c.max_hp) << c.race << " " << c.hp;
    EXPECT_EQ(e->base_max_hp(), c.base_max_hp) << c.race << " " << c.hp;
  }
}

TEST_F(EnemyTest, ThePinchThresholdGrowsWithTheLevelUpToItsLimit) {
  struct case_t {
    uint32_t type;
    int32_t level;
    double hp;  // of a maximum of 100
    bool pinch;
  };
  // The share of HP that counts as a pinch rises from 0.1 at level 1 to 0.4 at level 100 and stays
  // there. Level 50 fits a straight line between them, 0.1 + 0.3 * 49 / 99, about 0.248, so 24 of
  // 100 is a pinch and 25 is not. The comparison includes the threshold itself: 10 at level 1
  // counts.
  const case_t cases[] = {
      {kOrdinary, 1, 10, true},
      {kOrdinary, 1, 10.5, false},
      {kOrdinary, 100, 40, true},
      {kOrdinary, 100, 41, false},
      {kOrdinary, 200, 40, true},
      {kOrdinary, 200, 41, false},
      {kOrdinary, 50, 24, true},
      {kOrdinary, 50, 25, false},
      {kOrdinary, 1, 0.5, true},
      {kOrdinary, 1, 1, true},  // 1 HP of 100
      // Bosses take the base rule: configuration 24 (0.2) at every level.
      {kBoss, 1, 20, true},
      {kBoss, 1, 21, false},
      {kBoss, 200, 21, false},
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy(kPlainRace, c.type, c.level);
    e->set_hp(c.hp, false, 1e9);
    EXPECT_EQ(e->in_pinch(), c.pinch) << c.type << " level " << c.level << " hp " << c.hp;
  }
}

TEST_F(EnemyTest, ThePinchThresholdWithEqualOrCrossedLimits) {
  struct case_t {
    double lo, hi;
    int32_t level;
    double hp;
    bool pinch;
  };
  // With 0.5 and 0.2 the line falls to 0.2 at level 100. Carried on to level 300 it would drop
  // below 0 and nothing would be a pinch, so the last case needs the level's share to stop at 1.
  const case_t cases[] = {
      {0.3, 0.3, 1, 30, true},
      {0.3, 0.3, 200, 31, false},
      // lo above hi: the threshold falls with the level and stays within both.
      {0.5, 0.2, 1, 50, true},
      {0.5, 0.2, 100, 21, false},
      {0.5, 0.2, 300, 20, true},
  };
  for (const case_t& c : cases) {
    // Values given here win over the fixture's defaults. It has to come before `make_enemy`,
    // because it resets the data tables in which the enemy's race is looked up.
    set_config({{26, c.lo}, {27, c.hi}});
    const auto e = make_enemy(kPlainRace, kOrdinary, c.level);
    e->set_hp(c.hp, false, 1e9);
    EXPECT_EQ(e->in_pinch(), c.pinch) << c.lo << " " << c.hi << " " << c.level << " " << c.hp;
  }
}

// Builds a skill row with a fixed cost. The tests below use effect 62 for a row that takes from
// the carried amount and 61 for one that does not.
skill_row_t take_row(int32_t effect, int32_t amount) {
  skill_row_t row;
  row.effect = effect;
  row.amounts[0] = 0;  // a fixed value
  row.amounts[1] = amount;
  return row;
}

TEST_F(EnemyTest, AddingToTheCarriedAmountStopsAtItsLimit) {
  struct case_t {
    std::optional<int32_t> start;
    int32_t add;
    int32_t added;
    std::optional<int32_t> after;
  };
  // The result is what was really added. From INT_MAX - 2 there is room for 2 of the 10, and 7
  // leaves room for INT_MAX - 7. A negative or zero addition changes nothing and doesn't turn an
  // absent amount into 0.
  const case_t cases[] = {
      {std::nullopt, 5, 5, 5},  {std::nullopt, -3, 0, std::nullopt}, {std::nullopt, 0, 0, std::nullopt},
      {INT_MAX, 1, 0, INT_MAX}, {INT_MAX - 2, 10, 2, INT_MAX},       {7, INT_MAX, INT_MAX - 7, INT_MAX},
      {7, INT_MIN, 0, 7},
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy();
    // Written straight into the state, past the limits of `add_carried`. Without a start value the
    // amount stays absent, which the cases treat differently from 0.
    if (c.start) e->state_for_write().carried = *c.start;
    EXPECT_EQ(e->add_carried(c.add), c.added) << c.add;
    EXPECT_EQ(e->state().carried, c.after) << c.add;
  }
}

TEST_F(EnemyTest, TakingFromTheCarriedAmountStopsAtTheRowsCost) {
  struct case_t {
    std::optional<int32_t> start;
    int32_t effect, cost, wanted;
    int32_t taken;
    std::optional<int32_t> after;
  };
  // What is taken is the smallest of the amount carried, the row's cost and the amount wanted, and
  // not less than 0: with 9 carried, cost 4 and 10 wanted it is 4, leaving 5. When the amount is
  // absent, the cost stands in for it and the remainder is stored, so wanting 1 of 4 leaves 3.
  const case_t cases[] = {
      {3, 62, 4, 10, 3, 0},
      {9, 62, 4, 10, 4, 5},
      {9, 62, 4, 2, 2, 7},
      {9, 62, 4, -5, 0, 9},
      {0, 62, 4, 10, 0, 0},
      {9, 61, 4, 10, 0, 9},  // not a take row
      // Nothing carried yet: the row's cost stands for the amount.
      {std::nullopt, 62, 4, 10, 4, 0},
      {std::nullopt, 62, 4, 1, 1, 3},
  };
  for (const case_t& c : cases) {
    const auto e = make_enemy();
    if (c.start) e->state_for_write().carried = *c.start;
    EXPECT_EQ(e->take_carried(take_row(c.effect, c.cost), c.wanted), c.taken) << c.cost << " " << c.wanted;
    EXPECT_EQ(e->state().carried, c.after) << c.cost << " " << c.wanted;
  }
  const auto e = make_enemy();
  EXPECT_EQ(e->carried_amount(take_row(61, 4)), 0);
  EXPECT_EQ(e->carried_amount(take_row(62, 4)), 4);
  EXPECT_EQ(e->take_all_carried(), 0);
  // A negative amount counts as 0 for adding as well: adding 2 to -6 gives 2, not -4, as the next
  // two calls show.
  e->state_for_write().carried = -6;
  EXPECT_EQ(e->carried_amount(take_row(62, 4)), 0) << "a negative amount reads as 0";
  EXPECT_EQ(e->add_carried(2), 2);
  EXPECT_EQ(e->take_all_carried(), 2);
  EXPECT_EQ(e->state().carried, std::optional<int32_t>(0));
}

TEST_F(EnemyTest, CarriedItemsGoInAtTheFrontAndComeOutFrontToBack) {
  const auto e = make_enemy();
  const auto is_consumable = [](const data::item_t& item) { return item.id == kConsumable; };
  EXPECT_EQ(e->take_item(is_consumable).id, 0) << "nothing carried";
  e->give_item(data::item_t());
  EXPECT_TRUE(e->state().items.empty()) << "id 0 is ignored";

  data::item_t first(data::find_unit_record(kConsumable), 0);
  first.set_count(2);
  data::item_t worn(data::find_unit_record(kWeapon), 0);
  // Gives the weapon an owner, so that the check after `give_item` has something to see removed.
  worn.count_or_owner = 0x0000000A;
  data::item_t last(data::find_unit_record(kConsumable), 0);
  last.set_count(5);
  // Each item goes in at the front, so after the three calls the order is the stack of 5, the
  // weapon, the stack of 2. That puts the weapon at index 1.
  e->give_item(first);
  e->give_item(worn);
  e->give_item(last);
  ASSERT_EQ(e->state().items.size(), 3u);
  EXPECT_EQ(e->state().items[1].owner(), 0) << "equipment loses its owner";
  EXPECT_TRUE(e->any_item([](const data::item_t& item) { return item.id == kWeapon; }));
  EXPECT_FALSE(e->any_item([](const data::item_t& item) { return item.id == race_of_kind(8); }));

  EXPECT_EQ(e->take_item(is_consumable).count(), 5) << "the front one first";
  EXPECT_EQ(e->take_item(is_consumable).count(), 2);
  EXPECT_EQ(e->take_item(is_consumable).id, 0);
  // Hands over all that is left and empties the enemy's list, so a second call has nothing to
  // give.
  const std::deque<data::item_t> dropped = e->drop_table();
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].id, kWeapon);
  EXPECT_TRUE(e->state().items.empty());
  EXPECT_TRUE(e->drop_table().empty());
}

TEST_F(EnemyTest, RandomItemsWhenMadeButNotForBossesAndMutants) {
  struct case_t {
    const char* what;
    int32_t race;
    uint32_t type;
    double chance;
    int32_t pick;
    bool item;
  };
  // The cases that expect no item, apart from the chance of 0 and the unknown id, run with a
  // chance of 1.0, so it is the type or race bit that keeps the item away and not luck.
  const case_t cases[] = {
      {"ordinary", kPlainRace, kOrdinary, 1.0, kConsumable, true},
      {"chance 0", kPlainRace, kOrdinary, 0.0, kConsumable, false},
      {"boss", kPlainRace, kBoss, 1.0, kConsumable, false},
      {"mutant", kPlainRace, unit::type_word::kMutant, 1.0, kConsumable, false},
      {"keeps its race", kPlainRace, kOrdinary | unit::type_word::kKeepsRace, 1.0, kConsumable, false},
      {"the second mutant bit still carries", kPlainRace, unit::type_word::kMutant2, 1.0, kConsumable, true},
      {"race +70 bit 0x02", kFlagged, kOrdinary, 1.0, kConsumable, false},
      {"initial race +70 bit 0x80", kNoItemRace, kOrdinary, 1.0, kConsumable, false},
      {"a pick naming no record", kPlainRace, kOrdinary, 1.0, 0x02777777, false},
  };
  for (const case_t& c : cases) {
    // Value 103 is the chance of carrying an item and 105 the id of the item picked. The enemy
    // draws while it is being made, so both must be set before that.
    set_config({{103, c.chance}, {104, 1.0}, {105, c.pick}});
    const auto e = make_enemy(c.race, c.type);
    const std::deque<data::item_t>& items = e->state().items;
    ASSERT_EQ(items.size(), c.item ? 1u : 0u) << c.what;
    if (c.item) {
      EXPECT_EQ(items.front().id, c.pick) << c.what;
    }
  }
}

TEST_F(EnemyTest, ARandomItemBetweenZeroAndOneIsDrawnFromTheItemEngine) {
  mode_->ritem.set_state(0x9E3779B97F4A7C15ull);
  for (double chance : {0.25, 0.5, 0.75}) {
    set_config({{103, chance}, {104, 1.0}, {105, kConsumable}});
    for (int round = 0; round < 8; ++round) {
      // A copy taken before the enemy is made predicts its draws: one for the chance, and one more
      // for the pick if the chance came up. Comparing the engine states afterwards catches a draw
      // too many or too few, which would shift every later result from this engine.
      plovik::Xorshift::xorshift_t<64> expected = mode_->ritem;
      const bool rolled = expected.next_real() < chance;
      if (rolled) expected.next();  // the weighted pick
      const auto e = make_enemy();
      EXPECT_EQ(e->state().items.size(), rolled ? 1u : 0u) << chance << " " << round;
      EXPECT_EQ(mode_->ritem.state(), expected.state()) << chance << " " << round;
    }
  }
}

TEST_F(EnemyTest, BossesShuffleTheirEnginesByTheClock) {
  // Static, because the clock is a lambda without captures, and such a lambda can still read a
  // static local.
  static uint32_t now = 0;
  unit::has_seeds_t::set_clock([] { return now; });
  plovik::Xorshift::xorshift_t<64> ai_engines[5];
  int calls = 0;
  // Stands in for the rule that hands over the AI engines: it counts its calls and passes five
  // engines to the unit's advance function, one after another.
  plovik::battle::rules_table().shuffle_ai_engines =
      [&](unit::unit_t&, const std::function<void(plovik::Xorshift::xorshift_t<64>&)>& advance) {
        ++calls;
        for (auto& engine : ai_engines) advance(engine);
      };
  // Unsigned arithmetic, so the sum may wrap. Counter 5 with clock 165 gives (5 + 3) % 13 = 8
  // steps, and 0xFFFFFFFE with clock 1100 wraps to 18, giving 5.
  const auto steps = [](uint32_t counter) { return (counter + now / 55u) % 13u; };
  struct case_t {
    uint32_t counter, clock;
  };
  const case_t cases[] = {{0, 0}, {5, 55 * 3}, {11, 54}, {0xFFFFFFFEu, 55 * 20}};
  for (const case_t& c : cases) {
    for (auto& engine : ai_engines) engine.set_state(0x1234567890ull);
    calls = 0;
    // The constructor of a boss already shuffles, so the clock and the counter have to be in place
    // before it runs.
    now = c.clock;
    unit::has_seeds_t::call_counter() = c.counter;
    unit::unit_init_t init = init_for(kPlainRace, kBoss);
    init.start_level = 1;
    // The unit's own engine comes first: it starts from the seeds in `init` and is moved on by the
    // steps for the counter as it stood.
    plovik::Xorshift::xorshift_t<64> own;
    own.low = init.seeds.low;
    own.high = init.seeds.high;
    own.discard(steps(c.counter));
    const auto boss = std::make_shared<unit::enemy_unit_t>(init);
    EXPECT_EQ(boss->seeds.state(), own.state()) << c.counter << " " << c.clock;
    EXPECT_EQ(calls, 1);
    // Each engine uses the next counter value. With counter 5 and clock 165 the unit moves 8 steps
    // and the five engines 9, 10, 11, 12 and 0. Together that is six uses, so the counter ends 6
    // higher, wrapping if need be. The engines start equal, so a wrong order would show.
    for (uint32_t k = 0; k < 5; ++k) {
      plovik::Xorshift::xorshift_t<64> expected;
      expected.set_state(0x1234567890ull);
      expected.discard(steps(c.counter + 1 + k));
      EXPECT_EQ(ai_engines[k].state(), expected.state()) << c.counter << " engine " << k;
    }
    EXPECT_EQ(unit::has_seeds_t::call_counter(), c.counter + 6);
  }
  // An ordinary enemy shuffles nothing, not even when asked again.
  calls = 0;
  unit::has_seeds_t::call_counter() = 3;
  const auto plain = make_enemy();
  const uint64_t before = plain->seeds.state();
  plain->shuffle();
  EXPECT_EQ(plain->seeds.state(), before);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(unit::has_seeds_t::call_counter(), 3u);
}

TEST_F(EnemyTest, ChangeRaceRemembersTheRaceAndTheMutantBit) {
  const auto e = make_enemy();
  // The result tells whether anything changed, and both the race and the mutant bit count: below,
  // the same race with a new value of the keep flag gives true.
  EXPECT_FALSE(e->change_race(data::find_unit_record(kPlainRace), false)) << "nothing changes";
  EXPECT_TRUE(e->change_race(data::find_unit_record(kFlagged), false));
  EXPECT_EQ(e->race_id(), kFlagged);
  EXPECT_EQ(e->state().changed_race, kFlagged);
  EXPECT_TRUE(e->race_flag());
  EXPECT_TRUE(e->race_flag_own()) << "the initial race lacks +69 bit 0x40";
  EXPECT_TRUE(e->change_race(data::find_unit_record(kFlagged), true)) << "the keep flag sets bit 0x0400";
  EXPECT_TRUE(e->type & unit::type_word::kMutant);
  EXPECT_TRUE(e->change_race(data::find_unit_record(kPlainRace), true));
  EXPECT_EQ(e->state().changed_race, 0) << "back to the initial race";
  EXPECT_FALSE(e->race_flag());
  EXPECT_FALSE(e->marked());
  // The race is already the plain one; the change is the mutant bit, which a clear keep flag takes
  // away.
  EXPECT_TRUE(e->change_race(data::find_unit_record(kPlainRace), false));
  EXPECT_FALSE(e->type & unit::type_word::kMutant);

  const auto blocked = make_enemy(kOwnBlocked);
  EXPECT_TRUE(blocked->race_flag());
  EXPECT_FALSE(blocked->race_flag_own()) << "its initial race has +69 bit 0x40";
}

TEST_F(EnemyTest, ARestoredEnemyDecodesItsBlockOnlyWhenFirstNeeded) {
  const auto original = make_enemy(kPlainRace, kOrdinary, 4);
  // The level goes from 4 to 7 and takes the base level along, which is why 7 is expected for both
  // after the restore.
  original->set_level(7);
  original->set_hp(33.0, false);
  original->give_item(data::item_t(data::find_unit_record(kWeapon), 0));
  original->add_carried(12);
  original->add_passive(data::find_condition_record(kStatHp), 2.0);
  original->change_race(data::find_unit_record(kFlagged), false);
  const std::vector<uint8_t> bytes = saved_npc(*original);

  // The enemy is built with its initial race. The changed race is known just from the block, so it
  // can't show until the block is decoded.
  const auto restored = restore_enemy(bytes);
  EXPECT_FALSE(restored->record().decoded());
  EXPECT_TRUE(restored->record().bytes_valid());
  EXPECT_EQ(restored->race_id(), kPlainRace) << "not settled yet";
  // Saving an untouched enemy hands its bytes back as they came.
  EXPECT_EQ(saved_npc(*restored), bytes);
  EXPECT_FALSE(restored->record().decoded());

  // The first reader decodes the block and puts the changed race back. From here on the bytes that
  // came in no longer count as the saved form.
  EXPECT_EQ(restored->level(), 7);
  EXPECT_TRUE(restored->record().decoded());
  EXPECT_FALSE(restored->record().bytes_valid()) << "encoded again at the next save";
  EXPECT_EQ(restored->race_id(), kFlagged) << "the changed race comes back";
  EXPECT_EQ(restored->state().base_level, 7);
  EXPECT_EQ(restored->peak_level(), 7);
  EXPECT_EQ(restored->hp(), 33.0);
  ASSERT_EQ(restored->state().items.size(), 1u);
  EXPECT_EQ(restored->state().items.front().id, kWeapon);
  EXPECT_EQ(restored->state().carried, std::optional<int32_t>(12));
  EXPECT_EQ(restored->passive_ids(), std::vector<int32_t>{kStatHp});
  EXPECT_EQ(restored->state().levels.experience, data::level_exp(7));

  // Any reader settles it: here the race flags.
  const auto other = restore_enemy(bytes);
  EXPECT_TRUE(other->race_flag());
  EXPECT_TRUE(other->record().decoded());
}

TEST_F(EnemyTest, ARestoredChangedRaceIsTakenWithoutTheKeepFlag) {
  struct case_t {
    int32_t changed;
    uint32_t type;
    int32_t race_after;
    uint32_t type_after;
  };
  const uint32_t mutant = kOrdinary | unit::type_word::kMutant;
  // With no changed race, or one that names no record, `change_race` has nothing to put back. That
  // is why the last case keeps its mutant bit while the case before it loses it.
  const case_t cases[] = {
      {0, kOrdinary, kPlainRace, kOrdinary},
      {kFlagged, kOrdinary, kFlagged, kOrdinary},
      {0x00777777, kOrdinary, kPlainRace, kOrdinary},  // names no record
      // A mutant's changed race comes back through change_race with the keep
      // flag clear, which clears its mutant bit.
      {kFlagged, mutant, kFlagged, kOrdinary},
      {0, mutant, kPlainRace, mutant},
  };
  for (const case_t& c : cases) {
    unit::enemy_state_t state = unit::enemy_state_t::initial();
    state.changed_race = c.changed;
    const auto e = restore_enemy(unit::encode_enemy_state(state), kPlainRace, c.type);
    // Asked for directly, since `type` is a plain field and reading it would not set off the
    // decoding.
    e->settle();
    EXPECT_EQ(e->race_id(), c.race_after) << c.changed << " " << c.type;
    EXPECT_EQ(e->type, c.type_after) << c.changed << " " << c.type;
  }
}

TEST_F(EnemyTest, ADamagedBlockRestoresTheDefaultsAndSaysSo) {
  std::vector<uint8_t> bytes = saved_npc(*make_enemy(kPlainRace, kOrdinary, 9));
  // Cut by 3 bytes, which makes the whole block unusable: the level 9 near its start is not
  // rescued either, and the enemy comes back at level 1.
  bytes.resize(bytes.size() - 3);
  const auto e = restore_enemy(bytes);
  // The message belongs to the first read, not to the restoring, so the log is cleared between the
  // two.
  clear_log();
  EXPECT_EQ(e->hp(), data::kFullHp);
  EXPECT_EQ(e->level(), 1);
  EXPECT_EQ(e->peak_level(), 1);
  EXPECT_TRUE(e->state().items.empty());
  EXPECT_EQ(count_lines("\"npc\" block"), 1u);
  EXPECT_EQ(count_lines(std::to_string(bytes.size()) + " bytes"), 1u);
  // The next save writes the defaults.
  unit::enemy_state_t read = unit::enemy_state_t::initial();
  // A bare record hands a damaged block back unchanged until something is written. An enemy that
  // has been read encodes its state again, so here the defaults replace the damaged bytes.
  ASSERT_EQ(unit::decode_enemy_state(saved_npc(*e), read), "");
  EXPECT_EQ(read.levels.level, 1);
  EXPECT_EQ(read.hp, data::kFullHp);
}

}  // namespace enemy_unit_test
