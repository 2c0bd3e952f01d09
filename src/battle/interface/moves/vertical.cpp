/*
 * Runs three commands that act on a figure frame by frame. The vertical move and the toss add up
 * time, turn it into a height, place the figure there, hand the same height to height_hook and end
 * once the duration is reached. The hiscale command has no clock: it reads whatever height the
 * figure has and ends when its watched object is gone.
 */
#include "battle/interface/moves/vertical.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "plib/saturate.h"

namespace plovik::Interface {

namespace {

// The share of a timed move done after `elapsed`: all of it for a move of no
// time.
double share_done(double elapsed, double duration) {
  return duration > 0 ? std::min(elapsed / duration, 1.0) : 1.0;
}

void own_scale_to(actor_t& figure, float value) {
  if (value == figure.own_scale) return;
  figure.own_scale = value;
  figure.update_scale();
}

}  // namespace

void vertical_move_t::frame(actor_t& figure, double dt) {
  elapsed += dt;
  const double e = std::pow(share_done(elapsed, duration), exponent);
  // With from 0, to 60 and exponent 2, half the time gives e = 0.25 and a height of 15. The share
  // stops at 1, so a long last frame still lands on `to` before the command ends.
  const float height = from == to ? from : saturate_float(from + static_cast<double>(to - from) * e);
  figure.set_base_position(at_height(figure, height));
  height_hook(figure, height);
  if (elapsed >= duration) end();
}

toss_t::toss_t(implement_t* body, unit_id_t unit, float height, double duration, double span)
    : framed_actor_command_t(body, unit),
      duration(given_or(duration, 0.0)),
      span(given_or(span, 0.0)),
      arc(make_arc(given_or(height, 0.0))) {}

void toss_t::frame(actor_t& figure, double dt) {
  elapsed += dt;
  const double s = span * share_done(elapsed, duration) + arc.origin;
  const float height = saturate_float(arc.at(s));
  figure.set_base_position(at_height(figure, height));
  height_hook(figure, height);
  if (elapsed >= duration) end();
}

hiscale_t::hiscale_t(implement_t* body, unit_id_t unit, std::weak_ptr<void> watched, float reference_height,
                     float scale)
    : framed_actor_command_t(body, unit),
      watched(std::move(watched)),
      reference_root(reference_height > 0 ? std::sqrt(reference_height) : 0.0f),
      scale(std::isnan(scale) ? 1.0f : scale) {}

void hiscale_t::frame(actor_t& figure, double) {
  if (watched.expired()) {
    own_scale_to(figure, 1.0f);
    end();
    return;
  }
  // Under the ground the figure keeps its size.
  const float height = std::max(figure.ground_position().y, 0.0f);
  // A root of 0 marks a missing reference height and must not be divided by. The ratio has no
  // upper cap: reference 25, scale 2 and height 100 give r = 2 and an own scale of 3.
  const float r = reference_root == 0.0f ? 1.0f : std::sqrt(height) / reference_root;
  own_scale_to(figure, scale == 1.0f ? 1.0f : 1.0f + (scale - 1.0f) * r);
}

}  // namespace plovik::Interface
