// The floor's enemies: the enemy table from the floor record's columns, the
// starting enemies with their mutants, the enemies called in during play and
// the count of the enemies still in the fight.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/party_arrival.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace initial_enemies_local {

using implement_t = system_t::implement_t;
namespace tw = unit::type_word;

// The floor record's count of starting enemies is the floor's to decide.
constexpr int32_t kFloorDecides = INT32_MIN;
// Serves as a reserve of mutants that ordinary enemy counts never use up, and is passed to
// add_passive with the mutation mark.
constexpr int32_t kEveryEnemy = 0x7FFFFFFF;
constexpr int32_t kLevelUnset = INT32_MIN;
constexpr int32_t kLevelByFloor = 1;
constexpr int32_t kFacingSouth = 4;
constexpr int32_t kMutationKind = 84;
constexpr int32_t kMutantMark = 0x24000019;
constexpr int32_t kOwnFigure = 0x21FFFFFF;
// Either bit alone already counts as mutated where this mask is tested.
constexpr uint32_t kMutantBits = tw::kMutant | tw::kKeepsRace;
constexpr size_t kColumns = 16;

// One call of add_initial_enemy.
struct mutant_context_t {
  int32_t reserved = 0;  // enemies still to come as mutants
  bool allowed = false;  // one roll for a mutant per call
  int32_t count = 0;     // enemies asked; a rolled mutant comes on top
};

// One call of call_units.
struct call_context_t {
  // Once set to 1 or -1 it holds for the rest of the call, so the enemies are counted at most
  // once.
  int32_t decision = 0;  // 0 undecided, 1 may add, -1 may not
  bool forced = false;
};

using candidates_t = std::optional<std::vector<int32_t>>;

// Returns 0 without a stratum or grid. The default starting count then becomes 1, and the limit
// for unforced calls becomes 0, so none of those add a unit.
int32_t room_count(implement_t& battle) {
  const stratum::implement_t* grid = battle.stratum ? battle.stratum->implementation() : nullptr;
  return grid ? static_cast<int32_t>(grid->room_count) : 0;
}

grid_point_t unset_point() { return {INT32_MIN, INT32_MIN}; }

// The weighted pick over the table's range; 0 for an empty table or a draw
// past every entry.
int32_t weighted_pick(system_t::race_distributer_t& table) {
  // The draw falls between low and high, and the loop takes weights off it until one exceeds the
  // rest. With a range of 0 to 10 and weights 3 and 7, a draw of 4 passes the first entry, leaves
  // 1 and lands on the second. Even an empty table uses up one number of the draw engine.
  double c = table.low + table.draw_engine.next_real() * (table.high - table.low);
  for (const auto& entry : table.entries) {
    if (entry.weight > c) return entry.value;
    c -= entry.weight;
  }
  return 0;
}

// The unit's top-left cell leaves the list (its last occurrence).
void drop_cell(std::vector<int32_t>& candidates, const unit::object_t& object) {
  // Only the top-left cell is looked up; other cells that a larger unit covers stay in the list.
  const h_rect_t<int>& area = object.area();
  const auto n = static_cast<int32_t>(stratum::cell_index({area.x0, area.y0}));
  const auto last = std::find(candidates.rbegin(), candidates.rend(), n);
  // A reverse iterator's base() lies one element further on, so next() is needed to erase the
  // found cell itself. For 7 in {5, 7, 9}, last.base() points at 9 and next(last).base() at 7. The
  // rend() test matters because an absent cell has nothing to erase.
  if (last != candidates.rend()) candidates.erase(std::next(last).base());
}

