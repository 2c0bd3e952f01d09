#include <gtest/gtest.h>

#include <climits>

#include "data/level.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "party_fixture.h"

namespace level_test {

using namespace party_test;
using namespace plovik::data;

class LevelTest : public PartyTest {};

TEST_F(LevelTest, TheSecondCapNeedsTheLiftingSkillByLevelOrByRank) {
  config[172] = 3;  // three youriki ranks
  mount_party();
  ASSERT_TRUE(add_valet(kWolf).added);
  ASSERT_TRUE(add_valet(kFox).added);

  // The wolf learns the skill from level 45: the cap stays 50 below it.
  EXPECT_EQ(valet_level_cap_value(*find_valet(kWolf)), 50);
  EXPECT_EQ(set_valet_level(kWolf, 60).best, 50);
  EXPECT_EQ(find_valet(kWolf)->level, 50);
  set_valet_level(kWolf, 45);
  EXPECT_EQ(valet_level_cap_value(*find_valet(kWolf)), 70);
  set_valet_level(kWolf, 90);
  EXPECT_EQ(find_valet(kWolf)->level, 70);

  // The fox learns it from youriki rank 2, at any level.
  set_valet_level(kFox, 60);
  EXPECT_EQ(find_valet(kFox)->level, 50);
  set_valet_youriki_rank(kFox, 1);
  EXPECT_EQ(get_valet_max_level(find_unit_record(kFox)), 50);
  set_valet_youriki_rank(kFox, 2);
  EXPECT_EQ(get_valet_max_level(find_unit_record(kFox)), 70);
  EXPECT_EQ(get_valet_max_level(kFox, 1, 2), 70) << "the (id, level, rank) form";
  EXPECT_EQ(get_valet_max_level(kWolf, 44, 9), 50);

  // The battle's form reads a learned list.
  EXPECT_EQ(get_valet_max_level(find_unit_record(kWolf), learned_entries(kWolf, 45, 0)), 70);
  EXPECT_EQ(get_valet_max_level(find_unit_record(kWolf), learned_entries(kWolf, 44, 0)), 50);
}

TEST_F(LevelTest, ASecondCapBelowTheFirstIsNeverUsed) {
  mount_party();
  // The imp's caps are 20 and 10; lifting needs first < second.
  EXPECT_EQ(get_valet_max_level(kImp, 99, 99), 20);
}

TEST_F(LevelTest, UnitsWithoutRecordTakeTheConfiguredCap) {
  config[6] = 40;
  mount_party();
  EXPECT_EQ(get_valet_max_level(unit_record_t()), 40);
  EXPECT_EQ(get_valet_max_level(0x00000777, 5, 0), 40);
  // Without a configuration file: config 7's default, 99.
  remove_file("btConfig");
  mount();
  reset_all();
  EXPECT_EQ(get_valet_max_level(0x00000777, 5, 0), 99);
}

TEST_F(LevelTest, LevelAndExperienceChangesReportAndClamp) {
  mount_party();
  add_valet(kWolf);                              // level 3, 200 experience
  level_change_t c = add_valet_exp(kWolf, 450);  // 650: level 7
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(c.previous_best, 3);
  EXPECT_EQ(c.best, 7);
  EXPECT_EQ(find_valet(kWolf)->experience, 650);

  c = set_valet_level(kWolf, 5);
  EXPECT_EQ(c.code, -1);
  EXPECT_EQ(find_valet(kWolf)->experience, 499) << "clamped below level 6";
  EXPECT_EQ(find_valet(kWolf)->best_level, 7);

  c = set_valet_level(kWolf, 5, true);
  EXPECT_EQ(c.code, 0);
  EXPECT_EQ(find_valet(kWolf)->experience, 400) << "the developer form resets to the level's base";

  c = set_valet_exp(kWolf, 650);
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(find_valet(kWolf)->level, 7);

  // A huge amount neither wraps nor passes the cap.
  add_valet_exp(kWolf, INT_MAX);
  EXPECT_EQ(find_valet(kWolf)->level, 50);

  for (auto change : {set_valet_level(kFox, 5), set_valet_exp(kFox, 5), add_valet_exp(0, 5)}) {
    EXPECT_EQ(change.code, 0);
    EXPECT_EQ(change.previous_best, 0);
    EXPECT_EQ(change.best, 0);
  }
}

TEST_F(LevelTest, ClampKeepsExperienceInsideTheLevel) {
  mount_party();
  struct case_t {
    level_state_t before;
    bool reset;
    level_state_t after;
  };
  const case_t cases[] = {
      {{4, 2, 50}, false, {4, 4, 300}},
      {{4, 9, 1000}, false, {4, 9, 399}},
      {{4, 4, 350}, false, {4, 4, 350}},
      {{4, 4, 350}, true, {4, 4, 300}},
      {{kLevelRows - 1, 1, INT_MAX}, false, {kLevelRows - 1, kLevelRows - 1, INT_MAX - 1}},
  };
  for (const case_t& c : cases) {
    level_state_t s = c.before;
    clamp_valet_exp(s, c.reset);
    EXPECT_EQ(s.level, c.after.level);
    EXPECT_EQ(s.best_level, c.after.best_level) << c.before.level << " " << c.before.experience;
    EXPECT_EQ(s.experience, c.after.experience) << c.before.level << " " << c.before.experience;
  }
}

TEST_F(LevelTest, RemainingAndSpannedExperience) {
  mount_party();
  add_valet(kWolf);  // level 3, 200
  add_valet_exp(kWolf, 30);
  EXPECT_EQ(get_remain_exp(kWolf), 70);
  EXPECT_EQ(get_tender_exp(kWolf), 100);
  EXPECT_EQ(get_remain_exp(kFox), 0) << "not a valet";
  // A missing valet counts as level 1: row 2 less level 1's base.
  EXPECT_EQ(get_tender_exp(kFox), 100);

  set_valet_level(kWolf, 50);  // learns the lifting skill on the way
  set_valet_level(kWolf, 70);  // the lifted cap
  EXPECT_EQ(get_remain_exp(kWolf), 0);
  EXPECT_EQ(get_tender_exp(kWolf), 100);
}

TEST_F(LevelTest, ExperiencePastTheTableEndsTheCounts) {
  config[7] = 200;
  mount_party();
  add_valet(kImp);  // caps 20
  set_valet_level(kImp, 20);
  EXPECT_EQ(get_remain_exp(kImp), 0) << "at the cap";

  // A unit whose cap lies past the table: the last row has no next level.
  levels.erase(levels.begin() + 21, levels.end());
  mount_party();
  add_valet(kImp);
  set_valet_level(kImp, 19);
  EXPECT_EQ(get_remain_exp(kImp), 100);
  EXPECT_EQ(get_tender_exp(kImp), 100);
  set_valet_level(kImp, 20);
  EXPECT_EQ(get_tender_exp(kImp), 0) << "row 21 is past the table";

  levels[20].set(plovik::data::level_layout::experience, INT_MAX);
  mount_party();
  add_valet(kImp);
  set_valet_level(kImp, 19);
  EXPECT_EQ(get_tender_exp(kImp), 0) << "row 20 holds INT_MAX";
}

}  // namespace
