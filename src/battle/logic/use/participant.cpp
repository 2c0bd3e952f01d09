/*
 * Takes a snapshot of a unit as it joins a use and answers stat lookups from it. The constructor
 * fixes the maximum HP, the side, the base stats and the bonus, while stat() reads the player's
 * gauges, the current HP and the level live. A later change to the unit therefore does not reach
 * stats 1 to 4 by itself, and the maximum HP follows only through refresh_hp.
 */
#include "battle/logic/use/participant.h"

#include <utility>

#include "battle/logic/relation/relation.h"
#include "battle/logic/use/use_ids.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/walk.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

// The trap kind that guards whoever stands on it.
constexpr int32_t kGuardTrapKind = 5;

std::shared_ptr<unit::unit_t> player_of(const participant_t& p) {
  return p.unit_ptr && p.unit_ptr->owner ? p.unit_ptr->owner->player() : nullptr;
}

bool is_guard_trap(const unit::lower_t& object) {
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  return trap && trap->race && trap->race.weapon_mask_or_price() == kGuardTrapKind;
}

}  // namespace

participant_t::participant_t(std::shared_ptr<unit::unit_t> shared) : unit(std::move(shared)) {
  unit_ptr = unit.get();
  // Without a unit the fields keep their defaults: not hostile, rank 0 and zero stats.
  if (!unit_ptr) return;
  hp = unit_ptr->max_hp();
  const uint8_t foe = foe_flags(*unit_ptr);
  hostile = foe != 0 ? 1 : 0;
  // Bit 0x02 outranks the other foe bits: flags 0x03 give rank 2, 0x04 alone gives 1.
  rank = (foe & 0x02) ? 2 : foe != 0 ? 1 : 0;
  raw = unit_ptr->base_stats();
  const stat_group_t adjust = unit_ptr->passive_stat_bonus(raw);
  for (size_t i = 0; i < 4; ++i) base[i] = raw[i] + adjust[i];
  // bonus() is computed from the adjusted base, so the loop above must finish first. Units with
  // ally bit 0x02 keep a zero bonus.
  if (!(ally_flags(*unit_ptr) & 0x02)) bonus = unit_ptr->bonus(base);
}

participant_t::~participant_t() = default;

void participant_t::refresh_hp() {
  if (unit_ptr) hp = unit_ptr->max_hp();
}

double participant_t::stat(const participant_t& a, const participant_t& b, int32_t index) {
  // Index 17 asked of (a, b) becomes index 5 of (b, a), b's maximum HP. The result lies within 1
  // to 12, so the call recurses once at most.
  if (index >= 13 && index <= 24) return stat(b, a, index - 12);
  const std::shared_ptr<unit::unit_t> player = player_of(a);
  switch (index) {
    case 1:
    case 2:
    case 3:
    case 4:
      return a.base[static_cast<size_t>(index - 1)] + a.bonus[static_cast<size_t>(index - 1)];
    case 5:
      return a.hp;
    case 6:
      return unit::player_max_mp();
    case 7:
      return config_int(kMaxTpConfig, 1);
    case 8:
      return player ? unit::player_max_dp(*player) : 0.0;
    case 9:
      return a.unit_ptr ? a.unit_ptr->clamp_to_hp(a.hp) : 0.0;
    case 10:
      return unit::player_mp();
    case 11:
      return unit::player_tp();
    case 12:
      return player ? unit::player_dp_capped(*player) : 0.0;
    case 26:
      return a.unit_ptr ? a.unit_ptr->level() : 0.0;
    default:
      return 0.0;
  }
}

bool participant_t::on_guard_trap() {
  if (!unit_ptr) return false;
  const h_rect_t<int>& area = unit_ptr->area();
  // The cached answer stands for as long as the unit's top-left corner stays the same.
  if (guard_cache.valid && guard_cache.x == area.x0 && guard_cache.y == area.y0)
    return guard_cache.result != 0;
  // Only a unit covering a single cell can be guarded; larger ones get false without a trap
  // lookup.
  const bool one_cell = area.x1 - area.x0 <= 1 && area.y1 - area.y0 <= 1;
  const bool on = one_cell && unit_ptr->owner && guard_trap_at(*unit_ptr->owner, {area.x0, area.y0});
  guard_cache = {static_cast<uint8_t>(on ? 1 : 0), area.x0, area.y0, 1};
  return on;
}

bool guard_trap_at(system_t::implement_t& battle, horizontal_t<int> cell) {
  if (!battle.stratum || stratum::cell_index(cell) < 0) return false;
  return battle.lowers.find_on({cell.x, cell.y, cell.x + 1, cell.y + 1}, &is_guard_trap);
}

}  // namespace plovik::battle::logic
