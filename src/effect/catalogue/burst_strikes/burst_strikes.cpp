/*
 * Builds heavy blows out of short-lived glows, streaks, sparks and sounds. The form wrappers go
 * through SpawnBurstStrikeOf, which looks up a form, bounds the size, adds the strong lead if
 * wanted, runs the common strike and, for quakes, adds a delayed earth burst, turning hit and
 * sounds. CReppa is a separate registered one-shot that shares the flash helpers. Delays on the
 * glows and the turning hit are set by starting their elapsed time below zero.
 */
#include "effect/catalogue/burst_strikes/burst_strikes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <span>

#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/factory/effect_bounds.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace burst_strikes_local {

// Carries no alpha; each use ORs its own into the top byte, as 0x78000000 gives 0x78C85032.
constexpr uint32_t kStrikeColour = 0xC85032u;
constexpr float kFormSize = 7.0f;  // of a request of size 0, and of every quake's burst
constexpr double kQuakeDelay = 0.2;

// Swelling glows of one texture at P, one per delay.
void Flashes(const char* texture, const D3DXVECTOR3& p, float size, uint32_t colour, double lifetime,
             std::initializer_list<double> delays) {
  // An elapsed time of -0.08 makes a glow wait 0.08 s before its life begins. A glow that could
  // not be made is skipped and the others still follow.
  for (double d : delays)
    if (CBillboard* flash = SpawnBillboard(texture, &p.x, size, colour, 5, lifetime)) flash->elapsed = -d;
}

void Play(std::span<const char* const> sounds, double delay) {
  for (const char* sound : sounds) PlaySoundEffect(sound, 100, delay);
}

// What the strong flag changes in a strike.
struct strength_t {
  int waves_per_step;  // "circle_30" glows per 0.05 s step
  uint32_t wave_colour;
  int sprays;  // of 32 sparks
  // At size 7 the lengths are 52.5 and 70.
  float streak_length;  // by the size
  uint32_t streak_alpha;
  int streaks_per_wave;
};
// Indexed by the strong flag: plain first, strong second.
constexpr strength_t kStrengths[2] = {
    {1, 0x64C86496u, 1, 7.5f, 0x78u, 1},
    {2, 0x4BC86496u, 2, 10.0f, 0x5Au, 2},
};

// A form: whether it opens with the strong lead and strikes strong, whether
// its streaks stand upright, and for the quakes the earth burst diamond's
// size and the sounds after the quake delay.
struct form_t {
  bool strong;
  uint8_t vertical;
  int diamond;  // 0: no quake
  std::span<const char* const> quake_sounds;
};
// The plain quake plays the first four and the strong one all six, so the order decides which
// sounds are shared.
constexpr const char* kQuakeSounds[] = {"ef060", "ef061", "ef073", "ef810", "ef803", "ef806"};
// Rows must keep the order of burst_strike_t, whose value is the index.
constexpr form_t kForms[] = {
    {false, 0, 0, {}},
    {true, 0, 0, {}},
    {true, 1, 0, {}},
    {false, 0, 3, std::span<const char* const>(kQuakeSounds, 4)},
    {true, 0, 4, std::span<const char* const>(kQuakeSounds, 6)},
};

// The strong forms' lead: wide flashes, white gathering streaks and two
// rings of upright streaks.
void StrongLead(const D3DXVECTOR3& p, float s) {
  Flashes("circle_04", p, 3.8f * s, 0x50FF6446u, 0.4, {0.0, 0.08});
  new (std::nothrow) efEffect::CConcentrate(p, 0x78FFFFFFu, 5, 0.15, 0.005, 9.0f * s, 0.2f);
  SpawnHit2Primitives3(16, 0.7f, 0.8f, 0.0, p, 0xF0502814u, 1.5f * s);
  SpawnHit2Primitives3(16, 0.7f, 0.8f, 0.0, p, 0xF0502814u, 2.1f * s);
}

}  // namespace burst_strikes_local

namespace efEffect {

// The bounded delay is also held at 0 or more before it is negated, so the elapsed time never
// starts past zero; a delay of 3 starts it at -3.
CReppa::CReppa(const D3DXVECTOR3& p, float s, double delay)
    : COneShot(16, -std::max(0.0, BoundEffectValue(delay, effect_bound_t::kStartTime))),
      position(p),
      size(BoundEffectFloat(s, effect_bound_t::kSize)) {
  Register(kRegisterFreeSlot);
}

// Everything is made in this one call, so the step is not used.
void CReppa::Fire(double) {
  using namespace burst_strikes_local;
  const D3DXVECTOR3& p = position;
  const float s = size;
  SpawnBurstFlashRings(p, s);
  for (const char* sound : {"ef933", "ef044", "ef703", "sb020"}) PlaySoundEffect(sound, 100, 0);
  SpawnBall03Ring(p, 0xC8C86432u, s, 0.0);
  Flashes("circle_30", p, 1.6f * s, 0x64C86496u, 0.3, {0.0, 0.05, 0.1});
  SpawnHit2Primitives1(24, 1.0f, 1.2f, 0.0, p, 0x646464C8u, 1.4f * s);
  SpawnSphereBurst(p, s, 0xC86464C8u);
}

}  // namespace efEffect

