// Battle objects and the unit interface: ids, seeds, the general
// accumulator, occasions, HP rules, the pinch test, names and race flags,
// grapple relinking, the shuffle, the party chain and the unit walks.
#include <climits>
#include <string>

#include "../../data/game_fixture.h"
#include "battle/unit/follow.h"
#include "battle/unit/hug.h"
#include "data/battle/btConfig.h"
#include "support/battle_screen_double.h"
#include "unit_fixture.h"

namespace object_test {

using namespace unit_fixture;
namespace unit = plovik::battle::unit;

// An id is 0x20000000 plus the low 24 bits of the battle's counter. Two units from a counter of
// 0xFFFFFF get 0x20FFFFFF and 0x20000000, while the counter itself runs on to 0x1000001, so only
// the id wraps.
TEST_F(UnitTest, IdsComeFromTheBattlesCounterAndWrapInTheLow24Bits) {
  struct case_t {
    // The counter is signed. The last row starts at INT_MAX and expects INT_MIN + 1 after two
    // units, so stepping past the top has to wrap as 32-bit arithmetic does.
    int32_t counter;
    uint32_t first, second;
    int32_t counter_after;
  };
  const case_t cases[] = {
      {1, 0x20000001u, 0x20000002u, 3},
      {0xFFFFFF, 0x20FFFFFFu, 0x20000000u, 0x1000001},
      {0x1FFFFFF, 0x20FFFFFFu, 0x20000000u, 0x2000001},
      {INT_MAX, 0x20FFFFFFu, 0x20000000u, INT_MIN + 1},
  };
  for (const case_t& c : cases) {
    *mode_->object_counter = c.counter;
    // Each unit made takes one value from the counter, so a has to be made before b for the first
    // and second ids to match.
    const auto a = make();
    const auto b = make();
    EXPECT_EQ(a->id(), c.first) << c.counter;
    EXPECT_EQ(b->id(), c.second) << c.counter;
    EXPECT_EQ(*mode_->object_counter, c.counter_after) << c.counter;
  }
}

// In these rows the low half is the word at index id mod 4, rotated left by id mod 31. For id
// 0x20000001 that is word 1, value 2, rotated by 17, which gives 0x00040000.
TEST_F(UnitTest, SeedsRotateTheBattlesWordsByTheId) {
  struct case_t {
    uint32_t id;
    std::array<uint32_t, 4> words;
    uint32_t low, high;
  };
  const std::array<uint32_t, 4> w = {0x00000001u, 0x00000002u, 0x80000004u, 0x12345678u};
  // The last row still has a 5 among its words, but the id picks other ones. The fallback
  // therefore depends on the picked words being zero, not on the whole array being zero.
  const case_t cases[] = {
      {0x20000001u, w, 0x00040000u, 0x00000010u},
      // id mod 31 is 16 where mod 32 would be 31.
      {0x2000001Fu, w, 0x56781234u, 0x00000400u},
      // id mod 31 is 0: no rotation of the low word.
      {0x20FFFFFFu, w, 0x12345678u, 0x00004000u},
      {0x25u, w, 0x00000080u, 0x00000040u},
      // Both words zero: the customary xorshift start.
      {0x20000001u, {0, 0, 0, 0}, 0xCBBF7A44u, 0x0139408Du},
      {0x20000000u, {0, 0, 0, 5}, 0xCBBF7A44u, 0x0139408Du},
  };
  for (const case_t& c : cases) {
    const unit::seed_words_t s = unit::derive_seeds(c.id, c.words);
    EXPECT_EQ(s.low, c.low) << std::hex << c.id;
    EXPECT_EQ(s.high, c.high) << std::hex << c.id;
  }
  // The same zero words now go in through the init record and the unit's constructor, so the
  // fallback is also checked on the path a real unit takes.
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(), {}, 0, 0, 0, 0, {0, 0, 0, 0});
  test_unit_t zero(init);
  // The decimal state is 0x0139408DCBBF7A44, which is the high word shifted up by 32 bits and
  // joined with the low word.
  EXPECT_EQ(zero.seeds.state(), 88172645463325252ull);
}

