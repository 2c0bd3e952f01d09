/*
 * Moves a glowing head from a start point to a target while a ribbon follows it and sparks fall
 * away. The first update that can make the ribbon does so; later ones advance it before the head
 * moves. Steering turns the launch direction into a straight run at the target, and the new
 * position then feeds the ribbon and the sparks. On arrival the ribbon is released to fade by
 * itself and the update returns false.
 */
#include "effect/catalogue/drains/drain.h"

#include <algorithm>
#include <cmath>

#include "effect/lightning/effect_beam.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"

namespace draw = efEffect::smoke_random;

namespace drain_local {

constexpr double kPointInterval = 1.0 / 60.0;
constexpr double kSparkInterval = 1.0 / 45.0;

// The launch direction: a random direction whose y is made |y| + 2 + 2 S, so
// that larger drains leave more steeply upwards.
D3DXVECTOR3 launch_direction(float scale) {
  D3DXVECTOR3 d = RandomDirection();
  d.y = std::fabs(d.y) + 2.0f + 2.0f * scale;
  D3DXVec3Normalize(&d, &d);
  return d;
}

}  // namespace drain_local

namespace efEffect {

CDrain::CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& to, bool is_blue, double clock_speed, float s)
    : CTrailOwner(5),
      position(start),
      target(to),
      launch(drain_local::launch_direction(s)),
      scale(s),
      blue(is_blue ? 1 : 0),
      speed(clock_speed),
      colours(is_blue ? kDrainBlue : kDrainPurple) {
  Register(kRegisterFreeSlot);
}

bool CDrain::MakeTrail() {
  return AddHomingTrail({colours.trail, colours.head, kPointLife, 0.7f * scale, true}, position, head_sprite);
}

// At s = 0.5 this gives half the way to the target plus 0.3 of the launch direction. The result
// sets speed as well as direction: at s = 0 its length is 0.6, so the head starts at 36 units a
// second, not 60.
D3DXVECTOR3 CDrain::Steering(const D3DXVECTOR3& to_target, double s) const {
  const float v = static_cast<float>(std::min(s, 1.0));
  return to_target * v + launch * (1.0f - v) * 0.6f;
}

void CDrain::Arrive(double s) {
  arrived = true;
  position = target;
  if (head_sprite) FadeTrailHead(*head_sprite, s, kPointLife);
}

void CDrain::DropSpark() {
  const double r = draw::T();
  const float half = (2 * draw::R() + 1) * scale;
  const float radius = 3 * draw::R() * scale;
  const float theta = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 at = position + D3DXVECTOR3(radius * std::cos(theta), 0.0f, radius * std::sin(theta));
  a_billboard(0.4 + 0.2 * r, ItemParams(at, half, half, colours.sparks), 5)
      .texture("ball_02")
      .move_to(EaseSquare, [&] { return at - D3DXVECTOR3(0.0f, (4 * draw::R() + 8) * scale, 0.0f); });
}

bool CDrain::Update(double step) {
  const double s = speed * elapsed;
  // A ribbon that could not be made is tried again on the next update, and the head waits where it
  // is.
  if (trail_count == 0) {
    if (!MakeTrail()) return true;
  } else {
    AdvanceTrails(step);
  }
  D3DXVECTOR3 to_target = target - position;
  const float d = D3DXVec3Length(&to_target);
  D3DXVec3Normalize(&to_target, &to_target);
  const double reach = kHeadSpeed * step;
  if (d > reach)
    position += static_cast<float>(reach) * Steering(to_target, s);
  else
    Arrive(s);
  // Tested after the move, so a point due on arrival lies on the target; several ticks in one long
  // step still add one point.
  if (CountTicks(drain_local::kPointInterval, s, step) > 0 && trails[0]) trails[0]->AddPoint(position);
  if (CountTicks(drain_local::kSparkInterval, s, step) > 0) DropSpark();
  if (!arrived) return true;
  ReleaseTrails();
  head_sprite = nullptr;
  return false;
}

bool CDrain::Draw() { return DrawTrails(); }

}  // namespace efEffect
