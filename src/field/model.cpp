/*
 * Loads models onto D3DObjects, advances them and draws them by pass and layer, in list order or
 * sorted by depth. Models may share one object, whose ModelInfo and draw entries the first load
 * prepares for all of them. Such an object holds only one world matrix at a time, so a draw first
 * puts it where its model stands. Advancing queues skinning on a pool, and drawing, loading and
 * releasing wait for that pool first. The live models, the highest layers, the recent views and
 * the reused buffers sit in one state record that takes no lock.
 */
#include "field/model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "field/geometry.h"
#include "field/xfile_extend.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/log.h"

namespace {

namespace layer3d = plovik::core::layer3d;

struct sorted_item_t {
  float depth;
  CModel* model;
  D3DXFRAME* frame;
  D3DMesh* mesh;
  ModelDrawEntry* entry;
};

// Everything CModel::IsVisible reads besides the model itself.
struct cull_key_t {
  D3DXMATRIX view, projection;
  D3DVIEWPORT9 viewport;
  float near_plane, far_plane;
  // fog_end holds the float's raw bits and stays 0 while fog is off, so a fog end that has no
  // effect then does not make a new view.
  DWORD fog, fog_end;
  UINT width, height;
};

// The views recently culled against, each with the stamp its answers carry;
// a new view takes the place of the oldest.
struct cull_views_t {
  // Stamps start at 1 and only grow, so 0 marks an empty slot. If the slot stamped 5 is taken over
  // with stamp 9, a memo still holding 5 for it stops matching and is asked again.
  cull_key_t key[CModel::kCullViews];
  uint64_t stamp[CModel::kCullViews] = {};
  uint64_t last_stamp = 0;
};

struct model_state_t {
  std::vector<CModel*> list;
  cull_views_t views;
  int pass_table[kModelPassCount];
  // The pass table waits for its next reader after models died or were
  // loaded: a floor releases thousands at once, and each recount walks them
  // all.
  bool slots_stale = false;
  // Marks the objects whose layers this recount has taken already.
  uint64_t slot_count = 0;
  // The draw walk's selection.
  int pass = 0, layer = 0;
  uint32_t mask = 0;
  void* context = nullptr;
  // Reused every frame.
  std::vector<uint8_t> visible;
  std::vector<sorted_item_t> items, scratch;

