/*
 * Skins vertices on the CPU by summing each bone's weighted transform of the source position and
 * normal, and offers vertices held in memory behind the mesh lock interface. UpdateSkinnedMesh
 * relies on bones being added first, with its matrices in the same order.
 */
#include "framework/skinning/cpu_skin.h"

#include <cmath>
#include <cstring>

namespace skinning {

DWORD cpu_skin_info_t::AddBone(const D3DXMATRIX& offset, std::vector<influence_t> influences) {
  bones_.push_back(bone_t{offset, std::move(influences)});
  return static_cast<DWORD>(bones_.size() - 1);
}

// The pointer refers into the bone list, so a later AddBone may invalidate it.
const D3DXMATRIX* cpu_skin_info_t::GetBoneOffsetMatrix(DWORD bone) {
  return bone < bones_.size() ? &bones_[bone].offset : nullptr;
}

HRESULT cpu_skin_info_t::UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX*, const void* source,
                                           void* destination) {
  if (!bones || !source || !destination || stride_ < 24) return E_FAIL;
  const auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(destination);
  // Copying everything first supplies the bytes past the normal and the vertices without
  // influences. The two buffers must not overlap, as the source is read again below.
  std::memcpy(dst, src, static_cast<size_t>(vertex_count_) * stride_);
  weights_.assign(vertex_count_, 0.0f);
  for (const bone_t& bone : bones_)
    for (const influence_t& in : bone.influences)
      if (in.vertex < vertex_count_) weights_[in.vertex] += in.weight;
  // Influenced vertices start from zero and accumulate.
  for (DWORD v = 0; v < vertex_count_; ++v)
    if (weights_[v] != 0.0f) std::memset(dst + static_cast<size_t>(v) * stride_, 0, 24);
  // Weights are used as given, not scaled to sum to 1. With x = 2, a bone of weight 0.75 moving it
  // by 4 and an unmoved one of 0.25 give 0.75 * 6 + 0.25 * 2 = 5.
  for (size_t b = 0; b < bones_.size(); ++b) {
    const D3DXMATRIX& m = bones[b];
    for (const influence_t& in : bones_[b].influences) {
      if (in.vertex >= vertex_count_) continue;
      float p[6];
      std::memcpy(p, src + static_cast<size_t>(in.vertex) * stride_, sizeof p);
      float q[6];
      std::memcpy(q, dst + static_cast<size_t>(in.vertex) * stride_, sizeof q);
      const float w = in.weight;
      q[0] += w * (p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41);
      q[1] += w * (p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42);
      q[2] += w * (p[0] * m._13 + p[1] * m._23 + p[2] * m._33 + m._43);
      // Normals are directions, so the translation row is left out.
      q[3] += w * (p[3] * m._11 + p[4] * m._21 + p[5] * m._31);
      q[4] += w * (p[3] * m._12 + p[4] * m._22 + p[5] * m._32);
      q[5] += w * (p[3] * m._13 + p[4] * m._23 + p[5] * m._33);
      std::memcpy(dst + static_cast<size_t>(in.vertex) * stride_, q, sizeof q);
    }
  }
  for (DWORD v = 0; v < vertex_count_; ++v) {
    if (weights_[v] == 0.0f) continue;
    float n[3];
    uint8_t* at = dst + static_cast<size_t>(v) * stride_ + 12;
    std::memcpy(n, at, sizeof n);
    // Blending shortens normals: equal halves of (1,0,0) and (0,1,0) have length 0.707. A sum of
    // zero length stays as it is, avoiding a division by zero.
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0f) {
      for (float& c : n) c /= length;
      std::memcpy(at, n, sizeof n);
    }
  }
  return S_OK;
}

HRESULT memory_mesh_t::LockVertexBuffer(DWORD flags, void** data) {
  if (!data) return E_FAIL;
  last_flags_ = flags;
  ++locks_;
  *data = bytes_.data();
  return S_OK;
}

// Locks are counted, so they may nest; an unlock without a matching lock fails.
HRESULT memory_mesh_t::UnlockVertexBuffer() {
  if (locks_ == 0) return E_FAIL;
  --locks_;
  return S_OK;
}

}  // namespace skinning
