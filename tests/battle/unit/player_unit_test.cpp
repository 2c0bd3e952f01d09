// The player unit over the game state: its points and their limits, the HP
// floor of the difficulty, level and experience in the "pc" record, speed,
// the equipment reach and bonus with their caches, the ids it grants, the
// chain it leads, and the state that outlives the unit and its battle.
#include "battle/unit/player_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../data/game_fixture.h"
#include "support/battle_mode_fixture.h"
#include "battle/rules_link.h"
#include "battle/unit/player_points.h"
#include "battle/unit/valet_generation.h"
#include "battle/unit/valet_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item_stats.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "support/battle_screen_double.h"

namespace battle_test {
namespace {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;
using game_test::kArmor;
using game_test::kAxe;
using game_test::kBrute;
using game_test::kHero;
using game_test::kRing;
using game_test::kSword;
using game_test::kValet;
using game_test::passive_row;
using game_test::unit_row;

// Rows granted through the player's own set, one kind each.
constexpr int32_t kUnlimited = 0x24200001;   // kind 29
constexpr int32_t kFast = 0x24200002;        // kind 65, 4 moves
constexpr int32_t kSlow = 0x24200003;        // kind 65, 1 move
constexpr int32_t kSwordReach = 0x24200004;  // kind 58: sword worn, no ring worn
constexpr int32_t kAnyReach = 0x24200005;    // kind 58 without conditions
constexpr int32_t kGrants = 0x24200006;      // kind 32: two ids
constexpr int32_t kShape = 0x24200007;       // kind 86
// The two kind 58 rows give different reach ids, so a test can tell which row was chosen when both
// are present.
constexpr int32_t kSwordReachId = 0x22000077;
constexpr int32_t kAnyReachId = 0x22000088;
constexpr int32_t kGrantedA = 0x24000040;
constexpr int32_t kGrantedB = 0x24000041;
constexpr int32_t kHungerPassive = 0x2400001E;
// Stands for "computed, and no kind 58 entry holds". It differs from 0, which in the status
// object's cached totals means that the reach has not been computed yet.
constexpr int32_t kNoReach = 0x22FFFFFF;
// What attack_range_ex reports in place of kNoReach, together with its natural flag.
constexpr int32_t kNaturalReach = 0x220000F1;
// Devil skills: levels of DP at deviltry levels 0 and 1.
constexpr int32_t kDevilLow = 0x10000010;
constexpr int32_t kDevilHigh = 0x10000011;
// The hero, the sword and the axe (one above the sword) have different attributes, so the value
// returned shows where it was taken from.
constexpr int32_t kHeroAttribute = 3;
constexpr int32_t kSwordAttribute = 9;
constexpr uint8_t kSpeaks = 0x20;  // unit record byte +70: the race has reactions

// Level n needs 100 (n - 1) experience.
int32_t exp_of(int32_t level) { return level < 1 ? 0 : 100 * (level - 1); }

// The game state, its hooks and the rules table are global, so the fixture resets them around each
// test. SetUp only describes the rows; a test may still change them or the config before it calls
// start(), which writes them out as tables and builds the battle.
class PlayerUnitTest : public BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    data::game_state_hooks() = {};
    data::reset_all();
    using U = data::unit_layout;
    // Sword and axe also differ in their last argument, so their bonuses are unequal and a bonus
    // left over from the other weapon can be recognised.
    units = {unit_row(kHero, 0, 0, 0)
                 .set(U::attribute, kHeroAttribute)
                 .set(U::create_value, 1)
                 .set(U::flags, kSpeaks, 2),
             unit_row(kValet, 0, 0, 0).set(U::create_value, 1),
             unit_row(kBrute, 0, 0, 0).set(U::create_value, 1),
             unit_row(kSword, 7, 0x01, 0x01, 1.0f).set(U::attribute, kSwordAttribute),
             unit_row(kAxe, 7, 0x02, 0x01, 2.0f).set(U::attribute, kSwordAttribute + 1),
             unit_row(kArmor, 8, 0, 0x01, 3.0f),
             unit_row(kRing, 9, 0, 0x01)};
    using P = data::passive_layout;
    // In a kind 58 row a positive item id must be worn and a negative one must not be, while value
    // 2 holds the reach id granted. The last argument of passive_row is a slot of its own before
    // value 0, which is why kGrants can carry kGrantedA there and kGrantedB in value 0.
    passives = {passive_row(kUnlimited, 1, 29, 0),
                passive_row(kFast, 1, 65, 4),
                passive_row(kSlow, 1, 65, 1),
                passive_row(kSwordReach, 1, 58, kSword)
                    .set(P::value, 0, 0)
                    .set(P::value, -kRing, 1)
                    .set(P::value, kSwordReachId, 2),
                passive_row(kAnyReach, 1, 58, 0).set(P::value, kAnyReachId, 2),
                passive_row(kGrants, 1, 32, kGrantedA).set(P::value, kGrantedB, 0),
                passive_row(kShape, 1, 86, 5)};
    // Rows for levels 0 to 29. Levels 0 and 1 both start at 0 experience, level 2 at 100 and level
    // 29 at 2800.
    for (int n = 0; n < 30; ++n)
      levels.push_back(
          data_test::record_t(data::level_layout{}).set(data::level_layout::experience, exp_of(n)));
    // Entry 5 is the player's level cap. The tests of the cap lower it before start(), since the
    // file is written there.
    config = {{3, 1}, {5, 100}, {24, 0.2}, {91, 10000}};
  }
  void TearDown() override {
    // This drops one of two references; the battle's unit map holds the other, so the unit itself
    // goes with the mode on the next line. Both go before the global state they work on is reset.
    player.reset();
    mode.reset();
    plovik::battle::rules_table() = {};
    data::reset_all();
    data::game_state_hooks() = {};
    BattleModeTest::TearDown();
  }

