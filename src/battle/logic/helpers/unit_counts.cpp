// Counts, finders, phase lists and extra-turn gates over the battle's units.
#include "battle/logic/helpers/unit_counts.h"

#include <algorithm>

#include "battle/logic/ai/decision_log.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit_checks.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"

namespace plovik::battle::logic {

namespace {

// The trap kind the counts look for (the warp trap).
constexpr int32_t kCountedTrapKind = 4;

// Null entries and dead units are ruled out before `pred` runs, so the predicates can use the unit
// directly.
template <class Pred>
int32_t count_live(battle_t& battle, Pred pred) {
  int32_t n = 0;
  for (const auto& [id, unit] : battle.units)
    if (unit && unit::is_alive(*unit) && pred(*unit)) ++n;
  return n;
}

bool has_ally_bit(const unit::unit_t& unit, uint32_t bit) { return (unit.type & bit) != 0; }

// The unit's npc log, made on first use.
ai_t* ai_log_of(unit::unit_t& unit) {
  if (!unit.ai_log) unit::decision_log_of(unit);
  return unit.ai_log.get();
}

// May create the log as a side effect. A unit that still has none is treated as taking its turn.
bool skips_turn(unit::unit_t& unit) {
  const ai_t* log = ai_log_of(unit);
  return log && log->skip_turn != 0;
}

// Gives units of one kind another turn by resetting their log and taking their id out of `acted`.
// The unit map itself is not changed, so erasing from `acted` inside the loop does not disturb the
// iteration.
template <class Kind>
bool reopen(battle_t& battle, std::set<unit::unit_id_t>& acted, bool& reopened) {
  bool any = false;
  for (const auto& [id, unit] : battle.units) {
    const auto npc = std::dynamic_pointer_cast<Kind>(unit);
    if (!npc) continue;
    const int32_t state = npc->extra_action_state();
    if (state == 0) continue;
    ai_t* log = ai_log_of(*npc);
    if (!log || log->cond_flag) continue;
    // A negative state is used up once a skill was used; a positive one, such as 1, reopens the
    // unit regardless of `used_skill`.
    if (state < 0 && log->used_skill) continue;
    // Saved first because `reset()` works on the whole log, and written back right after it.
    const uint8_t kept = log->moved_flag2;
    log->reset();
    log->moved_flag2 = kept;
    acted.erase(id);
    // Only ever set to true, so one flag can gather the results of several calls; the caller has
    // to clear it beforehand.
    reopened = true;
    any = true;
  }
  return any;
}

}  // namespace

int32_t count_players(battle_t& battle) {
  return count_live(battle, [](unit::unit_t& u) { return has_ally_bit(u, unit::type_word::kPlayer); });
}

int32_t count_valets(battle_t& battle) {
  return count_live(battle, [](unit::unit_t& u) { return has_ally_bit(u, unit::type_word::kValet); });
}

// Leaves out valets with the race flag, so the result is at most that of `count_valets`.
int32_t count_valet_units(battle_t& battle) {
  return count_live(
      battle, [](unit::unit_t& u) { return has_ally_bit(u, unit::type_word::kValet) && !u.race_flag(); });
}

trap_count_t count_kind4_traps(battle_t& battle) {
  trap_count_t count;
  for (const cell_index_t::entry_t& entry : battle.lowers.entries()) {
    const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
    // The cast drops floor objects that are no traps, and a trap without a race record is skipped
    // before its type is read.
    if (!trap || !trap->race || trap->race.type() != kCountedTrapKind) continue;
    ++count.all;
    // Hidden traps are part of `all` as well: three matching traps, one of them with `ext` set,
    // give all 3 and hidden 2.
    if (!trap->ext) ++count.hidden;
  }
  return count;
}

std::shared_ptr<unit::unit_t> first_valet_object(battle_t& battle) {
  for (const auto& [id, unit] : battle.units)
    if (unit && unit::is_alive(*unit) && has_ally_bit(*unit, unit::type_word::kValet) && unit->race_flag())
      return unit;
  return nullptr;
}

// Unlike `first_valet_object`, this does not ask whether the unit is alive or what kind it is, so
// a dead object still in the map can be returned.
std::shared_ptr<unit::unit_t> first_object_in(battle_t& battle, const grid_area_t& rect) {
  for (const auto& [id, unit] : battle.units)
    if (unit && unit->race_flag() && areas_overlap(unit->area(), rect)) return unit;
  return nullptr;
}

// The order of `points` decides which one wins, not the distance; an empty list gives no point.
std::optional<point_t> first_point_inside(const point_list_t& points, const grid_area_t& rect) {
  const auto it =
      std::find_if(points.begin(), points.end(), [&](point_t p) { return area_contains(rect, p); });
  return it == points.end() ? std::nullopt : std::optional<point_t>(*it);
}

std::optional<point_t> first_point_outside(const point_list_t& points, const grid_area_t& rect) {
  const auto it =
      std::find_if(points.begin(), points.end(), [&](point_t p) { return !area_contains(rect, p); });
  return it == points.end() ? std::nullopt : std::optional<point_t>(*it);
}

std::shared_ptr<unit::valet_unit_t> as_valet(const std::shared_ptr<unit::unit_t>& unit) {
  return std::dynamic_pointer_cast<unit::valet_unit_t>(unit);
}

std::shared_ptr<unit::enemy_unit_t> as_enemy(const std::shared_ptr<unit::unit_t>& unit) {
  return std::dynamic_pointer_cast<unit::enemy_unit_t>(unit);
}

// The list shares ownership of its valets, so they outlive a removal from the unit map while the
// phase runs through it.
std::vector<std::shared_ptr<unit::valet_unit_t>> valet_phase_list(battle_t& battle,
                                                                  const phase_test_t& test) {
  std::vector<std::shared_ptr<unit::valet_unit_t>> list;
  for (const auto& [id, unit] : battle.units) {
    const auto valet = as_valet(unit);
    // The skip check comes before `test`, so the phase's test is not run for a valet that sits the
    // turn out. An empty test accepts everyone.
    if (valet && !skips_turn(*valet) && (!test || test(*valet))) list.push_back(valet);
  }
  return list;
}

std::vector<std::shared_ptr<unit::enemy_unit_t>> enemy_phase_list(battle_t& battle,
                                                                  const phase_test_t& test) {
  std::vector<std::shared_ptr<unit::enemy_unit_t>> list;
  for (const auto& [id, unit] : battle.units) {
    const auto enemy = as_enemy(unit);
    // An enemy without a race record has no flags to exclude it and stays a candidate.
    if (!enemy || (enemy->race && (enemy->race.item_flags() & unit::record_word::kObject))) continue;
    if (!skips_turn(*enemy) && (!test || test(*enemy))) list.push_back(enemy);
  }
  return list;
}

bool reopen_valets(battle_t& battle, std::set<unit::unit_id_t>& acted, bool& reopened) {
  return reopen<unit::valet_unit_t>(battle, acted, reopened);
}

// Valets and enemies are reopened separately, so ids of the other kind stay in `acted`.
bool reopen_enemies(battle_t& battle, std::set<unit::unit_id_t>& acted, bool& reopened) {
  return reopen<unit::enemy_unit_t>(battle, acted, reopened);
}

}  // namespace plovik::battle::logic
