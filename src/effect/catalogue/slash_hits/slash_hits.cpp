// The slash, ice and spark hits as rows of the stroke hit, and the graded
// wrappers.
#include "effect/catalogue/slash_hits/slash_hits.h"

#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/slash_hits/stroke_hit_recipe.h"

// Any variant other than 1 is red. StrokeAngle turns b = -30 into 330 degrees, and a negative m
// then reflects that to 30.
void SpawnSlashHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                   bool circles, uint8_t variant) {
  stroke_hit::Spawn(
      variant == 1 ? stroke_hit::kind_t::slash_blue : stroke_hit::kind_t::slash_red,
      {.p = p, .strong = strong, .a = a, .theta = StrokeAngle(b, m), .d = d, .e = e, .circles = circles});
}

// e = 0 leaves out the smoke spiral.
void SpawnSlashHitLight(const D3DXVECTOR3& p, float a, float b, float m) {
  SpawnSlashHit(p, false, a, b, m, 1.0f, 0.0f, false, 0);
}

// Adds the strong sounds, streaks 1.4 times as long and a spiral of radius 1.5 a.
void SpawnSlashHitMedium(const D3DXVECTOR3& p, float a, float b, float m) {
  SpawnSlashHit(p, true, a, b, m, 1.4f, 1.5f * a, false, 0);
}

// The only grade with circle flashes; its streaks travel three times as far as the light grade's.
void SpawnSlashHitHeavy(const D3DXVECTOR3& p, float a, float b, float m) {
  SpawnSlashHit(p, true, a, b, m, 3.0f, 2.0f * a, true, 0);
}

void SpawnIceSlashHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                      bool circles) {
  stroke_hit::Spawn(
      stroke_hit::kind_t::ice,
      {.p = p, .strong = strong, .a = a, .theta = StrokeAngle(b, m), .d = d, .e = e, .circles = circles});
}

// The one spawner here that sets a base delay; the slash and ice hits keep the default 0.
void SpawnSparkHit(const D3DXVECTOR3& p, bool strong, float a, float b, float m, float d, float e,
                   bool circles, int32_t scheme, double base_delay) {
  stroke_hit::Spawn(scheme == 3 ? stroke_hit::kind_t::spark_green : stroke_hit::kind_t::spark_yellow,
                    {.p = p,
                     .strong = strong,
                     .a = a,
                     .theta = StrokeAngle(b, m),
                     .d = d,
                     .e = e,
                     .circles = circles,
                     .base_delay = FiniteDelay(base_delay)});
}

void SpawnSparkHitBurst(const D3DXVECTOR3& p, float a) {
  // Scheme 4 is not 3, hence yellow. The angle yields no theta, so the mirror value is not read,
  // and for a positive a, e = 2 a merely switches the lightning on.
  SpawnSparkHit(p, true, a, kNoStrokeAngle, kNoStrokeAngle, 3.0f, 2.0f * a, true, 4, 0.0);
}