// The init record carries over the attachment, the grapple and the general accumulator when it is
// given the previous unit. Position, direction and type come from the arguments instead.
TEST_F(UnitTest, ANewRecordTakesOverWhatThePreviousUnitCarried) {
  const auto old = make();
  old->attachment = std::make_shared<int>(5);
  old->general = 1234;
  old->hug = std::make_shared<unit::hug_t>();
  // The four numbers after the record are x, z, direction and type word, as the checks on the
  // fresh unit show. The last argument is the previous unit and is passed as a plain pointer, so
  // old has to outlive the call.
  const unit::unit_init_t init = unit::unit_init_t::from_args(
      mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(race_of_kind(11)), 4, 6, 3, 2,
      {1, 2, 3, 4}, old.get());
  EXPECT_EQ(init.attachment, old->attachment);
  EXPECT_EQ(init.hug, old->hug);
  EXPECT_EQ(init.general, 1234);
  test_unit_t fresh(init);
  EXPECT_EQ(fresh.size, 3) << "race kind 11: size 1 + 11 % 3";
  // The area runs from the corner to the corner plus the size: 4 + 3 = 7 and 6 + 3 = 9.
  EXPECT_EQ(fresh.area(), (plovik::h_rect_t<int>{4, 6, 7, 9}));
  EXPECT_EQ(fresh.dir, 3);
  EXPECT_EQ(fresh.type, 2u);
  // Moving changes the corner and the area follows with the same size: 1 + 3 = 4 and 2 + 3 = 5.
  fresh.move_to(1, 2);
  EXPECT_EQ(*fresh.x, 1);
  EXPECT_EQ(*fresh.z, 2);
  EXPECT_EQ(fresh.area(), (plovik::h_rect_t<int>{1, 2, 4, 5}));
}

// The size is fixed when the unit is made and doesn't follow the current race. Code that needs the
// footprint of a unit whose race has changed still gets that of the initial race.
TEST_F(UnitTest, EachUnitKindTakesItsSizeFromItsRecord) {
  for (int32_t kind : kUnitKinds) {
    const auto u = make(race_of_kind(kind));
    EXPECT_EQ(u->size, 1 + kind % 3) << kind;
    EXPECT_EQ(u->base_attribute(), kind * 10) << kind;
    // A later race does not change the size.
    u->change_race(plovik::data::find_unit_record(race_of_kind(kind == 11 ? 1 : 11)), false);
    EXPECT_EQ(u->size, 1 + kind % 3) << kind;
  }
}

// The accumulator is divided by 10000 with truncation towards zero, and the remainder keeps the
// sign of the value. So -25000 gives -2 units and leaves -5000, where rounding down would give -3
// and leave 5000.
TEST_F(UnitTest, GeneralGivesUpWholeUnitsKeepingTheSignedRemainder) {
  struct case_t {
    int32_t general, units, left;
  };
  const case_t cases[] = {{-25000, -2, -5000}, {9999, 0, 9999}, {-9999, 0, -9999},         {10000, 1, 0},
                          {25001, 2, 5001},    {-10000, -1, 0}, {INT_MIN, -214748, -3648}, {0, 0, 0}};
  // One unit serves all rows because general is overwritten each time and nothing else feeds the
  // result. INT_MIN is among the rows because its magnitude doesn't fit in an int32_t, so taking
  // the absolute value first would fail.
  const auto u = make();
  for (const case_t& c : cases) {
    u->general = c.general;
    EXPECT_EQ(u->take_general_units(), c.units) << c.general;
    EXPECT_EQ(u->general, c.left) << c.general;
  }
}

