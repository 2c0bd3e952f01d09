/*
 * Sets off the whole storm in one call. The fire storm and glaciation are made first, then a
 * square of cells is walked and GrandStormCell decides from the distance alone what each cell
 * gets, and last come the swirls and sounds. Delays are made by giving a new effect a negative
 * elapsed time, so no object has to stay behind to time them.
 */
#include <cstdlib>
#include <new>

#include "effect/catalogue/crush/crush.h"
#include "effect/catalogue/fire_bursts/fire_bursts.h"
#include "effect/catalogue/fire_storm/fire_storm.h"
#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/wind/wind.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace grand_storm_local {

namespace draw = efEffect::smoke_random;

// The grid and most sounds start this much after the call.
constexpr double kDelay = 0.3;
// Must be at least the largest distance GrandStormCell answers to, which is 3. The square has 49
// cells, of which 8 get lightning, 12 a rock and the centre the big rock.
constexpr int kGridReach = 3;
constexpr float kCell = 5.0f;
constexpr int kSwirls = 8;

// Three volts (the first twice as wide), a glow and a ball of lightning.
void lightning_point(const D3DXVECTOR3& q) {
  // Each volt is tested by itself, so one that could not be made does not stop the others, the
  // glow or the ball.
  for (float half_width : {0.8f, 0.4f, 0.4f})
    if (CLightningVolt* volt = SpawnLightningVolt(q, 40.0f, half_width, 1.0)) {
      volt->pointed_ends = 1;
      volt->elapsed = -kDelay;
    }
  if (CBillboard* glow = SpawnBillboard("circle_11", &q.x, 6.5f, 0x806464C8u, 5, 0.7)) glow->elapsed = -kDelay;
  if (auto* ball = new (std::nothrow) CThunderBall(q, 1, 1.0, 2.5f, 0.7f)) ball->elapsed = -kDelay;
}

// A crushing rock of extent (2k, 4k, 2k) sunk k into the ground at q,
// breaking as "crush_break".
void rock_point(const D3DXVECTOR3& q, float k) {
  // With k = 1.2 the extent is 2.4 by 4.8 by 2.4 and the position lies 1.2 below q.
  auto* rock = new (std::nothrow) efEffect::CCrush(q - D3DXVECTOR3(0.0f, k, 0.0f), D3DXVECTOR3(2 * k, 4 * k, 2 * k), 0);
  if (!rock) return;
  rock->BindModel("crush_break");
  rock->elapsed = -kDelay;
}

}  // namespace grand_storm_local

storm_cell_t GrandStormCell(int m) {
  // Distance 1 stays empty, leaving a gap around the big rock, as does everything beyond 3, such
  // as the square's corners at distance 6.
  switch (m) {
    case 0:
      return storm_cell_t::big_rock;
    case 2:
      return storm_cell_t::lightning;
    case 3:
      return storm_cell_t::rock;
    default:
      return storm_cell_t::empty;
  }
}

void SpawnGrandStorm(const D3DXVECTOR3& p) {
  using namespace grand_storm_local;
  new (std::nothrow) efEffect::CFireStorm(p, 2.0f);
  new (std::nothrow) efEffect::CGlaciation(p, 1, 0.6, 0.0, 1.0f);
  for (int dx = -kGridReach; dx <= kGridReach; ++dx)
    for (int dz = -kGridReach; dz <= kGridReach; ++dz) {
      // Cells are spaced on x and z only, so they all keep the height of p, whatever the ground
      // does there.
      const D3DXVECTOR3 q = p + D3DXVECTOR3(kCell * static_cast<float>(dx), 0.0f, kCell * static_cast<float>(dz));
      switch (GrandStormCell(std::abs(dx) + std::abs(dz))) {
        case storm_cell_t::lightning:
          lightning_point(q);
          break;
        case storm_cell_t::big_rock:
          rock_point(q, 1.2f);
          break;
        case storm_cell_t::rock:
          rock_point(q, 0.8f);
          break;
        case storm_cell_t::empty:
          break;
      }
    }
  for (int i = 0; i < kSwirls; ++i) {
    // Drawn before the spawn, so each swirl uses up one random value even when it is refused.
    const double lifetime = 1.6 + 0.4 * draw::R();
    // The swirls follow each other 0.2 s apart: the first starts at once, the eighth after 1.4 s.
    if (CBillboard* swirl = SpawnWindSpiral(p, 0.0f, 30.0f, 0x64FFFFFFu, 2, lifetime))
      swirl->elapsed = -0.2 * i;
  }
  // These sounds get the same delay as the grid, so changing kDelay moves both together; the two
  // after the loop start at once.
  for (const char* name : {"ef153", "ef931", "ef930", "ef803", "ef073", "ef810", "ef806"})
    PlaySoundEffect(name, 100, kDelay);
  PlaySoundEffect("ef077", 100, 0.0);
  PlaySoundEffect("ef121", 100, 0.0);
}
