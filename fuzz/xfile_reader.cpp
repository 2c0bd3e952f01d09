// Damaged .x documents (text, binary, compressed) must be refused cleanly;
// whatever the reader accepts is then loaded as a frame hierarchy with its
// meshes, skins and animations on a recording device, under the address
// sanitizer.
#include "platform/d3dx9/backend/xfile_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"
#include "plib/log.h"

namespace {

// The hierarchy loader calls this to build frames and mesh containers, and D3DXFrameDestroy calls
// it again to free them. Names are not kept, so nothing here depends on how long the loader's
// strings live.
struct allocator_t final : ID3DXAllocateHierarchy {
  HRESULT CreateFrame(const char*, D3DXFRAME** frame) override {
    *frame = new D3DXFRAME{};
    return S_OK;
  }
  HRESULT CreateMeshContainer(const char*, const D3DXMESHDATA* data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE*, DWORD count, const DWORD* adjacency,
                              ID3DXSkinInfo* skin, D3DXMESHCONTAINER** out) override {
    // Touch everything handed over, as a real allocator copies it.
    volatile size_t sum = 0;
    for (DWORD i = 0; i < count; ++i)
      if (materials[i].pTextureFilename) sum = sum + std::strlen(materials[i].pTextureFilename);
    // Adjacency holds three entries per face, so a mesh of 2 faces reads indices 0 to 5; an array
    // shorter than that trips the sanitizer here.
    for (DWORD i = 0; i < data->pMesh->GetNumFaces() * 3; ++i) sum = sum + adjacency[i];
    auto* c = new D3DXMESHCONTAINER{};
    c->MeshData = *data;
    // The container takes its own reference to the mesh and, when there is one, to the skin;
    // DestroyMeshContainer releases both, so the counts must stay paired.
    data->pMesh->AddRef();
    c->pSkinInfo = skin;
    if (skin) skin->AddRef();
    *out = c;
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    delete frame;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    c->MeshData.pMesh->Release();
    if (c->pSkinInfo) c->pSkinInfo->Release();
    delete c;
    return S_OK;
  }
};

// Receives the data objects the loader hands over at top level, under frames and under meshes, and
// sends all three through one read.
struct user_data_t final : ID3DXLoadUserData {
  static HRESULT read(ID3DXFileData* d) {
    size_t size = 0;
    const void* bytes = nullptr;
    d->Lock(&size, &bytes);
    // Touching the last byte shows that the reported size is really backed by memory; an empty
    // object is skipped because size - 1 would wrap. The volatile keeps the read from being
    // optimised away.
    volatile uint8_t last = size ? static_cast<const uint8_t*>(bytes)[size - 1] : 0;
    (void)last;
    return S_OK;
  }
  HRESULT LoadTopLevelData(ID3DXFileData* d) override { return read(d); }
  HRESULT LoadFrameChildData(D3DXFRAME*, ID3DXFileData* d) override { return read(d); }
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER*, ID3DXFileData* d) override { return read(d); }
};

// Built on the first call and then shared by every later input in the process, so no input pays
// for device creation again.
IDirect3DDevice9* device() {
  static IDirect3DDevice9* dev = [] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 16;
    p.BackBufferHeight = 16;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice9* out = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_RECORDING, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &out);
    return out;
  }();
  return dev;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  // Exact-size copy so any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  allocator_t allocator;
  user_data_t user;
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* controller = nullptr;
  if (SUCCEEDED(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                   D3DXMESH_MANAGED, device(), &allocator, &user, &root,
                                                   &controller))) {
    // A document without animation can load with no controller.
    if (controller) {
      controller->AdvanceTime(0.37, nullptr);
      controller->Release();
    }
    // Walks the frame tree and gives each frame and container back to the allocator that made it.
    D3DXFrameDestroy(root, &allocator);
  }
  return 0;
}
