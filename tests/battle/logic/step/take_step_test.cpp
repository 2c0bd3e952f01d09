// One step of a unit on a small room: the move and its walk order, confusion
// and veering drawn on the dungeon record's engines, and the player's
// attention cases in their order.
#include "battle/logic/step/take_step.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "battle/battle_options.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/placement/stepping.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/random.h"
#include "plib/any.h"
#include "support/battle_fixture.h"

namespace take_step_test {
namespace {

using namespace battle_fixture;
namespace battle = plovik::battle;
namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
namespace Xorshift = plovik::Xorshift;

// Room 1 is x 1 to 7, y 1 to 5.
const std::vector<std::string_view> kFloor = {
    "#########",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#1111111#",  //
    "#########",
};

// The side masks go in the first argument of sides(); a unit put down without them counts as an
// enemy in these tests.
constexpr uint8_t kPlayer = 0x01;
constexpr uint8_t kValet = 0x02;
constexpr int32_t kConfusedId = 0x24000026;
constexpr int32_t kVeeringId = 0x24000043;
constexpr int32_t kTrapRace = 0x01000810;
constexpr int32_t kItemRace = 0x01000811;
constexpr int32_t kPacedRace = 0x01000812;  // a unit kind with step frames of its own
// The walk order gives this as seconds at 30 frames each second: 9 / 30 = 0.3.
constexpr int32_t kPacedFrames = 9;
// These index the record's values_a array, so the two constants must match the engines take_step
// draws from; the tests predict draws by copying exactly these states.
constexpr size_t kConfusionState = 1;  // the dungeon record's engines
constexpr size_t kRandomState = 2;

struct step_t {
  int32_t dx;
  int32_t dy;
};
// The index is the direction: 0 is north with y growing downwards, 2 east, 4 south, 6 west, odd
// numbers the diagonals, and 8 the step in place. Neighbouring directions differ by one and wrap,
// so the two sides of 0 are 1 and 7.
constexpr std::array<step_t, 9> kSteps = {
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}}};

