// One mesh from an .x document: the hierarchy is loaded, then every mesh in
// it is placed by its frames and joined into one.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/hierarchy_load.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

using platform::d3dx9::com_ref_t;

// What is kept of one mesh container after the hierarchy is gone. The three vectors run in
// parallel, one entry per material.
struct part_t {
  com_ref_t<ID3DXMesh> mesh;
  std::vector<D3DXMATERIAL> materials;
  std::vector<std::string> textures;  // "" with has_texture false: none
  std::vector<bool> has_texture;
};

// Keeps each mesh with its materials; frames are plain records.
struct collector_t final : ID3DXAllocateHierarchy {
  // Held by pointer, so a part stays at its address while the vector grows and placed_t can refer
  // to it.
  std::vector<std::unique_ptr<part_t>> parts;

  HRESULT CreateFrame(const char*, D3DXFRAME** frame) override {
    *frame = new D3DXFRAME{};
    return S_OK;
  }
  // Takes its own reference to the mesh and copies the materials, so the part does not depend on
  // the loader's data. The container handed back is little more than a ticket that leads `place`
  // to the part.
  HRESULT CreateMeshContainer(const char*, const D3DXMESHDATA* data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE*, DWORD count, const DWORD*, ID3DXSkinInfo*,
                              D3DXMESHCONTAINER** out) override {
    auto part = std::make_unique<part_t>();
    // The part's reference is released separately from the loader's, so it has to be counted here.
    data->pMesh->AddRef();
    *part->mesh.out() = data->pMesh;
    for (DWORD i = 0; i < count; ++i) {
      // The copied record still carries the loader's file name pointer; material_buffer replaces
      // it and reads the name from `textures`.
      part->materials.push_back(materials[i]);
      part->has_texture.push_back(materials[i].pTextureFilename != nullptr);
      part->textures.emplace_back(materials[i].pTextureFilename ? materials[i].pTextureFilename : "");
    }
    // Value initialisation leaves the pointers in the record null, including the link to the next
    // container.
    auto* c = new D3DXMESHCONTAINER{};
    // The container remembers its part by number.
    c->NumMaterials = static_cast<DWORD>(parts.size());
    // The number was taken before this push, so it equals the index the part gets.
    parts.push_back(std::move(part));
    *out = c;
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    delete frame;
    return S_OK;
  }
  // Only the record goes. The mesh belongs to the part, which is why the hierarchy can be
  // destroyed before the meshes are joined.
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    delete c;
    return S_OK;
  }
};

// One mesh with its final transform. `part` is borrowed from the collector, which must outlive it.
struct placed_t {
  part_t* part;
  D3DXMATRIX world;
};

// Walks the tree depth first: a frame's own meshes, then its children, then its siblings. The
// order of `out` decides the order of vertices, faces and materials in the result. A null frame
// adds nothing.
void place(const D3DXFRAME* frame, const D3DXMATRIX& parent, collector_t& c, std::vector<placed_t>* out) {
  for (; frame; frame = frame->pFrameSibling) {
    D3DXMATRIX world;
    // The local matrix stands on the left because row vectors are transformed: a point goes
    // through its own frame first, then through the parents.
    D3DXMatrixMultiply(&world, &frame->TransformationMatrix, &parent);
    for (const D3DXMESHCONTAINER* m = frame->pMeshContainer; m; m = m->pNextMeshContainer)
      out->push_back({c.parts[m->NumMaterials].get(), world});
    // Children inherit this frame's matrix, while the siblings in the loop keep using `parent`.
    place(frame->pFrameFirstChild, world, c, out);
  }
}

// Compares bits, so a matrix holding -0.0 counts as different and merely takes the longer path
// through the transform.
bool is_identity(const D3DXMATRIX& m) {
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  return std::memcmp(&m, &id, sizeof m) == 0;
}

