// What an enemy's fall hands out: the player's share of its worth, its
// money up to the purse's cap, the defeat bonuses by the enemy's rank, a
// boss's fall cell, and nothing but the chance of a floor item for a blocker.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/unit/lower.h"
#include "battle/unit/player_points.h"
#include "defeat_fixture.h"
#include "support/battle_screen_double.h"

namespace enemy_settlement_test {

using namespace defeat_fixture;
namespace data = plovik::data;

class EnemySettlementTest : public DefeatTest {};

TEST_F(EnemySettlementTest, OrdinaryFallSharesWorthTakesMoneyAndMarksTheRun) {
  auto player = add_player();
  auto enemy = add_enemy(0x01);
  enemy->add_carried(70);
  // The purse starts at 30 rather than empty, so the final 100 shows that the 70 were added and
  // did not replace what was there.
  data::set_ivalue(data::kMoney, 30);
  logic::settle_enemy_defeat(*enemy, logic::kFallOrdinary, {}, player.get(), recording_hooks());
  // Worth 11 at level 1 (|10| + 1); the player's half, 5.5, is granted as 5.
  EXPECT_EQ(transcript, (std::vector<std::string>{"experience " + std::to_string(player->id()) + " from " +
                                                      std::to_string(enemy->id()) + " 5",
                                                  "money 70"}));
  // The double records the amount it was granted, which must agree with the 5 reported through the
  // hook.
  EXPECT_EQ(player->grants, std::vector<int32_t>{5});
  EXPECT_EQ(data::get_ivalue(data::kMoney), 100);
  EXPECT_EQ(enemy->take_all_carried(), 0) << "the money left the enemy";
  EXPECT_EQ(mode_->defeat_flag, 1);
  // The set is keyed by race and not by unit id, so another enemy of the same race would find it
  // already marked.
  EXPECT_TRUE(data::kill_set().get().count(kFoeRace));
}

TEST_F(EnemySettlementTest, RemovalStoresABossFallCellAndGivesNothing) {
  auto player = add_player();
  // The foe byte 0x03 is the hostile bit 0 together with the boss bit 1. The direction and the
  // purse are set so that the test can tell what a removal stores from what it leaves alone.
  auto boss = add_enemy(0x03, {10, 6});
  boss->dir = 6;
  boss->add_carried(70);
  logic::settle_enemy_defeat(*boss, logic::kFallRemoved, {}, player.get(), recording_hooks());
  // The centre of a one-cell boss at (10, 6), two cells up and left.
  EXPECT_EQ(data::get_ivalue(19), 8);
  EXPECT_EQ(data::get_ivalue(20), 4);
  // The third stored value is the direction the boss faced, the 6 set above, written unchanged
  // beside the cell (10 - 2, 6 - 2).
  EXPECT_EQ(data::get_ivalue(21), 6);
  EXPECT_TRUE(transcript.empty());
  EXPECT_TRUE(player->grants.empty());
  EXPECT_EQ(data::get_ivalue(data::kMoney), 0);
  EXPECT_EQ(mode_->defeat_flag, 0);
  EXPECT_TRUE(data::kill_set().get().empty());
}

TEST_F(EnemySettlementTest, ABossFallsOutsideTheRunRecordsButStillGives) {
  auto player = add_player();
  auto boss = add_enemy(0x03, {3, 9});
  // This is the same ordinary fall as in the first test with only the boss bit added, so the
  // missing flag and kill mark come from that bit. The cell is stored here as well: (3 - 2, 9 - 2)
  // gives (1, 7).
  logic::settle_enemy_defeat(*boss, logic::kFallOrdinary, {}, player.get(), recording_hooks());
  EXPECT_EQ(data::get_ivalue(19), 1);
  EXPECT_EQ(data::get_ivalue(20), 7);
  EXPECT_EQ(mode_->defeat_flag, 0) << "a boss leaves the defeat flag";
  EXPECT_TRUE(data::kill_set().get().empty());
  EXPECT_FALSE(player->grants.empty());
}

TEST_F(EnemySettlementTest, MoneyStopsAtThePurseCap) {
  struct case_t {
    // The purse before the fall, what the enemy carries, the purse afterwards, and the lines
    // expected in the transcript.
    int32_t stored;
    int32_t carried;
    int32_t after;
    std::vector<std::string> reports;
  };
  // The report gives what was really added, not what was carried: from 99999990 only 9 of the 50
  // fit under 99999999. From -5 the result is 30 and not 25, and INT32_MAX + 50 would overflow if
  // it were added before the cap is checked.
  const std::vector<case_t> cases = {
      {100, 50, 150, {"money 50"}},   {99999990, 50, 99999999, {"money 9"}},
      {99999999, 50, 99999999, {}},    // at the cap: no gain, no report
      {-5, 30, 30, {"money 30"}},      // a negative purse counts as empty
      {INT32_MAX, 50, INT32_MAX, {}},  // above the cap already: nothing taken off
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.stored);
    // All cases share one transcript, so the lines of the case before have to go first.
    transcript.clear();
    data::set_ivalue(data::kMoney, c.stored);
    auto enemy = add_enemy(0x01);
    enemy->add_carried(c.carried);
    logic::defeat_hooks_t hooks = recording_hooks();
    // With no experience hook and no player on the floor, the transcript can hold money lines
    // only.
    hooks.experience = nullptr;
    logic::settle_enemy_defeat(*enemy, logic::kFallOrdinary, {}, nullptr, hooks);
    EXPECT_EQ(data::get_ivalue(data::kMoney), c.after);
    EXPECT_EQ(transcript, c.reports);
  }
}

