// The pieces the arrow is made of: the streaks and rings that peel off its
// trail and the glowing burst of its stronger impacts.
#include <cmath>

#include "effect/catalogue/arrows/arrow.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/lights/effect_light.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/smoke_random.h"
#include "field/geometry.h"
#include "plib/xorshift.h"

namespace draw = efEffect::smoke_random;

namespace arrow_items_local {

// The rotation turning the y axis onto d.
D3DXMATRIX TurnOnto(const D3DXVECTOR3& d) {
  // GetRotationAxisAngle fills in the axis and angle between +y and d. The matrix built from them
  // carries offsets laid out along y onto d, so negative local y means behind d.
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0.0f, 1.0f, 0.0f), d);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

// D3DXVec3TransformNormal applies no translation, so an offset keeps its length and the caller
// adds the centre itself.
D3DXVECTOR3 Turned(const D3DXMATRIX& turn, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &turn);
  return out;
}

}  // namespace arrow_items_local

using arrow_items_local::Turned;
using arrow_items_local::TurnOnto;

// Starts a streak on a circle around c that stands square to d, then sends it outward and 2 to 3
// times f backward. With a = 2 and k = 0.8 the start lies 1.6 from the axis and the end 2.0. The
// radius follows a; width, height and backward run follow f.
CPrimitive* SpawnArrowTrailStreak(const D3DXVECTOR3& c, const D3DXVECTOR3& d, const float colour[4], float a,
                                  float f) {
  const double lifetime = 0.14 + 0.07 * draw::T();
  const float width = (0.02f + 0.04f * draw::R()) * f;
  const float height = (0.8f + 0.8f * draw::R()) * f;
  const float k = 0.7f + 0.2f * draw::R();
  const D3DXMATRIX turn = TurnOnto(d);
  const float phi = draw::kTwoPi * draw::R();
  const D3DXVECTOR3 start = c + k * a * Turned(turn, D3DXVECTOR3(std::cos(phi), 0.0f, std::sin(phi)));
  const float alpha = 0.6f + 0.4f * draw::R();
  const uint32_t argb = RotateHitColour(colour[0], colour[1], colour[2], alpha);
  // Filled by the move_to callable and read by the stand_along one, so move_to has to come first
  // in the chain.
  D3DXVECTOR3 end;
  return a_primitive(lifetime, ItemParams(start, width, height, argb), 5)
      .texture("effect06")
      .move_to(EaseLinear,
               [&] {
                 end = c + Turned(turn, D3DXVECTOR3(1.25f * k * a * std::cos(phi), -(2.0f + draw::R()) * f,
                                                    1.25f * k * a * std::sin(phi)));
                 return end;
               })
      .envelope(0.2f, 0.8f)
      .stand_along(start, [&] { return end; })
      .item();
}

CEffectModel* SpawnArrowRing(const D3DXVECTOR3& c, const D3DXVECTOR3& d, const float colour[4], float f) {
  static constexpr MeshRecipe kRing{MeshKind::ring, 20, 1, 1.0f, 0.9f,    "effect09", 5,
                                    nullptr,        0,  1, 0,    nullptr, 0};
  const float theta = draw::kTwoPi * draw::R();
  const uint32_t argb = RotateHitColour(colour[0], colour[1], colour[2], colour[3]);
  const EffectModelParams params{{c.x, c.y, c.z},          {0.0f, f, 0.0f}, theta, argb, argb,
                                 {0.0f, 0.98f, 3.0f, 0.0f}};
  CEffectModel* ring =
      SpawnMeshEffect(kRing, params, 0.225,
                      GrowWithEnvelope(EaseSqrt, D3DXVECTOR3(0.5f * f, 3.0f * f, 0.5f * f), 0.35f, 0.4f));
  // Without a model there are no records to recolour, and the caller gets null.
  if (!ring) return nullptr;
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  static constexpr float kSky[4] = {30.0f / 255.0f, 145.0f / 255.0f, 1.0f, 0.0f};
  ring->model.SetRowColor(EaseLinear, kWhite, kSky);
  // The opacity channel scales these.
  for (EffectModelParams* record : {&ring->base, &ring->current}) {
    // WithAlpha puts 150 and 100 in place of the alpha that came from colour[3]. Both records get
    // the same pair so that neither keeps the old one.
    record->first_colour = WithAlpha(record->first_colour, 150);
    record->last_colour = WithAlpha(record->last_colour, 100);
  }
  ring->align_to_axis = 1;
  ring->axis[0] = d.x;
  ring->axis[1] = d.y;
  ring->axis[2] = d.z;
  return ring;
}

// The glows scatter by an amount that grows with s, but the light alone is returned.
// CArrow::Impact passes four times the arrow's size as s.
efEffect::CAutoLight* SpawnArrowBurst(const D3DXVECTOR3& p, uint32_t colour, float s) {
  for (int i = 0; i < 24; ++i) {
    const double lifetime = 0.3 + 0.2 * draw::R();
    const float z = 0.7f * (0.3f + 0.4f * draw::R());  // the same at every size
    // Gives 128 to 254 in place of the alpha in colour; the light below takes colour unchanged.
    const uint32_t alpha = 128u + draw::W() % 127u;
    a_billboard(lifetime, ItemParams(p, z, z, WithAlpha(colour, alpha)), 5)
        .texture("ball_03")
        .current_alpha(0u)
        .move_to(EaseSqrt,
                 [&] {
                   // v runs from 0.6 to 1.2 times s. At v = 1 a glow climbs by up to 3 but strays
                   // at most 0.6 sideways, and fabs folds the lower half upward so that none ends
                   // below p.
                   const float v = (0.6f + 0.6f * draw::R()) * s;
                   const float a1 = draw::kTwoPi * draw::R();
                   const float a2 = draw::kTwoPi * draw::R();
                   return p + D3DXVECTOR3(0.6f * v * std::cos(a1) * std::cos(a2),
                                          std::fabs(3.0f * v * std::sin(a1)),
                                          0.6f * v * std::cos(a1) * std::sin(a2));
                 })
        .envelope(0.2f, 0.8f)
        .depth(false);
  }
  const float at[3] = {p.x, p.y, p.z};
  float light[4];
  UnpackColor(colour, light);
  return SpawnPointLight(at, light, 3.0f * s, 0.05, 0.3, 0.2);
}
