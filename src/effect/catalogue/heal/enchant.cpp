/*
 * Builds the looks of an enchantment out of short-lived billboards and primitives: rising streaks,
 * a flash, and a gathering of rings and particles. SpawnEnchantStreak is the shared piece: the
 * resident effect calls it on each tick, and SpawnEnchantRise calls it twice under a ring of aura
 * particles. Streaks without a colour of their own step through one palette whose position is
 * shared by the whole program. The flash and the gather stand apart and play their own sounds.
 */
#include <array>
#include <cmath>
#include <new>

#include "effect/catalogue/heal/heal.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace enchant_local {

// The colours a streak of no colour of its own takes in turn, program-wide.
constexpr std::array<uint32_t, 7> kCycle{0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                         0x5FBEFFu, 0x3232C8u, 0x643296u};
// Not reset between effects: two colourless enchantments running together take turns from the same
// sequence.
unsigned cycle_index = 0;

// Only the red, green and blue bits decide, so black counts as no colour and the alpha is kept.
// With the index at 0, 0x64000000 becomes 0x64C83232; after the seventh colour the cycle starts
// again.
uint32_t StreakColour(uint32_t colour) {
  if ((colour & 0x00FFFFFFu) != 0) return colour;
  const uint32_t rgb = kCycle[cycle_index];
  cycle_index = (cycle_index + 1) % kCycle.size();
  return (colour & 0xFF000000u) | rgb;
}

// One billboard of a flash: its look and how it grows.
struct flash_row_t {
  const char* texture;
  float start_w, start_h, end_w, end_h;  // × s
  float rotation;
  double lifetime;
  float rise, fall;  // the envelope
  double delay;
};

constexpr float kQuarter = 0.7853982f;
// Row i is paired with colours[i] in SpawnEnchantFlash, so a row added or moved here needs the
// same change there.
constexpr flash_row_t kFlashRows[] = {
    {"cross_01", 0.0f, 0.0f, 1.2f, 1.2f, kQuarter, 1.0, 0.1f, 0.6f, 0.0},
    {"shine_00", 0.0f, 0.0f, 0.3f, 1.0f, kQuarter, 1.0, 0.1f, 0.6f, 0.0},
    {"shine_00", 0.0f, 0.0f, 0.3f, 1.0f, -kQuarter, 1.0, 0.1f, 0.6f, 0.0},
    {"circle_01", 0.2f, 0.2f, 0.3f, 0.3f, 0.0f, 1.0, 0.1f, 0.6f, 0.0},
    {"ring00", 0.8f, 0.8f, 0.9f, 0.9f, 0.0f, 0.9, 0.3f, 0.6f, 0.05},
};

// The gather colour of kinds 1 to 6; any other kind is white.
constexpr std::array<uint32_t, 6> kGatherColours{0x64C85050u, 0x646464C8u, 0x5064FA14u,
                                                 0x64969632u, 0x78643296u, 0x64C86432u};

}  // namespace enchant_local

namespace efEffect {

CEffectEnchant::CEffectEnchant(float s, const D3DXVECTOR3& at, uint32_t argb)
    : CResidentEffect(5), size(s), enchant_colour(argb) {
  position = at;
  endless = true;
  Register(kRegisterFreeSlot);
}

// Always asks to go on, so the effect does not end through its own update. The one size serves as
// both the spread and the width of the streak.
bool CEffectEnchant::Update(double step) {
  ForEachTick(kInterval, elapsed, step, [&](unsigned) {
    SpawnEnchantStreak(position, enchant_colour, size, size);
    return true;
  });
  return true;
}

}  // namespace efEffect

// Rises as a square root until 0.15, holds at 1 until 0.6, then falls in a line to 0 at the end:
// 0.0375 gives 0.5 and 0.8 gives 0.5 again. Zero, negative and NaN input give 0. Expects x no
// greater than 1.
float EaseFlash(double x) {
  if (!(x > 0.0)) return 0.0f;
  if (x < 0.15) return static_cast<float>(std::sqrt(x / 0.15));
  if (x < 0.6) return 1.0f;
  return static_cast<float>(1.0 - (x - 0.6) / 0.4);
}

CPrimitive* SpawnCircle18Primitive(const D3DXVECTOR3& position, uint32_t colour, int32_t pass, double lifetime,
                                   float start_size, float end_size) {
  return a_primitive(lifetime, ItemParams(position, start_size, start_size, colour), pass)
      .texture("circle_18")
      .size_to(EaseLinear, end_size)
      .envelope(0.0f, 0.7f)
      .item();
}

