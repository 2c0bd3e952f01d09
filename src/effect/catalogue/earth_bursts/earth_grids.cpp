/*
 * Places bursts and rock spikes on diamond-shaped grids, and adds the sounds and the ring waves.
 * ForDiamond walks the cells, Cell turns a cell into a world point, and the callback spawns there,
 * so the spawners differ mainly in radius, unit length and spike height. Delays are passed on as
 * negative elapsed times.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "effect/catalogue/crush/crush.h"
#include "effect/catalogue/earth_bursts/earth_bursts.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/meshes/mesh_recipe.h"
#include "framework/sound/play_sound_effect.h"

namespace earth_grid_local {

// f(i, j) for every cell with |i| + |j| ≤ radius, rows i ascending, then
// columns j ascending.
template <class F>
void ForDiamond(int radius, F&& f) {
  for (int i = -radius; i <= radius; ++i) {
    // Radius 2 gives rows of 1, 3, 5, 3 and 1 cells, 13 in all; a negative radius gives none.
    const int reach = radius - std::abs(i);
    for (int j = -reach; j <= reach; ++j) f(i, j);
  }
}

// Rows run along z and columns along x. With c = 1 neighbouring cells are 5 units apart.
D3DXVECTOR3 Cell(const D3DXVECTOR3& p, float c, int i, int j) {
  return D3DXVECTOR3(p.x + 5.0f * c * static_cast<float>(j), p.y, p.z + 5.0f * c * static_cast<float>(i));
}

// A "crush_break" rock of half-height k breaking out at the cell q, its base
// k below P.
void Spike(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float k, double delay) {
  auto* rock = new (std::nothrow)
      efEffect::CCrush(D3DXVECTOR3(q.x, p.y - k, q.z), D3DXVECTOR3(2.0f * k, 4.0f * k, 2.0f * k), 0);
  if (!rock) return;
  rock->BindModel("crush_break");
  rock->elapsed = -delay;
}

// Spikes only on the diamond of `radius`, unit c, half-height (top − 0.5 d) c.
void SpikeDiamond(const D3DXVECTOR3& p, int radius, float c, float top) {
  ForDiamond(radius, [&](int i, int j) {
    // With top 1.5 and radius 2 the half-heights are 1.5 c, 1 c and 0.5 c. The top must stay above
    // half the radius, or the outermost spikes would shrink to nothing.
    const float d = static_cast<float>(std::abs(i) + std::abs(j));
    Spike(p, Cell(p, c, i, j), (top - 0.5f * d) * c, 0.0);
  });
}

void Play(std::initializer_list<const char*> names) {
  for (const char* name : names) PlaySoundEffect(name, 100, 0);
}

constexpr std::initializer_list<const char*> kQuake = {"ef073", "ef810", "ef803", "ef806"};

}  // namespace earth_grid_local

void SpawnEarthBurstDiamond(const D3DXVECTOR3& p, int n, float s, double delay) {
  using namespace earth_grid_local;
  if (n < 1) return;
  const float c = s / 10.0f;
  // A grid size counts the centre, so 3 means radius 2. The bound matters because cells grow with
  // the square: 64 already makes 8065 bursts.
  ForDiamond(std::min(n, kMaxDiamond) - 1, [&](int i, int j) {
    // The rows sweep along z: with no delay, row -2 gets elapsed time 0.04 and row 2 gets -0.04.
    SpawnEarthBurst(Cell(p, c, i, j), 0, 4.0f * c, 8.0f * c, 0.3, -0.02 * i - delay);
  });
}

void SpawnEarthBurstField(const D3DXVECTOR3& p, float s) {
  SpawnEarthBurstDiamond(p, 3, s, 0.0);
  new (std::nothrow) efEffect::CRotateHit(p, 0xC8C85032u, 0.3, 1.2f * s);
  earth_grid_local::Play({"ef060", "ef061", "ef073", "ef810"});
}

void SpawnRockSpike(const D3DXVECTOR3& p, float s) {
  SpawnEarthBurst(p, 1, 0.4f * s, 0.8f * s, 0.3, 0.0);
  earth_grid_local::Spike(p, p, s / 12.0f * 1.25f, 0.0);
  earth_grid_local::Play({"ef060", "ef061"});
}

void SpawnRockSpikeCross(const D3DXVECTOR3& p, float s, double delay) {
  using namespace earth_grid_local;
  const float c = s / 10.0f;
  ForDiamond(1, [&](int i, int j) {
    const D3DXVECTOR3 q = Cell(p, c, i, j);
    SpawnEarthBurst(q, 1, 4.0f * c, 8.0f * c, 0.3, -0.02 * i - delay);
    const float d = static_cast<float>(std::abs(i) + std::abs(j));
    // The spikes rise together after the delay, while the bursts around them are staggered by row.
    // With s = 12 the centre spike has half-height 1.5 and its four neighbours 1.
    Spike(p, q, s / 12.0f * (1.5f - 0.5f * d), delay);
  });
}

void SpawnRequestRockSpikeCross(const D3DXVECTOR3& p, float s) {
  SpawnRockSpikeCross(p, s, 0.0);
  earth_grid_local::Play(earth_grid_local::kQuake);
}

void SpawnRockSpikeDiamond2(const D3DXVECTOR3& p, float s) {
  earth_grid_local::SpikeDiamond(p, 2, s / 10.0f, 1.5f);
  earth_grid_local::Play(earth_grid_local::kQuake);
}

void SpawnRockSpikeDiamond3(const D3DXVECTOR3& p, float s) {
  earth_grid_local::SpikeDiamond(p, 3, s / 12.0f, 2.0f);
  PlaySoundEffect("ef077", 90, 0);
  earth_grid_local::Play(earth_grid_local::kQuake);
}

void SpawnRingWaves(const D3DXVECTOR3& p, float s) {
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 8; ++i) {
    CEffectModel* ring = SpawnRingModelEx(at, 0x3C6464C8u, 3.0f * s, 0x4664FA14u, 1.0f, double{0.7f});
    // The last of the eight rings starts 0.49 s after the first.
    if (ring) ring->elapsed = -0.07 * i;
  }
  earth_grid_local::Play({"ef70z2", "ef933"});
}
