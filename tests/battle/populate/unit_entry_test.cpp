// Units entering the floor: enemies (substitutes, type words, levels, seeds),
// the player (HP carried over, old players retired), the valets and the
// party, the screen commands of each entry, and the face operations the
// floor scripts reach for the player and for script-added units.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/game_state.h"
#include "data/script_functions.h"
#include "data/script_variables.h"
#include "populate_fixture.h"
#include "support/battle_screen_double.h"

namespace unit_entry_test {

using namespace populate_fixture;
using plovik::battle::entry_t;
using plovik::battle::grid_distance;
using test_support::battle_screen_double_t;

// Marks a value the caller leaves open: a level, one coordinate of a cell, or the second figure of
// a kind 41 row. Each coordinate is judged alone, so {kUnset, 7} still fixes the second one.
constexpr int32_t kUnset = INT32_MIN;

// Races of this file.
constexpr int32_t kSubstituted = 0x01000701;  // +73 bit 0x02, kind 49 -> kEnemy
constexpr int32_t kNoFlag = 0x01000702;       // kind 49 -> kEnemy, +73 clear
constexpr int32_t kSecondRow = 0x01000703;    // +73 bit 0x02, kind 49 -> missing, then -> kBigEnemy
constexpr int32_t kLoop = 0x01000704;         // +73 bit 0x02, kind 49 -> itself
constexpr int32_t kPreloader = 0x01000705;    // kind 41: (0x0100F001, unset), (0x0100F002, 0x0100F003)
constexpr int32_t kSpeaker = 0x01000706;      // +70 bit 0x20: speaks when it enters as the player
constexpr int32_t kStrong = 0x01000707;       // kind 1, maximum HP 100 (kPlayerRace has 50)
constexpr int32_t kMissing = 0x01999999;
// The first four fill the party tests. The fifth is never put among the active valets, so it stays
// available as a valet that has yet to enter.
constexpr int32_t kValets[] = {0x01000801, 0x01000802, 0x01000803, 0x01000804, 0x01000805};

// Builds one btPassive row. A race may own several rows, and their order in the table counts. Rows
// of kind 49 use only `first`, the substitute; rows of kind 41 use both `first` and `second` as
// figures.
inline record_t passive(int32_t id, int32_t kind, int32_t first, int32_t second = 0) {
  using L = data::passive_layout;
  record_t r(L{}, id);
  r.set(L::kind, kind).set(L::target, first).set(L::value, second, 0);
  return r;
}

// Fills two threshold pairs of the record: index 0 for ordinary enemies and index 6 for bosses.
// Both get the same threshold here, so difficulty(1, 20, 2, 5) adds 2 or 5 to a level depending on
// the boss flag alone.
inline record_t difficulty(int32_t id, int16_t threshold, int16_t ordinary, int16_t boss) {
  using L = data::difficulty_layout;
  record_t r(L{}, id);
  r.set(L::threshold, threshold, 0).set(L::threshold_value, ordinary, 0);
  r.set(L::threshold, threshold, 6).set(L::threshold_value, boss, 6);
  return r;
}

// Gives each test the tables, the configuration and a fresh battle with a recording screen, but no
// floor. Tests that need rooms build them, and must build them again after calling remake().
class UnitEntryTest : public PopulateTest {
 protected:
  // The order matters: the base fixture comes first, then the tables and the configuration, and
  // the battle last, because remake() looks up difficulty record 1 in the table written here.
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    std::vector<record_t> units;
    for (int32_t kind : unit_fixture::kUnitKinds) units.push_back(unit_fixture::unit_row(kind));
    record_t no_item = unit_fixture::unit_row(1);
    no_item.set(data::unit_layout::id, enemy_fixture::kNoItemRace)
        .set(data::unit_layout::flags, uint8_t{0x80}, 2);
    units.push_back(no_item);
    for (const record_t& row : place_rows()) units.push_back(row);
    units.push_back(place_row(kSubstituted, 1, 1, 0, 0, 0x02));
    units.push_back(place_row(kNoFlag, 1));
    units.push_back(place_row(kSecondRow, 1, 1, 0, 0, 0x02));
    units.push_back(place_row(kLoop, 1, 1, 0, 0, 0x02));
    units.push_back(place_row(kPreloader, 1));
    units.push_back(place_row(kSpeaker, 1, 1, 0x20));
    record_t strong = place_row(kStrong, 1);
    strong.set(data::unit_layout::base, 100.0f, 0);
    units.push_back(strong);
    for (int32_t valet : kValets) units.push_back(place_row(valet, 1));
    file("btUnit", fld0(units));
    // The two kSecondRow rows must stay in this order. The one naming a missing record has to come
    // first, or the search would find kBigEnemy at once and the skipping of bad rows would go
    // untested.
    file("btPassive", fld0(std::vector<record_t>{
                          passive(kSubstituted, 49, kEnemy),
                          passive(kNoFlag, 49, kEnemy),
                          passive(kSecondRow, 49, kMissing),
                          passive(kSecondRow, 49, kBigEnemy),
                          passive(kLoop, 49, kLoop),
                          passive(kPreloader, 41, 0x0100F001, kUnset),
                          passive(kPreloader, 41, 0x0100F002, 0x0100F003),
                      }));
    file("btDifficulty", fld0(std::vector<record_t>{difficulty(1, 20, 2, 5)}));
    // Configuration 95 is the level bonus of mutants in these tests: a mutant asked for at level 4
    // enters at 4 + 3 = 7.
    set_config({{95, 3}});
    // Fixed variables give each battle the same seeds, so two battles made this way can be
    // compared with each other.
    remake({11, 22, 33, 44, 55, 66});
  }
  // The battle goes first, while the variables and the status it may use still exist; the base
  // fixture is torn down last. After mode_.reset() the screen is gone too, so screen_ must not be
  // used.
  void TearDown() override {
    mode_.reset();
    data::reset_variables();
    data::set_status(nullptr);
    PopulateTest::TearDown();
  }

