/*
 * Sends a lightning sweep along a facing, with a fan of short bolts opening ahead of it.
 * SpawnLightningStrike makes the shine ball and the fan first, then the sweep object, whose
 * constructor starts three long bolts, the bounds quad and the sounds. The sweep keeps no pointer
 * to its bolts: Update just advances the quad, and the quad's end is the sweep's end.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace lightning_sweep_local {

constexpr float kPi = 3.1415927f;
// Segment counts above this are as good as it (a bolt holds 32).
constexpr int32_t kSegmentCap = 1 << 16;

}  // namespace lightning_sweep_local

namespace efEffect {

CLightningVolt::CLightningVolt(const D3DXVECTOR3& p, float w, uint8_t flag, double start_time, float theta,
                               float length)
    : CBoundsQuadEffect(5, start_time), register_flag(flag) {
  using namespace lightning_sweep_local;
  if (flag) Register(kRegisterPassOrder);
  bounds_form = bounds_form_t::double_height;
  const double t = 0.02 * length;
  const D3DXVECTOR3 e = p + length * D3DXVECTOR3(std::sin(theta), 0.0f, std::cos(theta));
  const D3DXVECTOR3 m = (p + e) / 2.0f;
  // The quad starts at p with no length, and the a arrays hold its targets: it slides to e while
  // its half length grows to length / 2. A length of 20 gives t = 0.4 s.
  if (CBillboard* quad = MakeBoundsQuad(t, &p.x, 0.0f, w / 2.0f, -theta, 0.0f)) {
    quad->position_channel.set(TweenVec3, EaseLinear);
    quad->position_channel.a[0] = e.x;
    quad->position_channel.a[1] = e.y;
    quad->position_channel.a[2] = e.z;
    quad->size_channel.set(TweenVec2, EaseRiseHoldFall<0.5, 0.85>);
    quad->size_channel.a[0] = length / 2.0f;
    quad->size_channel.a[1] = w / 2.0f;
    quad->pivot_channel.set(TweenVec2, EaseLinear);
    quad->pivot_channel.a[0] = theta;
    quad->pivot_channel.a[1] = 0.0f;
    bounds_quad.reset(quad);
  }
  // One segment per two whole units: 21 gives 10. Anything below 2, or NaN, gives 0, which leaves
  // the count to the bolt.
  const int32_t segments = ThunderTrunc(length, kSegmentCap) / 2;
  for (int32_t i = 0; i < 3; ++i)
    new (std::nothrow)
        CLightningRun("thunder_04", p, m, e, (i == 0 ? 0.35f : 0.15f) * w, 0.9f * w, segments, t, length / 10.0f);
  PlaySoundEffect("ef153", 100, 0);
  PlaySoundEffect("ef931", 100, 0);
}

bool CLightningVolt::Update(double step) { return bounds_quad.advance(step); }

}  // namespace efEffect

efEffect::CLightningVolt* SpawnLightningStrike(const EffectRequest& request, uint8_t register_flag) {
  using namespace lightning_sweep_local;
  const D3DXVECTOR3 p(request.position[0], request.position[1], request.position[2]);
  const float s = request.size;
  const float facing = request.facing[0];
  SpawnShineBall(p, 0xC86432u, 3.0f * s, 0xC83232u, 0.5, 0.0);
  D3DXMATRIX turn;
  // The extra half turn here and the negative f below cancel out, so the fan opens along the
  // facing. The pairs stand at 22.5, 45 and 67.5 degrees before the factor 1.7 stretches them
  // forward.
  D3DXMatrixRotationY(&turn, facing + kPi);
  for (int32_t k = 1; k <= 3; ++k) {
    const float a = static_cast<float>(k) * kPi / 8.0f;
    for (int32_t i = 0; i < 2; ++i) {
      const D3DXVECTOR3 v(static_cast<float>(2 * i - 1) * std::sin(a), 0.0f, 1.7f * std::cos(a));
      D3DXVECTOR3 turned;
      D3DXVec3TransformNormal(&turned, &v, &turn);
      const float f = -(4.0f + 2.0f * RandomFraction()) * s;
      SpawnRunningBolt(p, p + f * turned, s, 0.02 * (k - 1), "thunder_04");
    }
  }
  return new (std::nothrow)
      efEffect::CLightningVolt(p, s, register_flag, request.start_time, facing, request.parameter2.real());
}
