// Fire projectiles: shots that fly forward or in an arc (and may set ground
// flames where they land), balls that fall along a straight line to the
// ground or spiral out around their start, and breaths that pour smoke
// along a line. The flying ones share one shape, CFireProjectile: an unseen
// head quad carries the projectile along its path, a "smoke" afterimage
// trail follows the same path and fire smoke is dropped at the head every
// 0.025 s. The projectiles are made unregistered (the factory hands them to
// their requester); the breaths register themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/base/effect.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/projectile_head.h"
#include "effect/tween/tween_types.h"
#include "platform/d3dx9/d3dx9math.h"

class CBillboard;
struct EffectRequest;

// A "smoke" puff in pass 5 with lifetime L (none when L is not a positive
// number): one draw unused, then the half-size (0.4 … 0.6) × s, a spread of
// up to 5 s in a random heading, a brake and a rise; it grows to 2.4 times
// its size, envelope (0.2, 0.6), depth test on. The drift, when given, is
// added over the lifetime as a whole.
CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, uint32_t colour, float size, const D3DXVECTOR3* drift,
                           double lifetime);
// The same puff in the given pass, without drift, spreading up to 2 s.
CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, uint32_t colour, float size, int32_t pass,
                             double lifetime);

// The path a fire projectile's head and trail share: the position channel's
// callback (linear easing) and its operands.
struct fire_path_t {
  TweenFunc func;
  D3DXVECTOR3 a;
  D3DXVECTOR3 b{0.0f, 0.0f, 0.0f};
};

// Launches a fire projectile from `start`: its head quad (pass 5, no
// texture, lifetime T, half-size (s, s), the head colour, on the path),
// held by the caller, and its "smoke" afterimage trail in the trail colour
// on the same path, handed to pass 5 (shrinking to nothing, envelope
// (0.1, 1), an afterimage each 0.033 s living 0.3 s, no depth test).
// `head_overtime` is the head's overtime bits (the trail has none). The
// head, or null when it could not be made (then no trail is made either).
CBillboard* LaunchFireHead(double lifetime, const D3DXVECTOR3& start, float size, uint32_t head_colour,
                           uint32_t trail_colour, const fire_path_t& path, uint32_t head_overtime = 0);

// For each tick of 0.025 s the step passed: a fire-smoke puff at every
// quad in `at` (nulls skipped) in the colour, of size s × (0.7 … 0.8),
// without drift, living 0.4 s; the depth test is cleared on each when
// `depth` is false.
void DropFireSmoke(double elapsed, double step, const CBillboard* const* at, size_t count, uint32_t colour,
                   float size, bool depth);

// "ef064" then "ef063", at full volume: the sound of a fire projectile
// leaving.
void PlayFireLaunch();

namespace efEffect {

// The shape of the fire projectiles: made unregistered in pass 5 with the
// start time as its elapsed time. Its update advances the head quad and
// ends when the head ends (at once without a head); while it flies it drops
// fire smoke at the head each 0.025 s with the depth test cleared. Its
// bounds are the head's, shrunk. Other fire projectiles (the special fire's
// balls) share it.
class CFireProjectile : public CHeadQuadEffect {
 protected:
  CFireProjectile(double start_time, double flight_time, const D3DXVECTOR3& start, const D3DXVECTOR3& end,
                  float size, uint32_t colour);

