#include "battle/logic/summon/summon_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_summon_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                          data::skill_record_t) {
  return nullptr;
}

void register_summon(rules_table_t&) {}

}  // namespace plovik::battle::logic
