/*
 * Runs the whirling blow and the flashes and sounds that go with it. The constructor lays
 * everything that appears once, then each update turns its slice of time into ticks that spawn
 * swirls and streaks as items of their own. The variant picks one colour set, which the bands,
 * rings and streaks share. Randomness comes from one shared source, so the order of the draws is
 * part of the result.
 */
#include <algorithm>
#include <new>

#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke.h"
#include "effect/smoke/smoke_random.h"
#include "effect/smoke/smoke_spawners.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/spawn/glow_spawners.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace rotate_blow_parts {

namespace draw = efEffect::smoke_random;

// What the variant colours.
struct blow_colours_t {
  uint32_t band;
  uint32_t ring_inner;
  uint32_t ring_outer;
  uint32_t streak_rgb;
};
constexpr blow_colours_t kRed{0xC8C83232u, 0x64DC4B4Bu, 0x64964B64u, 0xC84146u};
constexpr blow_colours_t kBlue{0xC83232C8u, 0x644B4BDCu, 0x64644B96u, 0x4641C8u};

const blow_colours_t& ColoursOf(uint8_t variant) { return variant == 0 ? kRed : kBlue; }

constexpr float kBandTurn = 0.9424778f;  // 0.3π per second

}  // namespace rotate_blow_parts

namespace efEffect {

CRotateBlow::CRotateBlow(const D3DXVECTOR3& at, uint8_t kind, double length, float s, float r)
    : CEffect(16),
      duration(length),
      position(at),
      size(s),
      ring_size(r),
      colour(rotate_blow_parts::ColoursOf(kind).band),
      variant(kind) {
  // Registration hands the blow to the effect table, so whoever makes it must not delete it.
  Register(kRegisterFreeSlot);
  SpawnBands();
  const rotate_blow_parts::blow_colours_t& c = rotate_blow_parts::ColoursOf(variant);
  const float ground[3] = {at.x, at.y + 0.1f, at.z};
  SpawnRingModel(ground, c.ring_inner, 8.0f * s, c.ring_outer, 0.3f, 0.5);
  // A second, identical pair of arguments with its clock set back 0.05 s, so this ring trails the
  // first. The model may be null, hence the test.
  if (CEffectModel* late = SpawnRingModel(ground, c.ring_inner, 8.0f * s, c.ring_outer, 0.3f, 0.5))
    late->elapsed = -0.05;
  // The smoke registers itself; it starts 0.2 s into its emission.
  if (auto* smoke = new (std::nothrow)
          CSmoke(at + D3DXVECTOR3(0.0f, 0.8f * s, 0.0f), 1.0f, 4.0f * s, 0x50DCDCDCu, nullptr, 0.012, 0.0f))
    smoke->elapsed = 0.2;
}

void CRotateBlow::SpawnBands() const {
  rotate_hits::SpawnTurningBands(position, ring_size, 1.2f, colour, rotate_blow_parts::kBandTurn, EaseLinear);
}

// The swirl's height follows the time of its tick, not of the update, so a long step still spreads
// its swirls up the column. With duration 0.9 and ring size 3, a tick at 0.45 s has share 0.5 and
// sits 2 * 3 * 0.5 + 1 = 4 above the position.
void CRotateBlow::SpawnSwirl(unsigned tick, double step) const {
  namespace draw = rotate_blow_parts::draw;
  // A blow without a positive duration has its swirls at the top.
  const double share = duration > 0.0 ? (kSwirlInterval * tick + elapsed - step) / duration : 1.0;
  // Ticks outside the duration are held at the bottom or top of the climb.
  const float f = static_cast<float>(std::clamp(share, 0.0, 1.0));
  // The draws are taken in separate statements to fix their order; merging them into the call's
  // arguments would leave that order to the compiler.
  const float rotation = draw::kTwoPi * draw::R();
  const uint32_t argb = WithAlpha(0xFFFFFFu, 100 + draw::W() % 50);
  const double lifetime = 0.35 + 0.15 * draw::R();
  const float end_size = (0.8f + 0.9f * draw::R()) * ring_size;
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  rotate_hits::SpawnWindSwirl(rotation, argb, &up, lifetime,
                              position + D3DXVECTOR3(0.0f, 2.0f * ring_size * f + 1.0f, 0.0f), 1.0f, end_size);
}

void CRotateBlow::SpawnStreak() const {
  namespace draw = rotate_blow_parts::draw;
  const float r = draw::R();
  // One draw sets both bend and length, so the more a streak bends the shorter it is. A draw of
  // 0.5 gives q = 0.25, a length factor of 0.9 and a bend of 0.157; a draw of 1 gives 0.6 and
  // 0.628 (0.2π). Squaring favours the straighter streaks.
  const float q = r * r;
  const float length = (1.0f - 0.4f * q) * (1.6f + draw::R()) * 1.6f * 0.7f * size;
  // The width is a share of the length, 0.2 % for a draw of 0 and 2 % for a draw of 1, so streaks
  // keep slim at every size.
  const float width = (0.002f + 0.018f * draw::R()) * length;
  const uint32_t argb = WithAlpha(rotate_blow_parts::ColoursOf(variant).streak_rgb, 160 + draw::W() % 80);
  const float bend = (draw::W() & 1u) ? -0.6283185f * q : 0.6283185f * q;
  const float pivot = 2.7f + 0.5f * draw::R();
  const double lifetime = 0.3 + 0.05 * draw::R();
  SpawnSparkBalls(position, argb, length, width, bend, pivot, lifetime);
}

bool CRotateBlow::Update(double step) {
  ForEachTick(kSwirlInterval, elapsed, step, [&](unsigned tick) {
    SpawnSwirl(tick, step);
    return true;
  });
  // Tests the time at the start of the step, so the update that crosses the half still spawns all
  // its streaks. With duration 0.9, an update from 0.44 to 0.46 s passes.
  if (duration * 0.5 > elapsed - step) {
    ForEachTick(kStreakInterval, elapsed, step, [&](unsigned) {
      SpawnStreak();
      return true;
    });
  }
  // A blow of 0.9 s ends at 0.6 s. The test comes last, so the ending update still spawns its
  // items.
  return elapsed < duration - kTail;
}

}  // namespace efEffect

void SpawnBlowFlashes(const D3DXVECTOR3& at, uint32_t colour, float size, const float* axis,
                      uint32_t wide_colour) {
  const float p[3] = {at.x, at.y, at.z};
  SpawnMovingPrimitive("circle_11", p, size, colour, axis, 0.4);
  if (CPrimitive* late = SpawnMovingPrimitive("circle_11", p, size, colour, axis, 0.4)) late->elapsed = -0.08;
  SpawnMovingPrimitive("circle_04", p, 2.0f * size, wide_colour, axis, 0.4);
}

void PlayWhirlSounds() {
  for (const char* name : {"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"}) PlaySoundEffect(name, 100, 0);
  PlaySoundEffect("ef810", 100, 0.3);
}

void SpawnRotateBlow(const D3DXVECTOR3& position, float s) {
  // The second circle grows to 7.5 s, twice the size passed here.
  SpawnBlowFlashes(position, 0x646464C8u, 3.75f * s, nullptr);
  // The blow registers itself; the table owns it.
  new (std::nothrow) efEffect::CRotateBlow(position, 1, 0.9, s / 3.0f, s);
  PlayWhirlSounds();
}
