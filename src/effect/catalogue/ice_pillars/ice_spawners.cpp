// The factory's ice pillar spawners: clusters, drops, rains, crystals and
// the fifth-size glaciation.
#include <algorithm>
#include <cmath>
#include <new>

#include "effect/catalogue/ice_pillars/ice_pillars.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

const ice_crystal_shape_t kIceDropCrystal{5, 2, {2.0f, 3.0f},  255,
                                          1, 1, EaseQuickRise, ShatterGlaciationSpike};
const ice_crystal_shape_t kIceDomeCrystal{5, 5, {3.0f, 3.0f},  255,
                                          0, 1, EaseQuickRise, ShatterGlaciationSpike};

// The two branches meet: x = 0.25 gives 0.25, and x = 0.5 would give 4 · 0.25 = 1, so the fall
// stops without a jump and rests for the second half.
float EaseFallIn(double x) { return x < 0.5 ? static_cast<float>(4.0 * x * x) : 1.0f; }

namespace {

// The closing sounds of a cluster or a drop: "ef095" and "ef376", then
// "ef806" from level 1 and "ef803" from level 2, after `delay`.
void closing_sounds(int32_t level, double delay) {
  // The levels add up: level 0 or below plays two sounds, level 1 three, level 2 or above four.
  PlaySoundEffect("ef095", 100, delay);
  PlaySoundEffect("ef376", 100, delay);
  if (level >= 1) PlaySoundEffect("ef806", 100, delay);
  if (level >= 2) PlaySoundEffect("ef803", 100, delay);
}

}  // namespace

void SpawnIceCluster(const D3DXVECTOR3& p, int32_t count, float s, int32_t level) {
  // Offsets in units of 1.3 s, and height factors.
  static constexpr struct {
    float x, z, height;
  } kPillars[] = {{0.0f, 0.0f, 1.3f},   {0.5f, -0.5f, 1.0f}, {-0.5f, 0.5f, 1.0f},
                  {-0.5f, -0.5f, 1.0f}, {0.5f, 0.5f, 1.0f},  {0.0f, 0.8f, 0.8f},
                  {0.0f, -0.8f, 0.8f},  {0.8f, 0.0f, 0.8f},  {-0.8f, 0.0f, 0.8f}};
  // Pillar dimensions scale with a sixth of the size, the spacing with 1.3 times the size: s = 6
  // gives u = 1 and h = 7.8.
  const float u = s / 6.0f, h = 1.3f * s;
  // A count outside the table is clamped: 12 makes nine pillars, and a negative count makes none,
  // though the sounds still play.
  const int32_t n = std::clamp(count, 0, static_cast<int32_t>(std::size(kPillars)));
  for (int32_t i = 0; i < n; ++i) {
    const auto& at = kPillars[i];
    // Braced initialisers are evaluated left to right, with one random draw per pillar. Lifetimes
    // fall by 0.01 s from 0.8 to 0.72 for the ninth, so none outlasts the closing sounds at 0.8 s.
    const ice_pillar_t pillar{p + D3DXVECTOR3(at.x * h, 0.0f, at.z * h),
                              4.0f * u * (0.9f + 0.2f * draw::R()),
                              at.height * 24.0f * u,
                              0.8 - 0.01 * i,
                              9.0f * u,
                              u,
                              0.0};
    SpawnIcePillar(pillar, IceShardSize(17.0f * u), true);
  }
  PlaySoundEffect("ef376", 100, 0);
  PlaySoundEffect("ef051", 100, 0);
  closing_sounds(level, 0.8);
}

