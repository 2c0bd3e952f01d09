#include "battle/interface/hug/hug.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen_math.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "data/records.h"
#include "puppet/body/implement.h"
#include "puppet/holder/holder.h"

namespace plovik::Interface {

namespace {

constexpr float kPi = 3.14159265f;
// Seconds of one jump on or off, and the jump's height at mid-way.
constexpr double kJumpTime = 0.3;
constexpr float kJumpHeight = 3.0f;
// Instant hugs start past the jump.
constexpr double kInstantTimer = 10.0;
// The hugger keeps this far outside the target's half-width.
constexpr float kClearance = 1.5f;
// Rise from the front (yaw 0) to the back (|yaw| = pi) of the target, and the
// depth pull toward the camera side.
constexpr float kLowRise = 0.05f;
constexpr float kRiseSpan = 1.95f;
constexpr float kDepthPull = 0.75f;
constexpr float kFrontLimit = 1.7453293f;  // 100 degrees
// The lean a released figure gets back.
constexpr float kStandingLean = 0.01f;

// The base bias of the figure's "btActor" record; NaN without a record,
// which leaves the body's own.
float record_base_bias(const actor_t& actor) {
  const data::actor_record_t record = actor.record();
  return record ? record.base_bias() : std::numeric_limits<float>::quiet_NaN();
}

core::has_3d_t::implement_t* scene_of(core::core_t* core) {
  return core ? dynamic_cast<core::has_3d_t::implement_t*>(core->layer3d) : nullptr;
}

D3DXVECTOR3 jump_point(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float f, float lift) {
  return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f + kJumpHeight * lift,
          from.z + (to.z - from.z) * f};
}

// A new hug of `hugger` onto `target`, remembered by both: releasing either
// unit lets go. A target that performs a hug of its own keeps that one.
void start_hug(actor_t& hugger, actor_t& target, bool instant) {
  implement_t* screen = hugger.screen;
  const std::shared_ptr<actor_t::hug_t> made =
      make_object<actor_t::hug_t>(screen ? screen->core : nullptr, target, hugger, instant);
  hugger.hug = made;
  if (!target.is_held_by_hug()) target.hug = made;
}

}  // namespace

std::array<float, 4> fit_parabola(const std::array<D3DXVECTOR2, 3>& points) {
  float d = 0.0f;
  while (points[0].x + d == 0.0f || points[1].x + d == 0.0f) d += 1.0f;
  double u[3], y[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = static_cast<double>(points[i].x) + d;
    y[i] = points[i].y;
  }
  // Cramer's rule on rows (u^2, u, 1 | y).
  auto det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double system[3][3] = {{u[0] * u[0], u[0], 1}, {u[1] * u[1], u[1], 1}, {u[2] * u[2], u[2], 1}};
  const double whole = det(system);
  if (whole == 0.0 || !std::isfinite(whole)) return {0, 0, 0, 0};
  std::array<float, 4> result{0, 0, 0, d};
  for (int column = 0; column < 3; ++column) {
    double replaced[3][3];
    for (int row = 0; row < 3; ++row)
      for (int k = 0; k < 3; ++k) replaced[row][k] = k == column ? y[row] : system[row][k];
    result[column] = static_cast<float>(det(replaced) / whole);
  }
  return result;
}

actor_t::hug_t::hug_t(const std::shared_ptr<hug_t>& self, core::core_t* core, actor_t& target,
                      actor_t& hugger, bool instant)
    : enable_pre_shared_from_this(self),
      target(&target),
      hugger(&hugger),
      target_link(target.weak_from_this()),
      hugger_link(hugger.weak_from_this()),
      hugger_puppet(hugger.puppet),
      timer(instant ? kInstantTimer : 0.0) {
  const std::array<float, 4> fitted =
      fit_parabola({D3DXVECTOR2(0, 0), D3DXVECTOR2(0.5f, 1), D3DXVECTOR2(1, 0)});
  for (int i = 0; i < 4; ++i) arc[i] = fitted[i];
  if (hugger.puppet) {
    hold_motion = hugger.puppet->anime_part(puppet::name_t("NONE"), 0, true);
    const D3DXVECTOR3& at = hugger.puppet->body->position;
    start = D3DXVECTOR3(at.x, 0, at.z);
  }
  target.motion_parts.clear();

  // Placed before any figure is posed; the core's list owns it.
  render::node_t::priority = std::numeric_limits<float>::max();
  if (!core) return;
  if (core->advancers) core->advancers->add(std::shared_ptr<advancer::node_t>(self, this));
  if (core::has_3d_t::implement_t* scene = scene_of(core))
    scene->renders.add(std::shared_ptr<render::node_t>(self, this));
  core->adopt(std::shared_ptr<suicider::node_t>(self, this));
}