// The fixture puts process-wide state (dungeon record, battle configuration, remembered attention
// unit, options) into a known condition before each test and puts it back afterwards. Tests place
// units, traps and objects with the helpers, fix the chances or engine states if the draws matter,
// then call step() and read the one walk order it made.
class TakeStepTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    record_t trap = race_row(kTrapRace, 1, 4);
    record_t item = race_row(kItemRace, 1, 9);
    record_t paced = race_row(kPacedRace, 1);
    // The layout shares one field between several uses; for this unit kind it holds the step
    // frames that the walk order turns into a step time.
    paced.set(plovik::data::unit_layout::stack_limit_or_weapon_kind, kPacedFrames);
    set_tables({passive_row(kConfusedId, 26), passive_row(kVeeringId, 43)}, {}, {}, {trap, item, paced});
    ASSERT_TRUE(build_floor(kFloor));
    plovik::data::set_dungeon(nullptr);
    plovik::battle::reset_config();
    // The remembered enemy outlives a call to take_step, so one left by an earlier test could
    // raise attention here.
    logic::attention_unit().reset();
    saved_options_ = battle::battle_options();
    // The option reads its value through a pointer to skip_value_, which lets a test switch
    // skipping on or off by assigning that member.
    skip_ = {"BtlSkipEnable", &skip_value_, 0};
    battle::battle_options().skip_enabled = &skip_;
  }
  void TearDown() override {
    // The options still point at skip_, a member of this fixture, so they are restored before the
    // fixture object goes away.
    battle::battle_options() = saved_options_;
    logic::attention_unit().reset();
    plovik::battle::reset_config();
    plovik::data::set_dungeon(nullptr);
    BattleTest::TearDown();
  }

  // Battle configuration doubles 30 (a step's confusion) and 31 (a lost step).
  static void set_chances(double confusion, double lost) {
    auto& config = plovik::battle::config();
    // The whole list is replaced, with 40 entries so that indices 30 and 31 exist; the other
    // entries become 0. The chances hold until the next reset_config.
    config.values = std::make_unique<std::vector<any::CAny>>(40, any::CAny(0));
    (*config.values)[30] = any::CAny(confusion);
    (*config.values)[31] = any::CAny(lost);
  }
  // Returns a reference, so the same helper seeds an engine before a step and reads its state
  // afterwards.
  static uint32_t& state(size_t k) { return plovik::data::dungeon().raw().values_a[k]; }

  std::shared_ptr<test_unit_t> player(point_t at) {
    return put_unit(unit_recipe_t().at(at).sides(kPlayer, 0));
  }
  std::shared_ptr<test_unit_t> enemy(point_t at) { return put_unit(unit_recipe_t().at(at)); }
  void lay_trap(point_t at, bool shown) {
    // The trap is built the ordinary way and then marked shown or hidden through ext, since the
    // attention rules treat the two differently.
    auto init = battle::unit::lower_init_t::trap_from_args(mode_.get(), mode_->object_counter.get(),
                                                           plovik::data::find_unit_record(kTrapRace), at, 0);
    init.ext = shown;
    mode_->lowers.add(std::make_shared<battle::unit::ltrap_t>(init));
  }
  void lay_object(point_t at) {
    battle::unit::lower_base_init_t init;
    init.owner = mode_.get();
    // Ids come from the battle's own counter, the one traps use as well, so objects and traps in
    // the same index do not share an id.
    init.id = battle::unit::next_object_id(*mode_->object_counter);
    init.race = plovik::data::find_unit_record(kItemRace);
    init.x = at.x;
    init.z = at.y;
    mode_->lowers.add(std::make_shared<battle::unit::lower_t>(init));
  }

  // One step; the walk order it made, or null.
  const act::move_t* step(test_unit_t& unit, int32_t direction, int32_t mode = 0, bool steady = false) {
    // The returned pointer looks into orders_, so it is good only until the next call of step(),
    // which clears the list.
    orders_.clear();
    // take_step has to return true even if confusion loses the step; a lost step shows as an empty
    // list, not as a false result.
    EXPECT_TRUE(logic::take_step(orders_, unit, mode, direction, steady));
    EXPECT_LE(orders_.size(), 1u);
    // Null also comes back for an order of another type, so a test that means "no order" can check
    // orders_ itself as well.
    return orders_.empty() ? nullptr : dynamic_cast<const act::move_t*>(orders_.front().get());
  }
  bool attention(test_unit_t& unit, int32_t direction) {
    // A missing order fails the test here and then counts as no attention, which avoids reading
    // through null.
    const act::move_t* order = step(unit, direction);
    EXPECT_NE(order, nullptr);
    return order && order->attention != 0;
  }

  act::order_list_t orders_;
  battle::battle_options_t saved_options_;
  int32_t skip_value_ = 0;
  setting_t skip_{};
};

TEST_F(TakeStepTest, EveryDirectionMovesTheAreaAndFacing) {
  for (int32_t d = 0; d <= 8; ++d) {
    SCOPED_TRACE(d);
    // The unit of the previous direction would otherwise still stand in the room and could block
    // this one.
    mode_->units.clear();
    const auto unit = put_unit(unit_recipe_t().at({3, 2}).size(2).facing(4));
    const act::move_t* order = step(*unit, d);
    ASSERT_NE(order, nullptr);
    const int32_t x = 3 + kSteps[d].dx;
    const int32_t y = 2 + kSteps[d].dy;
    // Areas are half open: a unit of size 2 stepping north-east from (3, 2) covers {4, 1, 6, 3},
    // that is columns 4 and 5 and rows 1 and 2. From this start all nine results stay inside the
    // room.
    EXPECT_EQ(unit->area(), (area_t{x, y, x + 2, y + 2}));
    EXPECT_EQ(unit->dir, d) << "a step in place stores facing 8";
    EXPECT_EQ(order->unit, unit->id());
    EXPECT_EQ(order->cell_x, x);
    EXPECT_EQ(order->cell_z, y);
    EXPECT_EQ(order->facing, d);
    EXPECT_EQ(order->extra, 0);
  }
}