// A reserved mutant is granted first, without any roll and without raising the counters. Otherwise
// the race must be in the kill set, then pass the dungeon roll and have a capture record. The
// answer is fixed before add_unit runs, so a reserve is spent even if the unit then fails to
// appear.
bool initial_mutant_roll(implement_t& battle, mutant_context_t& context, data::unit_record_t race) {
  if (context.reserved >= 1) {
    --context.reserved;
    return true;
  }
  if (!context.allowed) return false;
  if (!data::kill_set().get().contains(race.id())) return false;
  // Cleared before the roll, so a failed roll also uses up the call's only chance. A race outside
  // the kill set returned earlier and leaves the chance to the next enemy.
  context.allowed = false;
  if (!data::dungeon().mutant_roll(battle.floor ? battle.floor->level : 0)) return false;
  if (!call_or(rules_table().find_capture_record, static_cast<const void*>(nullptr),
               static_cast<const void*>(race.data())))
    return false;
  // The loop in add_initial_enemy compares against this raised goal: with 5 enemies asked, a
  // rolled mutant makes it aim for 6.
  ++context.count;
  ++data::dungeon().touch().mutant_count();
  return true;
}

// Draws a race, finds it a cell and adds it. An empty entry means that one of these steps failed,
// and the caller simply tries again.
entry_t add_initial_enemy_one(implement_t& battle, mutant_context_t& context, candidates_t& candidates,
                              double spread_chance) {
  const data::unit_record_t race = data::find_unit_record(weighted_pick(battle.enemy_table()));
  if (!race) return {};
  // A list without a value has not been built yet, while an empty one has no cells left; only the
  // first case builds it. The list is then shared by all later attempts of the call.
  if (!candidates) candidates = battle.candidate_cells(6, false, false, true, nullptr);
  grid_point_t position = unset_point();
  int32_t facing = kFacingSouth;
  if (!battle.pick_cell(race, position, facing, *candidates, spread_chance)) return {};
  entry_t entry = battle.add_unit(race, position, kFacingSouth, kLevelByFloor, kLevelUnset, false,
                                  initial_mutant_roll(battle, context, race), false, {}, 0);
  // A failed add leaves the cell in the list, so a later attempt may still use it.
  if (entry) drop_cell(*candidates, *entry.object);
  return entry;
}

// A unit with the mutation passive may turn into the race its decision log
// keeps, marked as a mutant.
void mutate(implement_t& battle, const entry_t& entry) {
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(entry.object.get());
  // The node is required because the change of figure and the footer text are pushed onto it.
  if (!enemy || !entry.node) return;
  // Units that are already mutants, and bosses, never mutate here.
  if (enemy->type & (kMutantBits | tw::kBoss)) return;
  if (!enemy->has_passive(kMutationKind)) return;
  const data::condition_record_t mark = data::find_condition_record(kMutantMark);
  if (!mark) return;
  float strength = 0.0f;
  // The strongest row decides and rows do not add up: 0.1 and 0.3 give 0.3, and negative amounts
  // count as 0.
  for (const data::passive_record_t& row : enemy->passives_of(kMutationKind))
    strength = std::max(strength, row.first_amount());
  if (!call_or(rules_table().mutation_roll, false, *enemy, static_cast<double>(strength))) return;
  // The mark goes on before the target is asked for, so the unit keeps it even when no target race
  // comes back.
  enemy->add_passive(mark, kEveryEnemy);
  const mutation_target_t target = call_or(rules_table().mutation_target, mutation_target_t{}, *enemy);
  if (!target.race) return;
  const data::unit_record_t race(static_cast<const uint8_t*>(target.race));
  enemy->change_race(race, false);
  // Both bits were clear at the check above, so a set bit here comes from the mark or the change
  // of race. The type must therefore be read again at this point.
  const bool mutant = (enemy->type & kMutantBits) != 0;
  float scale = 1.0f;
  if (mutant) scale = (enemy->type & tw::kClassMask) == 0 ? config_float(94, 1.0f) : config_float(93, 1.0f);
  // Races normally appear as their category; those whose category is kOwnFigure appear as their
  // own id.
  const int32_t appearance = race.category() == kOwnFigure ? race.id() : race.category();
  Interface::interface_t& screen = *battle.screen;
  // The footer text is pushed onto the node this push returns, which ties it to the change of
  // figure.
  const auto modified =
      driver::push(entry.node, screen.modify_actor(enemy->id(), appearance, scale, mutant, target.value));
  driver::push(modified, screen.footer_text(enemy->id(), target.name));
}

