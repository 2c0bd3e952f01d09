// The target choosers of a non-player use: which unit of the kept target
// rows the use is aimed at.
#pragma once

#include <memory>
#include <vector>

#include "battle/logic/npc_use/npc_use_state.h"
#include "battle/logic/reach/reach.h"

namespace plovik::battle::logic {

// The first chooser of the cascade that finds its preferred unit in a row
// decides (ties drawn from stream 1); the rows are cut to those holding it,
// then to the fullest ones (or, for the two nearest-unit reaches, the
// nearest). Null when no chooser finds a unit.
std::shared_ptr<unit::unit_t> choose_target(npc_use_state_t& s, const npc_candidate_t& c,
                                            std::vector<target_row_t>& rows);

}  // namespace plovik::battle::logic