TEST_F(TakeStepTest, WalkOrderCarriesTheStepPaceAndTheSides) {
  const struct {
    unit_recipe_t recipe;
    double step_time;  // NaN: the common pace
    uint8_t is_player;
    uint8_t is_valet;
  } cases[] = {
      {unit_recipe_t().at({2, 2}), std::nan(""), 0, 0},
      {unit_recipe_t().at({2, 2}).race(kPacedRace), kPacedFrames / 30.0, 0, 0},
      {unit_recipe_t().at({2, 2}).sides(kPlayer, 0), std::nan(""), 1, 0},
      {unit_recipe_t().at({2, 2}).race(kPacedRace).sides(kValet, 0), kPacedFrames / 30.0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipe.race_id);
    mode_->units.clear();
    const auto unit = put_unit(c.recipe);
    const act::move_t* order = step(*unit, 3);
    ASSERT_NE(order, nullptr);
    // NaN compares unequal to everything, itself included, so the common pace needs its own check
    // instead of an equality.
    if (std::isnan(c.step_time))
      EXPECT_TRUE(std::isnan(order->step_time));
    else
      EXPECT_DOUBLE_EQ(order->step_time, c.step_time);
    EXPECT_EQ(order->is_player, c.is_player);
    EXPECT_EQ(order->is_valet, c.is_valet);
  }
}

TEST_F(TakeStepTest, SpeedModeAndExtraValue) {
  const auto foe = enemy({2, 2});
  const auto hero = player({5, 4});
  const struct {
    test_unit_t* unit;
    int32_t mode;
    int32_t speed;
    bool player;
  } cases[] = {
      {foe.get(), 0, 0, false}, {foe.get(), 1, 1, false}, {foe.get(), 2, 1, false},
      {hero.get(), 0, 0, true}, {hero.get(), 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Direction 8 leaves the units where they are, so both can be reused from case to case.
    const act::move_t* order = step(*c.unit, 8, c.mode);
    ASSERT_NE(order, nullptr);
    // For an enemy modes 1 and 2 both give speed 1, while the player stays at 0 in mode 1.
    EXPECT_EQ(order->speed_mode, c.speed);
    // The extra value is the unit's own id on a player's step and 0 on an enemy's.
    EXPECT_EQ(order->extra, c.player ? static_cast<int32_t>(c.unit->id()) : 0);
  }
}

// What the confusion draws give for the dungeon states, drawn the same way
// on copies: the strike on the confusion engine, then the lost step and the
// first direction tried on the random engine.
struct confusion_draw_t {
  bool struck;
  bool lost;
  int32_t first;
};
confusion_draw_t expected_confusion(uint32_t confusion_state, uint32_t random_state, double strike,
                                    double lose) {
  // The engines are built from plain state values, so predicting the draws leaves the dungeon
  // record's states as they were for the real step.
  Xorshift::xorshift_t<32> confusion{confusion_state};
  Xorshift::xorshift_t<32> random{random_state};
  confusion_draw_t out{Xorshift::chance(strike, confusion), false, -1};
  // A unit that is not struck makes no draw on the random engine, so first keeps -1 and must not
  // be read as a direction.
  if (!out.struck) return out;
  // The lost step is drawn before the direction on the same engine. Swapping the two would pair
  // each decision with the other's number and the prediction would no longer match the step.
  out.lost = Xorshift::chance(lose, random);
  if (!out.lost) out.first = Xorshift::uniform_between(random, 0, 7);
  return out;
}

// Each seed runs the real step and the prediction from the same two states, then checks the branch
// the prediction names: not struck, lost, or stumbling in a drawn direction.
TEST_F(TakeStepTest, ConfusedStepsFollowTheDungeonDraws) {
  // Seeded cases over both engines at the default chances of 0.5.
  const std::array<uint32_t, 6> seeds = {2463534242u, 12345u, 987654321u, 55555u, 31337u, 4000000000u};
  int struck = 0;
  int lost = 0;
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit = put_unit(unit_recipe_t().at({4, 3}).facing(6).passive(kConfusedId));
    state(kConfusionState) = seed;
    // The two engines get different states, so a draw taken from the wrong engine has a chance to
    // show up as a different outcome.
    state(kRandomState) = seed ^ 0x5bd1e995u;
    const confusion_draw_t draw = expected_confusion(seed, seed ^ 0x5bd1e995u, 0.5, 0.5);
    const act::move_t* order = step(*unit, 0);
    if (!draw.struck) {
      EXPECT_EQ(unit->dir, 0) << "not struck: the asked way";
    } else if (draw.lost) {
      ++lost;
      EXPECT_EQ(order, nullptr) << "a lost step makes no order";
      EXPECT_EQ(unit->area(), (area_t{4, 3, 5, 4}));
      EXPECT_EQ(unit->dir, 6);
    } else {
      ++struck;
      // In the open room every direction passes; the facing is passed over.
      const int32_t expected = draw.first == 6 ? 7 : draw.first;
      // With the unit facing 6, a draw of 3 gives 3, while a draw of 6 is the facing itself and
      // moves on to 7.
      EXPECT_EQ(unit->dir, expected);
      ASSERT_NE(order, nullptr);
    }
  }
  // Without this the test could pass with every seed in the plain branch, having checked nothing
  // about confusion.
  EXPECT_GT(struck + lost, 0) << "the seeds strike at least once";
}

