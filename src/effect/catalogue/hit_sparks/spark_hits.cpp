/*
 * Composes the spark, shine and fountain hits from shared hit blocks. The rows hold colours and
 * proportions, while the spawners scale them by the caller's size and pass one delay to all blocks
 * of a hit. The volley reuses the general spark hit with later and later delays instead of keeping
 * a timer.
 */
#include <cmath>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"
#include "effect/catalogue/hit_sparks/hit_sparks.h"
#include "effect/tween/random_points.h"
#include "framework/sound/play_sound_effect.h"

namespace hit_sparks_local {

constexpr float kTwoPi = 6.2831855f;
constexpr int kVolleyHits = 5;
constexpr double kVolleyApart = 0.07;

}  // namespace hit_sparks_local

//                                         main         core         k     shards       reach n  ring         rings
const hit_sparks_row_t kHitSparksBlueSmall{0xC85A5AE6u, 0x8C5A5AE6u, 1.0f, 0x8C6464C8u, 0.8f, 4, 0u, 1};
const hit_sparks_row_t kHitSparksBlue{0xC85A5AE6u, 0x8C5A5AE6u, 1.0f, 0x8C6464C8u, 1.1f, 8, 0xF03232C8u, 2};
const hit_sparks_row_t kHitSparksGreen{0xC832C832u, 0x8C32C832u, 1.0f, 0x8C64FA14u, 1.1f, 8, 0xF0145014u, 2};
const hit_sparks_row_t kHitSparksOrange{0xDCC85032u, 0xA0C85032u, 1.2f, 0x8CC86432u, 1.1f, 8, 0u, 1};
// Differs from the plain orange row in the last two values: it has a ring colour and two flash
// rings instead of one.
const hit_sparks_row_t kHitSparksOrangeRing{0xDCC85032u, 0xA0C85032u, 1.2f, 0x8CC86432u, 1.1f, 8, 0xF0C85032u, 2};

// Size and row multiply: at s = 10 the small blue row throws its shards to a reach of 8, the other
// rows to 11.
void SpawnHitSparksOf(const hit_sparks_row_t& row, const D3DXVECTOR3& p, float s, float rotation, double delay) {
  SpawnHitSparks(p, row.core, s, rotation, row.stretch, true, row.main, delay);
  SpawnBall03Primitives(row.shards, 0.6f, delay, p, row.streak, 0.15f, row.reach * s);
  // A ring colour of 0 means no ring, so a row cannot ask for a ring in colour 0.
  if (row.ring != 0) SpawnHit2Primitives3(12, 0.5f, 0.8f, delay, p, row.ring, 1.2f * s);
  SpawnCircleFlash(row.rings, 1.0f, delay, p, row.main, s);
}

void SpawnHitSparksVolley(const D3DXVECTOR3& p, float s) {
  using namespace hit_sparks_local;
  for (int i = 0; i < kVolleyHits; ++i) {
    // Gives 0, 0.07, 0.14, 0.21 and 0.28 s, for the hit and its sound alike.
    const double t = kVolleyApart * i;
    D3DXVECTOR3 q = p;
    if (i > 0) {
      // The angles are drawn in separate statements to fix their order; C++ leaves the order of
      // evaluation inside one argument list open.
      const float a = kTwoPi * RandomFraction();
      const float b = kTwoPi * RandomFraction();
      // The bracketed vector has length 1, since the squares of its parts sum to cos² a + sin² a,
      // so the hit lands exactly s from p.
      q += s * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b));
    }
    const float turn = kTwoPi * RandomFraction();
    SpawnHitSparksOf(kHitSparksOrange, q, s, turn, t);
    PlaySoundEffect("sb020", 100, t);
  }
}

//                                  spray        shine start  shine end    ring
const shine_hit_row_t kShineHitRed{0xC8C83232u, 0x00C86432u, 0x00C83232u, 0xF0C85032u};
const shine_hit_row_t kShineHitBlue{0xC83232C8u, 0x006464C8u, 0x003232C8u, 0xF06464C8u};
const shine_hit_row_t kShineHitGreen{0xC832C832u, 0x0064FA14u, 0x0032C832u, 0xF064FA14u};

void SpawnShineHitOf(const shine_hit_row_t& row, const D3DXVECTOR3& p, float s) {
  SpawnHit2Primitives2(p, row.spray, 0.15f, 1.4f * s, 0.6f, 0.0);
  // Two balls of the same colours and timing but different sizes, 15 and 20 for s = 10, lie over
  // each other.
  SpawnShineBall(p, row.shine_start, 1.5f * s, row.shine_end, 0.2, 0.0);
  SpawnShineBall(p, row.shine_start, 2.0f * s, row.shine_end, 0.2, 0.0);
  SpawnCircleFlash(1, 1.0f, 0.0, p, row.ring, s);
}

void SpawnShineHitGreenRing(const D3DXVECTOR3& p, float s) {
  // The colours of this part come from the fixed hit; only the circle flash is coloured here.
  SpawnFixedHit(fixed_hit_t::shard_shine_streak_green, p, s);
  SpawnCircleFlash(2, 1.0f, 0.0, p, 0xF064FA14u, s);
}

const kind_table_t<fountain_colours_t, 6> kFountainHitKinds{{{
                                                                {0xC8C85032u, 0xF0C83232u},
                                                                {0xC86464C8u, 0xF03232C8u},
                                                                {0xC864FA14u, 0xF0145014u},
                                                                {0xC8969632u, 0xF03C3C14u},
                                                                {0xC8643296u, 0xF050283Cu},
                                                                {0xC8C86432u, 0xF0C85032u},
                                                            }},
                                                            {0xC8C86432u, 0xF0C83232u}};

void SpawnFountainHit(const D3DXVECTOR3& p, int32_t type, float s) {
  // The ring colour is used twice, for the circle flash and for the upright streaks, so both
  // match.
  const fountain_colours_t& c = kFountainHitKinds[type];
  SpawnBall03Fountain(p, c.fountain, s);
  SpawnCircleFlash(2, 1.4f, 0.0, p, c.ring, s);
  SpawnHit2Primitives3(12, 1.0f, 0.8f, 0.0, p, c.ring, 1.2f * s);
}