  // A new battle over the tables, with the recording screen and floor level 10.
  void remake(const int32_t (&variables)[6]) {
    // Replaces the whole battle, so everything set on the old one is lost. The difficulty, the
    // floor level and the screen are therefore applied again below on every call.
    remake_mode(variables);
    mode_->difficulty = data::find_difficulty_record(1);
    mode_->floor->level = 10;
    // The battle owns the screen through mode_->screen; screen_ is only a second pointer for
    // reading the records. Another remake() makes copies of the old pointer, and nodes taken from
    // it, stale.
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
  }

  // Adds an enemy facing 4 with its figure shown. Mind the argument order: this helper takes the
  // level before the level mode, while add_unit takes the mode first.
  entry_t enemy(int32_t race, grid_point_t at, bool boss = false, bool mutant = false,
                const plovik::battle::system_t::implement_t::after_t& after = {}, int32_t level = 4,
                int32_t level_mode = 0) {
    return mode_->add_unit(record(race), at, 4, level_mode, level, boss, mutant, false, after, 0);
  }
  // The cast is unchecked. Assert that the entry was made before calling this, since an empty
  // entry has no object to refer to.
  static unit::unit_t& as_unit(const entry_t& entry) { return static_cast<unit::unit_t&>(*entry.object); }

  std::vector<std::string> names() const { return screen_->names(); }
  // The names from the first record of `first` on.
  std::vector<std::string> names_from(const std::string& first) const {
    // The list is kept in a local so that both iterators below belong to the same vector. If
    // `first` was never recorded, the result is empty and the comparison in the test fails
    // cleanly.
    std::vector<std::string> all = names();
    auto it = std::find(all.begin(), all.end(), first);
    return std::vector<std::string>(it, all.end());
  }
  // Holds one string for each recorded call, so comparing it with a one-element vector also proves
  // that the command was given exactly once.
  std::vector<std::string> arguments_of(const std::string& name) const { return screen_->calls(name); }

  // Not owned; valid until the next remake() or the reset in TearDown().
  battle_screen_double_t* screen_ = nullptr;
};

// ---- Enemies ----

TEST_F(UnitEntryTest, TypeWordsAndLevelsOfEnemies) {
  ASSERT_TRUE(build_rectangle());
  // Floor level 10; the difficulty adds 2 (ordinary) or 5 (boss) up to level 20; configuration 95 is 3.
  struct case_t {
    bool boss, mutant;
    // Mode 1 adds the difficulty's offset, mode 0 does not. An unset level starts from the floor's
    // 10, so the boss mutant in mode 1 gets 10 + 5 + 3 = 18, while in mode 0 a given 4 becomes
    // only 4 + 3 = 7.
    int32_t level_mode, level;
    // A boss that is also a mutant carries both marks, 0x0200 | 0x0C00 = 0x0E00. The ordinary
    // 0x0100 appears only when neither flag is set.
    uint32_t type;
    int32_t expected;
  } const cases[] = {
      {false, false, 0, 4, 0x0100, 4},
      {false, false, 0, kUnset, 0x0100, 10},
      {false, false, 1, kUnset, 0x0100, 12},
      {false, false, 1, 4, 0x0100, 6},  // the floor's level picks the offset
      {true, false, 1, 4, 0x0200, 9},
      {false, true, 0, 4, 0x0C00, 7},
      {true, true, 1, kUnset, 0x0E00, 18},
      {true, true, 0, 4, 0x0E00, 7},
  };
  // Each case moves one cell on, so the units of earlier cases, which stay on the floor, are not
  // in the way.
  int32_t x = 2;
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "boss " << c.boss << " mutant " << c.mutant << " mode " << c.level_mode
                                    << " level " << c.level);
    const entry_t made = enemy(kEnemy, {x++, 3}, c.boss, c.mutant, {}, c.level, c.level_mode);
    ASSERT_TRUE(made);
    auto& unit = as_unit(made);
    EXPECT_EQ(unit.type, c.type);
    EXPECT_EQ(unit.level(), c.expected);
    EXPECT_EQ(mode_->units.at(unit.id()).get(), &unit);
  }
  EXPECT_EQ(mode_->units_added, std::size(cases));
}

TEST_F(UnitEntryTest, UnitsAddedSkipsZeroAndTheIdsComeFromTheSharedCounter) {
  ASSERT_TRUE(build_rectangle());
  // One more step would bring the count to 0, which is passed over, so the first unit leaves it at
  // 1.
  mode_->units_added = 0xFFFFFFFFu;
  *mode_->object_counter = 0x01FFFFFF;
  const entry_t first = enemy(kEnemy, {3, 3});
  EXPECT_EQ(mode_->units_added, 1u);
  // Only the low 24 bits of the counter enter the id, below the prefix 0x20: 0x01FFFFFF gives
  // 0x20FFFFFF. The next value, 0x02000000, has none of those bits set and gives 0x20000000.
  EXPECT_EQ(first.object->id(), 0x20FFFFFFu);
  const entry_t second = enemy(kEnemy, {4, 3});
  EXPECT_EQ(second.object->id(), 0x20000000u) << "the counter's low 24 bits wrap";
  EXPECT_EQ(mode_->units_added, 2u);
}