  bool Fly(double step) override;
};

// A ball that falls from (Px, Py, Pz − 1) along (dx, dy) at 20 units per
// second until it meets the ground plane y = 0. A path that does not reach
// the ground going forward (a flight time that is not a positive number,
// straight up and down paths included) ends at the first update.
// (Not the fireball of the fireball family, efEffect::CFireball.)
class CFireBall : public CFireProjectile {
 public:
  CFireBall(const D3DXVECTOR3& p, uint32_t colour, float dx, float dy, double start_time, float size);
};

// The ball of CFireBall thrown at θ = −π u, mirrored to π − θ for a
// negative facing value.
class CFireBreath2 : public CFireBall {
 public:
  CFireBreath2(const D3DXVECTOR3& p, uint32_t colour, float u, double start_time, float facing, float size);
};

// A ball that spirals outward around P in the vertical x-y plane for 3 s:
// one full turn from the angle 2π p (counter-clockwise for p ≥ 0), its
// distance growing from 0 to 5 s.
class CRotateFireBall : public CFireProjectile {
 public:
  static constexpr uint32_t kColour = 0xC8C85032u;
  CRotateFireBall(const D3DXVECTOR3& p, float phase, double start_time, float size);
};

// A shot flying for D s (1 when 0) at V units per second (20 when 0) from
// (Px, Py, Pz − 1) towards +x for facing +1, −x for −1; with an arc height
// it lands on the ground through a midpoint raised by the height, and its
// head keeps falling past D while above the ground. With the flames flag
// it holds two ground flames at the landing point that start burning 0.1 s
// before it lands, and it ends when they have.
class CFireShoot : public CFireProjectile {
 public:
  static constexpr uint32_t kHeadColour = 0xC8C85032u;
  static constexpr uint32_t kFlameColour = 0xC8643296u;
  static constexpr int32_t kFlameCount = 3;
  static constexpr double kFlameLead = 0.1;

  CFireShoot(const D3DXVECTOR3& p, uint32_t colour, float speed, double flight_time, float arc_height,
             bool flames, double start_time, float facing, float size);
  ~CFireShoot() override;

  bool Update(double step) override;
  void AddBounds(std::vector<EffectBounds>& bounds) override;

  // Owned; each waits with a negative elapsed time until it starts.
  std::vector<CEffect*> ground_flames;

 private:
  bool FlamesLeft() const { return !ground_flames.empty(); }
};

// A stream of breath smoke (pass 3) along the line from start to end, its
// emission point moving at 100 units per second: per 0.01 s a puff growing
// from 0.2 to 1 times the size along the way. Registered in pass 16; ends
// when the point reaches the end (at once for a line of no length).
class CFireBreath : public CEffect {
 public:
  static constexpr int32_t kSmokePass = 3;

  CFireBreath(const D3DXVECTOR3& start, const D3DXVECTOR3& end, uint32_t colour, float size, double delay);

  bool Update(double step) override;

  double duration;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  uint32_t colour;
  uint8_t smoke_pass_flag = 1;
};

}  // namespace efEffect

// The fire shot of a request: eight puffs fanned out ahead of the request
// position (four angles, each to both sides), then a CFireShoot there at
// the request's speed (parameter 2), facing, size and start time; with the
// arc flag it flies parameter 3 / 10 s through a midpoint raised by
// parameter 3, else parameter 3 s straight. Unregistered.
efEffect::CFireShoot* SpawnFireShoot(const EffectRequest& request, uint32_t colour, bool arc, bool flames);

// The projectiles the factory makes from a request, handed back
// unregistered.
enum class fire_shot_t : uint8_t {
  shoot_red,
  shoot_blue,
  shoot_yellow,
  shoot_purple,
  shoot_purple_flames,
  shoot_purple_flat,
  ball_red,
  ball_blue,
  ball_yellow,
  ball_purple,
  rotate_ball,
  breath2_yellow,
  breath2_purple,
};
CEffect* SpawnFireShotOf(fire_shot_t shot, const EffectRequest& request);

// n = trunc(T / 0.2) breaths (at least 1, at most kMaxBreaths) from start
// to end, 0.2 s apart, then the launch sound.
constexpr int32_t kMaxBreaths = 100;
enum class fire_breath_t : uint8_t { red, blue, yellow, green };
void SpawnFireBreathOf(fire_breath_t breath, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size,
                       float duration);
// Five streams of breaths fanned about the y axis 0.314159274 rad apart,
// centred on the line from start to end, in the colour of kind K.
void SpawnFireBreathFan(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, int32_t kind,
                        float duration);
