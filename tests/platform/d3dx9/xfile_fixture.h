// Loading .x documents in tests: a recording device, an allocator that owns
// what the loader hands it and counts live frames, a user-data recorder, and
// a capture of the log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../d3d9/d3d9_fixture.h"
#include "platform/base/debug_output.h"
#include "platform/d3dx9/d3dx9.h"

namespace xfile_test {

// Null stays null, so an unnamed object can be told from one with an empty name. The copy belongs
// to the caller and is freed with delete[].
inline char* copy_name(const char* name) {
  if (!name) return nullptr;
  char* out = new char[std::strlen(name) + 1];
  std::strcpy(out, name);
  return out;
}

// Each Create call pairs with its Destroy call: what one allocates or references, the other frees
// or releases. The counters move only in these four methods, so zero at the end means that every
// object handed out came back.
struct allocator_t final : ID3DXAllocateHierarchy {
  int live_frames = 0;
  int live_containers = 0;

  HRESULT CreateFrame(const char* name, D3DXFRAME** frame) override {
    // The braces clear all links, so the frame starts without sibling, child or mesh.
    auto* f = new D3DXFRAME{};
    f->Name = copy_name(name);
    D3DXMatrixIdentity(&f->TransformationMatrix);
    *frame = f;
    ++live_frames;
    return S_OK;
  }
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE*, DWORD count, const DWORD* adjacency,
                              ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override {
    auto* c = new D3DXMESHCONTAINER{};
    c->Name = copy_name(name);
    // This copies the mesh pointer without taking a reference. The AddRef after it makes the
    // container an owner, matched by the Release in DestroyMeshContainer.
    c->MeshData = *data;
    data->pMesh->AddRef();
    c->NumMaterials = count;
    c->pMaterials = new D3DXMATERIAL[count];
    for (DWORD i = 0; i < count; ++i) {
      c->pMaterials[i] = materials[i];
      // The struct assignment above copied the loader's own string pointer. It is replaced by a
      // private copy because DestroyMeshContainer frees it with delete[].
      c->pMaterials[i].pTextureFilename = copy_name(materials[i].pTextureFilename);
    }
    const DWORD faces = data->pMesh->GetNumFaces();
    // Three entries a face, one for the neighbour across each edge.
    c->pAdjacency = new DWORD[faces * 3];
    std::memcpy(c->pAdjacency, adjacency, faces * 3 * sizeof(DWORD));
    c->pSkinInfo = skin;
    if (skin) skin->AddRef();
    *out = c;
    ++live_containers;
    return S_OK;
  }
  // Frees just this frame. D3DXFrameDestroy walks the tree and calls the destroy methods for
  // children, siblings and meshes.
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    delete[] frame->Name;
    delete frame;
    --live_frames;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    delete[] c->Name;
    for (DWORD i = 0; i < c->NumMaterials; ++i) delete[] c->pMaterials[i].pTextureFilename;
    delete[] c->pMaterials;
    delete[] c->pAdjacency;
    if (c->pSkinInfo) c->pSkinInfo->Release();
    c->MeshData.pMesh->Release();
    delete c;
    --live_containers;
    return S_OK;
  }
};

// Records the user data objects it is handed: type, name and packed bytes.
struct user_data_t final : ID3DXLoadUserData {
  struct seen_t {
    std::string where;  // "top", "frame:<name>" or "mesh:<name>"
    GUID type;
    std::string name;
    std::vector<uint8_t> data;
  };
  std::vector<seen_t> seen;

  // Copies everything out, so tests can look at it after the load has ended and the data objects
  // are gone.
  void record(std::string where, ID3DXFileData* d) {
    seen_t s{std::move(where), {}, {}, {}};
    d->GetType(&s.type);
    size_t size = 0;
    // The first call asks for the size, which includes the terminator, and the second fills the
    // buffer. The terminator is then cut off; the test for zero keeps size − 1 from wrapping round
    // for an object without a name.
    d->GetName(nullptr, &size);
    s.name.resize(size);
    d->GetName(s.name.data(), &size);
    s.name.resize(size ? size - 1 : 0);
    const void* bytes = nullptr;
    d->Lock(&size, &bytes);
    s.data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    d->Unlock();
    seen.push_back(std::move(s));
  }
  HRESULT LoadTopLevelData(ID3DXFileData* d) override {
    record("top", d);
    return S_OK;
  }
  HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* d) override {
    record(std::string("frame:") + (frame->Name ? frame->Name : ""), d);
    return S_OK;
  }
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* c, ID3DXFileData* d) override {
    record(std::string("mesh:") + (c->Name ? c->Name : ""), d);
    return S_OK;
  }
};

// Log lines written while it lives.
class log_capture_t {
 public:
  log_capture_t() {
    // The hook holds this object's address, so the capture must stay where it was built. The
    // destructor clears the hook rather than putting an earlier one back, so two captures must not
    // overlap.
    platform::set_debug_output_hook([this](std::string_view text) { text_ += text; });
  }
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class xfile_fixture_t : public d3d9_test::device_fixture_t {
 protected:
  void SetUp() override { open(true); }
  // The frames go before the leak checks, which would otherwise count them, and before the base
  // class's TearDown, because their meshes were made on its device.
  void TearDown() override {
    if (controller_) controller_->Release();
    controller_ = nullptr;
    if (root_) D3DXFrameDestroy(root_, &allocator_);
    root_ = nullptr;
    EXPECT_EQ(allocator_.live_frames, 0);
    EXPECT_EQ(allocator_.live_containers, 0);
    d3d9_test::device_fixture_t::TearDown();
  }

  HRESULT load(const std::string& text) { return load(std::vector<uint8_t>(text.begin(), text.end())); }
  // The results go straight into root_ and controller_. A test that loads again must first destroy
  // the old hierarchy, or its frames can no longer be reached and TearDown reports them as live.
  HRESULT load(const std::vector<uint8_t>& bytes) {
    return D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                              D3DXMESH_MANAGED, device_, &allocator_, &user_, &root_,
                                              &controller_);
  }

  allocator_t allocator_;
  user_data_t user_;
  D3DXFRAME* root_ = nullptr;
  ID3DXAnimationController* controller_ = nullptr;
};

// Positions of a mesh's vertices.
inline std::vector<D3DXVECTOR3> positions(ID3DXMesh* mesh) {
  std::vector<D3DXVECTOR3> out(mesh->GetNumVertices());
  void* data = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  const DWORD stride = mesh->GetNumBytesPerVertex();
  // Steps by the mesh's real stride and copies the first 12 bytes, so it suits any vertex format
  // that starts with a float position.
  for (size_t v = 0; v < out.size(); ++v) std::memcpy(&out[v], static_cast<uint8_t*>(data) + v * stride, 12);
  mesh->UnlockVertexBuffer();
  return out;
}

}  // namespace xfile_test