  // Writes the tables, makes the battle and its player (the hero, ivalue 0).
  void start() {
    using S = data::skill_layout;
    using D = data::deviltry_layout;
    // The vectors are turned into files here, so a change to them after start() no longer reaches
    // the tables.
    file("btUnit", data_test::fld0(units));
    file("btPassive", data_test::fld0(passives));
    file("btLevel", data_test::fld0(levels));
    file("btConfig", game_test::config_document(config));
    // The two difficulties differ in flag 0x04, the one that keeps the player's HP at 1 or more.
    file("btDifficulty", data_test::fld0({difficulty_row(1, 0x00), difficulty_row(2, 0x04)}));
    // The skill row holds the DP limit and the deviltry row with the same id holds the level that
    // unlocks it: 30 DP at level 0 and 60 DP at level 1.
    file("btSkill", data_test::fld0({data_test::record_t(S{}, kDevilLow).set(S::level_value, 30),
                                     data_test::record_t(S{}, kDevilHigh).set(S::level_value, 60)}));
    file("btDeviltry", data_test::fld0({data_test::record_t(D{}, kDevilLow).set(D::level, 0),
                                        data_test::record_t(D{}, kDevilHigh).set(D::level, 1)}));
    mount();
    // Tables read earlier are dropped once the new files are mounted, so that the next lookup
    // reads this test's rows. The battle and the player made below already look records up.
    data::reset_all_tables();
    data::set_ivalue(data::kActivePlayer, kHero);
    mode = make_mode();
    player = make_player(*mode);
  }
  // Static and given its battle, so that a test can build a second player on a second battle
  // without running start() again.
  static std::shared_ptr<unit::player_unit_t> make_player(mode_t& battle) {
    const unit::unit_init_t init =
        unit::unit_init_t::from_args(&battle, battle.object_counter.get(), data::find_unit_record(kHero), 3,
                                     4, 2, unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<unit::player_unit_t>(init);
    // The battle shares ownership of the unit. A test that wants the unit destroyed has to clear
    // this map as well as its own pointer.
    battle.units[made->id()] = made;
    return made;
  }

  // A valet entering the battle at a corner, entered in the turn order under `order`.
  std::shared_ptr<unit::valet_unit_t> add_valet(int32_t race, uint32_t order, int32_t x, int32_t z) {
    unit::unit_init_t init =
        unit::unit_init_t::from_args(mode.get(), mode->object_counter.get(), data::find_unit_record(race), x,
                                     z, 0, unit::type_word::kValet, {1u, 2u, 3u, 4u});
    // The order is part of the init data, so it has to be set before the valet is constructed from
    // it.
    init.valet_order = order;
    auto valet = std::make_shared<unit::valet_unit_t>(init);
    mode->units[valet->id()] = valet;
    // Being in the unit map is not enough: this call enters the valet among the battle's valets,
    // which is what the chain and the deviltry level are tested against.
    mode->add_valet(valet);
    return valet;
  }

  // Grants a row through the player's own set; the caches that depend on the
  // passives are dropped as the rules do after a change.
  void grant(int32_t id) {
    data::add_condition(player->own_passives_mut(), id, 1, 5.0);
    player->refresh();
  }
  // The owner field takes the race id of the wearer; 0 means that the item lies in the bag and
  // nobody wears it.
  static data::item_t worn(int32_t id, int32_t owner) {
    data::item_t item(id, 2);
    item.count_or_owner = owner;
    return item;
  }
  // Replaces the whole bag and then invalidates the passives, so reach and bonus are computed from
  // the new items. A test that needs a stale cache writes to the bag directly instead.
  static void wear(std::vector<data::item_t> items) {
    data::bag_for_write().items = std::move(items);
    data::invalidate_passives();
  }

  std::vector<data_test::record_t> units, passives, levels;
  std::map<size_t, game_test::config_value_t> config;
  std::shared_ptr<mode_t> mode;
  std::shared_ptr<unit::player_unit_t> player;
};

TEST_F(PlayerUnitTest, RetireHandsTheDecisionLogsObjectThenTheAttachment) {
  auto log = std::make_shared<int>(1);
  auto kept = std::make_shared<int>(2);
  // The rules are installed before start() because the unit asks for its log object while it is
  // being made.
  plovik::battle::rules_table().decision_log_of = [log](unit::unit_t&) { return log; };
  plovik::battle::rules_table().pc_figure_object = [kept](unit::player_unit_t&) { return kept; };
  start();
  EXPECT_EQ(player->pc_log.get(), static_cast<void*>(log.get())) << "made with the unit";
  auto screen = std::make_unique<test_support::battle_screen_double_t>();
  // The mode takes ownership of the screen below, so this reference is the way to read the
  // recorded calls afterwards. It stays valid as long as the mode keeps that screen.
  test_support::battle_screen_double_t& records = *screen;
  mode->screen = std::move(screen);

  EXPECT_EQ(player->retire(), 0);
  const std::string id = std::to_string(player->id());
  ASSERT_EQ(records.names(), (std::vector<std::string>{"attach_to_actor", "attach_to_actor"}));
  EXPECT_EQ(records.records[0].arguments, id + ", set") << "the decision log's object first";
  EXPECT_EQ(records.records[1].arguments, id + ", null") << "then the (empty) attachment";
}

TEST_F(PlayerUnitTest, ReactionsNeedAnOccasionTheUnitAccepts) {
  start();
  struct case_t {
    double hp;
    int32_t occasion;
    bool reacts;
  };
  // An HP of 0.5 counts as dead, since anything below 1 does. A living player reacts to occasions
  // 5 and 22; a dead one is silent on 5 but still reacts to 16 and 17.
  const case_t cases[] = {
      {50.0, 5, true}, {0.5, 5, false}, {0.5, 16, true}, {0.5, 17, true}, {50.0, 22, true}};
  for (const case_t& c : cases) {
    player->set_hp(c.hp, false);
    const std::vector<unit::reaction_t> expected =
        c.reacts ? std::vector<unit::reaction_t>{{kHero, nullptr, c.occasion}}
                 : std::vector<unit::reaction_t>{};
    EXPECT_EQ(player->reaction(c.occasion, 9), expected) << c.hp << " " << c.occasion;
    // add_reactions must put the same entries into the caller's list that reaction() returns, and
    // leave the list empty when the occasion is refused.
    std::vector<unit::reaction_t> appended;
    player->add_reactions(appended, c.occasion, 9);
    EXPECT_EQ(appended, expected) << c.hp << " " << c.occasion;
  }
}

TEST_F(PlayerUnitTest, PointsAreLimitedByTheirMaximums) {
  start();
  struct case_t {
    size_t ivalue_count;   // script integers stored
    int32_t max_mp_value;  // integer 14 when stored
    int32_t mp, tp, dp;
    int32_t max_mp, shown_mp, shown_tp, shown_dp;
  };
  // Without valets only the deviltry row of level 0 counts: 30 DP at most.
  const case_t cases[] = {
      {14, 0, 50, 1, 10, 0, 0, 1, 10},     // 14 integers: no MP at all
      {15, 40, 50, 0, 45, 40, 40, 0, 30},  // MP and DP above their limits
      {15, 40, -5, 5, -2, 40, 0, 1, 0},    // negatives read 0, TP above its default limit of 1
      {20, 40, 12, -1, 30, 40, 12, 0, 30},
  };
  for (const case_t& c : cases) {
    // The size of the section matters, not just its values: with 14 integers index 14 does not
    // exist, so the maximum MP is 0 and a stored 50 shows as 0. With 15 and a limit of 40 the same
    // 50 shows as 40.
    data::ivalue_section().for_write().assign(c.ivalue_count, 0);
    // assign() has also zeroed integer 0, which names the active player, so the hero is put back.
    data::ivalue_section().for_write()[0] = kHero;
    if (c.ivalue_count > 14) data::ivalue_section().for_write()[14] = c.max_mp_value;
    unit::set_player_mp(c.mp);
    unit::set_player_tp(c.tp);
    unit::set_player_dp(c.dp);
    // The setters store the number as given, even -5 or 50 over a limit of 40. Limits are applied
    // on reading, so a limit that rises later uncovers the stored points again.
    EXPECT_EQ(unit::player_mp_raw(), c.mp);
    EXPECT_EQ(unit::player_tp_raw(), c.tp);
    EXPECT_EQ(unit::player_dp_raw(), c.dp);
    EXPECT_EQ(unit::player_max_mp(), c.max_mp) << c.ivalue_count;
    EXPECT_EQ(unit::player_mp(), c.shown_mp) << c.mp;
    EXPECT_EQ(unit::player_max_tp(), 1);
    EXPECT_EQ(unit::player_tp(), c.shown_tp) << c.tp;
    EXPECT_EQ(unit::player_max_dp(*player), 30);
    EXPECT_EQ(unit::player_dp_capped(*player), c.shown_dp) << c.dp;
  }

  // points_within takes its limits from the caller; HP goes through slot 21.
  unit::set_player_mp(50);
  unit::set_player_tp(3);
  unit::set_player_dp(-4);
  player->set_hp(80.0, false);
  // HP 80 is under 120 and stays, MP 50 drops to 20, TP 3 to 2, and DP -4 rises to 0.
  EXPECT_EQ(player->points_within({120.0, 20, 2, 9}), (unit::point_limits_t{80.0, 20, 2, 0}));
  // The HP limit of 0.2 would kill a living player, so the result is held at 1. MP stays 50
  // although the player's own maximum is still 40 from the last case, because the caller's 60 is
  // what counts here.
  EXPECT_EQ(player->points_within({0.2, 60, 5, 9}), (unit::point_limits_t{1.0, 50, 3, 0}));
  player->set_hp(0.5, false);
  EXPECT_EQ(player->points_within({50.0, 60, 5, 9}).hp, 0.0) << "a dead player clamps to 0";
}

TEST_F(PlayerUnitTest, TheDifficultyKeepsHpAtOneAtLeast) {
  start();
  struct case_t {
    int32_t difficulty;
    double value;
    double stored;
  };
  const case_t cases[] = {
      {1, 0.5, 0.5}, {1, 0.0, 0.0},  {1, -3.0, -3.0}, {2, 0.5, 1.0},
      {2, 0.0, 1.0}, {2, -3.0, 1.0}, {2, 1.0, 1.0},   {2, 7.25, 7.25},
  };
  for (const case_t& c : cases) {
    // The difficulty can be exchanged on a running battle because set_hp looks at it on the call.
    // With difficulty 1 a value of -3 is stored as it is; with difficulty 2 it becomes 1.
    mode->difficulty = data::find_difficulty_record(c.difficulty);
    EXPECT_EQ(player->set_hp(c.value, false), 0);
    EXPECT_EQ(player->hp(), c.stored) << c.difficulty << " " << c.value;
    // The HP lives in the global status record, and the unit reads it from there.
    EXPECT_EQ(data::status().get().hp, c.stored);
    // For the value 0.5 this stores 100.5 although 5 is passed as the maximum.
    player->set_hp(c.value + 100.0, true, 5.0);
    EXPECT_EQ(player->hp(), c.value + 100.0) << "flag and maximum are ignored";
  }
}

TEST_F(PlayerUnitTest, ExperienceMovesTheLevelAndANewBestLevelRefreshes) {
  start();
  struct case_t {
    const char* what;
    data::level_state_t before;
    int32_t amount;
    int32_t code, level, best, experience;
  };
  // The code is 0 when the level stays, 1 when it rises up to an earlier best, 2 when it passes
  // the best and -1 when it falls. For example 200 + 250 = 450 lies between 400 and 499, so level
  // 3 becomes 5. Falling from 450 to 250 gives level 3 and leaves the best level at 5.
  const case_t cases[] = {
      {"nothing to add", {3, 3, 250}, 0, 0, 3, 3, 250},
      {"within the level", {3, 3, 200}, 50, 0, 3, 3, 250},
      {"a new best", {3, 3, 200}, 250, 2, 5, 5, 450},
      {"up, not a new best", {3, 6, 200}, 150, 1, 4, 6, 350},
      {"down", {5, 5, 450}, -200, -1, 3, 5, 250},
  };
  for (const case_t& c : cases) {
    data::player_section().for_write() = c.before;
    // Caches that a refresh drops.
    player->bonus({1.0, 2.0, 3.0, 4.0});
    ASSERT_NE(player->bonus_cache, nullptr);
    const int32_t generation = data::passive_generation();
    const data::level_state_t before = data::player();

    const unit::level_result_t result = player->add_exp(c.amount);
    EXPECT_EQ(result.code, c.code) << c.what;
    EXPECT_EQ(player->level(), c.level) << c.what;
    EXPECT_EQ(player->base_level(), c.level) << c.what;
    EXPECT_EQ(player->peak_level(), c.best) << c.what;
    EXPECT_EQ(data::player().experience, c.experience) << c.what;
    // A plain rise or a fall keeps the bonus cache and the passive generation; a new best level
    // renews both.
    const bool refreshed = c.code == 2;
    EXPECT_EQ(player->bonus_cache == nullptr, refreshed) << c.what;
    EXPECT_EQ(data::passive_generation() != generation, refreshed) << c.what;
    // Adding nothing returns an empty result: its best level reads 0, not the player's real best
    // of 3, so a caller must look at the code first.
    if (c.amount == 0) {
      EXPECT_EQ(result.previous_best, 0);
      EXPECT_EQ(result.best, 0);
      EXPECT_EQ(data::player().level, before.level);
    }
  }
}

TEST_F(PlayerUnitTest, ExperienceStopsAtTheLevelCap) {
  config[5] = 4;
  start();
  data::player_section().for_write() = {3, 3, 200};
  EXPECT_EQ(player->level_cap(), 4);
  // 200 + 2000 = 2200 would be level 23. The cap holds the level at 4 and cuts the experience to
  // 399, one short of level 5, so level and experience still agree.
  EXPECT_EQ(player->add_exp(2000).code, 2);
  EXPECT_EQ(data::player().level, 4);
  EXPECT_EQ(data::player().experience, exp_of(5) - 1) << "kept inside the band of level 4";
}

TEST_F(PlayerUnitTest, SetLevelIsRefusedAndTheConsoleLevelUsesThePlayersCap) {
  config[5] = 20;
  start();
  data::player_section().for_write() = {3, 3, 200};
  // The general set_level does nothing for the player and returns an empty result; set_pc_level
  // below is the call that really moves the level.
  const unit::level_result_t refused = player->set_level(7);
  EXPECT_EQ(refused.code, 0);
  EXPECT_EQ(refused.best, 0);
  EXPECT_EQ(data::player().level, 3);

  const int32_t generation = data::passive_generation();
  const unit::level_result_t raised = player->set_pc_level(7);
  EXPECT_EQ(raised.code, 2);
  EXPECT_EQ(data::player().level, 7);
  // Setting a level also sets the experience to the first value of that level, here 600.
  EXPECT_EQ(data::player().experience, exp_of(7));
  EXPECT_NE(data::passive_generation(), generation) << "a new best level refreshes";
  EXPECT_EQ(player->set_pc_level(500).code, 2);
  EXPECT_EQ(data::player().level, 20) << "the player's cap";
  // Going down to 4 reports -1 and leaves the best level at 20.
  EXPECT_EQ(player->set_pc_level(4).code, -1);
  EXPECT_EQ(data::player().best_level, 20);
}

TEST_F(PlayerUnitTest, FixExpBringsExperienceIntoTheLevelsBand) {
  start();
  struct case_t {
    data::level_state_t before;
    int32_t reset;
    int32_t experience, best;
  };
  // The band of level 5 is 400 to 499: 50 is lifted to 400 and 9999 is cut to 499. The level
  // itself is taken as right and never changes; a best level below it is raised, here from 3 to 5,
  // and is also the return value.
  const case_t cases[] = {
      {{5, 5, 450}, 1, exp_of(5), 5},  // reset: the level's first experience
      {{5, 5, 450}, 0, 450, 5},
      {{5, 3, 50}, 0, exp_of(5), 5},  // below the band; the best level follows
      {{5, 8, 9999}, 0, exp_of(6) - 1, 8},
      {{5, 5, 450}, 2, 450, 5},  // only 1 resets
  };
  for (const case_t& c : cases) {
    data::player_section().for_write() = c.before;
    EXPECT_EQ(player->fix_exp(c.reset), c.best);
    EXPECT_EQ(data::player().experience, c.experience) << c.before.experience << " reset " << c.reset;
    EXPECT_EQ(data::player().best_level, c.best);
    EXPECT_EQ(data::player().level, c.before.level);
  }
}

TEST_F(PlayerUnitTest, SpeedComesFromTheFloorAndThePassives) {
  start();
  struct case_t {
    int32_t floor_speed;
    std::vector<int32_t> rows;
    unit::speed_t speed;
  };
  // The speed is the largest of 2, the floor's value and the moves of the kind 65 rows, not their
  // sum: slow and fast together give 4, and floor 6 with fast gives 6. A kind 29 row overrides all
  // of that and gives 0 with the unlimited flag set.
  const case_t cases[] = {
      {0, {}, {2, false}},
      {1, {}, {2, false}},
      {2, {}, {2, false}},
      {3, {}, {3, false}},
      {6, {}, {6, false}},
      {0, {kFast}, {4, false}},
      {0, {kSlow}, {2, false}},
      {6, {kFast}, {6, false}},
      {0, {kSlow, kFast}, {4, false}},
      {6, {kUnlimited, kFast}, {0, true}},
  };
  for (const case_t& c : cases) {
    data::clear_conditions(player->own_passives_mut());
    for (int32_t id : c.rows) data::add_condition(player->own_passives_mut(), id, 1, 5.0);
    // The rows were written straight into the set, so the cached speed has to be dropped here;
    // otherwise a case would read the speed of the one before it.
    player->refresh();
    mode->general->extra = c.floor_speed;
    EXPECT_EQ(player->speed(), c.speed) << c.floor_speed << " rows " << c.rows.size();
  }
  // The speed is kept in the status object until the passives change.
  data::clear_conditions(player->own_passives_mut());
  player->refresh();
  mode->general->extra = 5;
  EXPECT_EQ(player->speed(), (unit::speed_t{5, false}));
  // Slot 0 of the totals is the cached speed. Because it is filled, lowering the floor's value to
  // 0 below has no effect until the passives are invalidated.
  EXPECT_EQ(data::status().passive_totals[0], 5);
  mode->general->extra = 0;
  EXPECT_EQ(player->speed(), (unit::speed_t{5, false}));
  data::invalidate_passives();
  EXPECT_EQ(player->speed(), (unit::speed_t{2, false}));
}

TEST_F(PlayerUnitTest, EquipmentReachFollowsTheFirstKind58EntryWhoseConditionsHold) {
  start();
  struct case_t {
    const char* what;
    std::vector<int32_t> rows;
    std::vector<data::item_t> bag;
    int32_t reach_id;
  };
  // Rows are tried in the order they were added and the first whose conditions hold wins. With the
  // axe worn kSwordReach fails, and the search goes on to kAnyReach. An item must be worn by the
  // hero to count, so one in the bag or on a valet fails the condition.
  const case_t cases[] = {
      {"no kind 58", {}, {worn(kSword, kHero)}, kNoReach},
      {"sword, no ring", {kSwordReach}, {worn(kSword, kHero), worn(kArmor, kHero)}, kSwordReachId},
      {"sword and ring", {kSwordReach}, {worn(kSword, kHero), worn(kRing, kHero)}, kNoReach},
      {"another weapon", {kSwordReach}, {worn(kAxe, kHero)}, kNoReach},
      {"the sword in the bag, not worn", {kSwordReach}, {worn(kSword, 0)}, kNoReach},
      {"worn by a valet", {kSwordReach}, {worn(kSword, kValet)}, kNoReach},
      {"the first that holds", {kSwordReach, kAnyReach}, {worn(kSword, kHero)}, kSwordReachId},
      {"the next when the first fails", {kSwordReach, kAnyReach}, {worn(kAxe, kHero)}, kAnyReachId},
  };
  for (const case_t& c : cases) {
    data::clear_conditions(player->own_passives_mut());
    for (int32_t id : c.rows) data::add_condition(player->own_passives_mut(), id, 1, 5.0);
    // Added in all cases so that a granted reach has exactly one kind 86 entry to carry along. It
    // does not affect which reach is chosen.
    data::add_condition(player->own_passives_mut(), kShape, 1, 5.0);
    wear(c.bag);
    player->refresh();
    EXPECT_EQ(player->equipment_reach(), c.reach_id) << c.what;
    // Starts at -1 so that the 0 expected for the natural reach is known to have been written by
    // the call.
    int32_t target = -1;
    const unit::reach_t reach = player->attack_range_ex(target);
    if (c.reach_id == kNoReach) {
      EXPECT_TRUE(reach.natural) << c.what;
      EXPECT_EQ(reach.reach_id, kNaturalReach) << c.what;
      EXPECT_EQ(target, 0) << c.what;
      EXPECT_FALSE(player->has_attack_range()) << c.what;
    } else {
      EXPECT_FALSE(reach.natural) << c.what;
      EXPECT_FALSE(reach.open) << c.what;
      EXPECT_EQ(reach.reach_id, c.reach_id) << c.what;
      EXPECT_EQ(target, 0x220000F0) << c.what;
      EXPECT_EQ(reach.kind86.size(), 1u) << c.what;
      EXPECT_TRUE(player->has_attack_range()) << c.what;
    }
  }
}

TEST_F(PlayerUnitTest, EquipmentReachReadsTheEquipmentOfTheInitialRace) {
  start();
  data::add_condition(player->own_passives_mut(), kSwordReach, 1, 5.0);
  // After the change the player is of the valet's race, but the reach still looks for items worn
  // by the hero. The attribute does the opposite and follows the current race.
  ASSERT_TRUE(player->change_race(data::find_unit_record(kValet), false));
  wear({worn(kSword, kValet)});
  EXPECT_EQ(player->equipment_reach(), kNoReach) << "the current race's sword does not count";
  wear({worn(kSword, kHero)});
  EXPECT_EQ(player->equipment_reach(), kSwordReachId);
  // has_attack_range computes the reach itself when nothing is cached.
  data::invalidate_passives();
  // Slot 2 of the totals caches the reach, and 0 means not computed. has_attack_range must fill it
  // here rather than take the 0 as an answer.
  EXPECT_EQ(data::status().passive_totals[2], 0);
  EXPECT_TRUE(player->has_attack_range());
  EXPECT_EQ(data::status().passive_totals[2], kSwordReachId);
}

TEST_F(PlayerUnitTest, TheBonusCacheHoldsForOnePassiveGenerationAndOneBase) {
  start();
  const unit::stats_t base = {10.0, 20.0, 30.0, 40.0};
  wear({worn(kSword, kHero)});
  // The expected values come from the same function the bonus is built on, so the test checks the
  // caching and not the item arithmetic.
  const unit::stats_t with_sword = data::equipment_stats(base, kHero, data::bag(), nullptr, true);
  ASSERT_NE(with_sword, unit::stats_t{}) << "the sword adds something";
  EXPECT_EQ(player->bonus(base), with_sword);

  // A change the cache is not told of keeps the cached values.
  data::bag_for_write().items = {worn(kAxe, kHero)};
  const unit::stats_t with_axe = data::equipment_stats(base, kHero, data::bag(), nullptr, true);
  ASSERT_NE(with_axe, with_sword);
  EXPECT_EQ(player->bonus(base), with_sword);
  // Another base or a new passive generation computes again.
  const unit::stats_t other = {10.0, 20.0, 30.0, 41.0};
  EXPECT_EQ(player->bonus(other), data::equipment_stats(other, kHero, data::bag(), nullptr, true));
  // The cache holds a single base. Asking for the other one replaced the entry, so the first base
  // is computed anew and now shows the axe.
  EXPECT_EQ(player->bonus(base), with_axe);
  data::bag_for_write().items = {worn(kSword, kHero)};
  data::invalidate_passives();
  EXPECT_EQ(player->bonus(base), with_sword);

  unit::stats_t stats = {1.0, 1.0, 1.0, 1.0};
  // The bonus is worked out from the second argument and added to the first, which need not be the
  // same stats.
  player->add_bonus(stats, base);
  for (size_t i = 0; i < stats.size(); ++i) EXPECT_EQ(stats[i], 1.0 + with_sword[i]) << i;
}

TEST_F(PlayerUnitTest, TheAttributeIsTheWornWeaponsOfTheCurrentRace) {
  start();
  EXPECT_EQ(player->attribute(), kHeroAttribute);
  // The armor comes first in the bag, so the search has to pass over worn items that are not
  // weapons.
  wear({worn(kArmor, kHero), worn(kSword, kHero)});
  EXPECT_EQ(player->attribute(), kSwordAttribute);
  wear({worn(kSword, kValet)});
  EXPECT_EQ(player->attribute(), kHeroAttribute) << "another wearer's weapon";
  player->change_race(data::find_unit_record(kValet), false);
  EXPECT_EQ(player->attribute(), kSwordAttribute) << "the current race wears it";
}

TEST_F(PlayerUnitTest, GrantedIdsAddTheHungerPassiveOnAHungryFloor) {
  start();
  data::add_condition(player->own_passives_mut(), kGrants, 1, 5.0);
  std::vector<int32_t> ids;
  player->collect_passive_ids(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{kGrantedA, kGrantedB}));
  // The flag is set without a refresh and still takes effect, so it is looked at when the ids are
  // collected. The hunger passive comes after the granted ids.
  mode->accel_hungry = true;
  ids.clear();
  player->collect_passive_ids(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{kGrantedA, kGrantedB, kHungerPassive}));
}

