/*
 * Loads a field's model and prepares its materials for drawing. CFieldMap::Load passes a set-up
 * context through the model loader while SetupMaterial is installed as the model set-up hook.
 * SetupMaterial gives each draw entry its record, draw function and extra textures, and rebuilds
 * the container's mesh when the material needs more vertex data. What it gathers in the context,
 * feature bits and water measurements, is merged by Load into the state that all field maps share.
 * That state is cleared when the first map is constructed, and its resources are released when the
 * last one is destroyed.
 */
#include "field/field_map.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/device/shader_support.h"
#include "field/field_material.h"
#include "field/field_shaders.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/log.h"

namespace {

// The program-wide model set-up hook swapped for the field's while a field
// loads, put back however the load ends.
class setup_hook_scope_t {
 public:
  // The old hook is read in the initialiser, before the body overwrites it through the same
  // reference.
  explicit setup_hook_scope_t(model_setup_hook_t hook) : saved_(ModelSetupHook()) { ModelSetupHook() = hook; }
  ~setup_hook_scope_t() { ModelSetupHook() = saved_; }
  // A copy would put the saved hook back a second time, possibly over one installed later.
  setup_hook_scope_t(const setup_hook_scope_t&) = delete;
  setup_hook_scope_t& operator=(const setup_hook_scope_t&) = delete;

 private:
  model_setup_hook_t saved_;
};

// The material's texture file name: as the file named it, else the path of
// the texture loaded for it.
const char* texture_of(D3DMesh* mesh, int material) {
  // A negative index becomes a huge unsigned value here, so it fails both bounds checks below and
  // gives null.
  const auto i = static_cast<DWORD>(material);
  const char* named =
      mesh->pMaterials && i < mesh->NumMaterials ? mesh->pMaterials[i].pTextureFilename : nullptr;
  if (named) return named;
  const D3DTexture* loaded = i < mesh->textures.size() ? mesh->textures[i] : nullptr;
  // The returned pointer belongs to the mesh or its texture and must not outlive them.
  return loaded && loaded->path ? loaded->path.get() : nullptr;
}

// The path a texture of the mesh was loaded from: its folder is where the
// material's extra textures are looked for.
std::string texture_path(D3DMesh* mesh, int material) {
  const auto i = static_cast<size_t>(material);
  // The order is the reverse of texture_of: the path really loaded wins, because its folder
  // matters here, and the name from the file is resolved against the mesh's folder only as a
  // fallback.
  if (i < mesh->textures.size() && mesh->textures[i] && mesh->textures[i]->path)
    return mesh->textures[i]->path.get();
  const char* name = texture_of(mesh, material);
  if (!name) return {};
  return mesh->base_path ? ResolveBeside(mesh->base_path.get(), name) : std::string(name);
}

texture_ref_t load_texture(const std::string& path) {
  D3DTexture* texture = nullptr;
  // A failed load gives an empty reference, so an animation frame that cannot be loaded simply
  // stays empty.
  if (FAILED(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) return {};
  return texture_ref_t(texture);
}

bool has_element(const D3DVERTEXELEMENT9* declaration, BYTE usage, BYTE index) {
  // The walk has no length limit; it relies on the closing element, whose stream is 0xFF.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == usage && e->UsageIndex == index) return true;
  return false;
}

// Only usage index 0 counts, so a second colour or normal set is not found. The result points into
// the caller's array.
const D3DVERTEXELEMENT9* element_of(const D3DVERTEXELEMENT9* declaration, BYTE usage) {
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == usage && e->UsageIndex == 0) return e;
  return nullptr;
}

// Every vertex's colour white.
void whiten(ID3DXMesh* mesh) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  const D3DVERTEXELEMENT9* color = element_of(declaration, D3DDECLUSAGE_COLOR);
  void* data = nullptr;
  // The element is looked up before locking, so no return path leaves the buffer locked.
  if (!color || FAILED(mesh->LockVertexBuffer(0, &data))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const uint32_t white = 0xFFFFFFFF;
  for (DWORD v = 0, n = mesh->GetNumVertices(); v < n; ++v)
    std::memcpy(static_cast<uint8_t*>(data) + size_t{v} * stride + color->Offset, &white, 4);
  mesh->UnlockVertexBuffer();
}

// Replaces the container's drawn mesh (and for a skinned one its bind pose
// and skin declaration) by `clone`, which the container then owns.
void replace_mesh(D3DMesh* container, ID3DXMesh* clone, IDirect3DDevice9* device) {
  // The skin declaration and the bind pose must have the same vertex layout as the new drawn mesh,
  // so both are moved to the clone's declaration. The old bind pose is released only once its own
  // clone exists.
  if (container->pSkinInfo && container->source_mesh) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    clone->GetDeclaration(declaration);
    container->pSkinInfo->SetDeclaration(declaration);
    ID3DXMesh* source = nullptr;
    if (SUCCEEDED(container->source_mesh->CloneMesh(container->source_mesh->GetOptions(), declaration, device,
                                                    &source))) {
      container->source_mesh->Release();
      container->source_mesh = source;
    }
  }
  // The clone's reference is taken over without an AddRef, so the caller must not release it.
  // Pointers to the old mesh held elsewhere are stale from here on.
  container->MeshData.pMesh->Release();
  container->MeshData.pMesh = clone;
  // This comes last, when both the drawn mesh and the bind pose are already in their new layout.
  if (container->pSkinInfo) container->RefreshSkinJob();
}

