// The suborders that change figures at the action's moments: their look,
// fire, visibility, removal, moves, hugs and deaths.
#include <memory>
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/death_chain.h"
#include "battle/act/suborders/moment.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/support/look_at.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace figure_suborders {

// A lit figure with its sound: the sound follows the flame by this much.
constexpr double kIgniteSoundDelay = 0.1;
constexpr const char* kIgniteSound = "sb050";
// The camera jumps to a moved figure's cell.
constexpr float kCameraJump = 0.0f;
// Behind every request of its own kind: the lowest key wins.
constexpr int32_t kOwnOrderKey = -1;

void move_figure(turn_actor_t& order, Interface::interface_t& screen, timeline_t& timeline,
                 const timing_t& times) {
  node_ptr node = node_at(timeline.b, times.finish);
  const Interface::cell_t cell{order.cell_x, order.cell_z};
  if (order.camera) {
    // The camera stops following and jumps to the cell before the figure moves.
    node = driver::push(node, screen.clear_pending());
    node = driver::push(node, look_at_cell(screen, kCameraJump, cell));
  }
  node = driver::push(node, screen.turn_actor(order.unit, order.direction, false, false));
  driver::push(node, screen.place_actor(order.unit, cell));
}

}  // namespace figure_suborders

void run(modify_actor_s& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // The change kind forced: no staged effects, the look and then the footer.
  modify_actor_t change(plain(), order.unit, order.area, 0, order.look, true, order.marker_kind,
                        order.footer);
  body(change, screen, node_at(timeline.a, times.react));
}

void run(ignite_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  using namespace figure_suborders;
  const node_ptr at = node_at(timeline.b, times.react);
  driver::push(at, screen.ignite_actor(order.unit, order.on != 0, false));
  if (order.on && order.with_sound) {
    const node_ptr wait = driver::push(at, screen.wait_time(kIgniteSoundDelay));
    driver::push(wait, screen.play_se(kIgniteSound, 1.0f));
  }
}

void run(hide_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  using namespace figure_suborders;
  const node_ptr at = node_at(timeline.b, times.react);
  if (order.make_token) {
    // The figure keeps the token, so the request lasts as long as the figure.
    order.object = make_token();
    driver::push(at, screen.keep_with_actor(order.unit, order.object));
  }
  driver::push(at, screen.hide_actor(order.unit, order.object, order.at_once != 0, order.next_at_once != 0,
                                     kOwnOrderKey));
}

void run(erase_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  del_unit_actor_t erase(plain(), order.unit);
  body(erase, screen, node_at(timeline.b, either(order.flag, times.late, times.react)));
}

void run(erase_actors_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  node_ptr node = node_at(timeline.b, either(order.flag, times.late, times.react));
  if (order.object) {
    // The object goes first; the figures after its callback has run.
    node = driver::push(node, screen.callback(std::shared_ptr<void>(std::move(order.object))));
    order.object.reset();
  }
  for (const unit_id unit : order.units) {
    const node_ptr smoke =
        order.smoke ? driver::push(node, screen.play_bomb_remove(unit, order.smoke)) : node;
    driver::push(smoke, screen.erase_actor(unit));
  }
}

void run(move_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  figure_suborders::move_figure(order, screen, timeline, times);
}

void run(dash_actor_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  figure_suborders::move_figure(order, screen, timeline, times);
}

void run(begin_hug_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // A reaction before the base (none in the motion) hugs at the base.
  const double t = times.react < 0.0 ? 0.0 : times.react;
  driver::push(node_at(timeline.b, t), screen.begin_hug(order.unit, order.partner, order.instant != 0));
}

void run(end_hug_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // On half A, so that the figure lets go in turn with the action's own
  // figure commands.
  end_hug_t end(plain(), order.unit, order.cell_x, order.cell_z, order.direction);
  body(end, screen, node_at(timeline.a, times.react));
}

void run(dead_to_hide_like_so& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  using namespace death_bodies;
  const node_ptr at = node_at(timeline.b, times.end);
  const bool at_once = order.at_once != 0;
  if (!order.play) {
    driver::push(at, screen.dead(order.unit, at_once));
    return;
  }
  const token_t token = make_token();
  node_ptr chain = at;
  // A figure removed at once plays no death motion, so nothing waits for one.
  if (!at_once) {
    play_death_motion(screen, at, order.unit, token);
    // Unlike the death kinds, the suborder always lingers after the motion.
    death_wait_t wait = death_wait_of(order.race);
    wait.short_wait = false;
    chain = wait_for_motion(screen, at, order.unit, wait);
  }
  remove_figure(screen, chain, order.unit, at_once, token);
}

}  // namespace plovik::battle::act
