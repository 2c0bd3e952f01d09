#include "battle/logic/conditions/condition_services.h"

#include "battle/logic/conditions/condition_give.h"
#include "battle/logic/conditions/condition_kinds.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/rules_link.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {

void register_condition_services(rules_table_t& rules) {
  resolve_hooks_t& hooks = resolve_hooks();
  hooks.added_kind = &make_added_condition_kind;
  hooks.condition_report = [](act::action_t& act, unit::unit_t& unit, const std::vector<int32_t>& before,
                              const std::vector<int32_t>& now) {
    report_conditions(act, unit, before, now, {}, false);
  };
  hooks.refresh_condition_signs = &refresh_condition_signs;
  // The battle system gives conditions without a source of its own.
  rules.apply_condition = [](unit::unit_t& unit, const data::condition_record_t& condition, int32_t amount) {
    return add_unit_condition(unit, nullptr, condition, amount).added;
  };
}

}  // namespace plovik::battle::logic