// Widens the vertex layout for colours, a second layer and normal mapping.
void widen_vertices(D3DMesh* container, uint32_t flags, bool pixel_shader2) {
  ID3DXMesh* mesh = container->MeshData.pMesh;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!mesh || !device) return;
  const bool second = (flags & kMaterialSecondLayer) != 0;
  const bool normal_map = (flags & kMaterialNormalMap) != 0;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  // Both answers are taken before elements are added to the declaration; afterwards they could not
  // tell the model's own data from new, unfilled elements.
  const bool had_color = has_element(declaration, D3DDECLUSAGE_COLOR, 0);
  const bool had_normal = has_element(declaration, D3DDECLUSAGE_NORMAL, 0);
  ID3DXMesh* clone = nullptr;
  if (pixel_shader2) {
    // The results are joined with |=, which does not short-circuit, so every wanted element is
    // requested even after one has been added.
    bool grew = AddDeclElement(declaration, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (second) grew |= AddDeclElement(declaration, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1);
    if (normal_map) {
      grew |= AddDeclElement(declaration, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
      grew |= AddDeclElement(declaration, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0);
      grew |= AddDeclElement(declaration, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0);
    }
    // If nothing was added, the mesh is kept as it is and no clone is made.
    if (!grew || FAILED(mesh->CloneMesh(mesh->GetOptions(), declaration, device, &clone))) return;
    if (normal_map) {
      // Tangents are derived from normals, so missing normals are computed first; normals the
      // model brought are kept. A failure is only logged and the clone is still used.
      if (!had_normal && FAILED(D3DXComputeNormals(clone, container->pAdjacency)))
        LogPrintf("D3DXComputeNormals: error.");
      // The zeros choose texture coordinate set 0, tangent 0 and binormal 0, and TRUE wraps the
      // edges. FixTangentFrame runs only on freshly computed tangents, since applying it twice
      // would give a different frame.
      if (FAILED(D3DXComputeTangent(clone, 0, 0, 0, TRUE, container->pAdjacency)))
        LogPrintf("D3DXComputeTangent: error.");
      else
        FixTangentFrame(clone);
    }
  } else {
    // The texture count is a number inside the FVF, not a flag, so it is masked out and replaced
    // by the larger value: one set (0x100) becomes two (0x200), while three (0x300) stay three.
    DWORD fvf = mesh->GetFVF() | D3DFVF_DIFFUSE;
    if (second)
      fvf = (fvf & ~D3DFVF_TEXCOUNT_MASK) | std::max<DWORD>(fvf & D3DFVF_TEXCOUNT_MASK, D3DFVF_TEX2);
    if (fvf == mesh->GetFVF() || FAILED(mesh->CloneMeshFVF(mesh->GetOptions(), fvf, device, &clone))) return;
  }
  // Only a colour element that was just added is filled; colours from the model must survive.
  if (!had_color) whiten(clone);
  replace_mesh(container, clone, device);
}

// Colours of every vertex of the mesh.
void save_colors(ID3DXMesh* mesh, std::vector<uint32_t>* out) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  void* data = nullptr;
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  const D3DVERTEXELEMENT9* color = element_of(declaration, D3DDECLUSAGE_COLOR);
  // On any failure the output stays as it was. SetupMaterial takes an empty list to mean that
  // nothing is saved yet.
  if (!color || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  // The list covers the whole mesh and is indexed by vertex number, not by position in an entry's
  // vertex list.
  out->resize(mesh->GetNumVertices());
  for (size_t v = 0; v < out->size(); ++v)
    std::memcpy(&(*out)[v], static_cast<uint8_t*>(data) + v * stride + color->Offset, 4);
  mesh->UnlockVertexBuffer();
}

// Texture coordinates 1 = coordinates 0 scaled, for the entry's vertices.
void scale_second_layer(ID3DXMesh* mesh, const ModelDrawEntry& entry, float su, float sv) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  void* data = nullptr;
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  const D3DVERTEXELEMENT9* t0 = nullptr;
  const D3DVERTEXELEMENT9* t1 = nullptr;
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_TEXCOORD) (e->UsageIndex == 0 ? t0 : e->UsageIndex == 1 ? t1 : t0) = e;
  if (!t0 || !t1 || FAILED(mesh->LockVertexBuffer(0, &data))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (uint32_t v : entry.vertices) {
    // Set 1 is always worked out from the untouched set 0, so repeating the call with the same
    // scales changes nothing. With scales 4 and 2, (0.5, 0.25) gives (2, 0.5).
    uint8_t* p = static_cast<uint8_t*>(data) + size_t{v} * stride;
    float uv[2];
    std::memcpy(uv, p + t0->Offset, sizeof uv);
    uv[0] *= su;
    uv[1] *= sv;
    std::memcpy(p + t1->Offset, uv, sizeof uv);
  }
  mesh->UnlockVertexBuffer();
}

