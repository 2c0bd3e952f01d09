/*
 * Fills the presentation records while the rules resolve a use, and works out the figures shown
 * from them. Constructors copy a unit's state at the moment the record is made; record_hp and
 * record_gauge then fold successive changes into one running record per target. The shown HP
 * number is derived from that folded record, and a result's delay is read through a weak link to a
 * pile-up's crash time.
 */
#include "battle/logic/orders/records.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/relation/relation.h"
#include "battle/mode/point_figure.h"
#include "battle/unit/unit.h"

namespace plovik::battle::act {

int32_t to_int32(double amount) noexcept { return point_figure(amount); }

// With before 30, after 0 and change -50 the popped number is -50; with change -20 it is -30,
// since the gauge lost that much.
int32_t hp_delta_t::shown_change() const noexcept {
  // A loss that empties the gauge or a gain that fills it shows the whole
  // amount (at least what the gauge had room for); otherwise the gauge's move.
  if (change < 0.0 && (saturate || after <= 0.0)) return to_int32(std::min(change, -before));
  // With before 90, maximum 100, after 100 and change 25 the number is 25, not the 10 the gauge
  // moved.
  if (change > 0.0 && (saturate || !(maximum > after))) return to_int32(std::max(change, maximum - before));
  return to_int32(after - before);
}

unit_snapshot_t snapshot_of(unit::unit_t& unit) {
  const uint8_t ally = logic::ally_flags(unit);
  return {unit.id(), unit.area(), ally, static_cast<uint8_t>(ally & 1),
          static_cast<uint8_t>((ally >> 1) & 1)};
}

namespace {

bool holds_silence(unit::unit_t& unit) {
  const data::condition_set_t* own = unit.own_passives();
  return own && std::any_of(own->begin(), own->end(), [](const auto& entry) {
           return entry.second.condition_id == unit::passive_id::kSilent;
         });
}

}  // namespace

// Locking keeps the pile-up alive while its time is read.
double result_record_t::delay() const {
  const std::shared_ptr<const double> source = delay_source.lock();
  return source ? *source : 0.0;
}

unit_t::unit_t(unit::unit_t& unit)
    : unit_id(unit.id()),
      race_id(unit.race_id()),
      subject_record(unit.race),
      ally_flags(logic::ally_flags(unit)),
      silent(holds_silence(unit)),
      area_before(unit.area()),
      area_after(unit.area()),
      flags(static_cast<int32_t>(unit.type)) {}

// The returned pointer aims at `crash_time` but shares ownership of the whole pile-up, so the
// double cannot outlive its owner. A reader sees the time as it stands when read, even if it was
// filled in after this call. The null test must come first, as the member's address is taken
// through `pile`.
std::shared_ptr<const double> crash_delay(const std::shared_ptr<pileup_t>& pile) {
  if (!pile) return nullptr;
  return std::shared_ptr<const double>(pile, &pile->crash_time);
}

user_t::user_t(unit::unit_t& unit, bool turned, bool no_turn)
    : unit_t(unit),
      unit(&unit),
      area(unit.area()),
      turned(turned ? 1 : 0),
      no_turn(no_turn ? 1 : 0),
      direction(unit.dir) {}

subject_t::subject_t(unit::unit_t& unit) : unit_t(unit), facing(unit.dir) {}

// Two losses, 100 to 70 and then 70 to 50, leave before 100, after 50 and change -50. The pinch
// flag is that of the latest change alone.
void subject_t::record_hp(bool in_pinch, double before, double after, double maximum, double change) {
  if (!hp_delta) {
    hp_delta = std::make_shared<hp_delta_t>(
        hp_delta_t{before, after, maximum, change, in_pinch ? uint8_t{1} : uint8_t{0}, 0});
    return;
  }
  hp_delta->after = after;
  hp_delta->maximum = maximum;
  hp_delta->saturate = in_pinch ? 1 : 0;
  hp_delta->change += change;
}

void subject_t::record_gauge(int32_t gauge, double before, double after, double maximum) {
  // Each end is truncated before subtracting, so the sum matches the whole numbers on the gauge:
  // 10.2 to 7.9 adds -3, while `total` below adds the exact -2.3.
  const int32_t shown = to_int32(after) - to_int32(before);
  if (gauge == 0) gauge_shown.mp += shown;
  if (gauge == 1) gauge_shown.tp += shown;
  // An index outside 0 to 2 leaves the record untouched, and the array access below relies on this
  // test.
  if (gauge < 0 || gauge > 2) return;
  if (!gauges) gauges = std::make_unique<gauge_changes_t>();
  gauge_change_t& changed = (*gauges)[static_cast<size_t>(gauge)];
  if (!changed.is_set()) changed.first = to_int32(before);
  changed.value = to_int32(after);
  changed.maximum = to_int32(maximum);
  changed.total += after - before;
}

pileup_t::pileup_t(unit::unit_t& unit, int32_t direction, const area4_t& before, const area4_t& after,
                   int32_t voice)
    : unit_id(unit.id()),
      race(static_cast<gameid::RACE_ID>(unit.race_id())),
      direction(direction),
      before(before),
      after(after),
      voice(voice) {}

std::shared_ptr<pileup_t> pileup_t::make_shared(unit::unit_t& unit, int32_t direction, const area4_t& before,
                                                const area4_t& after, int32_t voice) {
  return std::make_shared<pileup_t>(unit, direction, before, after, voice);
}

}  // namespace plovik::battle::act
