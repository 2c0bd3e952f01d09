// The effect part: a "btEffect" effect from the user towards the points of
// its range; with its timing flag it also times the action by the effect's
// phases.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/motion/kinds.h"
#include "battle/act/motion/unit_reads.h"
#include "battle/act/support/centres.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach.h"
#include "battle/mode/battle_mode.h"
#include "core/driver/driver.h"
#include "plib/pdl.h"

namespace plovik::battle::act {

namespace {

// Range ids with targets of their own rather than a range's cells.
constexpr int32_t kTargetsOnly[] = {0x220000f4, 0x220000f6, 0x220000f7};
constexpr int32_t kAllSubjects = 0x220000f3;
constexpr int32_t kTracked = 0x220000f8;
constexpr int32_t kAimCentre = 0x220000f1;

const area4_t& aiming_area(const action_t& action, bool from_origin) {
  return from_origin ? action.origin_area : action.user.area;
}

// The centre of an area: the cell itself for one cell, else halfway to the
// last cell; NaN on an unset axis.
float_point_t centre_of(const area4_t& area) {
  centre_cache_t centre;
  return *centre.of(area);
}

// The range's cells around the aiming area, facing the user's direction,
// as the rules' reach gives them.
std::vector<float_point_t> range_points(const action_t& action, int32_t range, const area4_t& aim) {
  std::vector<float_point_t> points;
  const logic::rangeinf_t* entry =
      logic::find_range(logic::range_key_t{range, {}, 0}, std::max(aim.x1 - aim.x0, 1));
  if (!entry || !action.system) return points;
  const logic::point_list_t cells =
      logic::reach_cells(*entry, *action.system, aim, 0, facing_of(action.user));
  cell_points(points, cells);
  return points;
}

// The action's own points as the effect's int-pair list; a coordinate that
// is no number stays unset.
std::vector<Interface::cell_t> effect_cells(const action_t& action) {
  std::vector<Interface::cell_t> cells;
  cells.reserve(action.effect_points.size());
  for (const auto& p : action.effect_points)
    cells.push_back({pdl_truncate_int32(p.x), pdl_truncate_int32(p.y)});
  return cells;
}

}  // namespace

void effect_t::prepare(context_t& context, action_t& action, double part_time, timing_t& times) {
  if (!timing_ || !context.interface) return;
  const double x = part_time;
  const std::array<double, 4> phases = context.interface->effect_timing(
      effect_, action.user.area, centre_of(aiming_area(action, from_origin_)));
  const double h = phases[1], g = phases[2], f = phases[3];
  times.react = h + x;
  // At time 0 the user recovers half a second after the effect's second
  // phase; later, a negative value that the action's builder raises to just
  // above react.
  times.recover = (x + (g < 0.0 ? 1.0 : 0.0) == 0.0) ? g + 0.5 : -g;
  times.finish = std::max(times.finish, f + x);
  times.end = std::max(times.end, times.finish);
}

void effect_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                       const timing_t&, bool has_projectile) {
  if (has_projectile && projectile_erase_flag(action) != 1) return;
  // The subjects' centres are taken anew: the rules may have moved them.
  std::vector<float_point_t> targets;
  targets.reserve(action.target_refs.size());
  for (const subject_t* subject : action.target_refs) targets.push_back(centre_of(subject->area_before));
  centres_t positions;
  point_pointers(positions, targets);

  const area4_t& aim = aiming_area(action, from_origin_);
  std::vector<float_point_t> own;
  centres_t points;
  if (std::find(std::begin(kTargetsOnly), std::end(kTargetsOnly), range_) != std::end(kTargetsOnly)) {
    // The positions alone.
  } else if (range_ == kAllSubjects) {
    own.reserve(action.subjects.size());
    for (const subject_t& subject : action.subjects) own.push_back(centre_of(subject.area_before));
    point_pointers(points, own);
  } else if (range_ == kTracked) {
    points = positions;
  } else if (range_ == 0 || range_ == kAimCentre) {
    own.push_back(centre_of(aim));
    point_pointers(points, own);
  } else {
    own = range_points(action, range_, aim);
    point_pointers(points, own);
  }
  driver::push(nodes.second, screen.effect_between(effect_, action.user.area, facing_of(action.user), points,
                                                   positions, effect_cells(action)));
}

}  // namespace plovik::battle::act