// Sizes are summed first so that one mesh can be created for everything, then each part is
// appended behind the previous ones. `out` is set on success only.
HRESULT join(const std::vector<placed_t>& placed, DWORD options, IDirect3DDevice9* device, ID3DXMesh** out) {
  DWORD fvf = 0, vertices = 0, faces = 0;
  for (const placed_t& p : placed) {
    // A mesh whose declaration has no FVF equivalent reports 0 and cannot be joined this way.
    if (p.part->mesh->GetFVF() == 0) return D3DXERR_INVALIDDATA;
    fvf |= p.part->mesh->GetFVF();
    vertices += p.part->mesh->GetNumVertices();
    faces += p.part->mesh->GetNumFaces();
  }
  // The highest index is one less than the vertex count, so 65,535 vertices still fit 16-bit
  // indices and 65,536 switch to 32-bit ones.
  if (vertices > 0xFFFF) options |= D3DXMESH_32BIT;
  com_ref_t<ID3DXMesh> mesh;
  HRESULT hr = D3DXCreateMeshFVF(faces, vertices, options, fvf, device, mesh.out());
  if (FAILED(hr)) return hr;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const bool has_normals = fvf & D3DFVF_NORMAL;
  const bool wide = options & D3DXMESH_32BIT;
  void* vb = nullptr;
  void* ib = nullptr;
  DWORD* attributes = nullptr;
  mesh->LockVertexBuffer(0, &vb);
  mesh->LockIndexBuffer(0, &ib);
  mesh->LockAttributeBuffer(0, &attributes);
  DWORD vertex_base = 0, face_base = 0, material_base = 0;
  for (const placed_t& p : placed) {
    com_ref_t<ID3DXMesh> same;
    // Cloning to the joined format gives both sides the same stride, so vertices can be copied as
    // one block. A failure leaves the loop rather than the function, so that the buffers locked
    // above are still unlocked.
    if (FAILED(hr = p.part->mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM, fvf, device, same.out()))) break;
    const DWORD n = same->GetNumVertices(), f = same->GetNumFaces();
    void* src = nullptr;
    same->LockVertexBuffer(D3DLOCK_READONLY, &src);
    auto* dst = static_cast<uint8_t*>(vb) + size_t{vertex_base} * stride;
    std::memcpy(dst, src, size_t{n} * stride);
    same->UnlockVertexBuffer();
    if (!is_identity(p.world)) {
      for (DWORD v = 0; v < n; ++v) {
        // Counts on the position being at the start of the vertex and the normal following it at
        // byte 12.
        auto* position = reinterpret_cast<D3DXVECTOR3*>(dst + size_t{v} * stride);
        D3DXVec3TransformCoord(position, position, &p.world);
        if (has_normals) {
          D3DXVECTOR3* normal = position + 1;
          D3DXVec3TransformNormal(normal, normal, &p.world);
          // Scale in the frame matrix changes the normal's length, so it is brought back to one.
          D3DXVec3Normalize(normal, normal);
        }
      }
    }
    void* indices = nullptr;
    same->LockIndexBuffer(D3DLOCK_READONLY, &indices);
    const bool source_wide = same->GetOptions() & D3DXMESH_32BIT;
    for (DWORD i = 0; i < f * 3; ++i) {
      // Indices count from the part's own first vertex. If 100 vertices precede this part, its
      // index 3 becomes 103.
      const DWORD index = (source_wide ? static_cast<const uint32_t*>(indices)[i]
                                       : static_cast<const uint16_t*>(indices)[i]) +
                          vertex_base;
      const size_t at = size_t{face_base} * 3 + i;
      if (wide)
        static_cast<uint32_t*>(ib)[at] = index;
      else
        static_cast<uint16_t*>(ib)[at] = static_cast<uint16_t>(index);
    }
    same->UnlockIndexBuffer();
    DWORD* source_attributes = nullptr;
    same->LockAttributeBuffer(D3DLOCK_READONLY, &source_attributes);
    // Attribute ids are shifted past the materials of earlier parts: after a part with two
    // materials, id 0 becomes 2. This matches material_buffer only because both walk `placed` in
    // the same order.
    for (DWORD i = 0; i < f; ++i) attributes[face_base + i] = source_attributes[i] + material_base;
    same->UnlockAttributeBuffer();
    vertex_base += n;
    face_base += f;
    material_base += static_cast<DWORD>(p.part->materials.size());
  }
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  if (FAILED(hr)) return hr;
  *out = mesh.detach();
  return S_OK;
}