TEST_F(UnitEntryTest, MutantsOfARecordWithASubstituteAreTheSubstitute) {
  ASSERT_TRUE(build_rectangle());
  struct case_t {
    int32_t race;
    bool mutant;
    int32_t made;
  } const cases[] = {
      {kSubstituted, true, kEnemy}, {kSubstituted, false, kSubstituted},
      {kNoFlag, true, kNoFlag},     {kSecondRow, true, kBigEnemy},  // a row naming no record is passed over
      {kLoop, true, kLoop},  // a substitute naming itself ends the search
  };
  int32_t x = 2;
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.race << " mutant " << c.mutant);
    const entry_t made = enemy(c.race, {x, 3}, false, c.mutant);
    // Steps of two leave room for kBigEnemy, which covers 2 x 2 cells and would otherwise overlap
    // the next case's unit.
    x += 2;
    ASSERT_TRUE(made);
    // The substitute is the race the unit starts with, not one it changes into later, so the
    // initial race already names it.
    EXPECT_EQ(made.object->initial_race_id(), c.made);
    // The mutant mark stays in the type word whether or not a substitute was found: kNoFlag and
    // kLoop keep their own race and are still 0x0C00.
    EXPECT_EQ(as_unit(made).type, c.mutant ? 0x0C00u : 0x0100u);
  }
  // A substitute takes the place of the asked race; it does not enter beside it.
  EXPECT_EQ(mode_->units.size(), std::size(cases));
}

// The battle's words rotated by the cell, as the entry derives an enemy's seeds.
unit::seed_words_t expected_seeds(uint32_t id, const std::array<uint32_t, 4>& words, int32_t x, int32_t y) {
  // Masking with 31 keeps the rotation within a 32-bit word, so a coordinate of 37 turns a word by
  // 5. The unsigned casts below keep the sum and the exclusive or free of signed arithmetic.
  const auto r = [](uint32_t w, uint32_t by) { return std::rotl(w, static_cast<int>(by & 31u)); };
  const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  // Each word is turned by a different mix of the coordinates. For cell (3, 5) the amounts are 3 ^
  // 5 = 6, then 3, 5 and 3 + 5 = 8; for (0, 0) the words stay as they are.
  return unit::derive_seeds(id,
                            {r(words[0], ux ^ uy), r(words[1], ux), r(words[2], uy), r(words[3], ux + uy)});
}

TEST_F(UnitEntryTest, EnemySeedsFollowTheBattleSeedsTheCellAndTheId) {
  // The cells include the origin, where nothing is rotated, and an x above 31, where the rotation
  // amount wraps. No floor is built, so they need not lie in a room.
  const grid_point_t cells[] = {{0, 0}, {3, 5}, {6, 2}, {10, 10}, {37, 1}};
  std::set<std::pair<uint32_t, uint32_t>> distinct;
  for (const grid_point_t cell : cells) {
    unit::seed_words_t seen[2];
    for (unit::seed_words_t& out : seen) {
      // Both rounds start from a new battle with the same variables, and the shared counter is set
      // back to 40. Without that the second enemy would get another id, and with it other seeds.
      remake({11, 22, 33, 44, 55, 66});
      *mode_->object_counter = 40;
      const auto& s = mode_->seeds;
      // The battle's words are copied before the enemy enters, so the expectation rests on the
      // state the entry started from.
      const std::array<uint32_t, 4> words{s.x, s.y, s.z, s.w};
      const entry_t made = enemy(kEnemy, cell);
      ASSERT_TRUE(made);
      out = as_unit(made).seed_words();
      EXPECT_EQ(out, expected_seeds(made.object->id(), words, cell.x, cell.y)) << cell.x << " " << cell.y;
    }
    EXPECT_EQ(seen[0], seen[1]) << "the same battle seeds, cell and id give the same seeds";
    distinct.insert({seen[0].low, seen[0].high});
  }
  // The cell alone must be enough to tell enemies apart: battle seeds and id are equal in all
  // rounds, yet the five cells have to give five different pairs.
  EXPECT_EQ(distinct.size(), std::size(cells));
}

TEST_F(UnitEntryTest, DoorShyEnemiesDropTheFlaggedCellsAndKind41FiguresArePreloaded) {
  ASSERT_TRUE(build_rectangle());
  // An empty list is enough, because the test only looks at whether the cache still exists, not at
  // what it holds.
  mode_->flagged_cells = std::make_unique<std::vector<int32_t>>();
  enemy(kEnemy, {3, 3});
  EXPECT_NE(mode_->flagged_cells, nullptr) << "an ordinary race keeps the cache";
  enemy(kDoorShy, {4, 4});
  EXPECT_EQ(mode_->flagged_cells, nullptr);

  screen_->records.clear();
  enemy(kPreloader, {6, 6});
  // The first row yields one figure because its second value is unset; the next row yields two.
  // The three calls follow the order of the rows and, within a row, first before second.
  EXPECT_EQ(arguments_of("preload_figure"),
            (std::vector<std::string>{std::to_string(0x0100F001), std::to_string(0x0100F002),
                                      std::to_string(0x0100F003)}));
}