  model_state_t() { std::fill(std::begin(pass_table), std::end(pass_table), -1); }
};

model_state_t& state() {
  // Built on first use, so a model made during static initialisation finds it, and it outlives
  // that model.
  static model_state_t s;
  return s;
}

// The pass table and the objects' layers as the live models make them now.
void refresh_slot_table() {
  if (state().slots_stale) UpdateModelSlotTable();
}

void settle() { skinning::SkinningPool().Settle(); }

ModelContainerData* container_data(D3DMesh* mesh) {
  return static_cast<ModelContainerData*>(mesh->model_block.get());
}

// The world transform of a container: its frame's combined matrix, identity
// for a skinned one (its vertices are already placed).
const D3DXMATRIX& container_world(D3DXFRAME* frame, D3DMesh* mesh) {
  static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return mesh->pSkinInfo ? identity : static_cast<D3DObjectFrame*>(frame)->combined;
}

HRESULT SetFrameWorldTransform(D3DXFRAME* frame, D3DMesh* mesh) {
  // The matrix goes into the device record as well as the device, because Load and
  // ComputeBoundingBoxMesh read it back from there. Without a record nothing is set, which is why
  // those two check g_D3DApp before using it.
  if (!g_D3DApp) return S_OK;
  const D3DXMATRIX& world = container_world(frame, mesh);
  g_D3DApp->world = world;
  if (g_D3DApp->device) g_D3DApp->device->SetTransform(D3DTS_WORLD, &world);
  return S_OK;
}

// Frame, its containers, then the sibling subtree, then the child subtree;
// the first failure ends the walk.
template <class F>
HRESULT for_each_container(D3DXFRAME* frame, F&& visit) {
  if (!frame) return S_OK;
  for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
    if (const HRESULT hr = visit(frame, static_cast<D3DMesh*>(c)); FAILED(hr)) return hr;
  if (const HRESULT hr = for_each_container(frame->pFrameSibling, visit); FAILED(hr)) return hr;
  return for_each_container(frame->pFrameFirstChild, visit);
}

// Undoes what Load prepared. With user_block gone info() answers null, and the next load prepares
// the object anew.
void free_model_data(D3DObject* object, void*) {
  object->user_block.reset();
  for_each_container(object->frame_root, [](D3DXFRAME*, D3DMesh* mesh) {
    mesh->model_block.reset();
    return S_OK;
  });
}

// The object's world becomes base × world; its frame matrices follow on the
// next D3DObject::Update.
void place(CModel* model) {
  D3DObject* object = model->d3d_object;
  D3DXMatrixMultiply(&object->world_matrix, &model->base, &model->world);
  object->flags = (object->flags & ~kObjectWorldDirty) | kObjectFramesDirty;
}

// Before drawing: the frames are recomputed only when another model of the
// same object (or the owner) moved them.
void place_for_draw(CModel* model) {
  D3DObject* object = model->d3d_object;
  D3DXMATRIX world;
  D3DXMatrixMultiply(&world, &model->base, &model->world);
  // Two models sharing an object move it back and forth, and each move costs an Update. Drawing
  // one model several times in a row finds the matrix equal and costs only the multiply and the
  // compare.
  if (!(object->flags & (kObjectFramesDirty | kObjectWorldDirty)) &&
      std::memcmp(&world, &object->world_matrix, sizeof world) == 0)
    return;
  object->world_matrix = world;
  object->flags = (object->flags & ~kObjectWorldDirty) | kObjectFramesDirty;
  object->Update(0.0);
}

// The device's cull mode swapped between clockwise and counter-clockwise
// while a mirrored model draws, put back however the draw ends.
class mirrored_cull_scope_t {
 public:
  explicit mirrored_cull_scope_t(bool mirrored) {
    IDirect3DDevice9* d = g_D3DApp ? g_D3DApp->device : nullptr;
    if (!mirrored || !d) return;
    d->GetRenderState(D3DRS_CULLMODE, &saved_);
    // With any other mode device_ stays null, so the destructor restores nothing.
    if (saved_ != D3DCULL_CW && saved_ != D3DCULL_CCW) return;
    device_ = d;
    device_->SetRenderState(D3DRS_CULLMODE, saved_ == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW);
  }
  ~mirrored_cull_scope_t() {
    if (device_) device_->SetRenderState(D3DRS_CULLMODE, saved_);
  }
  mirrored_cull_scope_t(const mirrored_cull_scope_t&) = delete;
  mirrored_cull_scope_t& operator=(const mirrored_cull_scope_t&) = delete;

 private:
  IDirect3DDevice9* device_ = nullptr;
  DWORD saved_ = 0;
};

// Both points widen both corners (a transformed box's corners need not stay
// ordered).
void merge_box(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  for (const D3DXVECTOR3* p : {&a, &b}) {
    D3DXVec3Minimize(minimum, minimum, p);
    D3DXVec3Maximize(maximum, maximum, p);
  }
}

// Material i drawn the plain way: material, stage 0 texture, subset.
HRESULT draw_entry_default(D3DMesh* mesh, const ModelDrawEntry& entry) {
  IDirect3DDevice9* d = g_D3DApp->device;
  const DWORD i = static_cast<DWORD>(entry.material);
  if (mesh->pMaterials) d->SetMaterial(&mesh->pMaterials[i].MatD3D);
  // A material without a texture clears stage 0, or the previous material's texture would still be
  // set. A failure is logged and the subset drawn all the same.
  D3DTexture* texture = i < mesh->textures.size() ? mesh->textures[i] : nullptr;
  const HRESULT set = d->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(set)) LogPrintf("%s: %s", "D3D_SetTexture", DXGetErrorStringA(set));
  return mesh->MeshData.pMesh->DrawSubset(i);
}

// A mask of 0 selects nothing, and an entry with no flags is never selected. An entry without
// vertices stands for a material that no face uses.
bool entry_selected(const ModelDrawEntry& e, int pass, int layer, uint32_t mask) {
  return !e.vertices.empty() && (e.flags & mask) != 0 && e.layer == layer && e.pass == pass;
}

