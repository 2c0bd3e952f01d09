// Per-face work on mesh surfaces: tangent frames for normal mapping, rays
// against the faces of one material, and growing a vertex declaration.
#include <cstring>
#include <vector>

#include "platform/d3dx9/backend/mesh_layout.h"
#include "platform/d3dx9/d3dx9mesh.h"

namespace {

using platform::d3dx9::find_element;

// The index and vertex buffers locked for reading faces; unlocked however the
// caller leaves.
class face_reader_t {
 public:
  // Callers must check result() before using the other methods. `vertex_lock` lets one caller
  // write vertices and another only read them.
  face_reader_t(ID3DXBaseMesh* mesh, DWORD vertex_lock) : mesh_(mesh) {
    if (FAILED(result_ = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices_))) return;
    if (FAILED(result_ = mesh->LockVertexBuffer(vertex_lock, &vertices_))) {
      // The destructor will not unlock after this failure, so the index buffer is released here.
      mesh->UnlockIndexBuffer();
      indices_ = nullptr;
    }
    wide_ = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    count_ = mesh->GetNumVertices();
    stride_ = mesh->GetNumBytesPerVertex();
  }
  ~face_reader_t() {
    // Vertices are locked last, so a null pointer means that construction failed and no lock is
    // left to undo.
    if (!vertices_) return;
    mesh_->UnlockVertexBuffer();
    mesh_->UnlockIndexBuffer();
  }
  face_reader_t(const face_reader_t&) = delete;
  face_reader_t& operator=(const face_reader_t&) = delete;

  HRESULT result() const { return result_; }
  // False when an index lies outside the vertices.
  bool face(DWORD f, uint32_t out[3]) const {
    // On a bad index `out` is only partly filled, so callers skip the whole face.
    for (int k = 0; k < 3; ++k) {
      out[k] = wide_ ? static_cast<const uint32_t*>(indices_)[f * 3 + k]
                     : static_cast<const uint16_t*>(indices_)[f * 3 + k];
      if (out[k] >= count_) return false;
    }
    return true;
  }
  // Does no range check: `v` must come from face() or stay below vertex_count().
  uint8_t* vertex(uint32_t v) const { return static_cast<uint8_t*>(vertices_) + size_t{v} * stride_; }
  template <class T>
  T read(uint32_t v, const D3DVERTEXELEMENT9* element) const {
    T value{};
    // Copying bytes avoids any demand on the element's alignment. It reads as many bytes as T has,
    // whatever the declared type, so a two-float T takes just the first two components of a wider
    // texture coordinate.
    std::memcpy(&value, vertex(v) + element->Offset, sizeof value);
    return value;
  }
  DWORD vertex_count() const { return count_; }

 private:
  ID3DXBaseMesh* mesh_;
  void* indices_ = nullptr;
  void* vertices_ = nullptr;
  HRESULT result_ = S_OK;
  bool wide_ = false;
  DWORD count_ = 0, stride_ = 0;
};

// The faces of one attribute: from the attribute table when the mesh has one,
// else from its attribute buffer.
std::vector<DWORD> faces_of(ID3DXBaseMesh* mesh, DWORD attribute) {
  std::vector<DWORD> faces;
  DWORD count = 0;
  // Asked without a table, the mesh reports the number of ranges, which sizes the vector for the
  // second call. Once a table exists its answer is final, even if the attribute is not in it.
  if (SUCCEEDED(mesh->GetAttributeTable(nullptr, &count)) && count > 0) {
    std::vector<D3DXATTRIBUTERANGE> table(count);
    mesh->GetAttributeTable(table.data(), &count);
    for (const D3DXATTRIBUTERANGE& range : table)
      if (range.AttribId == attribute)
        for (DWORD f = 0; f < range.FaceCount; ++f) faces.push_back(range.FaceStart + f);
    return faces;
  }
  // Locking the attribute buffer is offered by ID3DXMesh and not by the base interface. For
  // another kind of mesh, or when the lock fails, the list is empty, which callers see as a subset
  // without faces.
  auto* full = dynamic_cast<ID3DXMesh*>(mesh);
  DWORD* attributes = nullptr;
  if (!full || FAILED(full->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) return faces;
  for (DWORD f = 0, n = mesh->GetNumFaces(); f < n; ++f)
    if (attributes[f] == attribute) faces.push_back(f);
  full->UnlockAttributeBuffer();
  return faces;
}

}  // namespace

