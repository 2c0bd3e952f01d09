/*
 * Surrounds a point with smoke, bubbles, falling streaks and sparkles, together with their sounds.
 * Four emitters spread their items over time: their Emit draws random offsets around the stored
 * position and hands them to the shared helpers or the item builders. The free spawners either
 * create such an emitter, scaling the size and often taking colours from a variant row, or make a
 * whole burst in one call and stagger it with growing delays. CBatBlind joins the two ways by
 * calling SpawnPoisonBurst from its Emit. Emitters are allocated with nothrow, so a spawner that
 * returns one can return null.
 */
#include "effect/catalogue/bat_status/bat_status.h"

#include <cmath>
#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace bat_status_parts {

// The bubble sheet: four cells of 2 × 2 played once over a second, the last
// one held.
constexpr SpriteAnim kBubbleSheet{kSpriteHold, 1.0, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};

// Used as the width of random ranges: 0.3 plus this times R stays just under 0.5.
constexpr float kJustBelowFifth = 0.19999999f;

// A point on a sphere of radius r·s around the axis, raised by `lift`·s and
// squeezed vertically by v; r, then the two angles drawn.
D3DXVECTOR3 SpherePoint(float s, float v, float r, float lift) {
  // a gives the elevation and b the turn around the axis. v squeezes the lift as well as the
  // sphere: with s = 1, v = 0.6, r = 2 and lift = 5 the heights run from 1.8 to 4.2.
  const float a = draw::kTwoPi * draw::R();
  const float b = draw::kTwoPi * draw::R();
  return {s * r * std::cos(a) * std::cos(b), v * s * (r * std::sin(a) + lift), s * r * std::cos(a) * std::sin(b)};
}

// One cloud of the poison smoke falling back toward the axis.
void PoisonCloud(const D3DXVECTOR3& p, float s, float v, uint32_t colour) {
  const D3DXVECTOR3 at = SpherePoint(s, v, 3.0f - 2.0f * draw::R(), 5.0f);
  const float size = (draw::R() + 1.0f) * s;
  // Uses the offset before p is added, so the drift points to the axis through p: at.x = 2 gives
  // -1. The downward part, 3 to 5 times v, does not grow with s.
  const D3DXVECTOR3 drift(-0.5f * at.x, (-2.0f * draw::R() - 3.0f) * v, -0.5f * at.z);
  SpawnSmokeCloud(p + at, colour, size, &drift, 0.0, 1.0);
}

// A rising bubble of the sheet at q, half size h, rising by (u + 1.5)·rise.
void Bubble(const D3DXVECTOR3& q, float h, uint32_t colour, int32_t pass, float rise, double delay) {
  a_sprite(kBubbleSheet, 1.0, ItemParams(q, h, h, colour), pass)
      .texture("bubble_00")
      .move_to(EaseLinear, [&] { return q + D3DXVECTOR3(0.0f, (draw::R() + 1.5f) * rise, 0.0f); })
      .envelope(0.1f, 0.7f)
      .depth(false)
      .delay(delay);
}

// A smoke ring of `size` at p raised by a quarter of it, already 0.4 s on.
void SmokeRing(const D3DXVECTOR3& p, uint32_t colour, float size) {
  auto* ring = new (std::nothrow)
      efEffect::CSmoke(p + D3DXVECTOR3(0.0f, 0.25f * size, 0.0f), 1.0f, size, colour, nullptr, 0.015, 0.0f);
  if (ring) ring->elapsed = 0.4;
}

void PlaySounds(const status_sounds_t& sounds) {
  // Null entries are padding and are skipped.
  for (const char* name : sounds)
    if (name) PlaySoundEffect(name, 100, 0);
}

}  // namespace bat_status_parts

namespace parts = bat_status_parts;

