/*
 * Shows a paper charm as a relay of short-lived quads: one flies in, and others take over at the
 * moment it expires. SpawnCharmSeal schedules the whole relay up front through delays and returns
 * the landing time. SpawnCharmSealsOf repeats it for the count in the table and places the result
 * sounds at the first landing.
 */
#include "effect/catalogue/charm_seals/charm_seals.h"

#include <array>

#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/spawn/glow_spawners.h"
#include "framework/sound/play_sound_effect.h"

namespace {

// One and a half turns down to the resting tilt.
constexpr float kFlightTurn = 8.6393795f;
constexpr float kRestTilt = -0.7853982f;
constexpr float kDropTilt = -1.5707964f;

// A "fuda" quad in pass 2 at p, resting size (w, h), tilt r, drawn over
// everything.
item_builder_t<CBillboard> charm(double lifetime, const D3DXVECTOR3& p, float w, float h, float r,
                                 uint32_t colour, double delay) {
  BillboardParams params = ItemParams(p, w, h, colour);
  params.rotation = r;
  auto item = a_billboard(lifetime, params, 2);
  item.texture("fuda").delay(delay).depth(false);
  return item;
}

struct seals_row_t {
  int32_t charms;
};

// Indexed by charm_seals_t, so the rows must keep the order of its enumerators.
constexpr variant_table_t<seals_row_t, 3> kSeals{{{{1}, {2}, {3}}}};
// Between one charm's flight and the next.
constexpr double kCharmApart = 0.08;

}  // namespace

double SpawnCharmSeal(bool success, double delay, const D3DXVECTOR3& p, int32_t colour_index, float s) {
  const uint32_t c = kSealColours[colour_index].charm;
  const double landed = delay + kCharmFlight;
  // Ends at the size and tilt the landed charm starts from; if only one side is changed, the charm
  // jumps on landing.
  charm(kCharmFlight, p, 1.5f * s, 3.0f * s, kFlightTurn, c, delay)
      .size_to(EaseLinear, 0.5f * s, s)
      .rotate_to(EaseLinear, kRestTilt)
      .envelope(0.1f, 1.0f);
  if (success) {
    charm(0.7, p, 0.5f * s, s, kRestTilt, c, landed).envelope(0.0f, 0.7f);
    charm(0.7, p, 0.5f * s, s, kRestTilt, WithAlpha(c, 0x80), landed)
        .size_to(EaseSqrt, 0.7f * s, 1.4f * s)
        .envelope(0.0f, 0.7f);
    const float at[3] = {p.x, p.y, p.z};
    // A negative elapsed time holds a cross back until its clock climbs to zero: with no delay
    // they start at -0.7 and -0.78.
    for (const double after : {0.0, 0.08})
      if (CBillboard* cross = SpawnBillboard("cross_01", at, 3.0f * s, WithAlpha(c, 0x80), 5, 0.4))
        cross->elapsed = -(landed + after);
  } else {
    charm(0.8, p, 0.5f * s, s, kRestTilt, c, landed)
        .move_to(EaseSquare, p - D3DXVECTOR3(0.0f, 1.5f * s, 0.0f))
        .rotate_to(EaseLinear, kDropTilt)
        .envelope(0.0f, 0.7f);
  }
  return landed;
}

void SpawnCharmSealsOf(charm_seals_t seals, const D3DXVECTOR3& p, int32_t colour_index, float s,
                       bool success) {
  const seals_row_t& row = kSeals[seals];
  double first_landing = 0.0;
  for (int32_t i = 0; i < row.charms; ++i) {
    const double landing = SpawnCharmSeal(success, kCharmApart * i, p, colour_index, s);
    // The sounds follow the first charm, at 0.7 s, though a third lands at 0.86 s.
    if (i == 0) first_landing = landing;
  }
  PlaySoundEffect("ef037", 100, 0.0);
  if (success) {
    PlaySoundEffect("ef906", 90, first_landing);
    PlaySoundEffect("ef014", 100, first_landing);
  } else {
    PlaySoundEffect("se023", 100, first_landing);
  }
}