TEST_F(EnemySettlementTest, BonusesFollowTheEnemysRankAndTheKillersSide) {
  // Keys 42 to 44 are the levels added to the held unit for an ordinary, a rare and a boss enemy,
  // and 45 to 47 the dp for the same three. A rare fall thus gives 5 + 2 = 7 and 20 dp.
  set_config({{42, 1}, {43, 2}, {44, 3}, {45, 10}, {46, 20}, {47, 30}});
  skill_row_t quiet_row(0x10800001);
  // This one bit in the row is enough to suppress both bonuses; the last case uses it with an
  // otherwise ordinary enemy.
  quiet_row.flag(78, 0x01);
  const data::skill_record_t no_bonus = skill(quiet_row);
  struct case_t {
    const char* name;
    uint8_t foe;
    bool enemy_killer;
    bool quiet;
    std::vector<std::string> reports;
  };
  const std::vector<case_t> cases = {
      {"ordinary", 0x01, false, false, {"held 1234 0 6", "dp 10"}},
      {"rare", 0x05, false, false, {"held 1234 0 7", "dp 20"}},
      {"a boss alone in its group", 0x03, false, false, {"held 1234 0 8", "dp 30"}},
      {"not hostile", 0x00, false, false, {}},
      {"felled by an enemy", 0x01, true, false, {}},
      {"the row forbids bonuses", 0x01, false, true, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    transcript.clear();
    data::set_dung2(nullptr);
    data::unit_ref_t& held = data::dung2_unit_ref();
    held.id = 1234;
    // The held unit goes back to level 5 and the dp to 4 in each case, because a paying case
    // before it has raised both.
    ASSERT_TRUE(data::set_packed_level(held, 5));
    // Clearing the low ten bits leaves the level in the bits above them and gives the 0 that
    // stands between id and level in the held lines.
    held.packed &= ~0x3FF;  // the second value 0
    plovik::battle::unit::set_player_dp(4);
    auto enemy = add_enemy(c.foe);
    // The killer is on the floor in every case but is passed only where the enemy's side is meant
    // to have struck; otherwise the killer is null.
    auto killer = add_enemy(0x01, {6, 6}, kKillerRace);
    logic::defeat_hooks_t hooks = recording_hooks();
    hooks.experience = nullptr;
    logic::settle_enemy_defeat(*enemy, logic::kFallSpecial, c.quiet ? no_bonus : data::skill_record_t{},
                               c.enemy_killer ? killer.get() : nullptr, hooks);
    EXPECT_EQ(transcript, c.reports);
    // The dp line must be the last report: dropping its first three characters turns "dp 10" into
    // 10. A case without reports expects no gain, so the dp stays at 4.
    const int32_t dp_gain = c.reports.empty() ? 0 : std::stoi(c.reports.back().substr(3));
    EXPECT_EQ(plovik::battle::unit::player_dp_raw(), 4 + dp_gain);
  }
}

TEST_F(EnemySettlementTest, ABlockerGivesNothingButTheChanceOfAFloorItem) {
  // Key 45 holds a bonus of 10, as in the rank test, so the empty transcript below cannot come
  // from a setting of zero.
  set_config({{138, 0.0}, {45, 10}});
  auto player = add_player();
  auto blocker = add_enemy(0x01, {4, 4}, kBlockerRace);
  blocker->add_carried(70);
  logic::settle_enemy_defeat(*blocker, logic::kFallOrdinary, {}, player.get(), recording_hooks());
  EXPECT_TRUE(transcript.empty());
  EXPECT_TRUE(player->grants.empty());
  EXPECT_EQ(data::get_ivalue(data::kMoney), 0);
  // Taking the purse after the fall still yields the full 70, whereas an ordinary enemy yields 0
  // at this point.
  EXPECT_EQ(blocker->take_all_carried(), 70) << "its purse stays with it";
  EXPECT_TRUE(data::kill_set().get().empty());
}

TEST_F(EnemySettlementTest, CarriedItemsLandOnTheNearestFreeCell) {
  // Inside the walls the floor runs from x 1 to 5 and y 1 to 3. The enemy at (3, 2) stands in the
  // middle, with all eight neighbours free.
  ASSERT_TRUE(build_floor({
      "#######",  //
      "#11111#",  //
      "#11111#",  //
      "#11111#",  //
      "#######",  //
  }));
  auto* screen = new test_support::battle_screen_double_t();
  // The mode takes ownership of the screen here, so the test must not delete it.
  mode_->screen.reset(screen);
  auto enemy = add_enemy(0x01, {3, 2});
  enemy->give_item(data::item_t(kPotion, 2));
  logic::settle_enemy_defeat(*enemy, logic::kFallOrdinary, {}, nullptr, recording_hooks());
  EXPECT_EQ(transcript, std::vector<std::string>{"dropped " + std::to_string(kPotion)});
  int placed = 0;
  for (const auto& entry : mode_->lowers.entries()) {
    ASSERT_TRUE(entry.object);
    const area_t& cell = entry.object->area();
    // This holds as soon as one coordinate differs. Together with the two limits below it
    // restricts the item to the eight cells around the enemy.
    EXPECT_NE(cell.x0 == 3 && cell.y0 == 2, true) << "not under the enemy";
    EXPECT_LE(std::abs(cell.x0 - 3), 1);
    EXPECT_LE(std::abs(cell.y0 - 2), 1);
    ++placed;
  }
  EXPECT_EQ(placed, 1);
  // The item has moved from the enemy to the floor; one left in the table could be dropped a
  // second time.
  EXPECT_TRUE(enemy->drop_table().empty());
}

}  // namespace enemy_settlement_test
