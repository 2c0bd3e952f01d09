// The alarm trap: the player steps on a trap whose own skill is the alarm
// rule, and the floor is alarmed with its enemies alerted, unless the trap
// missed.
#include <gtest/gtest.h>

#include <memory>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/ai/decision_log_services.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/resolve/resolve_fixture.h"
#include "battle/logic/resolve/trap_use.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "data/tables.h"

namespace alarm_trap_test {

using namespace resolve_fixture;
namespace logic = plovik::battle::logic;

constexpr int32_t kAlarmTrap = 0x01000740;

class AlarmTrapTest : public ResolveTest {
 protected:
  // Builds the world first, then the enemy, then the trap from its unit record. Both tests call it
  // before they run the trap.
  void lay_alarm_trap() {
    record_t trap = battle_fixture::race_row(kAlarmTrap, 1, 3);
    trap.set(plovik::data::unit_layout::weapon_mask_or_price, 1);
    // The skill row has the same id as the trap's unit record, which makes it the trap's own
    // skill; the tests name no skill when they run the trap. Its 10, 2 and 0.5 come back as the
    // alert's level, value and scale.
    world({skill_row_t(kAlarmTrap)
               .reach(kLine)
               .flag(80, kFoes)
               .effect(31)
               .param(0, 10)
               .param(1, 2)
               .real(0, 0.5f)},
          {trap});
    logic::register_decision_log_services(battle::rules_table());
    foe_ = enemy({4, 2});
    auto init = battle::unit::lower_init_t::trap_from_args(
        mode_.get(), mode_->object_counter.get(), plovik::data::find_unit_record(kAlarmTrap), {4, 8}, 0);
    trap_ = std::make_shared<battle::unit::ltrap_t>(init);
    mode_->lowers.add(trap_);
  }
  // The alert order is nested one level down, inside an action of orders_. The test of `on` keeps
  // an order that switches the alert off from counting as shown.
  bool alert_shown() const {
    for (const auto& order : orders_)
      if (const auto* action = dynamic_cast<const battle::act::action_t*>(order.get()))
        for (const auto& sub : action->orders)
          if (const auto* shown = dynamic_cast<const battle::act::show_alert_so*>(sub.get());
              shown && shown->on)
            return true;
    return false;
  }

  std::shared_ptr<test_unit_t> foe_;
  // The fixture shares the trap with mode_->lowers, so the reference passed to run_trap_skill
  // stays valid even if the trap leaves the floor.
  std::shared_ptr<battle::unit::ltrap_t> trap_;
};

TEST_F(AlarmTrapTest, SteppingOnItAlarmsTheFloorAndAlertsTheEnemies) {
  lay_alarm_trap();
  // The last argument says whether the trap hit; it is the only difference between the two tests.
  logic::run_trap_skill(orders_, *trap_, *player_, true);
  ASSERT_NE(mode_->general->alert, nullptr);
  EXPECT_EQ(mode_->general->alert->level, 10);
  EXPECT_EQ(mode_->general->alert->scale, 0.5f);
  EXPECT_EQ(mode_->general->alert->value, 2);
  ASSERT_NE(foe_->ai_log, nullptr);
  EXPECT_EQ(foe_->ai_log->woken, 1);
  EXPECT_TRUE(alert_shown());
}

TEST_F(AlarmTrapTest, ATrapThatMissesRaisesNothing) {
  lay_alarm_trap();
  logic::run_trap_skill(orders_, *trap_, *player_, false);
  EXPECT_EQ(mode_->general->alert, nullptr);
  EXPECT_FALSE(alert_shown());
  // Either state proves the enemy was not alerted: no decision log was made, or one exists and was
  // not woken.
  EXPECT_TRUE(foe_->ai_log == nullptr || foe_->ai_log->woken == 0);
}

}  // namespace alarm_trap_test
