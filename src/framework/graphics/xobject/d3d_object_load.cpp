// Loading X-file objects: the file read, the material-name records, the
// hierarchy allocator and the user-data loader of the program's records.
#include <cstring>
#include <new>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "framework/graphics/owned_text.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/graphics/xobject/d3d_object_hierarchy.h"
#include "platform/base/local_heap.h"
#include "platform/d3dx9/d3dx9xof.h"
#include "platform/d3dx9/source_name.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/registry.h"

// Must stay equal to the identifier inside kMeshMaterialNameTemplateText: the parser tags records
// by the text, and LoadMeshChildData compares their type with this constant.
const GUID kMeshMaterialNameTemplate = {
    0xDC475F64, 0xB932, 0x4f21, {0x95, 0xD2, 0x92, 0x54, 0xB8, 0xD0, 0x15, 0x7D}};
// LoadTopLevelData passes records of this type to ReadTransformRecord, and those of the next type
// to ReadEventRecord.
const GUID kObjectTransformRecord = {
    0xDC2BED6E, 0x02A4, 0x41C5, {0x98, 0xE9, 0xA3, 0x82, 0x69, 0xDE, 0x04, 0x59}};
const GUID kAnimationEventRecord = {
    0x46787183, 0xA277, 0x4CCB, {0xB4, 0xFB, 0xFA, 0x4E, 0xCA, 0x56, 0x76, 0xF6}};
// The layout declared here, a count followed by that many strings, is the one LoadMeshChildData
// unpacks by hand, so the two must change together.
const char kMeshMaterialNameTemplateText[] =
    "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD "
    "nMaterials;\n array STRING names[nMaterials];\n}";

namespace {

// Owns one COM reference and releases it at the end of the scope, which covers the early returns
// in the walk below. out() does not release a pointer already held, so it is meant for an empty
// holder.
template <typename T>
struct com_holder_t {
  T* p = nullptr;
  ~com_holder_t() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// The name of a file data object ("" when it has none).
std::string data_name(ID3DXFileData* data) {
  // The first call asks only for the size, terminator included, so 1 or less means no name. For
  // "Box" the size is 4; the buffer is filled and then cut to 3 characters.
  size_t size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size <= 1) return std::string();
  std::string name(size, '\0');
  if (FAILED(data->GetName(name.data(), &size))) return std::string();
  name.resize(std::strlen(name.c_str()));
  return name;
}

// The part after the last folder separator.
const char* file_part(const char* path) {
  const char* part = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') part = p + 1;
  // The result points into `path` and lives only as long as it does. Without a separator it is the
  // whole string.
  return part;
}

// The folder of `path` with its trailing separator ("" when it has none).
std::string folder_of(const char* path) {
  if (!path) return std::string();
  // The length is the distance to the file part: "data/a.x" has its file part at offset 5, which
  // gives "data/".
  return std::string(path, static_cast<size_t>(file_part(path) - path));
}

}  // namespace

bool ObjectMeshesUseDeclarations() {
  // Direct3D packs a pixel shader version as 0xFFFF in the high word, then major and minor bytes,
  // so this bound is version 2.0. Without a device the answer is false.
  return g_D3DApp && g_D3DApp->device && StoredSetting(main_setting::ShaderEnable) != 0 &&
         g_D3DApp->caps.PixelShaderVersion >= 0xFFFF0200u;
}

HRESULT CloneObjectMesh(ID3DXMesh* mesh, ID3DXMesh** copy) {
  const DWORD fvf = mesh->GetFVF();
  // An FVF of 0 means the layout cannot be written as flags, so only the declaration path can copy
  // it, whatever the setting says.
  if (ObjectMeshesUseDeclarations() || fvf == 0) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = mesh->GetDeclaration(declaration);
    if (FAILED(hr)) return hr;
    return mesh->CloneMesh(mesh->GetOptions(), declaration, nullptr, copy);
  }
  return mesh->CloneMeshFVF(mesh->GetOptions(), fvf, nullptr, copy);
}

// --- Material names --------------------------------------------------------

