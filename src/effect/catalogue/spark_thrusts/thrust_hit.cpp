#include <algorithm>
#include <cmath>

#include "effect/catalogue/spark_thrusts/spark_thrusts.h"
#include "effect/catalogue/thrust_hits/thrust_rings.h"
#include "effect/recipes/item_builder.h"
#include "effect/recipes/variant_table.h"
#include "effect/shapes/tick_emitter.h"
#include "effect/smoke/smoke_random.h"

namespace thrust_hit_local {

namespace draw = efEffect::smoke_random;

// One of the three meshes of a thrust hit: its ring and texture, texture
// rectangle, life, opacity envelope and row alphas; its rows run from clear
// white to the scheme's row colour, or carry that colour at both ends.
struct thrust_mesh_t {
  efEffect::thrust_ring_mesh_t ring;
  float uv[4];
  double lifetime;
  efEffect::thrust_ring_envelope_t envelope;
  uint32_t first_alpha;
  uint32_t last_alpha;
  bool from_white;
};

constexpr thrust_mesh_t kCone{{16, 0.1f, 1.4f, "effect06"}, {0.0f, 0.01f, 2.0f, 1.0f}, 0.3, {0.3f, 0.4f},
                              100, 100, true};
constexpr thrust_mesh_t kRing{{20, 0.4f, 1.0f, "effect06"}, {0.0f, 0.01f, 6.0f, 1.0f}, 0.225, {0.35f, 0.4f},
                              150, 100, true};
constexpr thrust_mesh_t kSpike{{16, 1.0f, 1.0f, "effect01"}, {0.0f, 0.01f, 3.0f, 0.8f}, 0.2, {0.3f, 0.6f},
                               50, 100, false};

// The row colours of a scheme's cones, rings and spikes, and its spike
// circle's colour.
struct thrust_colours_t {
  uint32_t cone_rows;
  uint32_t ring_rows;
  uint32_t spike_rows;
  uint32_t circle;
};

constexpr variant_table_t<thrust_colours_t, static_cast<size_t>(thrust_scheme_t::count)> kSchemes{{{
    {0xC83232u, 0xFF6446u, 0xC85032u, 0x64C89664u},
    {0x3232C8u, 0x1E91FFu, 0x87CDEBu, 0x646464C8u},
}}};

// A mesh of `mesh` at `at` facing along `axis`, from `scale` and `rotation`
// with the further channels given; null when it could not be built.
CEffectModel* SpawnThrustMesh(const thrust_mesh_t& mesh, const D3DXVECTOR3& at, const D3DXVECTOR3& scale,
                              float rotation, uint32_t rows, const MeshChannels& channels, const D3DXVECTOR3& axis) {
  const efEffect::thrust_ring_pose_t pose{at,
                                          scale,
                                          rotation,
                                          WithAlpha(mesh.from_white ? 0xFFFFFFu : rows, mesh.first_alpha),
                                          WithAlpha(rows, mesh.last_alpha),
                                          {mesh.uv[0], mesh.uv[1], mesh.uv[2], mesh.uv[3]}};
  return efEffect::SpawnAxisRing(mesh.ring, pose, mesh.lifetime, mesh.envelope, channels, axis);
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
    SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(2.0f * size, 3.0f, 2.0f * size));
    channels.rotation.set(TweenFloat, EaseLinear);
    channels.rotation.a[0] = turn * draw::R() * draw::kQuarterPi;
    if (!SpawnThrustMesh(kCone, at, D3DXVECTOR3(0.0f, 3.0f, 0.0f), 0.0f, colours.cone_rows, channels,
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
    SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(w, 2.0f, w));
    if (!SpawnThrustMesh(kRing, at, D3DXVECTOR3(0.0f, 2.0f, 0.0f), draw::kTwoPi * draw::R(), colours.ring_rows,
                         channels, direction))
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
    SetTween(channels.scale, TweenVec3, EaseSqrt, D3DXVECTOR3(0.0f, 6.0f * size, 0.0f));
    channels.uv.set(TweenColor, EaseSqrt);
    channels.uv.a[0] = 0.0f;
    channels.uv.a[1] = 0.0f;
    channels.uv.a[2] = 1.0f;
    channels.uv.a[3] = 1.0f;
    if (!SpawnThrustMesh(kSpike, position, D3DXVECTOR3(size, 0.0f, size), draw::kTwoPi * draw::R(),
                         colours.spike_rows, channels, direction))
      return false;
    a_primitive(0.4, ItemParams(position, 0.0f, 0.0f, colours.circle), 5)
        .texture("circle_11")
        .axis(direction)
        .then([](CPrimitive& circle) { circle.align_to_axis = 1; })
        .size_to(EaseSqrt, 1.3f * size)
        .envelope(0.2f, 0.3f);
    ++spike_count;
  }
  return true;
}

}  // namespace efEffect
