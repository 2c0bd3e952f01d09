/*
 * Draws, searches, copies and tears down frame hierarchies of meshes, and keeps the live objects
 * in one list under a shared lock. The constructor joins the list; the last DropReference runs the
 * destructor, whose Clear frees the hierarchy and leaves the list. Rendering, enumeration and
 * FindFrame share one walking order through children_last_first. Duplicate clones frames and
 * meshes first, then binds bones and registers matrices by name, so that the copy's animation
 * moves its own frames. ReleaseAllObjects stops the skinning workers before it empties the object
 * list, then the mesh list.
 */
#include "framework/graphics/xobject/d3d_object.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/owned_text.h"
#include "framework/graphics/xobject/d3d_object_hierarchy.h"
#include "platform/base/mbcs.h"
#include "plib/log.h"

namespace {

// The initialiser runs for its side effect: it hands ReleaseAllObjects to the device resource
// registry during static initialisation. The constructor mentions the constant so that it counts
// as used.
const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kObjects, 0, nullptr, nullptr, ReleaseAllObjects});

// Folds ASCII letters only and ignores the locale, so bytes above 0x7F pass through unchanged.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_lead(char c) { return IsCp932LeadByte(static_cast<unsigned char>(c)); }

// Whether `text` ends with `tail`, ignoring case, tail starting on a character.
bool ends_with_ignoring_case(const char* text, const char* tail) {
  // Lengths are in bytes. For "Bip01_Hand" and "hand", n is 10 and m is 4, so the walk below must
  // land exactly on offset 6.
  const size_t n = std::strlen(text), m = std::strlen(tail);
  if (m > n) return false;
  // The tail must start on a character boundary of the text.
  size_t at = 0;
  while (at < n - m) at += (is_lead(text[at]) && text[at + 1]) ? 2 : 1;
  // A double-byte character straddling n - m carries `at` one past it, which gives false. An empty
  // tail matches any text, because the walk then ends on the terminator.
  return at == n - m && EqualNamesIgnoringCase(text + at, tail);
}

HRESULT clone_frame(AllocateHierarchy& allocator, const D3DXFRAME* source, D3DXFRAME** out);

// Builds the copy field by field and hands it out only when complete; on failure `*out` stays null
// and the half-built mesh is released here.
HRESULT clone_mesh(const D3DMesh* source, D3DMesh** out) {
  *out = nullptr;
  auto* mesh = new (std::nothrow) D3DMesh;
  if (!mesh) return E_OUTOFMEMORY;
  mesh->SetName(source->Name);
  ReplaceOwnedText(mesh->base_path, source->base_path.get());
  mesh->MeshData.Type = source->MeshData.Type;
  mesh->SetMaterials(source->pMaterials, source->NumMaterials);
  for (DWORD i = 0; i < source->NumMaterials; ++i)
    mesh->SetTextureFileName(i, source->pMaterials[i].pTextureFilename);
  mesh->material_names = source->material_names;
  for (size_t i = 0; i < source->textures.size() && i < mesh->textures.size(); ++i) {
    // Textures are shared, not copied, so each slot that holds one adds a reference for the new
    // mesh to give back.
    if ((mesh->textures[i] = source->textures[i])) ++mesh->textures[i]->ref_count;
    if ((mesh->second_textures[i] = source->second_textures[i])) ++mesh->second_textures[i]->ref_count;
  }
  mesh->draw_groups = source->draw_groups;
  // Adjacency has three entries per face, one for each edge: a mesh of 100 faces carries 300
  // DWORDs. Without a mesh there is no face count, so nothing is copied.
  if (source->pAdjacency && source->MeshData.pMesh)
    mesh->SetAdjacency(source->pAdjacency, size_t{source->MeshData.pMesh->GetNumFaces()} * 3);
  mesh->alpha = source->alpha;
  mesh->saved_colors = source->saved_colors;
  // A container without a drawable mesh counts as a failure, which makes the whole duplication
  // fail.
  HRESULT hr =
      source->MeshData.pMesh ? CloneObjectMesh(source->MeshData.pMesh, &mesh->MeshData.pMesh) : E_FAIL;
  if (SUCCEEDED(hr) && source->source_mesh) hr = CloneObjectMesh(source->source_mesh, &mesh->source_mesh);
  if (SUCCEEDED(hr) && source->pSkinInfo) hr = source->pSkinInfo->Clone(&mesh->pSkinInfo);
  if (SUCCEEDED(hr) && mesh->pSkinInfo) hr = mesh->ReadAttributeTable();
  mesh->RefreshSkinJob();
  if (FAILED(hr)) {
    mesh->Release();
    return hr;
  }
  *out = mesh;
  return S_OK;
}

