/*
 * Places groups of nine leaning crystals and arranges such groups into a tower and a ring.
 * SpawnIceCrystals does the work for both, launching every piece at once with the caller's delay,
 * so no object here steps the group afterwards. Its random draws follow a fixed sequence, so
 * moving a statement that draws changes the look of all that come after it.
 */
#include "effect/catalogue/ice_crystals/ice_crystals.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "effect/catalogue/glaciation/glaciation.h"
#include "effect/catalogue/ice/ice_crystal.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "framework/sound/play_sound_effect.h"

namespace draw = efEffect::smoke_random;

namespace ice_crystals_local {

constexpr int kCrystals = 9;
// The pattern in spreads: the centre, the plus, then the diagonals.
constexpr float kOffsets[kCrystals][3] = {{0, 0, 0},        {0, 0, 1},         {0, 0, -1},
                                          {1, 0, 0},        {-1, 0, 0},        {0.5f, 0, -0.5f},
                                          {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}};
// Serves as the centre crystal's life, the time of the shattering sounds and the returned value,
// which keeps the three together.
constexpr double kStand = 0.8;
constexpr uint32_t kGlintColour = 0xFF6464C8u;

// normalize(λ o.x, 14 + λ o.y, λ o.z), turned about y by `angle` when it is
// not 0.
D3DXVECTOR3 lean_axis(const D3DXVECTOR3& o, float lean, float angle) {
  // The centre has offset 0 and stays upright. An offset of (4, 0, 0) tilts about 16 degrees at
  // lean 1 and about 36 at lean 2.5, so a wider spread also leans harder.
  D3DXVECTOR3 v(lean * o.x, 14 + lean * o.y, lean * o.z);
  D3DXVec3Normalize(&v, &v);
  if (angle != 0.0f) {
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle);
    D3DXVec3TransformNormal(&v, &v, &turn);
  }
  return v;
}

void play(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlaySoundEffect(name, 100, delay);
}

}  // namespace ice_crystals_local

namespace ice_crystals {

double SpawnIceCrystals(const D3DXVECTOR3& p, float size, float wind, float angle, float lean, float spread,
                        double delay) {
  using namespace ice_crystals_local;
  const float height = 24 * size;
  for (int i = 0; i < kCrystals; ++i) {
    // The offset is not turned by the angle; that turns the axes alone, so the crystals' feet keep
    // their places.
    const D3DXVECTOR3 o = spread * D3DXVECTOR3(kOffsets[i]);
    const D3DXVECTOR3 b = p + o;
    // The order of kOffsets sets who breaks first: the last diagonal at 0.72 s, the centre at 0.8
    // s.
    const double lifetime = kStand - 0.01 * i;
    const float width = 4 * size * (0.9f + 0.2f * draw::R());
    const D3DXVECTOR3 axis = lean_axis(o, lean, angle);
    const ice_crystal_at_t at{{b.x, b.y, b.z},         width,    height, 0.0f, axis,
                              IceShardSize(17 * size), lifetime, delay};
    SpawnIceCrystal(kIceSpikeCrystal, at);
    // At a wind of 0 the gusts' draws are skipped too, which shifts the random sequence for the
    // pieces that follow.
    if (wind > 0)
      for (int j = 0; j < 2; ++j) SpawnIceWind(b, 7 * wind, ice_wind_order_t::lifetime_first, delay);
    a_billboard(lifetime, ItemParams(b, 1.2f * width, 1.2f * width, 0x406464C8u), 5)
        .texture("ball_02")
        .envelope(0.1f, 0.9f)
        .depth(false)
        .delay(delay);
    // A braced list is evaluated left to right, so the two heights are drawn in a fixed order.
    const D3DXVECTOR3 glows[2] = {b + D3DXVECTOR3(0, height * draw::R(), 0),
                                  b + D3DXVECTOR3(0, height * draw::R(), 0)};
    SpawnIceGlows(glows, 0.8f * width, 0xA03232C8u, lifetime, delay);
    // The three glint values are drawn in separate statements, since C++ does not fix the order in
    // which a call's arguments are evaluated.
    const double glint_life = 1.5 + 0.7 * draw::T();
    const D3DXVECTOR3 glint_at = b + D3DXVECTOR3(0, height * draw::R(), 0);
    const float glint_size = size * (4 + 4 * draw::R());
    SpawnIceCross(glint_at, kGlintColour, glint_size, draw::kQuarterPi, glint_life, delay);
  }
  play({"ef376", "ef051"}, delay);
  play({"ef095", "ef376"}, delay + kStand);
  // The delay is not included; a caller that wants the moment of shattering has to add its own.
  return kStand;
}

void SpawnGlaciation(const D3DXVECTOR3& p) { new (std::nothrow) efEffect::CGlaciation(p, 0, 0.6, 0.0, 1.0f); }

void SpawnIceCrystalTower(const D3DXVECTOR3& p, float size, double delay) {
  const float h = size / 2, k = 23.8f * h;
  for (int i = 0; i < 5; ++i) {
    const D3DXVECTOR3 b = p + D3DXVECTOR3(0, 4.0f * static_cast<float>(i), 0);
    const double d = delay + 0.1 * i;
    // The wind is 0 because the tower sends its own gusts below. For a size of 4 the lowest group
    // gets size 3 and the others 2, while the 4-unit step between groups does not scale.
    const double stand = SpawnIceCrystals(b, h * (i == 0 ? 1.5f : 1.0f), 0.0f, draw::kQuarterPi,
                                          i == 0 ? 2.5f : 1.0f, 4.0f, d);
    // The second gust comes 0.1 s after the first, just as the next group up starts.
    for (int j = 0; j < 2; ++j) SpawnIceWind(b, k, ice_wind_order_t::lifetime_first, d + 0.1 * j);
    if (i == 0) {
      PlaySoundEffect("ef806", 100, delay + stand);
      PlaySoundEffect("ef803", 100, delay + stand);
    }
  }
}

void SpawnIceCrystalRing(const D3DXVECTOR3& p) {
  SpawnIceCrystals(p, 0.6f, 0.9f, 0.0f, 1.0f, 4.0f, 0.0);
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * draw::kQuarterPi;
    SpawnIceCrystals(p + D3DXVECTOR3(10 * std::cos(a), 0, 10 * std::sin(a)), 0.3f, 0.9f, 0.0f, 1.0f, 4.0f,
                     0.0);
  }
  ice_crystals_local::play({"ef806", "ef803"}, 0.0);
  // The 0.8 repeats kStand and has to change with it, as the value returned by SpawnIceCrystals is
  // not used here.
  ice_crystals_local::play({"ef095", "ef376", "ef806", "ef803"}, 0.8);
}

}  // namespace ice_crystals
