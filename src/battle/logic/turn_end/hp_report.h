// The whole-point HP changes of a turn-end report: rounding, the log lines
// of gains and losses, and the regeneration accumulator's whole points.
#pragma once

#include <cstdint>

#include "battle/logic/turn_end/turn_end.h"
#include "data/passive_set.h"

namespace plovik::battle::logic {

// The cause of a loss by natural decay (starvation, a falling accumulator).
inline constexpr int32_t kRegenerationCause = 3;
// Units with this passive kind never regenerate.
inline constexpr int32_t kNoRegenerationKind = 24;

// A turn-end amount as whole points: ties to even, saturated to 32 bits.
int32_t round_points(double value);
// a + b saturated to 32 bits.
int32_t saturating_add(int32_t a, int32_t b);

// Where a loss comes from, for the report's cause and the killer record.
struct loss_cause_t {
  int32_t cause = -1;
  uint32_t info[2] = {0, 0};
};

// A gain of `value` points: nothing at or below 0, else at least 1 point,
// logged with battle text `text` (0: no line).
void report_gain(turn_end_report_t& report, act::order_list_t& orders, unit::unit_t& unit, double value,
                 int32_t text);
// A loss (`value` negative): at least 1 point, logged with the text; the
// mirror and zone texts bring their own orders.
void report_loss(turn_end_report_t& report, act::order_list_t& orders, unit::unit_t& unit, double value,
                 int32_t text, const loss_cause_t& cause);

// The unit's entries of a passive kind with their counts (shared and own).
data::passive_counts_t counted_passives(unit::unit_t& unit, int32_t kind);

// The effects of turn_end_effects, of the entries of one passive id only
// when `only` is not 0.
void collect_effects(unit::unit_t& unit, act::order_list_t& orders, unit::unit_t* last,
                     turn_end_report_t& report, int32_t mode, int32_t only);

// The report's base, the unit's maximum HP once first asked.
double report_base(turn_end_report_t& report, unit::unit_t& unit);

// The natural regeneration of one turn added into the unit's accumulator.
void natural_regeneration(unit::unit_t& unit, double base);
// Adds `amount` to the accumulator, first zeroing it when their signs differ.
void add_to_accumulator(unit::unit_t& unit, int32_t amount);
// The accumulator's whole points (config 91), the remainder kept.
int32_t accumulator_points(unit::unit_t& unit);

}  // namespace plovik::battle::logic