// Copies a frame with its containers, its children and its later siblings by recursion. `source`
// must really be a D3DObjectFrame holding D3DMesh containers, since both are cast without a check.
HRESULT clone_frame(AllocateHierarchy& allocator, const D3DXFRAME* source, D3DXFRAME** out) {
  *out = nullptr;
  D3DXFRAME* frame = nullptr;
  HRESULT hr = allocator.CreateFrame(source->Name, &frame);
  if (FAILED(hr)) return hr;
  frame->TransformationMatrix = source->TransformationMatrix;
  static_cast<D3DObjectFrame*>(frame)->combined = static_cast<const D3DObjectFrame*>(source)->combined;
  // Linked in as they are made, so a failure frees everything made so far.
  D3DXMESHCONTAINER** link = &frame->pMeshContainer;
  for (const D3DXMESHCONTAINER* c = source->pMeshContainer; c && SUCCEEDED(hr); c = c->pNextMeshContainer) {
    D3DMesh* mesh = nullptr;
    if (SUCCEEDED(hr = clone_mesh(static_cast<const D3DMesh*>(c), &mesh))) {
      *link = mesh;
      link = &mesh->pNextMeshContainer;
    }
  }
  // A failed recursive call has already freed its own part and left this link null, so destroying
  // `frame` below frees nothing twice.
  if (SUCCEEDED(hr) && source->pFrameFirstChild)
    hr = clone_frame(allocator, source->pFrameFirstChild, &frame->pFrameFirstChild);
  if (SUCCEEDED(hr) && source->pFrameSibling)
    hr = clone_frame(allocator, source->pFrameSibling, &frame->pFrameSibling);
  if (FAILED(hr)) {
    D3DXFrameDestroy(frame, &allocator);
    return hr;
  }
  *out = frame;
  return S_OK;
}

// Calls `visit` with each frame of the sibling chain from `first` that has
// children, from the last such sibling back to the first, until `visit`
// answers false (then false). The walks of a hierarchy take the children in
// this order. The chain is held on the stack; only an unusually long one
// spills to the heap, so a walk costs no allocation in steady use.
template <typename Visit>
bool children_last_first(D3DXFRAME* first, Visit&& visit) {
  // With 40 siblings that have children, the first 32 go into `held` and the last 8 into
  // `spilled`. Draining `spilled` backwards and then `held` backwards visits them from number 40
  // down to 1.
  constexpr size_t kHeld = 32;
  D3DXFRAME* held[kHeld];
  size_t count = 0;
  std::vector<D3DXFRAME*> spilled;
  for (D3DXFRAME* f = first; f; f = f->pFrameSibling) {
    if (!f->pFrameFirstChild) continue;
    if (count < kHeld)
      held[count++] = f;
    else
      spilled.push_back(f);
  }
  for (auto it = spilled.rbegin(); it != spilled.rend(); ++it)
    if (!visit(*it)) return false;
  while (count > 0)
    if (!visit(held[--count])) return false;
  return true;
}

}  // namespace

// A function-local static is built on first use, so objects made during static initialisation find
// it ready. The lock must be re-entrant on one thread: ReleaseAllObjects holds it while the
// destructor's Clear takes it again.
critical_section_t& D3DObjectLock() {
  static critical_section_t lock;
  return lock;
}

