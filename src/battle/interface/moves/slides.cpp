/*
 * Slides figures along straight lines by elapsed time, taking the start point on the first frame
 * because the figure is not at hand in the constructors. Each frame computes the position afresh
 * from fixed end points, so rounding does not build up, and the last frame sets the end point
 * exactly. One command covers a single leg, with optional smoke and a final turn; the other goes
 * out, holds and returns.
 */
#include "battle/interface/moves/slides.h"

#include <cmath>

#include "battle/interface/actor/actor.h"
#include "core/layer3d/scene_services.h"
#include "data/records.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::Interface {

namespace {

// NaN in x marks a start point not yet taken; the frame methods test for it.
D3DXVECTOR3 unset_world_point() { return {std::nanf(""), std::nanf(""), std::nanf("")}; }

// The smoke trail's puff: large at the start, small near the end.
void trail_puff(const D3DXVECTOR3& point, double p) {
  const auto& spawn = core::layer3d::services().spawn_smoke_puff;
  // The square root shrinks the puff fastest at first: 6 at p = 0, 3.5 at p = 0.25, near 1 at the
  // end.
  if (spawn) spawn(point, static_cast<float>(6.0 - 5.0 * std::sqrt(p)));
}

}  // namespace

move2_t::move2_t(implement_t* body, unit_id_t unit, cell_t target, int32_t end_direction, bool smoke,
                 double duration)
    : framed_actor_command_t(body, unit),
      start_point(unset_world_point()),
      target_point(stratum::world_of_point(target, 0.0f)),
      duration(non_negative(duration)),
      smoke(smoke),
      end_direction(end_direction) {}

void move2_t::frame(actor_t& figure, double dt) {
  if (std::isnan(start_point.x)) {
    start_point = figure.ground_position();
    target_point = filled_from(target_point, start_point);
  }
  elapsed += dt;
  // A zero duration fails this test on the first frame, so the division below is never by zero.
  if (elapsed < duration) {
    const double p = elapsed / duration;
    const D3DXVECTOR3 point = between(start_point, target_point, p);
    figure.set_base_position(point);
    if (smoke) {
      smoke_timer += dt;
      // The timer starts at a full interval, so the first frame with time in it puffs. A frame
      // emits at most one puff and carries the surplus over.
      if (smoke_timer > kPuffInterval) {
        smoke_timer -= kPuffInterval;
        trail_puff(point, p);
      }
    }
    return;
  }
  figure.set_base_position(target_point);
  face_end_direction(figure);
  end();
}

void move2_t::face_end_direction(actor_t& figure) const {
  const float angle = stratum::dir_angle(stratum::dir_offset(end_direction));
  // Outside the eight directions there is no angle: the facing stays.
  if (std::isnan(angle)) return;
  // Recorded even when the checks below keep the puppet's holder from turning.
  figure.facing_read_back = angle;
  const data::actor_record_t record = figure.record();
  const bool random_facing = record && record.has_flag(data::actor_flag::kRandomFacing);
  if (random_facing || figure.is_held_by_hug() || !figure.puppet || !figure.puppet->body->holder) return;
  figure.puppet->body->holder->facing = figure.facing + angle;
}

recipro_t::recipro_t(implement_t* body, unit_id_t unit, cell_t home, float_point_t turn, double out_time,
                     double hold_time, double back_time)
    : framed_actor_command_t(body, unit),
      start_point(unset_world_point()),
      out_time(non_negative(out_time)),
      home_point(stratum::world_of_point(home, 0.0f)) {
  // Reads the member, not the parameter of the same name, which may be NaN. Times of 0.2, 0.5 and
  // 0.3 give a hold end of 0.7 and an end of 1.0.
  hold_end = this->out_time + non_negative(hold_time);
  end_time = hold_end + non_negative(back_time);
  turn_point = filled_from(stratum::world_of_float_point(turn, 0.0f), home_point);
}

void recipro_t::frame(actor_t& figure, double dt) {
  if (std::isnan(start_point.x)) {
    start_point = figure.ground_position();
    home_point = filled_from(home_point, start_point);
    // Must follow the line above: a turn coordinate still unset takes the home value, which may
    // itself have just come from the start point.
    turn_point = filled_from(turn_point, home_point);
  }
  elapsed += dt;
  // Phases are chosen by elapsed time alone, so a long frame can pass over one entirely.
  if (elapsed < out_time) {
    phase = 1;
    figure.set_base_position(between(start_point, turn_point, elapsed / out_time));
  } else if (elapsed < hold_end) {
    // Placed only on entering the hold; later hold frames leave the position alone.
    if (phase != 2) figure.set_base_position(turn_point);
    phase = 2;
  } else if (elapsed < end_time) {
    phase = 3;
    const double back_time = end_time - hold_end;
    figure.set_base_position(between(turn_point, home_point, (elapsed - hold_end) / back_time));
  } else {
    if (phase != 4) figure.set_base_position(home_point);
    phase = 4;
    end();
  }
}

}  // namespace plovik::Interface
