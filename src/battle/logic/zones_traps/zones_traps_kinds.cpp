#include "battle/logic/zones_traps/zones_traps_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_zones_traps_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                               data::skill_record_t) {
  return nullptr;
}

void register_zones_traps(rules_table_t&) {}

}  // namespace plovik::battle::logic
