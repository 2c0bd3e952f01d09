/*
 * Plays a spell in two stages, a gathering and a burst, scaled by one size. The spawners choose a
 * form, a small record of extras, and Make turns it into a CDarkMagic. Its constructor creates the
 * whole gathering at once and spreads it out with delays that are fractions of `time`. Run then
 * only compares the clock with `time`, and calls Burst once before ending the effect.
 */
#include "effect/catalogue/dark_magic/dark_magic.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/black_hole/black_hole.h"
#include "effect/catalogue/status_bursts/status_bursts.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace dark_magic_local {

namespace draw = efEffect::smoke_random;

constexpr uint32_t kViolet = 0xB4643296u;

// What sets the forms apart.
struct dark_magic_form_t {
  uint8_t extra_sounds;
  int32_t satellites;
  uint8_t flash;
};

constexpr dark_magic_form_t kPlain{0, 0, 0};
constexpr dark_magic_form_t kSatellites{1, 16, 0};
constexpr dark_magic_form_t kFull{1, 20, 1};

// Nothing here keeps the pointer: the object calls Register in its own constructor, and a failed
// allocation simply shows nothing. The factor 2.5 is applied only here, so a request of size 2
// gives an effect of size 5.
void Make(const dark_magic_form_t& form, const D3DXVECTOR3& position, float size) {
  new (std::nothrow) efEffect::CDarkMagic(position, form.extra_sounds, form.satellites, form.flash, 1.0, 2.5f * size);
}

void Make(const dark_magic_form_t& form, const EffectRequest& request) {
  Make(form, D3DXVECTOR3(request.position[0], request.position[1], request.position[2]), request.size);
}

}  // namespace dark_magic_local

namespace efEffect {

using namespace dark_magic_local;

CDarkMagic::CDarkMagic(const D3DXVECTOR3& at, uint8_t extra, int32_t count, uint8_t white, double t, float s)
    : CMilestoneEffect(16), time(t), position(at), size(s), extra_sounds(extra), satellites(count), flash(white) {
  Register(kRegisterFreeSlot);
  // Violet and pale glows alternate in passes 5 and 6, all growing from nothing. With `time` 1
  // they start at 0.3 s and live 1 s, so their lifetime runs past the burst at 1 s.
  for (int k = 0; k < 4; ++k) {
    const bool even = k % 2 == 0;
    a_billboard(time, ItemParams(position, 0.0f, 0.0f, even ? kViolet : 0xF0F0F0F0u), even ? 5 : 6)
        .texture(even ? "ball_05" : "ball_03")
        .size_to(EaseSqrt, (even ? 0.4f : 0.5f) * size)
        .envelope(0.1f, 0.9f)
        .depth(false)
        .delay(0.3 * time);
  }
  for (int i = 0; i < 60; ++i) {
    // The starts are spread over the first 70 % of `time` so that the motes arrive before the
    // burst. With `time` 1 the last one, i = 59, starts at about 0.688 s, travels for 0.3 s and
    // arrives at about 0.988 s.
    const double delay = i * 0.7 * time / 60.0;
    const float h = (0.1f - 0.05f * draw::R()) * size;
    const float d = (0.5f * draw::R() + 0.5f) * size;
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    // The bracketed vector has length 1, so `d` is the true distance from the centre, between half
    // of `size` and `size`. Drawing both angles evenly crowds the directions towards straight up
    // and straight down.
    const D3DXVECTOR3 start =
        position + d * D3DXVECTOR3(std::cos(b) * std::cos(a), std::sin(a), std::sin(b) * std::cos(a));
    const bool odd = i % 2 == 1;
    a_billboard(0.3 * time, ItemParams(start, h, h, odd ? 0xF0F0F0F0u : 0xC8643296u), odd ? 6 : 5)
        .texture(odd ? "ball_03" : "ball_05")
        .move_to(EaseLinear, position)
        .envelope(0.2f, 0.9f)
        .depth(false)
        .delay(delay);
  }
  PlaySoundEffect("ef075", 90, 0.0);
  PlaySoundEffect("ef109", 100, 0.0);
  PlaySoundEffect("ef104", 100, 0.0);
}

bool CDarkMagic::Run(double) {
  // The first update at or past the time bursts, however far the step went
  // (a time that is not a number bursts at once rather than never).
  if (clock.now() < time) return true;
  Burst();
  return false;
}

void CDarkMagic::Burst() {
  a_billboard(0.7, ItemParams(position, 0.0f, 0.0f, 0xA0643296u), 5)
      .texture("circle_11")
      .size_to(EaseRoot4, 1.5f * size)
      .envelope(0.0f, 0.7f)
      .depth(false);
  // Satellite counts come from the forms; a bad one makes none.
  const int32_t count = satellites > 0 ? std::min(satellites, 64) : 0;
  // Fetched once before the loop, so that the satellites share one plane.
  const D3DXMATRIX turn = status_bursts::ViewFacingTurn();
  for (int32_t i = 0; i < count; ++i) {
    const float s = (0.3f + 0.09999999f * draw::R()) * size;
    const float a = draw::kTwoPi * draw::R();
    // The square root spreads the holes evenly over the disc's area instead of crowding them at
    // the centre. A draw of 0.25 gives half of `size`, and the disc within that radius holds a
    // quarter of the area.
    const float d = std::sqrt(draw::R()) * size;
    const D3DXVECTOR3 flat(std::cos(a), 0.0f, std::sin(a));
    D3DXVECTOR3 way;
    D3DXVec3TransformNormal(&way, &flat, &turn);
    // A negative elapsed time holds the hole back: i = 0 starts with the burst and i = 15 starts
    // 0.75 s after it. The null check covers a failed allocation, which only loses that one hole.
    if (auto* hole = new (std::nothrow) CBlackHole(position + d * way, 0.0, s, 1.0)) hole->elapsed = -0.05 * i;
  }
  if (flash) {
    const float at[3] = {position.x, position.y, position.z};
    SpawnBillboard("circle_04", at, 3.0f * size, 0xA0F0F0F0u, 6, 0.4);
  }
  new (std::nothrow) CBlackHole(position, 0.0, size, 2.0);
  for (const char* sound : {"ef098", "ef153", "ef073"}) PlaySoundEffect(sound, 100, 0.0);
  if (extra_sounds)
    for (const char* sound : {"ef931", "ef077b"}) PlaySoundEffect(sound, 100, 0.0);
  if (flash)
    for (const char* sound : {"ef044", "ef082", "ef147"}) PlaySoundEffect(sound, 100, 0.0);
}

}  // namespace efEffect

void SpawnDarkMagic(const EffectRequest& request) { dark_magic_local::Make(dark_magic_local::kPlain, request); }

void SpawnDarkMagicSatellites(const EffectRequest& request) {
  dark_magic_local::Make(dark_magic_local::kSatellites, request);
}

void SpawnDarkMagicFull(const EffectRequest& request) { dark_magic_local::Make(dark_magic_local::kFull, request); }

void SpawnDarkMagicAt(const D3DXVECTOR3& position, float size) {
  dark_magic_local::Make(dark_magic_local::kSatellites, position, size);
}
