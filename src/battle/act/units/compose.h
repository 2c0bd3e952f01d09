// What each unit of an action shows of its own results, on the action's
// timeline: its HP gauges and the number popped over its figure, a target's
// secondary results, gauge changes and result sign, the reaction voices, and
// the flight of a thrown item. The action builder calls these once the
// timeline and the times are known.
#pragma once

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

class action_t;
class timeline_t;
struct timing_t;

// Where a unit's results go on the timeline: on half B at `strike` when the
// skill row shows results at the blow (byte 79 bit 0x04), the delay passed on
// being late - strike; else at `late` with no delay.
struct compose_point_t {
  double time = 0.0;
  double delay = 0.0;
};
compose_point_t compose_point(const action_t& action, const timing_t& times);

// The unit's HP display chained from `node`: the player's or the valet's
// panel gauge, the footer gauge, the shown change popped over the figure, the
// second amount popped 0.4 s later, and a closing wait of 0.4 s, which
// becomes `node`. False, with nothing chained, when the unit has no HP record
// and no positive second amount.
bool compose_at(unit_t& unit, Interface::interface_t& screen, node_ptr& node, const action_t& action);

// Each unit at the compose point (the user and the side units show their HP
// only); true when it showed something. A subject
// first shows its secondary results (its own and its pile-ups' knock-back
// damage), then its HP, its gauge changes when it is the player's unit, and,
// having shown nothing with a grade below 2, the result sign and, when the
// user and it are on different sides, its miss line at `react`.
bool compose(unit_t& unit, Interface::interface_t& screen, action_t& action, timeline_t& timeline,
             const timing_t& times);
bool compose(subject_t& subject, Interface::interface_t& screen, action_t& action, timeline_t& timeline,
             const timing_t& times);

// The unit's reaction voices, at `t` seconds into the reaction: one of the
// random codes joins the others, a code a stronger one of its pair follows is
// dropped, the codes the action flags move to fixed moments play there, and
// the rest play at `finish`. Nothing for a silent unit or a race that does
// not react aloud (btUnit byte 70 bit 0x20).
void reaction_voices(unit_t& unit, Interface::interface_t& screen, const action_t& action,
                     timeline_t& timeline, const timing_t& times, double t);

// The thrown figure's flight on half B: lifted at `release`, flown to the
// target over `flight` (tossed in an arc and scaled with its height when the
// throw has height), then lowered onto the landing cell or erased.
void compose_flight(flight_t& flight, Interface::interface_t& screen, timeline_t& timeline,
                    const timing_t& times);

}  // namespace plovik::battle::act
