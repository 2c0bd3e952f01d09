// The floor marks the floor's controller keeps: the diagonal guide of the
// diagonal-only mode, the facing marks of the turn mode and the preview of
// the player's attack reach.
#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/reach_records.h"
#include "battle/rules_link.h"
#include "battle/scene/main.h"
#include "battle/unit/unit.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace floor_marks_local {

// The rules' target probe the preview asks: something the attack would hit.
constexpr int32_t kAttackProbe = 8;
// The preview shows this long after the player may act.
constexpr double kPreviewDelay = 0.1;
constexpr D3DCOLOR kReachColor = D3DCOLOR_ARGB(255, 255, 214, 128);

stratum::implement_t* floor_of(system_t::implement_t* system) {
  return system && system->stratum ? system->stratum->implementation() : nullptr;
}

}  // namespace floor_marks_local
using namespace floor_marks_local;

void main_t::update_diagonal_overlay() {
  if (!can_act || !input_enabled || !diagonal_lock) {
    diagonal_overlay.reset();
    return;
  }
  if (diagonal_overlay) return;
  diagonal_overlay = std::make_unique<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>();
  stratum::implement_t* floor = floor_of(system);
  if (!floor) return;
  diagonal_overlay->first = floor->grid_lines();
  if (const unit_ptr player = system->player())
    diagonal_overlay->second = floor->diagonal_marks(player->cells);
}

void main_t::update_turn_overlay() {
  if (!can_act || !input_enabled || !turn_mode) {
    turn_overlay.reset();
    return;
  }
  if (turn_overlay) return;
  turn_overlay = std::make_unique<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>();
  rebuild_turn_overlay();
}

void main_t::rebuild_turn_overlay() {
  if (!turn_overlay) return;
  stratum::implement_t* floor = floor_of(system);
  const unit_ptr player = floor ? system->player() : nullptr;
  // The new marks are made before the old ones go: an unchanged part is the
  // same overlay, handed out again by the floor.
  std::shared_ptr<void> lines = floor ? floor->grid_lines() : nullptr;
  std::shared_ptr<void> marks = player ? floor->facing_marks(player->cells, player->dir) : nullptr;
  turn_overlay->first = std::move(lines);
  turn_overlay->second = std::move(marks);
}

void main_t::update_range_preview(bool handled) {
  range_preview_t& preview = range_preview;
  if (handled || !can_act) {
    preview.timer = 0;
    preview.overlay.reset();
    return;
  }
  if (preview.timer == 0) {
    preview.timer = now() + kPreviewDelay;
    if (preview.timer == 0) preview.timer = DBL_MIN;
    return;
  }
  const unit_ptr player = system ? system->player() : nullptr;
  if (!player) return;
  if (player->dir == preview.facing && !(now() > preview.timer)) return;
  preview.facing = player->dir;
  preview.timer = DBL_MAX;

  const rules_table_t& rules = rules_table();
  const logic::vision_t vision = vision_of(*player, system->stratum.get());
  probe_scratch_.clear();
  const object_ptr target =
      call_or(rules.probe_target, object_ptr{}, probe_scratch_, *player, kAttackProbe, vision, player->dir);
  probe_scratch_.clear();
  stratum::implement_t* floor = floor_of(system);
  if (!target || !floor || !rules.lay_out_reach) {
    preview.overlay.reset();
    return;
  }
  logic::range_t range;
  range.reach = player->attack_range();
  const std::vector<cell_t> cells = rules.lay_out_reach(range, *player, player->dir);
  if (cells.empty())
    preview.overlay.reset();
  else
    preview.overlay = floor->cell_marks(cells, kReachColor);
}

}  // namespace plovik::battle
