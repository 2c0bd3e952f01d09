// The drain trios and the offset drains as rows of one series recipe, the
// rising motes and the dark vortex.
#include <cmath>
#include <initializer_list>
#include <new>
#include <utility>

#include "effect/catalogue/drains/drain.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace drain_spawners_local {

using efEffect::drain_colours_t;

// Drains made 0.1 s apart, each with "ef048" at its start, then the
// closing sounds at the series' delay.
struct drain_series_t {
  int count;
  // Only steers the constructor's own choice of colours, which spawn_series then replaces with the
  // row's.
  bool blue;
  drain_colours_t colours;
  // Scales the drain's clock, not the head's velocity: at 2.0 the steering is pure homing after
  // 0.5 s instead of 1 s.
  double speed;
  const char* closing[2];  // a null place plays nothing
};

constexpr double kApart = 0.1;

constexpr drain_series_t kTrioBlue{3, true, efEffect::kDrainBlue, 1.0, {"ef104", nullptr}};
constexpr drain_series_t kTrioPurple{3, false, efEffect::kDrainPurple, 1.0, {"ef104", nullptr}};
constexpr drain_series_t kTrioBlueDelayed{3, true, efEffect::kDrainBlue, 1.0, {"ef098", "ef103"}};
constexpr drain_series_t kTrioPurpleDelayed{3, false, efEffect::kDrainPurple, 1.0, {"ef098", "ef103"}};
// Made blue, then given its own colours.
constexpr drain_series_t kTrioGreenDelayed{3, true, efEffect::kDrainGreen, 1.0, {"ef098", "ef103"}};
constexpr drain_series_t kFromOffset{6, false, efEffect::kDrainPurple, 2.0, {"ef098", "ef103"}};

// A trio's drains are 0.3 times the size they are asked for.
constexpr float kTrioScale = 0.3f;

// Makes the drains one by one, each with its own start time and sound. The target and scale are
// shared, but each drain draws its own launch direction, so the streaks part before they meet
// again.
void spawn_series(const drain_series_t& series, const D3DXVECTOR3& start, const D3DXVECTOR3& target, float scale,
                  double delay) {
  // A delay that is no number starts at once rather than never.
  if (!std::isfinite(delay)) delay = 0.0;
  for (int i = 0; i < series.count; ++i) {
    // With a delay of 0.5 the three drains of a trio start at 0.5, 0.6 and 0.7 s.
    const double at = kApart * i + delay;
    // The constructor registers the drain, so no pointer is kept here. If memory runs out, that
    // drain is skipped but its sound still plays.
    if (auto* drain = new (std::nothrow) efEffect::CDrain(start, target, series.blue, series.speed, scale)) {
      // Must be set before the first update, which is when the ribbon and its head take their
      // colours from here.
      drain->colours = series.colours;
      // A negative elapsed time is the wait: the drain's clock has to climb to zero before it
      // starts.
      drain->elapsed = -at;
    }
    PlaySoundEffect("ef048", 100, at);
  }
  for (const char* name : series.closing)
    if (name) PlaySoundEffect(name, 100, delay);
}

}  // namespace drain_spawners_local

void SpawnDrainTrioBlue(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float scale) {
  namespace local = drain_spawners_local;
  local::spawn_series(local::kTrioBlue, p, q, local::kTrioScale * scale, 0.0);
}

void SpawnDrainTrioPurple(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float scale) {
  namespace local = drain_spawners_local;
  local::spawn_series(local::kTrioPurple, p, q, local::kTrioScale * scale, 0.0);
}

void SpawnDrainTrioBlueDelayed(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float scale, double delay) {
  namespace local = drain_spawners_local;
  local::spawn_series(local::kTrioBlueDelayed, p, q, local::kTrioScale * scale, delay);
}

void SpawnDrainTrioPurpleDelayed(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float scale, double delay) {
  namespace local = drain_spawners_local;
  local::spawn_series(local::kTrioPurpleDelayed, p, q, local::kTrioScale * scale, delay);
}

