/*
 * Builds rotating hits out of sounds, dust bursts, impact cones and a CRotateHit. The plain hits
 * and the dust ring go through Spawn, which reads a constant row; the dust square lays its own
 * bursts and then runs the whole ring hit on top. Bursts and cones are all created at once, and
 * their staggering comes from negative start times rather than from later calls.
 */
#include <cmath>
#include <cstddef>
#include <new>

#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/catalogue/impacts/cone_model.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/meshes/mesh_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace rotate_spawner_local {

// One factory row: its sounds, then a rotating hit of 0.3 s.
struct rotate_row_t {
  // Rows with fewer than four names leave the rest null, which Spawn skips.
  const char* sounds[4];
  uint32_t colour;
  float size;
};

constexpr rotate_row_t kSmall{{"ef073", "ef810"}, 0xC8C83232u, 9.0f};
constexpr rotate_row_t kLarge{{"ef073", "ef810"}, 0xC8C83232u, 15.0f};
constexpr rotate_row_t kBlue{{"ef060", "ef061", "ef073", "ef810"}, 0xC86464C8u, 15.0f};
constexpr rotate_row_t kDustRing{{"ef060", "ef061", "ef073", "ef810"}, 0xC86464C8u, 12.0f};

void Spawn(const rotate_row_t& row, const D3DXVECTOR3& p) {
  for (const char* name : row.sounds)
    if (name) PlaySoundEffect(name, 100, 0);
  // The nothrow form makes a failed allocation give null instead of throwing, so the hit is then
  // missing but its sounds have already played.
  new (std::nothrow) efEffect::CRotateHit(p, row.colour, 0.3, row.size);
}

// A dust burst (0.3 s, size 3, height 6, depth test off) at P + (x, 0, z).
void Dust(const D3DXVECTOR3& p, float x, float z, double start) {
  SpawnEarthBurst(D3DXVECTOR3(p.x + x, p.y, p.z + z), 0, 3.0f, 6.0f, 0.3, start);
}

struct offset_t {
  float x, z;
};

// Eight points round a square of half side 5. The corners lie about 7.07 from the centre, the side
// points 5.
constexpr offset_t kRing[8] = {{5, 0}, {5, -5}, {0, -5}, {-5, -5}, {-5, 0}, {-5, 5}, {0, 5}, {5, 5}};
constexpr offset_t kSquare[16] = {{10, 0},   {10, -5}, {10, -10}, {5, -10}, {0, -10}, {-5, -10},
                                  {-10, -10}, {-10, -5}, {-10, 0},  {-10, 5}, {-10, 10}, {-5, 10},
                                  {0, 10},   {5, 10},  {10, 10},  {10, 5}};

// A cone rushing from Q to E along the axis, after `delay`.
void Cone(const cone_motion_t& motion, const D3DXVECTOR3& axis, double lifetime, double delay) {
  // A negative elapsed time holds the cone back: a delay of 0.1 starts it at -0.1. A cone that
  // could not be made is skipped.
  if (CEffectModel* cone = SpawnImpactCone(lifetime, 0.0f, motion, axis)) cone->elapsed = -delay;
}

}  // namespace rotate_spawner_local

void SpawnRotateHitSmall(const D3DXVECTOR3& p) { rotate_spawner_local::Spawn(rotate_spawner_local::kSmall, p); }
void SpawnRotateHitLarge(const D3DXVECTOR3& p) { rotate_spawner_local::Spawn(rotate_spawner_local::kLarge, p); }
void SpawnRotateHitBlue(const D3DXVECTOR3& p) { rotate_spawner_local::Spawn(rotate_spawner_local::kBlue, p); }

void SpawnDustRingHit(const D3DXVECTOR3& p) {
  using namespace rotate_spawner_local;
  // Two laps of the ring, 0.02 apart: i = 8 returns to the first point at -0.16, and the last
  // burst starts at -0.3.
  for (int i = 0; i < 16; ++i) Dust(p, kRing[i % 8].x, kRing[i % 8].z, -0.02 * i);
  Spawn(kDustRing, p);
}

void SpawnDustSquareHit(const D3DXVECTOR3& p) {
  using namespace rotate_spawner_local;
  // Two laps of the outer square, from -0.04 for the first burst to -0.536 for the last.
  for (int i = 0; i < 32; ++i) Dust(p, kSquare[i % 16].x, kSquare[i % 16].z, -0.016 * i - 0.04);
  SpawnDustRingHit(p);
}

void SpawnDustPair(const D3DXVECTOR3& p) {
  rotate_spawner_local::Dust(p, 0.0f, 0.0f, 0.0);
  rotate_spawner_local::Dust(p, 0.0f, 0.0f, -0.02);
}

void SpawnThrustCones(const D3DXVECTOR3& p, const D3DXVECTOR3& v, double delay) {
  const float length = D3DXVec3Length(&v);
  // A zero, infinite or NaN length gives no direction to divide by, so the cones are dropped while
  // the sound below still plays.
  if (std::isfinite(length) && length > 0.0f) {
    const D3DXVECTOR3 n = v / length;
    for (int i = 0; i < 2; ++i)
      rotate_spawner_local::Cone({p + 7.5f * n, D3DXVECTOR3(4.5f, -7.5f, 4.5f), p + 30.0f * n,
                                  D3DXVECTOR3(0.0f, -30.0f, 0.0f)},
                                 n, 0.25, delay + 0.1 * i);
  }
  PlaySoundEffect("ef044", 100, delay);
}

efEffect::CRotateHit* SpawnConeRushHit(const D3DXVECTOR3& p, float a) {
  for (const char* name : {"ef073", "ef810", "ef703"}) PlaySoundEffect(name, 100, 0);
  // The angle turns from +z towards +x: 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0). The
  // result is already of unit length.
  const D3DXVECTOR3 d(std::sin(a), 0.0f, std::cos(a));
  // The four cones start 0, 0.08, 0.16 and 0.24 s in, and each runs from 6 to 18 units along d.
  for (int i = 0; i < 4; ++i)
    rotate_spawner_local::Cone(
        {p + 6.0f * d, D3DXVECTOR3(0.0f, -24.0f, 0.0f), p + 18.0f * d, D3DXVECTOR3(3.6f, -6.0f, 3.6f)}, d, 0.3,
        0.08 * i);
  PlaySoundEffect("ef044", 100, 0);
  return new (std::nothrow) efEffect::CRotateHit(p, 0xC8C83232u, 0.3, 12.0f);
}
