#include <algorithm>
#include <cmath>

#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/meshes/mesh_recipe.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace thrust_hit_local {

namespace draw = efEffect::smoke_random;

// One of the three meshes of a thrust hit: its ring, texture and texture
// rectangle, life, opacity envelope and row alphas; its rows run from clear
// white to the scheme's row colour, or carry that colour at both ends.
struct thrust_mesh_t {
  uint32_t segments;
  float first_radius;
  float last_radius;
  const char* texture;
  double lifetime;
  float uv[4];
  float rise;
  float fall;
  int32_t first_alpha;
  int32_t last_alpha;
  bool from_white;
};

constexpr thrust_mesh_t kCone{16, 0.1f, 1.4f, "effect06", 0.3, {0.0f, 0.01f, 2.0f, 1.0f}, 0.3f, 0.4f, 100, 100, true};
constexpr thrust_mesh_t kRing{20, 0.4f, 1.0f, "effect06", 0.225, {0.0f, 0.01f, 6.0f, 1.0f}, 0.35f, 0.4f, 150, 100,
                              true};
constexpr thrust_mesh_t kSpike{16, 1.0f, 1.0f, "effect01", 0.2, {0.0f, 0.01f, 3.0f, 0.8f}, 0.3f, 0.6f, 50, 100, false};

// The colours of a scheme: each mesh's record colour and row colour, and the
// spike circle's.
struct thrust_colours_t {
  uint32_t cone;
  uint32_t cone_rows;
  uint32_t ring;
  uint32_t ring_rows;
  uint32_t spike;
  uint32_t spike_rows;
  uint32_t circle;
};

constexpr variant_table_t<thrust_colours_t, static_cast<size_t>(thrust_scheme_t::count)> kSchemes{{{
    {0xFFFF6446u, 0x00C83232u, 0x00C86432u, 0x00FF6446u, 0xFFFF6446u, 0x00C85032u, 0x64C89664u},
    {0xFF87CDEBu, 0x003232C8u, 0x006464C8u, 0x001E91FFu, 0xFF87CDEBu, 0x0087CDEBu, 0x646464C8u},
}}};

void TweenTo(TweenChannel<3>& channel, const D3DXVECTOR3& to) {
  channel.set(TweenVec3, EaseSqrt);
  channel.a[0] = to.x;
  channel.a[1] = to.y;
  channel.a[2] = to.z;
}

// A mesh of `mesh` at `at` facing along `axis`, from `scale` and
// `rotation` with the further channels given; null when the mesh could not
// be built.
CEffectModel* SpawnThrustMesh(const thrust_mesh_t& mesh, const D3DXVECTOR3& at, const D3DXVECTOR3& scale,
                              float rotation, uint32_t colour, uint32_t row_colour, MeshChannels channels,
                              const D3DXVECTOR3& axis) {
  const MeshRecipe recipe{MeshKind::ring, mesh.segments, 1, mesh.first_radius, mesh.last_radius, mesh.texture, 5,
                          nullptr,        0,             1, 0, nullptr,          0};
  const EffectModelParams params{{at.x, at.y, at.z},
                                 {scale.x, scale.y, scale.z},
                                 rotation,
                                 colour,
                                 colour,
                                 {mesh.uv[0], mesh.uv[1], mesh.uv[2], mesh.uv[3]}};
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = mesh.rise;
  channels.opacity.b[0] = mesh.fall;
  CEffectModel* model = SpawnMeshEffect(recipe, params, mesh.lifetime, channels);
  if (!model) return nullptr;
  float first[4], last[4];
  UnpackColor(row_colour, last);
  if (mesh.from_white)
    UnpackColor(0x00FFFFFFu, first);
  else
    UnpackColor(row_colour, first);
  model->model.SetRowColor(EaseLinear, first, last);
  model->model.SetRowAlpha(mesh.first_alpha, mesh.last_alpha, EaseLinear);
  model->axis[0] = axis.x;
  model->axis[1] = axis.y;
  model->axis[2] = axis.z;
  model->align_to_axis = 1;
  return model;
}

}  // namespace thrust_hit_local