// The water surfaces' sums and the most upward normal.
void measure_water(SFieldSetupContext* c, D3DMesh* container, ModelDrawEntry* entry) {
  ID3DXMesh* mesh = container->MeshData.pMesh;
  auto* data = static_cast<ModelContainerData*>(container->model_block.get());
  if (!data) return;
  // The entry is counted once, at the first attribute range with its material. Load later divides
  // the two sums by the count to get the mean centre.
  for (const D3DXATTRIBUTERANGE& range : data->attributes) {
    if (range.AttribId != static_cast<DWORD>(entry->material)) continue;
    c->water_x_sum += entry->centre.x;
    c->water_z_sum += entry->centre.z;
    D3DXVECTOR3 lo, hi;
    if (SUCCEEDED(ComputeSubsetBounds(entry->vertices, &lo, &hi, mesh))) {
      // The flag lets the first surface set the height outright, so the starting value never takes
      // part in the minimum.
      c->water_bottom_y = c->water_bottom_set ? std::min(c->water_bottom_y, lo.y) : lo.y;
      c->water_bottom_set = true;
    }
    ++c->water_count;
    break;
  }
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  void* bytes = nullptr;
  if (FAILED(mesh->GetDeclaration(declaration))) return;
  const D3DVERTEXELEMENT9* normal = element_of(declaration, D3DDECLUSAGE_NORMAL);
  if (!normal || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (uint32_t v : entry->vertices) {
    D3DXVECTOR3 n;
    std::memcpy(&n, static_cast<uint8_t*>(bytes) + size_t{v} * stride + normal->Offset, sizeof n);
    // The normal with the largest y is kept at its stored length; Load normalises it.
    if (n.y > c->best_normal.y) c->best_normal = n;
  }
  mesh->UnlockVertexBuffer();
}

}  // namespace

