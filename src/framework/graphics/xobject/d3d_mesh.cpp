/*
 * Keeps a reference-counted D3DX mesh container: it owns the storage behind the container's raw
 * pointers, draws by material and recolours or fades the vertices. SetColor and SetAlpha both go
 * through ColoredHolder, which finds the mesh that carries the colour and clones it with a colour
 * element if it has none. They share saved_colors, the colours before any fade, and the
 * color_written cache, which SetAlpha clears. SetMaterials must come before textures, file names
 * or draw groups are filled in, because it resets them.
 */
#include "framework/graphics/xobject/d3d_mesh.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/graphics/xobject/d3d_object_hierarchy.h"
#include "plib/log.h"

namespace {

void release_textures(std::vector<D3DTexture*>& textures) {
  for (D3DTexture*& t : textures)
    if (t) std::exchange(t, nullptr)->Release();
  textures.clear();
}

template <typename T>
void release_com(T*& p) {
  if (p) std::exchange(p, nullptr)->Release();
}

// The colour element with index 0, or null.
const D3DVERTEXELEMENT9* color_element(const D3DVERTEXELEMENT9* declaration) {
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_COLOR && e->UsageIndex == 0 && e->Type == D3DDECLTYPE_D3DCOLOR) return e;
  return nullptr;
}

IDirect3DDevice9* app_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// A copy of `mesh` whose vertices have a colour (white).
HRESULT clone_with_color(ID3DXMesh* mesh, ID3DXMesh** copy, D3DVERTEXELEMENT9* declaration_out,
                         DWORD* fvf_out) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  HRESULT hr = mesh->GetDeclaration(declaration);
  if (FAILED(hr)) return hr;
  const DWORD fvf = mesh->GetFVF();
  // An FVF of 0 means the layout has no FVF form, so it can be extended just through its
  // declaration. fvf_out is then 0, which makes ColoredHolder use SetDeclaration.
  if (ObjectMeshesUseDeclarations() || fvf == 0) {
    const UINT length = D3DXGetDeclLength(declaration);
    if (length + 1 >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;
    // The colour overwrites the end marker and goes after the last byte of stream 0: a 32-byte
    // vertex gets it at offset 32 and grows to 36.
    declaration[length] = {0,
                           static_cast<WORD>(D3DXGetDeclVertexSize(declaration, 0)),
                           D3DDECLTYPE_D3DCOLOR,
                           D3DDECLMETHOD_DEFAULT,
                           D3DDECLUSAGE_COLOR,
                           0};
    declaration[length + 1] = D3DDECL_END();
    hr = mesh->CloneMesh(mesh->GetOptions(), declaration, nullptr, copy);
    if (SUCCEEDED(hr)) {
      std::memcpy(declaration_out, declaration, sizeof(declaration));
      *fvf_out = 0;
    }
    return hr;
  }
  hr = mesh->CloneMeshFVF(mesh->GetOptions(), fvf | D3DFVF_DIFFUSE, nullptr, copy);
  if (SUCCEEDED(hr)) *fvf_out = fvf | D3DFVF_DIFFUSE;
  return hr;
}

}  // namespace

std::vector<D3DMesh*>& D3DMeshList() {
  static std::vector<D3DMesh*> list;
  return list;
}

D3DMesh::D3DMesh() : D3DXMESHCONTAINER{} {
  RefreshSkinJob();
  critical_section_t::scoped_t lock(D3DObjectLock());
  D3DMeshList().push_back(this);
}