TEST_F(TakeStepTest, ConfusedUnitNeverStumblesIntoItsFacing) {
  set_chances(1.0, 0.0);  // always struck, never lost
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    mode_->units.clear();
    const auto unit =
        put_unit(unit_recipe_t().at({4, 3}).facing(static_cast<int32_t>(seed % 8)).passive(kConfusedId));
    // Multiplying by an odd number modulo 2^32 keeps the 40 states distinct and not zero; a
    // xorshift engine started at zero would stay at zero.
    state(kRandomState) = seed * 2654435761u;
    ASSERT_NE(step(*unit, 0), nullptr);
    // For seeds 8, 16, 24, 32 and 40 the facing is 0, the same as the asked direction, and even
    // then the unit must end up facing elsewhere.
    EXPECT_NE(unit->dir, static_cast<int32_t>(seed % 8));
  }
}

TEST_F(TakeStepTest, ConfusedUnitBoxedInGoesTheAskedWayUntested) {
  set_chances(1.0, 0.0);
  // Enemies on every neighbouring cell: nothing passes, so the asked
  // direction is taken even though it is blocked.
  const auto unit = put_unit(unit_recipe_t().at({4, 3}).facing(2).passive(kConfusedId));
  // Together the eight enemies hold x 3 to 5 and y 2 to 4 around the unit, so each direction the
  // confusion tries is refused.
  for (int32_t d = 0; d < 8; ++d) enemy({4 + kSteps[d].dx, 3 + kSteps[d].dy});
  // Confirms the premise: north is truly blocked, so the step below goes through without a
  // passability test.
  ASSERT_FALSE(battle::can_step(*unit, 0, 0));
  ASSERT_NE(step(*unit, 0), nullptr);
  EXPECT_EQ(unit->dir, 0);
  // The unit now shares (4, 2) with the enemy placed there. A caller that must not overlap units
  // has to rule that out before asking for the step.
  EXPECT_EQ(unit->area(), (area_t{4, 2, 5, 3}));
}

TEST_F(TakeStepTest, ConfusionLosesTheStepOnItsChance) {
  set_chances(1.0, 1.0);
  const auto unit = put_unit(unit_recipe_t().at({4, 3}).facing(2).passive(kConfusedId));
  EXPECT_EQ(step(*unit, 0), nullptr);
  // step() gives null for an order of another type too, so the empty list is checked on its own.
  EXPECT_TRUE(orders_.empty());
  EXPECT_EQ(unit->area(), (area_t{4, 3, 5, 4}));
  EXPECT_EQ(unit->dir, 2);

  // The loss chance stays at 1.0 to show that it counts only after a strike: with no strike the
  // step is made.
  set_chances(0.0, 1.0);  // never struck
  ASSERT_NE(step(*unit, 0), nullptr);
  EXPECT_EQ(unit->dir, 0);
}

