/*
 * Checks the lazily decoded save sections, the script variables, the random streams, the packed
 * unit references and the run objects of the game state. A section takes raw bytes through
 * load_bytes(), turns them into an object at the first read, and drops its claim to those bytes as
 * soon as for_write() is used. The tests watch this through the flags parsed and present and the
 * saved bytes. Since all of this state is global, tests that need tables call mount_game() first,
 * which ends in a full reset, and set their values and hooks afterwards.
 */
#include "data/game_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "game_fixture.h"

namespace game_state_test {

using namespace plovik::data;
using game_test::GameTest;

class GameStateTest : public GameTest {
 protected:
  // status_t and dungeon_t keep their decoders in static members, which outlive the objects of one
  // test. They are cleared here so that a later test doesn't run a decoder it never installed.
  void TearDown() override {
    player_section().decoder = nullptr;
    status_t::decoder = nullptr;
    status_t::entry_decoder = nullptr;
    dungeon_t::decoder = nullptr;
    GameTest::TearDown();
  }
};

// Encodes the values as a document whose root is an array, so the position in the list is the
// index a decoder passes to root.at(). The result serves both as input to load_bytes() and as the
// expected saved bytes.
std::vector<uint8_t> int_array(std::initializer_list<int32_t> values) {
  pdlWriter w(pdlWriter::array_root);
  for (int32_t v : values) w.put_int(v);
  return w.finish();
}

// Counts the calls of decode_player. Tests set it to 0 just before the reads they want to measure.
int decodes = 0;
// A missing element gives 0, not the level 1 of an emptied object, and a root that is no array
// leaves the object as it was. The call is counted before that check, so a count of 0 proves the
// decoder wasn't reached at all.
void decode_player(const pdlValue& root, level_state_t& p) {
  ++decodes;
  if (!root.is_array()) return;
  p.level = root.at(0) ? root.at(0)->as_int_or(0) : 0;
  p.best_level = root.at(1) ? root.at(1)->as_int_or(0) : 0;
  p.experience = root.at(2) ? root.at(2)->as_int_or(0) : 0;
}

TEST_F(GameStateTest, ASectionIsDecodedOnceOnFirstReadAndOnlyAWriteMarksItChanged) {
  mount_game();
  lazy_t<level_state_t>& pc = player_section();
  pc.decoder = decode_player;
  const std::vector<uint8_t> bytes = int_array({7, 9, 300});
  pc.load_bytes(bytes);
  decodes = 0;
  // Loading only stores the bytes. The object stays undecoded until player() asks for it.
  EXPECT_FALSE(pc.parsed);
  EXPECT_TRUE(pc.present);

  EXPECT_EQ(player().level, 7);
  EXPECT_EQ(player().best_level, 9);
  EXPECT_EQ(player().experience, 300);
  EXPECT_EQ(decodes, 1) << "the second read uses the decoded object";
  EXPECT_TRUE(pc.present) << "a read keeps the saved bytes current";
  EXPECT_EQ(pc.saved, bytes);

  // The saved bytes still describe level 7, so they stop being current with the write. The object
  // was decoded already, so the write needs no second decode.
  pc.for_write().level = 8;
  EXPECT_FALSE(pc.present);
  EXPECT_TRUE(pc.parsed);
  EXPECT_EQ(decodes, 1);
}

TEST_F(GameStateTest, BytesThatDoNotDecodeLeaveTheEmptiedObject) {
  mount_game();
  lazy_t<level_state_t>& pc = player_section();
  pc.decoder = decode_player;
  // Fills the object first, so that values left over from before the load would show up as 40 and
  // 999 instead of the defaults 1, 1 and 0.
  pc.for_write() = {40, 40, 999};
  // An empty input belongs to the failing cases too. In each case the section still counts as
  // parsed afterwards, so the bad bytes are not tried again at every read.
  const std::vector<std::vector<uint8_t>> damaged = {{}, {0x08}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x48, 0x01}};
  for (const std::vector<uint8_t>& bytes : damaged) {
    pc.load_bytes(bytes);
    decodes = 0;
    const level_state_t& p = player();
    EXPECT_EQ(decodes, 0) << bytes.size();
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.best_level, 1);
    EXPECT_EQ(p.experience, 0);
    EXPECT_TRUE(pc.parsed);
  }
}