// Only the resources go. The list of maps, the feature bits and the water values are left alone;
// the CFieldMap constructor resets the latter two for a new first map.
void field_shared_t::ReleaseResources() {
  for (texture_ref_t* t : {&background, &reflect, &under, &sky, &scene, &glare}) t->reset();
  if (shadow) shadow->Release();
  shadow.reset();
  material_shader.reset();
}

field_shared_t& FieldShared() {
  // Created on the first call, so use from other static objects does not depend on initialisation
  // order.
  static field_shared_t shared;
  return shared;
}

field_device_caps_t FieldDeviceCaps() {
  field_device_caps_t caps;
  // Without a device the answer is the structure's defaults.
  if (!g_D3DApp || !g_D3DApp->device) return caps;
  caps.pixel_shader2 = SupportsPixelShader2(ShaderEnable != 0, g_D3DApp->caps);
  caps.vertex_shader2 = SupportsVertexShader2(ShaderEnable != 0, g_D3DApp->caps);
  const D3DFORMAT depth = g_D3DApp->presentation.AutoDepthStencilFormat;
  // These are depth formats that carry stencil bits.
  caps.stencil = depth == D3DFMT_D15S1 || depth == D3DFMT_D24S8 || depth == D3DFMT_D24X4S4;
  return caps;
}

uint32_t MaskFieldFlags(uint32_t flags, const field_device_caps_t& caps) {
  // The masks hold the bits to keep, so several missing capabilities add up and no flag is ever
  // switched on.
  if (!caps.pixel_shader2) flags &= kMaskNoPixelShader;
  if (!caps.vertex_shader2) flags &= kMaskNoVertexShader;
  if (!caps.stencil) flags &= kMaskNoStencil;
  return flags;
}

CFieldMap::CFieldMap() {
  field_shared_t& s = FieldShared();
  // The test must come before push_back, or the list would never be empty. The zero water normal
  // set here is what Load reads as "no water yet".
  if (s.maps.empty()) {
    s.ReleaseResources();
    s.features = 0;
    s.pass_flags = 0;
    plovik::core::layer3d::field_stage_hook() = {};
    s.water_point = s.water_normal = D3DXVECTOR3(0, 0, 0);
    s.water_plane = D3DXPLANE(0, 0, 0, 0);
  }
  s.maps.push_back(this);
}

CFieldMap::~CFieldMap() {
  // The model goes first, while the shared resources still exist; they may be released just below.
  model.reset();
  field_shared_t& s = FieldShared();
  s.maps.remove(this);
  if (s.maps.empty()) s.ReleaseResources();
}

CFieldMap* FindFieldMap(const char* name) {
  if (!name) return nullptr;
  // Only the file name is compared, without case, so equal names in different folders count as the
  // same field. Maps without a loaded model are skipped.
  const char* file = name + FileNameOffset(name);
  for (CFieldMap* map : FieldShared().maps) {
    const D3DObject* object = map->model ? map->model->d3d_object : nullptr;
    if (object && object->name && strcasecmp(object->name.get(), file) == 0) return map;
  }
  return nullptr;
}

