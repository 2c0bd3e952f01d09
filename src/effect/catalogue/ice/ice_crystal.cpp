/*
 * Grows ice crystals out of dome meshes and breaks them apart again. SpawnIceCrystal turns a shape
 * and a placement into a mesh effect and hands the shape's shatter function to it through the
 * recipe. That function breaks the mesh and, if the model carries a shard size, throws cross
 * afterimages and perhaps ice shards from its current position. Random draws are made in a set
 * order throughout, so moving one changes the values of those that follow.
 */
#include "effect/catalogue/ice/ice_crystal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/afterimage.h"
#include "effect/smoke/smoke_random.h"
#include "effect/tween/easing.h"
#include "framework/graphics/d3d_texture.h"

namespace draw = efEffect::smoke_random;

namespace ice_crystal_local {

constexpr uint32_t kIceColour = 0x006464C8u;
constexpr float kShardSpeed = 13.0f;
constexpr double kShardLifetime = 1.0;

// sqrt(x / edge) below the edge, then 1; 0 before the start.
float ease_rise_by(double x, double edge) {
  // Written as a negation so that NaN also gives 0. With an edge of 0.2, x = 0.05 gives sqrt(0.25)
  // = 0.5.
  if (!(x > 0)) return 0.0f;
  return x < edge ? static_cast<float>(std::sqrt(x / edge)) : 1.0f;
}

// The crystal texture's file name without folder and extension ("" when the
// model has none).
void texture_stem(const CEffectModel& model, char (&out)[64]) {
  out[0] = '\0';
  if (!model.texture || !model.texture->path) return;
  const char* path = model.texture->path.get();
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  size_t length = std::strlen(name);
  // The dot is searched for in the name alone, so one in a folder name does not count:
  // "a.b/ice_00.png" gives "ice_00".
  if (const char* dot = std::strrchr(name, '.')) length = static_cast<size_t>(dot - name);
  // Longer names are cut to 63 characters to leave room for the terminator.
  length = std::min(length, sizeof out - 1);
  std::memcpy(out, name, length);
  out[length] = '\0';
}

// How the two shatters differ: the needle draws the afterimage's alpha
// before its distance, throws it upwards (a lift of 1 on the direction's y)
// and adds four "ice_01" shards.
struct shatter_row_t {
  bool alpha_before_distance;
  float lift;
  bool ice_shards;
};

constexpr shatter_row_t kNeedleShatter{true, 1.0f, true};
constexpr shatter_row_t kSpikeShatter{false, 0.0f, false};

void throw_afterimages(const D3DXVECTOR3& q, uint32_t n, const shatter_row_t& row) {
  for (int i = 0; i < 2; ++i) {
    const double lifetime = 0.7 + 0.4 * draw::R();
    const float size = 0.6f + 0.6f * draw::R();
    uint32_t alpha = 0;
    float distance = 0;
    // Alpha is drawn once per image, here or after the distance, and lies from 80 to 179.
    if (row.alpha_before_distance) alpha = 80 + draw::W() % 100;
    distance = (0.7f + 0.6f * draw::R()) * static_cast<float>(n);
    if (!row.alpha_before_distance) alpha = 80 + draw::W() % 100;
    const float a = draw::kTwoPi * draw::R();
    const float b = draw::kTwoPi * draw::R();
    // With a lift of 1 the y factor runs from 0 to 2, so no target lies below q; with 0 the images
    // fly in all directions.
    const D3DXVECTOR3 target = q + distance * D3DXVECTOR3(std::cos(a) * std::cos(b), std::sin(a) + row.lift,
                                                          std::cos(a) * std::sin(b));
    // The spawner sets the afterimage lifetime to the full lifetime; here it is cut to a third,
    // 0.3 s for an image of 0.9 s.
    if (CBBAfter* cross = SpawnCrossAfterimage(q, target, alpha << 24 | 0x6464C8u, lifetime, size))
      cross->afterimage_lifetime = lifetime / 3;
  }
}

void throw_ice_shards(const D3DXVECTOR3& q, uint32_t n) {
  const float shard = static_cast<float>(n);
  for (int j = 0; j < 4; ++j) {
    const float e = (0.1f - 0.06f * draw::R()) * shard;
    const double lifetime = 0.4 + 0.1 * draw::R();
    BillboardParams params = ItemParams(q, e, e, 0xC86464C8u);
    params.rotation = draw::kTwoPi * draw::R();
    // The first two shards rise twice as steeply as the last two.
    const float k = j < 2 ? 2.0f : 1.0f;
    a_billboard(lifetime, params, 5)
        .texture("ice_01")
        .move_to(EaseSqrt,
                 [&] {
                   // The distance is 0.7 to 1.3 times the shard size. For d = 10 a shard goes 10
                   // outwards and 20 or 10 up, depending on k.
                   const float d = 0.7f * shard + 0.6f * shard * draw::R();
                   const float phi = draw::kTwoPi * draw::R();
                   return q + d * D3DXVECTOR3(std::cos(phi), k, std::sin(phi));
                 })
        .envelope(0.1f, 0.7f)
        .depth(false)
        .delay([] { return 0.15 * draw::R(); });
  }
}

bool shatter(CEffectModel& model, const shatter_row_t& row) {
  char name[64];
  texture_stem(model, name);
  D3DXMATRIX world, uv;
  // Both matrices are taken from the model as it stands, so the pieces start where the crystal was
  // last placed.
  model.WorldMatrix(&world);
  model.TextureMatrix(&uv);
  model.model.Shatter(name, model.pass_id, &world, &uv, kShardSpeed, kShardLifetime);
  // The cast drops any fraction, so a value below 1 counts as 0 and only the mesh itself shatters.
  const uint32_t n = static_cast<uint32_t>(model.end_data);
  if (n == 0) return false;
  const D3DXVECTOR3 q(model.current.position[0], model.current.position[1], model.current.position[2]);
  throw_afterimages(q, n, row);
  if (row.ice_shards) throw_ice_shards(q, n);
  return false;
}

}  // namespace ice_crystal_local

