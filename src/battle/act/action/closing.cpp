// The close of an action: the context's token released at the end, the skip
// input held off until the action has nearly ended, and the gates that hold
// the next orders until the figures are done.
#include <algorithm>
#include <memory>
#include <utility>

#include "battle/act/action/action_steps.h"
#include "battle/act/context/context.h"
#include "battle/act/support/makers.h"
#include "battle/battle_options.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {
namespace {

constexpr double kSkipMargin = 0.2;
constexpr double kWarpSettle = 0.005;
constexpr double kSettleMargin = 0.4;
constexpr double kWarpLead = 0.5;
constexpr double kWarpTail = 0.1;
// Skill byte 78 bit 0x08: the player marker's radar pings start again.
constexpr uint8_t kPingsBit = 0x08;

// Callers move their reference in, so the builder keeps none that would hold the token beyond the
// command queued at this node.
node_ptr drop_at(Interface::interface_t& screen, const node_ptr& at, std::shared_ptr<int32_t> token) {
  return driver::push(at, screen.callback(std::shared_ptr<void>(std::move(token))));
}

void block_skip(build_t& build) {
  Interface::interface_t& screen = build.screen;
  // With skipping enabled the block shares the action's token. Otherwise it gets one of its own
  // that is dropped 0.2 after the later of recovery and end: with 1.0 and 1.5 that is 1.7.
  if (option_on(battle_options().skip_enabled)) {
    driver::push(build.b2(), screen.block_skip(build.token));
    return;
  }
  auto held = make_token();
  driver::push(build.b2(), screen.block_skip(held));
  drop_at(screen, build.b_at(std::max(build.times.recover, build.times.end) + kSkipMargin), std::move(held));
}

}  // namespace

void close_action(build_t& build) {
  action_t& action = build.action;
  context_t& context = build.context;
  Interface::interface_t& screen = build.screen;
  const timing_t& times = build.times;
  // Releasing the context's token here means the next action does not start with one, which would
  // suppress its opening effect.
  if (context.token) context.flush_token(build.b_at(times.end));
  // This has to come before the action's token is moved away below, since the block may share it.
  block_skip(build);

  auto gate = std::make_shared<driver::stopper_t>();
  // The context and the lambda share this one stopper, so waits added further down still count for
  // the barrier that finish_wait puts before later orders.
  context.barrier = gate;
  const auto watch = [&](const node_ptr& node) { gate->waits.push_back(node); };
  watch(driver::push(build.b1(), screen.unit_wait(action.user.unit_id, build.token)));
  for (const subject_t& subject : action.subjects)
    watch(driver::push(build.b1(), screen.unit_wait(subject.unit_id, build.token)));
  // The build's token is moved from here on; later holds in this function make their own.
  const node_ptr ended = drop_at(screen, build.a_at(times.end), std::move(build.token));
  watch(ended);

  if (action.user.ally_flags != 0) {
    // The second barrier waits for one moment only, not for every unit. With settling at 1.0 and
    // the end at 1.2 it opens at 1.4, or at 1.005 for a warping user.
    const double at = action.user.warp ? times.settle + kWarpSettle : std::max(times.settle + kSettleMargin, times.end);
    auto settled = std::make_shared<driver::stopper_t>();
    settled->waits.push_back(driver::push(build.a_at(at), screen.callback(std::shared_ptr<void>())));
    context.barrier_b = settled;
  }
  if (build.skill(kReleaseByte) & kPingsBit) {
    const bool player_hit = std::any_of(action.target_refs.begin(), action.target_refs.end(),
                                        [](const subject_t* subject) { return subject->ally_flags & 0x01; });
    if (player_hit) driver::push(ended, screen.reset_radar_pings());
  }
  // When the targets recover after the action's end, the barrier also waits for them under a
  // separate token that lasts until the recovery.
  if (!action.target_refs.empty() && times.end < times.recover) {
    auto recovering = make_token();
    for (const subject_t* subject : action.target_refs)
      watch(driver::push(build.b1(), screen.unit_wait(subject->unit_id, recovering)));
    watch(drop_at(screen, build.a_at(times.recover), std::move(recovering)));
  }
  if (action.hold_time > 0.0) {
    auto held = make_token();
    driver::push(build.b1(), screen.wait_odd(held));
    drop_at(screen, build.b_at(times.end + action.hold_time), std::move(held));
  }
  if (action.user.warp) {
    auto warping = make_token();
    driver::push(screen.driver_a(), screen.wait_watch(warping));
    // With recovery at 1.0 and the end at 2.0 the watch is released at 1.5; a recovery at 1.8
    // moves it to 1.9.
    drop_at(screen, build.b_at(std::max(times.recover + kWarpTail, times.end - kWarpLead)), std::move(warping));
  }
}

}  // namespace plovik::battle::act
