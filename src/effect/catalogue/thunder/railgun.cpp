/*
 * Fires a railgun: sounds, shine balls and bursts of bolts at the muzzle, then a long scrolling
 * beam that sends out rings. SpawnRailgun creates all the bursts at once and spaces them by start
 * delays, so the beam object knows nothing of them. The CRailgun constructor sets up the bounds
 * quad and the visible beam; Update then advances the quad, which decides how long the object
 * lives, and emits the rings that fall due in each step.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/status/skill_circle.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace railgun_local {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr double kRingInterval = 0.05;
constexpr double kBurstInterval = 0.2;
// Shared by the bounds quad and the visible beam, so that both widen and narrow together.
constexpr auto kBeamEase = EaseRiseHoldFall<0.05, 0.9>;

}  // namespace railgun_local

namespace efEffect {

CRailgun::CRailgun(const D3DXVECTOR3& p, float s, uint8_t look, double l, float f, float beam)
    : CBoundsQuadEffect(16),
      lifetime(l),
      position(p),
      facing(f),
      beam_length(beam),
      size(s),
      alternate_look(look) {
  using namespace railgun_local;
  Register(kRegisterFreeSlot);
  bounds_form = bounds_form_t::double_height;
  // A facing of 0 is treated like a positive one, here and in the beam's rotation below.
  const float g = f < 0 ? 1.0f : -1.0f;
  if (CBillboard* quad = MakeBoundsQuad(l, &p.x, beam, 0.0f, g, 0.0f)) {
    quad->size_channel.set(TweenVec2, kBeamEase);
    quad->size_channel.a[0] = beam;
    quad->size_channel.a[1] = 0.35f * s;
    bounds_quad.reset(quad);
  }
  // The beam picture is built upright, with its length as the height, and then laid on its side by
  // a quarter turn. The bounds quad is not turned and so carries the length in its first size.
  BillboardParams params = ItemParams(p, 0.0f, beam, 0xFFFFFFFFu);
  params.pivot[1] = -1.0f;
  params.rotation = f < 0 ? kHalfPi : -kHalfPi;
  // The texture repeats once per four sizes of beam (none without a size).
  const float repeat = s > 0 ? beam / s * 0.25f : 0.0f;
  params.uv[0] = 0.75f;
  params.uv[1] = 0.0f;
  params.uv[2] = 1.0f;
  // A tiny size can overflow the division to infinity, which would spoil the texture coordinates;
  // it falls back to 0. A beam of 150 at size 2 gives 18.75.
  params.uv[3] = std::isfinite(repeat) ? repeat : 0.0f;
  a_billboard(l, params, 5)
      .texture(look ? "beam_00" : "beam_02")
      .size_to(kBeamEase, s / 2.0f, beam)
      .then([](CBillboard& item) {
        // Both v coordinates drift by the same amount, so the texture slides along the beam
        // without stretching.
        item.uv_channel.set(DriftVec4, EaseLinear);
        item.uv_channel.a[0] = 0.0f;
        item.uv_channel.a[1] = -5.0f;
        item.uv_channel.a[2] = 0.0f;
        item.uv_channel.a[3] = -5.0f;
      })
      .depth(false);
}

bool CRailgun::Update(double step) {
  using namespace railgun_local;
  if (!bounds_quad.advance(step)) return false;
  const double start = elapsed - step;
  const double end = 0.9 * lifetime;
  // Past 90 % of the lifetime the rings stop, but the object stays until its quad ends.
  if (!(start < end)) return true;
  const unsigned n = CountTicks(kRingInterval, elapsed, step);
  const uint32_t c = alternate_look ? 0x643296u : 0xC86432u;
  const float z = 0.8f * size;
  const D3DXVECTOR3 axis(facing, 1.0f, 0.0f);
  // A long step can owe several rings, so each one's own time is tested. With a lifetime of 1 and
  // a step starting at 0.84, the rings at 0.84 and 0.89 pass and one at 0.94 would not.
  for (unsigned i = 0; i < n && !(start + kRingInterval * i > end); ++i) {
    a_primitive(0.3, ItemParams(position, 0.0f, 0.0f, 0x78000000u | c), 5)
        .texture("circle_02")
        .size_to(EaseRoot4, 1.1f * z)
        .envelope(0.0f, 0.7f)
        .axis(axis)
        .then([](CPrimitive& item) { item.align_to_axis = 1; })
        .depth(false);
    if (CEffectModel* ring = SpawnSkillRing(0.3, position, 0x64000000u | c, z, 4.0f * z)) {
      ring->axis[0] = axis.x;
      ring->axis[1] = axis.y;
      ring->axis[2] = axis.z;
      ring->align_to_axis = 1;
      ring->face_camera = 0;
    }
  }
  return true;
}

}  // namespace efEffect

efEffect::CRailgun* SpawnRailgun(const EffectRequest& request) {
  using namespace railgun_local;
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float s = request.size;
  const double l = request.parameter2.real();
  const uint8_t look = request.parameter3.bits != 0 ? 1 : 0;
  const float facing = request.facing[0];
  for (const char* name : {look ? "ef925c" : "ef925b", look ? "ef077d" : "ef077c", "ef048", "ef082", "ef153",
                           "ef810", "ef931"})
    PlaySoundEffect(name, 100, 0);
  for (int32_t twice = 0; twice < 2; ++twice)
    SpawnShineBall(p, look ? 0x643296u : 0xC86432u, 3.0f * s, look ? 0x3232C8u : 0xC83232u, 1.5 * l, 0.0);
  // A lifetime of 1 gives 4.5, so 4 bursts, starting at 0, 0.2, 0.4 and 0.6 s. A lifetime of 0.1
  // gives 0, which max raises to 1.
  const int32_t bursts =
      std::max(1, ThunderTrunc(static_cast<float>(0.9 * l / kBurstInterval), kRailgunBurstLimit));
  const char* texture = look ? "thunder_00" : "thunder_04";
  for (int32_t m = 0; m < bursts; ++m)
    for (int32_t k = 1; k <= 3; ++k) {
      const float a = static_cast<float>(k) * kPi / 8.0f;
      for (int32_t i = 0; i < 2; ++i) {
        const float f = (4.0f + 2.0f * RandomFraction()) * s;
        // The fan lies in the x-y plane. The facing scales the x part, so its size matters as well
        // as its sign: at 0 the bolts would point straight up and down.
        const D3DXVECTOR3 end =
            p + D3DXVECTOR3(f * facing * (std::cos(a) + 0.7f), f * static_cast<float>(2 * i - 1) * std::sin(a), 0.0f);
        SpawnRunningBolt(p, end, s, 0.02 * (k - 1) + kBurstInterval * m, texture);
      }
    }
  return new (std::nothrow) efEffect::CRailgun(D3DXVECTOR3(p.x, p.y, p.z - 1.0f), s, look, l, facing, 150.0f);
}
