#include "battle/logic/displacement/displacement_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_displacement_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                                data::skill_record_t) {
  return nullptr;
}

}  // namespace plovik::battle::logic