// Below 1 HP a unit accepts 16 and 17 but not 22 or 3, and the silent passive takes those two away
// as well. A living silent unit still accepts 22. The rows with 1.0 and 0.99 fix the border
// between living and dead.
TEST_F(UnitTest, OccasionsOfDeadAndSilentUnits) {
  struct case_t {
    double hp;
    bool silent;
    int32_t occasion;
    bool accepted;
  };
  const case_t cases[] = {
      {0.5, false, 16, true}, {0.5, false, 17, true}, {0.5, false, 22, false}, {0.5, false, 3, false},
      {0.5, true, 16, false}, {0.5, true, 17, false}, {50, true, 22, true},    {50, true, 16, false},
      {50, true, 3, false},   {50, false, 3, true},   {1.0, false, 3, true},   {0.99, false, 3, false},
  };
  for (const case_t& c : cases) {
    // A new unit is needed for each row, since a silent passive granted to one would otherwise
    // carry over to the rows after it.
    const auto u = make(kSpeaking);
    u->hp_value = c.hp;
    if (c.silent) grant(*u, kSilent);
    EXPECT_EQ(u->accepts(c.occasion), c.accepted) << c.hp << " " << c.silent << " " << c.occasion;
    // A speaking race reacts exactly when the occasion is accepted.
    const std::vector<unit::reaction_t> reactions = u->reaction(c.occasion, 0);
    if (c.accepted)
      EXPECT_EQ(reactions, (std::vector<unit::reaction_t>{{kSpeaking, nullptr, c.occasion}}));
    else
      EXPECT_TRUE(reactions.empty());
  }
  // The silent passive only counts in the own set.
  const auto shared_only = make();
  // Reading both sets here would let a passive in the shared set silence the unit, and the next
  // check would fail.
  share(*shared_only, kSilent);
  EXPECT_TRUE(shared_only->accepts(3));
  // A race without the speaking flag never reacts.
  const auto mute = make();
  // Accepting an occasion and reacting to it are separate steps. The unit accepts 3, yet its
  // reaction list stays empty because its race doesn't speak.
  EXPECT_TRUE(mute->accepts(3));
  EXPECT_TRUE(mute->reaction(3, 0).empty());
  // The list starts with one entry, so a size of 2 afterwards shows that add_reactions neither
  // cleared it nor added more than one.
  std::vector<unit::reaction_t> out = {{1, nullptr, 1}};
  make(kSpeaking)->add_reactions(out, 5, 0);
  EXPECT_EQ(out.size(), 2u) << "appends to what is there";
}

// Two limits are told apart here. shown_hp caps the current HP at the maximum, while clamp_to_hp
// caps its argument at the current HP. At HP 300 with a maximum of 100 the first gives 100 and the
// second leaves 300 as it is.
TEST_F(UnitTest, ShownHpStaysWithinOneAndTheMaximum) {
  struct case_t {
    double hp, shown, clamped_300;
  };
  // Maximum HP is the race's stat 0, 100.
  const case_t cases[] = {{0.5, 0.0, 0.0}, {300, 100, 300}, {1.2, 1.2, 1.2}, {0.0, 0.0, 0.0}, {50, 50, 50}};
  const auto u = make();
  for (const case_t& c : cases) {
    // HP is written directly, past the maximum in one row and below 1 in others. Below 1 both
    // functions give 0, so the lower bound of 1 applies only to living units.
    u->hp_value = c.hp;
    EXPECT_DOUBLE_EQ(u->shown_hp(), c.shown) << c.hp;
    EXPECT_DOUBLE_EQ(u->clamp_to_hp(300), c.clamped_300) << c.hp;
  }
  u->hp_value = 50;
  // An argument below 1 is raised to 1 while HP is 50. The same function gives 0 for a unit at HP
  // 0.5, so callers can take a result of 0 as the mark of a dead unit.
  EXPECT_DOUBLE_EQ(u->clamp_to_hp(0.2), 1.0) << "never below 1 while alive";
  EXPECT_DOUBLE_EQ(u->max_hp(), 100.0);
  EXPECT_DOUBLE_EQ(u->base_max_hp(), 100.0);
}

// A unit is in a pinch when HP divided by maximum HP is at most the threshold. With a maximum of
// 100 and the default of 0.2, HP 20 gives exactly 0.2 and counts, while 21 gives 0.21 and doesn't.
TEST_F(UnitTest, PinchComparesTheThresholdWithTheShareOfTheMaximum) {
  struct case_t {
    int32_t race;
    double hp;
    double threshold;  // negative: no configuration (default 0.2)
    bool pinch;
  };
  const case_t cases[] = {
      {race_of_kind(1), 20, -1, true},
      {race_of_kind(1), 21, -1, false},
      {race_of_kind(1), 0.5, -1, true},
      {race_of_kind(1), 50, 0.5, true},
      {race_of_kind(1), 51, 0.5, false},
      // Maximum 0.3 counts as 1, and HP 1 is the whole of it.
      {kTiny, 1, 0.99, false},
      {kTiny, 1, 1.0, true},
      {kTiny, 5, -1, false},
  };
  for (const case_t& c : cases) {
    // A negative threshold can't be a share of HP, so it marks the rows that run without a
    // configuration file. Zero would still write one.
    if (c.threshold >= 0)
      file("btConfig", game_test::config_document({{24, c.threshold}, {91, 10000}, {97, 1.0}}));
    else
      remove_file("btConfig");
    // The file is written or removed first, then the data is mounted and the configuration reset,
    // so that the row reads its own threshold and not the one from the row before.
    mount();
    plovik::battle::reset_config();
    const auto u = make(c.race);
    u->hp_value = c.hp;
    EXPECT_EQ(u->in_pinch(), c.pinch) << c.race << " " << c.hp << " " << c.threshold;
  }
}

