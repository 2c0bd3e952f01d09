#include "effect/catalogue/status/battle_status.h"

#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

namespace {

// The bubble sheet: four cells of 2 × 2 played once over a second, the last
// one held.
constexpr SpriteAnim kBubbleSheet{kSpriteHold, 1.0, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};

}  // namespace

CBatStatus::CBatStatus(const D3DXVECTOR3& at, uint32_t smoke, uint32_t bubble, int32_t pass)
    : CPreloadEmitter(0.04, kDuration, {"smoke_00"}),
      position(at),
      smoke_colour(smoke),
      bubble_colour(bubble),
      bubble_pass(pass) {
  PlaySoundEffect("ef072", 100, 0);
  PlaySoundEffect("ef098", 100, 0);
}

void CBatStatus::Emit(unsigned, double) {
  if (elapsed < kBubblesFrom) {
    const float d = 3.0f - 2.0f * draw::R();
    const D3DXVECTOR3 u = RandomDirection();
    const D3DXVECTOR3 fall(-0.5f * d * u.x, -(3.0f + 2.0f * draw::R()), -0.5f * d * u.z);
    const float scale = 1.0f + draw::R();
    SpawnSmokeCloud(position + d * u + D3DXVECTOR3(0.0f, 5.0f, 0.0f), smoke_colour, scale, &fall, 0.0, 1.0);
    return;
  }
  const float d = 6.0f - 4.0f * draw::R();
  const D3DXVECTOR3 u = RandomDirection();
  const float b = 0.3f + 0.2f * draw::R();
  const D3DXVECTOR3 q = position + d * u + D3DXVECTOR3(0.0f, 2.5f, 0.0f);
  a_sprite(kBubbleSheet, 1.0, ItemParams(q, b, b, bubble_colour), bubble_pass)
      .texture("bubble_00")
      .move_to(EaseLinear, [&] { return q + D3DXVECTOR3(0.0f, 1.5f + draw::R(), 0.0f); })
      .envelope(0.1f, 0.7f)
      .depth(false);
}

CMagicSquare::CMagicSquare(const D3DXVECTOR3& at, uint32_t argb, float rate, double time, float half_size)
    : CResident<CTickEmitter>(16, 0.1, time), duration(time), size(half_size), turn_rate(rate) {
  position = at;
  colour = argb;
  visible = 0;  // stopped until a holder shows it
  Register(kRegisterFreeSlot);
}

bool CMagicSquare::Prepare(double) {
  // A duration that is no number ends a stopped square as a passed one does.
  return !(hidden() && !(elapsed < duration));
}

void CMagicSquare::Emit(unsigned, double) {
  const float rho = static_cast<float>(elapsed) * turn_rate;
  BillboardParams ring = ItemParams(position + D3DXVECTOR3(0.0f, 0.3f, 0.0f), size, size, colour);
  ring.rotation = rho;
  a_primitive(0.5, ring, 5)
      .texture("s_ring0")
      .rotate_to(EaseLinear, rho + 0.2f * turn_rate)
      .envelope(0.1f, 0.7f)
      .depth(true);
}

}  // namespace efEffect

namespace {

// A ring of smoke at height h over p growing to radius z, started 0.2 s into
// its 0.6 s so that it puffs only through the last 0.4 s.
void status_smoke(const D3DXVECTOR3& p, float h, float z, uint32_t colour) {
  auto* puffs =
      new (std::nothrow) efEffect::CSmoke(p + D3DXVECTOR3(0.0f, h, 0.0f), h, z, colour, nullptr, 0.012, 0.0f);
  if (puffs) puffs->elapsed = 0.2;
}

}  // namespace

efEffect::CBatStatus* SpawnBattleStatus(const D3DXVECTOR3& p, uint32_t smoke, float height, float size,
                                        uint32_t bubble, int32_t pass) {
  if (height > 0) status_smoke(p, height, size, smoke);
  return new (std::nothrow) efEffect::CBatStatus(p, smoke, bubble, pass);
}

const variant_table_t<status_colours_t, 7> kStatusColours{{{
    {"SpawnStatusGreen", 0xA032C832u, 0x7832C832u, 5},
    {"SpawnStatusPink", 0xA0C86496u, 0x78C86496u, 5},
    {"SpawnStatusOrange", 0xA0C86432u, 0x78C86432u, 5},
    {"SpawnStatusWhite", 0x78FFFFFFu, 0x5AFFFFFFu, 5},
    {"SpawnStatusRed", 0xA0C83232u, 0x78C83232u, 5},
    {"SpawnStatusBlack", 0x78000000u, 0xF0000000u, 2},
    {"SpawnStatusOlive", 0xA0969632u, 0x78969632u, 5},
}}};

efEffect::CBatStatus* SpawnStatus(status_colour_t colour, const D3DXVECTOR3& p, float z) {
  const status_colours_t& row = kStatusColours[colour];
  return SpawnBattleStatus(p, row.smoke, z / 3.0f, z, row.bubble, row.bubble_pass);
}

void SpawnStatusAll(const D3DXVECTOR3& p, float z) {
  for (status_colour_t c : {status_colour_t::green, status_colour_t::pink, status_colour_t::orange,
                            status_colour_t::white, status_colour_t::red}) {
    const status_colours_t& row = kStatusColours[c];
    SpawnBattleStatus(p, row.smoke, 0.0f, 0.0f, row.bubble, row.bubble_pass);
  }
  const float h = z / 3.0f;
  if (h > 0) status_smoke(p, h, z, 0x78000000u);
}

void SpawnStatusDark(const D3DXVECTOR3& p, float z) {
  SpawnBattleStatus(p, 0x78000000u, z / 3.0f, z, 0x5A000000u, 2);
  SpawnBattleStatus(p, 0x78643296u, z / 3.0f, z, 0x5A643296u, 5);
  for (const char* name : {"ef807z", "ef063", "ef064", "ef098", "ef103"}) PlaySoundEffect(name, 100, 0);
}

void SpawnMagicSquarePair(const D3DXVECTOR3& p, float z) {
  PlaySoundEffect("ef805", 100, 0);
  new (std::nothrow) efEffect::CMagicSquare(p, 0x286464C8u, -1.0f, 1.0, 1.3f * z);
  new (std::nothrow) efEffect::CMagicSquare(p, 0x506464C8u, 1.0f, 1.0, z);
}