HRESULT AllocateHierarchy::LoadMaterialNames(const void* bytes, size_t size) {
  records_.clear();
  // The first record has an empty mesh name and collects materials met before any mesh. It also
  // guarantees that back() and front() are valid during the walk.
  records_.push_back({});
  com_holder_t<ID3DXFile> file;
  com_holder_t<ID3DXFileEnumObject> objects;
  HRESULT hr = D3DXFileCreate(file.out());
  // Both template sets must be registered before the bytes are opened, since the parser needs them
  // to understand the records.
  if (SUCCEEDED(hr)) hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  // The length leaves out the string's terminating zero.
  if (SUCCEEDED(hr))
    hr = file->RegisterTemplates(kMeshMaterialNameTemplateText, sizeof kMeshMaterialNameTemplateText - 1);
  D3DXF_FILELOADMEMORY memory{bytes, size};
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, objects.out());
  size_t count = 0;
  if (SUCCEEDED(hr)) hr = objects->GetChildren(&count);
  // Depth first: materials name into the last record, meshes open a record.
  auto visit = [this](auto& self, ID3DXFileData* data) -> HRESULT {
    GUID type{};
    HRESULT hr = data->GetType(&type);
    if (FAILED(hr)) return hr;
    if (type == TID_D3DRMMaterial) {
      std::vector<std::string>& names = records_.back().names;
      std::string name = data_name(data);
      const std::vector<std::string>& outside = records_.front().names;
      // An unnamed material borrows the name at the same position among those outside meshes. With
      // "skin" and "cloth" outside, a mesh's unnamed second material has index 1 and becomes
      // "cloth". While only the first record exists, both references are the same list and the
      // name stays empty.
      if (name.empty() && names.size() < outside.size()) name = outside[names.size()];
      names.push_back(std::move(name));
    } else if (type == TID_D3DRMMesh) {
      // This record stays the last one, and so receives the materials that follow, until another
      // mesh opens its own.
      records_.push_back({data_name(data), {}});
    }
    // Only frames, meshes and material lists are searched further; other types end the descent
    // without an error.
    if (type != TID_D3DRMFrame && type != TID_D3DRMMesh && type != TID_D3DRMMeshMaterialList) return S_OK;
    size_t children = 0;
    if (FAILED(hr = data->GetChildren(&children))) return hr;
    for (size_t i = 0; i < children; ++i) {
      com_holder_t<ID3DXFileData> child;
      if (FAILED(hr = data->GetChild(i, child.out()))) return hr;
      // A lambda cannot name itself, so it is handed to itself as an argument for the recursion.
      if (FAILED(hr = self(self, child.p))) return hr;
    }
    return S_OK;
  };
  for (size_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
    com_holder_t<ID3DXFileData> data;
    hr = objects->GetChild(i, data.out());
    if (SUCCEEDED(hr)) hr = visit(visit, data.p);
  }
  if (FAILED(hr)) LogD3DError("AllocateHierarchy::LoadMaterialNames", hr);
  return hr;
}

// --- Frames and mesh containers ----------------------------------------------

HRESULT AllocateHierarchy::CreateFrame(const char* name, D3DXFRAME** frame) {
  if (!frame) return E_INVALIDARG;
  *frame = nullptr;
  // The braces zero the D3DX part, so the name and the child, sibling and container links start
  // null.
  auto* f = new (std::nothrow) D3DObjectFrame{};
  if (!f) return E_OUTOFMEMORY;
  if (name) {
    const size_t size = std::strlen(name) + 1;
    // Allocated with new[] to match the delete[] in DestroyFrame; the frame owns this copy of the
    // name.
    f->Name = new (std::nothrow) char[size];
    if (!f->Name) {
      delete f;
      return E_OUTOFMEMORY;
    }
    std::memcpy(f->Name, name, size);
  }
  D3DXMatrixIdentity(&f->TransformationMatrix);
  D3DXMatrixIdentity(&f->combined);
  *frame = f;
  return S_OK;
}

// Frees this one frame and its name only. Following the links to children, siblings and containers
// is left to D3DXFrameDestroy.
HRESULT AllocateHierarchy::DestroyFrame(D3DXFRAME* frame) {
  if (!frame) return S_OK;
  delete[] frame->Name;
  delete static_cast<D3DObjectFrame*>(frame);
  return S_OK;
}

