// The kinds that take a defeated figure off the field: the death motion held
// by a token, the scenario's "kill" or "seize" event, the wait for the
// motion the unit table asks for, the fade-out and the token's release.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/death_chain.h"
#include "battle/act/kinds/delay.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/scenario_link.h"
#include "core/driver/driver.h"
#include "data/records.h"
#include "data/tables.h"

namespace plovik::battle::act {

namespace death_bodies {

constexpr int32_t kDeadMotion = 4;  // "DEAD" in the motion-name table
constexpr const char* kDeadMotionName = "DEAD";
// The unit table's death bits: byte 69 (flags 1) asks for the shorter wait,
// byte 70 (flags 2) for the wait for the death motion.
constexpr int kShortWaitByte = 1;
constexpr uint8_t kShortWaitBit = 0x20;
constexpr int kMotionWaitByte = 2;
constexpr uint8_t kMotionWaitBit = 0x04;
// Added to the motion's length unless the shorter wait is asked for.
constexpr double kDeathLinger = 0.5;

death_wait_t death_wait_of(gameid::RACE_ID race) {
  const data::unit_record_t record = data::find_unit_record(race);
  if (!record) return {};
  return {(record.flags(kMotionWaitByte) & kMotionWaitBit) != 0,
          (record.flags(kShortWaitByte) & kShortWaitBit) != 0};
}

node_ptr wait_for_motion(Interface::interface_t& screen, node_ptr after, unit_id unit,
                         const death_wait_t& wait) {
  if (!wait.wait_for_motion) return after;
  const double length = screen.motion_length(unit, kDeadMotionName) + (wait.short_wait ? 0.0 : kDeathLinger);
  return driver::push(after, screen.wait_time(length));
}

void play_death_motion(Interface::interface_t& screen, const node_ptr& after, unit_id unit,
                       const token_t& token) {
  const node_ptr motion = driver::push(after, screen.motion(unit, kDeadMotion, token, {}));
  driver::push(motion, screen.keep_with_actor(unit, token));
}

void remove_figure(Interface::interface_t& screen, const node_ptr& after, unit_id unit, bool at_once,
                   token_t token) {
  const node_ptr dead = driver::push(after, screen.dead(unit, at_once));
  driver::push(dead, screen.callback(std::shared_ptr<void>(std::move(token))));
}

void play_fall(Interface::interface_t& screen, const node_ptr& after, const fall_t& fall) {
  node_ptr chain = after;
  // A figure removed at once neither falls nor tells the scenario.
  if (!fall.at_once) {
    play_death_motion(screen, after, fall.unit, fall.token);
    if (!fall.no_event) {
      const bool killed = fall.event_kind < 1;
      const int32_t race = fall.race;
      const int32_t result = killed ? fall.result : (fall.event_kind == 1 ? 1 : 0);
      const node_ptr event =
          driver::push(after, screen.named_callback(killed ? "kill" : "seize", [race, result] {
            call_if(scenario_table().set_script_var, "BtlParam", race);
            call_if(scenario_table().set_script_var, "BtlResult", result);
          }));
      chain = driver::push(event, screen.wait_adv());
    }
    chain = wait_for_motion(screen, chain, fall.unit, fall.wait);
  }
  remove_figure(screen, chain, fall.unit, fall.at_once, fall.token);
}

}  // namespace death_bodies

node_ptr body(dead_anime_t& order, Interface::interface_t& screen, node_ptr after) {
  using namespace death_bodies;
  play_death_motion(screen, after_delay(screen, after, order.delay), order.unit, make_token());
  return after;
}

node_ptr body(dead_to_hide_t& order, Interface::interface_t& screen, node_ptr after) {
  using namespace death_bodies;
  play_fall(screen, after,
            fall_t{order.unit, order.race, order.no_event != 0, order.result, order.at_once != 0,
                   order.event_kind, death_wait_of(order.race), make_token()});
  return after;
}

node_ptr body(dead_to_hide_like_t& order, Interface::interface_t& screen, node_ptr after) {
  using namespace death_bodies;
  const death_wait_t wait = death_wait_of(order.race);
  node_ptr chain = after_delay(screen, after, order.delay);
  if (!order.at_once) chain = wait_for_motion(screen, chain, order.unit, wait);
  remove_figure(screen, chain, order.unit, order.at_once != 0, make_token());
  return after;
}

}  // namespace plovik::battle::act
