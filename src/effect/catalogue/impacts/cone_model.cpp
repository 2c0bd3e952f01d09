/*
 * Builds the tapered ring model used by directed blows and sets it moving. A mesh recipe, start
 * parameters and tween channels are filled first and handed over together to create the model. Row
 * colours and the axis are written afterwards, since they are set on the finished model.
 */
#include "effect/catalogue/impacts/cone_model.h"

#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/tween/tweens.h"

namespace impact_cone_local {

constexpr uint32_t kConeColour = 0xFFFF6446u;
constexpr uint32_t kFarAlpha = 0;
constexpr uint32_t kBaseAlpha = 150;

void TweenTo(TweenChannel<3>& channel, const D3DXVECTOR3& to) {
  // With square-root easing the change is fast at first: a quarter of the lifetime covers half the
  // way to `to`.
  channel.set(TweenVec3, EaseSqrt);
  channel.a[0] = to.x;
  channel.a[1] = to.y;
  channel.a[2] = to.z;
}

}  // namespace impact_cone_local

CEffectModel* SpawnImpactCone(double lifetime, float last_radius, const cone_motion_t& motion,
                              const D3DXVECTOR3& axis) {
  const MeshRecipe cone{MeshKind::ring, 32, 1, 1.2f, last_radius, "effect06", 5,
                        nullptr,        0,  1, 0,    nullptr,     0};
  const EffectModelParams params{{motion.position.x, motion.position.y, motion.position.z},
                                 {motion.scale.x, motion.scale.y, motion.scale.z},
                                 0.0f,
                                 WithAlpha(impact_cone_local::kConeColour, impact_cone_local::kFarAlpha),
                                 WithAlpha(impact_cone_local::kConeColour, impact_cone_local::kBaseAlpha),
                                 {0.0f, 0.0f, 3.0f, 1.0f}};
  MeshChannels channels;
  impact_cone_local::TweenTo(channels.position, motion.end_position);
  impact_cone_local::TweenTo(channels.scale, motion.end_scale);
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = 0.1f;
  channels.opacity.b[0] = 0.7f;
  CEffectModel* model = SpawnMeshEffect(cone, params, lifetime, channels);
  // Must come before the writes below, which go through the pointer.
  if (!model) return nullptr;
  // Row colours are fractions of 255 in red, green, blue, alpha order: 0xE6 becomes about 0.90,
  // and the base alpha of 150 about 0.59.
  const float far_row[4] = {0xFF / 255.0f, 0xE6 / 255.0f, 0xB4 / 255.0f,
                            impact_cone_local::kFarAlpha / 255.0f};
  const float base_row[4] = {0xC8 / 255.0f, 0x32 / 255.0f, 0x32 / 255.0f,
                             impact_cone_local::kBaseAlpha / 255.0f};
  model->model.SetRowColor(EaseLinear, far_row, base_row);
  model->axis[0] = axis.x;
  model->axis[1] = axis.y;
  model->axis[2] = axis.z;
  // The axis and this flag belong together: the flag asks for the model to be aligned to the axis
  // just stored.
  model->align_to_axis = 1;
  return model;
}
