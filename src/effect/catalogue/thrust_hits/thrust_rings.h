// The ring models of the thrust: a one-band ring mesh in pass 5 standing on
// the thrust's direction, its rows coloured linearly between the record's
// two colours (whose alpha bytes are the start alphas), with an opacity
// envelope over the channels the caller sets.
#pragma once

#include <cstdint>

#include "effect/meshes/mesh_effect.h"
#include "platform/d3dx9/d3dx9math.h"

namespace efEffect {

// The ring's mesh: segments, radius on the first row (height 1) and on the
// last (height 0), and its texture.
struct thrust_ring_mesh_t {
  uint32_t segments;
  float first_radius;
  float last_radius;
  const char* texture;
};

// Where the ring starts: position, scale, rotation about the axis, the
// first-row and last-row ARGB and the texture rectangle.
struct thrust_ring_pose_t {
  D3DXVECTOR3 position;
  D3DXVECTOR3 scale;
  float rotation;
  uint32_t first_colour;
  uint32_t last_colour;
  float uv[4];
};

// Breakpoints of the opacity envelope.
struct thrust_ring_envelope_t {
  float rise;
  float fall;
};

// A three-value channel from the record's value to `to`.
inline void SetTween(TweenChannel<3>& channel, TweenFunc func, EaseFunc ease, const D3DXVECTOR3& to) {
  channel.set(func, ease);
  channel.a[0] = to.x;
  channel.a[1] = to.y;
  channel.a[2] = to.z;
}

// The ring, registered, its up axis along `axis`; null (nothing left) when
// it could not be made or its mesh not built, or its lifetime is not finite.
CEffectModel* SpawnAxisRing(const thrust_ring_mesh_t& mesh, const thrust_ring_pose_t& pose, double lifetime,
                            thrust_ring_envelope_t envelope, MeshChannels channels, const D3DXVECTOR3& axis);

}  // namespace efEffect