// The limit is tested for the first unit only. With a factor of 1.0 and 8 rooms, 7 active enemies
// let the whole call through, even if it ends above 8, while 8 active enemies block all of it. A
// forced call skips the count.
int32_t pick_called_race(implement_t& battle, call_context_t& context, system_t::race_distributer_t& table) {
  if (context.decision == 0) {
    if (context.forced) {
      context.decision = 1;
    } else {
      // nearbyint rounds halves to the even number by default, so 2.5 becomes 2 and 3.5 becomes 4.
      const double limit = std::nearbyint(config_double(74, 1.0) * room_count(battle));
      context.decision = battle.count_active_enemies() < limit ? 1 : -1;
    }
  }
  return context.decision == 1 ? weighted_pick(table) : 0;
}

// Tries a free neighbour of the given position first and falls back to the candidate list. The
// position is a copy, so each unit of a call starts its search from the same point.
entry_t call_one_unit(implement_t& battle, grid_point_t position, int32_t spiral_direction,
                      call_context_t& context, float mutant_chance, candidates_t& candidates,
                      double spread_chance) {
  const data::unit_record_t race =
      data::find_unit_record(pick_called_race(battle, context, battle.enemy_table()));
  if (!race) return {};
  int32_t facing = kFacingSouth;
  bool from_list = true;
  if (is_set(position)) {
    const auto found = call_or(rules_table().nearest_free_neighbour, std::pair<cell_t, bool>{position, false},
                               cell_t(position), spiral_direction, unit_placement(race), false,
                               static_cast<const cell_t*>(nullptr));
    if (found.second) {
      // The vector runs from the found cell to the requested position, so the unit faces that
      // position. For position (5, 5) and found cell (5, 6) it is dx 0, dz 1, which is north.
      const float dx = static_cast<float>(position.x - found.first.x);
      const float dz = static_cast<float>(found.first.y - position.y);  // grid north is -y
      facing = call_or(presentation_table().direction_of_f, -1, dx, dz);
      position = found.first;
      from_list = false;
    } else if (!candidates) {
      // This list is built with other arguments than the one below, which is then skipped. It also
      // serves the later units of the same call.
      candidates = battle.candidate_cells(0, false, false, false, nullptr);
    }
  }
  if (from_list) {
    if (!candidates) candidates = battle.candidate_cells(6, false, false, true, nullptr);
    // The position may still hold the requested cell that had no free neighbour, so it is cleared
    // before the pick.
    position = unset_point();
    facing = kFacingSouth;
    if (!battle.pick_cell(race, position, facing, *candidates, spread_chance)) return {};
  }
  // A chance of 0 makes no roll and so leaves the saved chance state unchanged.
  const bool mutant = mutant_chance > 0.0f && battle.called_mutant_roll(mutant_chance);
  entry_t entry =
      battle.add_unit(race, position, facing, kLevelByFloor, kLevelUnset, false, mutant, true, {}, 0);
  // A neighbour cell did not come from the list, so only a picked cell is removed.
  if (entry && from_list) drop_cell(*candidates, *entry.object);
  return entry;
}

}  // namespace initial_enemies_local
using namespace initial_enemies_local;

// Fills the table on first use and returns the same one afterwards. Weights come from the current
// floor's record, and the race of each column from the shared header record. Without a floor,
// record or header the table is returned empty, and a later call tries again.
system_t::race_distributer_t& implement_t::enemy_table() {
  race_distributer_t& table = enemy_races();
  if (!table.entries.empty() || !floor || !floor->record) return table;
  const data::floor_record_t header = data::find_floor_record(data::floor_record_t::kColumnsSerial);
  if (!header) return table;
  for (size_t i = 0; i < kColumns; ++i) {
    const int n = static_cast<int>(i);
    const float weight = floor->record.column(n);
    if (weight > 0.0f) table.entries.push_back({weight, header.column_unit_id(n)});
  }
  table.prepare();
  return table;
}

