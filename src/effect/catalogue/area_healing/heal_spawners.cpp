/*
 * Turns one row of the heal table into a set of independent effects at a point. The row's circle
 * kind selects the main effect, with the rain emitted ahead of a healing circle, and its cure and
 * blossom fields add further effects on top. Nothing is returned or kept here, and a failed
 * allocation just leaves that effect out. Staggered starts are made by delays on the rain's items
 * and by negative clocks on the effects.
 */
#include <cmath>
#include <new>

#include "effect/catalogue/area_healing/area_healing.h"
#include "effect/catalogue/cures/cures.h"
#include "effect/catalogue/healing/healing.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"

namespace heal_spawners_local {

namespace draw = efEffect::smoke_random;

constexpr int kRainDrops = 40;

// A ground point of the rain: within 1.3 s of p.
D3DXVECTOR3 rain_ground(const D3DXVECTOR3& p, float s) {
  // The square root keeps the drops evenly spread over the disc instead of bunched around p.
  const float d = std::sqrt(draw::R()) * 1.3f * s;
  const float b = draw::kTwoPi * draw::R();
  return p + D3DXVECTOR3(d * std::cos(b), 0.0f, d * std::sin(b));
}

// Forty falling light streaks, then forty crosses lower and lower, 0.02 s
// apart.
void light_rain(const D3DXVECTOR3& p, float s, float h) {
  for (int i = 0; i < kRainDrops; ++i) {
    const D3DXVECTOR3 g = rain_ground(p, s);
    const float y = (1.4f + 0.35f * draw::R()) * h;
    const float w = (0.02f + 0.02f * draw::R()) * 3.0f * s;
    a_primitive(1.6, ItemParams(g + D3DXVECTOR3(0.0f, y, 0.0f), w, w, 0xC8FFFFFFu), 5)
        .texture("ball_02")
        .move_to(EaseLinear, g)
        .envelope(0.1f, 0.9f)
        .stand_on(D3DXVECTOR3(0.0f, 1.0f, 0.0f))
        .depth(true)
        .delay(0.02 * i);
  }
  for (int i = 0; i < kRainDrops; ++i) {
    const D3DXVECTOR3 g = rain_ground(p, s);
    const float fall = 1.4f + 0.35f * draw::R();
    // The middle height sinks from 1.0 to about 0.4 of the drawn fall height over the forty
    // crosses, with 0.2 of scatter either way: 0.8 to 1.2 at i = 0, 0.5 to 0.9 at i = 20.
    const float y = (1.0f - 0.6f * static_cast<float>(i) / kRainDrops + 0.4f * draw::R() - 0.2f) * fall * h;
    const float half = (0.15f + 0.15f * draw::R()) * s;
    BillboardParams params = ItemParams(g + D3DXVECTOR3(0.0f, y, 0.0f), half, half, 0xFFFFFFFFu);
    params.rotation = draw::kQuarterPi;
    a_billboard(0.3, params, 5).texture("cross_01").envelope(0.4f, 0.6f).depth(false).delay(0.02 * i);
  }
}

}  // namespace heal_spawners_local

void SpawnHealRow(int32_t index, const D3DXVECTOR3& p, float s, float h) {
  using namespace heal_spawners_local;
  const heal_row_t* row = kHealRows.find(index);
  if (!row) return;
  if (row->circle == heal_circle_t::light_rain) light_rain(p, s, h);
  // Only the area kind stops here; light_rain goes on to the else branch and gets a healing circle
  // as well.
  if (row->circle == heal_circle_t::area) {
    new (std::nothrow) efEffect::CAreaHealing(p, row->factor, row->glint_size * s, s, h);
  } else if (auto* healing = new (std::nothrow)
                 efEffect::CHealing(p, row->factor, row->colour, row->glints, row->glint_size * s, s, h)) {
    // The clock starts below zero, so the circle reaches its time 0 when the rain is already 0.3 s
    // old.
    if (row->circle == heal_circle_t::light_rain) healing->elapsed = -0.3;
  }
  if (row->cure) new (std::nothrow) efEffect::CCureBadStatus(p, 0x78FFFFFFu, 1.0f, s);
  // Scatter i starts its clock at -0.2 i: 0, -0.2 and -0.4 for three. The scatter point is raised
  // by blossom_high × h, but p.y is passed as the ground so that the leaves come to rest at the
  // foot of the circle.
  for (int32_t i = 0; i < row->blossoms; ++i)
    if (auto* blossom = new (std::nothrow)
            efEffect::CSakura(p + D3DXVECTOR3(0.0f, row->blossom_high * h, 0.0f), row->blossom_r * s, p.y))
      blossom->elapsed = -0.2 * i;
}
