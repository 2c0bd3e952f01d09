// The HP display of the user and the subjects, a subject's knock-back
// results, its gauge changes and its result sign.
#include "battle/act/units/compose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/act/kinds/delay.h"
#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "data/queries.h"
#include "stratum/grid/directions.h"

namespace plovik::battle::act {
namespace {

// Skill byte 79: results show at the blow (0x04); they pop where the unit
// stood before the action (0x04 or 0x40).
constexpr size_t kResultByte = 79;
constexpr uint8_t kAtStrike = 0x04;
constexpr uint8_t kPopBefore = 0x04 | 0x40;

constexpr double kSecondPopWait = 0.4;
constexpr double kCloseWait = 0.4;
// A knock-back result on the composing unit itself waits a little longer,
// and at least a frame, so that its own HP display comes first.
constexpr double kOwnResultWait = 0.05;
constexpr double kOneFrame = 1.0 / 60.0;
// The line a unit says when the blow came to nothing.
constexpr int32_t kMissLine = 14;

uint8_t result_byte(const action_t& action) { return action.skill.bytes[kResultByte]; }

// What one HP display shows.
struct hp_show_t {
  unit::unit_id_t unit = 0;
  uint8_t ally_flags = 0;
  const hp_delta_t* hp = nullptr;
  double second = 0.0;
  area4_t pop_area{};
  bool zero_is_loss = false;
};

// Chains the display after `node`; the closing wait, or null when there is
// nothing to show.
node_ptr show_hp(Interface::interface_t& screen, node_ptr node, const hp_show_t& show) {
  const bool has_second = show.second > 0.0;
  if (!show.hp && !has_second) return nullptr;
  if (const hp_delta_t* hp = show.hp) {
    if (show.ally_flags & 0x01)
      node = driver::push(node, screen.change_pc_hp(Interface::hp_gauge_t{false, to_int32(hp->maximum)},
                                                    to_int32(hp->after)));
    else if (show.ally_flags & 0x02)
      node = driver::push(
          node, screen.change_valet_hp(show.unit, false, to_int32(hp->after), to_int32(hp->maximum)));
    node = driver::push(node, screen.footer_gauge(show.unit, hp->footer_mode, hp->after, hp->maximum));
    // The second amount pops on its own: the first pop shows the rest, and
    // nothing when hardly anything is left.
    double shown = hp->shown_change();
    if (has_second) {
      shown -= show.second;
      if (std::fabs(shown) < 0.5) shown = std::numeric_limits<double>::quiet_NaN();
    }
    if (!std::isnan(shown))
      node = driver::push(node, screen.pop_hp(show.pop_area, show.unit, shown, show.zero_is_loss));
  }
  if (has_second) {
    node = driver::push(node, screen.wait_time(kSecondPopWait));
    node = driver::push(node, screen.pop_hp(show.pop_area, show.unit, show.second, show.zero_is_loss));
  }
  return driver::push(node, screen.wait_time(kCloseWait));
}

// A knock-back result pops where the unit ended, or, when it did not move,
// a cell back from where the push came.
area4_t knocked_area(const result_record_t& record) {
  if (record.before != record.after) return record.after;
  const horizontal_t<int> step = stratum::dir_offset(record.direction);
  const area4_t& a = record.after;
  return {a.x0 - step.x, a.y0 - step.y, a.x1 - step.x, a.y1 - step.y};
}

void show_result(Interface::interface_t& screen, const node_ptr& node, const subject_t& subject, double delay,
                 const result_record_t& record, const area4_t& pop_area) {
  double wait = delay + record.delay();
  if (record.unit_id == subject.unit_id) wait = std::max(wait + kOwnResultWait, kOneFrame);
  show_hp(screen, after_delay(screen, node, wait),
          {record.unit_id, record.ally_flags, &record.hp, 0.0, pop_area, true});
}

// The subject's knock-back damage and every pile-up's, each at its own time.
void show_results(Interface::interface_t& screen, const node_ptr& node, const subject_t& subject,
                  double delay) {
  if (subject.main_result)
    show_result(screen, node, subject, delay, *subject.main_result, knocked_area(*subject.main_result));
  for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
    if (pile->main_result)
      show_result(screen, node, subject, delay, *pile->main_result, knocked_area(*pile->main_result));
    if (pile->second_result)
      show_result(screen, node, subject, delay, *pile->second_result, pile->second_result->before);
  }
}

// The player's MP, TP and DP gauges; whether any changed.
bool show_gauges(Interface::interface_t& screen, const node_ptr& node, const subject_t& subject) {
  if (!(subject.ally_flags & 0x01) || !subject.gauges) return false;
  const gauge_changes_t& gauges = *subject.gauges;
  bool shown = false;
  if (const gauge_change_t& mp = gauges[0]; mp.is_set()) {
    driver::push(node, screen.change_mp(mp.value, mp.maximum));
    shown = true;
  }
  if (const gauge_change_t& tp = gauges[1]; tp.is_set()) {
    driver::push(node, screen.change_tp(subject.unit_id, tp.value, tp.maximum));
    shown = true;
  }
  if (const gauge_change_t& dp = gauges[2]; dp.is_set()) {
    driver::push(node, screen.change_dp(dp.value));
    shown = true;
  }
  return shown;
}

}  // namespace

compose_point_t compose_point(const action_t& action, const timing_t& times) {
  if (result_byte(action) & kAtStrike) return {times.strike, times.late - times.strike};
  return {times.late, 0.0};
}

bool compose_at(unit_t& unit, Interface::interface_t& screen, node_ptr& node, const action_t& action) {
  const area4_t& pop_area = (result_byte(action) & kPopBefore) ? unit.area_before : unit.area_after;
  node_ptr closed = show_hp(screen, node,
                            {unit.unit_id, unit.ally_flags, unit.hp_delta.get(), unit.second_amount, pop_area,
                             data::is_harmful_skill(action.skill.view())});
  if (!closed) return false;
  node = std::move(closed);
  return true;
}

bool compose(unit_t& unit, Interface::interface_t& screen, action_t& action, timeline_t& timeline,
             const timing_t& times) {
  node_ptr node = timeline.b.at(compose_point(action, times).time);
  return compose_at(unit, screen, node, action);
}

bool compose(subject_t& subject, Interface::interface_t& screen, action_t& action, timeline_t& timeline,
             const timing_t& times) {
  const compose_point_t point = compose_point(action, times);
  node_ptr node = timeline.b.at(point.time);
  show_results(screen, node, subject, point.delay);
  bool shown = compose_at(subject, screen, node, action);
  shown = show_gauges(screen, node, subject) || shown;
  if (shown || subject.affected()) return true;

  driver::push(node, screen.pop_result(subject.area_after, subject.unit_id));
  if ((action.user.ally_flags != 0) != (subject.ally_flags != 0) && !subject.silent) {
    const node_ptr react = timeline.b.at(times.react);
    driver::push(react, screen.speak_list({{subject.race_id, 0, kMissLine}}, subject.speaker));
  }
  return false;
}

}  // namespace plovik::battle::act