// Mode 1 reserves one mutant, and mode 2 draws once whether every enemy is to be one. Outside mode
// 1 a single rolled mutant is possible if mutant_reserved is set, which includes mode 2 after a
// failed draw.
bool implement_t::add_initial_enemy(int32_t mode, int32_t count) {
  if (count == kFloorDecides) {
    if (floor && floor->record) {
      const int32_t low = floor->record.enemy_min();
      const int32_t high = floor->record.enemy_max();
      count = low < high ? Xorshift::uniform_between(rtrap, low, high) : low;
    } else {
      // One enemy fewer than there are rooms, but at least one: 6 rooms give 5.
      count = std::max(room_count(*this) - 1, 1);
    }
  }
  if (count < 1) return false;

  mutant_context_t context;
  context.allowed = mode != 1 && mutant_reserved != 0;
  context.count = count;
  if (mode == 1) {
    context.reserved = 1;
  } else if (mode == 2) {
    data::dungeon_values_t& run = data::dungeon().touch();
    // The engine works on a copy of the saved state, so it must be written back or the next roll
    // would repeat this one.
    Xorshift::xorshift_t<32> engine{run.chance_state()};
    context.reserved = Xorshift::chance(config_double(65, 0.1), engine) ? kEveryEnemy : 0;
    run.chance_state() = engine.x;
  }

  candidates_t candidates;
  if (mode == 2)
    candidates = candidate_cells(data::get_ivalue(data::kForceMonsterFloor) != 0 ? 3 : 1, false, false, false,
                                 nullptr);

  // 5 - trunc(count * -1.5), kept in range for any count a script passes.
  const auto attempts =
      static_cast<int64_t>(5 - static_cast<int64_t>(std::trunc(static_cast<double>(count) * -1.5)));
  // A count of 4 allows 11 attempts (5 + 6) and a count of 3 allows 9 (4.5 is cut to 4). The spare
  // ones make up for failed picks while still bounding the loop.
  int32_t added = 0;
  for (int64_t attempt = 0; attempt < attempts; ++attempt) {
    // An empty list never yields a cell again: the remaining attempts would
    // all fail the same way.
    if (candidates && candidates->empty()) break;
    // The spread chance grows as the floor fills: with 4 enemies asked it is 0 for the first, 0.5
    // after one and about 0.87 after three. The count is at least 1 here, so the division is
    // defined.
    const entry_t entry =
        add_initial_enemy_one(*this, context, candidates,
                              std::sqrt(static_cast<double>(added) / static_cast<double>(context.count)));
    if (!entry) continue;
    mutate(*this, entry);
    if (++added >= context.count) return true;
  }
  return added > 0;
}

// The decision and the candidate list are shared by all units of the call. A unit that fails is
// not retried, so the result can be shorter than count.
std::vector<implement_t::unit_ptr> implement_t::call_units(grid_point_t position, int32_t spiral_direction,
                                                           int32_t count, bool forced, float mutant_chance) {
  std::vector<unit_ptr> units_made;
  call_context_t context;
  context.forced = forced;
  candidates_t candidates;
  for (int32_t i = 0; i < count; ++i) {
    const entry_t entry =
        call_one_unit(*this, position, spiral_direction, context, mutant_chance, candidates, 0.75);
    // The cast gives null for an empty entry, which is then left out.
    if (auto made = std::dynamic_pointer_cast<unit::unit_t>(entry.object))
      units_made.push_back(std::move(made));
  }
  return units_made;
}

// Loads the saved chance state, rolls once and stores the advanced state, so successive rolls
// continue one sequence across calls.
bool implement_t::called_mutant_roll(float chance) {
  data::dungeon_values_t& run = data::dungeon().touch();
  Xorshift::xorshift_t<32> engine{run.chance_state()};
  const bool hit = Xorshift::chance(static_cast<double>(chance), engine);
  run.chance_state() = engine.x;
  return hit;
}

int32_t implement_t::count_active_enemies() {
  int32_t n = 0;
  for (const auto& [id, unit] : units) {
    if (!unit || !(unit->type & (tw::kOrdinary | tw::kMutant))) continue;
    // Health below 1 counts as out of the fight, so a unit with 0.5 left is not counted.
    if (unit->race_flag() || unit->hp() < 1.0) continue;
    ++n;
  }
  return n;
}

int32_t implement_t::count_enemies() { return count_active_enemies(); }

}  // namespace plovik::battle
