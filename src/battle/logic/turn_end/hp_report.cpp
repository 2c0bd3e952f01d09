// Gains, losses and regeneration of a turn-end report.
#include "battle/logic/turn_end/hp_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/battle_holder.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/orders.h"
#include "battle/logic/orders/records.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kMirrorText = 208;
constexpr int32_t kZoneText = 210;
constexpr int32_t kStickyText = 24;
constexpr int32_t kZoneReaction = 12;
constexpr double kMirrorDelay = 0.5;
constexpr double kStickyPopStart = 0.05;

constexpr uint32_t kRegenRateConfig = 90;
constexpr uint32_t kRegenBaseConfig = 88;
constexpr uint32_t kRegenLevelConfig = 89;
constexpr int32_t kRegenBoostKind = 92;

// The report's log line: "<unit>" the coloured name, "<num>" the points,
// "<col>" the default colour tag.
void log_points(act::order_list_t& orders, unit::unit_t& unit, int32_t text, int32_t points, double delay) {
  // A text of 0 suppresses the line; the points have already been booked by the caller.
  if (text == 0) return;
  message_t message(text, 0);
  unit::coloured_name(message, unit);
  message.replace_num(points);
  message.replace_col(L"[]");
  orders.push_back(act::make_unit_order<act::log_t>(unit, nullptr, to_string_t(message.str()), delay));
}

void mirror_everyone(act::order_list_t& orders) {
  system_t* system = current_system();
  if (!system) return;
  auto& battle = static_cast<system_t::implement_t&>(*system);
  for (const auto& [id, other] : battle.units) {
    // Empty entries and units below 1 HP get no mirror order.
    if (!other || other->hp() < 1.0) continue;
    orders.push_back(std::make_shared<act::mirror_t>(act::synced(other->id()), other->id(),
                                                     gameid::RACE_ID(other->race ? other->race.id() : 0),
                                                     other->area()));
  }
}

}  // namespace

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
int32_t round_points(double value) { return act::to_int32(std::nearbyint(value)); }

int32_t saturating_add(int32_t a, int32_t b) {
  // The sum is formed in 64 bits, where two 32-bit values can't overflow, and clamped afterwards.
  const int64_t sum = int64_t{a} + int64_t{b};
  return static_cast<int32_t>(
      std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

data::passive_counts_t counted_passives(unit::unit_t& unit, int32_t kind) {
  return data::party_count_by_key(info::passive{kind}, unit.shared_passives(), unit.own_passives());
}

double report_base(turn_end_report_t& report, unit::unit_t& unit) {
  // NaN marks a base not asked for yet. Once filled it stays fixed for the report, so later steps
  // measure against the same maximum.
  if (std::isnan(report.base)) report.base = unit.max_hp();
  return report.base;
}

void report_gain(turn_end_report_t& report, act::order_list_t& orders, unit::unit_t& unit, double value,
                 int32_t text) {
  // Written as a negated comparison so that NaN is turned away along with 0 and negative values.
  if (!(value > 0.0)) return;
  // A gain of 0.3 rounds to 0 and is raised to 1, so a positive amount still shows.
  const int32_t n = std::max(1, round_points(value));
  report.total = saturating_add(report.total, n);
  report.changes.push_back(n);
  log_points(orders, unit, text, n, report.delay);
}

void report_loss(turn_end_report_t& report, act::order_list_t& orders, unit::unit_t& unit, double value,
                 int32_t text, const loss_cause_t& cause) {
  if (!(value < 0.0)) return;
  // The text id also selects the side effects of the loss. They come before the log line because
  // the mirror case raises the delay which that line uses.
  if (text == kMirrorText) {
    mirror_everyone(orders);
    report.delay = std::max(report.delay, kMirrorDelay);
  } else if (text == kZoneText) {
    if (in_view(unit)) push_reaction(orders, unit, kZoneReaction);
  } else if (text == kStickyText) {
    report.pop_start = std::max(report.pop_start, kStickyPopStart);
  }
  // The first loss that brings a cause keeps it; later losses still add their points but can't
  // replace the cause or its info.
  if (report.cause == -1) {
    report.cause = cause.cause;
    report.cause_info[0] = cause.info[0];
    report.cause_info[1] = cause.info[1];
  }
  // A loss of 0.4 rounds to 0 and is lowered to -1; a loss of 2.5 becomes -2.
  const int32_t n = std::min(-1, round_points(value));
  report.total = saturating_add(report.total, n);
  report.changes.push_back(n);
  // The line shows the loss as a positive number. The smallest 32-bit value has no positive
  // counterpart, so it is passed on unchanged instead of being negated.
  log_points(orders, unit, text, n == std::numeric_limits<int32_t>::min() ? n : -n, report.delay);
}

void natural_regeneration(unit::unit_t& unit, double base) {
  // The rate falls with the level: with 0.5, 200 and 1 from the config, level 50 gives 0.5 * (200
  // - 50) = 75, and a base of 100 then adds 7500 to the accumulator. Above level 200 the rate
  // turns negative and is held at 0 below.
  const double rate = config_double(kRegenRateConfig, 0.5) *
                      (config_double(kRegenBaseConfig, 200.0) -
                       config_double(kRegenLevelConfig, 1.0) * static_cast<double>(unit.level()));
  double boost = 1.0;
  for (const data::passive_record_t& row : unit.passives_of(kRegenBoostKind))
    if (row.first_amount() > 0.0f) boost += row.first_amount();
  add_to_accumulator(unit, act::to_int32(std::max(rate, 0.0) * base * boost));
}

void add_to_accumulator(unit::unit_t& unit, int32_t amount) {
  // A change of direction drops what had been saved up: 700 followed by -200 leaves -200, not 500.
  if ((unit.general < 0 && amount > 0) || (unit.general > 0 && amount < 0)) unit.general = 0;
  unit.general = saturating_add(unit.general, amount);
}

int32_t accumulator_points(unit::unit_t& unit) { return unit.take_general_units(); }

}  // namespace plovik::battle::logic