TEST_F(GameStateTest, UntouchedSectionsKeepTheirLoadedBytes) {
  mount_game();
  std::vector<std::string> keys;
  for (section_base_t* section : sections()) {
    // The first number is the section's position, 0 for the first, 1 for the second and so on.
    // Each section thus holds different bytes, and the loop with n below would notice if two were
    // swapped.
    const std::vector<uint8_t> bytes = int_array({static_cast<int32_t>(keys.size()), 5});
    section->load_bytes(bytes);
    keys.push_back(section->key());
  }
  for (const char* key :
       {"ivalue", "fvalue", "svalue", "pc", "exist", "cvalet", "pvalet", "avalet", "vyriki", "ryriki",
        "items", "strage", "delivery", "result", "shortcut", "kill", "bexp", "rdrp"})
    EXPECT_NE(find_section(key), nullptr) << key;
  for (const char* key : kUnusedSectionKeys) EXPECT_EQ(find_section(key), nullptr) << key;
  int32_t n = 0;
  // Looking sections up by key must not decode them, and bytes that nobody read must come back
  // unchanged.
  for (section_base_t* section : sections()) {
    EXPECT_TRUE(section->present) << section->key();
    EXPECT_FALSE(section->parsed) << section->key();
    EXPECT_EQ(section->saved, int_array({n++, 5})) << section->key();
  }
}

TEST_F(GameStateTest, TheVariablesResetLeavesFifteenIntegers) {
  struct case_t {
    int32_t max_mp;  // configuration 2
    int32_t expected_mp;
    size_t expected_size;
  };
  // Configuration 2 ends up in variable 14. With 7 the list reaches index 14 and has 15 entries;
  // with 0 it ends at index 13 and has 14, because storing 0 past the end doesn't grow the list.
  const case_t cases[] = {{1, 1, 15}, {7, 7, 15}, {0, 0, 14}};
  for (const case_t& c : cases) {
    // The configuration has to be changed before mount_game(), which writes it to the mounted
    // file.
    config[2] = c.max_mp;
    config[0] = 20;
    mount_game();
    set_ivalue(30, 4);
    set_fvalue(2, 1.5);
    set_string(1, "name");
    bag_for_write().insert(item_t(game_test::kPotion));
    reset_variables();
    const std::vector<int32_t>& v = ivalues();
    ASSERT_EQ(v.size(), c.expected_size);
    for (size_t i = 0; i < v.size(); ++i) {
      const int32_t expected = i == 5 ? 2 : i == 13 ? 1 : i == 14 ? c.expected_mp : 0;
      EXPECT_EQ(v[i], expected) << i;
    }
    EXPECT_TRUE(fvalues().empty());
    EXPECT_TRUE(svalues().empty());
    EXPECT_TRUE(bag().empty());
    // 20 is the value given to configuration 0 above, not the fixture's 15, so the limit is read
    // from the configuration at the reset.
    EXPECT_EQ(bag().limit, 20);
    EXPECT_EQ(storage().limit, 50);
    EXPECT_EQ(delivery().limit, -1);
    EXPECT_FALSE(ivalue_section().present);
  }
}

TEST_F(GameStateTest, OnlyTheFullResetEmptiesTheBattleResult) {
  mount_game();
  result_section().for_write() = {3, 4, battle_result_t::kSacrifice, true};
  player_section().for_write() = {30, 31, 5000};
  shortcut_section().for_write()[3] = {1, 2};
  kill_set().for_write().insert(0x1000055);
  best_experience().for_write()[0] = 12;
  reset_variables();
  // reset_variables() puts the player, the shortcuts, the kill set and the best experience back
  // but must leave the battle result alone; only reset_all() below returns it to -1.
  EXPECT_EQ(result().result, 3);
  EXPECT_EQ(player().level, 1);
  EXPECT_EQ(player().best_level, 1);
  EXPECT_EQ(shortcuts()[3][1], 0);
  EXPECT_TRUE(kill_set().get().empty());
  EXPECT_TRUE(best_experience().get().empty());
  battle_bytes() = {1, 2, 3};
  reset_all();
  EXPECT_EQ(result().result, -1);
  EXPECT_EQ(result().flags, 0u);
  EXPECT_FALSE(result().marker);
  EXPECT_TRUE(battle_bytes().empty());
}

