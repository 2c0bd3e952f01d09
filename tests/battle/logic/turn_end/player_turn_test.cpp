// The player's turn start and its pass: hunger and TP, starvation, the heal
// block, the periodic trap laying, the DP merge table and the TP reactions.
#include "battle/logic/turn_end/player_steps.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "turn_end_fixture.h"

namespace player_turn_test {
namespace {

using namespace turn_end_fixture;

// Runs whole turn starts on a battle with one player and reads the outcome from the pass counters,
// the player's HP and TP and the orders. start_turns appends to all_, so order counts taken from
// it cover the whole test, not the last turn. The first pass of a fresh player settles and changes
// neither hunger nor HP, which is why many expected values lag one turn behind the turn count. The
// periodic trap tests instead call their step directly with a recording hook, and the merge test
// needs no battle.
class PlayerTurnTest : public TurnEndTest {
 protected:
  void SetUp() override {
    TurnEndTest::SetUp();
    player_ = add_player();
    plovik::data::status().for_write().hp = 100.0;
  }
  // Runs `count` turn starts, keeping every order.
  void start_turns(int count) {
    for (int i = 0; i < count; ++i) {
      const act::order_list_t orders = logic::start_turn(*mode_);
      all_.insert(all_.end(), orders.begin(), orders.end());
    }
  }
  std::shared_ptr<unit::player_unit_t> player_;
  act::order_list_t all_;
};

TEST_F(PlayerTurnTest, TpDropsByOneEveryTenSettledPasses) {
  unit::set_player_tp(50);
  start_turns(1);  // the first pass only settles
  EXPECT_EQ(mode_->player_pass.hunger, 0);
  // From the second pass on the counter gains 20 a pass: nine passes make 180, and the next brings
  // it to 200, which takes one TP and starts the counter again at 0.
  start_turns(9);
  EXPECT_EQ(mode_->player_pass.hunger, 180);
  EXPECT_EQ(unit::player_tp_raw(), 50);
  start_turns(1);
  EXPECT_EQ(unit::player_tp_raw(), 49);
  EXPECT_EQ(mode_->player_pass.hunger, 0);
  start_turns(10);
  EXPECT_EQ(unit::player_tp_raw(), 48);
  const auto changes = lines_of(all_, "change_tp_t");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NE(changes[1].find("value=48"), std::string::npos) << changes[1];
  // 1 + 9 + 1 + 10 turns: the settling pass is counted here although it adds no hunger.
  EXPECT_EQ(mode_->player_pass.passes, 21);
}

TEST_F(PlayerTurnTest, KindTenPassivesAndTheFloorSettingsChangeTheHungerStep) {
  // The entry adds 10 (+20) with a floor of 5 (+16): 30 a pass; the floor's
  // factor 0.5 makes that 45, the accelerated floor (86: 1.0) then 90.
  constexpr int32_t kHungry = 0x24000040;
  set_tables({passive_row(kHungry, 10, 5, 0.0f, 0.0f, 10)}, {condition_row(kHungry)});
  // set_config remounts the files and resets the tables, so it follows set_tables, and the new
  // player and its condition record are looked up after both.
  set_config({{86, 1.0}});
  mode_->units.erase(player_->id());  // its race record went with the old tables
  player_ = add_player();
  unit::set_player_tp(50);
  player_->add_passive(plovik::data::find_condition_record(kHungry), 1.0);
  for (auto& [kind, entry] : player_->own_passives_mut()) entry.turns = 1000.0;  // outlasts the test
  mode_->player_pass.hunger_factor = 0.5f;
  // The first of the two turns settles, so 45 is the step of a single pass. The accelerated turn
  // below leaves the counter at 135, still short of the 200 that would cost a TP and clear it.
  start_turns(2);
  EXPECT_EQ(mode_->player_pass.hunger, 45);
  mode_->accel_hungry = true;
  start_turns(1);
  EXPECT_EQ(mode_->player_pass.hunger, 45 + 90);
}

TEST_F(PlayerTurnTest, StarvationCostsOneHpEverySecondPass) {
  struct case_t {
    const char* name;
    bool starve_flag;
    int passes;
    double hp_after;
  };
  const case_t cases[] = {
      {"weight 1: -5000 a pass", false, 5, 98.0},  // passes 2-5 add -20000
      {"weight 3: -15000 a pass", true, 3, 97.0},  // passes 2-3 add -30000
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    plovik::data::status().for_write().hp = 100.0;
    // Each case needs a fresh start, with an empty accumulator and no log, so that its first pass
    // settles again. Otherwise the second case would starve for three passes instead of two and
    // lose 4 HP, not 3.
    player_->general = 0;
    player_->pc_log.reset();
    unit::set_player_tp(0);
    mode_->player_pass.starve_flag = c.starve_flag ? 1 : 0;
    start_turns(c.passes);
    EXPECT_EQ(player_->hp(), c.hp_after);
    // 10000 in the accumulator are worth 1 HP, and both cases add up to a whole multiple of it, so
    // nothing is left over.
    EXPECT_EQ(player_->general, 0);
  }
}

TEST_F(PlayerTurnTest, AStarvedPlayerFallsAndTheBattleRecordsTheDefeat) {
  plovik::data::status().for_write().hp = 1.0;
  unit::set_player_tp(0);
  // One turn settles and two starve at -5000 each, which together cost the 1 HP the player has
  // left.
  start_turns(3);
  // player_ still owns the unit after the map has dropped it, so its HP can be read here.
  EXPECT_LT(player_->hp(), 1.0);
  EXPECT_EQ(mode_->units.count(player_->id()), 0u);
  EXPECT_NE(plovik::data::result_section().get().result, -1);
  // A decided battle runs no further pass.
  const int32_t passes = mode_->player_pass.passes;
  start_turns(1);
  EXPECT_EQ(mode_->player_pass.passes, passes);
}

TEST_F(PlayerTurnTest, HealBlockKeepsRegenerationFromTheHp) {
  plovik::data::status().for_write().hp = 50.0;
  unit::set_player_tp(50);
  mode_->general->mirrored_value = 1;
  // Six turns are one settling pass and five that could heal, yet the HP must not move.
  start_turns(6);
  EXPECT_EQ(player_->hp(), 50.0);
  mode_->general->mirrored_value = 0;
  // Lifting the block must show within one turn; the test asks for a rise and leaves its size
  // open.
  start_turns(1);
  EXPECT_GT(player_->hp(), 50.0);
}

TEST_F(PlayerTurnTest, ANegativeHealBlockResetsHungerAndSkipsThePass) {
  unit::set_player_tp(50);
  start_turns(3);
  // Two passes of 20 after the settling one; an ordinary fourth pass would make this 60.
  ASSERT_EQ(mode_->player_pass.hunger, 40);
  mode_->general->mirrored_value = -1;
  start_turns(1);
  // The -1 lasts for one turn start: it becomes an ordinary block of 1, and script variable 25
  // holds the same value.
  EXPECT_EQ(mode_->general->mirrored_value, 1);
  EXPECT_EQ(plovik::data::get_ivalue(25), 1);
  EXPECT_EQ(mode_->player_pass.hunger, 0);
}

TEST_F(PlayerTurnTest, TpReactionsAtTwentyTenAndEmpty) {
  struct case_t {
    int32_t before;
    int32_t after;
    int32_t reaction;
  };
  // A reaction belongs to the drop that lands exactly on 20, 10 or 0, with its own result for 0.
  // Leaving 20 for 19 gives none, and neither does staying at 0, since nothing dropped.
  const case_t cases[] = {{21, 20, 33}, {11, 10, 33}, {1, 0, 34}, {15, 14, 0}, {20, 19, 0}, {0, 0, 0}};
  for (const case_t& c : cases)
    EXPECT_EQ(logic::tp_drop_reaction(c.before, c.after), c.reaction) << c.before << " -> " << c.after;
}

TEST_F(PlayerTurnTest, EachPassCountsThePassesAndAgesTrapsAndSensing) {
  const int32_t counted = plovik::data::get_ivalue(32);
  auto make_trap = [&](int32_t uses, int32_t x) {
    auto trap = std::make_shared<unit::ltrap_t>(
        unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                           plovik::data::find_unit_record(race_of_size(1)), {x, 3}, 0));
    trap->rem = uses;
    mode_->lowers.add(trap);
    return trap;
  };
  auto lasting = make_trap(plovik::battle::unit::kUnlimitedUses, 1);
  auto fading = make_trap(2, 2);
  auto general = mode_->general.get();
  // The first number is the passes an entry has left: one with 0 goes in the first pass, one with
  // 1 lasts through it and goes in the second. The list is written directly here, so recompute()
  // has to bring the combined bits into line.
  general->sources = {{0, 0x08}, {1, 0x02}};
  general->recompute();

