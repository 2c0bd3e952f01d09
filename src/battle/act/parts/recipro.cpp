// The user goes out to a turn point and back: the centre of the aimed area or
// a point beside its own cell.
#include <cmath>

#include "battle/act/parts/parts.h"
#include "battle/act/support/motion_values.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::act {
namespace recipro_part {

constexpr int32_t kAimedCentre = 1;

// A NaN offset moves nothing.
float moved(float at, float offset) { return std::isnan(offset) ? at : at + offset; }

}  // namespace recipro_part

recipro_t::recipro_t(motion_values_t& args)
    : point_kind_(args.next_int(0)),
      out_time_(args.next_double(0.0)),
      hold_time_(args.next_double(0.0)),
      return_time_(args.next_double(0.0)),
      dx_(static_cast<float>(args.next_double(0.0))),
      dz_(static_cast<float>(args.next_double(0.0))) {}

void recipro_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                        const timing_t&, bool has_projectile) {
  using namespace recipro_part;
  if (has_projectile) return;
  const horizontal_t<int> home = first_cell(action.user.area);
  const stratum::float_point_t point =
      point_kind_ == kAimedCentre ? stratum::center_of(action.origin_area) : stratum::to_float_point(home);
  const stratum::float_point_t turn{moved(point.x, dx_), moved(point.y, dz_)};
  driver::push(nodes.first,
               screen.recipro(action.user.unit_id, home, turn, out_time_, hold_time_, return_time_));
}

}  // namespace plovik::battle::act