CModel* CFieldMap::Load(const char* path, const CXFileExtend* extend, void* caller,
                        const D3DXMATRIX* load_matrix, bool private_copy) {
  SFieldSetupContext context;
  context.extend = extend;
  context.caller = caller;
  // This must be asked before the old model is dropped and the new one loaded: a reload into this
  // map would no longer find itself, and any later check could find the new model.
  const bool known = FindFieldMap(path) != nullptr;
  model.reset();
  model = MakeModel();
  HRESULT hr;
  {
    // The block limits the field's hook to this one load, so models loaded afterwards get the
    // previous hook again.
    setup_hook_scope_t hook(&CFieldMap::SetupMaterial);
    hr = model->Load(path, &context, load_matrix, private_copy);
  }
  if (FAILED(hr)) {
    model.reset();
    return nullptr;
  }
  field_shared_t& s = FieldShared();
  // A field that was already loaded has been merged before; merging it again would shift the
  // averaged water point and normal.
  if (!known) {
    s.features |= context.gathered | kFieldLoadFeatures;
    if (context.water_count > 0) {
      const float n = static_cast<float>(context.water_count);
      // The point lies at the mean centre in x and z but at the lowest bottom in y. Surfaces
      // centred at x 10 and 30 give x 20.
      const D3DXVECTOR3 bottom(context.water_x_sum / n, context.water_bottom_y, context.water_z_sum / n);
      D3DXVECTOR3 normal;
      D3DXVec3Normalize(&normal, &context.best_normal);
      if (s.water_normal != D3DXVECTOR3(0, 0, 0)) {
        // Each further field is averaged with the result so far, so later ones weigh more: after
        // three, the shares are 1/4, 1/4 and 1/2.
        s.water_point = (bottom + s.water_point) * 0.5f;
        s.water_normal = (normal + s.water_normal) * 0.5f;
      } else {
        s.water_point = bottom;
        s.water_normal = normal;
      }
      // The plane is rebuilt after either branch so that it matches the point and normal. A point
      // at height -3 with normal (0, 1, 0) gives the plane (0, 1, 0, 3).
      D3DXPlaneFromPointNormal(&s.water_plane, &s.water_point, &s.water_normal);
    }
  }
  // The map keeps ownership; the pointer is stale after the next Load or the map's end.
  return model.get();
}

