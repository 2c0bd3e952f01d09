/*
 * Builds the placement request of a floor object and searches around a cell with it, so a direct
 * test of one cell and the ring search judge the object alike.
 */
#include "battle/logic/resolve/landing_cell.h"

#include "battle/logic/placement/placement.h"
#include "battle/unit/object.h"

namespace plovik::battle {

placement_t object_placement(const unit::object_t& object, bool room_rule) {
  placement_t request;
  request.record = object.race.data();
  // Without a race the request falls back to size 1 and kind 0; landing_cell turns such an object
  // away first.
  request.size = object.race ? object.race.create_value() : 1;
  request.kind = object.race ? object.race.type() : 0;
  request.room_option = room_rule;
  request.object_filter = static_cast<int32_t>(object.id());
  return request;
}

landing_t landing_cell(cell_t origin, int32_t facing, const unit::object_t& object, bool room_rule,
                       bool skip_origin) {
  if (!object.owner || !object.race) return {};
  const placement_t request = object_placement(object, room_rule);
  const auto [cell, found] =
      nearest_free_neighbour(origin, facing, request, *object.owner, skip_origin, nullptr);
  if (!found) return {};
  return {cell.x, cell.y, true};
}

}  // namespace plovik::battle
