// The sample's valets as the game folder's compiled tables and the trial
// scene's starting party make them: their HP and stats follow the unit,
// growth and passive rows, their skills the master and remover rows.
#include <gtest/gtest.h>

#include <string>

#include "data/script_variables.h"
#include "data/youriki.h"
#include "valet_fixture.h"

namespace sample_units_test {
namespace {

using namespace valet_test;

constexpr int32_t kPlayer = 0x0A, kHinata = 0x101, kShizuku = 0x102;
constexpr int32_t kBite = 0x10000001, kWhirlwind = 0x10000003;

class SampleUnitsTest : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    mode = make_mode();
    // The trial scene's party: the player character active, ヒナタ in the
    // party with youriki, シズク a valet outside it.
    data::set_ivalue(data::kActivePlayer, kPlayer);
    data::existing_players().for_write().insert(kPlayer);
    ASSERT_TRUE(data::add_valet(kHinata).valet);
    ASSERT_GE(data::party_in_valet(kHinata).index, 0);
    ASSERT_TRUE(data::add_valet(kShizuku).valet);
    data::set_valet_youriki(kHinata, 20);
  }
};

std::vector<int32_t> skills(unit::valet_unit_t& valet) {
  std::vector<int32_t> out;
  for (const data::master_grant_t& grant : valet.skill_list().list) out.push_back(grant.entry.skill());
  return out;
}

void expect_stats(unit::valet_unit_t& valet, const unit::stats_t& expected) {
  const unit::stats_t got = valet.stats();
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << valet.valet_id << " stat " << i;
  EXPECT_NEAR(valet.max_hp(), expected[0], 1e-9);
  EXPECT_NEAR(valet.shown_hp(), expected[0], 1e-9) << "a new valet enters at full HP";
}

TEST_F(SampleUnitsTest, TheSampleValetsFollowTheirRows) {
  const valet_ptr shizuku = make_valet(kShizuku, 1), hinata = make_valet(kHinata, 2);
  mode->add_valets({shizuku, hinata});
  EXPECT_EQ(mode->first_in_chain(true), hinata) << "the party member acts first";
  EXPECT_EQ(mode->next_in_chain(*hinata, true), shizuku);

  // ヒナタ, level 1: base 30 10 6 8; her own row adds 2 to stat 2.
  EXPECT_EQ(hinata->level(), 1);
  EXPECT_EQ(hinata->level_cap(), 30);
  EXPECT_EQ(hinata->hp(), data::kFullHp);
  expect_stats(*hinata, {30, 10, 6 + 2, 8});
  // No kind-91 row: she walks as a figure of her own, never kept out of sight.
  EXPECT_FALSE(hinata->follows);
  EXPECT_EQ(hinata->follow_state, 1);
  EXPECT_EQ(skills(*hinata), (std::vector<int32_t>{kBite}));
  EXPECT_EQ(hinata->speed(), (unit::speed_t{2, false}));

  // シズク, level 3: each level from 2 adds base × 0.08 + level × {3, 1.2, 0.8, 1};
  // her own row adds 3 to stat 3, and she attacks with つむじ風.
  EXPECT_EQ(shizuku->level(), 3);
  EXPECT_EQ(shizuku->level_cap(), 35);
  const double grown = 2 + 3;  // the levels summed
  expect_stats(*shizuku, {24 + 2 * 24 * 0.08 + grown * 3, 14 + 2 * 14 * 0.08 + grown * 1.2,
                          5 + 2 * 5 * 0.08 + grown * 0.8, 10 + 2 * 10 * 0.08 + grown * 1 + 3});
  EXPECT_EQ(shizuku->attack_record().skill_id, kWhirlwind);
  EXPECT_TRUE(skills(*shizuku).empty()) << "she learns her skills from level 5";

  // At level 8 ヒナタ learns つむじ風: かみつき leaves her list (btRemover) and
  // her row that needs つむじ風 adds 12 to her maximum HP.
  EXPECT_EQ(hinata->set_level(8).code, 2);
  EXPECT_EQ(skills(*hinata), (std::vector<int32_t>{kWhirlwind}));
  const double levels = 2 + 3 + 4 + 5 + 6 + 7 + 8;
  EXPECT_NEAR(hinata->max_hp(), 30 + 7 * 30 * 0.08 + levels * 3 + 12, 1e-9);
  EXPECT_EQ(data::find_valet(kHinata)->level, 8) << "kept in the valet record";
}

}  // namespace
}  // namespace sample_units_test