HRESULT AllocateHierarchy::DestroyMeshContainer(D3DXMESHCONTAINER* container) {
  // Drops the hierarchy's reference instead of deleting, so a mesh held elsewhere survives its
  // frame.
  if (container) static_cast<D3DMesh*>(container)->Release();
  return S_OK;
}

HRESULT AllocateHierarchy::LoadMaterialsAndTextures(D3DMesh* mesh, const D3DXMATERIAL* materials,
                                                    DWORD count) {
  mesh->SetMaterials(materials, count);
  // Textures are looked for beside the .x file. Without an object path the mesh's own base path is
  // used, and with neither the folder is empty.
  const std::string folder =
      folder_of(object_ && object_->path ? object_->path.get() : mesh->base_path.get());
  for (DWORD i = 0; i < count; ++i) {
    D3DXMATERIAL& m = mesh->pMaterials[i];
    // Materials in .x files carry no ambient colour, so the diffuse colour stands in for it.
    m.MatD3D.Ambient = m.MatD3D.Diffuse;
    const char* file = materials[i].pTextureFilename;
    if (!file) continue;
    // A folder stored with the texture name is dropped; only the file part is joined to `folder`.
    const char* part = file_part(file);
    std::string texture = part;
    // A '#' packs a material name into the file name. "body#skin.bmp" splits into suffix
    // "skin.bmp", extension ".bmp" and stem "skin", which gives texture "body.bmp" and material
    // "skin". "#skin.bmp" names the material but leaves no texture to load.
    if (const char* hash = std::strchr(part, '#')) {
      const std::string suffix = hash + 1;
      const size_t dot = suffix.rfind('.');
      const std::string extension = dot == std::string::npos ? std::string() : suffix.substr(dot);
      texture = hash == part ? std::string() : std::string(part, hash) + extension;
      const std::string stem = dot == std::string::npos ? suffix : suffix.substr(0, dot);
      if (!stem.empty()) mesh->material_names[i] = stem;
    }
    if (texture.empty()) continue;
    const std::string full = folder + texture;
    D3DTexture* loaded = nullptr;
    // A texture that fails to load does not fail the mesh; its slot is simply not filled. On
    // success the loaded reference passes to the mesh.
    if (SUCCEEDED(LoadD3DTexture(full.c_str(), &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, mip_levels_)) &&
        loaded) {
      mesh->textures[i] = loaded;
      // The name is taken from the texture's own path when it has one. A file such as "@glass.bmp"
      // puts its material in draw group 1.
      const char* loaded_name = file_part(loaded->path ? loaded->path.get() : full.c_str());
      if (loaded_name[0] == '@') mesh->draw_groups[i] = 1;
    }
  }
  return S_OK;
}

