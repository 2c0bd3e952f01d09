// The mesh containers of X-file objects: a D3DX mesh container with its
// materials' names, textures and draw groups, the fade of its vertex colours
// and, for skinned containers, the bind-pose source mesh, the bone matrices
// and the skinning job the pool runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/skinning/skinning.h"
#include "platform/d3dx9/d3dx9anim.h"

class D3DTexture;

// A block the model code attaches to an object or a mesh; freed with it.
class object_block_t {
 public:
  virtual ~object_block_t() = default;
};

class D3DMesh final : public D3DXMESHCONTAINER {
 public:
  // Everything empty, alpha 255, one reference; joins the mesh list.
  D3DMesh();
  // Releases meshes, skin information and textures; leaves the mesh list.
  ~D3DMesh();
  D3DMesh(const D3DMesh&) = delete;
  D3DMesh& operator=(const D3DMesh&) = delete;

  void AddRef() { ref_count.fetch_add(1); }
  // Drops one reference; at 0 the mesh is destroyed. The new count.
  int32_t Release();

  // Draws the materials of draw group `group` (-1: all) subset by subset.
  HRESULT Draw(int32_t group);
  // Sets every vertex's alpha to its first alpha x alpha / 255, giving the
  // vertices a colour first when they have none.
  HRESULT SetAlpha(int32_t alpha);
  // Sets every vertex's colour (and its first colour) to `argb`, giving the
  // vertices a colour first when they have none.
  HRESULT SetColor(uint32_t argb);

  // The skinned copy's attribute table read again.
  HRESULT ReadAttributeTable();
  // The job the skinning pool runs for this container; its pointers follow
  // the container's current meshes, skin information and bone matrices.
  const skinning::skin_container_t* skin_job() const { return &skin_job_; }
  void RefreshSkinJob();

  // Storage behind the container's own pointers.
  void SetName(const char* name);
  void SetMaterials(const D3DXMATERIAL* materials, DWORD count);
  void SetAdjacency(const DWORD* adjacency, size_t count);
  // Replaces material i's texture file name by a copy (null: none).
  void SetTextureFileName(DWORD material, const char* name);

  std::atomic<int32_t> ref_count{1};
  std::unique_ptr<char[]> base_path;
  int32_t alpha = 255;
  std::vector<uint32_t> saved_colors;
  bool color_written = false;  // SetColor wrote written_color into every vertex
  uint32_t written_color = 0;
  std::vector<std::string> material_names;
  std::vector<D3DTexture*> textures;         // one reference each (null: none)
  std::vector<D3DTexture*> second_textures;  // filled by the model code
  std::vector<int32_t> draw_groups;
  std::unique_ptr<object_block_t> model_block;
  int32_t model_value = 0;
  ID3DXMesh* source_mesh = nullptr;  // skinned: the bind pose
  std::vector<D3DXATTRIBUTERANGE> attribute_ranges;
  std::vector<const D3DXMATRIX*> bone_matrices;

 private:
  // The mesh whose vertices carry the colour (the bind pose when skinned),
  // cloned with a colour element first when it has none, and that element.
  HRESULT ColoredHolder(ID3DXMesh** holder, const D3DVERTEXELEMENT9** color, D3DVERTEXELEMENT9* declaration);
  // What the pool sees of the container's skin information and meshes.
  class skin_info_view_t final : public skinning::skin_info_t {
   public:
    explicit skin_info_view_t(D3DMesh* owner) : owner_(owner) {}
    DWORD GetNumBones() override { return owner_->pSkinInfo->GetNumBones(); }
    DWORD GetNumVertices() override {
      return owner_->source_mesh ? owner_->source_mesh->GetNumVertices() : ~DWORD{0};
    }
    const D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) override {
      return owner_->pSkinInfo->GetBoneOffsetMatrix(bone);
    }
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX* inverse_transposes,
                              const void* source, void* destination) override {
      return owner_->pSkinInfo->UpdateSkinnedMesh(bones, inverse_transposes, source, destination);
    }

   private:
    D3DMesh* owner_;
  };
  class mesh_view_t final : public skinning::skin_mesh_t {
   public:
    mesh_view_t(D3DMesh* owner, bool source) : owner_(owner), source_(source) {}
    DWORD GetOptions() override { return mesh()->GetOptions(); }
    HRESULT LockVertexBuffer(DWORD flags, void** data) override {
      return mesh()->LockVertexBuffer(flags, data);
    }
    HRESULT UnlockVertexBuffer() override { return mesh()->UnlockVertexBuffer(); }

   private:
    ID3DXMesh* mesh() const { return source_ ? owner_->source_mesh : owner_->MeshData.pMesh; }
    D3DMesh* owner_;
    bool source_;
  };

  std::unique_ptr<char[]> name_;
  std::vector<D3DXMATERIAL> materials_;
  std::vector<std::unique_ptr<char[]>> texture_file_names_;
  std::vector<DWORD> adjacency_;
  skin_info_view_t skin_info_view_{this};
  mesh_view_t source_view_{this, true};
  mesh_view_t mesh_view_{this, false};
  skinning::skin_container_t skin_job_;
};

// Every live mesh in creation order; changed under the object lock.
std::vector<D3DMesh*>& D3DMeshList();
