// Code 32: items knocked out of the player's bag onto the cells around the player.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/drop_sacrifice/floor_drops.h"
#include "battle/logic/drop_sacrifice/reacting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/random.h"

namespace plovik::battle::logic {
namespace drop_items_local {

constexpr int32_t kDroppedMessage = 138;
constexpr int32_t kDropReaction = 13;

// The bag's positions in the order the items are tried: shuffled on the
// dungeon record's engine, which the record keeps for a reload.
std::vector<size_t> shuffled_positions(size_t count) {
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  uint32_t& state = data::dungeon().touch().chance_state();
  Xorshift::xorshift_t<32> engine{state};
  forward_shuffle(order, engine);
  state = engine.x;
  return order;
}

// How many items to drop: P1, or a draw in [P1, P2] when P1 < P2; below 1 no limit.
int32_t drop_limit(int32_t p1, int32_t p2) { return p1 < p2 ? random_between(p1, p2) : p1; }

// The nearest free cell around the unit for the item, its own cell left out.
std::pair<cell_t, bool> cell_for(system_t::implement_t& battle, unit::unit_t& unit,
                                 const data::item_t& item) {
  placement_t request;
  request.record = item.unit.data();
  request.kind = item.unit.type();
  request.size = std::max(1, item.unit.create_value());
  request.object_filter = item.id;
  const area_t& area = unit.area();
  return nearest_free_neighbour({area.x0, area.y0}, unit.dir, request, battle, true, nullptr);
}

}  // namespace drop_items_local
using namespace drop_items_local;

bool drop_items_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag() || !(ally_flags(*unit) & kAllyPlayer))
    return false;
  const int32_t p3 = row.int_param(2);
  if (unit->has_passive(kTheftGuardPassive)) {
    // The guard turns the blow aside: the hit only shields.
    if (p3 == 0) subject.hit = 1;
    return false;
  }

  data::inventory_t& bag = data::bag_for_write();
  std::vector<size_t> order = shuffled_positions(bag.size());
  const int32_t limit = drop_limit(row.int_param(0), row.int_param(1));
  floor_drops_t drops;
  int32_t count = 0;
  for (size_t n = 0; n < order.size() && system; ++n) {
    const size_t position = order[n];
    const data::item_t& item = bag[position];
    if (item.is_worn() || !item.unit) continue;
    const auto [cell, found] = cell_for(*system, *unit, item);
    if (!found || !drops.drop(*system, item, cell)) continue;
    bag.erase(position);
    for (size_t later = n + 1; later < order.size(); ++later)
      if (order[later] > position) --order[later];
    if (limit >= 1 && ++count >= limit) break;
  }

  if (p3 == 0 && reacts(subject, *unit) && (act->action_flags & 0x01))
    subject.reactions.push_back(kDropReaction);
  drops.finish(*act, *unit, {message_t(kDroppedMessage, 0)});
  return true;
}

}  // namespace plovik::battle::logic
