// The non-player use on the resolution fixture's room: an enemy up the
// column from the player, skill lists given directly, the order of the
// trials seen through a recording evaluator, the streams compared with copies.
#include "battle/logic/npc_use/npc_use.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/logic/warp/warp_request.h"
#include "data/game_id.h"

namespace npc_use_test {
namespace {

using namespace resolve_fixture;
namespace logic = plovik::battle::logic;
namespace data = plovik::data;

// Combined with a skill's id, this names a further row of the same skill; the chain tests put
// their chain effect there.
constexpr int32_t kRowBit = data::kSkillRowBit;
constexpr int32_t kSkillA = 0x11000070;
constexpr int32_t kSkillB = 0x11000071;
constexpr int32_t kSkillC = 0x11000072;
constexpr int32_t kSkillD = 0x11000073;
constexpr int32_t kRecorded = 63;  // its slot takes the recording evaluator
constexpr int32_t kOpening = 0x30000098;

// Runs one non-player use against the fixture's player and looks at what it leaves behind: orders,
// the decision log and its random streams. A test fills the tables with world, makes the unit,
// gives it skills and then calls run, in that order.
class NpcUseTest : public ResolveTest {
 protected:
  void SetUp() override {
    ResolveTest::SetUp();
    // Copied before the registrations below, so that TearDown can put back the table as it was.
    saved_ = logic::evaluation_table();
    logic::register_evaluation_walks();
    logic::register_decision_log_services(plovik::battle::rules_table());
  }
  void TearDown() override {
    // The table outlives the test, and the recording evaluator captures this fixture; without the
    // restore it would be left pointing at a destroyed object.
    logic::evaluation_table() = saved_;
    ResolveTest::TearDown();
  }

  // The enemy at (4, 2): a boss keeps the id of whatever it used.
  std::shared_ptr<test_unit_t> npc(uint8_t foe = 0x03, const std::vector<int32_t>& passives = {}) {
    unit_recipe_t recipe = unit_recipe_t{}.at({4, 2}).facing(0).sides(0, foe);
    for (const int32_t id : passives) recipe.passive(id);
    auto unit = put_unit(recipe);
    // A plain pointer to the log of the unit made last. Tests that make units in a loop must read
    // it before they erase the unit.
    log_ = static_cast<logic::ai_t*>(plovik::battle::unit::decision_log_of(*unit).get());
    return unit;
  }
  // The unit's skill list: (skill, weight in percent), unlimited reach.
  void give(test_unit_t& unit, const std::vector<std::pair<int32_t, float>>& skills) {
    auto list = std::make_unique<plovik::battle::unit::skill_list_t>();
    for (const auto& [id, weight] : skills) {
      // Each entry's bytes live in the fixture's deque, which does not move its elements as it
      // grows, so the pointers given to earlier entries remain valid. A vector could relocate
      // them.
      auto& bytes = entries_.emplace_back();
      bytes.fill(0);
      // The id goes at offset 0 and the weight at offset 8; the rest of the entry stays zero.
      std::memcpy(bytes.data(), &id, sizeof id);
      std::memcpy(bytes.data() + 8, &weight, sizeof weight);
      list->list.push_back({data::master_entry_t(bytes.data()), 1});
    }
    list->reach = INT_MAX;
    unit.skill_lists[0].kind94 = false;
    unit.skill_lists[0].list = std::move(list);
  }
  // Returns 0 if the unit used nothing. The player is the target, and the action and the warp
  // request start out empty.
  int32_t run(test_unit_t& unit) {
    logic::warpable_t none;
    std::shared_ptr<plovik::battle::act::action_t> action;
    return logic::run_npc_use(orders_, action, unit, *player_, 0, none, false);
  }
  size_t actions() const {
    size_t n = 0;
    // The list also holds other kinds of orders, so the cast picks out the actions, one for each
    // skill carried out.
    for (const auto& order : orders_)
      if (dynamic_cast<plovik::battle::act::action_t*>(order.get())) ++n;
    return n;
  }
  // Skills judged by the recording evaluator, in the order asked.
  void record_judged() {
    // The verdict 2 turns down every target, so the use goes on to its next candidate and the list
    // shows the whole order of trials.
    logic::set_full_evaluator(kRecorded, [this](auto&, auto&, data::skill_record_t row, int32_t) {
      judged_.push_back(row.id());
      return 2;
    });
  }
  // Replacing the effect of an aimed row sends its evaluation to the recorder.
  static skill_row_t judged(int32_t id) { return aimed(id).effect(kRecorded).flag(81, 0x10); }

