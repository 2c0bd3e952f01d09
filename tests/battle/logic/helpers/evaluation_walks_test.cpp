// The usefulness walks over units of the fixture: the side filter, the memo,
// the previous verdict each evaluator sees, the facing each entry is judged
// under and the facing put back, and the table every code finds filled once
// the rules register.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/logic/turn/turn.h"
#include "battle/rules_link.h"
#include "battle/scene/scene_hooks.h"
#include "data/game_state.h"
#include "support/battle_fixture.h"

// Runs the usefulness walks with scripted evaluators in place of the game's own, so that what the
// walks ask and what they make of the answer can be checked separately. The fixture places a user
// and three targets; a test hands a script to judge_unit, judge_one or judge_facings, and the
// calls it receives collect in calls_. Verdict 0 counts as a good target, 1 notes the facing, 2
// merely passes and 3 refuses. The last test uses no script: it registers the rules and inspects
// the evaluator table they fill.
void register_battle_logic();

namespace evaluation_walks_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;
using plovik::battle::unit::unit_t;

class EvaluationWalksTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    // Facing 3 is what later tests expect to find noted by judge_one and put back by
    // judge_facings. None of their entries uses 3, so a facing left over from a walk would show.
    user_ = put_unit(unit_recipe_t{}.sides(0, 0x01).at({1, 1}).facing(3));
    player_ = put_unit(unit_recipe_t{}.sides(0x01, 0).at({3, 1}));
    valet_ = put_unit(unit_recipe_t{}.sides(0x02, 0).at({4, 1}));
    enemy_ = put_unit(unit_recipe_t{}.sides(0, 0x01).at({5, 1}));
    // No side filter byte is set on this row, so player, valet and enemy all reach the evaluator;
    // tests of the filter build their own rows.
    row_ = skill(skill_row_t(1).effect(2).flag(81, 0x10));
  }

  // An evaluator answering from `verdicts` by unit and noting what it saw.
  logic::evaluator_t scripted(std::vector<std::pair<const unit_t*, int32_t>> verdicts) {
    // The verdict list is copied into the lambda, but calls_ is reached through this, so the
    // evaluator must not outlive the fixture. user.dir is read at the moment of the call, which
    // catches the facing the walk has set for that entry. A unit missing from the list gets 2.
    return [this, verdicts](unit_t& user, unit_t& target, plovik::data::skill_record_t, int32_t previous) {
      calls_.push_back({&target, previous, user.dir});
      for (const auto& [unit, verdict] : verdicts)
        if (unit == &target) return verdict;
      return 2;
    };
  }
  logic::facing_entry_t entry(int32_t facing, std::vector<std::shared_ptr<unit_t>> units) {
    logic::facing_entry_t e;
    e.facing = facing;
    for (auto& u : units) e.candidates.push_back({std::move(u), 0});
    return e;
  }

  struct call_t {
    const unit_t* target;
    int32_t previous;
    int32_t facing;
  };
  // Grows over all evaluators a test makes, so a test that counts calls in several rounds has to
  // clear it between them.
  std::vector<call_t> calls_;
  std::shared_ptr<test_unit_t> user_, player_, valet_, enemy_;
  plovik::data::skill_record_t row_;
};

