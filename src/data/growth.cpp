/*
 * Computes a unit's four stats at a level, the experience value of a level, and the price and
 * effect of buying valet levels. Stats start from the record's base values and are summed upward
 * along its growth curve; the valet overloads take the first of the four. A purchase gets its
 * running price from buildup_costs, checks the money and only then changes the valet, so a refused
 * one returns a default result with nothing charged.
 */
#include "data/growth.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/battle/btConfig.h"
#include "data/level.h"
#include "data/level_cost.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"

namespace plovik::data {
namespace {

// No unit's cap reaches past this; the curve is summed level by level, so an
// absurd level must not run for billions of steps.
constexpr int32_t kMaxCurveLevel = 0x7FFF;

unit_stats_t base_stats(unit_record_t unit) {
  return {unit.base(0), unit.base(1), unit.base(2), unit.base(3)};
}

// Adds one step per level from 2 up, so level 1 or below gives the base itself. Each step uses the
// unchanged base and does not compound: at level 3 a stat is base + 2 * base * by_base + (2 + 3) *
// by_level.
unit_stats_t curve_at(const unit_stats_t& base, grow_record_t curve, int32_t level) {
  unit_stats_t s = base;
  const int32_t top = std::min(level, kMaxCurveLevel);
  for (int32_t l = 2; l <= top; ++l)
    for (size_t i = 0; i < 4; ++i)
      s[i] = s[i] + base[i] * curve.by_base(static_cast<int>(i)) + l * curve.by_level(static_cast<int>(i));
  return s;
}

int32_t clamp_to_int(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t money() { return get_ivalue(kMoney); }

}  // namespace

unit_stats_t unit_stats_at_level(int32_t level, bool a, bool b, bool c, unit_record_t unit) {
  if (!unit) return {};
  const unit_stats_t base = base_stats(unit);
  const grow_record_t curve = find_grow_record(unit.grow_id_or_bonus());
  if (!a && !b) return curve ? curve_at(base, curve, level) : base;
  // The offset moves either the curve level or the scaling level. At level 20 with offset 5, b
  // alone reads the curve at 25 and scales at 20, while b with c reads it at 20 and scales at 15.
  // With config 97 at 1.0 the first stat is then multiplied by 1.2 or 1.15.
  const int32_t offset = battle::config_int(95, 0);
  const bool shifted = a || (b && !c);
  const int32_t at = shifted ? clamp_to_int(static_cast<int64_t>(level) + offset) : level;
  unit_stats_t stats = curve ? curve_at(base, curve, at) : base;
  const int64_t d = b && c ? -static_cast<int64_t>(offset) : 0;
  const int32_t scaled_level = clamp_to_int(level + d);
  stats[0] *= battle::config_double(97, 1.0) * scaled_level / 100.0 + 1.0;
  return stats;
}

double valet_first_stat(int32_t id) {
  const valet_t* valet = find_valet(id);
  const unit_record_t unit = find_unit_record(id);
  if (!unit) return 1.0;
  return valet_first_stat(id, valet ? valet->level : static_cast<int8_t>(unit.valet_min_level()));
}

double valet_first_stat(int32_t id, int32_t level) {
  const unit_record_t unit = find_unit_record(id);
  if (!unit) return 1.0;
  return std::max(1.0, unit_stats_at_level(level, false, false, false, unit)[0]);
}

double exp_value(int32_t level, int32_t halvings, double base) {
  double v;
  if (level > 1) {
    const auto rows = records<level_record_t>(table_id::level);
    // Levels past the end of the table use its last row, and an empty table awards nothing.
    const double award =
        rows.empty() ? 0.0 : rows[std::min(static_cast<size_t>(level), rows.size() - 1)].award_value();
    // Level 10 with base 50 and award 0 gives 10 * 50 * 0.04 + 50 = 70; three halvings make that
    // 8.75, returned as 8.
    v = std::ceil(level * base * 0.04 + base + award);
  } else {
    v = std::fabs(base) + 1.0;
  }
  if (halvings > 0) v = std::ldexp(v, -std::min(halvings, 2000));
  if (base < 0) v = -v;
  return std::floor(std::max(v, 1.0));
}

std::vector<int32_t> buildup_costs(int32_t id, bool limited) {
  std::vector<int32_t> costs;
  const valet_t* valet = find_valet(id);
  if (!valet) return costs;
  const std::vector<int32_t>& table = level_cost_table();
  const int64_t last = static_cast<int64_t>(table.size()) - 1;
  const int64_t level = std::max(valet->level, 0);
  const int64_t top = std::min<int64_t>(valet_level_cap_value(*valet), last);
  // An empty table makes last -1, so this test also keeps the loop from indexing it.
  if (level >= top || level >= last) return costs;
  const int32_t purse = money();
  costs.push_back(0);
  for (int64_t i = level + 1; i <= top; ++i) {
    // Running sum: from level 3, with table[4] = 10 and table[5] = 15, the result is {0, 10, 25}.
    // With `limited` and a purse of 5 it is just {0}, not an empty list.
    const int32_t next = clamp_to_int(static_cast<int64_t>(table[static_cast<size_t>(i)]) + costs.back());
    if (limited && next > purse) break;
    costs.push_back(next);
  }
  return costs;
}

buildup_result_t build_up_valet(int32_t id, int32_t steps) {
  if (steps < 1) return {};
  const std::vector<int32_t> costs = buildup_costs(id, false);
  if (static_cast<size_t>(steps) >= costs.size()) return {};
  const int32_t cost = costs[static_cast<size_t>(steps)];
  if (cost > money()) return {};
  valet_t* valet = find_valet_for_write(id);
  if (!valet) return {};
  const int32_t cap = valet_level_cap_value(*valet);
  const int32_t old_level = valet->level;
  const int32_t old_best = valet->best_level;
  const int32_t bought = old_level + steps;  // below the cap: the costs stop there
  // Experience beyond the old level's threshold is measured before apply_level runs, so that it
  // can be added back on top of the bought level.
  const int32_t surplus =
      std::max(0, clamp_to_int(static_cast<int64_t>(valet->experience) - level_exp(old_level)));
  apply_level(*valet, bought, cap, 0);
  if (surplus > 0) {
    // Tried on a copy: a surplus that would pass the bought level is cut at
    // its top, and the best level never records the level passed through.
    level_state_t trial = *valet;
    apply_exp(trial, clamp_to_int(static_cast<int64_t>(valet->experience) + surplus), cap);
    if (trial.level > bought) {
      valet->experience = trial.experience;
      clamp_valet_exp(*valet, false);
    } else {
      // Assigning through the base type copies the level state alone and leaves the valet's other
      // fields as they are.
      static_cast<level_state_t&>(*valet) = trial;
    }
  }
  if (old_level < cap && valet->level >= cap) clamp_valet_exp(*valet, true);
  set_ivalue(kMoney, clamp_to_int(static_cast<int64_t>(money()) - cost));
  buildup_result_t result;
  // Tested before the plain rise, because a new best is usually a rise as well and would otherwise
  // report 1.
  if (valet->level > old_best)
    result.code = 2;
  else if (valet->level > old_level)
    result.code = 1;
  else if (valet->level < old_level)
    result.code = -1;
  result.old_best = old_best;
  result.new_best = valet->best_level;
  result.done = true;
  return result;
}

}  // namespace plovik::data