TEST_F(TakeStepTest, SteadyStepIgnoresConfusionButVeers) {
  // With these chances an ordinary step of a confused unit is lost, so a step that succeeds shows
  // that the steady flag skipped the confusion.
  set_chances(1.0, 1.0);
  const auto unit = put_unit(unit_recipe_t().at({4, 3}).passive(kConfusedId));
  const uint32_t before = state(kRandomState);
  ASSERT_NE(step(*unit, 0, 0, true), nullptr);
  EXPECT_EQ(unit->dir, 0);
  EXPECT_EQ(state(kRandomState), before) << "no draw for a steady step";

  // Confused and veering: only a steady step veers; mode 1 always tries.
  const auto both = put_unit(unit_recipe_t().at({2, 3}).passive(kConfusedId).passive(kVeeringId));
  ASSERT_NE(step(*both, 0, 1, true), nullptr);
  // The sides of north are 0 + 1 = 1 and 0 - 1, which wraps to 7. From (2, 3) they lead to (3, 2)
  // and (1, 2), both free: the first unit now stands on (4, 2).
  EXPECT_TRUE(both->dir == 1 || both->dir == 7) << both->dir;
  EXPECT_EQ(step(*both, 0, 1, false), nullptr) << "not steady: confusion loses the step";
}

// Mode 0 veers on a chance of 0.5 from the confusion engine, mode 1 veers without asking, and mode
// 2 goes the asked way. The side is a second draw, taken from the random engine.
TEST_F(TakeStepTest, VeeringByExtraTurnMode) {
  const std::array<uint32_t, 5> seeds = {2463534242u, 77u, 123456789u, 42u, 3000000001u};
  for (const int32_t mode : {0, 1, 2}) {
    for (const uint32_t seed : seeds) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
      mode_->units.clear();
      const auto unit = put_unit(unit_recipe_t().at({4, 3}).facing(4).passive(kVeeringId));
      state(kConfusionState) = seed;
      state(kRandomState) = ~seed;
      Xorshift::xorshift_t<32> chance{seed};
      Xorshift::xorshift_t<32> random{~seed};
      int32_t expected = 2;
      // The short circuit matters: for mode 1 no chance is drawn on the copy, and for mode 2
      // neither copy is touched, so the expected direction stays 2.
      if (mode != 2 && (mode == 1 || Xorshift::chance(0.5, chance)))
        expected = Xorshift::chance(0.5, random) ? 1 : 3;
      ASSERT_NE(step(*unit, 2, mode), nullptr);
      EXPECT_EQ(unit->dir, expected);
      if (mode == 2) {
        EXPECT_EQ(state(kConfusionState), seed) << "mode 2 draws nothing";
        EXPECT_EQ(state(kRandomState), ~seed);
      }
    }
  }
}

TEST_F(TakeStepTest, VeerTriesTheOtherSideThenTheAskedWay) {
  const auto unit = put_unit(unit_recipe_t().at({4, 3}).facing(4).passive(kVeeringId));
  enemy({5, 2});  // north-east blocked
  // Whichever side is drawn first, mode 1 ends up on the south-east.
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    state(kRandomState) = seed;
    // Each step leaves the unit on (5, 4), so it goes back to (4, 3) before the next state is
    // tried.
    unit->move_to(4, 3);
    ASSERT_NE(step(*unit, 2, 1), nullptr);
    EXPECT_EQ(unit->dir, 3);
  }
  // The unit still stands on this cell from the last step; the next line takes it away, so both
  // sides are held by enemies when the step is asked for.
  enemy({5, 4});  // both sides blocked
  unit->move_to(4, 3);
  ASSERT_NE(step(*unit, 2, 1), nullptr);
  // East, (5, 3), is free, and it is what remains after both sides have failed.
  EXPECT_EQ(unit->dir, 2);
}