// ---- Screen commands of an entry ----

TEST_F(UnitEntryTest, EnemyFiguresGoOnTheQueueTheIntroAndTheAfterNodeSay) {
  ASSERT_TRUE(build_rectangle());
  struct case_t {
    bool intro_held;
    bool after;
    bool no_figure;
    // The expected queue of the figure. A held intro wins over an after node, so only the case
    // with an after node and no hold expects 'b'. The last case makes no figure, and its 0 is
    // never read.
    char queue;
  } const cases[] = {
      {true, false, false, 'a'}, {true, true, false, 'a'}, {false, false, false, 'a'},
      {false, true, false, 'b'}, {false, true, true, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "intro " << c.intro_held << " after " << c.after << " no figure "
                                    << c.no_figure);
    remake({11, 22, 33, 44, 55, 66});
    ASSERT_TRUE(build_rectangle());
    if (!c.intro_held) mode_->intro_hold.reset();
    // The node is made before the records are cleared, so the wait itself does not show up among
    // the commands of the entry.
    const auto after = screen_->wait_time(1.0);
    screen_->records.clear();
    const entry_t made = mode_->add_unit(record(kEnemy), {4, 4}, 4, 0, 3, false, false, c.no_figure,
                                         c.after ? after : nullptr, 1);
    ASSERT_TRUE(made);
    screen_->finish_all();
    // Without a figure the entry has no node and sends nothing to the screen, even though an after
    // node was given. The unit itself is still made.
    if (c.no_figure) {
      EXPECT_EQ(made.node, nullptr);
      EXPECT_TRUE(screen_->records.empty());
      continue;
    }
    ASSERT_NE(made.node, nullptr);
    const auto* figure = screen_->find("make_actor");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->queue, c.queue);
    const std::string id = std::to_string(made.object->id());
    // Hiding depends on the after node alone, not on the intro: the actor is hidden until then and
    // afterwards watched from, also in the case where the intro is held.
    if (c.after) {
      EXPECT_EQ(arguments_of("hide_actor"), (std::vector<std::string>{id + ", live, true, true, -1"}));
      EXPECT_EQ(names_from("hide_actor"), (std::vector<std::string>{"hide_actor", "watch_from_actor"}));
    } else {
      EXPECT_EQ(screen_->find("hide_actor"), nullptr);
    }
  }
}

// ---- The player ----