HRESULT AllocateHierarchy::CreateMeshContainer(const char* name, const D3DXMESHDATA* mesh_data,
                                               const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE*,
                                               DWORD material_count, const DWORD* adjacency,
                                               ID3DXSkinInfo* skin_info, D3DXMESHCONTAINER** container) {
  if (container) *container = nullptr;
  HRESULT hr = S_OK;
  // Only plain meshes are accepted; progressive and patch meshes fail here, and with them the
  // load.
  if (!container || !mesh_data || mesh_data->Type != D3DXMESHTYPE_MESH || !mesh_data->pMesh) hr = E_FAIL;
  D3DMesh* mesh = nullptr;
  if (SUCCEEDED(hr)) {
    mesh = new (std::nothrow) D3DMesh;
    if (!mesh) hr = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(hr)) {
    mesh->SetName(name);
    mesh->MeshData.Type = D3DXMESHTYPE_MESH;
    hr = LoadMaterialsAndTextures(mesh, materials, material_count);
  }
  if (SUCCEEDED(hr)) {
    // The record of this mesh's name, else the one of materials outside meshes.
    const material_names_t* record = records_.empty() ? nullptr : &records_.front();
    const char* mesh_name = name ? name : "";
    // The search starts at the first record, whose mesh name is empty, so an unnamed mesh always
    // takes the materials listed outside meshes. Among equal names the earliest record wins.
    for (const material_names_t& r : records_)
      if (EqualNamesIgnoringCase(r.mesh.c_str(), mesh_name)) {
        record = &r;
        break;
      }
    // Names are taken only when their number fits the materials, which keeps `material_names`
    // indexable by material. They replace any names found after a '#'; on a mismatch those stay.
    if (record && record->names.size() == material_count) mesh->material_names = record->names;
    ID3DXMesh* loaded = mesh_data->pMesh;
    mesh->SetAdjacency(adjacency, size_t{loaded->GetNumFaces()} * 3);
    // The mesh data belongs to the caller, so the container takes its own reference, kept as
    // `source_mesh` when skinned and as the drawn mesh otherwise.
    loaded->AddRef();
    if (skin_info) {
      skin_info->AddRef();
      mesh->pSkinInfo = skin_info;
      // A skinned container holds two meshes: the loaded one stays as the unposed source, and a
      // clone becomes the one that is drawn.
      mesh->source_mesh = loaded;
      ID3DXMesh* drawn = nullptr;
      hr = loaded->GetFVF() ? loaded->CloneMeshFVF(loaded->GetOptions(), loaded->GetFVF(), nullptr, &drawn)
                            : CloneObjectMesh(loaded, &drawn);
      // Stored before the result is checked; after a failed clone it is null, and the release
      // below copes with the rest.
      mesh->MeshData.pMesh = drawn;
      if (SUCCEEDED(hr)) hr = mesh->ReadAttributeTable();
    } else {
      mesh->MeshData.pMesh = loaded;
    }
    // Refreshed once the meshes and skin info are in place. The bones are still unbound here, so
    // BindBones refreshes the job again.
    mesh->RefreshSkinJob();
  }
  if (FAILED(hr)) {
    LogD3DError("AllocateHierarchy::CreateMeshContainer", hr);
    if (mesh) mesh->Release();
    return hr;
  }
  *container = mesh;
  return S_OK;
}

// --- The program's records -----------------------------------------------------

namespace {

// The packed data of a file data object, unlocked when it goes.
class locked_data_t {
 public:
  // Locks for the lifetime of the holder, so pointers from bytes() must not outlive it. Unlock
  // runs only if the lock was obtained, and callers check ok() first.
  explicit locked_data_t(ID3DXFileData* data) : data_(data) {
    if (SUCCEEDED(data_->Lock(&size_, &bytes_))) locked_ = true;
  }
  ~locked_data_t() {
    if (locked_) data_->Unlock();
  }
  locked_data_t(const locked_data_t&) = delete;
  locked_data_t& operator=(const locked_data_t&) = delete;
  bool ok() const { return locked_; }
  const uint8_t* bytes() const { return static_cast<const uint8_t*>(bytes_); }
  size_t size() const { return size_; }

 private:
  ID3DXFileData* data_;
  const void* bytes_ = nullptr;
  size_t size_ = 0;
  bool locked_ = false;
};

}  // namespace

// Records of other types, or ones whose type cannot be read, are passed over with S_OK, because a
// failure code here would abort the load of the whole file.
HRESULT D3DObjLoadUserData::LoadTopLevelData(ID3DXFileData* data) {
  GUID type{};
  if (!data || FAILED(data->GetType(&type)) || !object_) return S_OK;
  const bool transform = type == kObjectTransformRecord;
  if (!transform && type != kAnimationEventRecord) return S_OK;
  locked_data_t locked(data);
  if (!locked.ok()) return E_FAIL;
  return transform ? object_->ReadTransformRecord(locked.bytes(), locked.size())
                   : object_->ReadEventRecord(locked.bytes(), locked.size());
}

HRESULT D3DObjLoadUserData::LoadFrameChildData(D3DXFRAME*, ID3DXFileData*) { return S_OK; }

