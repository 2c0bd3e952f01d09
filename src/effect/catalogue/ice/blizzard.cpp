/*
 * Runs snowstorms that throw streaks and "ball_02" flakes for as long as they live. On each update
 * CBlizzard turns the time step into a number of ticks and emits a fixed amount per tick, so
 * density does not hang on the frame rate until the cap is met. A storm either registers itself
 * and ends by its lifetime, or stands on a bounds quad and ends with it. The pair and quad
 * spawners make the registered kind, while the request spawner returns the quad kind to its
 * caller.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/ice/ice_effects.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/render/billboard.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace blizzard_local {

constexpr double kEmitInterval = 0.01;
constexpr int kStreaksPerTick = 4;
// The angle the snow blows at, and its mirror.
constexpr float kWindAngle = -1.9198622f;
constexpr float kPi = 3.1415927f;

// The storm sounds, played in this order at volume 100.
constexpr const char* kStormSounds[] = {"ef077b", "ef117c", "ef121"};

void play_storm_sounds() {
  for (const char* name : kStormSounds) PlaySoundEffect(name, 100, 0);
}

// The pair and quad spawners: whether they lay rings and play, whether they
// add the two wide storms.
struct storm_row_t {
  bool rings;
  bool wide;
};
enum class storm_t { pair, pair_bare, quad, quad_bare };
// The rows stand in the order of storm_t; a new kind needs its row at the same place.
constexpr variant_table_t<storm_row_t, 4> kStorms{
    {{{true, false}, {false, false}, {true, true}, {false, true}}}};

void spawn_storms(const D3DXVECTOR3& p, float a, storm_t kind) {
  const storm_row_t& row = kStorms[kind];
  constexpr double kStormLife = 3.0;
  for (int i = 0; i < 2; ++i) {
    // The second storm reaches 1.3 times as far: with a = 1 the spreads are 12 and 15.6, and 16.5
    // and 21.45 for the wide ones.
    const float widen = 1 + 0.3f * static_cast<float>(i);
    // The pointer is dropped because the storm registers itself in its constructor.
    new (std::nothrow) efEffect::CBlizzard(p, true, !row.rings, kStormLife, 0.0, 8 * a, widen * 12 * a);
    if (row.wide)
      new (std::nothrow) efEffect::CBlizzard(p, true, !row.rings, kStormLife, 0.0, 11 * a, widen * 16.5f * a);
  }
  // Sounds follow the loop so that they play once per call, not once per storm.
  if (!row.rings) return;
  play_storm_sounds();
  if (row.wide) PlaySoundEffect("ef075", 100, 0);
}

}  // namespace blizzard_local

namespace efEffect {

CBlizzard::CBlizzard(const D3DXVECTOR3& at, bool register_now, bool no_ring, double life,
                     double start_elapsed, float ring, float reach)
    : CBoundsQuadEffect(register_now ? 16 : 5, start_elapsed),
      lifetime(life),
      position(at),
      ring_size(ring),
      spread(reach) {
  // The two ways of living are chosen here, and Update later tells them apart by whether
  // bounds_quad is set.
  if (register_now) {
    Register(kRegisterPassOrder);
  } else if (CBillboard* quad = MakeBoundsQuad(lifetime, position, 0.0f)) {
    // The quad is made with size 0 and grows to the ring size with the same ease as the ring
    // billboard below.
    quad->size_channel.set(TweenVec2, EaseRoot16);
    quad->size_channel.a[0] = quad->size_channel.a[1] = ring_size;
    bounds_quad.reset(quad);
  }
  if (!no_ring)
    a_billboard(lifetime, ItemParams(position, 0.0f, 0.0f, 0x786464C8u), 5)
        .texture("circle_11")
        .size_to(EaseRoot16, ring_size)
        .envelope(0.0f, 0.8f)
        .depth(false);
}

bool CBlizzard::Update(double step) {
  using namespace blizzard_local;
  const bool quad = static_cast<bool>(bounds_quad);
  // Once the quad has ended, the storm ends too and emits nothing more.
  if (quad && !bounds_quad.advance(step)) return false;
  const D3DXVECTOR3& p = position;
  // The cap limits what one long step can emit. A step of 0.05 s is about 5 ticks, so 20 streaks
  // and 5 flakes.
  const unsigned ticks = std::min(CountTicks(kEmitInterval, elapsed, step), kMaxTicksPerUpdate);

  for (unsigned k = 0; k < kStreaksPerTick * ticks; ++k) {
    const double t = 0.3 + 0.1 * draw::R();
    const float a = (0.2f + 0.2f * draw::R()) * spread;
    const float b = (0.002f + 0.018f * draw::R()) * a;
    // Alpha lies from 160 to 239, so it fits the top byte when shifted.
    const uint32_t alpha = 160 + draw::W() % 80;
    const float u = 2 * draw::R() - 1;
    // Without a quad the storm bulges at mid-height: m is 2 at u = 0, 1.5 at u = 0.5 and 1 at
    // either end. It widens the side offset and lengthens the streak.
    const float m = quad ? 1.0f : 2 - std::fabs(u);
    const bool odd = (k & 1u) != 0;
    const float side = draw::R() * spread * m;
    // Odd streaks start right of the centre and are shifted up, even ones left and down, with
    // angles half a turn apart, so the two halves stream against each other.
    const D3DXVECTOR3 at = odd ? D3DXVECTOR3(p.x + side, p.y + spread * u + 0.3f * spread, p.z)
                               : D3DXVECTOR3(p.x - side, p.y + spread * u - 0.3f * spread, p.z);
    const float angle = odd ? kWindAngle : kPi + kWindAngle;
    const float pivot = 2.7f + 0.5f * draw::R();
    SpawnSparkBalls(at, alpha << 24 | 0xFFFFFFu, m * a, b, angle, pivot, t);
  }

  for (unsigned n = 0; n < ticks; ++n) {
    const double t = 0.6 + 0.2 * draw::R();
    const float s = (0.05f + 0.05f * draw::R()) * spread;
    const uint32_t alpha = 160 + draw::W() % 80;
    const float u = 2 * draw::R() - 1;
    // Without a quad k follows a cosine that peaks at 1.5 for u = 0.4 and falls to about 0.71 at u
    // = -1. It scales both the start offset and the travel, so flakes starting farther out also go
    // farther.
    const float k = quad ? 1.0f : 1 + 0.5f * std::cos((0.5f * u - 0.2f) * kPi);
    const float m = quad ? 1.0f : 1.2f;
    const D3DXVECTOR3 q(p.x + spread * k, p.y + spread * u * m + 0.3f * spread, p.z);
    BillboardParams params = ItemParams(q, 0.5f * s, s, alpha << 24 | 0xFFFFFFu);
    params.rotation = kWindAngle;
    a_billboard(t, params, 5)
        .texture("ball_02")
        .move_to(EaseSineBump,
                 q + 2 * spread * k * D3DXVECTOR3(std::sin(kWindAngle), std::cos(kWindAngle), 0))
        .envelope(0.1f, 0.9f)
        .depth(false);
  }
  // A quad storm has already been checked above, so the lifetime only decides for a registered
  // one.
  return quad || lifetime > elapsed;
}

}  // namespace efEffect

efEffect::CBlizzard* SpawnBlizzard(const EffectRequest& request) {
  blizzard_local::play_storm_sounds();
  const D3DXVECTOR3 at(request.position[0], request.position[1], request.position[2] - 1);
  // The request's one size serves as both ring size and spread. The result is null if the
  // allocation fails, though the sounds have already been started.
  return new (std::nothrow) efEffect::CBlizzard(at, false, false, request.parameter2.real(),
                                                request.start_time, request.size, request.size);
}

void SpawnBlizzardPair(const D3DXVECTOR3& p, float a) {
  blizzard_local::spawn_storms(p, a, blizzard_local::storm_t::pair);
}
void SpawnBlizzardPairBare(const D3DXVECTOR3& p, float a) {
  blizzard_local::spawn_storms(p, a, blizzard_local::storm_t::pair_bare);
}
void SpawnBlizzardQuad(const D3DXVECTOR3& p, float a) {
  blizzard_local::spawn_storms(p, a, blizzard_local::storm_t::quad);
}
void SpawnBlizzardQuadBare(const D3DXVECTOR3& p, float a) {
  blizzard_local::spawn_storms(p, a, blizzard_local::storm_t::quad_bare);
}
