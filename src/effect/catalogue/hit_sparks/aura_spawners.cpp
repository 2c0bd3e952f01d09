/*
 * Builds the combo bursts, the gathering flash and the chant squares from child effects and glow
 * items. Colours come from the kind tables or are fixed in the call, and later pieces are held
 * back by a negative elapsed time. The combo spawners also depend on the shared SpawnGroupFlag,
 * which has to be set while their pieces are being constructed.
 */
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/catalogue/combo/combo.h"
#include "effect/catalogue/hit_sparks/hit_sparks.h"
#include "effect/catalogue/status/battle_status.h"
#include "effect/smoke/concentrate.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace aura_spawners_local {

constexpr int32_t kItemPass = 5;

// What is made inside the scope joins time group 2; the flag is cleared
// when it ends.
class group2_scope_t {
 public:
  group2_scope_t() { SpawnGroupFlag = true; }
  // Writes false rather than the earlier value, so the end of a nested scope would also end the
  // outer one.
  ~group2_scope_t() { SpawnGroupFlag = false; }
  group2_scope_t(const group2_scope_t&) = delete;
  group2_scope_t& operator=(const group2_scope_t&) = delete;
};

void combo(const D3DXVECTOR3& p, const combo_pair_t& colours, bool sound, float s) {
  new (std::nothrow) efEffect::CCombo(s, p, colours.first, colours.second, sound, kItemPass);
}

// A spawner may hand back null, so the delay is set only on an item that exists.
void delayed(CBillboard* item, double delay) {
  if (item) item->elapsed = -delay;
}

}  // namespace aura_spawners_local

const kind_table_t<combo_pair_t, 7> kComboBurstKinds{{{
                                                         {0x64C85050u, 0x78C83232u},
                                                         {0x646464C8u, 0x783232C8u},
                                                         {0x5064FA14u, 0x60145014u},
                                                         {0x64969632u, 0x783C3C14u},
                                                         {0x78643296u, 0x9028143Cu},
                                                         {0x64C86432u, 0x78502814u},
                                                         {0x646464C8u, 0x783232C8u},
                                                     }},
                                                     {0x46A0A0A0u, 0x54808080u}};

void SpawnComboBurst(const D3DXVECTOR3& p, int32_t type, float s) {
  // The scope needs a name: an unnamed temporary would be destroyed at the semicolon, before the
  // combo is made.
  const aura_spawners_local::group2_scope_t group2;
  aura_spawners_local::combo(p, kComboBurstKinds[type], true, s);
}

void SpawnComboPair(const D3DXVECTOR3& p, float s) {
  using namespace aura_spawners_local;
  {
    // The inner block ends the group before the sounds are played.
    const group2_scope_t group2;
    combo(p, {0x64C85050u, 0x78C83232u}, false, s);
    // Of the two combos, just this one is given the sound flag.
    combo(p, {0x64C86432u, 0x78502814u}, true, s);
    SpawnBall02Rise(p, 0xC8C86432u, s, 0.0);
  }
  PlaySoundEffect("ef082", 100, 0);
  PlaySoundEffect("ef109", 100, 0);
}

const kind_table_t<uint32_t, 6> kGatherFlashKinds{
    {{0x64C85050u, 0x646464C8u, 0x5064FA14u, 0x64969632u, 0x78643296u, 0x64C86432u}}, 0x64FFFFFFu};

void SpawnGatherFlash(const D3DXVECTOR3& p, int32_t type) {
  using namespace aura_spawners_local;
  // The kind's colour goes to the "circle_11" glows alone; the "circle_04" glow and the streaks
  // keep fixed colours.
  const uint32_t c = kGatherFlashKinds[type];
  const float at[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 2; ++i) {
    const double round = 0.1 * i;
    // Over both rounds these start at 0, 0.08, 0.1 and 0.18 s; the other pieces start with their
    // round, at 0 and 0.1 s.
    for (int j = 0; j < 2; ++j) delayed(SpawnBillboard("circle_11", at, 40.0f, c, kItemPass, 0.4), 0.08 * j + round);
    delayed(SpawnBillboard("circle_04", at, 80.0f, 0x64FFFFFFu, kItemPass, 0.4), round);
    if (auto* gather = new (std::nothrow) efEffect::CConcentrate(p, 0x786464C8u, kItemPass, 0.15, 0.005, 40.0f, 0.2f))
      gather->elapsed = -round;
  }
}

void SpawnChantSquares(const D3DXVECTOR3& p, float s) {
  PlaySoundEffect("ef805", 100, 0);
  // The fainter square is the larger one, 13 against 10 for s = 10.
  new (std::nothrow) efEffect::CMagicSquare(p, 0x286464C8u, -1.0f, 1.0, 1.3f * s);
  new (std::nothrow) efEffect::CMagicSquare(p, 0x506464C8u, 1.0f, 1.0, s);
  SpawnBall02Rise(p, 0xC83232C8u, s, 0.0);
  SpawnBall02Rise(p, 0xC86464C8u, s, 0.3);
  SpawnBall02Rise(p, 0xC86464C8u, s, 0.6);
}