D3DMesh::~D3DMesh() {
  // Held over the releases too, so code walking the list under this lock does not meet a
  // half-released mesh.
  critical_section_t::scoped_t lock(D3DObjectLock());
  release_com(MeshData.pMesh);
  release_com(source_mesh);
  release_com(pSkinInfo);
  release_textures(textures);
  release_textures(second_textures);
  auto& list = D3DMeshList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int32_t D3DMesh::Release() {
  // Uses the value fetch_sub returned rather than reading the count again, so just one thread can
  // see 0.
  const int32_t left = ref_count.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

void D3DMesh::SetName(const char* text) {
  ReplaceOwnedText(name_, text);
  Name = name_.get();
}

void D3DMesh::SetMaterials(const D3DXMATERIAL* materials, DWORD count) {
  materials_.assign(materials, materials + count);
  texture_file_names_.clear();
  texture_file_names_.resize(count);
  // The copied pointers still lead to the caller's strings; SetTextureFileName puts in names owned
  // here.
  for (D3DXMATERIAL& m : materials_) m.pTextureFilename = nullptr;
  pMaterials = materials_.empty() ? nullptr : materials_.data();
  NumMaterials = count;
  // Every per-material array has one entry per material.
  release_textures(textures);
  release_textures(second_textures);
  textures.assign(count, nullptr);
  second_textures.assign(count, nullptr);
  material_names.assign(count, std::string());
  draw_groups.assign(count, 0);
}

void D3DMesh::SetTextureFileName(DWORD material, const char* text) {
  if (material >= materials_.size()) return;
  ReplaceOwnedText(texture_file_names_[material], text);
  materials_[material].pTextureFilename = texture_file_names_[material].get();
}

void D3DMesh::SetAdjacency(const DWORD* adjacency, size_t count) {
  if (adjacency)
    adjacency_.assign(adjacency, adjacency + count);
  else
    adjacency_.clear();
  pAdjacency = adjacency_.empty() ? nullptr : adjacency_.data();
}

// The views look up the owner's meshes at each call, so swapping a mesh needs no refresh. The job
// does hold the bone array's address and whether there is skin information, so call this after
// bone_matrices is resized or pSkinInfo is set or cleared.
void D3DMesh::RefreshSkinJob() {
  skin_job_.skin_info = pSkinInfo ? &skin_info_view_ : nullptr;
  skin_job_.source = &source_view_;
  skin_job_.mesh = &mesh_view_;
  skin_job_.bones = bone_matrices.empty() ? nullptr : bone_matrices.data();
}

HRESULT D3DMesh::ReadAttributeTable() {
  attribute_ranges.clear();
  if (!MeshData.pMesh) return E_FAIL;
  DWORD count = 0;
  // The first call, with null, just asks for the count; the second fills the list, which ends up
  // empty on failure.
  HRESULT hr = MeshData.pMesh->GetAttributeTable(nullptr, &count);
  if (FAILED(hr)) return hr;
  attribute_ranges.resize(count);
  hr = MeshData.pMesh->GetAttributeTable(attribute_ranges.data(), &count);
  attribute_ranges.resize(SUCCEEDED(hr) ? count : 0);
  return hr;
}

HRESULT D3DMesh::Draw(int32_t group) {
  IDirect3DDevice9* device = app_device();
  ID3DXMesh* mesh = MeshData.pMesh;
  HRESULT hr = device && mesh ? S_OK : E_FAIL;
  // A skinned mesh draws by the ids in its attribute table, so it draws nothing until
  // ReadAttributeTable has run; others take material i as subset i. Ranges with ids 0 and 2 draw
  // those subsets and skip material 1.
  const bool skinned = pSkinInfo != nullptr;
  const DWORD n = skinned ? static_cast<DWORD>(attribute_ranges.size()) : NumMaterials;
  for (DWORD i = 0; SUCCEEDED(hr) && i < n; ++i) {
    const DWORD m = skinned ? attribute_ranges[i].AttribId : i;
    // A range naming a material the container lacks draws nothing.
    if (m >= NumMaterials) continue;
    if (group != -1 && group != draw_groups[m]) continue;
    hr = device->SetMaterial(&pMaterials[m].MatD3D);
    if (FAILED(hr)) break;
    D3D_SetTexture(0, textures[m]);
    hr = mesh->DrawSubset(m);
  }
  if (FAILED(hr)) LogD3DError("D3DMesh::Draw", hr);
  return hr;
}

HRESULT D3DMesh::ColoredHolder(ID3DXMesh** out, const D3DVERTEXELEMENT9** color_out,
                               D3DVERTEXELEMENT9* declaration) {
  // Comes before a mesh is locked or replaced, because the pool's jobs reach both meshes through
  // the views.
  skinning::SkinningPool().Settle();
  const bool skinned = pSkinInfo != nullptr && source_mesh != nullptr;
  ID3DXMesh* holder = skinned ? source_mesh : MeshData.pMesh;
  if (!holder) return E_FAIL;
  HRESULT hr = holder->GetDeclaration(declaration);
  if (FAILED(hr)) return hr;
  if (!color_element(declaration)) {
    ID3DXMesh* colored = nullptr;
    D3DVERTEXELEMENT9 new_declaration[MAX_FVF_DECL_SIZE];
    DWORD new_fvf = 0;
    hr = clone_with_color(holder, &colored, new_declaration, &new_fvf);
    if (FAILED(hr)) return hr;
    if (skinned) {
      // Both clones must exist before either mesh is replaced, so a failure keeps the old pair.
      // The skin information takes the new layout as well, since it has to match the vertices it
      // reads and writes.
      ID3DXMesh* drawn = nullptr;
      hr = new_fvf ? pSkinInfo->SetFVF(new_fvf) : pSkinInfo->SetDeclaration(new_declaration);
      if (SUCCEEDED(hr)) hr = clone_with_color(MeshData.pMesh, &drawn, new_declaration, &new_fvf);
      if (FAILED(hr)) {
        colored->Release();
        return hr;
      }
      release_com(source_mesh);
      source_mesh = colored;
      release_com(MeshData.pMesh);
      MeshData.pMesh = drawn;
      ReadAttributeTable();
    } else {
      release_com(MeshData.pMesh);
      MeshData.pMesh = colored;
    }
    holder = colored;
    saved_colors.assign(holder->GetNumVertices(), 0xFFFFFFFFu);
    // The caller's array still describes the old layout, and color_out will point into it.
    if (FAILED(hr = holder->GetDeclaration(declaration))) return hr;
  }
  *out = holder;
  *color_out = color_element(declaration);
  return S_OK;
}

HRESULT D3DMesh::SetColor(uint32_t argb) {
  // Every frame sets the colour again; the vertices are written only when it changes.
  if (color_written && written_color == argb) return S_OK;
  ID3DXMesh* holder = nullptr;
  const D3DVERTEXELEMENT9* color = nullptr;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  HRESULT hr = ColoredHolder(&holder, &color, declaration);
  if (FAILED(hr)) return hr;
  if (!color) return S_OK;
  const DWORD count = holder->GetNumVertices();
  void* data = nullptr;
  if (FAILED(hr = holder->LockVertexBuffer(0, &data))) return hr;
  const DWORD stride = holder->GetNumBytesPerVertex();
  auto* bytes = static_cast<uint8_t*>(data) + color->Offset;
  for (DWORD v = 0; v < count; ++v) std::memcpy(bytes + size_t{stride} * v, &argb, 4);
  holder->UnlockVertexBuffer();
  saved_colors.assign(count, argb);
  // The new colour counts as unfaded, so an earlier fade ends here.
  alpha = 255;
  color_written = true;
  written_color = argb;
  return S_OK;
}

HRESULT D3DMesh::SetAlpha(int32_t requested) {
  const int32_t a = std::clamp(requested, 0, 255);
  ID3DXMesh* holder = nullptr;
  const D3DVERTEXELEMENT9* color = nullptr;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  HRESULT hr = ColoredHolder(&holder, &color, declaration);
  if (FAILED(hr)) return hr;
  if (a == alpha || !color) {
    alpha = a;
    return S_OK;
  }
  // Cleared before the lock so that the next SetColor writes again, even with the same colour.
  color_written = false;
  void* data = nullptr;
  if (FAILED(hr = holder->LockVertexBuffer(0, &data))) return hr;
  const DWORD count = holder->GetNumVertices();
  const DWORD stride = holder->GetNumBytesPerVertex();
  auto* bytes = static_cast<uint8_t*>(data) + color->Offset;
  // A mesh that came with its own colours may have none saved yet; they are read before the loop
  // below overwrites them.
  if (saved_colors.size() < count) {
    saved_colors.resize(count);
    for (DWORD v = 0; v < count; ++v) std::memcpy(&saved_colors[v], bytes + size_t{stride} * v, 4);
  }
  for (DWORD v = 0; v < count; ++v) {
    const uint32_t saved = saved_colors[v];
    // Scales the saved alpha, not the current one, so repeated fades do not build up and 255
    // restores the first colour: saved 0x80FFFFFF at alpha 128 gives 128 * 128 / 255 = 64, hence
    // 0x40FFFFFF.
    const uint32_t value = (((saved >> 24) * static_cast<uint32_t>(a)) / 255u) << 24 | (saved & 0x00FFFFFFu);
    std::memcpy(bytes + size_t{stride} * v, &value, 4);
  }
  holder->UnlockVertexBuffer();
  alpha = a;
  return S_OK;
}