namespace efEffect {

CBatPoison::CBatPoison(const D3DXVECTOR3& at, float s, float v, uint32_t smoke, uint32_t bubble, int32_t pass)
    : CPreloadEmitter(0.04, kDuration, {"smoke_00"}),
      position(at),
      scale(s),
      vertical(v),
      smoke_colour(smoke),
      bubble_colour(bubble),
      bubble_pass(pass) {}

void CBatPoison::Emit(unsigned, double) {
  if (elapsed < kBubblesFrom) {
    parts::PoisonCloud(position, scale, vertical, smoke_colour);
    return;
  }
  // Bubbles start in a wider and lower shell than the smoke: radius 2 to 6 around lift 2.5,
  // against 1 to 3 around lift 5. At scale 1 the half size is 0.3 to 0.5.
  const D3DXVECTOR3 at = parts::SpherePoint(scale, vertical, 6.0f - 4.0f * draw::R(), 2.5f);
  const float h = (parts::kJustBelowFifth * draw::R() + 0.3f) * scale;
  parts::Bubble(position + at, h, bubble_colour, bubble_pass, scale * vertical, 0.0);
}

CBatFailItem::CBatFailItem(const D3DXVECTOR3& at, float s, float v, uint32_t smoke)
    : CTickEmitter(16, 0.02, kDuration), position(at), scale(s), vertical(v), smoke_colour(smoke) {
  Register(kRegisterFreeSlot);
}

bool CBatFailItem::Prepare(double step) {
  // True in the one update whose step carries elapsed across 0.01, so the sounds play once. A
  // first step of 0.016 s already triggers them.
  if (elapsed >= 0.01 && elapsed - step < 0.01)
    for (const char* name : {"ef072", "ef103", "ef098"}) PlaySoundEffect(name, 100, 0);
  return true;
}

void CBatFailItem::Emit(unsigned, double) { parts::PoisonCloud(position, scale, vertical, smoke_colour); }

// The duration of 0 plays no part, because the overriding Update ends the emitter by count_limit
// alone.
CBatBlind::CBatBlind(const D3DXVECTOR3& at, float z) : CTickEmitter(16, 0.1, 0.0), position(at), size(z) {
  count_limit = kBursts;
  Register(kRegisterFreeSlot);
}

// With no bubbles requested, a burst is two smoke billboards and four rings.
void CBatBlind::Emit(unsigned, double) { SpawnPoisonBurst(position, colour, size, 0); }

bool CBatBlind::Update(double step) {
  // The first test makes a burst without waiting for a tick. CountTicks is compared with 0 rather
  // than looped over, so a long step still gives one burst.
  if (emitted == 0 || CountTicks(interval, elapsed, step) != 0) {
    Emit(0, step);
    ++emitted;
  }
  return emitted < count_limit;
}

// The infinite duration leaves the end to count_limit: 60 streaks at 0.015 s take about 0.9 s.
CDowner::CDowner(const D3DXVECTOR3& at, uint32_t argb, float h, float z)
    : CTickEmitter(16, 0.015, HUGE_VAL), position(at), height(h), size(z), colour(argb) {
  count_limit = kStreaks;
  Register(kRegisterFreeSlot);
  PlaySoundEffect("ef064", 100, 0);
  PlaySoundEffect("ef098", 100, 0);
}

void CDowner::SetPosition(const float* p) { position = D3DXVECTOR3(p[0], p[1], p[2]); }

void CDowner::Emit(unsigned, double) {
  const float s = (0.4f * draw::R() + 0.4f) * size;
  const float r = 0.7f * draw::R() + 0.3f;
  const float a = draw::kTwoPi * draw::R();
  // Both ends share this direction, so a streak leans toward the axis as it falls, from r to 0.75
  // r. With height 3 it starts 9 to 10.5 above the position and ends 3 to 4.5 below.
  const float c = std::cos(a), n = std::sin(a);
  const D3DXVECTOR3 start(position.x + r * size * c, position.y + (0.5f * draw::R() + 3.0f) * height,
                          position.z + r * size * n);
  // The move_to callable sets this and the stand_along one reads it, so their order in the chain
  // matters.
  D3DXVECTOR3 end;
  a_primitive(0.8, ItemParams(start, 0.4f * s, 2.0f * s, colour), 2)
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .texture("ball_02")
      .move_to(EaseLinear,
               [&] {
                 end = D3DXVECTOR3(position.x + 0.75f * r * size * c,
                                   position.y - (0.5f * draw::R() + 1.0f) * height, position.z + 0.75f * r * size * n);
                 return end;
               })
      .envelope(0.2f, 0.8f)
      .stand_along(start, [&] { return end; });
}

}  // namespace efEffect