TEST_F(GameStateTest, TheFullResetCallsTheOtherSubsystemsInOrder) {
  mount_game();
  // Static so that the lambdas can reach it without a capture. A static list survives a repeated
  // run of the test, hence the clear().
  static std::vector<std::string> calls;
  calls.clear();
  // The hooks are installed after mount_game(), because that function runs reset_all() itself and
  // would otherwise add a first round of calls.
  game_state_hooks_t& hooks = game_state_hooks();
  hooks.release_process_bodies = [] { calls.push_back("bodies"); };
  hooks.flush_operation_guides = [] {
    calls.push_back(battle_bytes().empty() ? "guides after bytes" : "guides before bytes");
  };
  hooks.clear_item_selection = [] { calls.push_back("selection"); };
  hooks.clear_camp_keep_map = [] { calls.push_back("camp"); };
  hooks.free_cached_tables = [] { calls.push_back("tables"); };
  // Must not be empty, or the guides hook could not tell whether it ran before or after the battle
  // bytes were emptied.
  battle_bytes() = {9};
  reset_all();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"bodies", "guides before bytes", "selection", "camp", "tables"}));
}

TEST_F(GameStateTest, IntegerVariablesReadZeroPastTheEndAndIgnoreUnchangedWrites) {
  mount_game();
  ivalue_section().for_write().assign(10, 3);
  EXPECT_EQ(get_ivalue(14), 0);
  EXPECT_EQ(get_ivalue(9), 3);

  // Loading nothing and reading once leaves an empty, decoded object. It is then refilled
  // directly, and present is set by hand because for_write() has just cleared it; only then can
  // the checks below see whether set_ivalue() clears it.
  ivalue_section().load_bytes({});  // present again, as after a load
  ivalue_section().get();
  ivalue_section().for_write().assign(10, 3);
  ivalue_section().present = true;
  const int32_t generation = passive_generation();
  // The return value says that the index was accepted, not that something changed.
  EXPECT_TRUE(set_ivalue(0, 3));
  EXPECT_TRUE(ivalue_section().present) << "the same value changes nothing";
  EXPECT_EQ(passive_generation(), generation);
  EXPECT_TRUE(set_ivalue(12, 0));
  EXPECT_EQ(ivalues().size(), 10u) << "storing 0 past the end is no change";
  EXPECT_TRUE(ivalue_section().present);

  struct case_t {
    size_t index;
    bool invalidates;
  };
  // Only the variables 0, 15 and 16 of those tried here move the passive generation. 77 differs
  // from the stored 3 or 0, so each write is a real change, and the write to 17 leaves 18 entries.
  for (const case_t c : {case_t{0, true}, {15, true}, {16, true}, {1, false}, {3, false}, {17, false}}) {
    const int32_t before = passive_generation();
    EXPECT_TRUE(set_ivalue(c.index, 77));
    EXPECT_EQ(get_ivalue(c.index), 77);
    EXPECT_EQ(passive_generation() != before, c.invalidates) << c.index;
  }
  EXPECT_FALSE(ivalue_section().present);
  EXPECT_EQ(ivalues().size(), 18u);
}

TEST_F(GameStateTest, AHugeScriptIndexIsRefusedWithAnError) {
  mount_game();
  const size_t size = ivalues().size();
  EXPECT_FALSE(set_ivalue(0x7FFFFFFF, 1));
  // A negative script index turns into the largest size_t, so the check against the upper bound
  // refuses it as well.
  EXPECT_FALSE(set_ivalue(static_cast<size_t>(-1), 1));
  EXPECT_FALSE(set_fvalue(kMaxScriptIndex + 1, 1.0));
  EXPECT_FALSE(set_string(0x10000000, "x"));
  EXPECT_EQ(ivalues().size(), size);
  EXPECT_TRUE(fvalues().empty());
  EXPECT_TRUE(svalues().empty());
  EXPECT_EQ(count_lines("data\\script_variables("), 4u);
  EXPECT_EQ(count_lines("): error: ivalue index out of range. 2147483647 > 65535"), 1u);
  // The bound is inclusive: index 65535 is accepted and makes a list of 65536 entries, while 65536
  // was refused above.
  EXPECT_TRUE(set_ivalue(kMaxScriptIndex, 1));
  EXPECT_EQ(ivalues().size(), kMaxScriptIndex + 1);
}

