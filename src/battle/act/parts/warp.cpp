// The warped targets vanish (phase 1: shot up from their start cells) and
// appear (phase 2: dropped onto their cells after the action), with the units
// they carry put where the rules say.
#include <cmath>

#include "battle/act/parts/parts.h"
#include "battle/act/support/effect_at.h"
#include "battle/act/support/look_at.h"
#include "battle/act/support/motion_values.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace warp_part {

constexpr int32_t kVanishPhase = 1;
constexpr int32_t kAppearPhase = 2;
constexpr int32_t kWarpEffect = 41;
constexpr int32_t kLandingEffect = 40;

// Carried units hang directly on `node`, so none waits for another or for the carrier. The
// carrier's own steps form a chain: placed on its start cell, then the effect, then the launch.
void vanish(Interface::interface_t& screen, const node_ptr& node, const subject_t& unit) {
  for (const auto& [carried, cells] : unit.carried)
    driver::push(node, screen.place_actor(carried, cells.first));
  const spot_t spot{static_cast<int32_t>(unit.unit_id), unit.area_before};
  // Placing comes first so that the launch starts from the cell held before the action.
  node_ptr next = driver::push(node, screen.place_actor(unit.unit_id, first_cell(unit.area_before)));
  next = driver::push(next, effect_at(screen, kWarpEffect, spot));
  driver::push(next, screen.launch(unit.unit_id));
}

void appear(Interface::interface_t& screen, const node_ptr& node, const subject_t& unit) {
  // Everything below hangs on `from`, so the camera steps, when present, hold back the figures
  // too.
  node_ptr from = node;
  // Only bit 0 counts: flags 0x03 move the camera, 0x02 leave it alone.
  if (unit.ally_flags & 0x01) {
    from = driver::push(from, screen.clear_pending());
    from = driver::push(from, look_at_cell(screen, std::nanf(""), first_cell(unit.area_after)));
  }
  for (const auto& [carried, cells] : unit.carried)
    driver::push(from, screen.place_actor(carried, cells.second));
  const spot_t spot{static_cast<int32_t>(unit.unit_id), unit.area_after};
  node_ptr next = driver::push(from, screen.place_actor(unit.unit_id, first_cell(unit.area_after)));
  // The descent needs the figure already on its new cell. The two effects are chained behind it
  // and a 0.05 wait, the landing one last.
  next = driver::push(next, screen.subside(unit.unit_id, 1.0));
  next = wait_after(screen, next, 0.05);
  next = driver::push(next, effect_at(screen, kWarpEffect, spot));
  driver::push(next, effect_at(screen, kLandingEffect, spot));
}

}  // namespace warp_part

warp_t::warp_t(motion_values_t& args) : phase_(args.next_int(warp_part::kVanishPhase)) {}

void warp_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double,
                     const timing_t&, bool) {
  using namespace warp_part;
  // Without this check a phase such as 3 would fall into the `else` below and play as an
  // appearance.
  if (phase_ != kVanishPhase && phase_ != kAppearPhase) return;
  // Each target starts from the same `nodes.first`, so the targets warp side by side, not in turn.
  for (const subject_t* unit : action.target_refs) {
    if (phase_ == kVanishPhase)
      vanish(screen, nodes.first, *unit);
    else
      appear(screen, nodes.first, *unit);
  }
}

}  // namespace plovik::battle::act
