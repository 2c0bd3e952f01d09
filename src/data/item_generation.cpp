// Generation of a new weapon or protector on a floor: base level from the
// floor's range, append properties drawn by the drop rows' weights, the
// special property and the seal by chance, and the refine level.
#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

#include "data/battle/btConfig.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/tables.h"

namespace plovik::data {

namespace {

// Property 2 is not drawn. The numbers also serve as drop rows for weapons; protectors use the
// same numbers plus 20.
constexpr int32_t kDrawnProperties[] = {1, 3, 4, 5, 6, 7, 8, 9};

// Nearest integral value, ties to even (the default rounding mode).
double round_even(double x) { return std::nearbyint(x); }

// The clamp comes before the cast because converting a double outside the int32 range is
// undefined.
int32_t to_int(double x) {
  if (!(x == x)) return 0;
  return static_cast<int32_t>(std::clamp(x, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

double low_real(Xorshift::xorshift_t<64>& engine) { return engine.next() / 4294967296.0; }

double rate_of(int32_t row, int32_t level) {
  const dropped_record_t record = find_drop_record(row);
  return record ? drop_rate(record, level) : 0.0;
}

// The refine factor at floor level `level`: linear between two configured points.
double refine_factor(int32_t level) {
  const double x0 = battle::config_double(78, 1.0);
  const double y0 = battle::config_double(79, 0.0);
  const double x1 = battle::config_double(80, 99.0);
  const double y1 = battle::config_double(81, 0.0);
  // Levels outside the two points are extrapolated, not clamped. With points (1, 0) and (99, 1),
  // level 50 gives 49 / 98 = 0.5. Equal x values take y1, which avoids a division by zero.
  if (y0 == y1) return y0;
  const double ratio = x0 == x1 ? 1.0 : (level - x0) / (x1 - x0);
  return y0 + (y1 - y0) * ratio;
}

}  // namespace

void item_t::randomize(floor_record_t floor, Xorshift::xorshift_t<64>& engine) {
  // All draws below that use `own` come from this copy, so the caller's engine moves one step
  // however many numbers the item needs.
  Xorshift::xorshift_t<64> own = engine;
  engine.discard(1);
  if (!has_slots()) return roll_identified(own);
  const bool weapon = is_weapon();
  const int32_t floor_level = floor ? floor.level() : 0;

  int32_t base = 0;
  if (floor) {
    const int32_t lo = weapon ? floor.weapon_min() : floor.protector_min();
    const int32_t hi = weapon ? floor.weapon_max() : floor.protector_max();
    base = lo < hi ? Xorshift::uniform_between(own, lo, hi) : lo;
  }

  int32_t own_rows = 0;
  for (passive_record_t row : passive_rows(id)) {
    const int32_t kind = row.kind();
    if (weapon ? (kind == 2 || kind == 21) : kind == 3) ++own_rows;
  }

  // Both values are fixed before the loop because add_append changes append_count. Each slot empty
  // at the start gets one turn, even if an earlier turn added nothing.
  const bool started_empty = append_count() == 0;
  const int empty_slots = std::max(0, slot_count() - append_count());
  for (int turn = 0; turn < empty_slots; ++turn) {
    weighted_list_t list;
    for (int32_t property : kDrawnProperties) {
      const double weight = rate_of(weapon ? property : property + 20, floor_level);
      if (weight <= 0.0) continue;
      list.entries.push_back({weight, property});
      list.total += weight;
    }
    if (!list.entries.empty()) {
      // The average weight is the chance that this turn adds a property: weights 0.2 and 0.6 give
      // 0.4. From 1 upwards no number is drawn for it.
      const double average = list.total / static_cast<double>(list.entries.size());
      bool draw = average >= 1.0;
      if (!draw && average > 0.0) draw = average > low_real(own);
      if (draw) {
        // With weights 0.2 and 0.6 and r = 0.5, the first entry is passed, r drops to 0.3 and the
        // second is picked. The last entry is the fallback if rounding leaves r too large.
        double r = low_real(own) * list.total;
        int32_t picked = list.entries.back().id;
        for (const weighted_entry_t& e : list.entries) {
          if (r <= e.weight) {
            picked = e.id;
            break;
          }
          r -= e.weight;
        }
        add_append(picked);
      }
    }
    // The special property and the seal get one try per item, and only if it came in without
    // appends.
    if (turn == 0 && started_empty) {
      if (Xorshift::chance(rate_of(weapon ? 19 : 39, floor_level), own)) add_append(kPropertySpecial);
      if (!floor || floor.second_key() != 0x25000001) {
        if (Xorshift::chance(rate_of(kPropertySeal, floor_level), own)) add_append(kPropertySeal);
      }
    }
  }

  // Falls back to property 1 when no drawable property ended up in a slot.
  if (unit_item_flags(unit) & kUnitAlwaysProperty) {
    bool any = false;
    for (int32_t property : kDrawnProperties) any |= has_append(property);
    if (!any) add_append(1);
  }

  const double factor = refine_factor(floor_level);
  // Must follow the appends, which count here. With factor 0.5, three rows and appends give 1.5,
  // rounded to 2; five give 2.5, also rounded to 2.
  const int32_t m = to_int(round_even(factor * static_cast<double>(own_rows + append_count())));
  const double power = unit ? unit.base(0) : 0.0;
  const int32_t cap = battle::config_int(9, 99);
  // The level is the gap between the wanted power and the record's own: base 40, m 2 and power 35
  // give level 7.
  const int32_t level = to_int(round_even((static_cast<double>(base) + m) - power));
  set_level(std::min(std::max(level, -cap), cap));
  roll_identified(own);
}

}  // namespace plovik::data
