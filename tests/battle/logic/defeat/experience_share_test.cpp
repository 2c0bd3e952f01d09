// The experience of a fall: the player's and the valets' shares, cut to
// whole points and saturated, and the HP a gainer keeps when its level rises.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "defeat_fixture.h"

namespace experience_share_test {

using namespace defeat_fixture;

class ExperienceShareTest : public DefeatTest {};

TEST_F(ExperienceShareTest, SharesAreCutToWholePointsAndSaturate) {
  struct case_t {
    double amount;
    std::vector<int32_t> granted;
  };
  // The player's part is half the amount, cut down afterwards: 3.0 gives 1.5 and then 1. Half of
  // 5e9 is 2.5e9, above 2147483647, so the grant stops at INT32_MAX instead of wrapping.
  // Not-a-number has to give no grant at all.
  const std::vector<case_t> cases = {
      {1.2, {}},   // half is 0.6: nothing
      {3.0, {1}},  // half is 1.5: 1
      {-8.0, {}},  // nothing below 1
      {std::numeric_limits<double>::quiet_NaN(), {}},
      {5e9, {INT32_MAX}},  // half is past the int32 range
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.amount);
    auto player = add_player();
    auto enemy = add_enemy(0x01);
    logic::share_experience(c.amount, *mode_, *enemy, recording_hooks());
    EXPECT_EQ(player->grants, c.granted);
    // The player is taken off the floor, so that the next case has only its own player to share
    // with.
    mode_->units.erase(player->id());
  }
}

TEST_F(ExperienceShareTest, ValetsTakeTheirShareInTurnOrderWhileAFallenPlayerTakesNone) {
  // Half a hit point is above zero and still counts as fallen, so the player gets no grant.
  auto player = add_player(0.5);
  // The valet with order 2 is added before the one with order 1. A share handed out in the order
  // of adding would turn the transcript round.
  auto second = add_valet(race_of_size(3), 2, 40.0);
  auto first = add_valet(race_of_size(2), 1, 40.0);
  add_valet(race_of_size(1), 3, 0.0);  // fallen: no share
  auto enemy = add_enemy(0x01);
  // The valets' half of 3 is 1.5, at least 1 after the factor 1.0: 1 each.
  logic::share_experience(3.0, *mode_, *enemy, recording_hooks());
  const std::string from = " from " + std::to_string(enemy->id()) + " 1";
  EXPECT_EQ(transcript, (std::vector<std::string>{"experience " + std::to_string(first->id()) + from,
                                                  "experience " + std::to_string(second->id()) + from}));
  EXPECT_TRUE(player->grants.empty());
}

TEST_F(ExperienceShareTest, ValetFactorAppliesFromOnePointOn) {
  set_config({{22, 3.0}});
  add_valet(race_of_size(2), 1, 40.0);
  auto enemy = add_enemy(0x01);
  logic::share_experience(4.0, *mode_, *enemy, recording_hooks());  // 2 × 3
  logic::share_experience(1.8, *mode_, *enemy, recording_hooks());  // 0.9: under 1, no factor
  // Only the first call may report. If the factor came before the test for one point, 0.9 x 3 =
  // 2.7 would be granted as 2 and leave a second line.
  ASSERT_EQ(transcript.size(), 1u);
  // The amount is the last word of the line, and 4.0 / 2 x 3 gives 6.
  EXPECT_EQ(transcript[0].substr(transcript[0].rfind(' ')), " 6");
}

TEST_F(ExperienceShareTest, ARiseKeepsTheLostHpOrABossesShare) {
  struct case_t {
    uint8_t foe;
    double hp;
    double kept;
  };
  // 100 maximum HP rising to 110.
  const std::vector<case_t> cases = {{0x00, 50.0, 60.0}, {0x02, 50.0, 55.0}, {0x00, 150.0, 110.0}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.foe);
    transcript.clear();
    auto player = add_player(c.hp);
    // The foe byte sits in bits 8 to 15 of the type word, so 0x02 becomes 0x0200.
    player->type |= uint32_t{c.foe} << 8;
    player->levels_per_grant = 1;
    auto enemy = add_enemy(0x01);
    logic::share_experience(20.0, *mode_, *enemy, recording_hooks());
    EXPECT_DOUBLE_EQ(player->hp_value, c.kept);
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[1], "level " + std::to_string(player->id()) + " code 2 1->2 old 1");
    // Experience is fixed only on reaching the cap, which this rise to level 2 does not do.
    EXPECT_TRUE(player->fixed.empty());
    mode_->units.erase(player->id());
  }
}

TEST_F(ExperienceShareTest, ReachingTheCapFixesTheExperienceAndAtTheCapNothingIsAdded) {
  auto player = add_player();
  // With the cap at 2, the first grant's single level already reaches it.
  player->cap = 2;
  player->levels_per_grant = 1;
  auto enemy = add_enemy(0x01);
  logic::share_experience(20.0, *mode_, *enemy, recording_hooks());
  EXPECT_EQ(player->level_value, 2);
  EXPECT_EQ(player->fixed, std::vector<int32_t>{1});
  logic::share_experience(20.0, *mode_, *enemy, recording_hooks());
  EXPECT_EQ(player->grants, std::vector<int32_t>{10}) << "at the cap the grant is only reported";
  // The first call reports experience and a level, the second experience alone.
  EXPECT_EQ(transcript.size(), 3u);
}

}  // namespace experience_share_test
