// Code 68: the player loses worn weapons, protectors or accessories onto
// cells near and far.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"
#include "battle/logic/drop_sacrifice/floor_drops.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/random.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle::logic {
namespace drop_equip_local {

constexpr int32_t kLostMessage = 275;
constexpr int32_t kFirstWornType = 7;  // 7 weapon, 8 protector, 9 accessory
constexpr int32_t kLastWornType = 9;

struct candidate_t {
  double order_class = 0.0;
  cell_t cell{};
};

// Worn by the victim, of a type the row's P1 names, and not sealed.
bool qualifies(const data::item_t& item, int32_t owner, int32_t types) {
  if (!item.is_equipment() || item.owner() != owner || !item.unit || item.is_sealed()) return false;
  const int32_t type = item.unit.type();
  return type >= kFirstWornType && type <= kLastWornType && ((types >> (type - kFirstWornType)) & 1);
}

// Every inner cell of the floor, shuffled on a copy of the user's stream and
// then stably ordered by class: nearby cells first, the victim's own cell
// after them, far cells and cells of an unset victim last.
std::vector<candidate_t> candidate_cells(cell_t victim, Xorshift::xorshift_t<64> stream) {
  const stratum::grid_size_t& size = stratum::grid_size();
  std::vector<candidate_t> cells;
  for (int32_t y = 1; y < static_cast<int32_t>(size.height); ++y)
    for (int32_t x = 1; x < static_cast<int32_t>(size.width); ++x)
      cells.push_back({equip_cell_class(victim, {x, y}), {x, y}});
  forward_shuffle(cells, stream);
  std::stable_sort(cells.begin(), cells.end(), [](const candidate_t& a, const candidate_t& b) {
    return distance_less(a.order_class, b.order_class);
  });
  return cells;
}

participant_t* first_player(participant_list_t& all) {
  for (participant_t* participant : all)
    if (participant && participant->unit_ptr && (ally_flags(*participant->unit_ptr) & kAllyPlayer))
      return participant;
  return nullptr;
}

}  // namespace drop_equip_local
using namespace drop_equip_local;

bool drop_equip_t::before_compute(participant_list_t& all) {
  participant_t* victim = first_player(all);
  if (!victim) return false;
  // Only a non-player user carries the stream that orders the cells.
  ai_t* log = user && user->unit_ptr ? npc_log(*user->unit_ptr) : nullptr;
  if (!log || !system) return false;
  unit::unit_t& unit = *victim->unit_ptr;
  const int32_t owner = unit.race_id();
  const int32_t types = row.int_param(0);

  data::inventory_t& bag = data::bag_for_write();
  std::vector<candidate_t> cells;
  bool cells_made = false;
  floor_drops_t drops;
  std::vector<message_t> lines;
  for (size_t position = bag.size(); position-- > 0;) {
    if (!qualifies(bag[position], owner, types)) continue;
    if (!cells_made) {
      cells = candidate_cells({unit.area().x0, unit.area().y0}, log->stream2);
      cells_made = true;
    }
    data::item_t loose = bag[position];
    loose.count_or_owner = 0;
    placement_t request;
    request.record = loose.unit.data();
    request.kind = loose.unit.type();
    const auto free = std::find_if(cells.begin(), cells.end(), [&](const candidate_t& candidate) {
      return can_place(request, *system, candidate.cell);
    });
    if (free == cells.end() || !drops.drop(*system, loose, free->cell)) continue;
    bag[position].unequip();
    message_t line(kLostMessage, 0);
    line.replace_text(placeholder_item, loose.display_name(), nullptr);
    lines.push_back(std::move(line));
    bag.erase(position);
    cells.erase(free);
  }
  drops.finish(*act, unit, lines);
  return true;
}

}  // namespace plovik::battle::logic
