// The sample's player character as the game folder's compiled tables and a
// new game's state make it: its HP, MP and stats follow the unit, growth and
// passive rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "support/battle_mode_fixture.h"
#include "battle/rules_link.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"

namespace sample_player_test {
namespace {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;

constexpr int32_t kPlayer = 0x0A;

class SamplePlayerTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    data::game_state_hooks() = {};
    data::reset_all();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    data::set_ivalue(data::kActivePlayer, kPlayer);
    mode = make_mode();
    const unit::unit_init_t init =
        unit::unit_init_t::from_args(mode.get(), mode->object_counter.get(), data::find_unit_record(kPlayer),
                                     2, 2, 4, unit::type_word::kPlayer, {5u, 6u, 7u, 8u});
    player = std::make_shared<unit::player_unit_t>(init);
    mode->units[player->id()] = player;
  }
  void TearDown() override {
    player.reset();
    mode.reset();
    plovik::battle::rules_table() = {};
    data::reset_all();
    BattleModeTest::TearDown();
  }

  std::shared_ptr<battle_test::mode_t> mode;
  std::shared_ptr<unit::player_unit_t> player;
};

void expect_stats(unit::player_unit_t& player, const unit::stats_t& expected) {
  const unit::stats_t got = player.stats();
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << "stat " << i;
  EXPECT_NEAR(player.max_hp(), expected[0], 1e-9);
}

TEST_F(SamplePlayerTest, ThePlayerFollowsItsRows) {
  // A new game: level 1, full HP; base stats 40 12 8 6, and the player's own
  // row adds a tenth (a float) of the base maximum HP and 10 more.
  const double tenth = static_cast<double>(0.1f);
  EXPECT_EQ(player->level(), 1);
  EXPECT_EQ(player->peak_level(), 1);
  EXPECT_EQ(player->hp(), data::kFullHp);
  expect_stats(*player, {40 + 40 * tenth + 10, 12, 8, 6});
  EXPECT_NEAR(player->shown_hp(), 40 + 40 * tenth + 10, 1e-9) << "full HP shows as the maximum";
  EXPECT_EQ(player->speed(), (unit::speed_t{2, false}));
  EXPECT_EQ(player->passive_scale(), 1.5f) << "the kind-119 row";

  // MP is full up to the scenario's maximum (script integer 14).
  data::set_ivalue(data::kMaxMp, 25);
  EXPECT_EQ(unit::player_mp(), 25);
  data::set_ivalue(data::kMaxMp, 3);
  EXPECT_EQ(unit::player_mp(), 3);

  // Level 3: each level from 2 adds base × 0.1 + level × {4, 1.5, 1, 1}.
  ASSERT_EQ(player->set_pc_level(3).code, 2);
  const double grown = 2 + 3;
  const unit::stats_t base = {40 + 2 * 4.0 + grown * 4, 12 + 2 * 1.2 + grown * 1.5, 8 + 2 * 0.8 + grown * 1,
                              6 + 2 * 0.6 + grown * 1};
  expect_stats(*player, {base[0] + base[0] * tenth + 10, base[1], base[2], base[3]});
  EXPECT_NEAR(player->shown_hp(), base[0] + base[0] * tenth + 10, 1e-9);
  player->set_hp(10.0, false);
  EXPECT_EQ(player->shown_hp(), 10.0);
  EXPECT_EQ(data::status().get().hp, 10.0);

  // The sample's configuration: one fullness step of TP, a pinch at a fifth of
  // the maximum HP or less.
  EXPECT_EQ(unit::player_max_tp(), 1);
  const double max_hp = player->max_hp();
  player->set_hp(std::floor(max_hp * 0.2), false);
  EXPECT_TRUE(player->in_pinch());
  player->set_hp(std::floor(max_hp * 0.2) + 1, false);
  EXPECT_FALSE(player->in_pinch());
}

}  // namespace
}  // namespace sample_player_test
