/*
 * Composes the skill strike and its hit bursts from billboards, rings, streaks and a repeating
 * line. The strike spawns its streaks and circles and then calls the burst, which adds a ring, a
 * sphere of sparks and a CKaspenSkill1 emitter. That emitter lays one stretched billboard per tick
 * through SpawnStrikeLine. Delayed copies are made immediately with a negative elapsed time, so
 * nothing has to come back later to create them.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace skill_line_local {

constexpr uint32_t kFlashColour = 0xA06464C8u;
constexpr uint32_t kRingColour = 0xC8C86432u;
constexpr uint32_t kGlowColour = 0x64C86496u;

// Two "hit1" flashes 0.05 s apart swelling to `size`.
void HitFlashes(const D3DXVECTOR3& p, float size) {
  for (int j = 0; j < 2; ++j)
    a_billboard(0.2, ItemParams(p, 0.0f, 0.0f, kFlashColour), 5)
        .texture("hit1")
        .size_to(EaseSqrt, size)
        .envelope(0.0f, 0.7f)
        .delay(0.05 * j)
        .depth(false);
}

// Three "circle_30" glows 0.05 s apart, then 16 flat streaks.
void GlowRingsAndStreaks(const D3DXVECTOR3& p, float s, uint32_t streak_colour, float streak_size) {
  const float at[3] = {p.x, p.y, p.z};
  // Creation may yield null, so the time is set only on a glow that exists. The three start at 0,
  // -0.05 and -0.1.
  for (int j = 0; j < 3; ++j)
    if (CBillboard* glow = SpawnBillboard("circle_30", at, 1.5f * s, kGlowColour, 5, 0.3))
      glow->elapsed = -0.05 * j;
  SpawnHit2Primitives1(16, 1.0f, 1.2f, 0.0, p, streak_colour, streak_size);
}

}  // namespace skill_line_local

namespace efEffect {

// The emitter ticks every 0.04 s with an infinite duration, so the count limit is what ends it.
// Without that limit it would go on laying lines.
CKaspenSkill1::CKaspenSkill1(float w, const D3DXVECTOR3& p, uint32_t c, float r)
    : CTickEmitter(16, 0.04, HUGE_VAL), position(p), width(w), colour(c), rotation(r) {
  count_limit = kLines;
  Register(kRegisterFreeSlot);
}

// Neither the tick nor the step is used: successive lines are identical and differ only in when
// they appear.
void CKaspenSkill1::Emit(unsigned, double) {
  rotate_hits::SpawnStrikeLine(position, 0.0f, 3.0f, colour, rotation, width);
}

}  // namespace efEffect

void rotate_hits::SpawnStrikeLine(const D3DXVECTOR3& position, float w0, float h0, uint32_t colour,
                                  float rotation, float length) {
  BillboardParams params = ItemParams(position, w0, h0, colour);
  // The rotation has to be in the parameters before the builder takes them. The line then widens
  // to `length` while its height shrinks to 0, so it thins out as it stretches.
  params.rotation = rotation;
  a_billboard(0.2, params, 5)
      .texture("ball_03")
      .size_to(EaseLinear, length, 0.0f)
      .envelope(0.1f, 0.7f)
      .depth(false);
}

// Throws 32 sparks outwards from p, each with its own direction, reach, size and delay of up to
// 0.2 s.
void SpawnSphereBurst(const D3DXVECTOR3& p, float s, uint32_t colour) {
  for (int n = 0; n < 32; ++n) {
    const float theta = draw::kTwoPi * draw::R();
    const float phi = draw::kTwoPi * draw::R();
    const D3DXVECTOR3 u(std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta));
    // The square root pushes the sparks outwards: with s = 10 the limit is 8, and a draw of 0.25
    // already reaches 4.
    const float reach = 0.8f * s * std::sqrt(draw::R());
    const float k = 0.15f + 1.05f * draw::R();
    // A spark starts at half its reach and half its size k, and ends at 0.9 of the reach and the
    // full k, which lies between 0.15 and 1.2.
    a_billboard(0.4, ItemParams(p + 0.5f * reach * u, 0.5f * k, 0.5f * k, colour), 5)
        .texture("ball_02")
        .move_to(EaseLinear, p + 0.9f * reach * u)
        .size_to(EaseSqrt, k)
        .envelope(0.1f, 0.7f)
        .delay([] { return 0.2 * (1.0 - draw::R()); })
        .depth(false);
  }
}

void SpawnKaspenSkill1Flash(const D3DXVECTOR3& p) {
  skill_line_local::HitFlashes(p, 12.0f);
  SpawnBall03Ring(p, skill_line_local::kRingColour, 6.0f, 0.0);
  new (std::nothrow) efEffect::CKaspenSkill1(70.0f, p, 0x786464C8u, -0.1f);
}

// The sizes follow s: at s = 6 the flashes and the ring match those of SpawnKaspenSkill1Flash, 12
// and 6. This burst makes no strike line.
void SpawnSkillHitBurst(const D3DXVECTOR3& p, float s) {
  skill_line_local::HitFlashes(p, 2.0f * s);
  SpawnBall03Ring(p, skill_line_local::kRingColour, s, 0.0);
  skill_line_local::GlowRingsAndStreaks(p, s, skill_line_local::kGlowColour, 2.5f * s);
  SpawnSphereBurst(p, s, 0xC8C86496u);
  const float at[3] = {p.x, p.y, p.z};
  for (int j = 0; j < 2; ++j)
    if (CEffectModel* ring = SpawnRingModelEx(at, 0x32C86496u, 5.0f * s, 0x64C86496u, 0.4f, 0.6))
      ring->elapsed = -0.1 * j;
  for (const char* name : {"ef061", "sb006", "sb023"}) PlaySoundEffect(name, 100, 0);
}

// The flag picks the palette and swaps the glows and streaks for a spark hit; ring, sphere and
// line come either way. The result is null if the emitter cannot be allocated, with the other
// parts already spawned.
efEffect::CKaspenSkill1* SpawnKaspenSkill1Burst(const D3DXVECTOR3& p, bool cool, float s, float w, float rotation) {
  SpawnBall03Ring(p, cool ? 0xC8969632u : skill_line_local::kRingColour, s, 0.0);
  if (cool)
    SpawnSparkHit(p, true, s / 2.0f, kNoStrokeAngle, kNoStrokeAngle, 3.0f, s, true, 4, 0.0);
  else
    skill_line_local::GlowRingsAndStreaks(p, s, 0xC8C85032u, s);
  SpawnSphereBurst(p, s, cool ? 0xC8969632u : 0xC8C85032u);
  return new (std::nothrow) efEffect::CKaspenSkill1(w, p, cool ? 0x78969632u : 0x78C85032u, rotation);
}

void SpawnKaspenSkill1Strike(const D3DXVECTOR3& p, bool cool, float s) {
  // Exactly 0 stands for the default size of 12. The burst has no such default, so the replacement
  // must come before s is passed on.
  if (s == 0.0f) s = 12.0f;
  EffectRequest streaks;
  streaks.position[0] = p.x;
  streaks.position[1] = p.y;
  streaks.position[2] = p.z;
  streaks.size = s;
  // The streaks play "ef061" and "sb006", the strike's own two sounds.
  SpawnSparkStreaks(streaks);
  const uint32_t colour = cool ? 0xC8969632u : 0xC8C85032u;
  const float at[3] = {p.x, p.y, p.z};
  for (int j = 0; j < 2; ++j)
    if (CBillboard* ring = SpawnBillboard("circle_11", at, 2.0f * s, HalfAlpha(colour), 5, 0.4))
      ring->elapsed = -0.05 * j;
  SpawnBillboard("circle_04", at, 4.0f * s, 0x64FFFFFFu, 5, 0.4);
  // The line is fixed at 80 wide whatever s is. The returned emitter is not needed here.
  SpawnKaspenSkill1Burst(p, cool, s, 80.0f, -0.1f);
}
