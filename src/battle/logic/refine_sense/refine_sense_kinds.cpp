#include "battle/logic/refine_sense/refine_sense_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_refine_sense_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                                data::skill_record_t) {
  return nullptr;
}

void register_refine_sense(rules_table_t&) {}

}  // namespace plovik::battle::logic