// The walk of one model for one layer.
HRESULT draw_layer(CModel* model, int pass, int layer, uint32_t mask, void* context) {
  return for_each_container(model->d3d_object->frame_root, [&](D3DXFRAME* frame, D3DMesh* mesh) {
    ModelContainerData* data = container_data(mesh);
    if (!data || !mesh->MeshData.pMesh) return S_OK;
    bool placed = false;
    for (ModelDrawEntry& entry : data->entries) {
      if (!entry_selected(entry, pass, layer, mask)) continue;
      // The world transform is set once, at the container's first selected entry. A draw hook that
      // changes it must put it back, since the next entry relies on it.
      if (!placed) {
        SetFrameWorldTransform(frame, mesh);
        placed = true;
      }
      if (entry.draw && entry.draw(model, frame, mesh, &entry, context)) continue;
      if (const HRESULT hr = draw_entry_default(mesh, entry); FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

HRESULT draw_model(CModel* model, int pass, int layer, uint32_t mask, void* context) {
  model_state_t& s = state();
  s.pass = pass;
  s.layer = layer;
  s.mask = mask;
  s.context = context;
  place_for_draw(model);
  // Only advancing queues skinning: after the draw's own wait there is
  // nothing to wait for unless a hook advanced a model since.
  if (skinning::SkinningPool().jobs_pending()) settle();
  mirrored_cull_scope_t cull((model->flags & kModelMirrored) != 0);
  if (layer != kAllLayers) return draw_layer(model, pass, layer, mask, context);
  const int top = model->info()->pass_layer[pass];
  for (int l = 0; l <= top; ++l)
    if (const HRESULT hr = draw_layer(model, pass, l, mask, context); FAILED(hr)) return hr;
  return S_OK;
}

// The slot of the device's current view among the recent ones.
int current_view() {
  cull_views_t& v = state().views;
  const D3DApplication& app = *g_D3DApp;
  cull_key_t key;
  // The keys are compared byte by byte, so padding and an unused fog_end must hold known values.
  std::memset(&key, 0, sizeof key);
  key.view = app.view;
  key.projection = app.projection;
  key.viewport = app.viewport;
  key.near_plane = app.near_plane;
  key.far_plane = app.far_plane;
  key.width = app.presentation.BackBufferWidth;
  key.height = app.presentation.BackBufferHeight;
  if (app.device) {
    app.device->GetRenderState(D3DRS_FOGENABLE, &key.fog);
    if (key.fog) app.device->GetRenderState(D3DRS_FOGEND, &key.fog_end);
  }
  int oldest = 0;
  for (int i = 0; i < CModel::kCullViews; ++i) {
    if (v.stamp[i] != 0 && std::memcmp(&v.key[i], &key, sizeof key) == 0) return i;
    // An empty slot has stamp 0 and is taken before a filled one. A match above does not renew its
    // stamp, so the view replaced is the one stored first, not the one used longest ago.
    if (v.stamp[i] < v.stamp[oldest]) oldest = i;
  }
  v.key[oldest] = key;
  v.stamp[oldest] = ++v.last_stamp;
  return oldest;
}

// IsVisible against the view in `slot`, answered from the model's memo when
// neither the view nor the model changed since it was asked.
bool visible_in(CModel* model, int slot) {
  CModel::cull_memo_t& m = model->cull_memo;
  // The memo holds for one object at one place. When either changes, the answers for every view
  // are dropped by setting their stamps to 0, which no stored view carries.
  if (m.object != model->d3d_object || std::memcmp(&m.world, &model->world, sizeof m.world) != 0 ||
      std::memcmp(&m.base, &model->base, sizeof m.base) != 0) {
    m.object = model->d3d_object;
    m.world = model->world;
    m.base = model->base;
    std::fill(std::begin(m.stamp), std::end(m.stamp), 0);
  }
  const uint64_t stamp = state().views.stamp[slot];
  if (m.stamp[slot] != stamp) {
    m.visible[slot] = model->IsVisible();
    m.stamp[slot] = stamp;
  }
  return m.visible[slot];
}

bool drawable(const CModel* model) {
  return (model->flags & kModelDrawn) && model->d3d_object && model->info();
}

// Stable merge sort of the items by depth, farthest first, with a buffer kept
// between frames.
void sort_by_depth(std::vector<sorted_item_t>& items, std::vector<sorted_item_t>& scratch) {
  const size_t n = items.size();
  if (n < 2) return;
  scratch.resize(n);
  sorted_item_t* from = items.data();
  sorted_item_t* to = scratch.data();
  // Merges runs of 1, 2, 4 and so on from one buffer into the other. Depths 3, 7, 7, 1 become 7, 3
  // and 7, 1, then 7, 7, 3, 1. On equal depths the left run goes first, which keeps the collected
  // order.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) to[k++] = from[b].depth > from[a].depth ? from[b++] : from[a++];
      while (a < mid) to[k++] = from[a++];
      while (b < hi) to[k++] = from[b++];
    }
    std::swap(from, to);
  }
  // An odd number of rounds ends in the scratch buffer: 5 items take widths 1, 2 and 4, so the
  // result is copied back; 4 items take two rounds and are already in place.
  if (from != items.data()) std::copy(from, from + n, items.data());
}

}  // namespace

// The box starts inside out, so the first merge sets both corners, and Load can tell from it when
// nothing was merged. A pass layer of -1 means no entry in that pass.
ModelInfo::ModelInfo()
    : bounds_min(FLT_MAX, FLT_MAX, FLT_MAX), bounds_max(-FLT_MAX, -FLT_MAX, -FLT_MAX), centre(0, 0, 0) {
  std::fill(std::begin(pass_layer), std::end(pass_layer), -1);
}

model_setup_hook_t& ModelSetupHook() {
  static model_setup_hook_t hook = ApplyMaterialExtend;
  return hook;
}

HRESULT ApplyMaterialExtend(CModel*, D3DXFRAME*, D3DMesh* mesh, ModelDrawEntry* entry, void* context) {
  static const SXFileMaterialEntry defaults;
  const auto i = static_cast<size_t>(entry->material);
  const SXFileMaterialEntry* found = nullptr;
  // Load passes its setup_context through unchecked, so with this hook in place it must point to a
  // CXFileExtend or be null. Null, or a material for which no entry is found, gets the defaults.
  if (const auto* extend = static_cast<const CXFileExtend*>(context)) {
    const char* name = i < mesh->material_names.size() ? mesh->material_names[i].c_str() : nullptr;
    const char* texture =
        mesh->pMaterials && i < mesh->NumMaterials ? mesh->pMaterials[i].pTextureFilename : nullptr;
    found = extend->FindForMaterial(name, texture);
  }
  const SXFileMaterialEntry& e = found ? *found : defaults;
  entry->pass = e.blend;
  entry->layer = e.layer;
  entry->flags = e.flags;
  return S_OK;
}

CModel::CModel() {
  D3DXMatrixIdentity(&world);
  D3DXMatrixIdentity(&base);
  state().list.push_back(this);
}

CModel::~CModel() {
  ReleaseObject();
  auto& list = state().list;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  state().slots_stale = true;
}

void CModel::Release() {
  if (--ref_count == 0) delete this;
}

ModelInfo* CModel::info() const {
  return d3d_object ? static_cast<ModelInfo*>(d3d_object->user_block.get()) : nullptr;
}

bool CModel::animation_t::has_animation_controller() const {
  return model_->d3d_object && model_->d3d_object->controller;
}

HRESULT CModel::animation_t::SetAnimation(const char* name, double fade) {
  D3DObject* o = model_->d3d_object;
  if (!o) return E_FAIL;
  return name ? o->SetAnimation(name, fade) : o->SetAnimation(0, fade);
}

const char* CModel::animation_t::name() const {
  return model_->d3d_object ? model_->d3d_object->name.get() : nullptr;
}

plovik::core::layer3d::animated_t* CModel::object() { return d3d_object ? &animation_ : nullptr; }

HRESULT CModel::Load(const char* path, void* setup_context, const D3DXMATRIX* load_matrix,
                     bool private_copy) {
  // A model loaded again leaves its old object's passes behind.
  if (d3d_object) {
    ReleaseObject();
    state().slots_stale = true;
  }
  settle();
  if (!path) return E_FAIL;
  D3DObject* object = D3DObject::Find(path + FileNameOffset(path));
  if (object) {
    // An object with a controller carries its own animation state, so a further model gets a copy
    // instead of a share. The copy's callback is cleared so that its events do not reach the
    // original's receiver.
    if (private_copy || object->controller) {
      object = object->Duplicate();
      if (!object) return E_FAIL;
      object->event_callback = nullptr;
      object->event_user_data = nullptr;
    } else {
      object->AddRef();
    }
  } else {
    // A model's textures get mip levels while the "MipMap" setting is on.
    const HRESULT hr = D3DObject::Load(&object, path, MipMap ? 3u : 1u);
    if (FAILED(hr)) return hr;
    if (!object) return E_FAIL;
  }
  d3d_object = object;
  cull_memo = {};  // a new object may sit where an old one was
  base = object->base_matrix;
  if (load_matrix) D3DXMatrixMultiply(&base, &base, load_matrix);
  // An object prepared earlier is used as it is; setup_context has no effect on it.
  if (info()) return S_OK;

  // The first model of this object prepares its draw entries.
  D3DXMatrixIdentity(&object->world_matrix);
  object->flags = (object->flags & ~kObjectWorldDirty) | kObjectFramesDirty;
  object->Update(0.0);
  auto* made = new ModelInfo;
  object->user_block.reset(made);
  HRESULT hr = for_each_container(object->frame_root, [&](D3DXFRAME* frame, D3DMesh* mesh) -> HRESULT {
    if (!mesh->model_block) mesh->model_block = std::make_unique<ModelContainerData>();
    ModelContainerData* data = container_data(mesh);
    if (++data->use_count != 1) return S_OK;
    ID3DXMesh* m = mesh->MeshData.pMesh;
    if (!m) return S_OK;
    ReadAttributeRanges(m, &data->attributes);
    data->entries.resize(mesh->NumMaterials);
    for (DWORD i = 0; i < mesh->NumMaterials; ++i) data->entries[i].material = static_cast<int>(i);
    // Puts the container's matrix into the device record, from which the box is computed below. A
    // skinned mesh is then skinned here and not on the pool, because its vertices are read
    // straight after.
    SetFrameWorldTransform(frame, mesh);
    if (mesh->pSkinInfo) skinning::SkinMeshOnCallingThread(*mesh->skin_job());
    D3DXVECTOR3 lo, hi;
    if (g_D3DApp && SUCCEEDED(ComputeMeshBounds(m, &lo, &hi, &g_D3DApp->world)))
      merge_box(&made->bounds_min, &made->bounds_max, lo, hi);
    for (ModelDrawEntry& entry : data->entries) {
      // The set-up hook may replace the container's mesh (a wider vertex).
      m = mesh->MeshData.pMesh;
      CollectSubsetVertices(&entry.vertices, m, data->attributes, static_cast<DWORD>(entry.material));
      // A material no face uses keeps its empty list: it is neither set up nor ever selected for
      // drawing.
      if (entry.vertices.empty()) continue;
      ComputeSubsetCentre(m, entry.vertices, &entry.centre);
      if (model_setup_hook_t hook = ModelSetupHook())
        if (const HRESULT result = hook(this, frame, mesh, &entry, setup_context); FAILED(result))
          return result;
    }
    // The hook may have set pass and layer, so the highest layers are taken only now. An entry
    // with a pass outside the table counts for none.
    for (const ModelDrawEntry& entry : data->entries)
      if (entry.pass >= 0 && entry.pass < kModelPassCount)
        made->pass_layer[entry.pass] = std::max(made->pass_layer[entry.pass], entry.layer);
    return S_OK;
  });
  if (FAILED(hr)) {
    // Left unprepared, so that the next load tries again.
    free_model_data(object, nullptr);
    ReleaseObject();
    return hr;
  }
  // False when nothing was merged; the centre then stays (0, 0, 0). A box from (-1, -2, -2) to (1,
  // 2, 2) has a diagonal of 6 and so a radius of 3.
  if (made->bounds_min.x <= made->bounds_max.x) {
    made->centre = (made->bounds_min + made->bounds_max) * 0.5f;
    const D3DXVECTOR3 extent = made->bounds_max - made->bounds_min;
    made->radius = D3DXVec3Length(&extent) * 0.5f;
  }
  // Set only once everything is prepared: ReleaseObject takes a missing callback on the last
  // reference as the sign to free the data itself.
  object->release_callback = free_model_data;
  object->release_context = nullptr;
  state().slots_stale = true;
  return S_OK;
}

void CModel::ReleaseObject() {
  if (!d3d_object) return;
  // Queued skinning may still be using the object's meshes.
  settle();
  D3DObject* object = std::exchange(d3d_object, nullptr);
  if (object->ref_count.load() == 1 && !object->release_callback) free_model_data(object, nullptr);
  object->DropReference();
}

// The callback steers the walk. An answer of 0 ends it, a negative one at a frame or container
// skips what that holds, though not the frame's siblings and children, and a positive one goes on.
// The result is the last answer without its sign: 0 for a walk that was ended or had nothing to
// visit, 2 for a last answer of -2.
int CModel::WalkFrames(model_walk_callback_t callback, void* context) {
  if (!d3d_object || !callback) return 0;
  int last = 0;
  // False once a callback answered 0.
  auto walk = [&](auto& self, D3DXFRAME* frame) -> bool {
    if (!frame) return true;
    last = callback(this, frame, nullptr, nullptr, context);
    if (last == 0) return false;
    if (last > 0) {
      for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) {
        auto* mesh = static_cast<D3DMesh*>(c);
        last = callback(this, frame, mesh, nullptr, context);
        if (last == 0) return false;
        if (last < 0) continue;
        if (ModelContainerData* data = container_data(mesh))
          for (ModelDrawEntry& entry : data->entries) {
            last = callback(this, frame, mesh, &entry, context);
            if (last == 0) return false;
          }
      }
    }
    return self(self, frame->pFrameSibling) && self(self, frame->pFrameFirstChild);
  };
  walk(walk, d3d_object->frame_root);
  return std::abs(last);
}

bool CModel::IsVisible() const {
  const ModelInfo* model_info = info();
  if (!model_info || !g_D3DApp) return false;
  const D3DApplication& app = *g_D3DApp;
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &base, &world);
  D3DXMatrixMultiply(&m, &m, &app.view);
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &model_info->centre, &m);
  const float z = p.z, r = model_info->radius;
  const float near_plane = app.near_plane, far_plane = app.far_plane;
  if (near_plane > z + r || z - r > far_plane) return false;
  if (app.device) {
    DWORD fog = FALSE;
    app.device->GetRenderState(D3DRS_FOGENABLE, &fog);
    if (fog) {
      DWORD bits = 0;
      app.device->GetRenderState(D3DRS_FOGEND, &bits);
      float fog_end;
      std::memcpy(&fog_end, &bits, sizeof fog_end);
      // Nothing shows beyond the end of the fog: a sphere at depth 120 with radius 10 begins at
      // 110 and is dropped when the fog ends at 100.
      if (fog_end < z - r) return false;
    }
  }
  const float d = std::clamp(z - r, near_plane, far_plane);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // corner lies r to the right of and below the view axis, so its pixel position is half the
  // viewport plus the radius in pixels. With a viewport 800 wide at X 0, _11 = 1, r = 2 and d =
  // 10, margin.x is 400 + 80 = 480, and on an 800 wide back buffer the centre may lie between -480
  // and 1280. Both depths are clamped because a point behind the eye would project to the wrong
  // side.
  const D3DXVECTOR3 corner(r, -r, d), centre(p.x, p.y, std::clamp(z, near_plane, far_plane));
  D3DXVECTOR3 margin, screen;
  D3DXVec3Project(&margin, &corner, &app.viewport, &app.projection, &identity, &identity);
  D3DXVec3Project(&screen, &centre, &app.viewport, &app.projection, &identity, &identity);
  const float width = static_cast<float>(app.presentation.BackBufferWidth);
  const float height = static_cast<float>(app.presentation.BackBufferHeight);
  return -margin.x < screen.x && screen.x < width + margin.x && -margin.y < screen.y &&
         screen.y < height + margin.y;
}

