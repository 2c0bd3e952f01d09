/*
 * Moves a unit along its facing, cell by cell, for at most param(0) steps. The walk rehearses on
 * the grid, puts the remembered units back and leaves the outcome in user->walk_record, while the
 * dash moves its user at once and pushes dash_actor_t actions. The walk returns whether there is
 * any way to go; the dash returns whether there are participants, even when it did not move.
 */
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/movement/movement_kinds.h"
#include "battle/logic/movement/movement_steps.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/placement/stepping.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"

namespace plovik::battle::logic {

// ---- Walk ----

bool walk_t::before_compute(participant_list_t&) {
  if (!user || !user->unit_ptr || !system) return false;
  unit::unit_t& mover = *user->unit_ptr;
  battle_t& battle = *system;
  const cell_t start = top_left(mover);
  const cell_t step = facing_offset(mover.dir);
  const int32_t n = row.param(0);
  const int32_t rule = ally_flags(mover) & 0x01;

  // How far the mover could go, stopping short of a cell a companion holds.
  cell_t probe = start;
  for (int32_t i = 0; i < n; ++i) {
    const cell_t next{probe.x + step.x, probe.y + step.y};
    if (!can_stand(mover, rule, square_at(next, mover.size))) break;
    probe = next;
  }
  // The walk may not end on a cell where another unit is registered, so the probe backs up until
  // it is clear or home again.
  while (probe != start && registered_unit_at(battle, probe, false))
    probe = {probe.x - step.x, probe.y - step.y};

  // Taken before the rehearsal shifts anyone; these cells are what the units are put back to.
  std::vector<std::pair<unit::unit_t*, cell_t>> remembered;
  for (const auto& [id, unit] : battle.units)
    if (unit && ally_flags(*unit) != 0) remembered.emplace_back(unit.get(), top_left(*unit));

  // The walk itself, companions stepping back into the mover's cell.
  for (int32_t i = 0; i < n; ++i) {
    const area_t next = offset_area(mover.area(), step.x, step.y);
    if (area_free(battle, next, &mover)) {
      put_unit(mover, {next.x0, next.y0});
      continue;
    }
    unit::unit_t* other = registered_unit_at(battle, {next.x0, next.y0}, true);
    if (!other) break;
    const cell_t was = top_left(*other);
    // The companion has to leave before the next area is tested again; if something else still
    // blocks it, the companion returns and the walk ends here.
    put_unit(*other, top_left(mover));
    if (!area_free(battle, next, &mover)) {
      put_unit(*other, was);
      break;
    }
    put_unit(mover, {next.x0, next.y0});
  }

  // Weak keys do not keep a unit alive, and owner_less orders them consistently even after one
  // expires.
  std::map<std::weak_ptr<unit::unit_t>, cell_t, std::owner_less<std::weak_ptr<unit::unit_t>>> displaced;
  const cell_t reached = top_left(mover);
  // The rehearsal counts only if it got farther than the probe. With n = 3, a clear way and a
  // companion three cells ahead, the probe ends at 2 while the rehearsal trades places and reaches
  // 3, so steps_left is 3 and the companion is noted at cell 2.
  if (chebyshev(start, probe) < chebyshev(start, reached)) {
    probe = reached;
    for (const auto& [unit, cell] : remembered)
      if (top_left(*unit) != cell && !(ally_flags(*unit) & 0x01))
        displaced[std::static_pointer_cast<unit::unit_t>(unit->weak_from_this().lock())] = top_left(*unit);
  }
  // Has to follow the loop above, which compares the rehearsed positions with the remembered ones.
  for (const auto& [unit, cell] : remembered) put_unit(*unit, cell);

  if (probe == start) return false;
  auto record = std::make_shared<walk_record_t>();
  record->record.steps_left = chebyshev(start, probe);
  record->record.flag = 1;
  record->record.last_x = start.x;
  record->record.last_z = start.y;
  record->record.placements = std::move(displaced);
  user->walk_record = std::move(record);
  return true;
}

// ---- Dash ----

bool dash_t::before_compute(participant_list_t& all) {
  if (!user || !user->unit_ptr || !system || !act) return !all.empty();
  unit::unit_t& mover = *user->unit_ptr;
  battle_t& battle = *system;
  const area_t aim = act->origin_area;
  const cell_t step = facing_offset(mover.dir);
  const int32_t n = row.param(0);
  const int32_t rule = ally_flags(mover) & 0x01;
  cell_t at = top_left(mover);
  for (int32_t i = 0; i < n; ++i) {
    const cell_t next{at.x + step.x, at.y + step.y};
    // Stops short of the area the act is aimed at, as well as before a cell the user cannot stand
    // on.
    if (area_contains(aim, next) || !can_stand(mover, rule, square_at(next, mover.size))) break;
    at = next;
  }
  if (at == top_left(mover)) return !all.empty();

  put_unit(mover, at);
  act->user.area = mover.area();
  if (row.param(1) != 0)
    act->push<act::dash_actor_t>(mover.id(), mover.dir, at.x, at.y, (ally_flags(mover) & 0x01) != 0);
  follow_hug_partner_in_action(*act, mover);
  if (ally_flags(mover) & 0x01) {
    // A companion the player dashed onto steps back along the path.
    const stratum::stratum_t* floor = floor_of(battle);
    battle.for_each_unit([&](const battle_t::valet_ptr& valet) {
      // The cell at moves with each valet set back, so a valet visited later that already stands
      // on the newly filled cell is set back in turn, counting from there.
      if (!floor || top_left(*valet) != at) return;
      cell_t back = at;
      for (int32_t i = 0; i < n; ++i) {
        back = {back.x - step.x, back.y - step.y};
        // An unwalkable cell is skipped and the search goes on behind it; if none of the n cells
        // will do, the valet stays.
        if (!area_walkable(*floor, square_at(back, valet->size))) continue;
        put_unit(*valet, back);
        act->push<act::dash_actor_t>(valet->id(), valet->dir, back.x, back.y, false);
        at = back;
        return;
      }
    });
  }
  return !all.empty();
}

}  // namespace plovik::battle::logic