TEST_F(UnitEntryTest, ANewPlayerKeepsTheOldShownHpAsAnUpperBoundButNeverLessThanOne) {
  ASSERT_TRUE(build_rectangle());
  struct case_t {
    int32_t old_race;  // 0: no player before
    double stored;
    int32_t new_race;
    // The stored HP is limited to the range from 1 to the new maximum: 80 entering with a maximum
    // of 50 gives 50, 40 entering with a maximum of 100 stays 40, and 0 becomes 1.
    double expected;
  } const cases[] = {
      {kPlayerRace, 40.0, kStrong, 40.0}, {kPlayerRace, 50.0, kStrong, 50.0},  // never the new maximum
      {kStrong, 80.0, kPlayerRace, 50.0}, {kStrong, 0.0, kPlayerRace, 1.0},    // dead: 1
      {0, 30.0, kStrong, 30.0},           {0, 500.0, kPlayerRace, 50.0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.old_race << " " << c.new_race << std::dec << " hp "
                                    << c.stored);
    remake({11, 22, 33, 44, 55, 66});
    ASSERT_TRUE(build_rectangle());
    // The status outlives the battle, so it is cleared here; otherwise the HP stored by one case
    // could reach the next.
    data::set_status(nullptr);
    // Holding the old player here keeps the object alive after the battle drops it, so its id can
    // still be read for the checks below.
    std::shared_ptr<unit::object_t> old;
    if (c.old_race != 0) {
      old = mode_->add_player(c.old_race, {5, 5}, 2, true).object;
      ASSERT_NE(old, nullptr);
    }
    // The player's HP lives in the game state, whichever unit stores it.
    unit::set_player_hp(*make(kEnemy), c.stored);
    const entry_t made = mode_->add_player(c.new_race, {6, 6}, 2, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(as_unit(made).hp(), c.expected);
    EXPECT_EQ(mode_->player(), made.object);
    // Exactly one player may be left in the map, whether or not there was one before. Empty slots
    // are skipped.
    size_t players = 0;
    for (const auto& [id, unit] : mode_->units) players += unit && unit->is_player();
    EXPECT_EQ(players, 1u);
    if (old) {
      EXPECT_FALSE(mode_->units.contains(old->id()));
      EXPECT_EQ(arguments_of("erase_actor"), std::vector<std::string>{std::to_string(old->id())});
    }
    EXPECT_EQ(data::get_ivalue(data::kActivePlayer), c.new_race);
  }
}

TEST_F(UnitEntryTest, PlayerEntryCommandsInOrder) {
  ASSERT_TRUE(build_rectangle());
  const entry_t first = mode_->add_player(kPlayerRace, {5, 5}, 2, true);
  ASSERT_TRUE(first);
  // Drops the commands of the first entry, so what follows belongs to the replacement alone.
  screen_->records.clear();
  const entry_t loud = mode_->add_player(kSpeaker, {5, 5}, 2, false);
  ASSERT_TRUE(loud);
  const std::string id = std::to_string(loud.object->id());
  // The old actor is erased only after the new one has become the player's, and the gauges come
  // last. Commands before set_player_actor are not compared.
  EXPECT_EQ(names_from("set_player_actor"),
            (std::vector<std::string>{"set_player_actor", "set_pc_race", "voice", "erase_actor",
                                      "change_pc_hp", "change_tp"}));
  EXPECT_EQ(arguments_of("set_player_actor"), std::vector<std::string>{id});
  EXPECT_EQ(arguments_of("set_pc_race"), std::vector<std::string>{std::to_string(kSpeaker)});
  EXPECT_EQ(arguments_of("erase_actor"), std::vector<std::string>{std::to_string(first.object->id())});
  // The gauge: maximum 50, the HP clamped to it; TP against configuration 3 (absent: 1).
  EXPECT_EQ(arguments_of("change_pc_hp"), std::vector<std::string>{"{true 50}, 50"});

  screen_->records.clear();
  ASSERT_TRUE(mode_->add_player(kSpeaker, {5, 5}, 2, true));
  EXPECT_EQ(screen_->find("voice"), nullptr) << "a quiet entry does not speak";
}

TEST_F(UnitEntryTest, AHeldGrappleMovesToTheNewPlayer) {
  ASSERT_TRUE(build_rectangle());
  const entry_t first = mode_->add_player(kPlayerRace, {5, 5}, 2, true);
  auto& old = as_unit(first);
  const auto held = put_unit(kEnemy, {6, 5});
  // The holder owns the grapple; the held unit only keeps a weak reference to it. Both sides must
  // be set, and the ids must match the objects, for the pair to count as linked.
  auto grapple = std::make_shared<unit::hug_t>();
  grapple->holder_id = old.id();
  grapple->held_id = held->id();
  grapple->holder = std::static_pointer_cast<unit::unit_t>(first.object);
  grapple->held = held;
  old.hug = grapple;
  held->hugged_by = grapple;
  screen_->records.clear();

  const entry_t next = mode_->add_player(kStrong, {5, 5}, 2, true);
  ASSERT_TRUE(next);
  auto& now = as_unit(next);
  ASSERT_NE(now.hug, nullptr);
  EXPECT_EQ(now.hug->holder_id, now.id());
  EXPECT_EQ(now.hug->held_id, held->id());
  // The held enemy's back reference has to lead to the very object the new player owns. If it
  // still named the old grapple, it would expire once the old player is gone.
  EXPECT_EQ(held->hugged_by.lock(), now.hug);
  EXPECT_EQ(arguments_of("rehug"),
            std::vector<std::string>{std::to_string(now.id()) + ", " + std::to_string(held->id())});
  EXPECT_EQ(screen_->find("end_hug"), nullptr);

  // A player held by an enemy: the new one is free, the enemy's pose ends.
  const auto holder = put_unit(kEnemy, {4, 5});
  // This time the enemy owns the hold and the player is the held side. The player's own grapple is
  // dropped below first, so that only this hold is left to be dealt with.
  auto hold = std::make_shared<unit::hug_t>();
  hold->holder_id = holder->id();
  hold->held_id = now.id();
  holder->hug = hold;
  now.hug.reset();
  now.hugged_by = hold;
  screen_->records.clear();
  const entry_t freed = mode_->add_player(kPlayerRace, {5, 5}, 2, true);
  ASSERT_TRUE(freed);
  EXPECT_EQ(as_unit(freed).hug, nullptr);
  EXPECT_EQ(arguments_of("end_hug"), std::vector<std::string>{std::to_string(holder->id())});
}

// ---- Valets and the party ----

TEST_F(UnitEntryTest, APartyOfThreeAndOneMoreActiveValetStandEachNextToTheOneBefore) {
  ASSERT_TRUE(build_rectangle());
  const int32_t a = kValets[0], b = kValets[1], c = kValets[2], d = kValets[3];
  // The party list sets the placing order, and the active valets missing from it follow. With the
  // party c, a, b and the active valets a, b, c, d, the order is c, a, b, d.
  data::party_for_write() = {c, a, b};
  data::active_valets().for_write() = {a, b, c, d};
  const auto party = mode_->place_party(kPlayerRace, {6, 6}, 2);
  ASSERT_TRUE(party.player);
  ASSERT_EQ(party.valets.size(), 4u);

  const auto& leader = as_unit(party.player);
  // Starts as the leader's area and moves on to each valet in turn, so every distance is measured
  // along the chain and not from the leader.
  area_t before = leader.area();
  const int32_t order[] = {c, a, b, d};
  for (size_t n = 0; n < std::size(order); ++n) {
    SCOPED_TRACE(testing::Message() << "valet " << n);
    const entry_t& entry = party.valets.at(order[n]);
    ASSERT_TRUE(entry);
    auto& valet = static_cast<unit::valet_unit_t&>(*entry.object);
    EXPECT_EQ(valet.valet_id, order[n]);
    EXPECT_EQ(grid_distance(before, valet.area()), 1) << "next to the one placed before";
    EXPECT_EQ(valet.dir, leader.dir);
    EXPECT_EQ(valet.order, n) << "turn order in placing order";
    EXPECT_EQ(mode_->valets_by_race.at(order[n]).lock().get(), &valet);
    EXPECT_TRUE(mode_->units.contains(valet.id()));
    EXPECT_NE(entry.node, nullptr);
    before = valet.area();
  }
  EXPECT_EQ(mode_->valet_order.size(), 4u);
  // The step state is the index of the leader's cell; placing the valets afterwards does not
  // change it.
  EXPECT_EQ(mode_->step_state, index_of({6, 6}));

  // Already on the floor: not entered again.
  EXPECT_FALSE(mode_->valet_to_enter(a));
  EXPECT_FALSE(mode_->place_valet(a, false, {}, nullptr, {}));
  // The fifth valet is not among the active ones and is still accepted: what counts here is that
  // it has a record, is not yet on the floor and has a player to join.
  const auto entering = mode_->valet_to_enter(kValets[4]);
  ASSERT_TRUE(entering);
  EXPECT_EQ(entering->record.id(), kValets[4]);
  EXPECT_EQ(entering->player, party.player.object);
}

TEST_F(UnitEntryTest, AValetWithoutAFreeCellStaysOffTheFloor) {
  // The player takes the only cell. The valet then fails without a trace in the units or the turn
  // order, and the placement of the player still succeeds.
  ASSERT_TRUE(build_rectangle(1, 1));
  data::active_valets().for_write() = {kValets[0]};
  const auto party = mode_->place_party(kPlayerRace, {2, 2}, 4);
  ASSERT_TRUE(party.player);
  EXPECT_TRUE(party.valets.empty());
  EXPECT_EQ(mode_->units.size(), 1u);
  EXPECT_TRUE(mode_->valet_order.empty());
}

TEST_F(UnitEntryTest, PlaceValetCommandsWaitForThePanelAndHideUntilTheAfterNode) {
  ASSERT_TRUE(build_rectangle());
  // As with enemies, the hold is released so that the entry is not treated as part of the intro.
  mode_->intro_hold.reset();
  ASSERT_TRUE(mode_->add_player(kPlayerRace, {6, 6}, 0, true));
  const auto panel = screen_->wait_time(1.0);
  const auto after = screen_->wait_time(2.0);
  screen_->records.clear();
  const entry_t valet = mode_->place_valet(kValets[0], true, after, nullptr, panel);
  ASSERT_TRUE(valet);
  // Behind a player facing north: the spiral turns from the south, and the
  // nearest free cell to the player among the first ring wins.
  EXPECT_EQ(grid_distance(as_unit(valet).area(), {6, 6, 7, 7}), 1);
  // The panel and the HP follow the wait for the panel node, and the actor is hidden before it is
  // watched from. Commands ahead of the wait are not compared.
  EXPECT_EQ(names_from("wait_watch"),
            (std::vector<std::string>{"wait_watch", "set_valet_panel", "change_valet_hp", "hide_actor",
                                      "watch_from_actor"}));
  const std::string id = std::to_string(valet.object->id());
  EXPECT_EQ(arguments_of("set_valet_panel"),
            std::vector<std::string>{id + ", " + std::to_string(kValets[0]) + ", 0"});
  EXPECT_EQ(arguments_of("hide_actor"), std::vector<std::string>{id + ", live, true, false, -1"});
}

TEST_F(UnitEntryTest, AnUnsetPositionTakesTheCentreOfTheRoomOfRlocatesNextValue) {
  ASSERT_TRUE(build_three_rooms());
  struct case_t {
    grid_point_t asked;
    int32_t facing, expected_facing;
  } const cases[] = {
      {{kUnset, kUnset}, -1, 4},
      {{kUnset, 7}, 2, 2},
      {{9, kUnset}, 6, 6},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked.x << " " << c.asked.y);
    // The floor is kept between cases, so the units and the reference to the player are both
    // cleared; otherwise the next placement would replace a player instead of making the first
    // one.
    mode_->units.clear();
    mode_->player_ref.reset();
    const uint64_t before = mode_->rlocate.state();
    // A copy of the generator, so drawing from it tells the next value without moving the battle's
    // own state, which is compared again at the end.
    plovik::Xorshift::xorshift_t<64> peek = mode_->rlocate;
    const uint32_t room = peek.next() % floor().room_count;
    const stratum::grid_rect_t r = grid().room_rect(static_cast<int32_t>(room));
    // Each axis is filled in separately: a given coordinate is kept and only the unset one takes
    // the room's middle. The half is rounded down, so bounds of 2 and 9 would give 2 + 7 / 2 = 5.
    const grid_point_t expected{c.asked.x != kUnset ? c.asked.x : r.x0 + (r.x1 - r.x0) / 2,
                                c.asked.y != kUnset ? c.asked.y : r.y0 + (r.y1 - r.y0) / 2};

    const auto party = mode_->place_party(kPlayerRace, c.asked, c.facing);
    ASSERT_TRUE(party.player);
    const auto& player = as_unit(party.player);
    EXPECT_EQ((grid_point_t{player.cells.x0, player.cells.y0}), expected);
    EXPECT_EQ(player.dir, c.expected_facing);
    EXPECT_EQ(mode_->rlocate.state(), before) << "rlocate is looked at, not advanced";
    EXPECT_EQ(mode_->step_state, index_of(expected));
  }
}

