#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_drop_sacrifice_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                                  data::skill_record_t) {
  return nullptr;
}

void register_drop_sacrifice(rules_table_t&) {}

}  // namespace plovik::battle::logic
