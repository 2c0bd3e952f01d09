// C3DModel::Shatter: the mesh broken into one flying triangle per face.
#include <cmath>
#include <new>
#include <vector>

#include "effect/meshes/mesh_model.h"
#include "effect/render/triangle.h"
#include "effect/render/vertex_mgr.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

namespace {

// Holds a buffer locked for reading while it lives.
template <typename Buffer>
class read_lock_t {
 public:
  explicit read_lock_t(Buffer* buffer) : buffer_(buffer) {
    // A failed lock leaves data_ null, which makes as() return null and the destructor skip the
    // unlock.
    if (buffer_ && FAILED(buffer_->Lock(0, 0, &data_, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK))) data_ = nullptr;
  }
  ~read_lock_t() {
    if (data_) buffer_->Unlock();
  }
  read_lock_t(const read_lock_t&) = delete;
  read_lock_t& operator=(const read_lock_t&) = delete;
  template <typename T>
  const T* as() const {
    return static_cast<const T*>(data_);
  }

 private:
  Buffer* buffer_;
  void* data_ = nullptr;
};

// (u, v, 1) through a two-coordinate texture transform (translation in the
// third row).
void transform_uv(const D3DXMATRIX& m, float& u, float& v) {
  // Both results are computed before either is stored, since u and v are references and each
  // result needs both old values.
  const float tu = u * m._11 + v * m._21 + m._31;
  const float tv = u * m._12 + v * m._22 + m._32;
  u = tu;
  v = tv;
}

}  // namespace

// Works in two passes: the first transforms all vertices and averages them into the centre, the
// second makes one shard per triangle from the stored results. True means the mesh could be read,
// even if single shards were skipped.
bool C3DModel::Shatter(const char* texture, int32_t pass, const D3DXMATRIX* position_transform,
                       const D3DXMATRIX* uv_transform, float speed, double base_lifetime) const {
  if (!buffers_) return false;
  // Both locks last until the function returns, as the shard loop still reads indices and vertex
  // colours. If only one succeeds, its destructor releases it on the early return.
  const read_lock_t vertex_lock(buffers_->vertices.get());
  const read_lock_t index_lock(buffers_->indices.get());
  const auto* mesh = vertex_lock.as<MeshVertex>();
  const auto* indices = index_lock.as<uint16_t>();
  if (!mesh || !indices) return false;

  const UINT count = buffers_->vertices.count;
  std::vector<D3DXVECTOR3> positions(count);
  std::vector<float> uvs(2 * static_cast<size_t>(count));
  D3DXVECTOR3 centre(0, 0, 0);
  for (UINT i = 0; i < count; ++i) {
    D3DXVECTOR3 p(mesh[i].x, mesh[i].y, mesh[i].z);
    if (position_transform) D3DXVec3TransformCoord(&p, &p, position_transform);
    positions[i] = p;
    // Summed after the transform, so the centre is in the same space as the shard positions.
    centre += p;
    float u = mesh[i].u, v = mesh[i].v;
    if (uv_transform) transform_uv(*uv_transform, u, v);
    uvs[2 * i] = u;
    uvs[2 * i + 1] = v;
  }
  if (count > 0) centre /= static_cast<float>(count);

  constexpr float kTwoPi = 2.0f * D3DX_PI;
  // Rounded down to whole triangles, so the loop never reads past the last index.
  const UINT index_count = buffers_->indices.count - buffers_->indices.count % 3;
  for (UINT t = 0; t < index_count; t += 3) {
    const uint16_t corner[3] = {indices[t], indices[t + 1], indices[t + 2]};
    if (corner[0] >= count || corner[1] >= count || corner[2] >= count) continue;
    const D3DXVECTOR3 g = (positions[corner[0]] + positions[corner[1]] + positions[corner[2]]) / 3.0f;
    // A draw of 0.5 gives exactly the base lifetime, as 0.7 + 0.6 × 0.5 = 1. Draws happen in
    // statement order, so moving one changes the values the others get.
    const double lifetime = base_lifetime * (0.7 + 0.6 * RandomFraction());
    const float a = kTwoPi * RandomFraction();
    const float b = kTwoPi * RandomFraction();

    BillboardParams params;
    const float at[3] = {g.x, g.y, g.z}, size[2] = {1.0f, 1.0f};
    InitBillboardParams(params, at, size, 0xFFFFFFFFu, 0.0f);
    auto* shard = new (std::nothrow) CTriangle(lifetime, params, pass);
    if (!shard) continue;
    shard->align_to_axis = 0;
    // Two angles give a vector of length 1 for any a and b, so the axis needs no normalising.
    shard->axis[0] = std::cos(b) * std::cos(a);
    shard->axis[1] = std::sin(a);
    shard->axis[2] = std::sin(b) * std::cos(a);
    for (int k = 0; k < 3; ++k) {
      // Corners are stored relative to the centroid g, which is the shard's position, so together
      // they restore the triangle's place in the mesh.
      const D3DXVECTOR3 local = positions[corner[k]] - g;
      shard->vertices[k][0] = local.x;
      shard->vertices[k][1] = local.y;
      shard->vertices[k][2] = local.z;
      shard->uv_offsets[k][0] = uvs[2 * corner[k]];
      shard->uv_offsets[k][1] = uvs[2 * corner[k] + 1];
      // Taken from the vertex, so row gradients carry over to the shards.
      shard->colours[k] = mesh[corner[k]].diffuse;
    }
    // The texture and channels are set only on a shard its manager has accepted.
    if (!AddBillboardToManager(shard)) continue;
    if (texture) LoadEffectTexture(&shard->texture, texture);

    D3DXVECTOR3 outward = g - centre;
    // A triangle centred exactly on the mesh centre has no direction; the zero vector stays zero,
    // and that shard does not fly outwards.
    D3DXVec3Normalize(&outward, &outward);
    outward *= speed * (0.7f + 0.6f * RandomFraction());
    shard->position_channel.set(DriftVec3, EaseSqrt);
    shard->position_channel.a[0] = outward.x;
    shard->position_channel.a[1] = outward.y;
    shard->position_channel.a[2] = outward.z;
    shard->rotation_channel.set(DriftFloat, EaseLinear);
    // Shifted by π so shards turn either way: a draw of 0 gives −π and 0.5 gives no turn.
    shard->rotation_channel.a[0] = kTwoPi * RandomFraction() - D3DX_PI;
    shard->opacity_channel.set(TweenEnvelope, EaseLinear);
    shard->opacity_channel.b[0] = 0.7f;
  }
  return true;
}
