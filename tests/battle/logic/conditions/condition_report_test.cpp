// The condition change report: form changes to the changed-form records, the
// lasting form's HP rule, a refused change, and the evaluators of the
// condition codes for the decisions.
#include "battle/logic/conditions/condition_report.h"

#include <gtest/gtest.h>

#include "battle/logic/conditions/condition_fixture.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/marker_orders.h"

namespace condition_report_test {

using namespace condition_fixture;
namespace act = battle::act;

// The report is fed lists of condition ids from before and after a change, and the tests check
// what the difference does to the unit's race record, its HP, its hug and the orders or callbacks.
// The ids are passed by hand, so a unit need not carry a condition to gain or lose it here. The
// later tests ask the evaluators whether giving, removing or copying a condition suits a target,
// and check the order that shows a unit's auras.
constexpr int32_t kChanged = 0x24000011;  // end message 92
constexpr int32_t kLasting = 0x24000012;  // end message 193
constexpr int32_t kChangedLook = 0x21000290;

class ReportTest : public ConditionTest {
 protected:
  void make(const std::vector<record_t>& conditions = {}) {
    // Records 290 and 293 exist but 291 does not. The boss test needs that gap: 290 plus grade 1
    // finds no row, so adding one here would change its result.
    record_t plain = battle_fixture::race_row(290, 1);
    // The category of record 290 is what the look order later carries as actor_kind, so the test
    // can tell that the new record was used.
    plain.set(data::unit_layout::category, kChangedLook);
    record_t boss = battle_fixture::race_row(293, 1);
    boss.set(data::unit_layout::category, 0x21ffffff);
    world({aimed(kSkill).effect(24)}, {plain, boss}, {granted(kCharm), granted(kPlain)}, {}, conditions);
    test_support::set_battle_texts(
        {{1, {{kPlayerRace, {"Hero"}}}}, {2, {{92, {"<unit> is itself again."}}, {193, {"<unit> calms."}}}}});
  }
};

TEST_F(ReportTest, ChangedFormTakesRecord290AndLosingItRestoresTheCreationRecord) {
  make();
  auto foe = enemy({4, 5});
  // Kept before the report, which replaces foe->race; the loss is later compared with this.
  const data::unit_record_t created = foe->race;
  act::order_list_t orders;
  logic::report_conditions(orders, *foe, {}, {kChanged}, {}, nullptr);
  EXPECT_EQ(foe->race.id(), 290);
  // Stops the test before the indexing below when an order is lacking. The HP order comes first,
  // the look second.
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_NE(dynamic_cast<act::change_hp_t*>(orders[0].get()), nullptr);
  auto* modified = dynamic_cast<act::modify_actor_t*>(orders[1].get());
  ASSERT_NE(modified, nullptr);
  EXPECT_EQ(modified->look.actor_kind, kChangedLook);
  EXPECT_EQ(modified->look.flag, 0) << "a full change, not the hiding one";

  // The list is used again, so the two orders of the gain must go before the loss is counted.
  orders.clear();
  logic::report_conditions(orders, *foe, {kChanged}, {}, {}, nullptr);
  EXPECT_EQ(foe->race, created);
  // One more than for the gain, since losing the form also brings its end message.
  ASSERT_EQ(orders.size(), 3u) << act::dump_orders(orders);
  EXPECT_NE(act::dump_orders(orders).find("is itself again."), std::string::npos);
}

TEST_F(ReportTest, ABossChangesToTheRecordOfItsGrade) {
  make();
  auto boss = put_unit(unit_recipe_t{}.at({4, 5}).sides(0, 3));
  // The fixture's race has create value 1 (its size): grade 1 gives 291,
  // which the table lacks, so the creation record stays and nothing is shown.
  act::order_list_t orders;
  logic::report_conditions(orders, *boss, {}, {kChanged}, {}, nullptr);
  EXPECT_EQ(boss->race, boss->initial_race);
  EXPECT_TRUE(orders.empty()) << act::dump_orders(orders);
}

TEST_F(ReportTest, AFoeLosingTheLastingFormKeepsItsHpWithinTheMaximum) {
  make();
  auto foe = enemy({4, 5});
  // This overload takes callbacks in place of an order list; here it just brings the foe into the
  // changed form.
  logic::report_conditions(*foe, {}, {kChanged, kLasting}, {}, false, {});
  // Read in the changed form but compared after the form is lost. That holds because the two
  // records do not differ in maximum HP.
  const double maximum = foe->base_max_hp();
  foe->hp_value = maximum + 50.0;
  act::order_list_t orders;
  logic::report_conditions(orders, *foe, {kChanged, kLasting}, {}, {}, nullptr);
  EXPECT_EQ(foe->hp_value, maximum);
  // The same 0.25 is tried in both directions: gaining the form leaves it, losing the form lifts
  // it to 1.
  foe->hp_value = 0.25;
  logic::report_conditions(orders, *foe, {}, {kChanged, kLasting}, {}, nullptr);
  EXPECT_EQ(foe->hp_value, 0.25) << "no gain in maximum HP: left alone";
  logic::report_conditions(orders, *foe, {kChanged, kLasting}, {}, {}, nullptr);
  EXPECT_EQ(foe->hp_value, 1.0) << "at least 1";
  // Losing only the lasting form keeps the record, which the unit refuses: no change at all.
  foe->hp_value = 0.25;
  // By now the foe is back on its creation record, so there is no other record to return to and
  // the floor of 1 that applied a moment ago is not reached.
  orders.clear();
  logic::report_conditions(orders, *foe, {kLasting}, {}, {}, nullptr);
  EXPECT_EQ(foe->hp_value, 0.25);
  // Matching the whole dump also shows that no HP or look order came with the message.
  EXPECT_EQ(act::dump_orders(orders), "log_t @=536870914 sync text=\"[ff8000]Hero[] calms.\" delay=0\n");
}

TEST_F(ReportTest, SightAndHugEndsReachTheirCallbacks) {
  make();
  auto foe = enemy({4, 5});
  int sight = 0;
  bool holds_now = false;
  std::vector<battle::unit::unit_t*> ended;
  logic::condition_callbacks_t callbacks;
  // The count catches a needless call, and the argument tells whether the unit holds the condition
  // after the change.
  callbacks.sight = [&](bool now) {
    ++sight;
    holds_now = now;
  };
  callbacks.end_hug = [&](battle::unit::unit_t& unit) { ended.push_back(&unit); };
  logic::report_conditions(*foe, {}, {logic::condition_id::kConfused}, {}, false, callbacks);
  EXPECT_EQ(sight, 1);
  EXPECT_TRUE(holds_now);
  logic::report_conditions(*foe, {logic::condition_id::kConfused}, {logic::condition_id::kConfused}, {},
                           false, callbacks);
  EXPECT_EQ(sight, 1) << "no change, no call";

  // A hug given by the player, then lost by the held foe.
  const logic::put_result_t put =
      logic::put_condition(*foe, data::condition_record_t{}, 0, 3, 0, player_.get());
  EXPECT_FALSE(put.added) << "no record, nothing added";
  // The hug is built by hand and hung on the foe, the unit whose list loses kHug. The local
  // pointer keeps the record alive, so the last check is about the foe's own link being cleared.
  auto hug = std::make_shared<battle::unit::hug_t>();
  hug->held = foe;
  hug->holder = player_;
  foe->hug = hug;
  logic::report_conditions(*foe, {logic::condition_id::kHug}, {}, {}, false, callbacks);
  EXPECT_EQ(ended, std::vector<battle::unit::unit_t*>{foe.get()});
  EXPECT_EQ(foe->hug, nullptr);
}

TEST_F(ReportTest, EvaluatorsOfTheConditionCodes) {
  std::vector<record_t> conditions = {condition(kCharm, 3, 3), condition(kPlain, 3, 3)};
  conditions[0].set(L::flags43, uint8_t{0x20});  // copied within a side
  make(conditions);
  auto foe = enemy({4, 5});
  auto valet = put_unit(unit_recipe_t{}.at({3, 8}).sides(2, 0));
  // The evaluators answer 0 when the skill suits the target and 2 when it does not.
  const data::skill_record_t give = skill(skill_row_t(kSkill).effect(4).param(0, kPlain));
  const data::skill_record_t take = skill(skill_row_t(kSkill).effect(5).param(0, kPlain));
  EXPECT_EQ(logic::condition_suits(*player_, *foe, give), 0) << "a foe";
  EXPECT_EQ(logic::condition_suits(*player_, *valet, give), 0) << "same side, nothing resists";
  EXPECT_EQ(logic::refresh_suits(*player_, *valet, take), 2) << "nothing to remove";
  // This one put turns both answers round: giving goes from 0 to 2 and removing from 2 to 0. The
  // checks before it depend on the valet having no kPlain yet.
  logic::put_condition(*valet, data::find_condition_record(kPlain), 0, 3, 0, player_.get());
  EXPECT_EQ(logic::condition_suits(*player_, *valet, give), 2) << "already has it";
  EXPECT_EQ(logic::refresh_suits(*player_, *valet, take), 0);

  const data::skill_record_t copy = skill(skill_row_t(kSkill).effect(61));
  EXPECT_EQ(logic::copy_suits(*player_, *valet, copy), 2) << "nothing to copy";
  // The player gets kCharm only now, because the check before needs a user with nothing to copy.
  logic::put_condition(*player_, data::find_condition_record(kCharm), 0, 3, 0, player_.get());
  EXPECT_EQ(logic::copy_suits(*player_, *valet, copy), 0);
  // kCharm has 0x20, which is bit 5, but not 0x40, so the copy that suits the valet does not suit
  // a foe.
  EXPECT_EQ(logic::copy_suits(*player_, *foe, copy), 2) << "across sides needs bit 6";
}

TEST_F(ReportTest, TheConditionDisplayCarriesEveryAuraRequestWithItsStrength) {
  constexpr int32_t kAuraScale = 0x24000111;  // kind 119, 0.8
  constexpr int32_t kAuraList = 0x24000116;   // kind 95: aura kind 0x10000040
  world({aimed(kSkill).effect(24)}, {},
        {battle_fixture::passive_row(kAuraScale, 119, 0, 0.8f),
         battle_fixture::passive_row(kAuraList, 95, 0x10000040)});
  // Both passives sit on the foe: one names the aura kind, the other gives the strength. They meet
  // in a single request, {0x10000040, 0.8}, and the scale adds no entry of its own.
  auto foe = put_unit(unit_recipe_t{}.at({4, 5}).passive(kAuraScale).passive(kAuraList));
  act::order_list_t orders;
  logic::refresh_condition_display(orders, *foe, nullptr);
  ASSERT_EQ(orders.size(), 1u);
  const auto* shown = dynamic_cast<act::actor_condition_t*>(orders[0].get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->auras, (act::aura_requests_t{{0x10000040, 0.8f}}));
}

}  // namespace condition_report_test
