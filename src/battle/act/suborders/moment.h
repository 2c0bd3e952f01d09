// What the suborders share to find where their commands go on the timeline.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

// The half's node at `t`. A NaN time would make a wait that never ends: such
// a suborder hangs on the half's base instead.
node_ptr node_at(timeline_t::half_t& half, double t);

// The largest time below `t` (the next double towards 0), so that what hangs
// there starts before everything hung at `t` itself.
double just_before(double t);

// The first time when `flag` is set, else the second.
inline double either(uint8_t flag, double when_set, double otherwise) { return flag ? when_set : otherwise; }

// The aura requests of the kinds the rules list: the rules keep the kinds
// without their strengths, so each is asked at the full strength 1.
std::vector<std::pair<int32_t, float>> aura_requests_of(const std::vector<int32_t>& ids);

}  // namespace plovik::battle::act
