/*
 * Dresses the straight upper hit with rings, sparks, shards, streaks and a flash, all at one point
 * and scaled by one size. A single routine lays them from a table of colours, and the two public
 * functions differ only in the table they pass. The main effect is made last and looks after
 * itself from then on, so nothing is returned.
 */
#include <new>

#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/spawn/glow_spawners.h"

namespace {

// What the orange and blue straight upper hits are dressed in.
struct upper_hit_dress_t {
  uint32_t ring;    // the two "circle_11"
  uint32_t sparks;  // SpawnHitSparks' streak and glow
  uint32_t spark_glow;
  float stretch;
  uint32_t shards;   // SpawnBall03Primitives
  uint32_t streaks;  // SpawnHit2Primitives3
  uint32_t flash;    // SpawnCircleFlash
  // Has to agree with the colours above it: CUpperHitEx2 reads 0 as orange and 1 as blue.
  uint8_t colour_flag;
};

constexpr upper_hit_dress_t kOrange{0x64C86432u, 0xA0C85032u, 0xDCC85032u, 1.2f,
                                    0x8CC86432u, 0xF0C85032u, 0xDCC85032u, 0};
constexpr upper_hit_dress_t kBlue{0x646464C8u, 0x8C5A5AE6u, 0xC85A5AE6u, 1.0f,
                                  0x8C6464C8u, 0xF03232C8u, 0xC85A5AE6u, 1};

void SpawnUpperHitEx2Dressed(const upper_hit_dress_t& dress, const D3DXVECTOR3& p, float s) {
  SpawnBillboard("circle_11", &p.x, 3.0f * s, dress.ring, efEffect::kUpperHitItemPass, 0.4);
  // A second, equal ring held back by 0.08 s, so the two spread one behind the other.
  if (CBillboard* late =
          SpawnBillboard("circle_11", &p.x, 3.0f * s, dress.ring, efEffect::kUpperHitItemPass, 0.4))
    late->elapsed = -0.08;
  // This larger ring is white in both dresses.
  SpawnBillboard("circle_04", &p.x, 6.0f * s, 0x64FFFFFFu, efEffect::kUpperHitItemPass, 0.4);
  SpawnHitSparks(p, dress.sparks, s, 0.0f, dress.stretch, true, dress.spark_glow, 0.0);
  SpawnBall03Primitives(8, 0.6f, 0.0, p, dress.shards, 0.15f, 1.1f * s);
  SpawnHit2Primitives3(12, 0.5f, 0.8f, 0.0, p, dress.streaks, 1.2f * s);
  SpawnCircleFlash(2, 1.0f, 0.0, p, dress.flash, s);
  new (std::nothrow) efEffect::CUpperHitEx2(s, p, dress.colour_flag);
}

}  // namespace

void SpawnUpperHitEx2Orange(const D3DXVECTOR3& p, float size) { SpawnUpperHitEx2Dressed(kOrange, p, size); }

void SpawnUpperHitEx2Blue(const D3DXVECTOR3& p, float size) { SpawnUpperHitEx2Dressed(kBlue, p, size); }
