// The user steps in and the subjects step back while the blow lands; the
// step drives the user's figure, so its main motion plays with no length.
#include <algorithm>

#include "battle/act/parts/parts.h"
#include "battle/act/support/motion_values.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "data/records.h"

namespace plovik::battle::act {
namespace step_part {

// How a unit's size and type word stretch the part's hop and distance.
struct stride_t {
  float hop;
  float distance;
};

stride_t stride_of(float hop, float distance, const data::unit_record_t* record, int32_t flags) {
  // The race record's +16 word is the unit's size in cells.
  const int32_t size = record && *record ? record->create_value() : 1;
  if (size > 1) return {hop * static_cast<float>(size), distance + static_cast<float>(size) - 1.5f};
  if (flags & 0x0404) return {hop * 1.5f, distance};
  return {hop, distance};
}

int32_t reversed(int32_t direction) { return direction >= 0 && direction < 8 ? (direction + 4) % 8 : -1; }

}  // namespace step_part

step_t::step_t(motion_values_t& args, int32_t flags)
    : hop_(static_cast<float>(args.next_double(0.0))),
      out_time_(args.next_double(0.1)),
      time_(args.next_double(0.25)),
      end_base_(args.next_int(1)),
      distance_(static_cast<float>(args.next_double(0.45))),
      groups_(figure_groups_t::for_step(flags)) {}

void step_t::prepare(context_t&, action_t&, double, timing_t& times) { times.no_length = 1; }

void step_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action,
                     double part_time, const timing_t& times, bool has_projectile) {
  using namespace step_part;
  if (has_projectile) return;
  const double t = std::min(step_end_base(times, end_base_) + time_, times.end);
  const double length = std::max(t - part_time, 0.0);
  const user_t& user = action.user;

  if (groups_.user) {
    const stride_t stride = stride_of(hop_, distance_, user.race_record(), user.flags);
    const node_ptr step =
        driver::push(nodes.first, screen.step(user.unit_id, first_cell(user.area), user.direction, stride.hop,
                                              user.warp, stride.distance, out_time_, length));
    wait_after(screen, step, 0.1);
  }
  if (!groups_.any_subjects()) return;
  const int32_t direction = reversed(user.direction);
  for (const subject_t& subject : action.subjects) {
    if (!groups_.takes(subject)) continue;
    const stride_t stride = stride_of(hop_, distance_, subject.race_record(), subject.flags);
    driver::push(nodes.first, screen.step(subject.unit_id, first_cell(subject.area_after), direction,
                                          stride.hop, nullptr, stride.distance, out_time_, length));
  }
}

}  // namespace plovik::battle::act