void SpawnEnchantStreak(const D3DXVECTOR3& p, uint32_t colour, float spread, float width) {
  const float k = width * (0.4f + 0.4f * draw::R());
  const float rho = 0.5f + 0.3f * draw::R();
  const float d = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 out(std::cos(d), 0.0f, std::sin(d));
  const D3DXVECTOR3 start(p.x + rho * spread * out.x, p.y + 0.5f * draw::R() * spread, p.z + rho * spread * out.z);
  // Declared outside the chain because move_to's callback fills it and the later then callback
  // reads it; those two calls must stay in this order.
  D3DXVECTOR3 end;
  a_primitive(0.4, ItemParams(start, 0.8f * k, 2.0f * k, enchant_local::StreakColour(colour)), 5)
      .texture("ball_02")
      .move_to(EaseLinear,
               [&] {
                 const D3DXVECTOR3 target(p.x + 1.25f * rho * spread * out.x,
                                          p.y + (1.0f + 0.5f * draw::R()) * spread,
                                          p.z + 1.25f * rho * spread * out.z);
                 // Runs 80% past the target. With p at the origin, spread 1 and rho 0.6, a streak
                 // from height 0.25 to a target at 1.25 ends at 2.05, while its distance from the
                 // centre goes from 0.6 to 0.87.
                 end = target + 0.8f * (target - start);
                 return end;
               })
      .then([&](CPrimitive& item) {
        // For a positive spread this cannot be zero: the start is at most half a spread above p
        // and the target at least a whole one.
        D3DXVECTOR3 axis = end - start;
        D3DXVec3Normalize(&axis, &axis);
        item.set_axis(axis);
        item.align_to_axis = 1;
        item.face_camera = 1;
      })
      .envelope(0.3f, 0.7f);
}

// Both streaks bring their own colour, so the shared cycle does not move. The six particles sit at
// random angles on a circle of radius a and alternate between the two colours.
void SpawnEnchantRise(const D3DXVECTOR3& p, float a, float b) {
  SpawnEnchantStreak(p, 0x64C86432u, a, b);
  SpawnEnchantStreak(p, 0x64969632u, a, b);
  for (int i = 0; i < 6; ++i) {
    const float phi = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 at(p.x + a * std::cos(phi), p.y, p.z + a * std::sin(phi));
    SpawnAuraParticle(at, b / 2.0f, (i % 2) ? 0x3C969632u : 0x5AC86432u, 0u, 5, 1.0);
  }
}

void SpawnEnchantFlash(const D3DXVECTOR3& p, uint32_t colour, float s) {
  const uint32_t alpha = colour >> 24;
  // The ring00 row is white whatever the colour; only its alpha follows, at half. An alpha of 0xFF
  // gives 0x55 for circle_01 and 0x7F for ring00.
  const uint32_t colours[] = {colour, colour, colour, WithAlpha(colour, alpha / 3), WithAlpha(0xFFFFFFu, alpha / 2)};
  for (std::size_t i = 0; i < std::size(enchant_local::kFlashRows); ++i) {
    const enchant_local::flash_row_t& row = enchant_local::kFlashRows[i];
    BillboardParams params = ItemParams(p, row.start_w * s, row.start_h * s, colours[i]);
    params.rotation = row.rotation;
    a_billboard(row.lifetime, params, 5)
        .texture(row.texture)
        .depth(false)
        .envelope(row.rise, row.fall)
        .size_to(EaseFlash, row.end_w * s, row.end_h * s)
        .delay(row.delay);
  }
  PlaySoundEffect("ef906", 100, 0.0);
}

void SpawnEnchantGather(const D3DXVECTOR3& p, int32_t kind) {
  // Kinds count from 1, so kind 1 reads entry 0; the range check keeps other kinds out of the
  // table.
  const uint32_t k = kind >= 1 && kind <= 6 ? enchant_local::kGatherColours[kind - 1] : 0xC8FFFFFFu;
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    for (const float size : {26.6f, 13.3f}) {
      // The three pairs of rings start 0, 0.06 and 0.12 s in. A billboard that could not be made
      // is skipped.
      if (CBillboard* ring = SpawnBillboard("circle_04", at, size, k, 5, 0.4)) ring->elapsed = -0.06 * i;
    }
  }
  // Two concentrates are white and the third takes the kind's colour. The casts keep the
  // float-rounded 0.15 and 0.005, which differ slightly from the double values.
  for (const uint32_t colour : {0x78FFFFFFu, 0x78FFFFFFu, k}) {
    // The concentrate registers itself; the table owns it.
    new (std::nothrow) efEffect::CConcentrate(p, colour, 5, static_cast<double>(0.15f),
                                              static_cast<double>(0.005f), 63.0f, 0.2f);
  }
  PlaySoundEffect("ef906", 88, 0.0);
  PlaySoundEffect("ef802", 100, 0.0);
}