model_ptr_t MakeModel() { return model_ptr_t(new CModel, smart_ptr::t_releaser_t<CModel>()); }

const std::vector<CModel*>& ModelList() { return state().list; }

void AdvanceAllModels(double elapsed, void* context) {
  D3DObject::BeginSkinningBatch();
  const std::vector<CModel*>& list = state().list;
  // By index: a hook may add or remove models.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->flags & kModelAdvanced) AdvanceModel(list[i], elapsed, context);
  D3DObject::EndSkinningBatch();
}

void AdvanceModel(CModel* model, double dt, void* context) {
  if (!model || !model->d3d_object) return;
  double elapsed = dt;
  // A model on the global clock ignores dt and catches up with the field clock: local_time 4 and
  // clock 4.25 give 0.25. When the clock has gone back the step is 0, and local_time follows it.
  if (model->flags & kModelGlobalClock) {
    const double clock = layer3d::field_clock();
    elapsed = std::max(0.0, clock - model->local_time);
    model->local_time = clock;
  } else {
    model->local_time += model->speed * dt;
  }
  D3DObject* object = model->d3d_object;
  // The world comes first so that Update computes the frames from it, and skinning is queued after
  // Update because it needs those frames.
  place(model);
  object->Update(elapsed);
  const double scaled = model->speed * elapsed;
  for_each_container(object->frame_root, [&](D3DXFRAME* frame, D3DMesh* mesh) -> HRESULT {
    if (mesh->pSkinInfo)
      if (const HRESULT hr = D3DObject::QueueSkinning(object, mesh); FAILED(hr)) return hr;
    ModelContainerData* data = container_data(mesh);
    if (!data) return S_OK;
    bool placed = false;
    for (ModelDrawEntry& entry : data->entries) {
      if (entry.vertices.empty() || !entry.per_frame) continue;
      if (!placed) {
        SetFrameWorldTransform(frame, mesh);
        placed = true;
      }
      entry.per_frame(model, frame, mesh, &entry, context, scaled);
    }
    return S_OK;
  });
}

