// What an enemy makes of its surroundings: whether it engages, the units it
// sees, the blind unit's groping steps and the threat that makes it flee.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/enemy_ai/enemy_context.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/npc_use/npc_use.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic::enemy_ai {
namespace perception_local {

// A unit with entries of this kind keeps out of fights while it carries loot.
constexpr int32_t kLootKeeper = 52;
// The reach of a plain attack without an attack skill.
constexpr int32_t kPlainAttackReach = 0x22000001;

// Only an enemy unit can carry loot. Held items count unless the unit is a boss, while a positive
// `carried` amount counts for bosses as well.
bool carries_loot(unit::unit_t& unit) {
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  if (!enemy) return false;
  const unit::enemy_state_t& state = enemy->state();
  if (!(unit.type & unit::type_word::kBoss) && !state.items.empty()) return true;
  return state.carried && *state.carried > 0;
}

bool timid(unit::unit_t& unit) { return unit.race && (unit.race.item_flags() & unit::record_word::kTimid); }

// A valet whose plain attack reaches the unit.
bool threatens(unit::unit_t& valet, unit::unit_t& unit) {
  // A valet whose attack has any other reach is passed over here, even when that attack could hit
  // the unit.
  return valet.attack_record().reach_id == kPlainAttackReach && can_hit_attack_union(valet, unit);
}

}  // namespace perception_local
using namespace perception_local;

int32_t room_at(const context_t& c, int32_t cell) { return room_index(c.battle, cell); }

const std::vector<stratum::grid_no>& room_exits(const context_t& c, int32_t room) {
  // The static empty vector outlives the call, so callers can hold the reference when there is no
  // room or no stratum.
  static const std::vector<stratum::grid_no> none;
  return room != -1 && c.battle.stratum ? c.battle.stratum->room_doors(room) : none;
}

bool is_exit_of(const context_t& c, int32_t room, int32_t cell) {
  // -1 stands for no cell and must be turned away before the cast to grid_no. The binary search
  // needs the exits in sorted order.
  if (cell < 0) return false;
  const std::vector<stratum::grid_no>& exits = room_exits(c, room);
  return std::binary_search(exits.begin(), exits.end(), static_cast<stratum::grid_no>(cell));
}

// Reads `seen` and `room`, so it belongs after perceive, which fills them.
void chase_after(context_t& c, int32_t mode, int32_t value) {
  set_chase(c.unit, c.log, c.seen, c.sight, c.room, mode, value);
}

int32_t acted(context_t& c) {
  // Mode 0 with value 2: chase becomes 15 for a sighted unit sharing its room with a seen one, or
  // 2 when a seen unit is merely near.
  chase_after(c, 0, 2);
  return -1;
}

int32_t final_result(context_t& c) { return c.deferred ? use_now(c) : 0; }

bool engages(unit::unit_t& unit) {
  if (!unit.has_passive(kLootKeeper)) return true;
  // An entry with target 0 keeps the unit out of fights even with empty hands; other entries do so
  // only while it carries loot.
  const bool idle_entry =
      unit.for_each_passive(kLootKeeper, [](data::passive_record_t row) { return row.target() == 0; });
  return !idle_entry && !carries_loot(unit);
}

int32_t use_now(context_t& c) {
  warpable_t request;
  return run_npc_use(c.orders, c.action, c.unit, c.player, c.mode, request, c.sight.blind);
}

void perceive(context_t& c) {
  // The room comes first because the `near` test below reads it.
  c.room = room_at(c, cell_of(c.unit));
  c.alarmed = c.battle.general && c.battle.general->alert;
  const auto near = [&](unit::unit_t& other) {
    return near_unit(c.unit, other, c.room, c.sight.radius, c.sight.blind);
  };
  c.sees_player = near(c.player);
  c.battle.for_each_unit([&](const system_t::implement_t::valet_ptr& valet) {
    if (near(*valet)) c.seen.emplace(room_at(c, cell_of(*valet)), valet.get());
  });
  // With no valet near, the player goes into the map whether near or not. The map is therefore
  // never empty afterwards, and `sees_someone`, not its size, tells whether anyone is in view.
  if (c.seen.empty()) {
    c.seen.emplace(room_at(c, cell_of(c.player)), &c.player);
    c.sees_someone = c.sees_player;
  } else {
    c.sees_someone = true;
    c.others_seen = true;
  }
}

bool blind_step(context_t& c) {
  const int32_t facing = c.unit.dir;
  std::vector<step_option_t> options;
  if (c.room != -1) {
    options = shuffled_steps(c.unit);
    // The facing direction moves to the front and the rest keep their shuffled order: facing 2,
    // the order 5, 2, 7 becomes 2, 5, 7.
    std::stable_partition(options.begin(), options.end(),
                          [&](const step_option_t& option) { return option.dir == facing; });
  } else if (facing >= 0 && facing < 8) {
    // Outside rooms the cell straight ahead is the sole option; a facing outside 0 to 7 leaves the
    // list empty.
    const area_t& area = c.unit.area();
    const stratum::grid_point_t step = stratum::dir_offset(facing);
    const stratum::grid_point_t to{area.x0 + step.x, area.y0 + step.y};
    options.push_back({facing, to.x, to.y, stratum::cell_index(to)});
  }
  return try_steps(c.orders, c.unit, c.mode, options, test_mode(c.mode)) != 0;
}

bool threat_check(context_t& c) {
  if (!c.sees_someone && !c.alarmed) return false;
  if (timid(c.unit)) {
    // Seen valets are looked at first, then the whole floor; the set keeps a valet found in both
    // from being tested twice.
    std::set<unit::unit_t*> looked;
    const auto look = [&](unit::unit_t& valet) {
      if (!looked.insert(&valet).second) return;
      if (c.engage && threatens(valet, c.unit)) c.engage = false;
    };
    if (c.others_seen)
      for (const auto& [room, valet] : c.seen) look(*valet);
    c.battle.for_each_unit([&](const system_t::implement_t::valet_ptr& valet) { look(*valet); });
  }
  // `engage` may just have been cleared above, so this test must follow the look at the valets.
  if (c.engage) {
    c.log.flee = 0;
    return false;
  }
  if (c.log.flee <= 0) return false;
  --c.log.flee;
  // A chase of at least 2 leaves pursue something to spend on flee_step if no exit is taken here,
  // unless update_chase lowers it first.
  c.log.chase = std::max(c.log.chase, 2);
  return c.room != -1 && escape_by_exit(c.orders, c.unit, c.mode, c.room, c.player);
}

}  // namespace plovik::battle::logic::enemy_ai