TEST_F(PlayerUnitTest, TheMaximumDpIsRemadeWhenTheValetCounterMoves) {
  start();
  std::shared_ptr<const plovik::info::devilinf_t> first;
  unit::player_devil_info(*player, first);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->a, 0);
  EXPECT_EQ(first->b, 0);
  EXPECT_EQ(unit::player_max_dp(*player), 30) << "deviltry level 0 only";

  // An owned valet changes the information only once the counter moves.
  data::valet_section().for_write()[kValet].unit_id = kValet;
  std::shared_ptr<const plovik::info::devilinf_t> info;
  unit::player_devil_info(*player, info);
  // Compares the pointers: the information is the same object as before, although a valet is now
  // owned.
  EXPECT_EQ(info, first);
  // Writing to the valet section does not move the counter, so code that changes the owned valets
  // has to do so or the old information stays in use.
  ++unit::valet_generation;
  unit::player_devil_info(*player, info);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->b, 1);
  // The battle remembers the counter value its information was made for, which is how it knows
  // when to remake it.
  EXPECT_EQ(mode->devil_generation, unit::valet_generation);

  // A valet entering moves the counter: one alive, one owned reaches level 1.
  const std::shared_ptr<unit::valet_unit_t> valet = add_valet(kValet, 1, 4, 5);
  EXPECT_EQ(unit::player_max_dp(*player), 60);
  unit::set_player_dp(100);
  EXPECT_EQ(unit::player_dp_capped(*player), 60);
  valet->set_hp(0.0, false);
  EXPECT_EQ(unit::player_max_dp(*player), 30) << "a dead valet no longer counts";
  // The stored 100 is untouched; the shown DP went from 60 to 30 just because the limit fell.
  EXPECT_EQ(unit::player_dp_capped(*player), 30);
}

