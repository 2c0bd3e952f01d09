#include "battle/logic/resolve/landing_cell.h"

#include "battle/logic/placement/placement.h"
#include "battle/unit/object.h"

namespace plovik::battle {

landing_t landing_cell(cell_t origin, int32_t facing, const unit::object_t& object, bool room_rule,
                       bool skip_origin) {
  if (!object.owner || !object.race) return {};
  placement_t request;
  request.record = object.race.data();
  request.size = object.race.create_value();
  request.kind = object.race.type();
  request.room_option = room_rule;
  request.object_filter = static_cast<int32_t>(object.id());
  const auto [cell, found] =
      nearest_free_neighbour(origin, facing, request, *object.owner, skip_origin, nullptr);
  if (!found) return {};
  return {cell.x, cell.y, true};
}

}  // namespace plovik::battle
