/*
 * Runs an upper hit from a plan of proportions and a set of colours. The constructor lays
 * everything that appears at the moment of impact; Update then adds the trail of star bursts and
 * the rays on two separate tick rates until the trail is complete. The derived classes hold no
 * behaviour of their own and only choose the plan and colours. Items are handed over as they are
 * made, so the effect keeps just the values that later ticks need.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace efEffect {

namespace draw = smoke_random;

namespace {

// 36°, the farthest a ray can swing from its base rotation.
constexpr float kFifthPi = 0.62831855f;
constexpr int kFountainParticles = 24;
constexpr double kTrailInterval = 0.05;
constexpr double kRayInterval = 0.01;
constexpr double kRayTime = 0.25;

// The closing null is what stops the constructor's loop, so a new list must end with one too.
constexpr const char* kExSounds[] = {"ef073", "ef060", "ef061", "ef064", "ef933", nullptr};
constexpr const char* kEx2Sounds[] = {"ef073", "ef060", "ef061", "ef803", "ef064", "ef077", nullptr};

// 20° and 140°.
constexpr float kRiseRayAngle = 0.34906584f;
constexpr float kFallRayAngle = 2.4434609f;

constexpr upper_hit_plan_t kRisingPlan{
    .ring_size = 3.0f,
    .smoke = true,
    .smoke_over = 8.0f,
    .smoke_radius = 1.0f,
    .smoke_colour = 0xA0F0F0F0u,
    .fountain_over = 2.0f,
    .unit_over = 4.0f,
    .fountain_side = 0.7f,
    .sigma = 1.0f,
    .trail_side = 0.55f,
    .trail_rise = 1.5f,
    .trail_root = true,
    .burst_base = 0.75f,
    .burst_shrink = 0.4f,
    .ray_length = 0.35f,
    .ray_angle = kRiseRayAngle,
    .sounds = kExSounds,
};
// Differs from the rising plan in having no smoke, a stronger sideways push and lean, a negative
// sigma and a steeper ray angle.
constexpr upper_hit_plan_t kFallingPlan{
    .ring_size = 3.0f,
    .smoke = false,
    .smoke_over = 8.0f,
    .smoke_radius = 1.0f,
    .smoke_colour = 0xA0F0F0F0u,
    .fountain_over = 2.0f,
    .unit_over = 4.0f,
    .fountain_side = 1.0f,
    .sigma = -1.0f,
    .trail_side = 1.5f,
    .trail_rise = 1.5f,
    .trail_root = true,
    .burst_base = 0.75f,
    .burst_shrink = 0.4f,
    .ray_length = 0.35f,
    .ray_angle = kFallRayAngle,
    .sounds = kExSounds,
};
// The zero side factors and ray angle keep this one upright, and without the root its bursts climb
// at an even pace. The smaller divisors and larger factors double the fountain's unit and the
// bursts for the same size.
constexpr upper_hit_plan_t kStraightPlan{
    .ring_size = 10.0f,
    .smoke = true,
    .smoke_over = 3.0f,
    .smoke_radius = 2.0f,
    .smoke_colour = 0xA0C8C8C8u,
    .fountain_over = 1.0f,
    .unit_over = 2.0f,
    .fountain_side = 0.0f,
    .sigma = 1.0f,
    .trail_side = 0.0f,
    .trail_rise = 3.0f,
    .trail_root = false,
    .burst_base = 1.5f,
    .burst_shrink = 0.8f,
    .ray_length = 0.7f,
    .ray_angle = 0.0f,
    .sounds = kEx2Sounds,
};

// The fountain's 24 particles. Draws per particle: distance, angle, lifetime
// (double), size, alpha word; then, when the manager took it, k, α, β, g and
// the rise.
void SpawnFountain(const D3DXVECTOR3& p, float f, float s, const upper_hit_plan_t& plan, uint32_t colour) {
  // The unit h enters the velocity more than once, so doubling the size more than doubles the
  // speed. At size 4 the rising plan gives h = 1 and the straight plan h = 2.
  const float h = s / plan.unit_over;
  const float side = s * f * plan.fountain_side;
  for (int i = 0; i < kFountainParticles; ++i) {
    const float rho = draw::R() * (s / plan.fountain_over);
    const float phi = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 q(p.x + rho * std::cos(phi), p.y, p.z + rho * std::sin(phi));
    const double lifetime = 0.8 + 0.4 * draw::T();
    const float z = h * (0.15f + 0.35f * draw::R());
    // Gives 140 to 254. The colour is joined with a plain OR, so its top byte must be empty or it
    // would mix into this alpha.
    const uint32_t alpha = draw::W() % 115u + 140u;
    a_billboard(lifetime, ItemParams(q, z, z, alpha << 24 | colour), kUpperHitItemPass)
        .texture("ball_02")
        .fly(
            EaseLinear,
            [&] {
              // Each draw has its own statement, which fixes the order in which the random values
              // are used; merging them into one expression would leave that order open.
              const float k = 1.8f - 1.4f * draw::R();
              const float a = draw::kTwoPi * draw::R();
              const float b = draw::kTwoPi * draw::R();
              const float g = (1.0f + draw::R()) * h;
              const float x = (side + k * g * std::cos(a) * std::cos(b)) * h;
              const float y = ((7.0f + 7.0f * draw::R()) * h * plan.sigma + k * std::sin(a)) * h;
              return D3DXVECTOR3(x, y, k * g * std::cos(a) * std::sin(b) * h);
            },
            D3DXVECTOR3(0.0f, -15.0f * h, 0.0f))
        .envelope(0.0f, 0.7f);
  }
}

}  // namespace

CUpperHit::CUpperHit(const D3DXVECTOR3& at, float f, float s, const upper_hit_plan_t& how,
                     const upper_hit_colours_t& set)
    : CEffect(16), position(at), facing(f), size(s), plan(how), colours(set) {
  Register(kRegisterFreeSlot);
  SpawnBillboardRoot4("circle_11", &position.x, plan.ring_size * s, colours.ring, kUpperHitItemPass, 0.7);
  if (plan.smoke) {
    auto* smoke = new (std::nothrow) CSmoke(D3DXVECTOR3(at.x, at.y + s / plan.smoke_over, at.z), 1.0f,
                                            plan.smoke_radius * s, plan.smoke_colour, nullptr, 0.012, 0.0f);
    // Skips the first 0.2 s of the smoke's life, so it is already under way at the impact.
    if (smoke) smoke->elapsed = 0.2;
  }
  SpawnFountain(at, f, s, plan, colours.fountain);
  for (const char* const* name = plan.sounds; *name; ++name) PlaySoundEffect(*name, 100, 0);
}

// The trail parameter of a tick is twice its time: the time before the step
// plus 0.05 s for each tick already laid in this update.
bool CUpperHit::Update(double step) {
  // The elapsed time already includes this step, so this is the time at which the update began.
  const double before = elapsed - step;
  bool trail_done = false;
  ForEachTick(kTrailInterval, elapsed, step, [&](unsigned tick) {
    const double b = 2.0 * (kTrailInterval * tick + before);
    const float bf = static_cast<float>(b);
    // The clamp keeps the square root defined while the time before the step is negative. At b =
    // 0.25 the root gives half the full rise, so the arc climbs fast and then flattens.
    const float rise = plan.trail_root ? std::sqrt(std::max(bf, 0.0f)) : bf;
    const D3DXVECTOR3 at(position.x + size * facing * plan.trail_side * bf,
                         position.y + plan.sigma * plan.trail_rise * size * rise, position.z);
    // Bursts shrink along the trail: with the rising or falling plan from 0.75 s at b = 0 to 0.35
    // s at b = 1.
    const float g = size * (plan.burst_base - plan.burst_shrink * bf);
    new (std::nothrow) CTwinkleBom(at, colours.burst, 1.1f * g, 0.4, g);
    // Tested after the burst is made, so the tick that reaches 1 still leaves its burst before the
    // ticks stop.
    trail_done = b >= 1.0;
    return !trail_done;
  });
  // Compares the start of the update, so a step that crosses 0.25 s still lays its rays.
  if (before < kRayTime) {
    const float c = plan.ray_length * size;
    const float base = plan.ray_angle * facing;
    ForEachTick(kRayInterval, elapsed, step, [&](unsigned) {
      const float d = draw::R();
      // The same d shortens the ray and swings it, so the fan is longest in the middle: d = 0.5
      // gives a factor of 0.9 and 9°, d = 1 gives 0.6 and 36°. Squaring d gathers the rays near
      // the base rotation.
      const float length = (1.0f - 0.4f * d * d) * (1.6f + draw::R()) * 1.6f * c;
      const float width = (0.002f + 0.018f * draw::R()) * length;
      const float swing = kFifthPi * d * d;
      const float rotation = base + ((draw::W() & 1u) ? -swing : swing);
      const float pivot_y = 2.7f + 0.5f * draw::R();
      const double lifetime = 0.4 + 0.1 * draw::T();
      const uint32_t alpha = draw::W() % 80u + 160u;
      SpawnSparkBalls(position, alpha << 24 | colours.ray, length, width, rotation, pivot_y, lifetime);
      return true;
    });
  }
  return !trail_done;
}

CUpperHitEx::CUpperHitEx(float f, float s, const D3DXVECTOR3& at, uint8_t u, uint8_t c)
    : CUpperHit(at, f, s, u ? kRisingPlan : kFallingPlan,
                kUpperHitColours[c ? upper_hit_colour_t::orange : upper_hit_colour_t::violet]),
      rising(u),
      colour_flag(c) {}

// Facing is passed as 0, which removes the sideways terms whatever the plan says. A zero colour
// flag means orange here but violet in CUpperHitEx.
CUpperHitEx2::CUpperHitEx2(float s, const D3DXVECTOR3& at, uint8_t c)
    : CUpperHit(at, 0.0f, s, kStraightPlan,
                kUpperHitColours[c ? upper_hit_colour_t::blue : upper_hit_colour_t::orange]),
      colour_flag(c) {}

}  // namespace efEffect