void SpawnBall02Rise(const D3DXVECTOR3& p, uint32_t colour, float size, double delay) {
  // Alpha 0x78 (120) starts at 72, and colour_to then brings it up to the full value.
  const uint32_t start = WithAlpha(colour, static_cast<uint32_t>(static_cast<float>(colour >> 24) * 0.6f));
  for (int i = 0; i < 30; ++i) {
    const float a = draw::kTwoPi * draw::R();
    // A plain R crowds the sparks toward the centre, unlike the square root in SpawnDownerSparkle.
    const float r = draw::R() * size;
    const D3DXVECTOR3 q(p.x + r * std::cos(a), p.y, p.z + r * std::sin(a));
    const float w = (0.2f * draw::R() + 0.2f) * size;
    a_billboard(0.7, ItemParams(q, w, 2.0f * w, start), 5)
        .texture("ball_02")
        .move_to(EaseSquare, [&] { return q + D3DXVECTOR3(0.0f, (0.5f * draw::R() + 2.0f) * 3.0f * size, 0.0f); })
        .size_to(EaseLinear, 3.0f * w, 6.0f * w)
        .colour_to(EaseLinear, colour)
        .envelope(0.1f, 0.7f)
        .depth(true)
        .delay(0.01 * i + delay);
  }
}

void SpawnPoisonBurst(const D3DXVECTOR3& p, uint32_t colour, float size, int n) {
  const float s3 = size / 3.0f;
  for (int i = 0; i < n; ++i) {
    // The root spreads the bubbles evenly over the disc while the delay makes them appear from the
    // centre outward: with n = 60, bubble 15 has f = 0.5 and appears after 0.3 s. When n is 0 the
    // loop is skipped, so nothing divides by it.
    const float f = std::sqrt(static_cast<float>(i) / static_cast<float>(n));
    const float a = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 offset(s3 * 4.0f * f * std::cos(a), s3 * 2.5f * draw::R(), s3 * 4.0f * f * std::sin(a));
    const float h = (0.099999994f * draw::R() + 0.15f) * s3;
    parts::Bubble(p + offset, h, colour, 5, size / 6.0f, 0.02 * i);
  }
  if (CBillboard* b = SpawnSmokeBillboard(p + D3DXVECTOR3(0.0f, 0.25f * size, 0.0f), colour, size, nullptr))
    b->elapsed = 0.0;
  const float r = 0.7f - parts::kJustBelowFifth * draw::R();
  const float a = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 side(r * size * std::cos(a), 0.25f * size, r * size * std::sin(a));
  if (CBillboard* b = SpawnSmokeBillboard(p + side, colour, (0.5f + parts::kJustBelowFifth * draw::R()) * size, nullptr))
    b->elapsed = 0.0;
  // The raise inside SmokeRing depends on ring size, so the smaller rings also sit lower.
  for (float k : {0.6f, 0.8f, 1.0f, 1.0f}) parts::SmokeRing(p, colour, k * size);
}

// Indexed by poison_t, so the rows must keep the order of its enumerators; the other variant
// tables follow the same rule.
const variant_table_t<poison_row_t, 2> kPoisonRows{{{
    {"SpawnBatPoison", 0xA032C832u, 0x7832C832u, {"ef072", "ef807z", nullptr, nullptr}},
    {"SpawnBatPoison2", 0xA0C86496u, 0x78C86496u, {"ef072", "ef098", nullptr, nullptr}},
}}};

efEffect::CBatPoison* SpawnBatPoison(poison_t variant, const D3DXVECTOR3& p, float size) {
  const poison_row_t& row = kPoisonRows[variant];
  auto* poison = new (std::nothrow) efEffect::CBatPoison(p, size / 3.0f, 0.6f, row.smoke, row.bubble, 5);
  // Runs even when the allocation failed, so the sounds do not depend on the emitter.
  parts::PlaySounds(row.sounds);
  return poison;
}

