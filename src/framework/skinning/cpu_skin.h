// A plain software skin: bone offsets and per-bone vertex influences over
// vertices that begin with a position and a normal (three floats each), and a
// mesh whose vertices live in memory. They stand in where no D3DX skin
// information or mesh is at hand.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/skinning/skinning.h"

namespace skinning {

class cpu_skin_info_t : public skin_info_t {
 public:
  struct influence_t {
    DWORD vertex;
    float weight;
  };

  // `stride` in bytes, at least 24 (position and normal).
  cpu_skin_info_t(DWORD vertex_count, DWORD stride) : vertex_count_(vertex_count), stride_(stride) {}

  // Adds a bone; its index.
  DWORD AddBone(const D3DXMATRIX& offset, std::vector<influence_t> influences);

  DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
  DWORD GetNumVertices() override { return vertex_count_; }
  const D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) override;
  // Every vertex is the weighted sum of its bones' transforms of the source
  // (positions as points, normals as directions, renormalised); a vertex no
  // bone influences is copied. Bytes past the normal are copied.
  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX* inverse_transposes, const void* source,
                            void* destination) override;

 private:
  struct bone_t {
    D3DXMATRIX offset;
    std::vector<influence_t> influences;
  };
  DWORD vertex_count_, stride_;
  std::vector<bone_t> bones_;
  std::vector<float> weights_;  // per vertex, reused
};

class memory_mesh_t : public skin_mesh_t {
 public:
  memory_mesh_t(DWORD vertex_count, DWORD stride, DWORD options = 0)
      : bytes_(static_cast<size_t>(vertex_count) * stride), options_(options) {}

  DWORD GetOptions() override { return options_; }
  HRESULT LockVertexBuffer(DWORD flags, void** data) override;
  HRESULT UnlockVertexBuffer() override;

  std::vector<uint8_t>& bytes() { return bytes_; }
  DWORD last_lock_flags() const { return last_flags_; }
  int32_t locks() const { return locks_; }

 private:
  std::vector<uint8_t> bytes_;
  DWORD options_;
  DWORD last_flags_ = 0;
  int32_t locks_ = 0;
};

}  // namespace skinning
