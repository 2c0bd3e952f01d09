// Code 19: clearing floor objects by kind (a guard trap keeps what lies on it)
// and making the target opponents vanish.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/level_curse/kind_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/refine_sense/refine_sense_kinds.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"

namespace plovik::battle::logic {
namespace floor_clearing_local {

enum clear_bit : int32_t { kClearVanish = 0x02, kClearTraps = 0x08, kClearZones = 0x10, kClearItems = 0x20 };
constexpr uint8_t kStaysBossBit = 0x02;

// Whether the row clears an object of this kind's type.
bool row_clears_type(int32_t type, int32_t bits) {
  if (type == 3) return false;
  if (type == 4) return bits & kClearTraps;
  if (type == 5) return bits & kClearZones;
  if (type >= 6 && type <= 11) return bits & kClearItems;
  return true;
}

}  // namespace floor_clearing_local
using namespace floor_clearing_local;

bool remove_t::before_compute(participant_list_t&) {
  if (!system) return true;
  const int32_t bits = row.int_param(0);
  const bool guarded_user = user && user->on_guard_trap();
  const h_rect_t<int> user_area = user && user->unit_ptr ? user->unit_ptr->area() : h_rect_t<int>{};

  std::vector<unit::unit_id_t> cleared;
  for (const cell_index_t::entry_t& entry : system->lowers.entries()) {
    unit::lower_t& object = *entry.object;
    if (!row_clears_type(object.race ? object.race.type() : 0, bits)) continue;
    // On a guard trap only what lies under a one-cell user goes; elsewhere
    // whatever shares a cell with a guard trap stays.
    const bool spared =
        guarded_user ? object.cell_area() != user_area : guard_trap_at(*system, object.corner());
    if (!spared) cleared.push_back(object.id());
  }
  if (!cleared.empty()) {
    for (unit::unit_id_t id : cleared) system->lowers.remove(id);
    system->lowers.touch();
    system->drop_object_cells();
    act->push<act::erase_actors_t>(std::move(cleared));
  }
  if (const int32_t id = row.int_param(1)) push_message_line<5>(*act, message_t(id, 0));
  return true;
}

bool remove_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (subject.hit < 2 || !(row.int_param(0) & kClearVanish) || !unit || unit->hp() < 1.0) return false;
  if (ally_flags(*unit) != 0 || (foe_flags(*unit) & kStaysBossBit)) return false;
  subject.defeat = act::kUnsetDefeat;
  act->push<act::hide_actor_t>(unit->id());
  return true;
}

}  // namespace plovik::battle::logic