// Recounts the highest layers from the entries. Whoever changes an entry's pass or layer after
// loading has to have this run, since drawing skips a model whose pass_layer lies below the layer
// asked for.
void UpdateModelSlotTable() {
  model_state_t& s = state();
  s.slots_stale = false;
  std::fill(std::begin(s.pass_table), std::end(s.pass_table), -1);
  // Models of one object share its layers: each object is recounted once.
  const uint64_t count = ++s.slot_count;
  for (CModel* model : s.list) {
    ModelInfo* model_info = model->info();
    if (!model_info) continue;
    if (model_info->slot_count != count) {
      model_info->slot_count = count;
      std::fill(std::begin(model_info->pass_layer), std::end(model_info->pass_layer), -1);
      for_each_container(model->d3d_object->frame_root, [&](D3DXFRAME*, D3DMesh* mesh) {
        if (ModelContainerData* data = container_data(mesh))
          for (const ModelDrawEntry& e : data->entries)
            if (e.pass >= 0 && e.pass < kModelPassCount)
              model_info->pass_layer[e.pass] = std::max(model_info->pass_layer[e.pass], e.layer);
        return S_OK;
      });
    }
    for (int p = 0; p < kModelPassCount; ++p)
      s.pass_table[p] = std::max(s.pass_table[p], model_info->pass_layer[p]);
  }
}