HRESULT CFieldMap::SetupMaterial(CModel*, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry,
                                 void* context) {
  // An entry that already has a draw function or a record is left alone, so a repeated call cannot
  // replace its set-up.
  if (!container->pMaterials || container->NumMaterials == 0 || entry->vertices.empty() || entry->draw ||
      entry->material_record)
    return S_OK;
  auto* c = static_cast<SFieldSetupContext*>(context);
  static const SXFileMaterialEntry defaults;
  const int i = entry->material;
  const SXFileMaterialEntry* found = nullptr;
  // Both the context and its extend data may be null; the default material settings then apply.
  if (c && c->extend) {
    const char* name = static_cast<size_t>(i) < container->material_names.size()
                           ? container->material_names[i].c_str()
                           : nullptr;
    found = c->extend->FindForMaterial(name, texture_of(container, i));
  }
  const SXFileMaterialEntry& e = found ? *found : defaults;
  auto record = std::make_unique<SFieldMaterialExtend>();
  static_cast<SCommonMaterialExtend&>(*record) = e;
  // The raw pointer is taken before the move and stays valid, because moving the unique_ptr does
  // not move the record.
  SFieldMaterialExtend* r = record.get();
  entry->material_record = std::move(record);
  entry->pass = e.blend;
  entry->layer = e.layer;
  const field_device_caps_t caps = FieldDeviceCaps();
  // From here on the decisions use the masked flags, so effects the device cannot do are neither
  // set up nor gathered.
  entry->flags = MaskFieldFlags(e.flags, caps);
  uint32_t flags = entry->flags;
  uint32_t gathered = 0;

  const D3DMATERIAL9& material = container->pMaterials[i].MatD3D;
  // These kinds exclude one another and the first match wins: a material flagged both pocket and
  // water is set up and gathered as pocket only.
  if (flags & kMaterialSeeThrough) {
    gathered |= kMaterialSeeThrough;
    entry->per_frame = FieldSeeThroughFade;
    entry->draw = FieldSeeThroughDraw;
    r->see_through.unit1 = material.Diffuse.a;
  } else if (flags & kMaterialPocket) {
    gathered |= kMaterialPocket;
    // This overrides the blend from the material settings; setup_pass below records the final
    // choice.
    entry->pass = kBlendCopy;
    entry->draw = FieldMaterialDraw;
  } else if (flags & kMaterialClip) {
    gathered |= kMaterialClip;
    entry->pass = kBlendCopy;
    entry->draw = FieldClipDraw;
  } else if (flags & kMaterialWater) {
    gathered |= kMaterialWater;
    entry->draw = FieldMaterialDraw;
    // Waves count as a feature only together with a normal map.
    if ((flags & kMaterialWaterWaves) && (flags & kMaterialNormalMap)) gathered |= kMaterialWaterWaves;
  } else {
    entry->draw = FieldMaterialDraw;
  }
  if (flags & kMaterialReflect) gathered |= kMaterialReflect;
  if (flags & kMaterialBump) gathered |= kMaterialBump;
  if (flags & kMaterialNormalMap) gathered |= kMaterialNormalMap;

  const std::string own_texture = texture_path(container, i);
  if (flags & kMaterialSecondLayer) {
    gathered |= kMaterialSecondLayer;
    // The slots belong to the container and are indexed by material. An already filled slot is not
    // loaded again, which would overwrite its pointer.
    if (container->second_textures.size() < container->NumMaterials)
      container->second_textures.resize(container->NumMaterials, nullptr);
    if (!container->second_textures[i] && !r->second_layer.empty()) {
      D3DTexture* t = nullptr;
      if (SUCCEEDED(LoadD3DTexture(ResolveBeside(own_texture.c_str(), r->second_layer.c_str()).c_str(), &t, 0,
                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED)))
        container->second_textures[i] = t;
    }
  }
  if (flags & kMaterialCubeMap) {
    gathered |= kMaterialCubeMap;
    D3DTexture* t = nullptr;
    if (!r->cube_map.empty() &&
        SUCCEEDED(LoadD3DCubeTexture(ResolveBeside(own_texture.c_str(), r->cube_map.c_str()).c_str(), &t)))
      r->cube_texture.reset(t);
  }
  // Frame names are derived from the material's own texture name, so without one there is nothing
  // to count from.
  if (!r->animation_frames.empty() && texture_of(container, i)) {
    std::vector<std::string> names;
    if (AnimationFrameNames(own_texture.c_str(), r->animation_frames.size(), &names))
      for (size_t k = 0; k < names.size(); ++k) r->animation_frames[k] = load_texture(names[k]);
  }
  r->setup_pass = entry->pass;

  // Widening comes before the steps below because they need the colour and second coordinate
  // elements it adds.
  widen_vertices(container, flags, caps.pixel_shader2);
  // The pointer is fetched again because widening may have released the earlier mesh.
  ID3DXMesh* mesh = container->MeshData.pMesh;
  if ((flags & kMaterialBump) && r->saved_colors.empty()) save_colors(mesh, &r->saved_colors);
  if (flags & kMaterialSecondLayer) scale_second_layer(mesh, *entry, r->second_scale_u, r->second_scale_v);
  if (c && (flags & (kMaterialWaterWaves | kMaterialReflect))) measure_water(c, container, entry);
  if (flags & kMaterialSeeThrough) {
    r->see_through.mode = 2;
    if (FAILED(ComputeSubsetBounds(entry->vertices, &r->see_through.bounds_min, &r->see_through.bounds_max,
                                   mesh))) {
      // The fade needs the bounding box. Without it the entry becomes an ordinary one, so its
      // flag, draw function and per-frame callback change together.
      entry->flags &= ~kMaterialSeeThrough;
      entry->draw = FieldMaterialDraw;
      entry->per_frame = nullptr;
    }
  }
  if (c) c->gathered |= gathered;
  return S_OK;
}