TEST_F(GameStateTest, StringVariablesGrowOnSetAndClearWithoutGrowing) {
  mount_game();
  EXPECT_TRUE(get_string(4).empty());
  // Writing index 2 to an empty list makes three entries, with 0 and 1 empty.
  set_string(2, "abc");
  ASSERT_EQ(svalues().size(), 3u);
  EXPECT_TRUE(svalues()[0].empty());
  EXPECT_EQ(get_string(2), "abc");
  svalue_section().present = true;
  set_string(2, "abc");
  EXPECT_TRUE(svalue_section().present) << "an equal text is no change";
  set_string(9, "");
  EXPECT_EQ(svalues().size(), 3u);
  EXPECT_TRUE(svalue_section().present);
  // Clearing an existing text is a change and marks the section, but the list keeps its length.
  // Clearing index 9 above was past the end and did nothing.
  set_string(2, plovik::string_t());
  EXPECT_TRUE(get_string(2).empty());
  EXPECT_FALSE(svalue_section().present);
  EXPECT_EQ(svalues().size(), 3u);
}

TEST_F(GameStateTest, RestoringADropStreamJumpsInsteadOfLooping) {
  mount_game();
  const drop_stream_t seeded{0x12345678, 0x9ABCDEF0, false, 0};
  plovik::Xorshift::xorshift_t<64> stepped{seeded.seed_a, seeded.seed_b};
  int32_t taken = 0;
  // The counts must rise, since the stepped generator is never restarted: for 64 it only takes the
  // 61 steps that follow the first 3.
  for (int32_t count : {0, 1, 2, 3, 64, 1000, 12345}) {
    while (taken < count) {
      stepped.next();
      ++taken;
    }
    drop_stream_t stream = seeded;
    stream.counter = count;
    EXPECT_EQ(restore_drop_stream(stream).state(), stepped.state()) << count;
  }
  // A negative counter acts like 0 and gives the plain seed state, with seed_b in the upper 32
  // bits and seed_a in the lower.
  drop_stream_t negative = seeded;
  negative.counter = -5;
  EXPECT_EQ(restore_drop_stream(negative).state(), (uint64_t{0x9ABCDEF0} << 32 | 0x12345678));
  // Two billion single steps would take too long to compare with. Jumps can be swapped instead, so
  // INT_MAX steps and then 1 must end in the same state as 1 step and then INT_MAX.
  drop_stream_t huge = seeded;
  huge.counter = INT_MAX;
  const uint64_t far = restore_drop_stream(huge).state();
  EXPECT_EQ(xorshift64_jump(far, 1),
            xorshift64_jump(xorshift64_jump(uint64_t{0x9ABCDEF0} << 32 | 0x12345678, 1),
                            static_cast<uint64_t>(INT_MAX)));
  EXPECT_NE(far, 0u);
}

TEST_F(GameStateTest, ResetsGiveFreshDropStreams) {
  mount_game();
  drop_stream_section().for_write().streams[0] = {1, 2, true, 40};
  reset_drop_streams();
  for (const drop_stream_t& s : drop_streams().streams) {
    EXPECT_EQ(s.counter, 0);
    EXPECT_FALSE(s.flag);
    // Zero is a fixed point of xorshift, so a stream with both seeds 0 would never leave that
    // state.
    EXPECT_TRUE(s.seed_a != 0 || s.seed_b != 0);
  }
}