void SpawnBurstFlashRings(const D3DXVECTOR3& p, float s) {
  using burst_strikes_local::Flashes;
  Flashes("circle_11", p, 2.2f * s, 0x50644BC8u, 0.4, {0.0, 0.05, 0.1});
  Flashes("circle_04", p, 2.6f * s, 0x50FFFFFFu, 0.4, {0.0, 0.08});
}

void SpawnBurstStrike(const D3DXVECTOR3& p, bool strong, float s, uint8_t vertical) {
  using namespace burst_strikes_local;
  // The flag selects counts, colour and streak length together; the lead and the quake are left to
  // SpawnBurstStrikeOf.
  const strength_t& k = kStrengths[strong ? 1 : 0];
  Flashes("circle_04", p, 5.2f * s, 0x50FFFFFFu, 0.4, {0.0, 0.08});
  new (std::nothrow) efEffect::CConcentrate(p, 0x78000000u | kStrikeColour, 5, 0.15, 0.005, 7.0f * s, 0.2f);
  SpawnBall03Ring(p, 0xC8C86432u, s, 0.0);
  // Steps fall at 0, 0.05 and 0.1 s. Strong puts two glows on each, six in all, at a lower alpha
  // apiece.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < k.waves_per_step; ++i) Flashes("circle_30", p, 1.6f * s, k.wave_colour, 0.3, {0.05 * j});
  // Each spark draws alike: two sprays of 32 are one of 64.
  for (int i = 0; i < k.sprays; ++i) SpawnSphereBurst(p, s, 0xC8000000u | kStrikeColour);
  const float l = k.streak_length * s;
  for (int m = 0; m < 3; ++m)
    for (int i = 0; i < k.streaks_per_wave; ++i) {
      // The streak starts l/20 thick and with no length: 2.625 for a plain strike of size 7. The
      // vertical flag swaps the axes here and in size_to, and the two choices must agree.
      BillboardParams params = vertical ? ItemParams(p, l / 20.0f, 0.0f, 0) : ItemParams(p, 0.0f, l / 20.0f, 0);
      params.colour = k.streak_alpha << 24 | kStrikeColour;
      params.rotation = -0.1f;
      // The waves start at 0.04, 0.08 and 0.12 s.
      a_billboard(0.2, params, 5)
          .texture("ball_03")
          .size_to(EaseLinear, vertical ? 0.0f : l, vertical ? l : 0.0f)
          .envelope(0.1f, 0.7f)
          .delay(0.04 * (m + 1))
          .depth(false);
    }
  for (const char* sound : {"ef909", "ef933", "ef044", "ef703", "sb022"}) PlaySoundEffect(sound, 100, 0);
}

void SpawnBurstStrikeOf(burst_strike_t which, const D3DXVECTOR3& p, float request_size) {
  using namespace burst_strikes_local;
  // A value beyond the table falls back to the last row, the strong quake, instead of reading past
  // the end.
  const size_t index = std::min(static_cast<size_t>(which), std::size(kForms) - 1);
  const form_t& form = kForms[index];
  const float s = BoundEffectFloat(request_size, effect_bound_t::kSize);
  // Quakes strike at size 7 whatever was asked. A quake of size 10 thus has a strike of 7, while
  // its earth burst gets 10 and its turning hit 12.
  const float burst = form.diamond || s == 0.0f ? kFormSize : s;
  if (form.strong) StrongLead(p, burst);
  SpawnBurstStrike(p, form.strong, burst, form.vertical);
  if (!form.diamond) return;
  // The earth and the turning hit take the request's size as it is.
  SpawnEarthBurstDiamond(p, form.diamond, s, kQuakeDelay);
  // The hit waits out the same 0.2 s as the earth burst and the quake sounds, so the three begin
  // together.
  if (auto* hit = new (std::nothrow) efEffect::CRotateHit(p, 0xC8000000u | kStrikeColour, 0.3, 1.2f * s))
    hit->elapsed = -kQuakeDelay;
  Play(form.quake_sounds, kQuakeDelay);
}

// These wrappers fix the form, leaving the position and size signature that AtPointSize accepts.
void SpawnBurstStrikeLight(const D3DXVECTOR3& p, float s) { SpawnBurstStrikeOf(burst_strike_t::light, p, s); }
void SpawnBurstStrikeStrong(const D3DXVECTOR3& p, float s) { SpawnBurstStrikeOf(burst_strike_t::strong, p, s); }
void SpawnBurstStrikeStrongVertical(const D3DXVECTOR3& p, float s) {
  SpawnBurstStrikeOf(burst_strike_t::strong_vertical, p, s);
}
void SpawnBurstStrikeQuake(const D3DXVECTOR3& p, float s) { SpawnBurstStrikeOf(burst_strike_t::quake, p, s); }
void SpawnBurstStrikeQuakeStrong(const D3DXVECTOR3& p, float s) {
  SpawnBurstStrikeOf(burst_strike_t::quake_strong, p, s);
}