void SpawnDrainTrioGreenDelayed(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float scale, double delay) {
  namespace local = drain_spawners_local;
  local::spawn_series(local::kTrioGreenDelayed, p, q, local::kTrioScale * scale, delay);
}

// Parameter 2 is measured along the facing, so with a value of 5 and a facing x of -1 the drains
// start at x - 5. The z stays that of the target.
void SpawnDrainFromOffset(const EffectRequest& request) {
  const D3DXVECTOR3 target(request.position);
  const D3DXVECTOR3 start(target.x + request.parameter2.real() * request.facing[0],
                          target.y + request.parameter3.real(), target.z);
  drain_spawners_local::spawn_series(drain_spawners_local::kFromOffset, start, target, 0.15f * request.size, 0.0);
}

void SpawnDrainParticles(const D3DXVECTOR3& p, uint32_t colour, float size, int32_t pass) {
  // The alpha is squared before it is scaled, which dims faint colours more than strong ones: 200
  // gives 40000 / 255, floored to 156, then 93.6, cut to 93.
  const double a = static_cast<double>(colour >> 24);
  const auto alpha = static_cast<uint32_t>(std::floor(a * a / 255.0) * 0.6);
  const uint32_t argb = WithAlpha(colour, alpha);
  for (int i = 0; i < 120; ++i) {
    const float theta = draw::kTwoPi * draw::R();
    // The square root spreads the motes evenly over the disc's area; a plain random radius would
    // crowd them at the centre.
    const float radius = std::sqrt(draw::R()) * size;
    const D3DXVECTOR3 start = p + D3DXVECTOR3(radius * std::cos(theta), 0.0f, radius * std::sin(theta));
    // For draws from 0 to 1 a mote is 0.2 to 0.4 of the size across and twice that in height. It
    // climbs 1 to 1.25 times the size, and the last one sets off at 1.19 s.
    const float j = (0.2f * draw::R() + 0.2f) * size;
    a_billboard(1.0, ItemParams(start, j, 2 * j, argb), pass)
        .texture("ball_02")
        .move_to(EaseLinear, [&] { return start + D3DXVECTOR3(0.0f, (1 + 0.25f * draw::R()) * size, 0.0f); })
        .envelope(0.1f, 0.7f)
        .depth(true)
        .delay(0.01 * i);
  }
  PlaySoundEffect("ef077b", 100, 0);
}

// Lays each purple layer in pass 5 over the same shape in black in pass 2, for the motes and the
// rings alike. Seven rounds of two growth ranges in two colours ask for 28 rings.
void SpawnDarkVortex(const D3DXVECTOR3& p, float size) {
  SpawnDrainParticles(p, 0xC8643296u, size, 5);
  SpawnDrainParticles(p, 0xC8000000u, size, 2);
  struct swirl_t {
    uint32_t colour;
    int32_t pass;
  };
  constexpr swirl_t kSwirls[2] = {{0x50643296u, 5}, {0x50000000u, 2}};
  for (int i = 0; i < 7; ++i) {
    const double t = 0.1 * i;
    // Lifetime and size are drawn once a round, so its four rings stay matched. For draws from 0
    // to 1, s runs from 1.28 to 1.92 times the size.
    const double lifetime = 0.7 + 0.2 * draw::T();
    const float s = (0.8f + 0.4f * draw::R()) * 1.6f * size;
    // Each pair grows from the first share of s to the second.
    for (const auto& [from, to] : {std::pair{0.4f, 1.0f}, std::pair{0.2f, 0.7f}})
      for (const swirl_t& swirl : kSwirls)
        if (CPrimitive* ring = SpawnWindPrimitive(p, swirl.colour, from * s, to * s, swirl.pass, lifetime))
          ring->elapsed = -t;
  }
  PlaySoundEffect("ef212", 100, 0);
  PlaySoundEffect("ef213", 100, 0);
}
