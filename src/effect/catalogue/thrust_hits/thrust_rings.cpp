/*
 * Turns the ring records into a mesh recipe and model parameters, adds the opacity envelope and
 * lays the finished model along an axis.
 */
#include "effect/catalogue/thrust_hits/thrust_rings.h"

#include "effect/meshes/mesh_recipe.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace efEffect {

CEffectModel* SpawnAxisRing(const thrust_ring_mesh_t& mesh, const thrust_ring_pose_t& pose, double lifetime,
                            thrust_ring_envelope_t envelope, MeshChannels channels, const D3DXVECTOR3& axis) {
  const MeshRecipe recipe{MeshKind::ring, mesh.segments, 1,          mesh.first_radius, mesh.last_radius,
                          mesh.texture,   5,             EaseLinear, 0,                 1,
                          0,              nullptr,       0};
  const EffectModelParams params{{pose.position.x, pose.position.y, pose.position.z},
                                 {pose.scale.x, pose.scale.y, pose.scale.z},
                                 pose.rotation,
                                 pose.first_colour,
                                 pose.last_colour,
                                 {pose.uv[0], pose.uv[1], pose.uv[2], pose.uv[3]}};
  // The channels are a by-value copy, so the caller's own set stays as it was; an opacity tween
  // already in it is overwritten here.
  channels.opacity.set(TweenEnvelope, EaseLinear);
  channels.opacity.a[0] = envelope.rise;
  channels.opacity.b[0] = envelope.fall;
  CEffectModel* ring = SpawnMeshEffect(recipe, params, lifetime, channels);
  if (!ring) return nullptr;
  // The parameters above hold no axis, so it is set on the model itself, once that is known to
  // exist.
  ring->axis[0] = axis.x;
  ring->axis[1] = axis.y;
  ring->axis[2] = axis.z;
  ring->align_to_axis = 1;
  return ring;
}

}  // namespace efEffect