int GetModelPassLayer(int pass) {
  refresh_slot_table();
  return pass >= 0 && pass < kModelPassCount ? state().pass_table[pass] : -1;
}

HRESULT DrawModels(int pass, int layer, uint32_t mask, void* context) {
  settle();
  refresh_slot_table();
  if (pass < 0 || pass >= kModelPassCount || !g_D3DApp || !g_D3DApp->device) return S_OK;
  model_state_t& s = state();
  const std::vector<CModel*>& list = s.list;
  if (layer != kAllLayers) {
    for (size_t i = 0; i < list.size(); ++i) {
      CModel* model = list[i];
      if (!drawable(model) || model->info()->pass_layer[pass] < layer || !model->IsVisible()) continue;
      if (const HRESULT hr = draw_model(model, pass, layer, mask, context); FAILED(hr)) return hr;
    }
    return S_OK;
  }
  // Layer-major over every model; each model's sphere test is made once.
  const int top = s.pass_table[pass];
  if (top < 0) return S_OK;
  s.visible.assign(list.size(), 0);
  const int view = current_view();
  for (size_t i = 0; i < list.size(); ++i)
    s.visible[i] = drawable(list[i]) && list[i]->info()->pass_layer[pass] >= 0 && visible_in(list[i], view);
  for (int l = 0; l <= top; ++l)
    for (size_t i = 0; i < list.size() && i < s.visible.size(); ++i) {
      CModel* model = list[i];
      if (!s.visible[i] || !drawable(model) || model->info()->pass_layer[pass] < l) continue;
      if (const HRESULT hr = draw_model(model, pass, l, mask, context); FAILED(hr)) return hr;
    }
  return S_OK;
}

