#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "effect/catalogue/explosion/explosion.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/wind_shots/wind_shots.h"
#include "effect/factory/effect_bounds.h"
#include "effect/lightning/effect_beam.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/kind_table.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/emit_rate.h"
#include "framework/sound/play_sound_effect.h"

namespace byako_local {

namespace draw = efEffect::smoke_random;

constexpr byako_colours_t kGreen{0xC828A028u, 0x7828DC28u, 0xA050A050u, 0xC864FA14u,
                                 0x64FA14u,   0x145014u,   0x6464FA14u};
// clang-format off
const kind_table_t<byako_colours_t, 7> kColours(std::array<byako_colours_t, 7>{{
    {0xC8B42828u, 0x78FF3C28u, 0xA0B45050u, 0xC8C86432u, 0xC86432u, 0xC83232u, 0x64C86432u},
    kGreen,
    kGreen,
    {0xC88C8C28u, 0x78C8C828u, 0xA08C8C50u, 0xC8969632u, 0x969632u, 0x502814u, 0x64969632u},
    {0xC87828B4u, 0x78B43CFFu, 0xA07850B4u, 0xC8C86496u, 0xC86496u, 0x28143Cu, 0x64C86496u},
    kGreen,
    {0xC82828C8u, 0x783C3CFFu, 0xA05050C8u, 0xC86464C8u, 0x6464C8u, 0x3232C8u, 0x646464C8u},
}}, kGreen);
// clang-format on

constexpr double kSparkInterval = 1.0 / 45.0;

// A time from battle data: not negative, not beyond the start limit, 0 for
// one that is no number.
double Bounded(double t) { return std::max(0.0, BoundEffectValue(t, effect_bound_t::kStartTime)); }

}  // namespace byako_local

const byako_colours_t& ByakoColours(int32_t type) { return byako_local::kColours[type]; }

namespace efEffect {

CByako::CByako(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t t, double travel, float s)
    : CTrailOwner(16),
      travel_time(byako_local::Bounded(travel)),
      head_position(from),
      start(from),
      target(to),
      size(s),
      type(t) {
  Register(kRegisterFreeSlot);
}

bool CByako::MakeBeam() {
  const byako_colours_t& colours = ByakoColours(type);
  return AddHomingTrail({colours.beam, colours.head, point_lifetime, 0.7f * size, false}, head_position,
                        head_sprite_);
}

void CByako::Arrive() {
  arrived = 1;
  head_position = target;
  // The head fades out over the beam's point lifetime.
  if (head_sprite_) FadeTrailHead(*head_sprite_, elapsed, point_lifetime);
}

void CByako::DropSpark() const {
  namespace draw = byako_local::draw;
  const uint32_t rgb = ByakoColours(type).spark & 0x00FFFFFFu;
  const double lifetime = 0.4 + 0.2 * draw::T();
  const float half = (1.0f + 2.0f * draw::R()) * size;
  const uint32_t colour = (100u + draw::W() % 60u) << 24 | rgb;
  const float radius = 3.0f * draw::R() * size;
  const float phi = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 at = head_position + D3DXVECTOR3(radius * std::cos(phi), 0.0f, radius * std::sin(phi));
  a_billboard(lifetime, ItemParams(at, half, half, colour), 5).texture("ball_02").move_to(EaseSquare, [&] {
    return at - D3DXVECTOR3(0.0f, (8.0f + 4.0f * draw::R()) * size, 0.0f);
  });
}

bool CByako::Update(double step) {
  if (trail_count == 0) {
    if (!MakeBeam()) return true;
  } else {
    AdvanceTrails(step);
  }
  if (!arrived) {
    // A travel time that is no positive number arrives at once.
    const double w = travel_time > 0.0 ? elapsed / travel_time : 1.0;
    if (w < 1.0)
      head_position = start + static_cast<float>(w) * (target - start);
    else
      Arrive();
  }
  if (trails[0]) trails[0]->AddPoint(head_position);
  if (CountTicks(byako_local::kSparkInterval, elapsed, step) != 0) DropSpark();
  if (!arrived) return true;
  // The beam and the fading head go on without the effect.
  ReleaseTrails();
  head_sprite_ = nullptr;
  return false;
}

bool CByako::Draw() { return DrawTrails(); }

}  // namespace efEffect

void SpawnTypedExplosion(const D3DXVECTOR3& p, int32_t type, float s, double start_delay) {
  const double delay = byako_local::Bounded(start_delay);
  const float at[3] = {p.x, p.y, p.z};
  const uint32_t ring = ByakoColours(type).ring;
  for (double d : {delay, delay + 0.08})
    if (CPrimitive* item = SpawnMovingPrimitive("circle_11", at, 3.0f * s, ring, nullptr, 0.4))
      item->elapsed = -d;
  if (CPrimitive* item = SpawnMovingPrimitive("circle_04", at, 6.0f * s, 0x64FFFFFFu, nullptr, 0.4))
    item->elapsed = -delay;
  if (auto* blast = new (std::nothrow) efEffect::CExplosion(at, s, 1, 1.0f, static_cast<uint32_t>(type)))
    blast->elapsed = -delay;
}

void SpawnFireExplosion(const D3DXVECTOR3& p, float s) { SpawnTypedExplosion(p, 1, s, 0.0); }

void SpawnByakoStrike(const D3DXVECTOR3& p, const D3DXVECTOR3& t, float s, int32_t type, double travel) {
  const byako_colours_t& colours = ByakoColours(type);
  // The single-precision constant just below 13.5.
  const float reach = std::nextafter(13.5f, 0.0f);
  for (int i = 0; i < 3; ++i) {
    SpawnHit2Primitives2(p, colours.streak, 0.1f, reach, 1.0f, 0.07 * i);
    SpawnShineBall(p, colours.flash_start, 18.75f, colours.flash_end, 0.2, 0.07 * i);
  }
  for (int i = 0; i < 2; ++i) new (std::nothrow) efEffect::CByako(p, t, type, travel, 1.2f);
  for (const char* name : {"ef044", "ef082", "ef933"}) PlaySoundEffect(name, 100, 0);
  SpawnTypedExplosion(t, type, s, travel);
}
