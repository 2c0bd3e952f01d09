#include "battle/populate/random_places.h"

#include "battle/link_call.h"
#include "battle/rules_link.h"
#include "battle/unit/lower.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle {

std::shared_ptr<unit::lower_t> find_exit(system_t::implement_t& battle) {
  return std::dynamic_pointer_cast<unit::lower_t>(battle.warp_anchor().object);
}

std::vector<int32_t> place_initial(system_t::implement_t& battle, const h_rect_t<int>& area) {
  // Every room, the player's too; no margin around the player.
  return battle.candidate_cells(0, false, false, true, &area);
}

std::optional<grid_point_t> place_random(system_t::implement_t& battle, data::unit_record_t kind,
                                         int32_t size, const std::vector<int32_t>& cells) {
  // A unit, whatever its record's type: a moved unit never shares its cells.
  placement_t placement;
  placement.record = kind ? kind.data() : nullptr;
  placement.size = size;
  placement.kind = 1;
  system_t& face = battle;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const grid_point_t point = stratum::cell_point(stratum::grid_no{*it});
    if (call_or(rules_table().can_place, false, placement, face, point)) return point;
  }
  return std::nullopt;
}

}  // namespace plovik::battle