TEST_F(UnitEntryTest, NothingIsMadeForAnUnknownRaceOrWithoutAPlayer) {
  ASSERT_TRUE(build_rectangle());
  data::active_valets().for_write() = {kValets[0]};
  EXPECT_FALSE(mode_->add_player(kMissing, {5, 5}, 2, false));
  EXPECT_FALSE(mode_->place_valet(kValets[0], false, {}, nullptr, {})) << "no player to stand beside";
  EXPECT_FALSE(mode_->valet_to_enter(kValets[0]));
  const auto party = mode_->place_party(kMissing, {5, 5}, 2);
  EXPECT_FALSE(party.player);
  EXPECT_TRUE(party.valets.empty());
  EXPECT_FALSE(mode_->add_unit(record(kMissing), {5, 5}, 4, 0, 1, false, false, false, {}, 0));
  EXPECT_TRUE(mode_->units.empty());
  // Every refusal comes before the first screen command, so a failed entry leaves neither units
  // nor records behind.
  EXPECT_TRUE(screen_->records.empty());
  // -1 means that no leader's cell has been set.
  EXPECT_EQ(mode_->step_state, -1);
  EXPECT_TRUE(mode_->cockpit_pending) << "no player, no cockpit refresh";
}

TEST_F(UnitEntryTest, TheFirstPlacementRefreshesTheCockpitOnce) {
  ASSERT_TRUE(build_rectangle());
  ASSERT_TRUE(mode_->cockpit_pending);
  const auto first = mode_->place_party(kPlayerRace, {5, 5}, 2);
  // The second placement replaces the player, but the pending mark was cleared by the first, so
  // the cockpit is not set up again.
  const auto second = mode_->place_party(kPlayerRace, {6, 6}, 2);
  ASSERT_TRUE(first.player);
  ASSERT_TRUE(second.player);
  size_t setups = 0;
  for (const auto& r : screen_->records) setups += r.name == "setup_cockpit";
  EXPECT_EQ(setups, 1u);
  const auto* setup = screen_->find("setup_cockpit");
  ASSERT_NE(setup, nullptr);
  // rfind with position 0 can match only at the very start, so this checks the leading race and
  // leaves the other arguments open.
  EXPECT_EQ(setup->arguments.rfind(std::to_string(kPlayerRace) + ", ", 0), 0u) << setup->arguments;
  EXPECT_FALSE(mode_->cockpit_pending);
}

