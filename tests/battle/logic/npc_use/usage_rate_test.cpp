// The usefulness of a skill with usage data: each member of "usage-rate" by
// its count, the draws taken from a copy of stream 2 while the stream moves
// one step, and the later targets of a facing answered from the first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/npc_use/npc_use.h"
#include "battle/rules_link.h"
#include "data/queries.h"
#include "plib/pdl.h"
#include "support/battle_fixture.h"
#include "support/data_fixture.h"

namespace usage_rate_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

// The id serves twice: as the decimal key of the document's entry ("285212816") and as the id of
// the skill row built in world(). The usage data is found only while both agree.
constexpr int32_t kUsageSkill = 0x11000090;

// A member: one value is a number, several a list.
using member_t = std::pair<std::string, std::vector<double>>;

// With `as_object` clear, "usage-rate" is a number.
std::string usage_document(const std::vector<member_t>& members, bool as_object = true) {
  pdlWriter writer(pdlWriter::object_root);
  {
    // The entry and the rate object live in this inner block, so both handles are destroyed before
    // finish() is called on the writer.
    auto entry = writer.open_keyed_object(std::to_string(kUsageSkill));
    if (!as_object) {
      entry.put_string("usage-rate");
      entry.put_double(1.0);
    } else {
      auto rate = entry.open_keyed_object("usage-rate");
      for (const auto& [name, values] : members) {
        // A one-value member becomes a bare number and not a list of one: {"life", {0.3}} is
        // written as 0.3, {"trap", {0, 0.5}} as a list. A list with a single element cannot be
        // expressed here.
        if (values.size() == 1) {
          rate.put_string(name);
          rate.put_double(values[0]);
          continue;
        }
        auto list = rate.open_keyed_array(name);
        for (const double v : values) list.put_double(v);
      }
    }
  }
  return data_test::doc_bytes(writer.finish());
}

class UsageRateTest : public BattleTest {
 protected:
  // The user at (1, 1) with 40 of 100 HP, the player three cells away, a
  // second living enemy.
  void world(const std::string& document) {
    file("btParam", document);
    set_tables({});
    // Tests build several worlds in a row, each with its own document, so the reset has to come
    // after the new file is in place and before the first query.
    plovik::data::reset_param_document();
    logic::register_decision_log_services(plovik::battle::rules_table());
    // 40 of 100 HP is a share of 0.4, which lies between the "life" values 0.3 and 0.5 used in the
    // cases. The user and the second enemy share a side, so the friendly count is two.
    user_ = put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1).hp(40));
    player_ = put_unit(unit_recipe_t{}.at({4, 1}).sides(1, 0));
    other_ = put_unit(unit_recipe_t{}.at({6, 1}).sides(0, 1));
    log_ = static_cast<logic::ai_t*>(plovik::battle::unit::decision_log_of(*user_).get());
    row_ = skill(skill_row_t(kUsageSkill).effect(65).flag(81, 0x10));
  }
  void TearDown() override {
    // The document is dropped before the base fixture goes down, so a later test does not start
    // with this one's usage data.
    plovik::data::reset_param_document();
    BattleTest::TearDown();
  }

  std::shared_ptr<test_unit_t> user_, player_, other_;
  logic::ai_t* log_ = nullptr;
  plovik::data::skill_record_t row_;
};

TEST_F(UsageRateTest, MembersByTheirCounts) {
  struct case_t {
    const char* what;
    std::vector<member_t> members;
    int32_t expected;
  };
  // The selected rates are 0 or 1, so the verdict does not depend on the seed: a rate above the
  // drawn real gives 0, otherwise 1. With two friendly units {0, 0, 1} selects element 2, a rate
  // of 1, and the verdict is 0; {1, 0} is too short, its last element 0 is taken and the verdict
  // is 1.
  const case_t cases[] = {
      {"nothing asks against it", {}, 1},
      {"life at or below the HP share", {{"life", {0.3}}}, 1},
      {"life above the HP share goes on", {{"life", {0.5}}, {"friendly-unit", {0, 0, 1}}}, 0},
      {"two friendly units", {{"friendly-unit", {0, 0, 1}}}, 0},
      {"past the list's end: its last element", {{"friendly-unit", {1, 0}}}, 1},
      {"the first number at or after the count", {{"friendly-unit", {0, 0}}, {"ignited-trap", {1}}}, 0},
      {"no traps on the floor: element 0 of the trap list", {{"trap", {0, 0.5}}}, 1},
  };
  for (const case_t& c : cases) {
    world(usage_document(c.members));
    // A copy moved by exactly one step is the state the real stream must reach, however many reals
    // the evaluation took from its own copy.
    auto advanced = log_->stream2;
    advanced.next();
    EXPECT_EQ(logic::usage_rate_worth(*user_, *player_, row_, 0), c.expected) << c.what;
    EXPECT_EQ(log_->stream2.state(), advanced.state()) << c.what << ": one step whatever was drawn";
    // world() puts three more units on every pass. Left in place, they would raise the friendly
    // count from two to four and shift the selected list elements.
    mode_->units.clear();
  }
}

