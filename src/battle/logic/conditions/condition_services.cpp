// The rules-table entries and resolution hooks the condition kinds answer,
// and their usefulness tests for the decisions.
#include "battle/logic/conditions/condition_services.h"

#include "battle/logic/conditions/condition_give.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/rules_link.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

namespace condition_services_local {
// The effect codes of the condition kinds the decisions weigh.
constexpr int32_t kConditionCode = 4;
constexpr int32_t kRefreshCode = 5;
constexpr int32_t kCopyConditionsCode = 61;
}  // namespace condition_services_local

void register_condition_services(rules_table_t& rules) {
  resolve_hooks_t& hooks = resolve_hooks();
  hooks.added_kind = &make_added_condition_kind;
  hooks.condition_report = [](act::action_t& act, unit::unit_t& unit, const std::vector<int32_t>& before,
                              const std::vector<int32_t>& now) {
    report_conditions(act, unit, before, now, {}, false);
  };
  hooks.refresh_condition_signs = &refresh_condition_signs;
  // The decisions weigh condition, refresh and copy rows by these tests.
  set_evaluator(condition_services_local::kConditionCode, &condition_suits);
  set_evaluator(condition_services_local::kRefreshCode, &refresh_suits);
  set_evaluator(condition_services_local::kCopyConditionsCode, &copy_suits);
  // The battle system gives conditions without a source of its own.
  rules.apply_condition = [](unit::unit_t& unit, const data::condition_record_t& condition, int32_t amount) {
    return add_unit_condition(unit, nullptr, condition, amount).added;
  };
}

}  // namespace plovik::battle::logic
