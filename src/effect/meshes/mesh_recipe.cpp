/*
 * Turns recipes into live mesh effects. SpawnMeshEffect constructs the effect, builds its mesh and
 * then applies texture, channels, row colours and flags; the ring and crown band functions only
 * prepare its arguments. The channel helpers supply the targets that the record's starting values
 * run to. When a recipe names ShatterAtEnd as its end handler, the end data must carry the address
 * of a ShatterRecipe.
 */
#include "effect/meshes/mesh_recipe.h"

#include <cmath>
#include <new>

#include "effect/render/state_scopes.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

bool ShatterAtEnd(CEffectModel& effect) {
  // Only the address is kept in the effect, so the ShatterRecipe has to outlive it.
  const auto* recipe = reinterpret_cast<const ShatterRecipe*>(effect.end_data);
  if (!recipe) return false;
  D3DXMATRIX world, uv;
  effect.WorldMatrix(&world);
  effect.TextureMatrix(&uv);
  // The matrices come from the current values, so the shards start where the mesh stands at its
  // end. The result is ignored: the effect ends whether or not the mesh could be broken up.
  effect.model.Shatter(recipe->texture, recipe->pass, &world, &uv, recipe->speed, recipe->lifetime);
  return false;
}

CEffectModel* SpawnMeshEffect(const MeshRecipe& recipe, const EffectModelParams& params, double lifetime,
                              const MeshChannels& channels) {
  // Battle data: a life that is not a number or never ends is refused.
  if (!std::isfinite(lifetime)) return nullptr;
  // The constructor already registers the effect, which is why a failed build below has to delete
  // it rather than just return.
  auto* effect = new (std::nothrow) CEffectModel(params, recipe.pass, lifetime);
  if (!effect) return nullptr;
  // The two numbers change meaning with the kind: radii of the first and last row for a ring, end
  // angle and then start angle for a dome. A ring ignores the recipe's rows.
  const bool built = recipe.kind == MeshKind::ring
                         ? effect->model.BuildRing(recipe.segments, recipe.first, recipe.second)
                         : effect->model.BuildDome(recipe.segments, recipe.rows, recipe.first, recipe.second);
  if (!built) {
    delete effect;
    return nullptr;
  }
  if (recipe.texture) LoadEffectTexture(&effect->texture, recipe.texture);
  effect->channels = channels;
  // Must follow the build, because SetRowColor edits existing vertices. The colours come from the
  // record, and the model's own stored colour stays as it was.
  if (recipe.row_colours) {
    float first[4], last[4];
    UnpackColor(params.first_colour, first);
    UnpackColor(params.last_colour, last);
    effect->model.SetRowColor(recipe.row_colours, first, last);
  }
  effect->face_camera = recipe.face_camera;
  effect->depth_test = recipe.depth_test;
  effect->back_face_culling = recipe.back_face_culling;
  effect->end_handler = recipe.end_handler;
  effect->end_data = recipe.end_data;
  return effect;
}

namespace {

CEffectModel* spawn_ring(const float position[3], uint32_t first_colour, float size, uint32_t last_colour,
                         float v_repeat, double lifetime, bool facing) {
  static constexpr MeshRecipe kFlatRing{MeshKind::ring, 32, 1, 0.5f, 1.0f,    "effect06", 5,
                                        EaseLinear,     0,  1, 0,    nullptr, 0};
  static constexpr MeshRecipe kFacingRing{MeshKind::ring, 32, 1, 0.5f, 1.0f,    "effect06", 5,
                                          EaseLinear,     1,  0, 0,    nullptr, 0};
  // The scale starts at zero, so the ring opens from its centre. With size 4 the radii 0.5 and 1.0
  // end at 2 and 4.
  const EffectModelParams params{{position[0], position[1], position[2]},
                                 {0.0f, 0.0f, 0.0f},
                                 0.0f,
                                 first_colour,
                                 last_colour,
                                 {0.0f, 0.0f, 8.0f, v_repeat}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, EaseSqrt);
  channels.scale.a[0] = size;
  channels.scale.a[2] = size;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.b[0] = 0.7f;
  return SpawnMeshEffect(facing ? kFacingRing : kFlatRing, params, lifetime, channels);
}

}  // namespace

CEffectModel* SpawnRingModel(const float position[3], uint32_t first_colour, float size, uint32_t last_colour,
                             float v_repeat, double lifetime) {
  return spawn_ring(position, first_colour, size, last_colour, v_repeat, lifetime, false);
}

CEffectModel* SpawnRingModelEx(const float position[3], uint32_t first_colour, float size,
                               uint32_t last_colour, float v_repeat, double lifetime) {
  return spawn_ring(position, first_colour, size, last_colour, v_repeat, lifetime, true);
}

// The same channel fields hold different things: a is the target for the scale, while for the
// opacity a and b are fractions of the life.
MeshChannels GrowWithEnvelope(EaseFunc grow, const D3DXVECTOR3& to, float rise, float fall) {
  MeshChannels channels;
  channels.scale.set(TweenVec3, grow);
  channels.scale.a[0] = to.x;
  channels.scale.a[1] = to.y;
  channels.scale.a[2] = to.z;
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = rise;
  channels.opacity.b[0] = fall;
  return channels;
}

MeshChannels GrowTurnFade(const D3DXVECTOR3& to, float turn_to, EaseFunc fade) {
  MeshChannels channels = GrowWithEnvelope(EaseLinear, to, 0.2f, 0.6f);
  // Replaces only the opacity's EaseLinear set by GrowWithEnvelope; the scale keeps its linear
  // growth.
  channels.opacity.ease = fade;
  channels.rotation.set(TweenFloat, EaseLinear);
  channels.rotation.a[0] = turn_to;
  return channels;
}

CEffectModel* SpawnCrownBand(const D3DXVECTOR3& at, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                             uint32_t colour, int32_t pass, double lifetime, EaseFunc fade) {
  const MeshRecipe band{MeshKind::ring, 12, 1, 1.5f, 1.0f, "effect09", pass, EaseLinear, 0, 1, 0, nullptr, 0};
  const float theta = 6.2831855f * RandomFraction();
  // The top row takes the colour with its alpha cleared, so the band fades out upwards: 0x80FF0000
  // gives 0x00FF0000 at the top and stays as it is at the bottom.
  const EffectModelParams params{
      {at.x, at.y, at.z},      {from.x, from.y, from.z}, theta, colour & 0x00FFFFFFu, colour,
      {0.0f, 0.0f, 3.0f, 1.0f}};
  // The turn target is an absolute angle, so theta is added to it; the band then turns by π/20
  // whatever angle was drawn.
  return SpawnMeshEffect(band, params, lifetime, GrowTurnFade(to, theta + 0.15707964f, fade));
}