// name() and label() read the text of the current race. debug_name() uses the same text when there
// is one and otherwise builds R(id) from the race the unit was made with.
TEST_F(UnitTest, NamesComeFromTheCurrentRaceAndFallBackToTheInitialRaceId) {
  // Only kNamed gets a text, so every other race in this test counts as unnamed.
  test_support::set_battle_texts({{1, {{kNamed, {"Named"}}}}});
  const auto named = make(kNamed);
  EXPECT_EQ(named->name().to_std_string(), "Named");
  EXPECT_EQ(named->label().to_std_string(), "Named");
  EXPECT_EQ(named->debug_name().to_std_string(), "Named");
  const auto plain = make(race_of_kind(1));
  EXPECT_TRUE(plain->name().empty());
  EXPECT_EQ(plain->debug_name().to_std_string(), "R(" + std::to_string(race_of_kind(1)) + ")");
  // Once the current race has a text it wins, even though the unit was made with an unnamed race.
  plain->change_race(plovik::data::find_unit_record(kNamed), false);
  EXPECT_EQ(plain->debug_name().to_std_string(), "Named");
  // The opposite change leaves no text to use. The fallback then prints the id of kNamed, the
  // initial race, and not that of the race the unit has now.
  named->change_race(plovik::data::find_unit_record(race_of_kind(1)), false);
  EXPECT_EQ(named->debug_name().to_std_string(), "R(" + std::to_string(kNamed) + ")")
      << "the initial race names an unnamed unit";
}

// Either of the bits 0x01 and 0x02 gives the first colour and 0x0200 gives the second. With 0x0201
// both would apply and the low bits win, so they have to be tested first. Without any of these
// bits the name carries no markup at all.
TEST_F(UnitTest, ColouredNamesFollowTheTypeWord) {
  test_support::set_battle_texts({{1, {{kNamed, {"Kit"}}}}});
  struct case_t {
    uint32_t type;
    std::wstring text;
  };
  const case_t cases[] = {{0x01, L"[80ffff]Kit[] hits"},
                          {0x02, L"[80ffff]Kit[] hits"},
                          {0x0200, L"[ff8000]Kit[] hits"},
                          {0x0201, L"[80ffff]Kit[] hits"},
                          {0x0, L"Kit hits"}};
  for (const case_t& c : cases) {
    // The message is built anew for each row, so the placeholder is still there for coloured_name
    // to replace.
    plovik::battle::message_t message = plovik::battle::message_t::from_text(L"<unit> hits");
    const auto u = make(kNamed, c.type);
    EXPECT_EQ(unit::coloured_name(message, *u).str(), c.text) << c.type;
  }
}

// race_flag looks only at the current race. race_flag_own also needs the initial race not to be
// the blocking one: a unit made as kOwnBlocked stays blocked after changing to kFlagged, while one
// that only later becomes kOwnBlocked isn't blocked.
TEST_F(UnitTest, RaceFlagsReadTheCurrentAndTheInitialRace) {
  struct case_t {
    int32_t initial, current;
    bool flag, own;
  };
  const case_t cases[] = {
      {race_of_kind(1), race_of_kind(1), false, false}, {kFlagged, kFlagged, true, true},
      {kOwnBlocked, kOwnBlocked, true, false},          {kOwnBlocked, kFlagged, true, false},
      {race_of_kind(1), kOwnBlocked, true, true},       {kFlagged, race_of_kind(1), false, false}};
  for (const case_t& c : cases) {
    const auto u = make(c.initial);
    u->change_race(plovik::data::find_unit_record(c.current), false);
    EXPECT_EQ(u->race_flag(), c.flag) << c.initial << " " << c.current;
    EXPECT_EQ(u->race_flag_alt(), c.flag);
    EXPECT_EQ(u->race_flag_own(), c.own) << c.initial << " " << c.current;
  }
}