TEST_F(TakeStepTest, VeeringValetKeepsBesideThePlayer) {
  // A random state whose side draw tries the south-east first.
  uint32_t south_first = 0;
  // Tries one state after another until the first draw comes out false, which is the south-east
  // side for a step east. Zero marks "none found yet".
  for (uint32_t k = 1; south_first == 0; ++k) {
    Xorshift::xorshift_t<32> copy{k * 2654435761u};
    if (!Xorshift::chance(0.5, copy)) south_first = k * 2654435761u;
  }
  // The player stands north-east of the valet: veering south would leave it.
  const auto hero = player({6, 1});
  const auto valet = put_unit(unit_recipe_t().at({4, 2}).sides(kValet, 0).passive(kVeeringId));
  state(kRandomState) = south_first;
  ASSERT_NE(step(*valet, 2, 1), nullptr);
  EXPECT_EQ(valet->dir, 1) << "only the north-east keeps it beside the player";

  // Without a player on the floor it veers the way drawn.
  mode_->units.erase(hero->id());
  // The local hero keeps the unit alive after the erase, so the battle's own reference to the
  // player is cleared separately.
  mode_->player_ref.reset();
  // The same state is set again so the same side is drawn first; the missing player is then the
  // one thing that can change the result.
  state(kRandomState) = south_first;
  valet->move_to(4, 2);
  ASSERT_NE(step(*valet, 2, 1), nullptr);
  EXPECT_EQ(valet->dir, 3);
}

TEST_F(TakeStepTest, AttentionCasesInOrder) {
  // The player steps east from (2, 3) to (3, 3).
  struct case_t {
    const char* name;
    std::function<void()> set_up;
    bool attention;
  };
  const case_t cases[] = {
      {"nothing near", [] {}, false},
      {"a hidden trap on the new cell",
       [this] {
         lay_trap({3, 3}, false);
       },
       true},
      {"a hidden trap beside the path",
       [this] {
         // (4, 2) touches the new cell (3, 3), but a hidden trap counts just where the player
         // lands.
         lay_trap({4, 2}, false);
       },
       false},
      {"a shown trap beside the path",
       [this] {
         // The same distance from the new cell as the hidden trap above; being shown is what makes
         // it count.
         lay_trap({4, 4}, true);
       },
       true},
      {"an object ahead",
       [this] {
         lay_object({4, 3});
       },
       true},
      {"an object behind",
       [this] {
         // Next to the old cell but two columns from the new one.
         lay_object({1, 3});
       },
       false},
      {"an enemy coming adjacent",
       [this] {
         // One diagonal from the new cell (3, 3), and two columns from the old cell (2, 3).
         enemy({4, 4});
       },
       true},
      {"an enemy adjacent to the old cell only (G_old)",
       [this] {
         // Next to (2, 3) and two columns from (3, 3): enemies are also tested against the cell
         // the player leaves.
         enemy({1, 2});
       },
       true},
      {"an enemy two cells off",
       [this] {
         enemy({5, 1});
       },
       false},
      {"a fallen enemy",
       [this] {
         // Hp of 0.5 is above zero and still counts as fallen.
         put_unit(unit_recipe_t().at({4, 4}).hp(0.5));
       },
       false},
      {"a companion",
       [this] {
         put_unit(unit_recipe_t().at({4, 4}).sides(kValet, 0));
       },
       false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    mode_->units.clear();
    // Traps and objects live in this index, not among the units, so clearing the units alone would
    // carry them into the next case.
    mode_->lowers = battle::cell_index_t();
    logic::attention_unit().reset();
    const auto hero = player({2, 3});
    c.set_up();
    EXPECT_EQ(attention(*hero, 2), c.attention);
  }
}

TEST_F(TakeStepTest, TheRememberedEnemyIsTestedBeforeTheScan) {
  const auto hero = player({2, 3});
  const auto first = enemy({6, 1});                     // lower id
  std::shared_ptr<test_unit_t> second = enemy({4, 5});  // adjacent after the first step
  EXPECT_TRUE(attention(*hero, 3));                     // to (3, 4)
  // After the step to (3, 4) the enemy on (4, 5) touches the player while the one on (6, 1) is
  // three cells away, so the second one is remembered.
  EXPECT_EQ(logic::attention_unit().lock(), second);

  // Both near now: the remembered one keeps the place, though the scan
  // would find the lower id first.
  first->move_to(2, 3);
  // The enemy moved to (2, 3) touches (3, 4) as well, and direction 8 keeps the player where it
  // is, so both qualify at once.
  EXPECT_TRUE(attention(*hero, 8));
  EXPECT_EQ(logic::attention_unit().lock(), second);

  // A remembered unit that leaves the battle drops out; the scan finds the other.
  mode_->units.erase(second->id());
  // The test's own pointer also keeps the unit alive; the remembered reference expires only after
  // the map and this pointer have both let go.
  second.reset();
  EXPECT_TRUE(logic::attention_unit().expired());
  EXPECT_TRUE(attention(*hero, 8));
  EXPECT_EQ(logic::attention_unit().lock(), first);
}

// A shown trap beside the player raises attention on a real step, but not on a step in place; a
// hidden trap under the player counts in both.
TEST_F(TakeStepTest, StepInPlaceLooksOnlyAtItsOwnArea) {
  const auto hero = player({3, 3});
  lay_trap({4, 3}, true);  // beside: the band of a step in place is the area itself
  EXPECT_FALSE(attention(*hero, 8));
  lay_trap({3, 3}, false);
  EXPECT_TRUE(attention(*hero, 8));
}

TEST_F(TakeStepTest, SkipOptionAndPendingItemSilenceTheStep) {
  const auto hero = player({2, 3});
  // A shown trap on the very cell the player enters, so a quiet order below can come only from the
  // option or the pending item.
  lay_trap({3, 3}, true);
  skip_value_ = 1;
  const act::move_t* order = step(*hero, 2);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->attention, 0) << "BtlSkipEnable";
  EXPECT_EQ(order->speed_mode, 0);

  skip_value_ = 0;
  // The first step left the hero on (3, 3); it returns so that the second step meets the same
  // trap.
  hero->move_to(2, 3);
  const auto controller = mode_->make_main();
  ASSERT_NE(controller, nullptr);
  // An automatic walk held by the controller is what makes the battle report a pending item.
  controller->auto_walk = std::make_unique<battle::auto_walk_t>();
  ASSERT_TRUE(mode_->main_has_pending());
  order = step(*hero, 2);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->attention, 0) << "a pending item";
  // A pending item also changes the speed mode to 2, whereas the skip option leaves it at 0.
  EXPECT_EQ(order->speed_mode, 2);

  // A confused player with a pending item walks the asked way, drawing nothing.
  set_chances(1.0, 1.0);
  const auto confused = put_unit(unit_recipe_t().at({5, 1}).sides(kPlayer, 0).passive(kConfusedId));
  // Both chances are 1.0, so this step would be lost if confusion were applied; getting an order
  // shows that the pending item turns it off.
  ASSERT_NE(step(*confused, 4), nullptr);
  EXPECT_EQ(confused->dir, 4);
  controller->auto_walk.reset();
}