void SpawnIceDrop(const D3DXVECTOR3& p, float s, int32_t level) {
  const float u = s / 6.0f;
  for (int i = 0; i < 5; ++i) {
    // The five lifetimes run 1.6, 1.5, 1.4, 1.3, 1.2 s, so the landings run from 0.8 s down to 0.6
    // s and the central spike lands last.
    const double lifetime = 1.6 - 0.1 * i;
    const double landing = lifetime / 2.0;
    D3DXVECTOR3 q = p;
    // The first spike falls on p itself. The others alternate sides, odd ones toward -x and even
    // ones toward +x, 0.7 to 1.2 s away, with z anywhere within s of p.
    if (i > 0) {
      // z is drawn before the x offset; swapping the two statements would change which random
      // value goes where.
      const float z = (2.0f * draw::R() - 1.0f) * s;
      const float side = i % 2 == 0 ? 1.0f : -1.0f;
      q += D3DXVECTOR3(side * (0.7f + 0.5f * draw::R()) * s, 0.0f, z);
    }
    const float f = i == 0 ? 1.4f : 0.8f;
    const float e = (0.9f + 0.2f * draw::R()) * 4.0f * u * f;
    const float height = 12.0f * u * f;
    const float drop = i == 0 ? 20.0f : 14.0f + 4.0f * draw::R();
    const float rotation = draw::kTwoPi * draw::R();
    // The spike starts `drop` above its landing point; the position channel set below brings it
    // down to q.
    const ice_crystal_at_t at{{q.x, q.y + drop, q.z},  e,        height, rotation, nullptr,
                              IceShardSize(17.0f * u), lifetime, 0.0};
    // A spike that could not be made is skipped, but its foot is still spawned.
    if (CEffectModel* spike = SpawnIceCrystal(kIceDropCrystal, at)) {
      WidenFromNothing(*spike);
      // EaseFallIn reaches 1 at half the lifetime, the same moment as `landing`. Changing the
      // easing means changing `landing` too, or the foot no longer matches the impact.
      spike->channels.position.set(TweenVec3, EaseFallIn);
      spike->channels.position.a[0] = q.x;
      spike->channels.position.a[1] = q.y;
      spike->channels.position.a[2] = q.z;
    }
    SpawnIcePillarFoot({q, e, height, lifetime, 9.0f * u, u, landing});
  }
  // Slightly ahead of the earliest landing, at 0.6 s; the closing sounds at 1.1 s likewise precede
  // the shortest spike's end at 1.2 s.
  PlaySoundEffect("ef376", 100, 0.55);
  PlaySoundEffect("ef051", 100, 0.55);
  closing_sounds(level, 1.1);
}

void SpawnIceRain(const D3DXVECTOR3& p, float s) {
  for (int i = 0; i < 24; ++i) {
    // The square root spreads the drops evenly over the area: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the disc.
    const float rho = 18.0f * s * std::sqrt(draw::R());
    const float a = draw::kTwoPi * draw::R();
    SpawnIceDrop(p + D3DXVECTOR3(rho * std::cos(a), 0.0f, rho * std::sin(a)), 2.0f * s, 0);
  }
  // The pointer is not kept, and a failed allocation just leaves the glaciation out.
  new (std::nothrow) efEffect::CGlaciation(p, 0, 1.3, 1.0, 1.3f * s);
}

void SpawnGlaciationFifth(const D3DXVECTOR3& p, float s) {
  new (std::nothrow) efEffect::CGlaciation(p, 0, 1.3, 0.0, s / 5.0f);
}

namespace ice_pillars {

void SpawnIceCrystals(const D3DXVECTOR3& p, float s) {
  // A point within `reach` of p: the distance fraction, then D(2π r, 2π r).
  auto around = [&](float reach) {
    const float f = std::sqrt(draw::R()) * reach;
    return p + f * RandomDirection();
  };
  for (int k = 0; k < 2; ++k) {
    const float rotation = draw::kTwoPi * draw::R();
    // The two dimensions are drawn separately, so they can differ by up to 0.2 s.
    const float a = (0.9f + 0.2f * draw::R()) * s;
    const float b = (0.9f + 0.2f * draw::R()) * s;
    const ice_crystal_at_t at{{p.x, p.y, p.z}, a, b, rotation, nullptr, IceShardSize(2.0f * s), 1.0, 0.0};
    if (CEffectModel* crystal = SpawnIceCrystal(kIceDomeCrystal, at)) WidenFromNothing(*crystal);
    D3DXVECTOR3 glows[2];
    for (auto& g : glows) g = around(s);
    SpawnIceGlows(glows, 0.5f * s, 0xA03232C8u, 1.3, 0.1);
    for (int j = 0; j < 2; ++j) {
      // The point is drawn in its own statement before the size. C++ leaves the evaluation order
      // of function arguments open, so folding both into the call could reorder the random values.
      const D3DXVECTOR3 q = around(1.5f * s);
      SpawnIceCross(q, 0xFF6464C8u, (0.5f + 0.5f * draw::R()) * s, draw::kQuarterPi, 1.3, 0.1);
    }
  }
  PlaySoundEffect("ef051", 100, 0.1);
  PlaySoundEffect("ef095", 100, 1.0);
}

}  // namespace ice_pillars