const variant_table_t<poison_burst_row_t, 2> kPoisonBurstRows{{{
    {"SpawnAreaPoison", 0xA032C832u, {"ef072", "ef807z", "ef098", "ef077b"}},
    {"SpawnAreaSleep", 0xA0C86496u, {"ef072", "ef098", "ef077b", nullptr}},
}}};

void SpawnBatPoisonBurst(poison_burst_t variant, const D3DXVECTOR3& p, float size) {
  const poison_burst_row_t& row = kPoisonBurstRows[variant];
  SpawnPoisonBurst(p, row.colour, size, 60);
  parts::PlaySounds(row.sounds);
}

const variant_table_t<fail_item_row_t, 2> kFailItemRows{{{
    {"SpawnBatFailItem", 0xA0C86432u},
    {"SpawnBatFailItem2", 0xA0B4B4B4u},
}}};

efEffect::CBatFailItem* SpawnBatFailItem(fail_item_t variant, const D3DXVECTOR3& p, float size) {
  return new (std::nothrow) efEffect::CBatFailItem(p, size / 3.0f, 0.8f, kFailItemRows[variant].smoke);
}

const variant_table_t<downer_row_t, 2> kDownerRows{{{
    {"SpawnDowner", 0xC8C83232u},
    {"SpawnDowner3", 0xC8C86432u},
}}};

efEffect::CDowner* SpawnDowner(uint32_t colour, const D3DXVECTOR3& p, float size) {
  // The height stays 3 at any size, and the added 1 keeps some spread when size is 0.
  return new (std::nothrow) efEffect::CDowner(p, colour, 3.0f, size + 1.0f);
}

void SpawnBatPoisonRise(const D3DXVECTOR3& p, float size) {
  SpawnBatPoison(poison_t::green, p, size);
  SpawnBall02Rise(p, 0x7832C832u, 0.6f * size, 0.0);
  PlaySoundEffect("ef098", 100, 0);
}

void SpawnBatPoisonLarge(const D3DXVECTOR3& p, float size) {
  // Enlarges sizes below 5 and reduces those above: 1 gives 2.6, 5 stays 5 and 10 gives 8.
  const float s = 0.6f * size + 2.0f;
  SpawnBatPoisonRise(p, s);
  parts::SmokeRing(p, 0xA032C832u, s);
  PlaySoundEffect("ef098", 100, 0);
}

efEffect::CBatBlind* SpawnBatBlind(const D3DXVECTOR3& p, float size) {
  auto* blind = new (std::nothrow) efEffect::CBatBlind(p, size);
  for (const char* name : {"ef072", "ef103", "ef098", "ef077b"}) PlaySoundEffect(name, 100, 0);
  return blind;
}

void SpawnDownerSparkle(const D3DXVECTOR3& p, float size) {
  for (int i = 0; i < 40; ++i) {
    const float r = std::sqrt(draw::R()) * 1.3f * size;
    const float a = draw::kTwoPi * draw::R();
    // Falls from about 1 to 0.32 over the 40 sparkles, with up to 0.2 of jitter either way. At i =
    // 20 and size 1 it is 0.45 to 0.85, which puts the height between about 1.4 and 3.4.
    const float drop = 1.0f - 0.7f * static_cast<float>(i) / 40.0f + (0.4f * draw::R() - 0.2f);
    const float height = drop * (0.79999995f * draw::R() + 3.2f) * size;
    const float w = (0.15f * draw::R() + 0.15f) * size;
    BillboardParams params = ItemParams(D3DXVECTOR3(p.x + r * std::cos(a), p.y + height, p.z + r * std::sin(a)), w, w,
                                        0xB46464C8u);
    params.rotation = draw::kQuarterPi;
    a_billboard(0.3, params, 5).texture("cross_01").envelope(0.4f, 0.6f).depth(false).delay(0.02 * i);
  }
  SpawnDowner(0xC86464C8u, p, size);
}
