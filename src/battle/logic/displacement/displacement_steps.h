// What the warp and the recall share inside this folder: the search for a
// free cell beside a party member, and their log lines.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/rules_link.h"

namespace plovik::battle::act {
class action_t;
}
namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

// The nearest free cell around the leader's top-left cell for the moving
// unit (its current kind and first kind id), searched with its facing turned
// around; the leader's own cell is skipped while the player's cell is not
// free. {cell, found}.
std::pair<cell_t, bool> cell_beside(unit::unit_t& moving, unit::unit_t& leader);

// Battle message `id` with the unit's name in its unit placeholder, wrapped
// in `colour` (the coloured name's when null), at the warp's timing (3) or
// the recall's (6); an empty text is not logged.
enum class line_timing { warp, recall };
void log_unit_line(act::action_t& act, line_timing timing, int32_t id, unit::unit_t& unit,
                   const wchar_t* colour = nullptr);

}  // namespace plovik::battle::logic