// ---- The face operations ----

TEST_F(UnitEntryTest, PlayerPlaceAndTheOppositeDirection) {
  ASSERT_TRUE(build_rectangle());
  EXPECT_FALSE(mode_->player_place());
  EXPECT_EQ(mode_->get_opposite_dir(3, 3, kEnemy), 4) << "without a player";
  ASSERT_TRUE(mode_->add_player(kPlayerRace, {6, 6}, 3, true));
  const auto place = mode_->player_place();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 6);
  EXPECT_EQ(place->z, 6);
  EXPECT_EQ(place->direction, 3);
  struct case_t {
    // The facing points from the given cell toward the player at (6, 6): 0 toward smaller z, 4
    // toward larger z, 6 toward smaller x, 3 toward larger x and z. Standing on the player's cell
    // or leaving a coordinate unset gives -1, and an unknown race counts as a single cell.
    int32_t x, z, race, facing;
  } const cases[] = {
      {6, 3, kEnemy, 4},   {9, 6, kEnemy, 6},       {3, 3, kEnemy, 3}, {6, 9, kEnemy, 0},
      {6, 6, kEnemy, -1},  {5, 5, kBigEnemy, 3},  // the 2 x 2 area's centre is (5.5, 5.5)
      {6, 3, kMissing, 4}, {kUnset, 3, kEnemy, -1},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(mode_->get_opposite_dir(c.x, c.z, c.race), c.facing)
        << c.x << " " << c.z << " " << std::hex << c.race;
}

TEST_F(UnitEntryTest, SetPlayerPlacesTheParty) {
  ASSERT_TRUE(build_rectangle());
  data::active_valets().for_write() = {kValets[0]};
  EXPECT_FALSE(mode_->set_player(kMissing, 5, 5, 2));
  // A facing of -1 is replaced by 4, as the direction check below shows. Other values are kept,
  // even those outside 0 to 7.
  EXPECT_TRUE(mode_->set_player(kPlayerRace, 5, 5, -1));
  const auto place = mode_->player_place();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->x, 5);
  EXPECT_EQ(place->direction, 4);
  EXPECT_EQ(mode_->valets_by_race.size(), 1u);

  // Any facing a script hands over still turns the valets' spiral.
  remake({11, 22, 33, 44, 55, 66});
  ASSERT_TRUE(build_rectangle());
  // The player keeps the value unchanged, so anything that computes with the direction must reduce
  // it first and must not add to it as it stands.
  EXPECT_TRUE(mode_->set_player(kPlayerRace, 5, 5, INT32_MAX));
  EXPECT_EQ(mode_->player_place()->direction, INT32_MAX);
  EXPECT_EQ(mode_->valets_by_race.size(), 1u);
}

