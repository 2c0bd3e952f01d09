#include "battle/logic/map_alarm/map_alarm_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_map_alarm_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                             data::skill_record_t) {
  return nullptr;
}

void register_map_alarm(rules_table_t&) {}

}  // namespace plovik::battle::logic
