// Placed X-file models: each holds a shared D3DObject with its world and base
// matrices, its own clock and speed. Per material of every mesh the model layer
// keeps a draw entry (pass, layer, flags, vertex set, centre, hooks); all live
// models stand in one list, are advanced in skinning batches and drawn pass by
// pass and layer by layer, in list order or sorted by depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "field/releaser.h"
#include "framework/graphics/xobject/d3d_object.h"

class CModel;
struct ModelDrawEntry;

// Model flag bits.
constexpr uint8_t kModelDrawn = 0x1;
constexpr uint8_t kModelAdvanced = 0x2;
constexpr uint8_t kModelGlobalClock = 0x4;
constexpr uint8_t kModelMirrored = 0x8;

constexpr int kModelPassCount = 32;
// The layer argument that draws every layer.
constexpr int kAllLayers = 0x7FFFFFFF;

// Base of the per-material records the field renderer attaches to entries.
struct _SMaterialExtend {
  virtual ~_SMaterialExtend() = default;
};

// Per frame: (model, frame, container, entry, context, scaled seconds).
using entry_frame_hook_t = void (*)(CModel*, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void*, double);
// Before drawing; true when the hook drew the entry itself.
using entry_draw_hook_t = bool (*)(CModel*, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void*);

struct ModelDrawEntry {
  int material = 0;
  int pass = 1;  // 0 to 31
  int layer = 0;
  uint32_t flags = 0;
  std::vector<uint32_t> vertices;  // distinct vertices of the material's faces, ascending
  D3DXVECTOR3 centre{0, 0, 0};
  entry_frame_hook_t per_frame = nullptr;
  entry_draw_hook_t draw = nullptr;
  D3DXVECTOR3 light_cache{0, 0, 0};
  std::unique_ptr<_SMaterialExtend> material_record;
};

// Shared by every model of one object.
struct ModelInfo : object_block_t {
  ModelInfo();
  D3DXVECTOR3 bounds_min, bounds_max, centre;
  float radius = 0.0f;
  int pass_layer[kModelPassCount];  // highest layer per pass; -1 none
  uint64_t slot_count = 0;          // the pass table's recount that took it last
};

// Per mesh container of an object.
struct ModelContainerData : object_block_t {
  int use_count = 0;
  std::vector<D3DXATTRIBUTERANGE> attributes;
  std::vector<ModelDrawEntry> entries;  // one per material
};

// Prepares one entry while an object is first loaded (pass, layer, flags,
// material record); a negative result ends the load.
using model_setup_hook_t = HRESULT (*)(CModel* model, D3DXFRAME* frame, D3DMesh* container,
                                       ModelDrawEntry* entry, void* context);
// The hook Load calls; by default ApplyMaterialExtend.
model_setup_hook_t& ModelSetupHook();
// The default setup: the material's entry in the CXFileExtend given as the
// context (its own name first, then its texture's file name; none: the
// defaults) gives pass, layer and flags.
HRESULT ApplyMaterialExtend(CModel* model, D3DXFRAME* frame, D3DMesh* container, ModelDrawEntry* entry,
                            void* context);

// WalkFrames' visitor: (model, frame, container or null, entry or null,
// context) → 0 stops, positive goes into the containers or entries, negative
// skips them.
using model_walk_callback_t = int (*)(CModel*, D3DXFRAME*, D3DMesh*, ModelDrawEntry*, void*);

class CModel : public plovik::core::layer3d::model_t {
 public:
  // Joins the model list with one reference.
  CModel();
  ~CModel() override;
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  void AddRef() { ++ref_count; }
  // Drops one reference; at 0 the model is destroyed.
  void Release();

  // Shares the loaded object of that file name (a duplicate when
  // `private_copy` is set or the object is animated) or loads it; the first
  // load of an object prepares its draw entries through the setup hook.
  HRESULT Load(const char* path, void* setup_context, const D3DXMATRIX* load_matrix, bool private_copy);
  void ReleaseObject();
  // Depth first over the frame tree; the absolute value of the last result.
  int WalkFrames(model_walk_callback_t callback, void* context);
  // The sphere test against the view, fog range and screen.
  bool IsVisible() const;

  ModelInfo* info() const;
  plovik::core::layer3d::animated_t* object() override;

  int ref_count = 1;
  D3DObject* d3d_object = nullptr;
  D3DXMATRIX world;
  D3DXMATRIX base;
  double local_time = 0.0;
  double speed = 1.0;
  uint8_t flags = kModelDrawn | kModelAdvanced;

  // The sphere test's answers for the few views a frame draws from, valid
  // while the object and both matrices stay as they were when taken.
  static constexpr int kCullViews = 4;
  struct cull_memo_t {
    D3DXMATRIX base, world;
    const D3DObject* object = nullptr;
    uint64_t stamp[kCullViews] = {};
    bool visible[kCullViews] = {};
  } cull_memo;

 private:
  class animation_t final : public plovik::core::layer3d::animated_t {
   public:
    explicit animation_t(CModel* model) : model_(model) {}
    bool has_animation_controller() const override;
    HRESULT SetAnimation(const char* name, double fade) override;
    const char* name() const override;

   private:
    CModel* model_;
  };
  animation_t animation_{this};
};

using model_ptr_t = std::shared_ptr<CModel>;
// A new model held by a shared pointer that releases it.
model_ptr_t MakeModel();

// Every live model in creation order.
const std::vector<CModel*>& ModelList();

// Advances every model with kModelAdvanced in one skinning batch.
void AdvanceAllModels(double elapsed, void* context);
void AdvanceModel(CModel* model, double elapsed, void* context);
// Recomputes every object's pass layers and the program-wide pass table now;
// a model that dies or loads an object leaves it for the next reader.
void UpdateModelSlotTable();
// The highest layer any model draws in `pass`; -1 for none.
int GetModelPassLayer(int pass);
// Draws pass `pass` of every drawn model: one layer, or every layer
// (kAllLayers) layer by layer; entries whose flags share a bit with `mask`.
HRESULT DrawModels(int pass, int layer, uint32_t mask, void* context);
// The same ordered by the depth of each entry's centre: farthest first when
// `back_to_front`, else nearest first.
HRESULT DrawModelsSorted(bool back_to_front, int pass, int layer, uint32_t mask, void* context);
// Merges the world box of every mesh under `frame` into the corners.
HRESULT ComputeBoundingBoxMesh(D3DXFRAME* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);