HRESULT D3DObjLoadUserData::LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) {
  GUID type{};
  // Other data inside a mesh is ignored without an error, for the same reason as at the top level.
  if (!container || !data || FAILED(data->GetType(&type)) || type != kMeshMaterialNameTemplate) return S_OK;
  auto* mesh = static_cast<D3DMesh*>(container);
  locked_data_t locked(data);
  // The leading count takes four bytes, so a shorter record is refused before it is read.
  HRESULT hr = locked.ok() && locked.size() >= 4 ? S_OK : E_FAIL;
  if (SUCCEEDED(hr)) {
    uint32_t count = 0;
    std::memcpy(&count, locked.bytes(), 4);
    size_t at = 4;
    // The stored count is not relied on alone: the loop also stops at the mesh's number of
    // materials and at the end of the data.
    for (uint32_t i = 0; i < count && i < mesh->NumMaterials && at < locked.size(); ++i) {
      // Finds the name's terminator within the bytes that remain. With a count of 2 and the names
      // "a" and "bc", `at` goes from 4 to 6 and then to 9, the end of the record. An unterminated
      // name ends the reading and keeps those before it.
      const void* end = std::memchr(locked.bytes() + at, 0, locked.size() - at);
      if (!end) break;
      const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (locked.bytes() + at));
      mesh->material_names[i].assign(reinterpret_cast<const char*>(locked.bytes() + at), length);
      at += length + 1;
    }
  }
  if (FAILED(hr)) LogD3DError("D3DObjLoadUserData::LoadMeshChildData", hr);
  return hr;
}

HRESULT D3DObject::ReadTransformRecord(const void* data, size_t size) {
  float v[9];
  // Nine floats need 36 bytes; a shorter record fails and leaves the base matrix as it was. Extra
  // bytes are ignored.
  if (size < sizeof v) {
    LogD3DError("D3DObjLoadUserData::LoadTopLevelData", E_FAIL);
    return E_FAIL;
  }
  std::memcpy(v, data, sizeof v);
  constexpr float kRadians = 0.017453292f;
  D3DXMATRIX s, ry, rx, rz, t;
  D3DXMatrixScaling(&s, v[0], v[1], v[2]);
  // The file stores angles in degrees in the order X, Y, Z, at v[3] to v[5]. A stored 90 becomes
  // about 1.5708 radians.
  D3DXMatrixRotationY(&ry, v[4] * kRadians);
  D3DXMatrixRotationX(&rx, v[3] * kRadians);
  D3DXMatrixRotationZ(&rz, v[5] * kRadians);
  D3DXMatrixTranslation(&t, v[6], v[7], v[8]);
  // D3DX multiplies row vectors, so the leftmost matrix acts first: scale, then rotation about Y,
  // X and Z, then translation. Changing the order changes where the object ends up.
  D3DXMatrixMultiply(&base_matrix, &s, &ry);
  D3DXMatrixMultiply(&base_matrix, &base_matrix, &rx);
  D3DXMatrixMultiply(&base_matrix, &base_matrix, &rz);
  D3DXMatrixMultiply(&base_matrix, &base_matrix, &t);
  // The world matrix depends on the base matrix, so it is marked for rebuilding.
  flags |= kObjectWorldDirty;
  return S_OK;
}

// --- Loading -------------------------------------------------------------------

HRESULT D3DObject::BindBones(D3DXFRAME* frame) {
  // Siblings are taken in a loop and only children recurse, so a long sibling chain costs no
  // stack.
  for (; frame; frame = frame->pFrameSibling) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
      auto* mesh = static_cast<D3DMesh*>(c);
      if (!mesh->pSkinInfo) continue;
      const DWORD bones = mesh->pSkinInfo->GetNumBones();
      // Sized to the bone count and filled with nulls before any lookup, so rebinding leaves no
      // pointer from an earlier hierarchy.
      mesh->bone_matrices.assign(bones, nullptr);
      for (DWORD b = 0; b < bones; ++b) {
        const char* bone_name = mesh->pSkinInfo->GetBoneName(b);
        // The search starts at `frame_root`, not at `frame`, since a bone may lie anywhere in the
        // hierarchy. Callers must therefore set `frame_root` first.
        D3DXFRAME* bone = bone_name ? D3DXFrameFind(frame_root, bone_name) : nullptr;
        if (!bone) return E_FAIL;
        // Points at the frame's matrix instead of copying it, so later updates of the frames reach
        // the skinning. The frames must outlive these pointers.
        mesh->bone_matrices[b] = &static_cast<D3DObjectFrame*>(bone)->combined;
      }
      mesh->RefreshSkinJob();
    }
    if (HRESULT hr = BindBones(frame->pFrameFirstChild); FAILED(hr)) return hr;
  }
  return S_OK;
}

