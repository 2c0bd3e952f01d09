/*
 * Runs one lightning pillar and places a group of eight. The constructor makes the standing pieces
 * and sounds with the start delay built in, while Run makes the flashes and rings from the
 * effect's own clock. That clock ignores the delay, so a creator who wants both to start together
 * must also set elapsed to minus the delay, as SpawnOlwynSkill7Ring does.
 */
#include "effect/catalogue/lightning_pillar/lightning_pillar.h"

#include <cmath>
#include <new>

#include "effect/recipes/item_builder.h"
#include "effect/shapes/tick_emitter.h"
#include "framework/sound/play_sound_effect.h"

namespace lightning_pillar_local {

constexpr double kRingInterval = 0.1;
constexpr double kFlashAt = 0.01;

}  // namespace lightning_pillar_local

double PillarStartDelay(double delay) { return std::isfinite(delay) && delay > 0.0 ? delay : 0.0; }

namespace efEffect {

COlwynSkill7::COlwynSkill7(const D3DXVECTOR3& at, uint8_t flag, double delay, float s)
    : CMilestoneEffect(16), position(at), size(FinitePillarSize(s)), colour_flag(flag) {
  Register(kRegisterFreeSlot);
  const double d = PillarStartDelay(delay);
  const pillar_set_t& set = PillarSet(colour_flag);
  // depth_test still has its default of 0 here, so a value set after construction reaches only the
  // rings made in Run.
  const bool depth = depth_test != 0;
  // The picture repeats 20 / s times along the beam; a pillar without a size
  // shows it once.
  const float v_repeat = size != 0.0f ? 20.0f / size : 1.0f;
  SpawnPillarBeam(position, set.beam_texture, piece_lifetime, 0.25f * size, v_repeat, d, depth);
  SpawnPillarGlows(position, set.glow, piece_lifetime, {size, 1.2f * size, 1.44f * size}, d, depth);
  SpawnPillarVolts(position, 0.25f * size, 0.0875f * size, piece_lifetime, d, depth, set.bolt_texture);
  if (d > 0.0) {
    // Brightens during the delay, holds for half a second, fades over the last.
    const double life = d + 1.0;
    // The envelope takes fractions of the whole life: a delay of 1 s gives a life of 2 s and marks
    // at 0.5 and 0.75, so full brightness lasts from 1 s to 1.5 s.
    a_primitive(life, ItemParams(position, size, size, set.marker), 5)
        .texture("ball_02")
        .axis(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
        .envelope(static_cast<float>(d / life), static_cast<float>((d + 0.5) / life))
        .depth(depth);
  }
  for (const char* sound : {"ef909", "ef153", "ef933", "ef931", "ef930b", "ef803"})
    PlaySoundEffect(sound, 100, d);
}

bool COlwynSkill7::Run(double step) {
  const pillar_set_t& set = PillarSet(colour_flag);
  if (reaches(lightning_pillar_local::kFlashAt))
    SpawnGroundFlashes(position, set.flash, 2.0f * size, 4.0f * size, 0.08);
  for (unsigned k = BoundedTicks(lightning_pillar_local::kRingInterval, elapsed, step); k > 0; --k) {
    SpawnPillarRing(position, size, set.ring, depth_test != 0);
    // The ninth ring ends the effect, at about 0.9 s on its clock, even if the step holds more
    // ticks.
    if (++rings_made >= kRings) return false;
  }
  return true;
}

}  // namespace efEffect

void SpawnOlwynSkill7Ring(const D3DXVECTOR3& position, float size) {
  constexpr double kStart = 1.0;
  constexpr float kRadius = 15.0f;
  const auto pillar = [&](const D3DXVECTOR3& at) {
    // The same second goes to the constructor for the pieces and into elapsed for the flashes and
    // rings.
    if (auto* made = new (std::nothrow) efEffect::COlwynSkill7(at, 1, kStart, size)) made->elapsed = -kStart;
  };
  for (int i = 0; i < 7; ++i) {
    const float a = 6.2831855f * static_cast<float>(i) / 7.0f;
    pillar(position + D3DXVECTOR3(kRadius * std::cos(a), 0.0f, kRadius * std::sin(a)));
  }
  pillar(position);
  PlaySoundEffect("ef077", 100, 0.0);
  PlaySoundEffect("ef146b", 100, kStart);
  PlaySoundEffect("ef930b", 100, kStart);
}
