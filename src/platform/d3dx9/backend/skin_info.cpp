// Skin information: bones with names, offset matrices and influences, and
// the software skinning that blends a mesh's vertices by them.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/mesh_layout.h"
#include "platform/d3dx9/d3dx9mesh.h"

namespace {

using platform::d3dx9::com_object_t;
using platform::d3dx9::find_element;

// vertices and weights run in parallel: entry i of both forms one influence. named tells a bone
// whose name was set to an empty string from one never named. Skinning does not read offset, so
// the caller must already have combined it into the bone transforms.
struct bone_t {
  std::string name;
  bool named = false;
  D3DXMATRIX offset;
  std::vector<DWORD> vertices;
  std::vector<float> weights;
};

// Influences are stored per bone, as the interface hands them in, but skinning needs them per
// vertex. SetBoneInfluence therefore marks the derived tables stale, and UpdateSkinnedMesh has
// them rebuilt before its loop. The mutex covers that rebuild, not the loop that reads the result,
// so influences must not change while a mesh is being skinned.
class skin_info_t final : public com_object_t<ID3DXSkinInfo> {
 public:
  skin_info_t(DWORD vertices, const D3DVERTEXELEMENT9* declaration, DWORD bones)
      : vertex_count_(vertices), bones_(bones) {
    for (bone_t& b : bones_) D3DXMatrixIdentity(&b.offset);
    set_declaration(declaration);
  }

