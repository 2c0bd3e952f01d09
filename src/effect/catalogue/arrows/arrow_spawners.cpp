// The nine arrow spawners as rows of one table: path, trail, streaks,
// launch and impact level, look and the launch flash of the straight shots.
#include <new>

#include "effect/catalogue/arrows/arrow.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "effect/spawn/glow_spawners.h"

namespace draw = efEffect::smoke_random;

namespace arrow_spawners_local {

// from_flag leaves the choice to SpawnArrow's flag argument; the other two fix the look whatever
// the caller passes.
enum class look_t : uint8_t { normal, alternate, from_flag };

// The straight rows have a launch level and a flash but impact level 0, the arcs the reverse.
// CArrow::Impact adds its tiers up, so level 3 also shows the hits of levels 1 and 2.
struct arrow_row_t {
  bool arc;
  float trail;   // × size
  float streak;  // × size
  int32_t launch_level;
  int32_t impact_level;
  look_t look;
  bool spark_from_flag;
  float flash[3];  // launch flash sizes; none when 0
};

namespace kinds {
// The values index kArrows, so the two lists must keep the same order and length.
enum arrow_kind_t { kShot1, kShot2, kShot3, kArc1, kArc2, kArc3, kArcAlt1, kArcAlt2, kArcAlt3 };
}  // namespace kinds
using kinds::arrow_kind_t;

constexpr arrow_row_t kArrows[] = {
    {false, 0.7f, 0.0f, 1, 0, look_t::from_flag, false, {4.0f, 10.0f, 20.0f}},
    {false, 0.7f, 4.0f, 2, 0, look_t::from_flag, false, {6.0f, 15.0f, 30.0f}},
    {false, 2.1f, 6.0f, 3, 0, look_t::from_flag, false, {8.0f, 20.0f, 40.0f}},
    {true, 0.2f, 0.0f, 0, 1, look_t::normal, false, {}},
    {true, 0.3f, 0.0f, 0, 2, look_t::normal, false, {}},
    {true, 0.4f, 3.0f, 0, 3, look_t::normal, true, {}},
    {true, 0.2f, 0.0f, 0, 1, look_t::alternate, false, {}},
    {true, 0.3f, 0.0f, 0, 2, look_t::alternate, false, {}},
    {true, 0.4f, 3.0f, 0, 3, look_t::alternate, false, {}},
};

// Four "hit1" glows swelling to z1, two "circle_11" rings facing the way of
// the shot (the second 0.08 s later) and a white "circle_04": the last.
CPrimitive* LaunchFlash(const D3DXVECTOR3& p, const D3DXVECTOR3& e, const float (&z)[3],
                        bool alternate_look) {
  const uint32_t colour = efEffect::LookColour(alternate_look, 0x646464C8u, 0x64C86432u);
  for (int i = 0; i < 4; ++i) {
    // Size 0 lets size_to swell the glow from a point, and the random turn keeps the four copies
    // of one texture from coinciding.
    BillboardParams params = ItemParams(p, 0.0f, 0.0f, colour);
    params.rotation = draw::kTwoPi * draw::R();
    a_billboard(0.2, params, 5).texture("hit1").size_to(EaseSqrt, z[0]).envelope(0.0f, 0.7f).depth(false);
  }
  D3DXVECTOR3 n = e - p;
  D3DXVec3Normalize(&n, &n);
  const float at[3] = {p.x, p.y, p.z}, normal[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 2; ++i)
    if (CPrimitive* ring = SpawnMovingPrimitive("circle_11", at, z[1], colour, normal, 0.4); ring && i == 1)
      ring->elapsed = -0.08;
  return SpawnMovingPrimitive("circle_04", at, z[2], 0x64FFFFFFu, normal, 0.4);
}

// Returns the last primitive of LaunchFlash, or null for a row without a flash. flag picks the
// look in from_flag rows, turns on the spark hit for kArc3 and has no effect in the other rows.
CPrimitive* SpawnArrow(arrow_kind_t kind, const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s,
                       bool flag, double t) {
  const arrow_row_t& row = kArrows[kind];
  const bool alternate = row.look == look_t::from_flag ? flag : row.look == look_t::alternate;
  // The midpoint, which arcs raise by h: with p.y = 0, e.y = 2 and h = 5 it ends at 6, so h counts
  // from the midpoint and not from the start.
  D3DXVECTOR3 m = 0.5f * (p + e);
  if (row.arc) m.y += h;
  auto* arrow = new (std::nothrow) efEffect::CArrow(p, m, e, s, row.trail * s, row.streak * s,
                                                    row.launch_level, row.impact_level, alternate, t);
  // Impact tests spark_impact before its levels and returns, so a set flag replaces the whole
  // level 3 hit. If the allocation failed, a straight shot still shows its flash.
  if (arrow && row.spark_from_flag) arrow->spark_impact = flag ? 1 : 0;
  // An exact test is enough because the sizes are table literals and {} gives zeros.
  if (row.flash[0] == 0.0f) return nullptr;
  return LaunchFlash(p, e, row.flash, alternate);
}

}  // namespace arrow_spawners_local

using arrow_spawners_local::SpawnArrow;
using namespace arrow_spawners_local::kinds;

CPrimitive* SpawnArrowShot1(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float s, bool look, double t) {
  return SpawnArrow(kShot1, p, e, 0.0f, s, look, t);
}
CPrimitive* SpawnArrowShot2(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float s, bool look, double t) {
  return SpawnArrow(kShot2, p, e, 0.0f, s, look, t);
}
CPrimitive* SpawnArrowShot3(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float s, bool look, double t) {
  return SpawnArrow(kShot3, p, e, 0.0f, s, look, t);
}
void SpawnArrowArc1(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, double t) {
  SpawnArrow(kArc1, p, e, h, s, false, t);
}
void SpawnArrowArc2(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, double t) {
  SpawnArrow(kArc2, p, e, h, s, false, t);
}
// spark_hit travels as flag. This row fixes its look, so the flag changes the impact alone.
void SpawnArrowArc3(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, bool spark_hit, double t) {
  SpawnArrow(kArc3, p, e, h, s, spark_hit, t);
}
void SpawnArrowArcAlt1(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, double t) {
  SpawnArrow(kArcAlt1, p, e, h, s, false, t);
}
void SpawnArrowArcAlt2(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, double t) {
  SpawnArrow(kArcAlt2, p, e, h, s, false, t);
}
// This row ignores flag, so unlike kArc3 it keeps the level 3 hit in every case.
void SpawnArrowArcAlt3(const D3DXVECTOR3& p, const D3DXVECTOR3& e, float h, float s, double t) {
  SpawnArrow(kArcAlt3, p, e, h, s, false, t);
}
