#include "battle/logic/level_curse/level_curse_kinds.h"

namespace plovik::battle::logic {

kind_ptr make_level_curse_kind(act::action_t*, participant_t*, use_t*, data::skill_record_t,
                               data::skill_record_t) {
  return nullptr;
}

}  // namespace plovik::battle::logic