// Builds one block with all the records in front and the texture names packed behind them, so
// releasing the buffer frees the names too. The count is reported even when no buffer is wanted,
// and without materials the buffer stays null.
HRESULT material_buffer(const std::vector<placed_t>& placed, DWORD* count, ID3DXBuffer** out) {
  size_t n = 0, text = 0;
  for (const placed_t& p : placed) {
    n += p.part->materials.size();
    for (size_t i = 0; i < p.part->textures.size(); ++i)
      if (p.part->has_texture[i]) text += p.part->textures[i].size() + 1;
  }
  *count = static_cast<DWORD>(n);
  if (!out) return S_OK;
  *out = nullptr;
  if (n == 0) return S_OK;
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(n * sizeof(D3DXMATERIAL) + text), out);
  if (FAILED(hr)) return hr;
  auto* records = static_cast<D3DXMATERIAL*>((*out)->GetBufferPointer());
  char* names = reinterpret_cast<char*>(records + n);
  for (const placed_t& p : placed)
    for (size_t i = 0; i < p.part->materials.size(); ++i) {
      *records = p.part->materials[i];
      records->pTextureFilename = nullptr;
      if (p.part->has_texture[i]) {
        const std::string& t = p.part->textures[i];
        // Copies the terminator as well, which the size computed above allows for with its + 1 per
        // name.
        std::memcpy(names, t.c_str(), t.size() + 1);
        records->pTextureFilename = names;
        names += t.size() + 1;
      }
      ++records;
    }
  return S_OK;
}

}  // namespace

// Results are gathered in local references and handed out at the very end, so a failure on the way
// leaves the optional outputs null and the count at zero.
HRESULT D3DXLoadMeshFromXInMemory(const void* data, DWORD size, DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                  ID3DXBuffer** effect_instances, DWORD* material_count, ID3DXMesh** mesh) {
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (effect_instances) *effect_instances = nullptr;
  if (material_count) *material_count = 0;
  if (!data || !device || !mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  collector_t collector;
  D3DXFRAME* root = nullptr;
  // The 32-bit flag is held back from the loading of the parts; `join` gets the full options and
  // applies it to the final mesh.
  HRESULT hr = platform::d3dx9::LoadHierarchyKeepingMaterials(data, size, options & ~D3DXMESH_32BIT, device,
                                                              &collector, &root);
  if (FAILED(hr)) return hr;
  std::vector<placed_t> placed;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  place(root, identity, collector, &placed);
  // The tree is no longer needed, as `placed` holds the matrices and the collector still owns the
  // parts.
  D3DXFrameDestroy(root, &collector);
  if (placed.empty()) return D3DXERR_LOADEDMESHASNODATA;

  com_ref_t<ID3DXMesh> joined;
  if (FAILED(hr = join(placed, options, device, joined.out()))) return hr;
  com_ref_t<ID3DXBuffer> material_out, adjacency_out, effects_out;
  DWORD count = 0;
  if (FAILED(hr = material_buffer(placed, &count, materials ? material_out.out() : nullptr))) return hr;
  if (adjacency) {
    const DWORD faces = joined->GetNumFaces();
    if (FAILED(hr = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), adjacency_out.out()))) return hr;
    // An epsilon of zero is passed, so no distance tolerance is asked for when points are matched.
    hr = joined->GenerateAdjacency(0.0f, static_cast<DWORD*>(adjacency_out->GetBufferPointer()));
    if (FAILED(hr)) return hr;
  }
  if (effect_instances && count > 0 &&
      FAILED(hr = D3DXCreateBuffer(count * sizeof(D3DXEFFECTINSTANCE), effects_out.out())))
    return hr;
  if (materials) *materials = material_out.detach();
  if (adjacency) *adjacency = adjacency_out.detach();
  if (effect_instances) *effect_instances = effects_out.detach();
  if (material_count) *material_count = count;
  *mesh = joined.detach();
  return S_OK;
}
