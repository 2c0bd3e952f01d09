// Floor progression and the floor-table queries over a "btFloor" written
// here: how each floor type and flag is entered, the special dungeons, the
// monster floors, the jump variable, the end of the table, the "floor not
// found" line, and the queries' answers with and without a record.
#include "battle/floor/floor_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "support/battle_texts.h"

namespace floor_table_test {
namespace {

using data_test::record_t;
using plovik::data::field_layout;
using plovik::data::floor_layout;
namespace floor = plovik::battle::floor;
namespace data = plovik::data;

// Floor serials lie outside the dungeon keys (0x25xxxxxx), which look up by
// second key instead.
constexpr int32_t kDungeon = 0x25000001;  // a plain dungeon
constexpr int32_t kSpecial = 0x25100005;  // the second special dungeon: sub-level 2
constexpr int32_t kLoneKey = 0x25100007;  // the last special dungeon, mode 3
constexpr uint8_t kNoRest = floor::kNoRest;
constexpr uint8_t kPreBoss = floor::kPreBoss;

// The default folder matches the "CAVE\\CAVE" field row apart from its case, so floors built
// without a folder find a field.
record_t floor_row(int32_t serial, int32_t key, uint16_t number, uint8_t type, uint8_t flags = 0,
                   const char* folder = "cave\\cave") {
  record_t r(floor_layout{}, serial);
  // Levels are ten times the number, which lets a test tell a level from a floor number and work
  // out one from the other.
  r.set(floor_layout::level, number * 10);
  // The second key ties a floor to its dungeon; lookups by dungeon key go through it.
  r.set(floor_layout::second_key, key);
  r.set(floor_layout::number, number);
  r.set(floor_layout::floor_type, type);
  r.set(floor_layout::flags, flags);
  r.set(floor_layout::folder, folder);
  return r;
}

record_t field_row(const char* name, int32_t id, uint32_t flags) {
  record_t r(field_layout{}, id);
  r.set(field_layout::name, name);
  r.set(field_layout::flags, flags);
  return r;
}

// Packs a floor word as the game variable holds it: number in bits 0 to 15, type in 16 to 23,
// flags in 24 to 31. Number 3, type 2 and flags 1 give 0x01020003. Type and flags are widened to
// unsigned before the shift, so a high flag bit is not shifted into the sign of an int.
int32_t word(uint16_t number, uint8_t type, uint8_t flags) {
  return static_cast<int32_t>(number | static_cast<uint32_t>(type) << 16 |
                              static_cast<uint32_t>(flags) << 24);
}

// Every test here runs over the same ten floors: seven of the plain dungeon, two of kSpecial and
// one of kLoneKey. Their serials are part of the tests' meaning. The gap between 0x27000106 and
// 0x27000110 serves the jump that lands between serials, and 0x27300101 has to stay the highest
// for the end-of-table test.
class FloorTableTest : public data_test::DataTest {
 protected:
  // Script variables and dungeon state are shared by the program, so they are cleared here as well
  // as in TearDown; a test can then rely on zeros whatever ran before it.
  void SetUp() override {
    DataTest::SetUp();
    data::reset_variables();
    data::reset_dungeon_state();
    // Out of serial order on purpose; the table sorts by serial.
    file("btFloor", data_test::fld1({floor_row(0x27000106, kDungeon, 6, floor::kRescue, floor::kLastFloor),
                                     floor_row(0x27000101, kDungeon, 1, floor::kNormal),
                                     floor_row(0x27000102, kDungeon, 2, floor::kRest),
                                     floor_row(0x27000103, kDungeon, 3, floor::kBoss),
                                     floor_row(0x27000104, kDungeon, 4, floor::kBoss, kNoRest),
                                     floor_row(0x27000105, kDungeon, 5, floor::kEvent),
                                     floor_row(0x27000110, kDungeon, 7, floor::kMonster),
                                     floor_row(0x27200101, kSpecial, 1, floor::kRest, 0, "deep\\mine\\shaft"),
                                     floor_row(0x27200102, kSpecial, 2, floor::kBoss, 0, "mine\\shaft"),
                                     floor_row(0x27300101, kLoneKey, 1, floor::kNormal, 0, "solo")},
                                    floor_layout::size));
    // The names are in upper case while the floors' folders are in lower case, so a match shows
    // that case is ignored. The row with flags 2 is the one whose floors count as hungry.
    file("btField", data_test::fld1({field_row("", 0x2D000001, 0), field_row("CAVE\\CAVE", 0x2D000002, 2),
                                     field_row("MINE\\SHAFT", 0x2D000003, 0)},
                                    field_layout::size));
    mount();
  }
  // Config and texts are reset too, because some tests replace them and the replacements would
  // otherwise reach later tests.
  void TearDown() override {
    data::reset_variables();
    data::reset_dungeon_state();
    plovik::battle::reset_config();
    plovik::battle::reset_texts();
    DataTest::TearDown();
  }