// Reaches full height after 15% of the range, against 20% for the needle.
float EaseQuickRise(double x) { return ice_crystal_local::ease_rise_by(x, 0.15); }
float EaseNeedleRise(double x) { return ice_crystal_local::ease_rise_by(x, 0.2); }

const ice_crystal_shape_t kIceNeedleCrystal{0, 2, {2.0f, 3.0f}, -240, 1, 0, EaseNeedleRise, ShatterIceNeedle};
const ice_crystal_shape_t kIceSpikeCrystal{0, 2, {2.0f, 3.0f},  -240,
                                           1, 1, EaseQuickRise, ShatterGlaciationSpike};

CEffectModel* SpawnIceCrystal(const ice_crystal_shape_t& shape, const ice_crystal_at_t& at) {
  // A segment count of 0 means a random choice of three or four; a fixed count makes no draw.
  const uint32_t segments = shape.segments ? shape.segments : (draw::W() & 1u) ? 4u : 3u;
  const MeshRecipe recipe{MeshKind::dome, segments, shape.rows, D3DX_PI, 0.0f,          "ice_00",     5,
                          nullptr,        0,        1,          0,       shape.shatter, at.shard_size};
  // The starting height is 0 while the width is already full, so the scale channel below makes the
  // crystal shoot up without widening.
  const EffectModelParams params{{at.position[0], at.position[1], at.position[2]},
                                 {at.width, 0.0f, at.width},
                                 at.rotation,
                                 ice_crystal_local::kIceColour,
                                 ice_crystal_local::kIceColour,
                                 {0.0f, 0.0f, shape.uv_extent[0], shape.uv_extent[1]}};
  MeshChannels channels;
  channels.scale.set(TweenVec3, shape.rise);
  channels.scale.a[0] = at.width;
  channels.scale.a[1] = at.height;
  channels.scale.a[2] = at.width;
  // An ease of constant 1 with a target of 1 holds the opacity for the whole life.
  if (shape.hold_opacity) {
    channels.opacity.set(TweenFloat, EaseOne);
    channels.opacity.a[0] = 1.0f;
  }
  CEffectModel* crystal = SpawnMeshEffect(recipe, params, at.lifetime, channels);
  // Everything below writes to the crystal, so a failed spawn has to leave here.
  if (!crystal) return nullptr;
  crystal->model.SetRowAlpha(255, shape.last_row_alpha, EaseLinear);
  // The texture origin slides from 0 to a random offset, up to 0.1 in u and 0.1 to 0.3 in v, while
  // the extent stays the same.
  if (shape.texture_drift) {
    crystal->channels.uv.set(TweenColor, EaseLinear);
    crystal->channels.uv.a[0] = 0.1f * draw::R();
    crystal->channels.uv.a[1] = 0.1f + 0.2f * draw::R();
    crystal->channels.uv.a[2] = shape.uv_extent[0];
    crystal->channels.uv.a[3] = shape.uv_extent[1];
  }
  // The axis is optional. Its three floats are copied, so the caller's array need not outlive the
  // call.
  if (at.axis) {
    std::copy_n(at.axis, 3, crystal->axis);
    crystal->align_to_axis = 1;
  }
  crystal->elapsed = -at.delay;
  return crystal;
}

bool ShatterIceNeedle(CEffectModel& model) {
  return ice_crystal_local::shatter(model, ice_crystal_local::kNeedleShatter);
}

bool ShatterGlaciationSpike(CEffectModel& model) {
  return ice_crystal_local::shatter(model, ice_crystal_local::kSpikeShatter);
}

// The colour is split: the low three bytes go into the item with alpha 0, and the top byte becomes
// the opacity channel's value. An alpha of 128 gives about 0.5.
CBBAfter* SpawnCrossAfterimage(const float start[3], const float target[3], uint32_t colour, double lifetime,
                               float size) {
  const D3DXVECTOR3 s(start), t(target);
  return an_item<CBBAfter>(lifetime, ItemParams(s, size, size, colour & 0x00FFFFFFu), 5)
      .texture("cross_00")
      .then([&](CBBAfter& cross) {
        cross.interval = 0.1;
        // This is a default that the caller may change on the returned item, after checking it for
        // null.
        cross.afterimage_lifetime = lifetime;
      })
      .move_to(EaseSqrt, t)
      .then([&](CBBAfter& cross) {
        cross.opacity_channel.set(TweenFloat, EaseAbsSin10);
        cross.opacity_channel.a[0] = static_cast<float>(colour >> 24) / 255.0f;
      })
      .depth(false)
      .item();
}
