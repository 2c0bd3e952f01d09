// An enemy's summons: the kinds it calls (one kind, its skill's summon table
// or the floor's enemy table), the ring of cells around the player's party
// they arrive on, their level, and whether a summon is worth it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <compare>
#include <utility>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/summon/summon_kinds.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/populate/party_arrival.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/queries.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle::logic {
namespace e_summon_local {

constexpr int32_t kWorthAlways = INT32_MAX;  // a decision limit that never refuses
constexpr int32_t kSummoned = 114;           // the battle message logged after a summon
constexpr int32_t kSummonedArrival = 1;
enum source_t : int32_t { kStageOfLog = -1, kEveryStage = -2 };

using records_t = std::vector<data::unit_record_t>;
using stage_t = std::vector<weighted_entry_t<int32_t>>;

// A cell of the ring with the facing back toward its reference unit; ordered
// as sorted point lists are (y, then x), then by facing.
struct ring_cell_t {
  int32_t y = 0;
  int32_t x = 0;
  int32_t facing = 0;
  auto operator<=>(const ring_cell_t&) const = default;
  cell_t cell() const { return {x, y}; }
};

// Draws while fewer than `count` kinds are picked.
int64_t draw_limit(int32_t count) { return 2 * static_cast<int64_t>(count) + 10; }
bool wants_more(const records_t& picked, int32_t count) {
  return static_cast<int64_t>(picked.size()) < static_cast<int64_t>(count);
}

void append_record(records_t& picked, int32_t unit_id) {
  if (const data::unit_record_t record = data::find_unit_record(unit_id)) picked.push_back(record);
}

stage_t stage_of(const data::weighted_list_t& list) {
  stage_t stage;
  stage.reserve(list.entries.size());
  for (const data::weighted_entry_t& entry : list.entries) stage.push_back({entry.weight, entry.id});
  return stage;
}

// One kind drawn from a stage: the copy's next real times the stage's total.
void pick_from_stage(const stage_t& stage, double total, Xorshift::xorshift_t<64>& copy, records_t& picked) {
  append_record(picked, pick_weighted(stage, total, copy));
}

// The user's decision stream hands over a copy and moves on one draw, so the
// kinds it picks never advance it further.
Xorshift::xorshift_t<64> stream_copy(ai_t& log) { return log.stream2.hand_over(); }

// Source -1: every kind from the stage the user has reached.
void pick_from_reached_stage(const pdlValue& table, ai_t& log, int32_t count, records_t& picked) {
  const data::weighted_list_t list = data::deliverable_list(table, log.summon_value);
  if (list.entries.empty()) return;
  Xorshift::xorshift_t<64> copy = stream_copy(log);
  const stage_t stage = stage_of(list);
  for (int64_t n = 0, limit = draw_limit(count); n < limit && wants_more(picked, count); ++n)
    pick_from_stage(stage, list.total, copy, picked);
}

// Source -2: attempt i draws from stage i, the last stage serving the later attempts.
void pick_from_each_stage(const pdlValue& table, ai_t& log, int32_t count, records_t& picked) {
  const size_t stages = data::deliverable_count(table);
  if (stages == 0) return;
  Xorshift::xorshift_t<64> copy = stream_copy(log);
  data::weighted_list_t list;
  stage_t stage;
  for (int64_t n = 0, limit = draw_limit(count); n < limit && wants_more(picked, count); ++n) {
    if (static_cast<uint64_t>(n) < stages) {
      list = data::deliverable_list(table, static_cast<size_t>(n));
      stage = stage_of(list);
    }
    if (!stage.empty()) pick_from_stage(stage, list.total, copy, picked);
  }
}

int32_t held_int32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Two cells in each direction from each reference unit, at the distance and
// one further, each facing back; sorted, without repeats.
std::vector<ring_cell_t> ring_cells(const unit_list_t& references, int32_t distance) {
  std::vector<ring_cell_t> ring;
  ring.reserve(references.size() * 16);
  for (const std::shared_ptr<unit::unit_t>& reference : references) {
    const int64_t x = reference->cells.x0;
    const int64_t y = reference->cells.y0;
    for (int32_t direction = 0; direction < 8; ++direction) {
      const stratum::grid_point_t step = stratum::dir_offset(direction);
      for (const int64_t reach : {int64_t{distance}, int64_t{distance} + 1})
        ring.push_back({held_int32(y + reach * step.y), held_int32(x + reach * step.x), (direction + 4) % 8});
    }
  }
  std::sort(ring.begin(), ring.end());
  ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
  return ring;
}

// Ring cells enough for every kind: the valid ones shuffled, then the whole
// ring shuffled again as often as needed, on the dungeon record's engine.
std::vector<ring_cell_t> arrival_cells(std::vector<ring_cell_t> ring, std::vector<ring_cell_t> valid,
                                       size_t needed) {
  if (valid.empty()) valid = ring;
  uint32_t& state = data::dungeon().touch().chance_state();
  Xorshift::xorshift_t<32> engine{state};
  forward_shuffle(valid, engine);
  while (valid.size() < needed) {
    forward_shuffle(ring, engine);
    valid.insert(valid.end(), ring.begin(), ring.end());
  }
  state = engine.x;
  return valid;
}

}  // namespace e_summon_local
using namespace e_summon_local;