TEST_F(UnitEntryTest, ScriptAddedUnitsTakeTheirMarkersAndLevel) {
  ASSERT_TRUE(build_rectangle());
  struct case_t {
    // Bit 1 makes a boss and bit 2 a mutant, so 3 is both. An odd kind or an unknown race is
    // refused whatever the markers say.
    int32_t race, markers;
    bool added;
    uint32_t type;
  } const cases[] = {
      {kEnemy, 0, true, 0x0100}, {kEnemy, 1, true, 0x0200}, {kEnemy, 2, true, 0x0C00},
      {kEnemy, 3, true, 0x0E00}, {kOddKind, 0, false, 0},   {kMissing, 0, false, 0},
  };
  int32_t x = 2;
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.race << " markers " << c.markers);
    const size_t before = mode_->units.size();
    EXPECT_EQ(mode_->add_any_unit(c.race, x, 4, 2, 7, c.markers), c.added);
    ASSERT_EQ(mode_->units.size(), before + (c.added ? 1 : 0));
    if (c.added) {
      // add_any_unit returns only whether it worked, so the unit is looked up by its cell. This
      // relies on each case using its own x.
      auto it = std::find_if(mode_->units.begin(), mode_->units.end(), [&](const auto& e) {
        return e.second->cells.x0 == x && e.second->cells.y0 == 4;
      });
      ASSERT_NE(it, mode_->units.end());
      EXPECT_EQ(it->second->type, c.type);
      EXPECT_EQ(it->second->dir, 2);
      // Only the mutant bit raises the level, 7 + 3 = 10. A boss stays at 7, so the difficulty's
      // offset is not applied to units added this way.
      EXPECT_EQ(it->second->level(), 7 + ((c.markers & 2) ? 3 : 0));
    }
    ++x;
  }
  EXPECT_TRUE(mode_->lowers.empty());
}

TEST_F(UnitEntryTest, ScriptAddedTrapsAndZonesBecomeFloorObjectsAndItemsAreRefused) {
  ASSERT_TRUE(build_rectangle());
  EXPECT_TRUE(mode_->add_any_unit(kTrap, 4, 4, 2, 5, 0));
  const auto traps = mode_->lowers.objects_at(index_of({4, 4}));
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_EQ(traps[0]->race_id(), kTrap);
  // The cast checks the kind of floor object as well: anything other than a trap gives null.
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(traps[0].get());
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->no, 5) << "the script's value is the trap's code";
  EXPECT_TRUE(mode_->add_any_unit(kZone4, 6, 4, 2, 0, 0));
  EXPECT_EQ(mode_->lowers.objects_at(index_of({6, 4})).size(), 1u);
  EXPECT_FALSE(mode_->add_any_unit(item_race(6), 8, 4, 2, 0, 0)) << "items are not added this way";
  EXPECT_EQ(mode_->lowers.size(), 2u);
  EXPECT_TRUE(mode_->units.empty());
  // The script's whole flags are the trap's visibility: negative shows a
  // trap whose record allows it, positive hides it.
  const struct {
    // The flags are read by their sign here and not as the boss and mutant bits: -1 shows the trap
    // and 1 hides it, although both values have the boss bit set.
    int32_t x, flags;
    bool shown;
  } visibility[] = {{5, -1, true}, {7, 1, false}};
  for (const auto& c : visibility) {
    ASSERT_TRUE(mode_->add_any_unit(kVisibleTrap, c.x, 4, 2, 0, c.flags)) << c.flags;
    const auto objects = mode_->lowers.objects_at(index_of({c.x, 4}));
    ASSERT_EQ(objects.size(), 1u) << c.flags;
    const auto* made = dynamic_cast<const unit::ltrap_t*>(objects[0].get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ext, c.shown) << c.flags;
  }
}

TEST_F(UnitEntryTest, AnUnsetCellFindsAFreeOneInARoom) {
  ASSERT_TRUE(build_rectangle());
  ASSERT_TRUE(mode_->add_player(kPlayerRace, {6, 6}, 0, true));
  // Both coordinates are open, and 8 lies just past the last direction, so the cell and the facing
  // both have to be chosen by the battle.
  EXPECT_TRUE(mode_->add_any_unit(kEnemy, kUnset, kUnset, 8, 3, 0));
  ASSERT_EQ(mode_->units.size(), 2u);
  for (const auto& [id, made] : mode_->units) {
    if (made->is_player()) continue;
    // The rectangle is a single room with index 0, so this also proves that the cell found is not
    // outside the rooms.
    EXPECT_EQ(grid().room_of(index_of({made->cells.x0, made->cells.y0})), 0);
    EXPECT_NE(made->area(), (area_t{6, 6, 7, 7})) << "never on the player";
    EXPECT_GE(made->dir, 0);
    EXPECT_LE(made->dir, 7) << "an unset facing is drawn";
  }
}

TEST_F(UnitEntryTest, TheSelectedItemIsDroppedAtTheCell) {
  ASSERT_TRUE(build_rectangle());
  // The selection belongs to the scripts and not to the battle, so a new battle does not clear it;
  // an item left by an earlier test would break the first check.
  data::script::clear_item_selection();
  EXPECT_FALSE(mode_->add_select_item(5, 5)) << "nothing selected";
  EXPECT_TRUE(mode_->lowers.empty());

  ASSERT_TRUE(data::script::dat_make_item(item_race(6), 3, 0, 0));
  EXPECT_TRUE(mode_->add_select_item(5, 5));
  const auto dropped = mode_->lowers.objects_at(index_of({5, 5}));
  ASSERT_EQ(dropped.size(), 1u);
  const auto* item = dynamic_cast<const unit::litem_t*>(dropped[0].get());
  ASSERT_NE(item, nullptr);
  // The dropped object carries the selected item's id, while the selection itself is only read and
  // remains for the script to use.
  EXPECT_EQ(item->item.id, item_race(6));
  EXPECT_NE(data::script::selected_item(), nullptr) << "the selection stays";
}

}  // namespace unit_entry_test
