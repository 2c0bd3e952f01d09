// Ousting: removable passives move from the target's own set to the user's,
// a valet user leaves the entries not meant for valets, a miss marks the
// target, and a user ousting itself changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/logic/theft/theft_fixture.h"
#include "data/passive_set.h"

namespace oust_test {

using namespace theft_fixture;

// Runs the oust skill between a foe, the player and a valet and compares the passives both sides
// hold afterwards. The fixture adds three passives that differ only in id and flag byte; give()
// puts them into a unit's own set, begin() builds the action, and is_hit() and apply() then run on
// it. Results are read from the two sets, the participants' recheck marks, the subject's hit state
// and the log.
constexpr int32_t kOust = 23;
constexpr int32_t kCurse = 0x24000310;     // byte 42: 0x40, removable
constexpr int32_t kBlessing = 0x24000311;  // 0x44: removable, but not by a valet
constexpr int32_t kScar = 0x24000312;      // 0x00: stays

record_t oust_row(int32_t id, uint8_t flags42) {
  record_t r = passive_row(id, 1);
  r.set(plovik::data::passive_layout::oust_flags, flags42);
  return r;
}

// The passive rows are added in the constructor because TheftTest::SetUp() writes the tables from
// them. They are appended behind kGuard without sorting, so their ids must ascend from above
// 0x24000300.
class OustTest : public TheftTest {
 protected:
  OustTest() { extra_passives_ = {oust_row(kCurse, 0x40), oust_row(kBlessing, 0x44), oust_row(kScar, 0)}; }
  void SetUp() override {
    TheftTest::SetUp();
    // This comes after the base SetUp(), which installs its own texts; the passives' names are
    // needed for the log lines.
    test_support::set_battle_texts({{1,
                                     {{race_of_size(1), {"Hero"}},
                                      {kFoeRace, {"Imp"}},
                                      {kCurse, {"Curse"}},
                                      {kBlessing, {"Blessing"}},
                                      {kScar, {"Scar"}}}},
                                    {2, {{177, {"<unit> lost <str>"}}, {178, {"<unit> gave up <str>"}}}}});
    foe_ = put_unit(unit_recipe_t{}.race(kFoeRace).at({4, 1}).sides(0, 1));
  }
  static void give(test_unit_t& unit, std::vector<int32_t> ids) {
    for (int32_t id : ids) plovik::data::add_condition(unit.own, id, 0, 5.0);
  }
  static std::vector<int32_t> ids(test_unit_t& unit) { return unit.passive_ids(); }

  std::shared_ptr<test_unit_t> foe_;
};

TEST_F(OustTest, RemovablePassivesMoveToTheUser) {
  struct case_t {
    const char* what;
    bool valet_user;  // else the foe ousts from the player
    std::vector<int32_t> moved, kept;
    std::vector<std::string> logged;
  };
  // The log names the victim, and its wording depends on who ousts: text 177 for a foe's victim,
  // 178 for a valet's.
  const case_t cases[] = {
      {"an enemy takes every removable entry",
       false,
       {kBlessing, kCurse},
       {kScar},
       {"[80ffff]Hero[] lost Curse", "[80ffff]Hero[] lost Blessing"}},
      {"a valet leaves the entries not meant for valets",
       true,
       {kCurse},
       {kBlessing, kScar},
       {"[ff8000]Imp[] gave up Curse"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<test_unit_t> user = c.valet_user ? pal_ : foe_;
    const std::shared_ptr<test_unit_t> victim = c.valet_user ? foe_ : player_;
    // The foe gains two passives in the first case and is the victim in the second, so both sets
    // must start empty.
    user->own.clear();
    victim->own.clear();
    give(*victim, {kCurse, kBlessing, kScar});
    begin(row(kOust), user, victim);
    ASSERT_TRUE(is_hit());
    EXPECT_TRUE(apply());
    std::vector<int32_t> moved = c.moved;
    // The sets list their ids in ascending order, and the first case names kBlessing before the
    // lower kCurse.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(ids(*user), moved);
    EXPECT_EQ(ids(*victim), c.kept);
    // begin() makes new participants for each case, so the marks start afresh and 1 belongs to
    // this oust alone.
    EXPECT_EQ(user_->recheck, 1);
    EXPECT_EQ(target().recheck, 1);
    std::vector<std::string> lines = logged();
    // Only the presence of each line is checked, not the order in which the passives are logged.
    for (const std::string& line : c.logged)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST_F(OustTest, MissWithoutRemovablePassives) {
  struct case_t {
    const char* what;
    std::vector<int32_t> held;
    bool valet_user;
  };
  const case_t cases[] = {
      {"nothing removable", {kScar}, false},
      {"only entries a valet may not take", {kBlessing, kScar}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<test_unit_t> user = c.valet_user ? pal_ : foe_;
    const std::shared_ptr<test_unit_t> victim = c.valet_user ? foe_ : player_;
    victim->own.clear();
    give(*victim, c.held);
    begin(row(kOust), user, victim);
    // begin() leaves the state at 2. Clearing it shows that the 1 found below was written by the
    // miss.
    subject_->hit = 0;
    EXPECT_FALSE(is_hit());
    EXPECT_FALSE(apply());
    EXPECT_EQ(subject_->hit, 1) << "a miss marks the target";
    std::vector<int32_t> held = c.held;
    std::sort(held.begin(), held.end());
    EXPECT_EQ(ids(*victim), held);
    EXPECT_TRUE(logged().empty());
    // A worth of 2 means there is nothing to take; the Worth test shows 0 for a target with a
    // removable passive.
    EXPECT_EQ(logic::oust_worth(*user, *victim, row(kOust)), 2);
  }
}

TEST_F(OustTest, OustingOneselfChangesNothing) {
  give(*foe_, {kCurse, kScar});
  // With the same unit on both sides begin() makes no second participant, and target() returns the
  // user's.
  begin(row(kOust), foe_, foe_);
  ASSERT_TRUE(is_hit());
  EXPECT_TRUE(apply());
  EXPECT_EQ(ids(*foe_), (std::vector<int32_t>{kCurse, kScar}));
  EXPECT_EQ(foe_->own.size(), 2u);
  EXPECT_TRUE(logged().empty());
}

TEST_F(OustTest, FallenTargetIsLeftAlone) {
  give(*player_, {kCurse});
  // A unit with 0.5 hit points already counts as fallen. Its passive is removable and the subject
  // is marked as hit, so only the hit points stop this oust.
  player_->hp_value = 0.5;
  begin(row(kOust), foe_, player_);
  EXPECT_FALSE(apply());
  EXPECT_EQ(ids(*player_), std::vector<int32_t>{kCurse});
}

TEST_F(OustTest, Worth) {
  give(*player_, {kCurse});
  EXPECT_EQ(logic::oust_worth(*foe_, *player_, row(kOust)), 0);
  EXPECT_EQ(logic::oust_worth(*foe_, *foe_, row(kOust)), 2) << "nothing to take";
}

}  // namespace oust_test