TEST_F(GameStateTest, TheDungeonGeneratorDrawsAsDefined) {
  struct case_t {
    std::array<uint32_t, 4> seed;
    uint32_t first, second;
  };
  const case_t cases[] = {
      {{0, 0, 0, 0}, 0xFFFFFFFF, 0xFFFFFFFD},
      {{1, 0, 0, 0}, 0x7FFFFFFE, 0xFFFFFFFA},           // w0 became 0: w3 ^ w2 ^ w1
      {{1, 0, 2, 0xFFFFFFFF}, 123456789u, 246913576u},  // and that was 0 too
  };
  for (const case_t& c : cases) {
    dungeon_id_generator_t g{c.seed};
    EXPECT_EQ(g.next(), c.first);
    EXPECT_EQ(g.next(), c.second);
  }
  dungeon_id_generator_t g{{0, 0, 0, 0}};
  g.next();
  EXPECT_EQ(g.w, (std::array<uint32_t, 4>{0xFFFFFFFF, 1, 0xFFFFFFFF, 0x80000000}));
}

TEST_F(GameStateTest, ANewDungeonTakesItsDefaultsFromTheSeedVariables) {
  mount_game();
  // The seeds have to be in place before the first dungeon() call, which makes the object. With
  // four zeros the draws are those of the first case in the generator test: 0xFFFFFFFF goes to
  // second_id and 0xFFFFFFFD to values_a[0], while first_id stays 0 without a draw.
  for (size_t i = 8; i < 12; ++i) set_ivalue(i, 0);
  const dungeon_values_t& d = dungeon().get();
  EXPECT_EQ(d.first_id, 0u);
  EXPECT_EQ(d.second_id, 0xFFFFFFFFu);
  EXPECT_EQ(d.values_a[0], 0xFFFFFFFDu);
  EXPECT_TRUE(d.flag_a);
  EXPECT_TRUE(d.flag_b);
  EXPECT_EQ(d.ints_a, (std::array<int32_t, 4>{}));
  EXPECT_EQ(d.ints_b, (std::array<int32_t, 2>{INT_MIN, INT_MIN}));
  EXPECT_EQ(d.last, 0);
  dungeon_id_generator_t g{};
  // Skips 21 draws, one for second_id and 20 for the fields between it and values_e, so the 22nd
  // must be values_e[0].
  for (int i = 0; i < 1 + 11 + 5 + 2 + 2; ++i) g.next();
  EXPECT_EQ(d.values_e[0], g.next()) << "draws in field order";
}

TEST_F(GameStateTest, TheDungeonStateResetDropsTheRunObjects) {
  mount_game();
  status().entry(game_test::kValet);
  dungeon();
  dung2().fourth_value = 3;
  set_ivalue(kPlayerCounter, 9);
  reset_dungeon_state();
  // The _object() functions only look, whereas dung2() makes a missing object. The null checks
  // therefore have to come before the last line.
  EXPECT_EQ(status_object(), nullptr);
  EXPECT_EQ(dungeon_object(), nullptr);
  EXPECT_EQ(dung2_object(), nullptr);
  EXPECT_EQ(get_ivalue(kPlayerCounter), 0);
  EXPECT_EQ(dung2().fourth_value, 0) << "made again, empty";
}

TEST_F(GameStateTest, Dung2StartsAtItsDefaultsAndRecordsUses) {
  mount_game();
  dung2_t& d = dung2();
  EXPECT_EQ(d.first_value, INT_MAX);
  EXPECT_EQ(d.second_value, -1);
  EXPECT_EQ(d.third_value, -1);
  EXPECT_EQ(d.unit.packed, 0x3FF00000);
  EXPECT_FALSE(has_unit_ref(dung2_unit_ref()));
  // The second and third value keep the latest use, 7 and 8, while the fourth counts the uses.
  d.record_use(5, 6);
  d.record_use(7, 8);
  EXPECT_EQ(d.second_value, 7);
  EXPECT_EQ(d.third_value, 8);
  EXPECT_TRUE(d.flag);
  EXPECT_EQ(d.fourth_value, 2);
  EXPECT_EQ(d.find_pair(3), nullptr);
  d.assign_pair(3, 10, -1);
  d.assign_pair(3, 11, -2);
  ASSERT_NE(d.find_pair(3), nullptr);
  EXPECT_EQ(*d.find_pair(3), (std::pair<uint32_t, int32_t>{11, -2}));
}

