/*
 * Builds a field of lightning by walking the cells round a point and spawning independent volts,
 * glows and balls on each. A delay needs no timer: every spawned effect simply starts with a
 * negative elapsed time. The factory function fixes kind, spacing and delay, then plays the sounds
 * of its table row.
 */
#include "effect/catalogue/thunder_grid/thunder_grid.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/resources/effect_texture.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace thunder_grid_local {

// The glow's alpha by grid size 0..6.
constexpr uint32_t kGlowAlpha[kThunderGridMaxSize + 1] = {0, 180, 128, 96, 64, 48, 32};
constexpr float kBoltHeight = 40.0f;
// The glow's lifetime is a single-precision 0.7.
constexpr double kGlowLifetime = static_cast<double>(0.7f);

}  // namespace thunder_grid_local

int32_t ThunderGridCells(int32_t n, bool diamond) {
  n = std::min(n, kThunderGridMaxSize);
  if (n < 1) return 0;
  // Must agree with the cell filter in SpawnThunderGrid: size 3 gives 13 cells as a diamond and 25
  // as a square.
  return diamond ? 2 * n * n - 2 * n + 1 : (2 * n - 1) * (2 * n - 1);
}

void SpawnThunderGrid(const D3DXVECTOR3& p, int32_t n, float s, uint8_t kind, bool diamond, float b, float c,
                      bool centre_ball_only, double d) {
  using namespace thunder_grid_local;
  // Both limits come before the table lookup, as n indexes kGlowAlpha.
  n = std::min(n, kThunderGridMaxSize);
  if (n < 1) return;
  const uint32_t glow = kGlowAlpha[n] << 24 | (kind ? 0x6464C8u : 0xC86432u);
  const int32_t bolts = diamond ? 3 : 2;
  for (int32_t i = -(n - 1); i <= n - 1; ++i)
    for (int32_t j = -(n - 1); j <= n - 1; ++j) {
      // For n = 3, cell (1, 1) stays and (1, 2) is dropped.
      if (diamond && std::abs(i) + std::abs(j) > n - 1) continue;
      const D3DXVECTOR3 q = p + D3DXVECTOR3(static_cast<float>(j) * c, 0.0f, static_cast<float>(i) * c);
      for (int32_t l = 0; l < bolts; ++l) {
        CLightningVolt* volt = SpawnLightningVolt(q, kBoltHeight, (l == 0 ? 1.0f : 0.5f) * 0.8f * s, 1.0);
        if (!volt) continue;
        volt->pointed_ends = 1;
        volt->elapsed = -d;
        if (kind == 0) LoadEffectTexture(&volt->texture, "thunder_04");
      }
      if (CBillboard* item = SpawnBillboard("circle_11", &q.x, 5.0f * s * s, glow, 5, kGlowLifetime))
        item->elapsed = -d;
      // Placed after the volts and the glow, so outer cells lose only their ball.
      if (centre_ball_only && (i != 0 || j != 0)) continue;
      if (auto* ball = new (std::nothrow) CThunderBall(q, kind, 1.0, 5.0f * s * b * s, 0.7f)) ball->elapsed = -d;
    }
}

void SpawnThunderGridOf(thunder_grid_t grid, const D3DXVECTOR3& p, int32_t n, float s, bool diamond) {
  SpawnThunderGrid(p, n, s, 1, diamond, 0.5f, 5.0f, false, 0.0);
  for (const thunder_grid_sound_t& sound : kThunderGrids[grid].sounds)
    if (sound.name) PlaySoundEffect(sound.name, sound.percent, 0);
}
