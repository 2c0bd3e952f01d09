/*
 * Emits an uppercut as turning rings and rising streaks, each on its own tick interval. The number
 * of streaks made decides when the effect ends, and the rings simply go on until then. Colours
 * pass through NextColour, which may replace a black one with the next entry of a rainbow whose
 * cursors are shared by all uppercuts.
 */
#include "effect/catalogue/uppercut/uppercut.h"

#include <cmath>
#include <new>

#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace efEffect {

// One pair of cursors lasts for the whole program, so a new uppercut carries on where the previous
// one left the rainbow.
uppercut_rainbow_t& UppercutRainbow() {
  static uppercut_rainbow_t cursors;
  return cursors;
}

// A k of zero, infinity or NaN becomes a speed of 1, because the speed multiplies the heights and
// would otherwise flatten or spoil them.
CUpper::CUpper(const D3DXVECTOR3& p, uint32_t c, float k, bool sounds, int32_t item_pass, float s)
    : CEffect(16),
      position(p),
      size(s),
      colour(c),
      speed(k == 0.0f || !std::isfinite(k) ? 1.0f : k),
      pass(item_pass) {
  Register(kRegisterFreeSlot);
  if (sounds) {
    PlaySoundEffect("ef064", 100, 0);
    PlaySoundEffect("ef109", 100, 0);
    PlaySoundEffect("ef802", 100, 0);
  }
}

// Rings and streaks of later ticks start from the new place.
void CUpper::SetPosition(const float* to) { position = D3DXVECTOR3(to[0], to[1], to[2]); }

// The rainbow applies only in pass 5 and only when the colour part is zero; the given alpha is
// kept. In other cases the cursor does not move.
uint32_t CUpper::NextColour(uint32_t& cursor) const {
  if (pass != 5 || (colour & 0x00FFFFFFu) != 0) return colour;
  const uint32_t rgb = kUppercutRainbow[cursor % kUppercutRainbow.size()];
  cursor = (cursor + 1) % kUppercutRainbow.size();
  return WithAlpha(rgb, colour >> 24);
}

bool CUpper::Update(double step) {
  ForEachTick(kRingInterval, elapsed, step, [&](unsigned) {
    EmitRing();
    return true;
  });
  ForEachTick(kStreakInterval, elapsed, step, [&](unsigned) {
    EmitStreak();
    // Stops at the last streak even if more ticks are due in a long step.
    return ++made < kStreaks;
  });
  return made < kStreaks;
}

// A short "effect09" cylinder, wider at the top, whose top row is clear: it
// widens and collapses to nothing in height while it turns and fades.
void CUpper::EmitRing() {
  const uint32_t c = NextColour(UppercutRainbow().ring);
  // The ring gets four fifths of the alpha: 128 becomes 102.
  SpawnCrownBand(
      position, D3DXVECTOR3(0.7f * size, 4.0f * size * speed, 0.7f * size), D3DXVECTOR3(size, 0.0f, size),
      WithAlpha(c, static_cast<uint32_t>(0.8f * static_cast<float>(c >> 24))), pass, kItemLife, EaseLinear);
}

// A "ball_02" streak from a point around the base that flies up and out
// along its own length.
void CUpper::EmitStreak() {
  const float s1 = (0.4f * draw::R() + 0.4f) * size;
  const float r = 0.7f * draw::R() + 0.3f;
  const float theta = draw::kTwoPi * draw::R();
  const uint32_t c = NextColour(UppercutRainbow().streak);
  const float cs = std::cos(theta), sn = std::sin(theta);
  const D3DXVECTOR3 start(position.x + r * size * cs, position.y, position.z + r * size * sn);
  // Filled in by the move_to function below. stand_along has to stay after it in the chain, or it
  // would see a start and end that coincide.
  D3DXVECTOR3 end = start;
  a_primitive(kItemLife, ItemParams(start, 0.6f * s1, 2.0f * s1, c), pass)
      .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
      .texture("ball_02")
      .move_to(EaseLinear,
               [&] {
                 const D3DXVECTOR3 aim(position.x + 1.25f * r * size * cs,
                                       position.y + (0.5f * draw::R() + 1.0f) * size * speed,
                                       position.z + 1.25f * r * size * sn);
                 // Stretches the aim threefold. With size 2, speed 1, r = 1 and a height draw of
                 // 0, the streak goes from radius 2 to 3.5 and climbs 6.
                 end = start + 3.0f * (aim - start);
                 return end;
               })
      .envelope(0.2f, 0.8f)
      .stand_along(start, end);
}

}  // namespace efEffect