HRESULT DrawModelsSorted(bool back_to_front, int pass, int layer, uint32_t mask, void* context) {
  if (pass < 0 || pass >= kModelPassCount || !g_D3DApp || !g_D3DApp->device) return S_OK;
  const D3DXMATRIX view = g_D3DApp->view;
  settle();
  refresh_slot_table();
  model_state_t& s = state();
  const int first = layer == kAllLayers ? 0 : layer;
  const int last = layer == kAllLayers ? s.pass_table[pass] : layer;
  s.pass = pass;
  s.mask = mask;
  s.context = context;
  // Each layer is collected, sorted and drawn by itself, so a lower layer is drawn before a higher
  // one whatever the depths.
  for (int l = first; l <= last; ++l) {
    s.layer = l;
    s.items.clear();
    const int slot = current_view();
    for (CModel* model : s.list) {
      if (!drawable(model) || model->info()->pass_layer[pass] < l || !visible_in(model, slot)) continue;
      place_for_draw(model);
      for_each_container(model->d3d_object->frame_root, [&](D3DXFRAME* frame, D3DMesh* mesh) {
        ModelContainerData* data = container_data(mesh);
        if (!data || !mesh->MeshData.pMesh) return S_OK;
        D3DXMATRIX to_view;
        // A skinned mesh has identity as its container matrix, and its centre was taken at loading
        // with the object's world at identity, so the object's world matrix has to carry that
        // centre to where the model stands.
        D3DXMatrixMultiply(&to_view,
                           mesh->pSkinInfo ? &model->d3d_object->world_matrix : &container_world(frame, mesh),
                           &view);
        for (ModelDrawEntry& entry : data->entries) {
          if (!entry_selected(entry, pass, l, mask)) continue;
          D3DXVECTOR3 p;
          D3DXVec3TransformCoord(&p, &entry.centre, &to_view);
          s.items.push_back(sorted_item_t{p.z, model, frame, mesh, &entry});
        }
        return S_OK;
      });
    }
    sort_by_depth(s.items, s.scratch);
    // Reversing also turns round equal depths: 9, 9, 4 comes out as 4, then the second 9 before
    // the first.
    if (!back_to_front) std::reverse(s.items.begin(), s.items.end());
    for (const sorted_item_t& item : s.items) {
      // Neighbouring items can belong to different models of one object, so each one places the
      // object and its container again.
      place_for_draw(item.model);
      SetFrameWorldTransform(item.frame, item.mesh);
      if (item.entry->draw && item.entry->draw(item.model, item.frame, item.mesh, item.entry, context))
        continue;
      if (const HRESULT hr = draw_entry_default(item.mesh, *item.entry); FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

// Widens the corners it is given and never resets them, so the caller has to start them, inside
// out or with another box. A container without a mesh fails and ends the walk, with the earlier
// boxes already merged.
HRESULT ComputeBoundingBoxMesh(D3DXFRAME* frame, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  settle();
  return for_each_container(frame, [&](D3DXFRAME* f, D3DMesh* mesh) -> HRESULT {
    D3DXVECTOR3 lo, hi;
    if (const HRESULT hr = ComputeMeshBounds(mesh->MeshData.pMesh, &lo, &hi, nullptr); FAILED(hr)) return hr;
    SetFrameWorldTransform(f, mesh);
    const HRESULT skinned = mesh->pSkinInfo ? skinning::SkinMeshOnCallingThread(*mesh->skin_job()) : S_OK;
    if (FAILED(skinned) || !g_D3DApp) {
      LogPrintf("ComputeBoundingBoxMesh: warning.");
    } else {
      D3DXVec3TransformCoord(&lo, &lo, &g_D3DApp->world);
      D3DXVec3TransformCoord(&hi, &hi, &g_D3DApp->world);
    }
    merge_box(minimum, maximum, lo, hi);
    return S_OK;
  });
}