TEST_F(GameStateTest, PackedLevelsAreClampedAndClearingKeepsTheLevel) {
  struct case_t {
    int32_t id, packed, level;
    bool changed;
    int32_t packed_after;
  };
  // The level sits in bits 10 to 19 as a signed number, so it is limited to 0..511: 600 becomes
  // 511 and -4 becomes 0, with the other bits kept. Id 0 takes a level like any unit; only kNone
  // is refused.
  const case_t cases[] = {
      {5, 0, 7, true, 7 << 10},
      {5, 7 << 10, 7, false, 7 << 10},
      {5, 0x3FF00001, 600, true, 0x3FF00001 | 511 << 10},
      {5, 3 << 10, -4, true, 0},
      {unit_ref_t::kNone, 0, 9, false, 0},
      {0, 0, 9, true, 9 << 10},
  };
  for (const case_t& c : cases) {
    unit_ref_t ref{c.id, c.packed, 0};
    EXPECT_EQ(set_packed_level(ref, c.level), c.changed) << c.id << "/" << c.level;
    EXPECT_EQ(ref.packed, c.packed_after) << c.id << "/" << c.level;
  }

  // Clearing moves the id 0x42 to previous, keeps level 7 in its place, writes 7 - 1 = 6 into the
  // field from bit 20 up and empties the low ten bits.
  unit_ref_t worn{0x42, 0x3F << 20 | 7 << 10 | 0x155, 3};
  ASSERT_TRUE(has_unit_ref(worn));
  clear_unit_ref(worn);
  EXPECT_EQ(worn.id, 0);
  EXPECT_EQ(worn.previous, 0x42);
  EXPECT_EQ(worn.packed, 6 << 20 | 7 << 10);
  unit_ref_t none{unit_ref_t::kNone, 0, 3};
  clear_unit_ref(none);
  EXPECT_EQ(none.previous, 3) << "no unit: the previous id stays";
  EXPECT_EQ(none.packed, 0x3FF << 20) << "level 0 minus 1 wraps to 1023";
}

TEST_F(GameStateTest, PackedLevelResetAndAdd) {
  struct reset_t {
    int32_t id, packed;
    int32_t id_after, packed_after;
  };
  // In the third row, level 9 puts 8 into bits 20 to 29, the low ten bits are emptied and the top
  // two bits survive. Unlike clear_unit_ref(), the reset acts on references without a unit, and
  // previous stays 5 throughout.
  const reset_t resets[] = {
      {unit_ref_t::kNone, 0, 0, 0x3FF << 20},  // level 0 minus 1 wraps to 1023
      {unit_ref_t::kNone, 0x3FF, 0, 0x3FF << 20},
      {unit_ref_t::kNone, static_cast<int32_t>(0xC0000000u | 5 << 20 | 9 << 10 | 0x1FF), 0,
       static_cast<int32_t>(0xC0000000u | 8 << 20 | 9 << 10)},
      {0x42, 9 << 10 | 3, 0x42, 9 << 10 | 3},  // only the id 0xFFFFFF is reset
      {0, 9 << 10 | 3, 0, 9 << 10 | 3},
  };
  for (const reset_t& r : resets) {
    unit_ref_t ref{r.id, r.packed, 5};
    packed_level_reset(ref);
    EXPECT_EQ(ref.id, r.id_after) << std::hex << r.packed;
    EXPECT_EQ(ref.packed, r.packed_after) << std::hex << r.packed;
    EXPECT_EQ(ref.previous, 5);
  }

  struct add_t {
    int32_t id, packed, amount;
    bool changed;
    int32_t packed_after;
  };
  // The sum must not wrap: 500 + INT32_MAX has to end at 511, not at a negative number that would
  // be clamped to 0.
  const add_t adds[] = {
      {5, 7 << 10, 3, true, 10 << 10},
      {5, 7 << 10, 0, false, 7 << 10},
      {5, 0x3FF << 10, 4, true, 3 << 10},  // the level field -1 is signed: -1 + 4
      {5, 0x3FF << 10, 0, true, 0},        // -1 clamps to 0
      {5, 500 << 10, INT32_MAX, true, 511 << 10},
      {5, 2 << 10, INT32_MIN, true, 0},
      {unit_ref_t::kNone, 2 << 10, 5, false, 2 << 10},
  };
  for (const add_t& a : adds) {
    unit_ref_t ref{a.id, a.packed, 0};
    EXPECT_EQ(packed_level_add(ref, a.amount), a.changed) << std::hex << a.packed << " + " << a.amount;
    EXPECT_EQ(ref.packed, a.packed_after) << std::hex << a.packed << " + " << a.amount;
  }
}