  const act::order_list_t first = logic::start_turn(*mode_);
  EXPECT_EQ(mode_->player_pass.passes, 1);
  EXPECT_EQ(plovik::data::get_ivalue(32), counted + 1);
  EXPECT_EQ(fading->rem, 1);
  EXPECT_EQ(lasting->rem, plovik::battle::unit::kUnlimitedUses);
  EXPECT_EQ(lines_of(first, "footer_t").size(), 1u);
  // The first sensing entry ran out: the trap sensing bit went with it.
  ASSERT_EQ(general->sources.size(), 1u);
  // The mask 0x0A covers the two bits set above, 0x08 and 0x02, and ignores whatever else may be
  // combined.
  EXPECT_EQ(general->combined() & 0x0A, 0x02u);
  EXPECT_EQ(lines_of(first, "upd_marker_t").size(), 1u);

  const act::order_list_t second = logic::start_turn(*mode_);
  // The fading trap went from 2 uses to 1 in the first pass and reaches 0 in this one; the lasting
  // trap is the one that remains.
  EXPECT_EQ(mode_->lowers.size(), 1u);  // the used-up trap left the floor
  EXPECT_EQ(lines_of(second, "del_unit_actor_t").size(), 1u);
  EXPECT_TRUE(general->sources.empty());
  EXPECT_EQ(general->combined() & 0x0A, 0u);
}

TEST_F(PlayerTurnTest, ASlowedPlayerRunsItsPassEveryOtherTurn) {
  constexpr int32_t kSlowed = 0x24000042;  // kind 28 with a bound: slow state 1
  set_tables({passive_row(kSlowed, 28, 1)}, {condition_row(kSlowed)});
  set_config({});
  mode_->units.erase(player_->id());
  player_ = add_player();
  player_->add_passive(plovik::data::find_condition_record(kSlowed), 1.0);
  // A condition added with 1 turn would run out during the test and end the slowness with it.
  for (auto& [kind, entry] : player_->own_passives_mut()) entry.turns = 1000.0;
  std::vector<int32_t> passes;
  for (int i = 0; i < 4; ++i) {
    start_turns(1);
    passes.push_back(mode_->player_pass.passes);
  }
  // The pass runs in the first and third turns. In the second and fourth the player sits out and
  // the counter stands still.
  EXPECT_EQ(passes, (std::vector<int32_t>{1, 1, 2, 2}));
}

TEST_F(PlayerTurnTest, SettledPassesCountTheValetTurnsUpTo511) {
  plovik::data::unit_ref_t& ref = plovik::data::dung2_unit_ref();
  ref.id = 7;
  plovik::data::set_packed_level(ref, 509);
  start_turns(4);  // the first only settles
  // Three counting passes from 509 give 510, 511 and 511 again. The ten-bit field read here could
  // hold 1023, so the stop at 511 is a limit of the pass, not of the storage.
  EXPECT_EQ((ref.packed >> 10) & 0x3FF, 511);
  const auto shown = lines_of(all_, "change_valet_turn_t");
  // The pass that stays at 511 still sends its order, hence three and not two.
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(PlayerTurnTest, TheLossCounterRunsOutWithItsLine) {
  test_support::set_battle_texts({{2, {{250, {"<unit> lost"}}}}});
  mode_->general->loss = std::make_unique<plovik::battle::general_t::loss_t>();
  mode_->general->loss->value = 2;
  start_turns(1);
  ASSERT_TRUE(mode_->general->loss);
  // This countdown does not wait for the settling pass: the very first turn takes it from 2 to 1.
  EXPECT_EQ(mode_->general->loss->value, 1);
  EXPECT_TRUE(lines_of(all_, "show_loss_t").empty());
  start_turns(1);
  EXPECT_FALSE(mode_->general->loss);
  // Counted over both turns, so the line appears once, in the turn that removes the counter.
  EXPECT_EQ(lines_of(all_, "show_loss_t").size(), 1u);
  EXPECT_EQ(lines_of(all_, "log_t").size(), 1u);
}

TEST(DpMergeTest, PairsFoldIntoTheirSkillOnlyWhenNothingElseIsUnlocked) {
  struct case_t {
    std::vector<int32_t> unlocked;
    std::vector<int32_t> announced;
  };
  // The higher id of a pair is enough by itself, and the order within a pair does not matter. An
  // id from outside the pair, or halves of two different pairs, leaves the list as it was.
  const case_t cases[] = {
      {{0x12010011, 0x12010014}, {0x12010016}},
      {{0x12010014}, {0x12010016}},
      {{0x12010012, 0x12010015}, {0x12010017}},
      {{0x12010018, 0x12010013}, {0x12010019}},
      {{0x12010011, 0x12010014, 0x12010020}, {0x12010011, 0x12010014, 0x12010020}},
      {{0x12010011, 0x12010015}, {0x12010011, 0x12010015}},
      {{}, {}},
  };
  for (const case_t& c : cases) {
    std::vector<int32_t> ids = c.unlocked;
    logic::merge_unlocked(ids);
    EXPECT_EQ(ids, c.announced);
  }
}

class PeriodicTrapTest : public TurnEndTest {
 protected:
  static constexpr int32_t kLayer = 0x24000041;
  void SetUp() override {
    TurnEndTest::SetUp();
    // Interval 3, batch 2, cap 4.
    record_t row = passive_row(kLayer, 14, 3, 0.0f, 0.0f, 2);
    row.set(plovik::data::passive_layout::value, 4, 1);
    set_tables({row}, {condition_row(kLayer)});
    set_config({});
    // The hook captures this fixture; the base TearDown puts the saved hooks back, so it cannot be
    // called after the test object is gone.
    logic::turn_end_hooks().lay_traps = [this](plovik::battle::system_t&, int32_t count,
                                               const std::shared_ptr<plovik::driver::node_t>& token) {
      laid_.push_back(count);
      EXPECT_TRUE(token);
    };
    unit_ = put_unit(unit_recipe_t().at({2, 2}).condition(kLayer));
  }
  std::shared_ptr<test_unit_t> unit_;
  std::vector<int32_t> laid_;
  act::order_list_t orders_;
};

// The pass counter is set by hand. At 5 the step finds no schedule and sets 5 + 3 = 8, at 7 it
// waits, and at 8 it lays a batch of 2 and moves on to 11. orders_ is not cleared between the
// calls, so the single discard order belongs to the pass that laid traps.
TEST_F(PeriodicTrapTest, TheFirstDuePassOnlySchedules) {
  auto& pass = mode_->player_pass;
  pass.passes = 5;
  logic::periodic_traps(*unit_, orders_, nullptr);
  EXPECT_TRUE(laid_.empty());
  EXPECT_EQ(pass.next_trap_turn, 8);
  pass.passes = 7;
  logic::periodic_traps(*unit_, orders_, nullptr);
  EXPECT_TRUE(laid_.empty());
  pass.passes = 8;
  logic::periodic_traps(*unit_, orders_, nullptr);
  EXPECT_EQ(laid_, std::vector<int32_t>{2});
  EXPECT_EQ(pass.next_trap_turn, 11);
  EXPECT_EQ(lines_of(orders_, "discard_t").size(), 1u);
}

// The unit handed in decides, not the battle: the fixture's own unit still holds the layer, yet
// the plain one clears the schedule to 0. A later holder therefore begins with a scheduling pass
// again.
TEST_F(PeriodicTrapTest, WithoutTheLayerTheScheduleIsDropped) {
  auto& pass = mode_->player_pass;
  pass.next_trap_turn = 9;
  auto plain = put_unit(unit_recipe_t().at({4, 2}));
  logic::periodic_traps(*plain, orders_, nullptr);
  EXPECT_EQ(pass.next_trap_turn, 0);
  EXPECT_TRUE(orders_.empty());
}

}  // namespace
}  // namespace player_turn_test