// The attack record and the skill lists are kept between reads and depend on the race. A real
// change of race has to drop both, or the unit would go on with the skills of the race it had
// before.
TEST_F(UnitTest, AChangedRaceDropsTheDerivedCaches) {
  const auto u = make(kGrants);
  share(*u, kAttackWith);
  // These two reads fill the caches. Without them the later checks that the caches survive or
  // vanish would have nothing to look at.
  EXPECT_EQ(u->attack_record().skill_id, kAttackSkill);
  EXPECT_EQ(u->skill_list().list.size(), 2u);
  // Changing to the race the unit already has returns false and leaves the caches alone, so
  // callers can use the result to tell whether anything derived has to be read again.
  EXPECT_FALSE(u->change_race(plovik::data::find_unit_record(kGrants), false)) << "same race";
  EXPECT_TRUE(u->attack_cache.record);
  EXPECT_TRUE(u->skill_lists[0].list);
  EXPECT_TRUE(u->change_race(plovik::data::find_unit_record(kAttacker), false));
  EXPECT_EQ(u->race_id(), kAttacker);
  EXPECT_EQ(u->initial_race_id(), kGrants);
  // The two cache checks have to come before the next skill_list() call, because that call fills
  // the list again.
  EXPECT_FALSE(u->attack_cache.record);
  EXPECT_FALSE(u->skill_lists[0].list);
  EXPECT_EQ(u->skill_list().list.size(), 2u);
  EXPECT_EQ(u->skill_list().list[0].entry.skill(), kAttackSkill) << "the new race's grants";
}

// A grapple restored from a record carries old ids. relink translates them through the map to the
// ids of living units, then sets the weak links on both sides.
TEST_F(UnitTest, GrapplesAreRelinkedThroughTheIdMap) {
  const auto holder = make();
  const auto held = make();
  // Both units must be in the battle's map, since relink turns a translated id into a unit there.
  mode_->units[holder->id()] = holder;
  mode_->units[held->id()] = held;
  const unit::id_map_t ids = {{0x20000101u, holder->id()}, {0x20000102u, held->id()}};

  // A unit without a grapple has nothing to link, so the call returns false and leaves it as it
  // is.
  EXPECT_FALSE(holder->relink(ids)) << "no grapple";

  holder->hug = std::make_shared<unit::hug_t>();
  holder->hug->holder_id = 0x20000101u;
  holder->hug->held_id = 0x20000102u;
  holder->hug->values = {7, 8};
  // On success the record holds the new ids, its weak pointers lead to both units, and the held
  // unit points back at the record. The values travel along unchanged.
  ASSERT_TRUE(holder->relink(ids));
  EXPECT_EQ(holder->hug->holder_id, holder->id());
  EXPECT_EQ(holder->hug->held_id, held->id());
  EXPECT_EQ(holder->hug->holder.lock(), holder);
  EXPECT_EQ(holder->hug->held.lock(), held);
  EXPECT_EQ(held->hugged_by.lock(), holder->hug);
  EXPECT_EQ(holder->hug->values, (std::array<int32_t, 2>{7, 8}));

  // Held by a live grapple itself: nothing changes.
  held->hug = std::make_shared<unit::hug_t>();
  // With hugged_by leading to a living grapple, relink returns false but keeps the unit's own
  // record. The two cases after this one also return false and do drop it, so the result alone
  // doesn't tell whether a grapple is left.
  held->hugged_by = holder->hug;
  EXPECT_FALSE(held->relink(ids));
  EXPECT_TRUE(held->hug);

  // The held unit is gone from the battle: the grapple is dropped.
  const auto lonely = make();
  lonely->hug = std::make_shared<unit::hug_t>();
  // The holder id is already the unit's own, so the missing held unit is what makes this grapple
  // fail.
  lonely->hug->holder_id = lonely->id();
  lonely->hug->held_id = 0x20000999u;
  EXPECT_FALSE(lonely->relink(ids));
  EXPECT_FALSE(lonely->hug);

  // A record that names another holder is dropped too.
  const auto other = make();
  other->hug = std::make_shared<unit::hug_t>();
  // The saved holder id translates to holder, not to other. Both units named in the record are
  // alive, yet a grapple is kept only by the unit it names as its holder.
  other->hug->holder_id = 0x20000101u;
  other->hug->held_id = 0x20000102u;
  EXPECT_FALSE(other->relink(ids));
  EXPECT_FALSE(other->hug);
}

// The mixin's own shuffle (a unit's body does nothing).
struct plain_seeds_t : unit::has_seeds_t {
  using has_seeds_t::has_seeds_t;
};

