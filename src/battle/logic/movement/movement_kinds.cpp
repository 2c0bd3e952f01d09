#include "battle/logic/movement/movement_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_movement_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                            data::skill_record_t) {
  return nullptr;
}

void register_movement(rules_table_t&) {}

}  // namespace plovik::battle::logic
