#include "battle/interface/moves/horizontal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/general/holders.h"
#include "data/records.h"
#include "plib/pre_shared.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "puppet/motion/anime.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace {

core::core_t* screen_core(const implement_t* body) { return body ? body->core : nullptr; }

// Whether the figure plays a motion that no request may replace.
bool runs_locked_motion(const puppet::implement_t& figure) {
  return figure.motion.running && figure.motion.running->locked;
}

}  // namespace

void sustained_move_actor_command_t::watch(actor_t& figure) {
  watch_token = std::make_shared<int>(0);
  std::vector<std::weak_ptr<void>>& watches = figure.watches;
  while (!watches.empty() && watches.back().expired()) watches.pop_back();
  watches.push_back(watch_token);
}

void sustained_move_actor_command_t::let_go() { watch_token.reset(); }

horizontal_move_t::horizontal_move_t(implement_t* body, unit_id_t unit, cell_t target, double duration,
                                     double exponent)
    : sustained_move_actor_command_t(body, unit),
      target_cell(target),
      target_point(stratum::world_of_point(target, 0.0f)),
      boost_threshold(std::abs(duration) * 0.5),
      duration(duration),
      exponent(exponent) {}

void horizontal_move_t::start_on_actor(actor_t& figure) {
  watch(figure);
  if (body && body->floor) figure.marker.set_cell(*body->floor, target_cell);
  start_point = figure.ground_position();
  // An unset target coordinate leaves the figure where it stands on that axis.
  target_point = filled_from(target_point, start_point);
  if (duration < 0) {
    const float dx = target_point.x - start_point.x;
    const float dz = target_point.z - start_point.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    duration = static_cast<double>(distance / -stratum::kCellWorldSize) * duration;
  }
  // Finer steps from a little before the end, and from no later than the
  // last moment before it.
  boost_threshold = std::min(std::max(duration - 0.1, duration * 0.5), std::nextafter(duration, 0.0));
  if (figure.carry_over > 0) {
    // The previous move ended inside the frame: this one takes up the rest,
    // and the core runs one more pass so that what follows it starts too.
    const double carried = std::min(figure.carry_over, kLongestCarry);
    figure.carry_over = 0;
    frame(figure, carried);
    if (core::core_t* core = screen_core(body)) core->request_restep();
  }
}

void horizontal_move_t::frame(actor_t& figure, double dt) {
  elapsed += dt;
  const double p = duration == 0 ? 1.0 : std::min(elapsed / duration, 1.0);
  const double e = std::pow(p, exponent);
  D3DXVECTOR3 point = between(start_point, target_point, e);
  // A move over the floor never changes the height.
  point.y = figure.ground_position().y;
  figure.set_base_position(point);
  if (elapsed >= boost_threshold) {
    if (core::core_t* core = screen_core(body)) core->boost(std::max(0.0, duration - elapsed) + kBoostMargin);
    boost_threshold = std::numeric_limits<double>::infinity();
  }
  const double over = elapsed - duration;
  if (over < 0) return;
  figure.carry_over = std::max(figure.carry_over, over);
  end();
}

fly_t::fly_t(implement_t* body, unit_id_t unit, cell_t target, double seconds)
    : horizontal_move_t(body, unit, target, non_negative(seconds), 1.0) {}

void animated_horizontal_move_t::start_on_actor(actor_t& figure) {
  horizontal_move_t::start_on_actor(figure);
  // A move that ended on its carried-over time plays nothing.
  if (is_finished() || !figure.puppet) return;
  puppet::implement_t& puppet_body = *figure.puppet->body;
  const puppet::name_t name(motion_name(motion_index));
  const data::actor_record_t record = figure.record();
  if (record && record.has_flag(data::actor_flag::kDirectRun) && !runs_locked_motion(puppet_body)) {
    const double length = puppet_body.motion_length(name);
    if (length < kLongestDirectPlay && puppet_body.play_direct(name, false, std::min(length, duration))) {
      figure.motion_parts.clear();
      return;
    }
  }
  motion_request = puppet_body.anime_part(name, motion_index, false);
  figure.motion_parts.clear();
}

void animated_horizontal_move_t::let_go() {
  if (motion_request) {
    // The motion lasts a little past the move, so that a move chained after
    // this one takes over without the figure standing still in between.
    if (core::core_t* core = screen_core(body)) {
      auto holder = pre_shared::make_pre_shared<general::unsell_t>(*core, kRequestAfterglow);
      holder->held.push_back(std::move(motion_request));
    }
    motion_request.reset();
  }
  horizontal_move_t::let_go();
}

run_t::run_t(implement_t* body, unit_id_t unit, cell_t target, double seconds)
    : animated_horizontal_move_t(body, unit, target, -non_negative(seconds), 1.0, kRunMotion) {}

}  // namespace plovik::Interface