// The number of steps is (counter + clock / 55) mod 13, with whole division. A clock of 274 still
// gives 4, and a counter of 12 with a clock of 55 gives 13 mod 13, which is 0.
TEST_F(UnitTest, TheMixinShuffleStepsByCounterAndClockModulo13) {
  // The variable is static so that the lambda can read it without a capture, and so that the clock
  // stays valid if it is called after this test has ended.
  static uint32_t now = 0;
  unit::has_seeds_t::set_clock([] { return now; });
  struct case_t {
    uint32_t counter, clock, steps;
  };
  const case_t cases[] = {{0, 0, 0},
                          {3, 0, 3},
                          {0, 55 * 4, 4},
                          {0, 55 * 4 + 54, 4},
                          {12, 55, 0},
                          {0xFFFFFFFFu, 0, 8},
                          // The sum wraps as unsigned arithmetic does.
                          {0xFFFFFFFFu, 55, 0}};
  for (const case_t& c : cases) {
    plain_seeds_t seeds({0x1234u, 0x5678u});
    // The generator is copied before the shuffle and stepped by hand, so the comparison covers the
    // number of steps without fixing particular random values.
    plovik::Xorshift::xorshift_t<64> expected = seeds.seeds;
    expected.discard(c.steps);
    // The counter is shared by everything that shuffles and each call raises it by one, so every
    // row has to set it again.
    unit::has_seeds_t::call_counter() = c.counter;
    now = c.clock;
    seeds.shuffle();
    EXPECT_EQ(seeds.seeds.state(), expected.state()) << c.counter << " " << c.clock;
    EXPECT_EQ(unit::has_seeds_t::call_counter(), c.counter + 1);
  }
  const auto u = make();
  const uint64_t before = u->seeds.state();
  // The last row leaves the clock at 55, so a counter of 5 would mean 6 steps. An unchanged state
  // therefore shows that the unit's own shuffle does nothing, not that the step count happened to
  // be 0.
  unit::has_seeds_t::call_counter() = 5;
  u->shuffle();
  EXPECT_EQ(u->seeds.state(), before) << "a unit does not shuffle";
  EXPECT_EQ(u->random, &u->seeds);
}

// Units next to each other in the list belong together when their corners differ by at most 1 on
// both axes, diagonals included. The run grows from the given unit and ends at the first gap: in
// the third row 0 to 2 breaks it, so the close pair behind the gap doesn't count.
TEST_F(UnitTest, TheChainKeepsTheRunOfNeighboursAroundAUnit) {
  struct case_t {
    std::vector<std::pair<int, int>> corners;
    size_t self;
    std::vector<size_t> kept;
    int32_t index;
  };
  const case_t cases[] = {
      {{{0, 0}, {1, 1}, {2, 2}}, 1, {0, 1, 2}, 1},
      {{{0, 0}, {5, 5}, {6, 5}, {9, 9}}, 2, {1, 2}, 1},
      {{{0, 0}, {2, 0}, {3, 1}}, 0, {0}, 0},
      {{{0, 0}, {1, 0}, {3, 0}}, 2, {2}, 0},
      {{{4, 4}}, 0, {0}, 0},
  };
  for (const case_t& c : cases) {
    std::vector<std::shared_ptr<unit::unit_t>> members;
    for (const auto& [x, z] : c.corners) {
      const auto u = make();
      u->move_to(x, z);
      members.push_back(u);
    }
    // The index is the unit's place in the kept run, not in the list passed in. In the second row
    // the unit is number 2 of the list but second in its run, so the index is 1.
    const unit::has_unit_chain_t::chain_t chain =
        unit::has_unit_chain_t::chain_around(*members[c.self], members);
    std::vector<std::shared_ptr<unit::unit_t>> expected;
    for (size_t k : c.kept) expected.push_back(members[k]);
    EXPECT_EQ(chain.members, expected) << c.self;
    EXPECT_EQ(chain.index, c.index);
  }
  const auto outsider = make();
  // A unit that isn't in the list has no run. The index of -1 marks this, so it must be checked
  // before it is used on the members.
  const auto chain = unit::has_unit_chain_t::chain_around(*outsider, {make()});
  EXPECT_TRUE(chain.members.empty());
  EXPECT_EQ(chain.index, -1);
}