TEST_F(EvaluationWalksTest, SideFilterAndMemo) {
  struct case_t {
    const char* what;
    uint8_t filter;
    const std::shared_ptr<test_unit_t>* unit;
    bool passes;
  };
  // Bits 0x02, 0x04 and 0x08 list the player, the valets and the hostile class. Listed classes are
  // left out, unless 0x01 is also set, which admits them alone: 0x05 takes the valet and refuses
  // the player.
  const case_t cases[] = {
      {"no class bits: every unit", 0x01, &player_, true},
      {"player listed, excluded", 0x02, &player_, false},
      {"player listed, others pass", 0x02, &enemy_, true},
      {"valets only", 0x05, &valet_, true},
      {"valets only, the player refused", 0x05, &player_, false},
      {"hostile class excluded", 0x08, &enemy_, false},
  };
  for (const case_t& c : cases) {
    calls_.clear();
    // A fresh memo for each case, since a remembered verdict would answer without a call and upset
    // the count below.
    logic::judge_memo_t memo;
    const auto row = skill(skill_row_t(2).effect(2).flag(81, 0x10).flag72(c.filter));
    const logic::judge_candidate_t candidate{*c.unit, 0};
    // The empty script answers 2, so a 3 here can only come from the filter, before the evaluator
    // is asked.
    EXPECT_EQ(logic::judge_unit(*user_, candidate, row, memo, scripted({}), 0), c.passes ? 2 : 3) << c.what;
    EXPECT_EQ(calls_.size(), c.passes ? 1u : 0u) << c.what;
  }

  logic::judge_memo_t memo;
  const logic::evaluator_t evaluator = scripted({{enemy_.get(), 1}});
  EXPECT_EQ(logic::judge_unit(*user_, {nullptr, 0}, row_, memo, evaluator, 0), 3) << "no target";
  EXPECT_EQ(logic::judge_unit(*user_, {enemy_, 0}, row_, memo, evaluator, 0), 1);
  EXPECT_EQ(logic::judge_unit(*user_, {enemy_, 0}, row_, memo, evaluator, 2), 1) << "from the memo";
  // The last case of the table above is a refused one and leaves calls_ empty, so the single call
  // is the first judging of the enemy; the null target made none.
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(EvaluationWalksTest, JudgeOneByVerdict) {
  struct case_t {
    int32_t verdict;
    bool result;
    uint8_t good;
    bool noted;
  };
  const case_t cases[] = {{0, true, 1, false}, {1, true, 0, true}, {2, true, 0, false}, {3, false, 0, false}};
  for (const case_t& c : cases) {
    logic::judge_memo_t memo;
    logic::facing_set_t facings;
    logic::judge_candidate_t candidate{enemy_, 0};
    EXPECT_EQ(
        logic::judge_one(*user_, candidate, row_, memo, scripted({{enemy_.get(), c.verdict}}), &facings),
        c.result)
        << c.verdict;
    EXPECT_EQ(candidate.good, c.good) << c.verdict;
    EXPECT_EQ(facings.count(3), c.noted ? 1u : 0u) << c.verdict;
    logic::judge_candidate_t again{enemy_, 0};
    // The empty script would answer 2 and give true, so the false expected for verdict 3 shows
    // that the shared memo answered.
    EXPECT_EQ(logic::judge_one(*user_, again, row_, memo, scripted({}), nullptr), c.result)
        << "no facing set";
  }
}

TEST_F(EvaluationWalksTest, FacingsCountAndPassThePreviousVerdict) {
  std::vector<logic::facing_entry_t> entries;
  entries.push_back(entry(6, {nullptr, enemy_, valet_, player_}));
  entries.push_back(entry(0, {valet_, player_}));
  entries.push_back(entry(2, {nullptr}));
  // One memo serves all three entries: the valet's verdict 1, given under facing 6, is reused
  // under facing 0 and notes that facing too.
  logic::judge_memo_t memo;
  logic::facing_set_t facings;
  const bool any = logic::judge_facings(*user_, entries, row_, memo,
                                        scripted({{enemy_.get(), 0}, {valet_.get(), 1}, {player_.get(), 2}}),
                                        &facings, false);
  EXPECT_TRUE(any);
  EXPECT_EQ(user_->dir, 3) << "the facing is put back";
  EXPECT_EQ(entries[0].good_count, 1);
  EXPECT_EQ(entries[1].good_count, 0);
  EXPECT_EQ(entries[2].good_count, 0);
  EXPECT_EQ(facings, (logic::facing_set_t{6, 0})) << "verdict 1 notes the entry's facing";
  ASSERT_EQ(calls_.size(), 3u) << "each unit asked once over all facings";
  EXPECT_EQ(calls_[0].target, enemy_.get());
  EXPECT_EQ(calls_[0].previous, 0);
  EXPECT_EQ(calls_[0].facing, 6);
  // The enemy's verdict was 0, yet the valet is told 1; the valet's own 1 then goes on to the
  // player.
  EXPECT_EQ(calls_[1].previous, 1) << "a good target counts as 1 for the later ones";
  EXPECT_EQ(calls_[2].previous, 1);
}

TEST_F(EvaluationWalksTest, FacingRestoredWhenEveryCandidateIsLeftOut) {
  std::vector<logic::facing_entry_t> entries;
  entries.push_back(entry(5, {nullptr, player_}));
  entries.push_back(entry(7, {}));
  const auto row = skill(skill_row_t(3).effect(2).flag(81, 0x10).flag72(0x02));
  logic::judge_memo_t memo;
  EXPECT_FALSE(logic::judge_facings(*user_, entries, row, memo, scripted({}), nullptr, false));
  EXPECT_EQ(user_->dir, 3);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(EvaluationWalksTest, PlayerFirstReordersACopy) {
  std::vector<logic::facing_entry_t> entries;
  entries.push_back(entry(1, {enemy_, valet_, player_}));
  entries.push_back(entry(2, {enemy_}));
  logic::judge_memo_t memo;
  logic::judge_facings(*user_, entries, row_, memo, scripted({}), nullptr, true);
  ASSERT_EQ(calls_.size(), 3u);
  // The player moves to the front and the others keep their order: a plain swap with the first
  // candidate would have put the valet before the enemy.
  EXPECT_EQ(calls_[0].target, player_.get());
  EXPECT_EQ(calls_[1].target, enemy_.get());
  EXPECT_EQ(calls_[2].target, valet_.get());
  EXPECT_EQ(entries[0].candidates[0].target, enemy_) << "the entry keeps its order";
}

TEST_F(EvaluationWalksTest, EveryCodeHasItsEvaluatorOnceTheRulesRegister) {
  const auto saved_table = logic::evaluation_table();
  const auto saved_rules = plovik::battle::rules_table();
  const auto saved_state = plovik::data::game_state_hooks();
  const auto saved_resolve = logic::resolve_hooks();
  const auto saved_scene = plovik::battle::scene_hooks();
  const auto saved_decide = logic::npc_decide_hook();
  // Emptied first, so that a slot found filled afterwards was filled by this registration and not
  // by an earlier one.
  logic::evaluation_table() = {};
  register_battle_logic();
  const logic::evaluation_table_t filled = logic::evaluation_table();
  // Everything saved is put back before the first check, and the checks read the copy in filled.
  logic::evaluation_table() = saved_table;
  plovik::battle::rules_table() = saved_rules;
  plovik::data::game_state_hooks() = saved_state;
  logic::resolve_hooks() = saved_resolve;
  plovik::battle::scene_hooks() = saved_scene;
  logic::npc_decide_hook() = saved_decide;

  for (const int32_t code : logic::kEvaluatedCodes)
    EXPECT_TRUE(filled.evaluators[static_cast<size_t>(logic::evaluator_slot(code))]) << code;
  EXPECT_TRUE(filled.judge_one);
  EXPECT_TRUE(filled.judge_facings);
  // Code 63 answers a good target whatever it is asked.
  const auto& room_traps = filled.evaluators[static_cast<size_t>(logic::evaluator_slot(63))];
  EXPECT_EQ(room_traps(*user_, *enemy_, row_, 0), 0);
  EXPECT_EQ(room_traps(*user_, *player_, row_, 2), 0);
}

}  // namespace
}  // namespace evaluation_walks_test