HRESULT FixTangentFrame(ID3DXMesh* mesh) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (!mesh || FAILED(mesh->GetDeclaration(declaration))) return E_FAIL;
  const D3DVERTEXELEMENT9* n_e = element_of(declaration, D3DDECLUSAGE_NORMAL);
  const D3DVERTEXELEMENT9* t_e = element_of(declaration, D3DDECLUSAGE_TANGENT);
  const D3DVERTEXELEMENT9* b_e = element_of(declaration, D3DDECLUSAGE_BINORMAL);
  void* data = nullptr;
  if (!n_e || !t_e || !b_e) return E_FAIL;
  if (const HRESULT hr = mesh->LockVertexBuffer(0, &data); FAILED(hr)) return hr;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (DWORD v = 0, count = mesh->GetNumVertices(); v < count; ++v) {
    uint8_t* p = static_cast<uint8_t*>(data) + size_t{v} * stride;
    D3DXVECTOR3 n, t;
    // Both inputs are read before anything is written, since the tangent is overwritten. The old
    // binormal is not used.
    std::memcpy(&n, p + n_e->Offset, sizeof n);
    std::memcpy(&t, p + t_e->Offset, sizeof t);
    D3DXVECTOR3 b2;
    D3DXVec3Cross(&b2, &t, &n);
    D3DXMATRIX turn;
    // The new tangent is the cross product of old tangent and normal; the new binormal is the old
    // tangent turned about the normal by this angle. For flat ground, normal (0, 1, 0) and tangent
    // (1, 0, 0), the angle is zero, giving tangent (0, 0, 1) and binormal (1, 0, 0).
    D3DXMatrixRotationAxis(&turn, &n, std::atan2(-n.z, n.x));
    D3DXVECTOR3 t2;
    D3DXVec3TransformNormal(&t2, &t, &turn);
    std::memcpy(p + t_e->Offset, &b2, sizeof b2);
    std::memcpy(p + b_e->Offset, &t2, sizeof t2);
  }
  mesh->UnlockVertexBuffer();
  return S_OK;
}

std::string ResolveBeside(const char* beside, const char* name) {
  // Folders inside the name are dropped: "data/a.x" with "tex/b.dds" gives "data/b.dds". A null
  // first path gives the bare file name, a null name gives just the folder.
  const std::string folder(beside ? beside : "", beside ? FileNameOffset(beside) : 0);
  const char* own = name ? name + FileNameOffset(name) : "";
  std::string out = folder + own;
  if (out.size() >= 4096) out.resize(4095);
  return out;
}

bool AnimationFrameNames(const char* texture_path, size_t count, std::vector<std::string>* out) {
  out->clear();
  const std::string path(texture_path ? texture_path : "");
  const size_t file = FileNameOffset(path.c_str());
  size_t dot = path.rfind('.');
  // A dot in a folder name is no extension. Without an extension the number is looked for at the
  // very end of the path.
  if (dot == std::string::npos || dot < file) dot = path.size();
  size_t first = dot;
  while (first > file && path[first - 1] >= '0' && path[first - 1] <= '9') --first;
  const size_t k = dot - first;
  if (k == 0) {
    // A name without a trailing number repeats the same path for every frame.
    out->assign(count, path);
    return true;
  }
  // Digits beyond what an integer holds are refused rather than wrapped.
  long long start = 0;
  for (size_t d = first; d < dot; ++d) {
    start = start * 10 + (path[d] - '0');
    // Checking after each digit keeps the value small enough that the next multiplication cannot
    // overflow. On refusal the list is still empty.
    if (start > INT_MAX) {
      LogPrintf("%s: animation frame number too long \"%s\"", "CFieldMap::SetupMaterial", path.c_str());
      return false;
    }
  }
  for (size_t n = 0; n < count; ++n) {
    std::string number = std::to_string(start + static_cast<long long>(n));
    // The original digit count is a minimum width: "sea08.dds" with three frames gives sea08,
    // sea09 and sea10, and after sea99 comes sea100.
    if (number.size() < k) number.insert(0, k - number.size(), '0');
    out->push_back(path.substr(0, first) + number + path.substr(dot));
  }
  return true;
}
