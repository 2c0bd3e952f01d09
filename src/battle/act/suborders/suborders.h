// The suborders of an act action: each asks the action's timeline for the
// node at one of the action's moments and chains its commands after it.
// Timed kinds share one run (their moment number picks the time on half B)
// and differ only in what they fire there.
#pragma once

#include <cstdint>

#include "battle/logic/orders/orders.h"

namespace plovik::battle::act {

class timeline_t;
struct timing_t;

// The time of moment `moment`: 1 strike, 2 release, 3 react, 4 late, 5
// recover, 6 finish, 7 end, 8 one frame after end; any other the base (0).
double moment_time(const timing_t& times, int32_t moment);

// A timed kind's run: fires at its moment's node of half B.
void run_timed(timing_suborder_t<0>& order, Interface::interface_t& screen, timeline_t& timeline,
               const timing_t& times);

#define PLOVIK_ACT_DECLARE_SUBORDER_RUN(K) \
  void run(K& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times);
#define PLOVIK_ACT_DECLARE_TIMED_FIRE(K) void fire(K<0>& order, Interface::interface_t& screen, node_ptr at);
PLOVIK_ACT_SUBORDER_KINDS(PLOVIK_ACT_DECLARE_SUBORDER_RUN)
PLOVIK_ACT_TIMED_KINDS(PLOVIK_ACT_DECLARE_TIMED_FIRE)
#undef PLOVIK_ACT_DECLARE_SUBORDER_RUN
#undef PLOVIK_ACT_DECLARE_TIMED_FIRE

}  // namespace plovik::battle::act
