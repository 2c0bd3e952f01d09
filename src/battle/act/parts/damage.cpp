// The targets react to the blow: they turn, play their damage motion, keep
// the damage pose when they fall, and show again when they must; the units
// a knocked-back target crashed into react as it reaches them.
#include <algorithm>
#include <set>

#include "battle/act/parts/parts.h"
#include "battle/act/support/makers.h"
#include "battle/act/support/motion_values.h"
#include "battle/act/timeline/timing.h"
#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace damage_part {

constexpr int32_t kDamageMotion = 7;
constexpr int32_t kKeptDamageMotion = 3;
// A pile-up reacts this long after it is hit.
constexpr double kPileupLag = 1.0 / 15.0;

// One composing of a damage part: its times and the tokens its commands
// share.
struct reactions_t {
  Interface::interface_t& screen;
  const action_t& action;
  double part_time;
  const timing_t& times;
  double first_hold;               // H0
  std::shared_ptr<int32_t> token;  // held weakly by the damage motions
  std::shared_ptr<int32_t> shown;  // the show handle, made on first use
};

struct reacting_t {
  unit::unit_id_t unit_id;
  int32_t direction;
  bool marked;
  bool shown;
  bool shown_again;
};

void react(reactions_t& parts, const node_ptr& from, const reacting_t& unit) {
  Interface::interface_t& screen = parts.screen;
  node_ptr node = from;
  if (unit.direction != -1)
    node = driver::push(node, screen.turn_actor(unit.unit_id, unit.direction, false, false));
  if (unit.marked || unit.shown) {
    const Interface::motion_info_t timing =
        screen.motion_info(unit.unit_id, screen.motion_name(kDamageMotion));
    if (timing.marked) {
      node = driver::push(node, screen.play_damage(unit.unit_id, nullptr, timing.total));
    } else if (unit.unit_id == parts.action.user.unit_id) {
      // The user's own reaction locks its motion for the first hold, then
      // lets it go.
      node = driver::push(node, screen.play_damage(unit.unit_id, nullptr, parts.first_hold));
      node = wait_after(screen, node, parts.first_hold);
      node = driver::push(node, screen.unlock_motion(unit.unit_id));
    } else {
      node = driver::push(node, screen.motion(unit.unit_id, kDamageMotion, parts.token, nullptr));
    }
  }
  if (unit.marked) {
    // The falling unit keeps the damage pose as long as its figure keeps
    // this token.
    auto kept = make_token();
    node = driver::push(node, screen.motion(unit.unit_id, kKeptDamageMotion, kept, nullptr));
    driver::push(node, screen.keep_with_actor(unit.unit_id, std::move(kept)));
  }
  if (unit.shown_again) {
    if (!parts.shown) parts.shown = make_token();
    const double lead = std::max(parts.times.react - parts.part_time - 0.25, 0.0);
    const node_ptr shown = wait_after(screen, from, lead);
    driver::push(shown, screen.show_actor(unit.unit_id, parts.shown, true, false, 0));
  }
}

// Every unit a result record of the subject's result list names, and the
// subject itself when it falls.
std::set<unit::unit_id_t> marked_units(const subject_t& subject) {
  std::set<unit::unit_id_t> marked;
  if (subject.defeat == 1) marked.insert(subject.unit_id);
  for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
    if (pile->main_result) marked.insert(pile->main_result->unit_id);
    if (pile->second_result) marked.insert(pile->second_result->unit_id);
  }
  return marked;
}

// A subject's reaction and those of the units it crashed into; answers the
// hold the chain needs.
double react_subject(reactions_t& parts, const node_ptr& node, const subject_t& subject) {
  double hold = parts.first_hold;
  if (!subject.pileup) {
    const bool marked = subject.defeat == 1 || (subject.main_result && subject.main_result->first_count == 1);
    const bool shown = !(subject.quiet && !subject.main_result);
    react(parts, node, {subject.unit_id, subject.turned, marked, shown, subject.shown_again != 0});
    return hold;
  }
  const std::set<unit::unit_id_t> marked = marked_units(subject);
  react(
      parts, node,
      {subject.unit_id, subject.turned, marked.count(subject.unit_id) != 0, true, subject.shown_again != 0});
  for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
    const node_ptr hit = wait_after(parts.screen, node, pile->crash_time + kPileupLag);
    react(parts, hit,
          {pile->unit_id, pile->direction, marked.count(pile->unit_id) != 0, false, pile->shown_again != 0});
    hold = std::max(hold, pile->crash_time + parts.first_hold);
  }
  return hold;
}

}  // namespace damage_part

damage_t::damage_t(motion_values_t& args) : use_targets_(args.next_bool(true)) {}

void damage_t::compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action,
                       double part_time, const timing_t& times, bool) {
  using namespace damage_part;
  const double first_hold = std::max(times.recover - part_time, 0.5);
  reactions_t parts{screen, action, part_time, times, first_hold, make_token(), nullptr};
  double hold = first_hold;

  if (!use_targets_) {
    for (const subject_t& subject : action.subjects)
      react(parts, nodes.second, {subject.unit_id, -1, false, false, subject.shown_again != 0});
  } else {
    for (const subject_t* subject : action.target_refs)
      hold = std::max(hold, react_subject(parts, nodes.second, *subject));
  }

  const node_ptr held = wait_after(screen, nodes.second, hold);
  driver::push(held, screen.callback(std::move(parts.token)));
  if (parts.shown) {
    const double release =
        std::max(0.0, std::min(std::max(times.finish - 0.25, times.recover), first_hold - 0.075));
    const node_ptr released = wait_after(screen, nodes.second, release);
    driver::push(released, screen.callback(std::move(parts.shown)));
  }
}

}  // namespace plovik::battle::act
