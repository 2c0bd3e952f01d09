// The pieces every ice spike comes with: glint, wind gusts, glows, and the
// glaciation's spike directions and spike.
#include <cmath>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/catalogue/particles/particles.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/smoke/smoke_random.h"

namespace draw = efEffect::smoke_random;

// Two billboards share the place, lifetime and delay, but only the ring is returned; a caller
// cannot reach the star through the result.
CBillboard* SpawnIceCross(const D3DXVECTOR3& q, uint32_t colour, float size, float rotation, double lifetime,
                          double delay) {
  // The star starts with no size, so all of its extent comes from the eased size_to.
  BillboardParams star = ItemParams(q, 0.0f, 0.0f, colour);
  star.rotation = rotation;
  a_billboard(lifetime, star, 5)
      .texture("cross_01")
      .size_to(EaseSineBump, size)
      .envelope(0.1f, 0.6f)
      .delay(delay)
      .depth(false);
  // The ring keeps the colour at a third of the alpha: 0xFF becomes 0x55.
  const uint32_t ring_colour = WithAlpha(colour, (colour >> 24) / 3u);
  return a_billboard(lifetime, ItemParams(q, 0.3f * size, 0.3f * size, ring_colour), 5)
      .texture("circle_01")
      .size_to(EaseSineBump, 0.4f * size)
      .envelope(0.1f, 0.6f)
      .delay(delay)
      .depth(false)
      .item();
}

// The order settles whether the lifetime or the gust size is drawn first, and the lifetime comes
// from T() in one case and R() in the other. Swapping them changes which random numbers later
// pieces receive.
void SpawnIceWind(const D3DXVECTOR3& p, float g, ice_wind_order_t order, double delay, uint32_t colour) {
  double lifetime = 0.0;
  if (order == ice_wind_order_t::lifetime_first) lifetime = 0.7 + 0.2 * draw::T();
  const float gust = g * (0.8f + 0.4f * draw::R());
  if (order == ice_wind_order_t::size_first) lifetime = 0.7 + 0.2 * static_cast<double>(draw::R());
  // Start and end size of the two rings. A gust of 7 gives one growing from 2.8 to 7 and a smaller
  // one from 1.4 to 4.9.
  const float grow[2][2] = {{0.4f * gust, gust}, {0.2f * gust, 0.7f * gust}};
  // A negative elapsed time is the delay: with 0.5 it starts at -0.5 and reaches zero half a
  // second later.
  for (const auto& ring : grow)
    if (CPrimitive* wind = SpawnWindPrimitive(p, colour, ring[0], ring[1], 2, lifetime))
      wind->elapsed = -delay;
}

// The array reference makes the compiler insist on exactly two positions. Only the second glow
// takes the caller's colour.
void SpawnIceGlows(const D3DXVECTOR3 (&at)[2], float size, uint32_t second_colour, double lifetime,
                   double delay) {
  const uint32_t colours[2] = {0xA0643296u, second_colour};
  for (int i = 0; i < 2; ++i)
    a_billboard(lifetime, ItemParams(at[i], size, size, colours[i]), 5)
        .texture("ball_02")
        .envelope(0.1f, 0.9f)
        .delay(delay)
        .depth(false);
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// good.
const std::array<D3DXVECTOR3, 25>& GlaciationSpikeDirections() {
  static const std::array<D3DXVECTOR3, 25> table = [] {
    constexpr float kPi = 3.1415927f;
    // Rings from the top: how many spikes, their elevation and the azimuth
    // of the first.
    constexpr struct {
      // The counts must add up to the array's size, 1 + 3 + 6 + 9 + 6 = 25, because the fill below
      // does not check its index.
      int count;
      float elevation;
      float first;
    } kRings[] = {{1, kPi / 2, 0.0f},
                  {3, 3 * kPi / 8, 0.0f},
                  {6, kPi / 4, kPi / 3},
                  {9, kPi / 8, kPi / 6},
                  {6, 0.0f, 0.34906587f}};
    std::array<D3DXVECTOR3, 25> out{};
    size_t n = 0;
    for (const auto& ring : kRings)
      for (int k = 0; k < ring.count; ++k)
        out[n++] = UnitDirection(ring.elevation, 2 * kPi * static_cast<float>(k) / ring.count + ring.first);
    // Rounding in the float angle can leave a slight sideways part, so the top spike is set
    // exactly upright.
    out[0] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    return out;
  }();
  return table;
}

CEffectModel* SpawnGlaciationSpike(const D3DXVECTOR3& p, float e, float h, const D3DXVECTOR3& u, uint32_t n,
                                   double lifetime) {
  // A local array, good only for the length of the spawn call below.
  const float axis[3] = {u.x, u.y, u.z};
  const ice_crystal_at_t at{{p.x, p.y, p.z}, e, h, 0.0f, axis, n, lifetime, 0.0};
  return SpawnIceCrystal(kIceSpikeCrystal, at);
}
