#include <cmath>

#include "effect/catalogue/wind/wind.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/random_mirror.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

namespace {

constexpr float kPi = 3.1415927f;

// The orbit of a travelling ring: (azimuth, shift along x, radius) run from
// A to B; the ring circles the base at the radius, at height 0, shifted by
// the middle value along the world x axis.
bool TweenDriftOrbit(float* out, const float* base, double elapsed, double lifetime, EaseFunc easing,
                     const float* a, const float* b) {
  const float e = easing(elapsed / lifetime);
  const float azimuth = a[0] + e * (b[0] - a[0]);
  const float shift = a[1] + e * (b[1] - a[1]);
  const float radius = a[2] + e * (b[2] - a[2]);
  out[0] = base[0] + radius * std::cos(azimuth) + shift;
  out[1] = base[1];
  out[2] = base[2] + radius * std::sin(azimuth);
  return true;
}

// What sets the two tornado rings apart.
struct wind_ring_t {
  TweenFunc path;
  float orbit_turns;  // of π per second
  float spin_turns;   // of 2π per second
  bool tilted;        // axis (0, 1, −0.2), aligned
  bool depth_test;
};

constexpr wind_ring_t kFlatRing{TweenOrbit, 1.0f, 1.0f, false, true};
constexpr wind_ring_t kMovingRing{TweenDriftOrbit, 2.0f, 2.0f, true, false};

// The ring: its spin, then the mirror words (bit 0 of each flips u, then v).
bool spawn_wind_ring(const wind_ring_t& shape, const D3DXVECTOR3& p, uint32_t colour, float w, float w2,
                     float h, float b, float x, int32_t pass, double lifetime) {
  const float rho = draw::kTwoPi * draw::R();
  BillboardParams params = ItemParams(p, w, w, colour);
  params.rotation = rho;
  MirrorImageAtRandom(params);
  const float life = static_cast<float>(lifetime);
  return static_cast<bool>(
      a_primitive(lifetime, params, pass)
          .texture("wind_00")
          .then([&](CPrimitive& ring) {
            ring.position_channel.set(shape.path, EaseLinear);
            const float from[3] = {b, 0.0f, h}, to[3] = {b + shape.orbit_turns * kPi * life, x, h};
            for (int i = 0; i < 3; ++i) {
              ring.position_channel.a[i] = from[i];
              ring.position_channel.b[i] = to[i];
            }
            if (shape.tilted) {
              D3DXVECTOR3 axis(0.0f, 1.0f, -0.2f);
              D3DXVec3Normalize(&axis, &axis);
              ring.set_axis(axis);
              ring.align_to_axis = 1;
            }
          })
          .size_to(EaseSquare, w2)
          .rotate_to(EaseLinear, rho + shape.spin_turns * draw::kTwoPi * life)
          .envelope(0.2f, 0.8f)
          .current_alpha(0u)
          .depth(shape.depth_test));
}

}  // namespace

bool SpawnTornadoRing(const D3DXVECTOR3& p, uint32_t colour, float w, float w2, float h, float b,
                      int32_t pass, double lifetime) {
  return spawn_wind_ring(kFlatRing, p, colour, w, w2, h, b, 0.0f, pass, lifetime);
}

bool SpawnMovingTornadoRing(const D3DXVECTOR3& p, float w, float w2, float h, float b, float x,
                            double lifetime) {
  return spawn_wind_ring(kMovingRing, p, 0xA0FFFFFFu, w, w2, h, b, x, 2, lifetime);
}

CBillboard* SpawnWindSpiral(const D3DXVECTOR3& p, float w, float w2, uint32_t colour, int32_t pass,
                            double lifetime) {
  const float rho = draw::kTwoPi * draw::R();
  BillboardParams params = ItemParams(p, w, w, colour);
  params.rotation = rho;
  return a_billboard(lifetime, params, pass)
      .texture("wind_03")
      .size_to(w2 > w ? EaseSqrt : EaseSquare, w2)
      .rotate_to(EaseLinear, rho + draw::kTwoPi * static_cast<float>(lifetime))
      .envelope(0.3f, 0.7f)
      .depth(false)
      .item();
}