TEST_F(UnitTest, TheFollowStepRegistersOnceAndSurvivesAUnitEndedByTheCheck) {
  // The follower registry is global, so entries from other tests have to go before its size means
  // anything.
  unit::followers().clear();
  std::vector<int32_t> modes;
  plovik::battle::rules_table().check_follow = [&](unit::unit_t& u, int32_t mode) {
    modes.push_back(mode);
    // The check ends the unit: it leaves the battle's map.
    mode_->units.erase(u.id());
    return 1;
  };
  std::weak_ptr<test_unit_t> watched;
  {
    // The block ends the local owner, which leaves the battle's map as the only one. The hook's
    // erase can then really end the unit.
    const auto u = make(race_of_kind(1), 0, true);
    EXPECT_EQ(u->follow_state, -1);
    mode_->units[u->id()] = u;
    watched = u;
  }
  plovik::battle::act::order_list_t out;
  // The pointer from lock() lives until the end of this statement and keeps the unit alive through
  // the call, even after the hook has erased it from the map. On the next line it is gone.
  unit::update_follow(*watched.lock(), 7, out, nullptr);
  EXPECT_TRUE(watched.expired()) << "ended once the step let go of it";
  EXPECT_EQ(modes, std::vector<int32_t>{7});
  // The registry holds weak pointers, so an ended unit leaves an expired entry behind until
  // prune_followers removes it.
  ASSERT_EQ(unit::followers().size(), 1u);
  EXPECT_TRUE(unit::followers()[0].expired());
  unit::prune_followers();
  EXPECT_TRUE(unit::followers().empty());

  const auto kept = make(race_of_kind(1), 0, true);
  // The second hook leaves the unit alive and returns 0, so the same unit can be stepped twice.
  plovik::battle::rules_table().check_follow = [&](unit::unit_t&, int32_t mode) {
    modes.push_back(mode);
    return 0;
  };
  unit::update_follow(*kept, 1, out, nullptr);
  // Registering again on the second step would put the unit in the registry twice, and each walk
  // would then visit it twice.
  unit::update_follow(*kept, 2, out, nullptr);
  EXPECT_EQ(kept->follow_state, 1);
  EXPECT_EQ(unit::followers().size(), 1u) << "registered once";
  int visited = 0;
  unit::for_each_follower([&](unit::unit_t& u) {
    EXPECT_EQ(&u, kept.get());
    ++visited;
  });
  EXPECT_EQ(visited, 1);

  const auto still = make();  // does not follow: no check, no registration
  unit::update_follow(*still, 3, out, nullptr);
  // The 3 is missing because the step returns before the hook for a unit that doesn't follow. The
  // other modes come from the three steps that did reach it.
  EXPECT_EQ(modes, (std::vector<int32_t>{7, 1, 2}));
  unit::followers().clear();
}

// The walk has to stand changes to the map while it runs. It holds the visited unit alive and
// passes over units that were ended before their turn.
TEST_F(UnitTest, AWalkOverTheUnitsSkipsUnitsEndedDuringIt) {
  std::vector<std::weak_ptr<test_unit_t>> made;
  for (int i = 0; i < 4; ++i) {
    const auto u = make();
    // The map becomes the only owner once the loop body ends, and made only watches. Erasing an
    // entry therefore ends the unit unless the walk holds it.
    mode_->units[u->id()] = u;
    made.push_back(u);
  }
  std::vector<unit::unit_id_t> visited;
  unit::for_each_unit(*mode_, [&](unit::unit_t& u) {
    visited.push_back(u.id());
    // Each visit ends itself and the unit after it.
    mode_->units.erase(u.id());
    // The ids are consecutive, so id + 1 is the next unit made. The first visit removes 1 and 2,
    // the third unit then removes 3 and 4, and two visits are left.
    mode_->units.erase(u.id() + 1);
    EXPECT_EQ(u.type, 0u) << "still alive while visited";
  });
  EXPECT_EQ(visited, (std::vector<unit::unit_id_t>{0x20000001u, 0x20000003u}));
  for (const auto& w : made) EXPECT_TRUE(w.expired());
}

}  // namespace object_test