  logic::evaluation_table_t saved_;
  logic::ai_t* log_ = nullptr;
  std::deque<std::array<uint8_t, data::master_entry_layout::size>> entries_;
  std::vector<int32_t> judged_;
};

// At a weight of 60 a skill may pass or fail its trial, so the list of judged skills depends on
// the draws. Two runs can only be relied on to agree if the first left the streams where it found
// them.
TEST_F(NpcUseTest, NoUseLeavesTheStreamsAndRepeatsItsChoices) {
  world({judged(kSkillA), judged(kSkillB), judged(kSkillC), judged(kSkillD)});
  record_judged();
  const auto unit = npc(0x01);
  give(*unit, {{kSkillA, 60}, {kSkillB, 60}, {kSkillC, 60}, {kSkillD, 60}});
  const auto before2 = log_->stream2.state();
  const auto before3 = log_->stream3.state();

  EXPECT_EQ(run(*unit), 0) << "every target is judged not worth it";
  const std::vector<int32_t> first = judged_;
  // Without this check two empty lists would compare equal and prove nothing.
  EXPECT_FALSE(first.empty());
  judged_.clear();
  EXPECT_EQ(run(*unit), 0);
  EXPECT_EQ(judged_, first) << "the same candidates in the same order pass their trials";
  EXPECT_EQ(log_->stream2.state(), before2);
  EXPECT_EQ(log_->stream3.state(), before3);
  EXPECT_EQ(log_->last_skill, 0);
  EXPECT_EQ(actions(), 0u);
  EXPECT_EQ(unit->dir, 0) << "no use, no turn";
}

// However many trials a use goes through, each stream ends one draw past its start. The copies are
// taken before the run and advanced once by hand to give the expected states.
TEST_F(NpcUseTest, AUseTurnsTheUnitAndAdvancesEachStreamByOneDraw) {
  world({aimed(kSkillA)});
  const auto unit = npc();
  give(*unit, {{kSkillA, 100}});
  auto stream2 = log_->stream2;
  auto stream3 = log_->stream3;
  stream2.next();
  stream3.next();

  EXPECT_NE(run(*unit), 0);
  EXPECT_EQ(unit->dir, 4) << "turned to face the player";
  EXPECT_EQ(actions(), 1u);
  EXPECT_EQ(log_->last_skill, kSkillA);
  EXPECT_EQ(log_->stream2.state(), stream2.state());
  EXPECT_EQ(log_->stream3.state(), stream3.state());
}

TEST_F(NpcUseTest, ASingleCandidateKeepsTheLastSkillWithoutADraw) {
  world({aimed(kSkillA)});
  const auto unit = npc(0x01);
  give(*unit, {{kSkillA, 100}});
  // Among several candidates this would exclude the skill, as the next test shows; here it is the
  // only one and must still be used.
  log_->last_skill = kSkillA;
  const auto stream2 = log_->stream2.state();
  EXPECT_NE(run(*unit), 0) << "the last skill stays a candidate when it is the only one";
  EXPECT_EQ(log_->last_skill, 0) << "a skill aimed at a unit is not remembered by a plain enemy";
  // A generator set to the saved state and advanced once gives the expected value; a draw spent on
  // choosing the candidate would put the unit's stream further on.
  auto advanced = plovik::Xorshift::xorshift_t<64>{};
  advanced.set_state(stream2);
  advanced.next();
  EXPECT_EQ(log_->stream2.state(), advanced.state()) << "only the closing draw";
}

// Both weights are 100, so A would pass its trial as well; only its being the last skill used
// explains that B is taken each time.
TEST_F(NpcUseTest, TheLastSkillIsLeftOutAmongSeveral) {
  world({aimed(kSkillA), aimed(kSkillB)});
  for (int n = 0; n < 4; ++n) {
    orders_.clear();
    const auto unit = npc(0x03);
    give(*unit, {{kSkillA, 100}, {kSkillB, 100}});
    log_->last_skill = kSkillA;
    ASSERT_NE(run(*unit), 0);
    EXPECT_EQ(log_->last_skill, kSkillB) << n;
    // The unit is removed so that the next round can place a new one, with a new log, on the same
    // cell.
    mode_->units.erase(unit->id());
  }
}

TEST_F(NpcUseTest, TheOpeningSkillOnTheFirstTwoTurns) {
  world({aimed(kSkillA), aimed(kSkillB)}, {}, {battle_fixture::passive_row(kOpening, 98, kSkillB, 1.0f)});
  struct case_t {
    int32_t turn;
    int32_t used;
  };
  // The cases lie on both sides of the limit: on turns 0 and 1 the passive brings in B in spite of
  // its zero weight, and from turn 2 the ordinary list decides, which leaves A.
  for (const case_t c : {case_t{0, kSkillB}, case_t{1, kSkillB}, case_t{2, kSkillA}, case_t{5, kSkillA}}) {
    mode_->turn = c.turn;
    const auto unit = npc(0x03, {kOpening});
    // B never passes a trial of its own.
    give(*unit, {{kSkillA, 100}, {kSkillB, 0}});
    ASSERT_NE(run(*unit), 0) << c.turn;
    EXPECT_EQ(log_->last_skill, c.used) << "turn " << c.turn;
    mode_->units.erase(unit->id());
  }
}

TEST_F(NpcUseTest, PassiveFiltersTakeOutSkills) {
  constexpr int32_t kBand = 0x30000117;
  constexpr int32_t kNeedsPassive = 0x30000087;
  constexpr int32_t kBarsHolders = 0x30000088;
  // No unit here holds this passive, so an entry that requires it fails and one that bars its
  // holders has nobody to bar.
  constexpr int32_t kMissing = 0x30000999;
  // Built with the same arguments as the requiring row further down; only the selector set next
  // turns the condition round.
  record_t barring = battle_fixture::passive_row(kBarsHolders, 87, kMissing, 0.0f, 0.0f, kSkillA);
  barring.set(data::passive_layout::value, 1, 1);  // the selector: bars units holding the passive
  world({aimed(kSkillA), aimed(kSkillB)}, {},
        {battle_fixture::passive_row(kBand, 117, kSkillA, 0.5f, 1.0f),
         battle_fixture::passive_row(kNeedsPassive, 87, kMissing, 0.0f, 0.0f, kSkillA), barring});
  struct case_t {
    const char* what;
    int32_t passive;
    double hp;
    bool used;
  };
  // The band runs from 0.5 to 1.0 of full health, so 80 lies inside it and 40 below.
  const case_t cases[] = {
      {"within the health band", kBand, 80.0, true},
      {"below the health band", kBand, 40.0, false},
      {"lacking the passive the entry needs", kNeedsPassive, 100.0, false},
      {"barred only for holders of the passive", kBarsHolders, 100.0, true},
  };
  for (const case_t& c : cases) {
    orders_.clear();
    // Made directly because npc takes no health value, which means that log_ has to be set here
    // too.
    auto unit = put_unit(unit_recipe_t{}.at({4, 2}).facing(0).sides(0, 0x03).hp(c.hp).passive(c.passive));
    log_ = static_cast<logic::ai_t*>(plovik::battle::unit::decision_log_of(*unit).get());
    // B never passes a trial: whether A is left decides.
    give(*unit, {{kSkillA, 100}, {kSkillB, 0}});
    EXPECT_EQ(run(*unit) != 0, c.used) << c.what;
    EXPECT_EQ(log_->last_skill, c.used ? kSkillA : 0) << c.what;
    mode_->units.erase(unit->id());
  }
}

TEST_F(NpcUseTest, AChainedSkillFollowsTheFirst) {
  // C is missing from the unit's own list, so the second action can only come from the chain row's
  // first parameter.
  world({aimed(kSkillA), aimed(kSkillA | kRowBit).effect(50).param(0, kSkillC), aimed(kSkillC)});
  const auto unit = npc();
  give(*unit, {{kSkillA, 100}});
  EXPECT_NE(run(*unit), 0);
  EXPECT_EQ(actions(), 2u) << "the skill, then the one its chain row names";
  // The log remembers the skill that was chosen, not the one that followed it.
  EXPECT_EQ(log_->last_skill, kSkillA);
}

TEST_F(NpcUseTest, AChainNamingAMissingSkillStopsAtTheFirst) {
  // The chain names D, which has no row in these tables. The use still counts as made, with A's
  // action alone.
  world({aimed(kSkillA), aimed(kSkillA | kRowBit).effect(50).param(0, kSkillD)});
  const auto unit = npc();
  give(*unit, {{kSkillA, 100}});
  EXPECT_NE(run(*unit), 0);
  EXPECT_EQ(actions(), 1u);
}

TEST_F(NpcUseTest, NothingInReachNoUse) {
  world({aimed(kSkillA)});
  const auto unit = put_unit(unit_recipe_t{}.at({1, 1}).facing(0).sides(0, 1));
  log_ = static_cast<logic::ai_t*>(plovik::battle::unit::decision_log_of(*unit).get());
  give(*unit, {{kSkillA, 100}});
  const auto stream2 = log_->stream2.state();
  EXPECT_EQ(run(*unit), 0) << "no facing's line reaches the player";
  // With no candidate in reach not even the closing draw is made.
  EXPECT_EQ(log_->stream2.state(), stream2);
  EXPECT_EQ(actions(), 0u);
}

}  // namespace
}  // namespace npc_use_test