TEST_F(PlayerUnitTest, ThePlayerLeadsTheChain) {
  start();
  EXPECT_EQ(player->previous(true, true), nullptr);
  EXPECT_EQ(player->next(false), nullptr) << "no valets";
  const unit::has_unit_chain_t::chain_t alone = player->chain();
  ASSERT_EQ(alone.members.size(), 1u);
  EXPECT_EQ(alone.members[0], player);
  EXPECT_EQ(alone.index, 0);

  // The player stands at (3, 4): the first valet beside it, the second far off.
  const std::shared_ptr<unit::valet_unit_t> near = add_valet(kValet, 1, 4, 5);
  const std::shared_ptr<unit::valet_unit_t> far = add_valet(kBrute, 2, 9, 9);
  EXPECT_EQ(player->next(false), near);
  EXPECT_EQ(player->previous(false, false), nullptr);
  const unit::has_unit_chain_t::chain_t run = player->chain();
  ASSERT_EQ(run.members.size(), 2u);
  EXPECT_EQ(run.members[0], player);
  EXPECT_EQ(run.members[1], near);
  EXPECT_EQ(run.index, 0);

  near->set_hp(0.0, false);
  EXPECT_EQ(player->next(false), near) << "live, though dead";
  EXPECT_EQ(player->next(true), far) << "the first alive";
  // next(true) skips the dead valet, but the far one it finds is not beside the player, so the
  // chain ends at the player alone.
  EXPECT_EQ(player->chain().members.size(), 1u);

  // A dead player leads nothing: the chain is empty, without even the player in it, and the index
  // -1 says so. Callers must not use the index before checking it.
  player->set_hp(0.5, false);
  const unit::has_unit_chain_t::chain_t dead = player->chain();
  EXPECT_TRUE(dead.members.empty());
  EXPECT_EQ(dead.index, -1);
}