  HRESULT SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices, const float* weights) override {
    if (bone >= bones_.size() || (count && (!vertices || !weights))) return D3DERR_INVALIDCALL;
    // Checked before anything is stored, so a bad index leaves the bone as it was. prepare_tables
    // and GetMaxVertexInfluences index by these numbers without a further check.
    for (DWORD i = 0; i < count; ++i)
      if (vertices[i] >= vertex_count_) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces the bone's earlier influences; a count of 0 clears them. A vertex listed twice
    // stays as two influences whose effects add up.
    bones_[bone].vertices.assign(vertices, vertices + count);
    bones_[bone].weights.assign(weights, weights + count);
    tables_ready_ = false;
    return S_OK;
  }
  DWORD GetNumBoneInfluences(DWORD bone) override {
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
  }
  // No capacity is passed in: both arrays must have room for GetNumBoneInfluences(bone) entries.
  HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, float* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
    std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
    return S_OK;
  }
  HRESULT GetMaxVertexInfluences(DWORD* count) override {
    if (!count) return D3DERR_INVALIDCALL;
    std::vector<DWORD> per_vertex(vertex_count_, 0);
    DWORD most = 0;
    for (const bone_t& b : bones_)
      for (DWORD v : b.vertices) most = std::max(most, ++per_vertex[v]);
    *count = most;
    return S_OK;
  }
  DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
  HRESULT SetBoneName(DWORD bone, const char* name) override {
    if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
    bones_[bone].name = name;
    bones_[bone].named = true;
    return S_OK;
  }
  // The pointer refers to the stored string, so it ends with the next SetBoneName for this bone or
  // with the object.
  const char* GetBoneName(DWORD bone) override {
    return bone < bones_.size() && bones_[bone].named ? bones_[bone].name.c_str() : nullptr;
  }
  HRESULT SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* matrix) override {
    if (bone >= bones_.size() || !matrix) return D3DERR_INVALIDCALL;
    bones_[bone].offset = *matrix;
    return S_OK;
  }
  // Points at the stored matrix itself, so writing through it changes the bone.
  D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) override {
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
  }
  HRESULT Clone(ID3DXSkinInfo** copy) override {
    if (!copy) return D3DERR_INVALIDCALL;
    // Created with no bones, since the assignment below brings them all. The copy starts without
    // tables and builds its own when it first skins.
    auto* c = new skin_info_t(vertex_count_, decl_, 0);
    c->bones_ = bones_;
    *copy = c;
    return S_OK;
  }
  HRESULT SetFVF(DWORD fvf) override {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return SetDeclaration(declaration);
  }
  HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) override {
    // The length leaves out the end marker, which must also fit into decl_, hence >= and not >.
    if (!declaration || D3DXGetDeclLength(declaration) >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;
    set_declaration(declaration);
    return S_OK;
  }
  DWORD GetFVF() override {
    DWORD fvf = 0;
    return SUCCEEDED(D3DXFVFFromDeclarator(decl_, &fvf)) ? fvf : 0;
  }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::memcpy(declaration, decl_, sizeof decl_);
    return S_OK;
  }

  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX* inverse_transposes,
                            const void* source, void* destination) override {
    if (!bone_transforms || !source || !destination) return D3DERR_INVALIDCALL;
    const D3DVERTEXELEMENT9* position = find_element(decl_, D3DDECLUSAGE_POSITION, 0);
    if (!position || position->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
    const D3DVERTEXELEMENT9* normal = find_element(decl_, D3DDECLUSAGE_NORMAL, 0);
    // A normal of another type is not skinned; it keeps the value copied from the source.
    if (normal && normal->Type != D3DDECLTYPE_FLOAT3) normal = nullptr;
    prepare_tables();
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // Carries over the other vertex elements and the vertices without influences. Source and
    // destination may be the same buffer, but must not overlap partly.
    if (in != out) std::memcpy(out, in, size_t{stride_} * vertex_count_);
    // Without inverse transposes the bone matrices serve for normals too, which keeps their
    // direction right only for rotation and uniform scale.
    const D3DXMATRIX* normal_matrices = inverse_transposes ? inverse_transposes : bone_transforms;
    for (DWORD v = 0; v < vertex_count_; ++v) {
      const uint32_t first = starts_[v], last = starts_[v + 1];
      // Without this skip a vertex that no bone moves would be written as the zero sum, at the
      // origin.
      if (first == last) continue;
      const uint8_t* s = in + size_t{v} * stride_;
      uint8_t* d = out + size_t{v} * stride_;
      float p[3], n[3] = {0, 0, 0};
      std::memcpy(p, s + position->Offset, 12);
      if (normal) std::memcpy(n, s + normal->Offset, 12);
      float rp[3] = {0, 0, 0}, rn[3] = {0, 0, 0};
      // Vectors are rows, with the translation in row 3, which normals leave out. For x = 1,
      // weights 0.75 and 0.25 and bones that shift by 4 and 0 give 0.75 × 5 + 0.25 × 1 = 4.
      // Weights are not normalised, nor are the resulting normals.
      for (uint32_t k = first; k < last; ++k) {
        const D3DXMATRIX& m = bone_transforms[influences_[k].bone];
        const float w = influences_[k].weight;
        for (int c = 0; c < 3; ++c)
          rp[c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
        if (normal) {
          const D3DXMATRIX& nm = normal_matrices[influences_[k].bone];
          for (int c = 0; c < 3; ++c)
            rn[c] += w * (n[0] * nm.m[0][c] + n[1] * nm.m[1][c] + n[2] * nm.m[2][c]);
        }
      }
      std::memcpy(d + position->Offset, rp, 12);
      if (normal) std::memcpy(d + normal->Offset, rn, 12);
    }
    return S_OK;
  }

 private:
  struct influence_t {
    uint32_t bone;
    float weight;
  };

  // Copies without a bounds check, so callers must have tested the length first. The stride is
  // that of stream 0.
  void set_declaration(const D3DVERTEXELEMENT9* declaration) {
    const UINT length = D3DXGetDeclLength(declaration);
    std::memcpy(decl_, declaration, sizeof(D3DVERTEXELEMENT9) * (length + 1));
    stride_ = D3DXGetDeclVertexSize(decl_, 0);
  }

  // Influences grouped by vertex, built once after the last change; several
  // threads may skin with the same information.
  void prepare_tables() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (tables_ready_) return;
    // Counts go one slot too far so that the running sum turns them into start positions. With
    // bone 0 on vertices 0 and 2 and bone 1 on vertex 2, the counts 0 1 0 2 become 0 1 1 3: vertex
    // 1 has an empty range, vertex 2 has entries 1 and 2.
    starts_.assign(vertex_count_ + 1, 0);
    for (const bone_t& b : bones_)
      for (DWORD v : b.vertices) ++starts_[v + 1];
    for (DWORD v = 0; v < vertex_count_; ++v) starts_[v + 1] += starts_[v];
    influences_.resize(starts_[vertex_count_]);
    // A separate write position per vertex, because starts_ must keep the range beginnings while
    // these advance.
    std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
    for (uint32_t bone = 0; bone < bones_.size(); ++bone)
      for (size_t i = 0; i < bones_[bone].vertices.size(); ++i)
        influences_[fill[bones_[bone].vertices[i]]++] = {bone, bones_[bone].weights[i]};
    tables_ready_ = true;
  }

  DWORD vertex_count_;
  std::vector<bone_t> bones_;
  D3DVERTEXELEMENT9 decl_[MAX_FVF_DECL_SIZE];
  UINT stride_ = 0;
  std::mutex mutex_;
  bool tables_ready_ = false;
  std::vector<uint32_t> starts_;
  std::vector<influence_t> influences_;
};

}  // namespace

HRESULT D3DXCreateSkinInfo(DWORD vertices, const D3DVERTEXELEMENT9* declaration, DWORD bones,
                           ID3DXSkinInfo** skin) {
  // The length is tested here because the constructor copies the declaration unchecked and cannot
  // report an error.
  if (!skin || !declaration || D3DXGetDeclLength(declaration) >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;
  *skin = new skin_info_t(vertices, declaration, bones);
  return S_OK;
}

HRESULT D3DXCreateSkinInfoFVF(DWORD vertices, DWORD fvf, DWORD bones, ID3DXSkinInfo** skin) {
  if (!skin) return D3DERR_INVALIDCALL;
  *skin = nullptr;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
  if (FAILED(hr)) return hr;
  return D3DXCreateSkinInfo(vertices, declaration, bones, skin);
}