TEST_F(TakeStepTest, NonPlayerStepsRaiseNoAttention) {
  const auto foe = enemy({2, 3});
  // A trap on the new cell would alert the player, and the player's unit beside that cell might be
  // taken for a neighbour of interest; an enemy's step reports neither.
  lay_trap({3, 3}, true);
  player({4, 3});
  const act::move_t* order = step(*foe, 2);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->attention, 0);
}

TEST_F(TakeStepTest, RulesTableWalkStepIsAnOrdinarySteadyLessStep) {
  // Fills in the table's walk_step, which has to be there before the calls below.
  logic::register_step(battle::rules_table());
  set_chances(1.0, 1.0);
  const auto unit = put_unit(unit_recipe_t().at({4, 3}).passive(kConfusedId));
  act::order_list_t out;
  // The entry returns true although the step was lost; a caller learns of the loss from the empty
  // list.
  EXPECT_TRUE(battle::rules_table().walk_step(out, *unit, 0));
  EXPECT_TRUE(out.empty()) << "confusion applies to the table's step";
  const auto plain = put_unit(unit_recipe_t().at({2, 2}));
  EXPECT_TRUE(battle::rules_table().walk_step(out, *plain, 4));
  // Direction 4 is south, so the unit goes from (2, 2) to (2, 3).
  EXPECT_EQ(plain->area(), (area_t{2, 3, 3, 4}));
}

}  // namespace
}  // namespace take_step_test