  // Puts a fresh config in place with the chance in slot 64 and zero in the other slots, so no
  // other setting from an earlier call can influence the result.
  static void set_monster_chance(double p) {
    auto& config = plovik::battle::config();
    config.values = std::make_unique<std::vector<any::CAny>>(210, any::CAny(0));
    (*config.values)[64] = any::CAny(p);
  }
  static int32_t var(size_t index) { return data::get_ivalue(index); }
};

// The variables are not reset between cases, so each entry has to overwrite what the previous
// floor left behind.
TEST_F(FloorTableTest, EnteringAFloorWritesItsWordSerialAndLevel) {
  struct case_t {
    int32_t serial;
    int32_t sublevel;
    int32_t word;
    int32_t force_after;  // variable 22, set to 1 before
  };
  const case_t cases[] = {
      {0x27000101, 0, word(1, floor::kNormal, 0), 0},
      {0x27000102, 0, word(2, floor::kRest, 0), 0},
      {0x27000103, 0, word(3, floor::kRest, kPreBoss), 0},  // a boss floor is first a rest floor
      {0x27000104, 0, word(4, floor::kBoss, kNoRest), 0},   // unless it allows no rest
      {0x27000105, 0, word(5, floor::kEvent, 0), 0},
      {0x27000106, 0, word(6, floor::kRescue, floor::kLastFloor), 0},
      {0x27000110, 0, word(7, floor::kMonster, 0), 1},  // only a monster floor keeps the force flag
      {0x27000102, 2, word(2, floor::kBoss, 0), 0},     // special dungeons have no rest floors
      {0x27000103, 1, word(3, floor::kBoss, 0), 0},
  };
  for (const case_t& c : cases) {
    // A sub-level above zero stands for a special dungeon. There a rest floor is entered as a boss
    // floor, and a boss floor skips its rest phase and the pre-boss flag.
    data::floor_context().maze_rank = c.sublevel;
    // Set again for each case, so that clearing it and leaving it alone can be told apart.
    data::set_ivalue(data::kForceMonsterFloor, 1);
    EXPECT_TRUE(floor::enter_floor(floor::exact_floor_record(c.serial)));
    EXPECT_EQ(var(data::kFloorWord), c.word) << std::hex << c.serial;
    EXPECT_EQ(var(data::kFloorSerial), c.serial);
    // The last hex digit of a serial equals the floor's number except for 0x27000110, which is
    // floor 7 and so has level 70.
    EXPECT_EQ(var(data::kFloorLevel), (c.serial & 0xF) == 0 ? 70 : (c.serial & 0xF) * 10);
    EXPECT_EQ(var(data::kForceMonsterFloor), c.force_after) << std::hex << c.serial;
  }
}

// init_floor takes a floor serial or a dungeon key and returns the dungeon's key, or 0 if no floor
// was found. The mode comes from the key and not from the argument: calling with 5 for kLoneKey
// still gives mode 3. A special key without floors returns 0 but has its mode and sub-level set
// all the same.
TEST_F(FloorTableTest, InitFloorSetsTheDungeonModeOnlyForSpecialCalls) {
  struct case_t {
    int32_t serial;
    int32_t special;
    int32_t result;
    int32_t mode;
    int32_t sublevel;
    int32_t floor_serial;  // variable 7 afterwards (0: not entered)
  };
  const case_t cases[] = {
      {0x27000101, 1, kDungeon, 0, 0, 0x27000101},
      {kDungeon, 0, kDungeon, 0, 0, 0x27000101},  // a dungeon key enters its first floor
      {kSpecial, 0, kSpecial, 0, 0, 0x27200101},  // not special: the mode stays 0
      {kSpecial, 1, kSpecial, 1, 2, 0x27200101},
      {0x27200102, 1, kSpecial, 1, 2, 0x27200102},  // the mode of the record's key
      {0x27300101, 5, kLoneKey, 3, 3, 0x27300101},
      {0x25100004, 1, 0, 1, 1, 0},  // a special key without floors
      {0x27000999, 1, 0, 0, 0, 0},
  };
  for (const case_t& c : cases) {
    // Starting from zeroed variables makes a floor serial of 0 mean that no floor was entered.
    data::reset_variables();
    EXPECT_EQ(floor::init_floor(c.serial, c.special, 77, true), c.result) << std::hex << c.serial;
    const data::floor_context_t& context = data::floor_context();
    EXPECT_EQ(context.dungeon_mode, c.mode) << std::hex << c.serial;
    EXPECT_EQ(context.maze_rank, c.sublevel) << std::hex << c.serial;
    // The option and the flag are stored for every case, including those where the lookup fails.
    EXPECT_EQ(context.floor_option, 77);
    EXPECT_TRUE(context.floor_flag);
    EXPECT_EQ(var(data::kFloorSerial), c.floor_serial) << std::hex << c.serial;
  }
}

// The serial is printed as an unsigned word, so -2 appears as fffffffe and not with a minus sign.
// A failed lookup writes one line and leaves the floor word as it was.
TEST_F(FloorTableTest, AnUnknownSerialIsLoggedInLowerCaseHex) {
  EXPECT_EQ(floor::init_floor(0x2500ABCD, 0, 0, false), 0);
  EXPECT_EQ(count_lines("battle\\btSystem(5156): error: floor not found. 2500abcd"), 1u);
  EXPECT_EQ(floor::init_floor(-2, 0, 0, false), 0);
  EXPECT_EQ(count_lines("floor not found. fffffffe"), 1u);
  EXPECT_EQ(var(data::kFloorWord), 0);
}

// A call either turns the current floor into another type under the same serial, or enters another
// floor. Floor 3 shows both: entered as a rest floor, it turns into its boss floor on the next
// call, but with keep_rest set the call moves on to floor 4. A jump target without a record, such
// as 0x27000107, lands on the next higher serial, 0x27000110.
TEST_F(FloorTableTest, NextFloorTurnsOrAdvancesTheFloor) {
  // With a zero chance, a monster floor can come about in these cases by force or by the table,
  // never by luck.
  set_monster_chance(0.0);
  struct case_t {
    const char* what;
    int32_t serial;  // entered first (0: no floor in play)
    int32_t force;   // variable 22
    int32_t jump;    // variable 33
    bool keep_rest, allow_monster, to_event;
    bool result;
    int32_t word;
    int32_t serial_after;
    // Turning to an event or to a forced monster floor keeps the flag. Advancing clears it even
    // when the floor reached is a monster floor, as the rescue case shows, although enter_floor
    // alone would have kept it there.
    int32_t force_after;
  };
  const case_t cases[] = {
      {"no floor", 0, 0, 0, false, true, false, false, 0, 0, 0},
      {"to an event", 0x27000103, 1, 0, false, true, true, true, word(3, floor::kEvent, kPreBoss), 0x27000103,
       1},
      {"a boss stays", 0x27000104, 1, 0, false, true, false, true, word(4, floor::kBoss, kNoRest), 0x27000104,
       0},
      {"forced monster floor", 0x27000101, 1, 0, false, true, false, true, word(1, floor::kMonster, 0),
       0x27000101, 1},
      {"no monsters allowed", 0x27000101, 1, 0, false, false, false, true, word(2, floor::kRest, 0),
       0x27000102, 0},
      {"rest to boss", 0x27000103, 0, 0, false, false, false, true, word(3, floor::kBoss, 0), 0x27000103, 0},
      {"rest kept", 0x27000103, 0, 0, true, false, false, true, word(4, floor::kBoss, kNoRest), 0x27000104,
       0},
      {"event to normal", 0x27000105, 1, 0, false, false, false, true, word(5, floor::kNormal, 0), 0x27000105,
       0},
      {"rescue advances", 0x27000106, 1, 0, false, false, false, true, word(7, floor::kMonster, 0),
       0x27000110, 0},
      {"jump ahead", 0x27000101, 1, 0x27000105, false, false, false, true, word(5, floor::kEvent, 0),
       0x27000105, 0},
      {"jump between serials", 0x27000101, 0, 0x27000107, false, false, false, true,
       word(7, floor::kMonster, 0), 0x27000110, 0},
      {"jump onto itself", 0x27000104, 0, 0x27000104, false, false, false, true,
       word(4, floor::kBoss, kNoRest), 0x27000104, 0},
  };
  for (const case_t& c : cases) {
    data::reset_variables();
    // Serial 0 skips the entry and leaves the floor word at zero, which is how the absence of a
    // floor looks to next_floor.
    if (c.serial) floor::enter_floor(floor::exact_floor_record(c.serial));
    // Set after entering, because enter_floor clears the flag on all but monster floors and would
    // undo it.
    data::set_ivalue(data::kForceMonsterFloor, c.force);
    data::set_ivalue(data::kFloorJump, c.jump);
    EXPECT_EQ(floor::next_floor(c.keep_rest, c.allow_monster, c.to_event), c.result) << c.what;
    EXPECT_EQ(var(data::kFloorWord), c.word) << c.what;
    EXPECT_EQ(var(data::kFloorSerial), c.serial_after) << c.what;
    EXPECT_EQ(var(data::kForceMonsterFloor), c.force_after) << c.what;
    // The jump is used up by a single call, whichever way that call went.
    EXPECT_EQ(var(data::kFloorJump), 0) << c.what;
  }
}

// The floor entered has the highest serial, so nothing follows it, and 0x28000000 lies beyond
// every record. Both calls fail and must leave the current floor playable: word, serial, level and
// force flag stay. The jump still goes, or the same impossible target would be tried again on the
// next call.
TEST_F(FloorTableTest, AtTheEndOfTheTableOnlyTheJumpIsCleared) {
  for (int32_t jump : {0, 0x28000000}) {
    floor::enter_floor(floor::exact_floor_record(0x27300101));
    data::set_ivalue(data::kForceMonsterFloor, 1);
    data::set_ivalue(data::kFloorJump, jump);
    EXPECT_FALSE(floor::next_floor(false, false, false)) << jump;
    EXPECT_EQ(var(data::kFloorWord), word(1, floor::kNormal, 0));
    EXPECT_EQ(var(data::kFloorSerial), 0x27300101);
    EXPECT_EQ(var(data::kFloorLevel), 10);
    EXPECT_EQ(var(data::kForceMonsterFloor), 1);
    EXPECT_EQ(var(data::kFloorJump), 0);
  }
}

// The engine's state lives in the dungeon's saved data, so an unneeded draw would shift every
// later result of the run. Chances of 0 and 1 are therefore settled without touching it.
TEST_F(FloorTableTest, AMonsterFloorByChanceDrawsOnTheRunsEngineAndRemembersTheSerial) {
  const uint32_t seed = data::dungeon().get().values_a[0];
  struct case_t {
    double chance;
    int32_t word;
    uint32_t steps;
  };
  const case_t cases[] = {
      {1.0, word(1, floor::kMonster, 0), 0},  // certain: no draw
      {0.0, word(2, floor::kRest, 0), 0},     // never: no draw, the floor advances
  };
  for (const case_t& c : cases) {
    set_monster_chance(c.chance);
    data::dungeon().touch().chance_state() = seed;
    // A value no floor has, so a serial written by the call cannot be missed and an untouched
    // field stays recognisable.
    data::dungeon().touch().monster_floor_serial() = INT32_MIN;
    floor::enter_floor(floor::exact_floor_record(0x27000101));
    EXPECT_TRUE(floor::next_floor(false, true, false));
    EXPECT_EQ(var(data::kFloorWord), c.word) << c.chance;
    EXPECT_EQ(data::dungeon().get().chance_state(), seed);
    // The serial is noted when the floor turns into a monster floor; the advancing case leaves the
    // marker in place.
    EXPECT_EQ(data::dungeon().get().monster_floor_serial(), c.chance > 0 ? 0x27000101 : INT32_MIN);
  }
  // An even chance takes one step, and the stepped state is kept for the save.
  set_monster_chance(0.5);
  data::dungeon().touch().chance_state() = seed;
  floor::enter_floor(floor::exact_floor_record(0x27000101));
  floor::next_floor(false, true, false);
  // A second engine with the same seed predicts the state after one step. The test compares states
  // and not the resulting floor, since which way an even chance falls depends on the seed.
  plovik::Xorshift::xorshift_t<32> engine{seed};
  engine.next();
  EXPECT_EQ(data::dungeon().get().chance_state(), engine.x);
}

// Serials must match a record exactly. Without one, the number query gives back its argument, the
// names are empty, level and terrain are 0 and the hungry query is false.
TEST_F(FloorTableTest, QueriesAnswerByExactSerial) {
  // Group 0 holds the formats, 169 for the last floor and 165 plus the floor type for the extended
  // name; group 1 holds the dungeon names by key. kLoneKey is left out on purpose, so its floor
  // has an empty name.
  test_support::set_battle_texts({{0, {{169, {"%s (last)"}}, {165 + floor::kBoss, {"%s B%d"}}}},
                                  {1, {{kDungeon, {"Cave"}}, {kSpecial, {"Mine"}}}}});
  // The extended name takes its number and type from the floor in play and not from the serial
  // asked about, which is why floors 1 and 6 both read "Cave B4".
  data::set_ivalue(data::kFloorWord, word(4, floor::kBoss, 0));
  struct case_t {
    int32_t serial;
    const char* name;
    const char* name_ex;
    int32_t number, level, terrain;
    bool hungry;
  };
  const case_t cases[] = {
      {0x27000101, "Cave", "Cave B4", 1, 10, kDungeon, true},  // nibble 0: the key itself
      {0x27000106, "Cave (last)", "Cave B4", 6, 60, kDungeon, true},
      {0x27200101, "Mine", "Mine B4", 1, 10, 0x2D000003, false},  // "deep\mine\shaft" -> "mine\shaft"
      {0x27300101, "", "", 1, 10, kLoneKey, false},               // no name; "solo\solo" has no row
      {kDungeon, "", "", kDungeon, 0, 0, false},                  // a key is no serial here
      {0x27000107, "", "", 0x27000107, 0, 0, false},
  };
  for (const case_t& c : cases) {
    EXPECT_STREQ(floor::get_floor_name(c.serial), c.name) << std::hex << c.serial;
    EXPECT_STREQ(floor::get_floor_name_ex(c.serial), c.name_ex) << std::hex << c.serial;
    EXPECT_EQ(floor::get_floor_no(c.serial), c.number) << std::hex << c.serial;
    EXPECT_EQ(floor::get_floor_level(c.serial), c.level) << std::hex << c.serial;
    EXPECT_EQ(floor::get_terrain(c.serial), c.terrain) << std::hex << c.serial;
    EXPECT_EQ(floor::is_accel_hungry(c.serial), c.hungry) << std::hex << c.serial;
  }
  // Without a caption for the floor type, the plain name.
  data::set_ivalue(data::kFloorWord, word(4, floor::kNormal, 0));
  EXPECT_STREQ(floor::get_floor_name_ex(0x27000101), "Cave");
}

// The id may be a dungeon key or a floor serial. The entry search goes back to the dungeon's first
// floor, while the boss search starts at the given floor and includes it. It stays inside the
// dungeon: from 0x27000105 it gives 0, although the next dungeon has a boss floor at 0x27200102.
TEST_F(FloorTableTest, EntryAndBossSerialsOfADungeon) {
  struct case_t {
    int32_t id;
    int32_t entry, boss;
  };
  const case_t cases[] = {
      {kDungeon, 0x27000101, 0x27000103},    // the first boss floor of the dungeon
      {0x27000104, 0x27000101, 0x27000104},  // from a floor onwards
      {0x27000105, 0x27000101, 0},           // no boss floor after it
      {kSpecial, 0x27200101, 0x27200102},   {0x25100004, 0, 0}, {0x12345678, 0, 0},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(floor::find_entry_floor_serial(c.id), c.entry) << std::hex << c.id;
    EXPECT_EQ(floor::find_boss_floor_serial(c.id), c.boss) << std::hex << c.id;
  }
}

// The path is built from the last two parts of the folder. A single part is doubled, so "solo"
// becomes "solo\\solo", and repeated separators count as one. The bytes must be walked as
// characters: in the double-byte case 0x5C is the second half of a character, and cutting there
// would split the name.
TEST(FloorFieldPath, IsTheLastFolderAndTheName) {
  struct case_t {
    const char* folder;
    const char* path;
  };
  const case_t cases[] = {
      {"cave\\cave", "cave\\cave"},   {"deep\\mine\\shaft", "mine\\shaft"}, {"solo", "solo\\solo"},
      {"cave\\\\cave", "cave\\cave"}, {"\x95\x5C\\cave", "\x95\x5C\\cave"},  // a double-byte character ending
                                                                             // in 0x5C
  };
  for (const case_t& c : cases) {
    record_t r(floor_layout{}, 1);
    r.set(floor_layout::folder, c.folder);
    // The record is read straight from the row's bytes, so the row has to stay in scope while the
    // record is used.
    const data::floor_record_t record(reinterpret_cast<const uint8_t*>(r.bytes().data()));
    EXPECT_EQ(floor::floor_field_path(record), c.path) << c.folder;
  }
}

}  // namespace
}  // namespace floor_table_test