namespace efEffect {

CHitThrust3::CHitThrust3(const D3DXVECTOR3& at, const D3DXVECTOR3& way, uint8_t blue_flag, float s)
    : CMilestoneEffect(16), position(at), direction(way), size(s), blue(blue_flag) {
  for (const char* name : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"}) assets.AddTexture(name);
  Register(kRegisterFreeSlot);
}

bool CHitThrust3::Run(double step) {
  if (reaches(kConeTime) && !cones()) return false;
  if (!travelling_rings(step)) return false;
  if (spike_count > 3) return elapsed < kEnd;
  if (!spikes(step)) return false;
  return elapsed < kEnd;
}

bool CHitThrust3::cones() const {
  using namespace thrust_hit_local;
  const thrust_colours_t& colours = kSchemes[scheme()];
  const D3DXVECTOR3 at = position - 2.25f * direction;
  for (const float turn : {1.0f, -1.0f}) {
    MeshChannels channels;
    TweenTo(channels.scale, D3DXVECTOR3(2.0f * size, 3.0f, 2.0f * size));
    channels.rotation.set(TweenFloat, EaseLinear);
    channels.rotation.a[0] = turn * draw::R() * draw::kQuarterPi;
    if (!SpawnThrustMesh(kCone, at, D3DXVECTOR3(0.0f, 3.0f, 0.0f), 0.0f, colours.cone, colours.cone_rows, channels,
                         direction))
      return false;
  }
  return true;
}

bool CHitThrust3::travelling_rings(double step) const {
  using namespace thrust_hit_local;
  const thrust_colours_t& colours = kSchemes[scheme()];
  const float o = static_cast<float>(std::min(elapsed / kEnd, 1.0));
  const D3DXVECTOR3 at = position + direction * (3.0f * size * o);
  const float w = 2.0f * size * std::sqrt(std::max(1.0f - o, 0.0f));
  const unsigned ticks = BoundedTicks(kRingInterval, elapsed, step);
  for (unsigned j = 0; j < ticks; ++j) {
    MeshChannels channels;
    TweenTo(channels.scale, D3DXVECTOR3(w, 2.0f, w));
    if (!SpawnThrustMesh(kRing, at, D3DXVECTOR3(0.0f, 2.0f, 0.0f), draw::kTwoPi * draw::R(), colours.ring,
                         colours.ring_rows, channels, direction))
      return false;
  }
  return true;
}

bool CHitThrust3::spikes(double step) {
  using namespace thrust_hit_local;
  const thrust_colours_t& colours = kSchemes[scheme()];
  const unsigned ticks = BoundedTicks(kSpikeInterval, elapsed, step);
  for (unsigned j = 0; j < ticks; ++j) {
    MeshChannels channels;
    TweenTo(channels.scale, D3DXVECTOR3(0.0f, 6.0f * size, 0.0f));
    channels.uv.set(TweenColor, EaseSqrt);
    channels.uv.a[0] = 0.0f;
    channels.uv.a[1] = 0.0f;
    channels.uv.a[2] = 1.0f;
    channels.uv.a[3] = 1.0f;
    if (!SpawnThrustMesh(kSpike, position, D3DXVECTOR3(size, 0.0f, size), draw::kTwoPi * draw::R(), colours.spike,
                         colours.spike_rows, channels, direction))
      return false;
    const D3DXVECTOR3 axis = direction;
    a_primitive(0.4, ItemParams(position, 0.0f, 0.0f, colours.circle), 5)
        .texture("circle_11")
        .then([&axis](CPrimitive& circle) {
          circle.set_axis(axis);
          circle.align_to_axis = 1;
        })
        .size_to(EaseSqrt, 1.3f * size)
        .envelope(0.2f, 0.3f);
    ++spike_count;
  }
  return true;
}

}  // namespace efEffect