// Adds up each face's tangent directions at its three corners, then fits the sums to each vertex
// normal and writes them back. The declaration must already hold a tangent or a binormal element,
// and whichever is missing is not written. The last two parameters are ignored.
HRESULT D3DXComputeTangent(ID3DXMesh* mesh, DWORD texture_stage, DWORD tangent_index, DWORD binormal_index,
                           DWORD, const DWORD*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* position = find_element(declaration, D3DDECLUSAGE_POSITION, 0);
  const D3DVERTEXELEMENT9* normal = find_element(declaration, D3DDECLUSAGE_NORMAL, 0);
  const D3DVERTEXELEMENT9* uv =
      find_element(declaration, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(texture_stage));
  const D3DVERTEXELEMENT9* tangent =
      find_element(declaration, D3DDECLUSAGE_TANGENT, static_cast<BYTE>(tangent_index));
  const D3DVERTEXELEMENT9* binormal =
      find_element(declaration, D3DDECLUSAGE_BINORMAL, static_cast<BYTE>(binormal_index));
  if (!position || !normal || !uv || (!tangent && !binormal)) return D3DERR_INVALIDCALL;
  // These elements are read or written as 12-byte vectors, so another type would be misread or
  // overrun its neighbour.
  for (const D3DVERTEXELEMENT9* e : {position, normal, tangent, binormal})
    if (e && e->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
  if (uv->Type != D3DDECLTYPE_FLOAT2 && uv->Type != D3DDECLTYPE_FLOAT3 && uv->Type != D3DDECLTYPE_FLOAT4)
    return D3DERR_INVALIDCALL;

  // Locked without the read-only flag, because the results go into the same vertices.
  face_reader_t reader(mesh, 0);
  if (FAILED(reader.result())) return reader.result();
  const DWORD vertices = reader.vertex_count();
  std::vector<D3DXVECTOR3> u_sum(vertices, D3DXVECTOR3(0, 0, 0)), v_sum(vertices, D3DXVECTOR3(0, 0, 0));
  for (DWORD f = 0, faces = mesh->GetNumFaces(); f < faces; ++f) {
    uint32_t idx[3];
    if (!reader.face(f, idx)) continue;
    const D3DXVECTOR3 p0 = reader.read<D3DXVECTOR3>(idx[0], position);
    const D3DXVECTOR3 e1 = reader.read<D3DXVECTOR3>(idx[1], position) - p0;
    const D3DXVECTOR3 e2 = reader.read<D3DXVECTOR3>(idx[2], position) - p0;
    const D3DXVECTOR2 t0 = reader.read<D3DXVECTOR2>(idx[0], uv);
    const D3DXVECTOR2 d1 = reader.read<D3DXVECTOR2>(idx[1], uv) - t0;
    const D3DXVECTOR2 d2 = reader.read<D3DXVECTOR2>(idx[2], uv) - t0;
    // Twice the signed area of the triangle in texture space. It is zero when the three
    // coordinates lie on a line, and the division below would fail.
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (det == 0.0f) continue;  // no texture gradient on this face
    const float r = 1.0f / det;
    // Solves e1 = du * d1.x + dv * d1.y and the same for e2. With e1 = (2,0,0), e2 = (0,2,0), d1 =
    // (0.5,0) and d2 = (0,1), det is 0.5 and r is 2, which gives du = (4,0,0) and dv = (0,2,0).
    const D3DXVECTOR3 du = (e1 * d2.y - e2 * d1.y) * r;
    const D3DXVECTOR3 dv = (e2 * d1.x - e1 * d2.x) * r;
    for (uint32_t v : idx) {
      // The vectors are summed at full length, so faces with a stronger gradient weigh more in the
      // average.
      u_sum[v] += du;
      v_sum[v] += dv;
    }
  }
  for (DWORD v = 0; v < vertices; ++v) {
    // Must have unit length for the projection to come out right. With n = (0,0,1) and a sum of
    // (3,0,4), the dot product 4 removes the z part and leaves (3,0,0), normalised to (1,0,0).
    const D3DXVECTOR3 n = reader.read<D3DXVECTOR3>(v, normal);
    // Gram-Schmidt against the normal keeps the frame orthogonal.
    D3DXVECTOR3 t = u_sum[v] - n * D3DXVec3Dot(&n, &u_sum[v]);
    // Projected from its own sum instead of a cross product, so mirrored texture coordinates keep
    // their handedness. It is perpendicular to the normal, but not necessarily to `t`.
    D3DXVECTOR3 b = v_sum[v] - n * D3DXVec3Dot(&n, &v_sum[v]);
    D3DXVec3Normalize(&t, &t);
    D3DXVec3Normalize(&b, &b);
    if (tangent) std::memcpy(reader.vertex(v) + tangent->Offset, &t, sizeof t);
    if (binormal) std::memcpy(reader.vertex(v) + binormal->Offset, &b, sizeof b);
  }
  return S_OK;
}

// Tests each face of the subset and keeps the nearest hit. A miss is a success with `hit` false,
// and it leaves `face_index`, `u`, `v` and `distance` untouched.
HRESULT D3DXIntersectSubset(ID3DXBaseMesh* mesh, DWORD attribute, const D3DXVECTOR3* ray_position,
                            const D3DXVECTOR3* ray_direction, BOOL* hit, DWORD* face_index, float* u,
                            float* v, float* distance, ID3DXBuffer** all_hits, DWORD* hit_count) {
  if (!mesh || !ray_position || !ray_direction || !hit) return D3DERR_INVALIDCALL;
  *hit = FALSE;
  if (all_hits) *all_hits = nullptr;
  if (hit_count) *hit_count = 0;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* position = find_element(declaration, D3DDECLUSAGE_POSITION, 0);
  if (!position) return D3DERR_INVALIDCALL;
  // Gathered before the reader locks its buffers, so the attribute lock is already released by
  // then.
  const std::vector<DWORD> faces = faces_of(mesh, attribute);
  face_reader_t reader(mesh, D3DLOCK_READONLY);
  if (FAILED(reader.result())) return reader.result();
  std::vector<D3DXINTERSECTINFO> hits;
  D3DXINTERSECTINFO nearest{0, 0, 0, 0};
  for (DWORD f : faces) {
    uint32_t idx[3];
    if (!reader.face(f, idx)) continue;
    const D3DXVECTOR3 a = reader.read<D3DXVECTOR3>(idx[0], position);
    const D3DXVECTOR3 b = reader.read<D3DXVECTOR3>(idx[1], position);
    const D3DXVECTOR3 c = reader.read<D3DXVECTOR3>(idx[2], position);
    D3DXINTERSECTINFO info{f, 0, 0, 0};
    if (!D3DXIntersectTri(&a, &b, &c, ray_position, ray_direction, &info.U, &info.V, &info.Dist)) continue;
    // The first hit is taken whatever its distance, as `nearest` holds no real value yet. At equal
    // distances the earlier face stays.
    if (!*hit || info.Dist < nearest.Dist) nearest = info;
    *hit = TRUE;
    if (all_hits) hits.push_back(info);
  }
  if (*hit) {
    if (face_index) *face_index = nearest.FaceIndex;
    if (u) *u = nearest.U;
    if (v) *v = nearest.V;
    if (distance) *distance = nearest.Dist;
  }
  // Without `all_hits` the count is at most 1: a ray through three faces reports 3 with the buffer
  // and 1 without it.
  if (hit_count) *hit_count = *hit ? static_cast<DWORD>(all_hits ? hits.size() : 1) : 0;
  if (all_hits && !hits.empty()) {
    const HRESULT hr =
        D3DXCreateBuffer(static_cast<DWORD>(hits.size() * sizeof(D3DXINTERSECTINFO)), all_hits);
    if (FAILED(hr)) return hr;
    // Hits are stored in the order the faces were tested, not by distance.
    std::memcpy((*all_hits)->GetBufferPointer(), hits.data(), hits.size() * sizeof(D3DXINTERSECTINFO));
  }
  return S_OK;
}

// Appends an element to stream 0 in place. It returns false, with the declaration unchanged, both
// when the usage and index already exist and when the array is full.
bool AddDeclElement(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE], BYTE type, BYTE usage,
                    BYTE usage_index) {
  if (find_element(declaration, usage, usage_index)) return false;
  const UINT length = D3DXGetDeclLength(declaration);
  // The length leaves out the end marker, so two slots are needed. With 65 slots, 63 elements
  // still accept one more and 64 do not.
  if (length + 1 >= MAX_FVF_DECL_SIZE) return false;
  // The new element starts where the stream's vertex ended so far: after a position and a normal
  // of three floats each, at byte 24.
  const UINT offset = D3DXGetDeclVertexSize(declaration, 0);
  declaration[length] =
      D3DVERTEXELEMENT9{0, static_cast<WORD>(offset), type, D3DDECLMETHOD_DEFAULT, usage, usage_index};
  // The new element has overwritten the old end marker, so a fresh one must follow.
  declaration[length + 1] = D3DDECL_END();
  return true;
}
