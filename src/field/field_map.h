// 3-D fields: a CFieldMap owns one model whose materials become field
// materials (their extension entry copied, switches masked by the device,
// draw hooks, extra textures, widened vertices, the water plane measured);
// every field map shares the render targets, shader helpers and switches.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "field/field_reduce.h"
#include "field/model.h"
#include "field/texture_ref.h"
#include "field/xfile_extend.h"
#include "platform/base/win_rect.h"

struct SFieldEnvironment;
struct SFieldShadowRenderer;
struct SFieldMaterialShader;

// Feature bits of the field feature flags beside the material flags.
constexpr uint32_t kFieldBackgroundImage = 0x1000000;
constexpr uint32_t kFieldSkyImage = 0x2000000;
constexpr uint32_t kFieldGlare = 0x8000000;
constexpr uint32_t kFieldShadowDepth = 0x10000000;
constexpr uint32_t kFieldShadowReceive = 0x20000000;
constexpr uint32_t kFieldShadowBits = kFieldShadowDepth | kFieldShadowReceive;
// What every successful field load switches on.
constexpr uint32_t kFieldLoadFeatures = 0x3B000000;

// Field pass flags: which target the passes draw into.
constexpr uint32_t kPassReflect = 0x20;
constexpr uint32_t kPassUnder = 0x4000000;
constexpr uint32_t kPassShadowDepth = 0x10000000;
constexpr uint32_t kPassShadowReceive = 0x20000000;

// Flag masks for devices without pixel shaders 2.0, vertex shaders 2.0 or a
// stencil buffer.
constexpr uint32_t kMaskNoPixelShader = 0xCBFFF6DF;
constexpr uint32_t kMaskNoVertexShader = 0xFBFFF6DF;
constexpr uint32_t kMaskNoStencil = ~uint32_t{kMaterialPocket | kMaterialClip};

// A field material: the extension entry's common part and what set-up adds.
// In the see-through block: unit1 holds the material's diffuse alpha and
// unit2 the current fade alpha.
struct SFieldMaterialExtend : _SMaterialExtend, SCommonMaterialExtend {
  int setup_pass = 1;
  std::vector<uint32_t> saved_colors;
};

// Passed through CModel::Load to the set-up hook.
struct SFieldSetupContext {
  const CXFileExtend* extend = nullptr;
  void* caller = nullptr;
  uint32_t gathered = 0;
  float water_x_sum = 0, water_bottom_y = 0, water_z_sum = 0;
  bool water_bottom_set = false;
  D3DXVECTOR3 best_normal{0, 0, 0};
  int water_count = 0;
};

class CFieldMap;

// The state all field maps share.
struct field_shared_t {
  std::list<CFieldMap*> maps;
  texture_ref_t background, reflect, under, sky, scene, glare;
  uint32_t features = 0;
  uint32_t pass_flags = 0;
  std::unique_ptr<SFieldMaterialShader> material_shader;
  std::unique_ptr<SFieldShadowRenderer> shadow;
  D3DXVECTOR3 water_point{0, 0, 0};
  D3DXVECTOR3 water_normal{0, 0, 0};
  D3DXPLANE water_plane{0, 0, 0, 0};
  // Base size of the targets, remembered between frames.
  int base_size = 0;
  // The loaders' size divisor while targets and normal maps are made.
  uint32_t reduction = 1;

  // Drops the targets, images and shader helpers.
  void ReleaseResources();
};
field_shared_t& FieldShared();


// What the device can do for field materials.
struct field_device_caps_t {
  bool pixel_shader2 = false;
  bool vertex_shader2 = false;
  bool stencil = false;
};
field_device_caps_t FieldDeviceCaps();
// The material flags the device cannot honour cleared.
uint32_t MaskFieldFlags(uint32_t flags, const field_device_caps_t& caps);

class CFieldMap {
 public:
  CFieldMap();
  virtual ~CFieldMap();
  CFieldMap(const CFieldMap&) = delete;
  CFieldMap& operator=(const CFieldMap&) = delete;

  void AddRef() { ++ref_count; }
  void Release() {
    if (--ref_count == 0) delete this;
  }

  // Loads the field's model with field materials; null on failure.
  CModel* Load(const char* path, const CXFileExtend* extend, void* caller, const D3DXMATRIX* load_matrix,
               bool private_copy);
  // The set-up hook CModel::Load calls per draw entry.
  static HRESULT SetupMaterial(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                               void* context);

  // Every pass of every model into the current target; false when the pass
  // hook stopped it.
  static bool DrawPass(CFieldMap* map);
  // One frame of a field into `output` (null: the back buffer).
  static HRESULT Draw(D3DTexture* output, const SFieldEnvironment* environment, const RECT* rect,
                      CFieldMap* map);
  // The shared targets and shader helpers in step with the settings.
  static void SetupRenderTargets(const SFieldEnvironment& environment, CFieldMap* map);

  int ref_count = 1;
  model_ptr_t model;
  std::string name;
};

using field_map_ptr_t = std::shared_ptr<CFieldMap>;

// The first map whose model's object is named `name` ignoring case.
CFieldMap* FindFieldMap(const char* name);

// The tangent correction of normal-mapped meshes; E_FAIL without normal,
// tangent or binormal.
HRESULT FixTangentFrame(ID3DXMesh* mesh);

// `name` in the folder of the file `beside` (drive and folder of it, name and
// extension of `name`).
std::string ResolveBeside(const char* beside, const char* name);
// The frame file names of an animated texture: the trailing digits of the
// name counted up from their value with the same width; false (logged) when
// the digits hold more than an integer does.
bool AnimationFrameNames(const char* texture_path, size_t count, std::vector<std::string>* out);