TEST_F(UsageRateTest, DrawsComeFromACopyAndScaleWithTheDistance) {
  // The player is 3 cells away: the distance list gives 0.25, two friendly
  // units 2, a product of 0.5 tried against the copy's first real.
  world(usage_document({{"distance", {0, 0, 0, 0.25}}, {"friendly-unit", {0, 0, 2}}}));
  // The copy has to be taken before the call, which moves the stream on. Its first real is the one
  // compared with 0.25 * 2 = 0.5, so the expectation follows the seed.
  auto copy = log_->stream2;
  const int32_t expected = 0.5 > copy.next_real() ? 0 : 1;
  EXPECT_EQ(logic::usage_rate_worth(*user_, *player_, row_, 0), expected);
}

TEST_F(UsageRateTest, WithoutUsageDataNoDraw) {
  pdlWriter empty(pdlWriter::object_root);
  // Two ways to have no usage data: a document without the skill's entry, and an entry whose
  // "usage-rate" is a number. A verdict of 0 also occurs after a draw, so the unchanged stream
  // state is what tells these apart.
  const std::string documents[] = {data_test::doc_bytes(empty.finish()), usage_document({}, false)};
  for (const std::string& document : documents) {
    world(document);
    const auto before = log_->stream2.state();
    EXPECT_EQ(logic::usage_rate_worth(*user_, *player_, row_, 0), 0);
    EXPECT_EQ(log_->stream2.state(), before);
    mode_->units.clear();
  }
}

TEST_F(UsageRateTest, LaterTargetsOfAFacingAnswerFromTheFirst) {
  world(usage_document({{"life", {0.3}}}));
  const auto before = log_->stream2;
  // The last argument carries the first target's verdict plus one, with 0 for the first target
  // itself. So 1 answers 0 and 2 answers 1; the document's life of 0.3 would have given 1 in both
  // calls.
  EXPECT_EQ(logic::usage_rate_worth(*user_, *player_, row_, 1), 0);
  EXPECT_EQ(logic::usage_rate_worth(*user_, *player_, row_, 2), 1);
  EXPECT_EQ(log_->stream2.state(), before.state()) << "no step for a later target";

  std::vector<logic::facing_entry_t> entries(1);
  entries[0].facing = 2;
  entries[0].candidates = {{player_, 0}, {other_, 0}};
  logic::judge_memo_t memo;
  logic::facing_set_t noted;
  std::vector<int32_t> previous;
  const logic::evaluator_t evaluator = [&previous](auto& user, auto& target, auto row, int32_t p) {
    // Recording the argument shows what judge_facings hands on from one candidate to the next.
    previous.push_back(p);
    return logic::usage_rate_worth(user, target, row, p);
  };
  EXPECT_TRUE(logic::judge_facings(*user_, entries, row_, memo, evaluator, &noted, false));
  // The player is judged first with 0 and gets 1; the other enemy then receives 1 + 1 = 2.
  EXPECT_EQ(previous, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(memo.at(other_.get()), 1) << "answered from the first target's verdict";
  EXPECT_EQ(noted, (logic::facing_set_t{2}));
  // The copy from the start of the test still serves as the base, since the two direct calls above
  // left the stream where it was.
  auto once = before;
  once.next();
  EXPECT_EQ(log_->stream2.state(), once.state()) << "one step for the whole facing";
}

}  // namespace
}  // namespace usage_rate_test
