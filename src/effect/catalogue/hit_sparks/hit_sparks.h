// The hit-spark and aura spawners: coloured spark hits for physical and
// elemental blows, shine hits, the fountain hit, the combo bursts, chant
// squares and the gathering flash, each composed from the hit building
// blocks and the particle helpers (the dark vortex is with the drains). Nothing is kept: the items
// belong to their managers and the child effects register themselves.
// Every random value comes from the program-wide engine in the order of the
// blocks called.
#pragma once

#include <cstdint>

#include "effect/recipes/kind_table.h"
#include "platform/d3dx9/d3dx9math.h"

// ---- spark hits: sparks, a "ball_03" shard burst, an optional ring of
// upright "hit2" streaks and a circle flash ----

struct hit_sparks_row_t {
  uint32_t main;     // the glows and the circle flash
  uint32_t core;     // the spark's core
  float stretch;     // widens the glows
  uint32_t streak;   // the shards
  float reach;       // of the shards, × size
  int32_t shards;
  uint32_t ring;     // the upright streaks; 0 for none
  int32_t rings;     // of the circle flash
};

extern const hit_sparks_row_t kHitSparksBlueSmall;
extern const hit_sparks_row_t kHitSparksBlue;
extern const hit_sparks_row_t kHitSparksGreen;
extern const hit_sparks_row_t kHitSparksOrange;
extern const hit_sparks_row_t kHitSparksOrangeRing;

// The spark hit of `row` at p of size s, its spark turned by `rotation`
// (radians), everything starting `delay` seconds late.
void SpawnHitSparksOf(const hit_sparks_row_t& row, const D3DXVECTOR3& p, float s, float rotation, double delay);

inline void SpawnHitSparksBlueSmall(const D3DXVECTOR3& p, float s, float rotation) {
  SpawnHitSparksOf(kHitSparksBlueSmall, p, s, rotation, 0.0);
}
inline void SpawnHitSparksBlue(const D3DXVECTOR3& p, float s, float rotation) {
  SpawnHitSparksOf(kHitSparksBlue, p, s, rotation, 0.0);
}
inline void SpawnHitSparksGreen(const D3DXVECTOR3& p, float s, float rotation) {
  SpawnHitSparksOf(kHitSparksGreen, p, s, rotation, 0.0);
}
inline void SpawnHitSparksOrange(const D3DXVECTOR3& p, float s, float rotation) {
  SpawnHitSparksOf(kHitSparksOrange, p, s, rotation, 0.0);
}
inline void SpawnHitSparksOrangeRing(const D3DXVECTOR3& p, float s, float rotation) {
  SpawnHitSparksOf(kHitSparksOrangeRing, p, s, rotation, 0.0);
}

// Five orange spark hits 0.07 s apart, each with "sb020": the first at p,
// the others at distance s in random directions. Draws per hit after the
// first: the two direction angles; then per hit the spark's turn and the
// shards' draws.
void SpawnHitSparksVolley(const D3DXVECTOR3& p, float s);

// ---- shine hits: a "hit2" spray, two shine balls and a circle flash ----

struct shine_hit_row_t {
  uint32_t spray;
  uint32_t shine_start;
  uint32_t shine_end;
  uint32_t ring;
};

extern const shine_hit_row_t kShineHitRed;
extern const shine_hit_row_t kShineHitBlue;
extern const shine_hit_row_t kShineHitGreen;

void SpawnShineHitOf(const shine_hit_row_t& row, const D3DXVECTOR3& p, float s);

inline void SpawnShineHitRed(const D3DXVECTOR3& p, float s) { SpawnShineHitOf(kShineHitRed, p, s); }
inline void SpawnShineHitBlue(const D3DXVECTOR3& p, float s) { SpawnShineHitOf(kShineHitBlue, p, s); }
inline void SpawnShineHitGreen(const D3DXVECTOR3& p, float s) { SpawnShineHitOf(kShineHitGreen, p, s); }

// The wide green shine hit with a two-ring green circle flash.
void SpawnShineHitGreenRing(const D3DXVECTOR3& p, float s);

// ---- by colour kind (1 red, 2 blue, 3 green, 4 yellow, 5 purple, 6
// orange; every other kind takes the other row) ----

struct fountain_colours_t {
  uint32_t fountain;
  uint32_t ring;
};
extern const kind_table_t<fountain_colours_t, 6> kFountainHitKinds;

// A "ball_03" fountain, a circle flash and a ring of upright streaks.
void SpawnFountainHit(const D3DXVECTOR3& p, int32_t type, float s);

// A combo ring burst of time group 2 with its sound, in the pair of the kind
// (kinds 1 to 7; 7 is blue as 2).
struct combo_pair_t {
  uint32_t first;
  uint32_t second;
};
extern const kind_table_t<combo_pair_t, 7> kComboBurstKinds;
void SpawnComboBurst(const D3DXVECTOR3& p, int32_t type, float s);

// A red and an orange combo of time group 2 with rising sparks, then "ef082"
// and "ef109".
void SpawnComboPair(const D3DXVECTOR3& p, float s);

// Two rounds, 0.1 s apart, of gathering "circle_11" and "circle_04" flashes
// and a gathering of streaks; the colour by kind. No size.
extern const kind_table_t<uint32_t, 6> kGatherFlashKinds;
void SpawnGatherFlash(const D3DXVECTOR3& p, int32_t type);

// "ef805", two chant squares turning opposite ways and three bursts of rising
// blue sparks 0.3 s apart.
void SpawnChantSquares(const D3DXVECTOR3& p, float s);