std::vector<D3DObject*>& D3DObjectList() {
  static std::vector<D3DObject*> list;
  return list;
}

bool EqualNamesIgnoringCase(const char* a, const char* b) {
  // Two nulls are equal; a null and a string, even an empty one, are not.
  if (!a || !b) return a == b;
  while (*a && *b) {
    // The second byte of a double-byte character can have the value of an ASCII letter, so folding
    // it would make different characters equal. A lead byte right before the terminator is
    // compared as a single byte, which keeps the step of two inside the string.
    if (is_lead(*a) && a[1]) {
      // A double-byte character matches byte for byte.
      if (a[0] != b[0] || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    if (fold(*a) != fold(*b)) return false;
    ++a;
    ++b;
  }
  // The loop stops at the shorter string's end, so this is true only when both have ended.
  return *a == *b;
}

// The two matrices have no initialiser in the class and get their identity here. The count starts
// at 1, so whoever creates the object owns that first reference.
D3DObject::D3DObject() {
  (void)kKindRegistered;
  D3DXMatrixIdentity(&base_matrix);
  D3DXMatrixIdentity(&world_matrix);
  critical_section_t::scoped_t lock(D3DObjectLock());
  D3DObjectList().push_back(this);
}

D3DObject::~D3DObject() { Clear(); }

int32_t D3DObject::DropReference() {
  // fetch_sub returns the count before the drop. The result is kept in a local because the object
  // no longer exists after the delete.
  const int32_t left = ref_count.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

void D3DObject::Clear() {
  critical_section_t::scoped_t lock(D3DObjectLock());
  // The callback runs first, while name, path and frames are still in place, and with the object
  // lock held. Exchanging the pointer for null beforehand keeps it from being called a second
  // time.
  if (release_callback) std::exchange(release_callback, nullptr)(this, release_context);
  if (frame_root) {
    D3DObjectFrame* root = std::exchange(frame_root, nullptr);
    // The root's count stands for the whole hierarchy, so the frames go only with its last holder.
    // A null object is enough for the allocator, since its destroy methods never use it.
    if (--root->ref_count == 0) {
      AllocateHierarchy allocator(nullptr);
      D3DXFrameDestroy(root, &allocator);
    }
  }
  if (controller) std::exchange(controller, nullptr)->Release();
  path.reset();
  name.reset();
  animation_names.clear();
  event_map.reset();
  callback_handler.reset();
  user_block.reset();
  // Erasing by value does nothing when the object has already left the list, so the destructor can
  // run Clear again after an explicit call.
  auto& list = D3DObjectList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

D3DObject* D3DObject::Find(const char* wanted) {
  if (!wanted) return nullptr;
  critical_section_t::scoped_t lock(D3DObjectLock());
  for (D3DObject* object : D3DObjectList())
    if (object->name && EqualNamesIgnoringCase(object->name.get(), wanted)) return object;
  return nullptr;
}

// With siblings A and B, whose children are A1 and B1, the order is A, B, B1, A1. A false from the
// callback ends the walk at whatever depth it happens; a null callback or frame visits nothing and
// answers true.
bool D3DObject::EnumFrames(D3DXFRAME* frame, object_frame_callback_t callback, void* context) {
  if (!callback) return true;
  // The order of RenderFrame: the sibling chain first, then the children from
  // the last sibling back to the first.
  for (D3DXFRAME* f = frame; f; f = f->pFrameSibling)
    for (D3DXMESHCONTAINER* c = f->pMeshContainer; c; c = c->pNextMeshContainer)
      if (!callback(this, f, c, context)) return false;
  return children_last_first(
      frame, [&](D3DXFRAME* parent) { return EnumFrames(parent->pFrameFirstChild, callback, context); });
}

// A failed SetAlpha also answers false and so ends the walk; containers visited before it keep
// their new alpha.
bool SetMeshAlphaCallback(D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* container, void* context) {
  if (!container || !context) return false;
  return SUCCEEDED(static_cast<D3DMesh*>(container)->SetAlpha(*static_cast<const int32_t*>(context)));
}

bool SetMeshColorCallback(D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* container, void* context) {
  if (!container || !context) return false;
  return SUCCEEDED(static_cast<D3DMesh*>(container)->SetColor(*static_cast<const uint32_t*>(context)));
}

D3DXFRAME* FindFrame(D3DXFRAME* frame, const char* wanted, bool match_end) {
  if (!wanted || !frame) return nullptr;
  // Self, then the sibling subtree, then the child subtree: along a sibling
  // chain every name comes first, then the children from the last sibling
  // back to the first.
  for (D3DXFRAME* f = frame; f; f = f->pFrameSibling) {
    const char* frame_name = f->Name ? f->Name : "";
    // Exact and tail matches are tested together on each frame, so with `match_end` an earlier
    // tail match wins over a later exact one.
    if (EqualNamesIgnoringCase(frame_name, wanted) ||
        (match_end && ends_with_ignoring_case(frame_name, wanted)))
      return f;
  }
  D3DXFRAME* found = nullptr;
  children_last_first(frame, [&](D3DXFRAME* parent) {
    found = FindFrame(parent->pFrameFirstChild, wanted, match_end);
    return found == nullptr;
  });
  return found;
}

void ReleaseAllObjects() {
  // Workers stop before anything is freed, because queued skinning jobs belong to the meshes
  // released below.
  skinning::StopSkinningWorkers();
  critical_section_t::scoped_t lock(D3DObjectLock());
  auto& objects = D3DObjectList();
  while (!objects.empty()) {
    D3DObject* object = objects.front();
    // Drops references still held elsewhere until the object is destroyed. Its Clear takes it off
    // the list, so front() then gives another object and the outer loop makes progress.
    while (object->DropReference() > 0) {
    }
  }
  // Objects go first, since freeing their hierarchies releases the containers; this loop then
  // forces out meshes that other holders kept alive.
  auto& meshes = D3DMeshList();
  while (!meshes.empty()) {
    D3DMesh* mesh = meshes.front();
    while (mesh->Release() > 0) {
    }
  }
}

// --- Drawing -------------------------------------------------------------------

HRESULT D3DObject::RenderFrame(D3DXFRAME* frame) {
  // Each frame's containers, then its sibling subtree, then its child
  // subtree: along a sibling chain every frame draws first, then the
  // children from the last sibling back to the first. The chain is walked in
  // a loop so a long one costs no stack.
  for (D3DXFRAME* f = frame; f; f = f->pFrameSibling) {
    for (D3DXMESHCONTAINER* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
      auto* mesh = static_cast<D3DMesh*>(c);
      D3DXMATRIX world;
      // Skinned vertices already take their placement from the bones' combined matrices, so
      // applying the frame's matrix as well would move them twice.
      if (mesh->pSkinInfo)
        D3DXMatrixIdentity(&world);
      else
        world = static_cast<D3DObjectFrame*>(f)->combined;
      g_D3DApp->world = world;
      HRESULT hr = g_D3DApp->device->SetTransform(D3DTS_WORLD, &world);
      // Skinning has to finish before Draw, which needs the posed vertices. The first failing step
      // ends the whole walk.
      if (SUCCEEDED(hr) && mesh->pSkinInfo) hr = skinning::SkinMeshOnCallingThread(*mesh->skin_job());
      if (SUCCEEDED(hr)) hr = mesh->Draw(-1);
      if (FAILED(hr)) return hr;
    }
  }
  // Stays S_OK when no frame has children. The visitor stores its result here, so the failure code
  // that stopped the walk reaches the caller.
  HRESULT hr = S_OK;
  children_last_first(
      frame, [&](D3DXFRAME* parent) { return SUCCEEDED(hr = RenderFrame(parent->pFrameFirstChild)); });
  return hr;
}

HRESULT D3DObject::Render() {
  // The skinning pool is settled before the meshes are read, as Duplicate and the load calls also
  // do. An object without frames then draws nothing and succeeds, while a missing device gives
  // E_FAIL.
  skinning::SkinningPool().Settle();
  HRESULT hr = g_D3DApp && g_D3DApp->device ? RenderFrame(frame_root) : E_FAIL;
  if (FAILED(hr)) LogD3DError("D3DObject::Render", hr);
  return hr;
}

// --- Duplication ---------------------------------------------------------------

D3DObject* D3DObject::Duplicate() {
  auto* copy = new (std::nothrow) D3DObject;
  if (!copy) {
    LogD3DError("D3DObject::Duplicate", E_OUTOFMEMORY);
    return nullptr;
  }
  skinning::SkinningPool().Settle();
  copy->flags = flags;
  HRESULT hr = ReplaceOwnedText(copy->name, name.get());
  if (SUCCEEDED(hr)) hr = ReplaceOwnedText(copy->path, path.get());
  AllocateHierarchy allocator(copy);
  if (SUCCEEDED(hr) && frame_root) {
    D3DXFRAME* root = nullptr;
    hr = clone_frame(allocator, frame_root, &root);
    // Stored even after a failure, when clone_frame has left `root` null, so the DropReference
    // below has no partial hierarchy to meet.
    copy->frame_root = static_cast<D3DObjectFrame*>(root);
    // Bones are looked up by name in the copy's own frames; pointers taken from the source would
    // make the copy follow the original's pose.
    if (SUCCEEDED(hr)) hr = copy->BindBones(copy->frame_root);
  }
  if (SUCCEEDED(hr) && controller) {
    hr = controller->CloneAnimationController(
        controller->GetMaxNumAnimationOutputs(), controller->GetMaxNumAnimationSets(),
        controller->GetMaxNumTracks(), controller->GetMaxNumEvents(), &copy->controller);
    // Ties the cloned controller to the copy's frame matrices by frame name, so advancing it moves
    // the copy.
    if (SUCCEEDED(hr)) hr = D3DXFrameRegisterNamedMatrices(copy->frame_root, copy->controller);
    // Tracks start disabled, in step with the copy's `track_active`, which keeps its initial
    // zeros.
    if (SUCCEEDED(hr))
      for (UINT t = 0; t < copy->controller->GetMaxNumTracks(); ++t)
        copy->controller->SetTrackEnable(t, FALSE);
  }
  if (SUCCEEDED(hr)) {
    copy->animation_time = animation_time;
    copy->current_track = current_track;
    copy->animation_count = animation_count;
    copy->animation_names = animation_names;
    copy->position = position;
    copy->scale = scale;
    copy->rotation = rotation;
    copy->event_callback = event_callback;
    copy->event_user_data = event_user_data;
    copy->current_animation = current_animation;
    copy->current_period = current_period;
    copy->base_matrix = base_matrix;
    copy->world_matrix = world_matrix;
    if (event_map) copy->event_map = std::make_unique<x_event_map_t>(*event_map);
    // The handler stores the object it reports to, so the copy needs one of its own; sharing would
    // send its keys to the original.
    if (callback_handler) copy->callback_handler = std::make_unique<D3DObjectHandler>(copy);
  }
  if (FAILED(hr)) {
    LogD3DError("D3DObject::Duplicate", hr);
    copy->DropReference();
    return nullptr;
  }
  return copy;
}

// --- Skinning ------------------------------------------------------------------

HRESULT D3DObject::QueueSkinning(D3DObject* object, D3DXMESHCONTAINER* container) {
  // A missing container is nothing to skin, not an error.
  if (!container) return S_OK;
  skinning::QueueSkinning(object, static_cast<D3DMesh*>(container)->skin_job());
  return S_OK;
}

void D3DObject::RunUpdateWorkers() { skinning::RunUpdateWorkers(); }

void D3DObject::BeginSkinningBatch() { skinning::SkinningPool().BeginBatch(); }

void D3DObject::EndSkinningBatch() { skinning::SkinningPool().EndBatch(); }