TEST_F(GameStateTest, StatusEntriesAreMadeOnFirstLookupAtFullHealth) {
  mount_game();
  status_t& s = status();
  EXPECT_EQ(s.find_entry(game_test::kValet), nullptr);
  EXPECT_EQ(s.entry(game_test::kValet).hp, kFullHp);
  s.entry(game_test::kValet).hp = 12.5;
  EXPECT_EQ(s.find_entry(game_test::kValet)->hp, 12.5);
  EXPECT_TRUE(s.erase_entry(game_test::kValet));
  EXPECT_FALSE(s.erase_entry(game_test::kValet));
  EXPECT_EQ(s.get().hp, kFullHp);
  // INT_MAX is the fresh value, which clamped_mp() cuts down to whatever the maximum is at the
  // time, 30 in the first case below.
  EXPECT_EQ(s.get().mp, INT_MAX);

  struct case_t {
    int32_t mp, max_mp, clamped;
  };
  // The lower bound wins over the maximum: with a maximum of -1, 12 gives 0 and not -1.
  for (const case_t c : {case_t{INT_MAX, 30, 30}, {-4, 30, 0}, {12, 30, 12}, {12, -1, 0}}) {
    s.for_write().mp = c.mp;
    set_ivalue(kMaxMp, c.max_mp);
    EXPECT_EQ(s.clamped_mp(), c.clamped) << c.mp << "/" << c.max_mp;
  }
}

TEST_F(GameStateTest, RunObjectsDecodeTheirContentOnFirstAccess) {
  mount_game();
  dungeon_t::decoder = [](const pdlValue& root, dungeon_values_t& d) {
    if (const pdlValue* v = root.at(0)) d.first_id = static_cast<uint32_t>(v->as_int_or(0));
  };
  status_t::decoder = [](const pdlValue& root, status_t& s) {
    if (const pdlValue* v = root.at(0)) s.raw().mp = v->as_int_or(0);
    // Valet 2's entry keeps its own bytes until it is looked up.
    s.entries()[2].bytes.load_bytes(int_array({40}));
  };
  status_t::entry_decoder = [](const pdlValue& root, status_entry_t& e) {
    if (const pdlValue* v = root.at(0)) e.hp = v->as_int_or(0);
  };

  auto loaded_dungeon = std::make_unique<dungeon_t>();
  loaded_dungeon->bytes.load_bytes(int_array({77}));
  set_dungeon(std::move(loaded_dungeon));
  EXPECT_EQ(dungeon().get().first_id, 77u);
  EXPECT_TRUE(dungeon().bytes.present);
  // Reading kept the bytes current; touch() hands out the values for writing and so gives the
  // bytes up.
  dungeon().touch().last = 1;
  EXPECT_FALSE(dungeon().bytes.present);

  auto damaged = std::make_unique<dungeon_t>();
  damaged->bytes.load_bytes(std::vector<uint8_t>{0x08, 0x04});
  set_dungeon(std::move(damaged));
  EXPECT_EQ(dungeon().get().first_id, 0u) << "damaged bytes leave the fresh values";
  EXPECT_TRUE(dungeon().get().flag_a);

  auto loaded_status = std::make_unique<status_t>();
  loaded_status->bytes.load_bytes(int_array({12}));
  set_status(std::move(loaded_status));
  EXPECT_EQ(status().get().mp, 12);
  // Decoding the status makes the entry but doesn't decode it; only entry(2) runs entry_decoder.
  // That nested decode is still a read, so the bytes of the status stay current until touch().
  ASSERT_EQ(status().entries().size(), 1u);
  EXPECT_FALSE(status().entries().at(2).bytes.parsed);
  EXPECT_EQ(status().entry(2).hp, 40.0);
  EXPECT_TRUE(status().entries().at(2).bytes.parsed);
  EXPECT_TRUE(status().bytes.present);
  status().touch();
  EXPECT_FALSE(status().bytes.present);
}

}  // namespace game_state_test