void D3DObject::BuildAnimationNames() {
  animation_names.clear();
  if (controller) {
    const UINT sets = controller->GetNumAnimationSets();
    for (UINT i = 0; i < sets; ++i) {
      ID3DXAnimationSet* set = nullptr;
      if (FAILED(controller->GetAnimationSet(i, &set)) || !set) continue;
      // The name belongs to the set, so it is copied into the key before the reference from
      // GetAnimationSet is released.
      const std::string key = LowerAnimationName(set->GetName());
      set->Release();
      animation_names.emplace(key, static_cast<int32_t>(animation_names.size()));
    }
  }
  animation_count = static_cast<uint32_t>(animation_names.size());
}

HRESULT D3DObject::LoadObject(const char* file_path, uint32_t mip_levels) {
  skinning::SkinningPool().Settle();
  DWORD size = 0;
  void* raw = file_path ? LoadFile(file_path, &size) : nullptr;
  if (!raw) {
    LogD3DError("D3DObject::LoadObject", E_FAIL, file_path, "(NULL)");
    return E_FAIL;
  }
  // Takes over the file's buffer and frees it on return, whether or not the parsing succeeds.
  local_block_t<uint8_t> bytes(static_cast<uint8_t*>(raw));
  const HRESULT hr = LoadObjectFromMemory(bytes.get(), size, file_path, mip_levels);
  if (FAILED(hr)) LogD3DError("D3DObject::LoadObject", hr, file_path, "(NULL)");
  return hr;
}

HRESULT D3DObject::LoadObjectFromMemory(const void* bytes, size_t size, const char* file_path,
                                        uint32_t mip_levels) {
  // D3DX takes the size as a DWORD, so anything above 32 bits is refused instead of being cut
  // short by the cast below.
  if (!bytes || !file_path || size > 0xFFFFFFFFu) return E_INVALIDARG;
  skinning::SkinningPool().Settle();
  // The path must be set before parsing, because the allocator takes the texture folder from it
  // while meshes are being created.
  HRESULT hr = ReplaceOwnedText(path, file_path);
  // Both reads of the bytes name the file in their messages.
  platform::d3dx9::scoped_source_name_t source(file_path);
  AllocateHierarchy allocator(this, mip_levels);
  D3DObjLoadUserData user_data(this);
  // The result is not checked: missing material names do not stop the load, and
  // CreateMeshContainer only uses records whose counts match.
  if (SUCCEEDED(hr)) allocator.LoadMaterialNames(bytes, size);
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* loaded_controller = nullptr;
  if (SUCCEEDED(hr))
    hr = D3DXLoadMeshHierarchyFromXInMemory(bytes, static_cast<DWORD>(size), D3DXMESH_MANAGED,
                                            g_D3DApp ? g_D3DApp->device : nullptr, &allocator, &user_data,
                                            &root, &loaded_controller);
  if (SUCCEEDED(hr)) {
    // Both results are stored before the bones are bound: BindBones searches from `frame_root`,
    // and if it fails the object already owns them and frees them in Clear.
    frame_root = static_cast<D3DObjectFrame*>(root);
    controller = loaded_controller;
    hr = BindBones(frame_root);
  }
  if (SUCCEEDED(hr)) {
    // A name the object already has is kept; otherwise loading "data/a.x" names it "a.x".
    if (!name) ReplaceOwnedText(name, file_part(file_path));
    if (controller && animation_names.empty()) BuildAnimationNames();
  }
  return hr;
}

HRESULT D3DObject::Load(D3DObject** out, const char* file_path, uint32_t mip_levels) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* object = new (std::nothrow) D3DObject;
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->LoadObject(file_path, mip_levels);
  // Events are prepared only for objects with a controller, and a failure there fails the whole
  // load.
  if (SUCCEEDED(hr) && object->controller) hr = object->AssignEvent();
  if (FAILED(hr)) {
    LogD3DError("D3DObject::Load", hr, file_path, "(NULL)");
    // Drops the only reference, which destroys the object and takes it off the list; `*out` is
    // still null.
    object->DropReference();
    return hr;
  }
  *out = object;
  return S_OK;
}
