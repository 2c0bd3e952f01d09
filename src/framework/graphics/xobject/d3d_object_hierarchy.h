// The D3DX loading callbacks of X-file objects: the hierarchy allocator (with
// the material names read from the file beforehand) and the user-data loader
// for the program's own records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9anim.h"

class D3DObject;
class D3DMesh;

// The program's template naming a mesh's materials.
extern const GUID kMeshMaterialNameTemplate;
// Top-level records: the object's base transform and its animation events.
extern const GUID kObjectTransformRecord;
extern const GUID kAnimationEventRecord;
// The text registered for the material-name read.
extern const char kMeshMaterialNameTemplateText[];

class AllocateHierarchy final : public ID3DXAllocateHierarchy {
 public:
  struct material_names_t {
    std::string mesh;
    std::vector<std::string> names;
  };

  // `object` may be null (hierarchies destroyed or copied outside a load).
  // Textures the meshes load get `mip_levels` levels.
  explicit AllocateHierarchy(D3DObject* object, uint32_t mip_levels = 1)
      : object_(object), mip_levels_(mip_levels) {}

  HRESULT CreateFrame(const char* name, D3DXFRAME** frame) override;
  HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effects, DWORD material_count, const DWORD* adjacency,
                              ID3DXSkinInfo* skin_info, D3DXMESHCONTAINER** container) override;
  HRESULT DestroyFrame(D3DXFRAME* frame) override;
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override;

  // Reads the material-name records from the file's bytes.
  HRESULT LoadMaterialNames(const void* bytes, size_t size);
  const std::vector<material_names_t>& records() const { return records_; }

 private:
  HRESULT LoadMaterialsAndTextures(D3DMesh* mesh, const D3DXMATERIAL* materials, DWORD count);

  D3DObject* object_;
  uint32_t mip_levels_;
  std::vector<material_names_t> records_;
};

class D3DObjLoadUserData final : public ID3DXLoadUserData {
 public:
  explicit D3DObjLoadUserData(D3DObject* object) : object_(object) {}

  HRESULT LoadTopLevelData(ID3DXFileData* data) override;
  HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* data) override;
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) override;

 private:
  D3DObject* object_;
};

// Whether meshes are copied by declaration ("ShaderEnable" on and pixel
// shader 2.0 or higher) rather than by FVF.
bool ObjectMeshesUseDeclarations();
// A copy of `mesh` with its own options: by declaration or by FVF as above
// (by declaration whenever the layout has no FVF form).
HRESULT CloneObjectMesh(ID3DXMesh* mesh, ID3DXMesh** copy);
