// The shock hit: a row of the stroke hit without streaks, its lightning
// always on.
#include <optional>

#include "effect/catalogue/hit_companions/hit_companions.h"
#include "effect/catalogue/resonance/resonance.h"
#include "effect/catalogue/slash_hits/stroke_hit_recipe.h"

void SpawnShockHit(const D3DXVECTOR3& p, float size, double delay) {
  // A delay that is not a finite number would keep every piece waiting.
  stroke_hit::Spawn(stroke_hit::kind_t::shock, {.p = p,
                                                .strong = false,
                                                .a = size,
                                                .theta = std::nullopt,
                                                .d = 1.0f,
                                                .e = 1.0f,
                                                .circles = false,
                                                .base_delay = FiniteDelay(delay)});
}
