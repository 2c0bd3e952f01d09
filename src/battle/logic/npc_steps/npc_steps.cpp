// The step operations of the non-player units.
#include "battle/logic/npc_steps/npc_steps.h"

namespace plovik::battle::logic {

// Answers the step operations with their neutral result: an empty option list, 0 or false, which a
// caller reads as no step made. The parameters are unnamed and unread, so no order is appended, no
// random number is drawn and the unit's log keeps its goal and trail.
std::vector<step_option_t> shuffled_steps(unit::unit_t&) { return {}; }
int32_t try_steps(act::order_list_t&, unit::unit_t&, int32_t, const std::vector<step_option_t>&, int32_t) {
  return 0;
}
bool try_steps_any(act::order_list_t&, unit::unit_t&, int32_t, const std::vector<step_option_t>&) {
  return false;
}
int32_t move_toward_area(act::order_list_t&, unit::unit_t&, int32_t, bool, int32_t, const area_t&) {
  return 0;
}
bool step_toward_cell(act::order_list_t&, unit::unit_t&, int32_t, bool, int32_t, cell_t) { return false; }
// The `blocked` pointer is not written here, so the caller's variable keeps whatever value it had
// before the call and must be initialised there.
int32_t approach_step(act::order_list_t&, unit::unit_t&, int32_t, bool, bool, bool, int32_t, const area_t&,
                      bool*) {
  return 0;
}
bool flee_from_points(act::order_list_t&, unit::unit_t&, int32_t,
                      const std::vector<stratum::float_point_t>&) {
  return false;
}
bool flee_step(act::order_list_t&, unit::unit_t&, int32_t, unit::unit_t&) { return false; }
bool corridor_step(act::order_list_t&, unit::unit_t&, int32_t) { return false; }
int32_t trail_step(act::order_list_t&, unit::unit_t&, int32_t) { return 0; }
bool leave_room(act::order_list_t&, unit::unit_t&, int32_t, int32_t) { return false; }
bool escape_by_exit(act::order_list_t&, unit::unit_t&, int32_t, int32_t, unit::unit_t&) { return false; }

}  // namespace plovik::battle::logic