actor_t::hug_t::~hug_t() = default;

float actor_t::hug_t::arc_at(float f) const {
  const float u = f + arc[3];
  return arc[0] * u * u + arc[1] * u + arc[2];
}

void actor_t::hug_t::prerender(const graphic::device_snapshot_t&) {
  const std::shared_ptr<actor_t> mover = hugger_link.lock();
  if (!mover) return;
  const std::shared_ptr<puppet::puppet_t> figure = hugger_puppet.lock();

  if (phase == 2) {
    // The way back to its own place needs only the hugger.
    if (timer >= kJumpTime) {
      phase = 3;
      return;
    }
    if (!figure) return;
    const float f = static_cast<float>(timer / kJumpTime);
    figure->body->position = jump_point(start, mover->figure_position(), f, arc_at(f));
    return;
  }
  if (phase > 1) return;
  const std::shared_ptr<actor_t> held = target_link.lock();
  if (!held) return;

  // The side of the target the hugger came from, seen from the camera's
  // axis: 0 in front, +-pi behind.
  const D3DXVECTOR3 t = held->ground_position();
  const D3DXVECTOR3 s = mover->ground_position();
  const float angle = std::atan2(s.z - t.z, s.x - t.x);
  const float yaw = static_cast<float>(puppet::wrap_radians(kPi / 2 - angle + kPi)) - kPi;
  const float r = std::fabs(held->centre_offset.x) + kClearance;
  D3DXVECTOR3 goal = held->centre_offset + D3DXVECTOR3(r * sin_f(yaw), 0, r * cos_f(yaw)) + t;
  goal.y += std::fabs(yaw) / kPi * kRiseSpan + kLowRise;
  goal.z += std::fabs(yaw) < kFrontLimit ? kDepthPull : -kDepthPull;

  D3DXVECTOR3 at = goal;
  if (phase == 0) {
    if (timer < kJumpTime) {
      const float f = static_cast<float>(timer / kJumpTime);
      at = jump_point(start, goal, f, arc_at(f));
    } else {
      phase = 1;
    }
  }
  if (!figure) return;
  figure->body->set_scale_alpha(0.0f, 0.0f);
  figure->body->position = at;
  if (figure->body->holder) figure->body->holder->facing = yaw + kPi;
}

void actor_t::hug_t::render(const render::pass_t&) {}

void actor_t::hug_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  timer += state.step;
  // A hugger that is gone has nothing left to hold or to put back.
  if (hugger_link.expired()) phase = 3;
  if (phase == 3) finish();
}

void actor_t::hug_t::finish() {
  const std::shared_ptr<puppet::puppet_t> figure = hugger_puppet.lock();
  const std::shared_ptr<actor_t> mover = hugger_link.lock();
  if (figure && mover) {
    puppet::implement_t& body = *figure->body;
    body.position = mover->figure_position();
    if (body.holder) body.holder->facing = mover->facing_read_back;
    body.lean = kStandingLean;
    body.set_scale_alpha(record_base_bias(*mover), 1.0f);
  }
  hugger_puppet.reset();
  hold_motion.reset();
  hugger_link.reset();
  suicide();
}

void actor_t::hug_t::end_gently() {
  if (phase > 1) return;
  phase = 2;
  timer = 0.0;
  if (const std::shared_ptr<puppet::puppet_t> figure = hugger_puppet.lock()) start = figure->body->position;
  hold_motion.reset();
}

void actor_t::hug_t::end_at_once() {
  hugger_puppet.reset();
  hold_motion.reset();
  phase = 3;
  suicide();
}

void actor_t::begin_hug(actor_t& new_target, bool instant) {
  std::shared_ptr<hug_t> running = hug.lock();
  // Still on its way or holding on: the same request changes nothing.
  if (running && running->target == &new_target && running->phase <= 1) return;
  if (running) {
    if (running->hugger == this)
      running->end_at_once();
    else
      running->end_gently();
  }
  start_hug(*this, new_target, instant);
}

void actor_t::end_hug() {
  if (const std::shared_ptr<hug_t> running = hug.lock()) running->end_gently();
}

void actor_t::restart_hug(actor_t& new_target) {
  if (const std::shared_ptr<hug_t> running = hug.lock()) running->end_at_once();
  start_hug(*this, new_target, true);
}

bool actor_t::is_held_by_hug() const {
  const std::shared_ptr<hug_t> running = hug.lock();
  return running && running->hugger == this;
}

}  // namespace plovik::Interface
