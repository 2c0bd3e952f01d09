// The decision logs in play: trail pushes, reversed memories, creation from
// a unit, the turn-start reset, waking enemies and the rules-table entries.
#include "battle/logic/ai/decision_log.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/ai/decision_log_save.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/follow/follow.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_init.h"
#include "data/dungeon.h"
#include "plib/pdl.h"
#include "support/battle_fixture.h"

namespace decision_log_test {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
using cells_t = std::deque<int32_t>;

// Pushes are newest first, and a cell already queued moves instead of repeating, so pushing 8 onto
// a queue ending in 8 loses nothing, while pushing 9 onto the same eight cells drops that 8 from
// the back. The value -1 is a placeholder that only an empty queue accepts.
TEST(TrailPush, Table) {
  const struct {
    cells_t before;
    int32_t cell;
    cells_t after;
  } cases[] = {
      {{}, 5, {5}},
      {{}, -1, {-1}},                                           // an empty queue takes anything
      {{5, 6}, 5, {5, 6}},                                      // the front again: nothing
      {{5, 6}, -1, {5, 6}},                                     // -1: nothing
      {{-1, 6}, 7, {7, 6}},                                     // a leading -1 goes
      {{5, 6, 7}, 7, {7, 5, 6}},                                // moves to the front, once
      {{1, 2, 3, 4, 5, 6, 7, 8}, 9, {9, 1, 2, 3, 4, 5, 6, 7}},  // a ninth drops the oldest
      {{1, 2, 3, 4, 5, 6, 7, 8}, 8, {8, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    // trail_push edits the queue in place, so each case works on a copy of its const row.
    cells_t queue = c.before;
    logic::trail_push(queue, c.cell, logic::kTrailLimit);
    EXPECT_EQ(queue, c.after) << "push " << c.cell << " onto " << c.before.size() << " cells";
  }
}

// Room 1 is x 1 to 4, y 1 to 3 on a floor 6 wide.
const std::vector<std::string_view> kFloor = {
    "######",  //
    "#1111#",  //
    "#1111#",  //
    "#1111#",  //
    "######",
};
// Must equal the length of a kFloor row, or the cell numbers below no longer match the floor that
// SetUp builds.
constexpr int32_t kWidth = 6;
// Cells are numbered row by row from the top left, so at(2, 1) is 2 + 1 × 6 = 8.
constexpr int32_t at(int32_t x, int32_t y) { return x + y * kWidth; }

class DecisionLogTest : public BattleTest {
 protected:
  // The base fixture goes first, then empty tables and the floor, then the services the tests
  // reach through the rules table. ASSERT_TRUE matters here: a fatal failure in SetUp keeps the
  // test body from running on a missing floor.
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    ASSERT_TRUE(build_floor(kFloor));
    logic::register_decision_log_services(battle::rules_table());
    logic::register_follow(battle::rules_table());
  }
};

// reverse_memory swaps known for unknown: the trail becomes those of the cell's eight neighbours
// it did not hold, and the exits become those not yet noted. With a trail of at(3, 2) and 99, the
// neighbour at(3, 2) is left out, the unrelated 99 vanishes and seven cells remain.
TEST_F(DecisionLogTest, ReverseMemory) {
  // The neighbours of (2, 2) clockwise from north, and of the corner (0, 0).
  const cells_t around = {at(2, 1), at(3, 1), at(3, 2), at(3, 3), at(2, 3), at(1, 3), at(1, 2), at(1, 1)};
  // Neighbours outside the grid stay in the list as -1, in their clockwise places and without
  // merging, so the corner yields five of them. A trail that already holds -1 filters out all five
  // at once.
  const cells_t corner = {-1, -1, at(1, 0), at(1, 1), at(0, 1), -1, -1, -1};
  // The exits come as groups, and the result joins them into one list in group order.
  const std::vector<std::vector<int32_t>> exits = {{at(1, 4), at(4, 4)}, {at(5, 2)}};
  const struct {
    const char* name;
    cells_t trail;
    int32_t cell;
    cells_t old_exits;
    cells_t new_trail;
    cells_t new_exits;
  } cases[] = {
      {"empty memories", {}, at(2, 2), {}, around, {at(1, 4), at(4, 4), at(5, 2)}},
      {"every neighbour known",
       {at(1, 1), at(2, 1), at(3, 1), at(1, 2), at(3, 2), at(1, 3), at(2, 3), at(3, 3)},
       at(2, 2),
       {at(4, 4)},
       {},
       {at(1, 4), at(5, 2)}},
      {"some known",
       {at(3, 2), 99},
       at(2, 2),
       {at(1, 4), at(4, 4), at(5, 2)},
       {at(2, 1), at(3, 1), at(3, 3), at(2, 3), at(1, 3), at(1, 2), at(1, 1)},
       {}},
      {"off-grid neighbours", {}, at(0, 0), {}, corner, {at(1, 4), at(4, 4), at(5, 2)}},
      {"-1 already known",
       {-1},
       at(0, 0),
       {},
       {at(1, 0), at(1, 1), at(0, 1)},
       {at(1, 4), at(4, 4), at(5, 2)}},
      {"a cell off the floor",
       {},
       1000,
       {},
       {-1, -1, -1, -1, -1, -1, -1, -1},
       {at(1, 4), at(4, 4), at(5, 2)}},
  };
  for (const auto& c : cases) {
    logic::ai_t log;
    log.trail = c.trail;
    log.exits = c.old_exits;
    // Starts at something other than -1, so the check below proves that the goal is dropped.
    log.goal = 17;
    log.reverse_memory(exits, c.cell);
    EXPECT_EQ(log.trail, c.new_trail) << c.name;
    EXPECT_EQ(log.exits, c.new_exits) << c.name;
    EXPECT_EQ(log.goal, -1) << c.name;
  }
}

TEST_F(DecisionLogTest, CreationSpreadsTheUnitsSeedAndNotesTheRun) {
  // The run marks expected for the valet are one less than these two values: 10 gives 9 and 20
  // gives 19.
  plovik::data::dung2().fourth_value = 10;
  plovik::data::dung2().fifth_value = 20;
  const auto enemy = put_unit(unit_recipe_t().at({1, 1}));
  // The 0x02 sets bit 1 of the type word, which decides whether the run marks are filled in; the
  // default enemy lacks it and keeps 0.
  const auto valet = put_unit(unit_recipe_t().at({2, 1}).sides(0x02, 0));
  // Copied before the log exists, so the later checks can compare against the engine as it stood
  // at creation.
  const plovik::Xorshift::xorshift_t<64> seeds = enemy->seeds;

  const auto log = std::static_pointer_cast<logic::ai_t>(battle::unit::decision_log_of(*enemy));
  ASSERT_TRUE(log);
  EXPECT_EQ(enemy->ai_log, log);
  for (size_t k = 0; k < 4; ++k) {
    plovik::Xorshift::xorshift_t<64> expected = seeds;
    // Stream k is the unit's engine moved on k steps: stream 0 equals the seed state and stream 3
    // lies three steps on. The copy is renewed on each pass, so the steps do not add up across
    // streams.
    expected.discard(k);
    EXPECT_EQ(log->stream(k).state(), expected.state()) << "stream " << k;
  }
  EXPECT_EQ(enemy->seeds.state(), seeds.state()) << "the unit's own engine is only copied";
  EXPECT_EQ(log->goal, -1);
  EXPECT_EQ(log->run_mark_a, 0) << "no bit 1 in the type word";
  EXPECT_EQ(log->run_mark_b, 0);

  battle::unit::decision_log_of(*valet);
  ASSERT_TRUE(valet->ai_log);
  EXPECT_EQ(valet->ai_log->run_mark_a, 9);
  EXPECT_EQ(valet->ai_log->run_mark_b, 19);
}

TEST_F(DecisionLogTest, ResetClearsTheTurnsBytesOnly) {
  logic::ai_t log;
  log.moved = log.used_skill = log.moved_flag = log.moved_flag2 = log.skip_turn = log.cond_flag = 1;
  log.woken = log.stolen = log.settled = 1;
  // Called through the shared base type, as for the player's log below, so both kinds of log are
  // tested by the same call.
  static_cast<logic::log_t&>(log).reset();
  EXPECT_EQ(log.moved + log.used_skill + log.moved_flag + log.moved_flag2 + log.skip_turn + log.cond_flag, 0);
  // Each of the three was set to 1, so a sum of 3 shows that waking, stealing and settling outlast
  // the turn.
  EXPECT_EQ(log.woken + log.stolen + log.settled, 3);

  logic::pc_t player;
  player.moved = player.extra_action = 1;
  static_cast<logic::log_t&>(player).reset();
  EXPECT_EQ(player.moved, 0);
  // Of the two bytes set on the player's log, the reset clears moved and leaves this one.
  EXPECT_EQ(player.extra_action, 1);
}

TEST_F(DecisionLogTest, WakeEnemiesWakesOnlyEnemies) {
  const auto foe = put_unit(unit_recipe_t().at({1, 1}));
  const auto other = put_unit(unit_recipe_t().at({3, 1}));
  const auto valet = put_unit(unit_recipe_t().at({2, 1}).sides(0x02, 0));
  battle::unit::decision_log_of(*foe);  // one log already made, one not
  logic::wake_enemies(*mode_);
  // Waking has to create the log that other lacked; the assert also guards the reads that follow.
  ASSERT_TRUE(foe->ai_log && other->ai_log);
  EXPECT_EQ(foe->ai_log->woken, 1);
  EXPECT_EQ(other->ai_log->woken, 1);
  // Passes whether the valet has no log at all or has one that was left unwoken.
  EXPECT_FALSE(valet->ai_log && valet->ai_log->woken) << "a valet is not woken";
}

TEST_F(DecisionLogTest, FlagsReadThroughTheUnitAreZeroedWithoutTheirPassive) {
  battle::rules_table_t& rules = battle::rules_table();
  const auto foe = put_unit(unit_recipe_t().at({1, 1}));
  battle::unit::decision_log_of(*foe);
  foe->ai_log->ai_flag = 3;
  // Reading the flag also writes: without the passive the answer is false and the stored 3 is set
  // back to 0.
  EXPECT_FALSE(rules.ai_flag(*foe)) << "no passive 28";
  EXPECT_EQ(foe->ai_log->ai_flag, 0);

  std::vector<uint64_t> advanced;
  // The extra stream is optional, so it is supplied here to show that it is visited too, after the
  // four numbered ones.
  foe->ai_log->extra_stream = std::make_unique<plovik::Xorshift::xorshift_t<64>>();
  // The callback only records states and does not step the engines, so the list can be compared
  // with the log afterwards. Streams 0 to 3 differ by their creation steps, which makes the
  // comparison sensitive to order.
  rules.shuffle_ai_engines(
      *foe, [&](plovik::Xorshift::xorshift_t<64>& engine) { advanced.push_back(engine.state()); });
  const logic::ai_t& log = *foe->ai_log;
  EXPECT_EQ(advanced, (std::vector<uint64_t>{log.stream0.state(), log.stream1.state(), log.stream2.state(),
                                             log.stream3.state(), log.extra_stream->state()}));
}

TEST_F(DecisionLogTest, AUnitsSavedObjectCarriesItsLogs) {
  battle::rules_table_t& rules = battle::rules_table();
  const auto foe = put_unit(unit_recipe_t().at({1, 1}));
  const auto plain = put_unit(unit_recipe_t().at({2, 1}));
  battle::unit::decision_log_of(*foe);
  foe->ai_log->chase = 5;
  foe->ai_log->goal = -1;
  // Holds the time at 0 for both the save and the read; passing nullptr further down takes this
  // clock away again.
  logic::set_decision_log_clock([] { return 0.0; });

  pdlWriter out(pdlWriter::object_root);
  foe->save(out);
  const std::vector<uint8_t> bytes = out.finish();
  const pdlValue saved = pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), false);
  ASSERT_TRUE(saved.find("ai") && saved.find("ai")->is_array());
  EXPECT_FALSE(saved.find("pc"));
  battle::unit::unit_init_t init;
  // Fills only the pointer that matches the key found in the saved object: "ai" gives ai_log,
  // while pc_log and plain_log stay empty.
  rules.read_logs(&saved, &init);
  logic::set_decision_log_clock(nullptr);
  ASSERT_TRUE(init.ai_log);
  EXPECT_FALSE(init.pc_log || init.plain_log);
  EXPECT_EQ(init.ai_log->chase, 5);
  // The engine state must survive the round trip, or a loaded unit would draw different numbers
  // from then on.
  EXPECT_EQ(init.ai_log->stream2.state(), foe->ai_log->stream2.state());

  // A unit without a log saves none.
  pdlWriter none(pdlWriter::object_root);
  // No call to decision_log_of was made for this unit, so there is no log to write under either
  // key.
  plain->save(none);
  const std::vector<uint8_t> plain_bytes = none.finish();
  const pdlValue plain_saved =
      pdl_decode_range(plain_bytes.data(), plain_bytes.data() + plain_bytes.size(), false);
  EXPECT_FALSE(plain_saved.find("ai") || plain_saved.find("pc"));
}

}  // namespace decision_log_test