namespace object_test {

TEST_F(UnitTest, RetiringHandsTheAttachmentToTheFigure) {
  auto screen = std::make_unique<test_support::battle_screen_double_t>();
  // The screen is moved into the mode below, so a plain pointer is kept to read the recorded
  // calls. It stays valid as long as the mode owns that screen.
  test_support::battle_screen_double_t* seen = screen.get();
  mode_->screen = std::move(screen);
  const auto u = make();
  u->attachment = std::make_shared<int>(3);
  EXPECT_EQ(u->retire(), 0);
  ASSERT_EQ(seen->names(), std::vector<std::string>{"attach_to_actor"});
  // The recorded arguments are the unit's id and the word set, which shows that an attachment was
  // passed along and not an empty pointer.
  EXPECT_EQ(seen->records[0].arguments, std::to_string(u->id()) + ", set");
}

TEST_F(UnitTest, SavedKeysHoldTheIdsAndTheUnitsPlainFields) {
  const auto u = make(race_of_kind(5), 0x0201);
  u->move_to(7, 9);
  u->dir = 6;
  u->general = -42;
  // The race is changed before saving so that the initial and the current race differ. The saved
  // key has to hold the first of them.
  u->change_race(plovik::data::find_unit_record(race_of_kind(6)), false);
  pdlWriter out(pdlWriter::object_root);
  u->save(out);
  const std::vector<uint8_t> bytes = out.finish();
  const pdlValue doc = pdl_decode_range(bytes, false);
  // A missing key gives INT_MIN, a value none of the checks expects, so a field that wasn't saved
  // fails its check and can't pass as a zero.
  const auto integer = [&](const char* key) {
    const pdlValue* v = doc.find(key);
    return v ? pdl_get_int(*v).value : INT_MIN;
  };
  EXPECT_EQ(static_cast<uint32_t>(integer("unit")), u->id());
  EXPECT_EQ(integer("race"), race_of_kind(5)) << "the initial race";
  EXPECT_EQ(integer("x"), 7);
  EXPECT_EQ(integer("z"), 9);
  EXPECT_EQ(integer("dir"), 6);
  EXPECT_EQ(integer("type"), 0x0201);
  const pdlValue* general = doc.find("general");
  ASSERT_NE(general, nullptr);
  ASSERT_TRUE(general->is_array()) << "the general accumulator is saved as an array of one integer";
  ASSERT_EQ(general->size(), 1u);
  EXPECT_EQ(pdl_get_int(*general->at(0)).value, -42);
  EXPECT_NE(doc.find("seeds"), nullptr);
}

// A unit's log is made on first use and kept on the unit, under pc_log for a player and ai_log
// otherwise. Later calls return the kept one without asking the rules again.
TEST_F(UnitTest, DecisionLogsAreMadeOnceByTheRulesForTheUnitsKind) {
  int made = 0;
  plovik::battle::rules_table().decision_log_of = [&](unit::unit_t&) {
    ++made;
    return std::shared_ptr<void>(std::make_shared<int>(made));
  };
  const auto player = make(race_of_kind(1), unit::type_word::kPlayer);
  const std::shared_ptr<void> pc = unit::decision_log_of(*player);
  EXPECT_EQ(pc, std::static_pointer_cast<void>(player->pc_log));
  EXPECT_EQ(unit::decision_log_of(*player), pc);
  EXPECT_FALSE(player->ai_log);
  const auto npc = make();
  const std::shared_ptr<void> ai = unit::decision_log_of(*npc);
  EXPECT_EQ(ai, std::static_pointer_cast<void>(npc->ai_log));
  EXPECT_FALSE(npc->pc_log);
  // Three calls with two different units ran the hook twice, so the repeated call for the player
  // was answered from pc_log.
  EXPECT_EQ(made, 2);
  // Clearing the hook also takes the reference to the local counter out of the rules table before
  // that counter goes.
  plovik::battle::rules_table().decision_log_of = nullptr;
  EXPECT_EQ(unit::decision_log_of(*make()), nullptr) << "no rules: no log";
}

}  // namespace object_test

namespace object_test {

TEST_F(UnitTest, AFollowerWalkNeverVisitsAFollowerEndedDuringIt) {
  unit::followers().clear();
  // These two pointers are the only owners, as the registry holds weak ones. They aren't const
  // because the walk's callback has to reset them.
  std::shared_ptr<test_unit_t> first = make(race_of_kind(1), 0, true);
  std::shared_ptr<test_unit_t> second = make(race_of_kind(1), 0, true);
  unit::followers().push_back(first);
  unit::followers().push_back(second);
  std::vector<unit::unit_id_t> visited;
  unit::for_each_follower([&](unit::unit_t& u) {
    visited.push_back(u.id());
    // The first visit ends both followers; the walk still holds the first.
    first.reset();
    second.reset();
    // The unit is read after its last outside owner has let go, so this relies on the walk's own
    // hold on it.
    EXPECT_EQ(u.type, 0u);
  });
  EXPECT_EQ(visited.size(), 1u);
  unit::prune_followers();
  EXPECT_TRUE(unit::followers().empty());
}

}  // namespace object_test