bool e_summon_t::apply(act::subject_t& subject, participant_t& target) {
  // Only a unit with a decision log of its own keeps the summon's stage and stream.
  ai_t* log = user && user->unit_ptr ? npc_log(*user->unit_ptr) : nullptr;
  unit::unit_t* unit = target.unit_ptr;
  if (!log || !system || subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag()) return false;

  const int32_t count = units_asked(row.int_param(2), "e_summon");
  const int32_t source = row.int_param(0);
  records_t picked;
  if (source > 0) {
    if (const data::unit_record_t record = data::find_unit_record(source))
      picked.assign(static_cast<size_t>(std::max(count, 0)), record);
  } else if (source == kStageOfLog) {
    pick_from_reached_stage(data::param_entry(row.id()), *log, count, picked);
  } else if (source == kEveryStage) {
    pick_from_each_stage(data::param_entry(row.id()), *log, count, picked);
  } else {
    pick_from_floor(picked, count);
  }
  log->summon_value = saturating_increment(log->summon_value);
  if (picked.empty()) return false;

  unit_list_t references;
  if (std::shared_ptr<unit::unit_t> player = system->player()) references.push_back(std::move(player));
  system->for_each_unit(
      [&](const system_t::implement_t::valet_ptr& valet) { append_unit_ref(references, valet); });
  if (references.empty()) return false;

  const std::vector<ring_cell_t> ring = ring_cells(references, row.int_param(4));
  std::vector<ring_cell_t> valid;
  const placement_t first = unit_placement(picked.front());
  for (const ring_cell_t& candidate : ring)
    if (can_place(first, *system, candidate.cell())) valid.push_back(candidate);
  const std::vector<ring_cell_t> cells = arrival_cells(ring, std::move(valid), picked.size());

  const int32_t level =
      summon_level(row.int_param(1), row.real_param(0), system->floor ? system->floor->level : 0);
  unit_list_t made;
  for (size_t k = 0; k < picked.size(); ++k) {
    const auto [cell, found] = nearest_free_neighbour(cells[k].cell(), cells[k].facing,
                                                      unit_placement(picked[k]), *system, false, nullptr);
    if (!found) continue;
    const entry_t entry =
        system->add_unit(picked[k], {cell.x, cell.y}, cells[k].facing, 1, level, false, false, true, {}, 0);
    if (auto summoned = std::dynamic_pointer_cast<unit::unit_t>(entry.object))
      made.push_back(std::move(summoned));
  }

  const std::shared_ptr<void> token = std::make_shared<int>(0);
  const basic_string_t<char> text = to_string_t(message_t(kSummoned, 0).str());
  if (enter_units(made, false, kSummonedArrival, token) && !text.empty()) act->push_show_log<4>(text);
  return true;
}

void e_summon_t::pick_from_floor(std::vector<data::unit_record_t>& picked, int32_t count) {
  if (!system || count <= 0) return;
  system_t::race_distributer_t& table = system->enemy_table();
  picked.reserve(static_cast<size_t>(count));
  for (int64_t n = 0, limit = draw_limit(count); n < limit && wants_more(picked, count); ++n) {
    double drawn = table.draw_engine.next_real() * (table.high - table.low) + table.low;
    int32_t unit_id = 0;
    for (const auto& entry : table.entries) {
      if (entry.weight > drawn) {
        unit_id = entry.value;
        break;
      }
      drawn -= entry.weight;
    }
    append_record(picked, unit_id);
  }
}

int32_t units_asked(int32_t asked, const char* kind) {
  const int64_t cells = std::max<int64_t>(stratum::grid_size().cells, 1);
  if (asked <= cells) return asked;
  LogPrintf("%s: a row asks for %d units; a floor of %lld cells takes that many at most", kind, asked,
            static_cast<long long>(cells));
  return static_cast<int32_t>(cells);
}

int32_t summon_level(int32_t base, float factor, int32_t floor_level) {
  const int32_t level = base < 1 ? saturating_add(base, floor_level) : base;
  // The single-precision product; nearbyint rounds half to even in the
  // default rounding mode, which the program never changes.
  const float scaled = static_cast<float>(level) * factor;
  const int32_t whole = saturate_int32(static_cast<double>(std::nearbyint(scaled)));
  if (whole >= 100) return 99;
  if (whole <= 0) return 1;
  return whole;
}

int32_t e_summon_worth(unit::unit_t& user, unit::unit_t&, data::skill_record_t row) {
  const int32_t limit = row.int_param(3);
  if (limit == kWorthAlways) return 0;
  int32_t living = 0;
  if (user.owner)
    for (const auto& [id, unit] : user.owner->units)
      if (unit && foe_flags(*unit) != 0 && !unit->race_flag() && unit->hp() >= 1.0) ++living;
  return living <= limit ? 0 : 2;
}

}  // namespace plovik::battle::logic