TEST_F(PlayerUnitTest, ChangesThroughTheUnitOutliveTheUnitAndItsBattle) {
  start();
  // Integer 14 has to exist and be at least 7, or the MP read back through its limit at the end
  // would show less than was stored.
  data::ivalue_section().for_write().resize(15);
  data::ivalue_section().for_write()[14] = 99;
  data::player_section().for_write() = {1, 1, 0};
  data::status().bytes.present = true;  // as if just saved
  data::player_section().present = true;

  player->set_hp(42.5, false);
  unit::set_player_mp(7);
  unit::set_player_tp(1);
  unit::set_player_dp(3);
  player->add_exp(250);
  data::add_condition(player->own_passives_mut(), kFast, 1, 3.0);
  EXPECT_FALSE(data::status().bytes.present) << "the status is saved again";
  EXPECT_FALSE(data::player_section().present) << "the level record is saved again";

  // The weak pointer proves that the unit is really gone. Both owners, the battle's map and the
  // fixture's pointer, have to let go first; otherwise the values below might still come from a
  // living unit.
  std::weak_ptr<unit::player_unit_t> watch = player;
  mode->units.clear();
  player.reset();
  mode.reset();
  ASSERT_TRUE(watch.expired());

  EXPECT_EQ(data::status().get().hp, 42.5);
  EXPECT_EQ(data::status().get().mp, 7);
  // TP and DP are kept in the status record under the names second_amount and third_amount.
  EXPECT_EQ(data::status().get().second_amount, 1);
  EXPECT_EQ(data::status().get().third_amount, 3);
  EXPECT_EQ(data::player().level, 3);
  EXPECT_EQ(data::player().experience, 250);
  EXPECT_EQ(data::condition_ids(data::status().get().passives), std::vector<int32_t>{kFast});

  // The next battle's player reads the same state.
  mode = make_mode();
  player = make_player(*mode);
  EXPECT_EQ(player->hp(), 42.5);
  EXPECT_EQ(player->level(), 3);
  EXPECT_EQ(unit::player_mp(), 7);
  // kFast was added to the first unit's set and is found through the second unit, because the set
  // belongs to the status record.
  EXPECT_TRUE(player->has_passive(65));
}

}  // namespace
}  // namespace battle_test
