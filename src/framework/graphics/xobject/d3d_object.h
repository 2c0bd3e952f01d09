// X-file objects: a frame hierarchy of D3DMesh containers loaded from a .x
// file, with its materials and textures, optional skinning (on the pool's
// workers while the model code holds a batch open), an optional animation
// controller with the two-track cross-fade and the file's animation events,
// and a transform of its own over the base transform the file stores. Every
// live object and mesh is in a program-wide list under the object lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/graphics/xobject/d3d_mesh.h"
#include "framework/graphics/xobject/x_animation.h"
#include "framework/skinning/skinning.h"
#include "platform/d3dx9/d3dx9anim.h"
#include "plib/critical_section.h"

// Object flag bits.
constexpr uint32_t kObjectWorldDirty = 1u << 0;     // world matrix to rebuild
constexpr uint32_t kObjectAdvanceAlways = 1u << 1;  // advance even with a zero step
constexpr uint32_t kObjectFramesDirty = 1u << 2;    // frame matrices to rebuild
// Hold the current set at the end of its pass, whatever the event map says.
constexpr uint32_t kObjectPlayOnce = 1u << 3;
// Keys met while set raise nothing: no sound, no event callback (holding at
// the end still applies).
constexpr uint32_t kObjectQuiet = 1u << 4;
constexpr uint32_t kObjectSetsCompressed = 1u << 24;
// The top four bits equal to this: stop each animation at its end (objects
// without an event map).
constexpr uint32_t kObjectStopAtEnd = 0x10000000u;
constexpr uint32_t kObjectStopAtEndMask = 0xF0000000u;

// A frame of an object's hierarchy. The root's count is the hierarchy's.
struct D3DObjectFrame : D3DXFRAME {
  int32_t ref_count = 1;
  D3DXMATRIX combined;  // transformation x parent's combined
};

class D3DObject;

// Hands the controller's callback keys to the object.
class D3DObjectHandler final : public ID3DXAnimationCallbackHandler {
 public:
  explicit D3DObjectHandler(D3DObject* object) : object_(object) {}
  HRESULT HandleCallback(UINT track, void* callback_data) override;

 private:
  D3DObject* object_;
};

// (object, animation-set name, event data or null for the end key, user data)
using object_event_callback_t = void (*)(D3DObject* object, const char* set_name, const x_event_data_t* data,
                                         void* user_data);
using object_release_callback_t = void (*)(D3DObject* object, void* context);
// EnumFrames' visitor; false stops the walk.
using object_frame_callback_t = bool (*)(D3DObject* object, D3DXFRAME* frame, D3DXMESHCONTAINER* container,
                                         void* context);

class D3DObject final : public skinning::skin_owner_t {
 public:
  // The initial values; joins the object list.
  D3DObject();
  ~D3DObject();
  D3DObject(const D3DObject&) = delete;
  D3DObject& operator=(const D3DObject&) = delete;

  void AddRef() override { ref_count.fetch_add(1); }
  void Release() override { DropReference(); }
  // Drops one reference; at 0 the object is destroyed. The new count.
  int32_t DropReference();

  // The destructor's body: everything released, the object leaves the list.
  void Clear();

  // Loads the .x file at `path` into this (empty) object; its textures get
  // `mip_levels` levels.
  HRESULT LoadObject(const char* path, uint32_t mip_levels = 1);
  // The same from bytes already read: `path` becomes the object's path (the
  // folder of its textures, its default name) and names the file in the
  // reader's messages. Nothing is logged here; LoadObject logs its failure.
  HRESULT LoadObjectFromMemory(const void* bytes, size_t size, const char* path, uint32_t mip_levels = 1);
  // A new object loaded from `path` with its events prepared; null and the
  // failure on error.
  static HRESULT Load(D3DObject** out, const char* path, uint32_t mip_levels = 1);
  // A copy sharing nothing mutable with this object; null on failure.
  D3DObject* Duplicate();
  // The first live object named `name` ignoring case; no reference added.
  static D3DObject* Find(const char* name);

  // Draws every mesh container of the hierarchy.
  HRESULT Render();
  // Visits the containers of `frame`, then its sibling subtree, then its
  // child subtree. False when the callback stopped the walk.
  bool EnumFrames(D3DXFRAME* frame, object_frame_callback_t callback, void* context);

  // Animation (x_animation.cpp).
  HRESULT Update(double elapsed);
  HRESULT SetAnimation(int32_t index, double fade);
  HRESULT SetAnimation(const char* name, double fade);
  HRESULT ResetAnimation();
  double GetAnimationPeriod(const char* name);
  // The index of the set of that name ignoring case; -1 when none.
  int32_t FindAnimation(const char* name) const;
  // The current track's position in seconds (past its period while it
  // loops); 0 without a controller.
  double GetTrackTime();
  // Moves the current track to `time` seconds.
  HRESULT SetTrackTime(double time);
  HRESULT AssignEvent();
  void HandleCallback(UINT track, void* callback_data);
  // An animation-event record met while loading.
  HRESULT ReadEventRecord(const void* data, size_t size);
  // A transform record met while loading: nine floats (scale, rotation in
  // degrees, translation).
  HRESULT ReadTransformRecord(const void* data, size_t size);

  // Skinning through the program's pool.
  static HRESULT QueueSkinning(D3DObject* object, D3DXMESHCONTAINER* container);
  static void RunUpdateWorkers();
  // The model code's update pass: skinning queued in between goes to the
  // workers; the end runs the barrier.
  static void BeginSkinningBatch();
  static void EndSkinningBatch();

  std::atomic<int32_t> ref_count{1};
  uint32_t flags = kObjectAdvanceAlways | kObjectFramesDirty;
  std::unique_ptr<char[]> name;
  std::unique_ptr<char[]> path;
  ID3DXAnimationController* controller = nullptr;
  double animation_time = 0.0;
  uint32_t current_track = 0;
  uint32_t animation_count = 0;
  std::unordered_map<std::string, int32_t> animation_names;  // lower-case name -> index
  int32_t track_active[2] = {0, 0};
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 scale{1, 1, 1};
  D3DXVECTOR3 rotation{0, 0, 0};
  std::unique_ptr<x_event_map_t> event_map;
  std::unique_ptr<D3DObjectHandler> callback_handler;
  object_event_callback_t event_callback = nullptr;
  void* event_user_data = nullptr;
  int32_t current_animation = -1;
  double current_period = 0.0;
  D3DObjectFrame* frame_root = nullptr;
  D3DXMATRIX base_matrix;
  D3DXMATRIX world_matrix;
  std::unique_ptr<object_block_t> user_block;
  object_release_callback_t release_callback = nullptr;
  void* release_context = nullptr;

 private:
  // Bone matrix pointers of every skinned container; E_FAIL for a bone
  // without a frame.
  HRESULT BindBones(D3DXFRAME* frame);
  HRESULT RenderFrame(D3DXFRAME* frame);
  void UpdateFrames(D3DXFRAME* frame, const D3DXMATRIX& parent);
  void BuildAnimationNames();
  HRESULT ChangeAnimation(int32_t index, double fade);
};

// Fades a whole object: D3DMesh::SetAlpha(*(int32_t*)context) on each
// container. Use as EnumFrames(root, SetMeshAlphaCallback, &alpha).
bool SetMeshAlphaCallback(D3DObject* object, D3DXFRAME* frame, D3DXMESHCONTAINER* container, void* context);
// Colours a whole object: D3DMesh::SetColor(*(uint32_t*)context) on each
// container.
bool SetMeshColorCallback(D3DObject* object, D3DXFRAME* frame, D3DXMESHCONTAINER* container, void* context);

// The frame named `name` ignoring case (an unnamed frame is ""), searched
// self, sibling subtree, child subtree; with `match_end`, also a frame whose
// name ends with `name`.
D3DXFRAME* FindFrame(D3DXFRAME* frame, const char* name, bool match_end);

// Teardown: stops the skinning workers, then forces out every object and
// every mesh.
void ReleaseAllObjects();

// The object lock and the object list.
critical_section_t& D3DObjectLock();
std::vector<D3DObject*>& D3DObjectList();

// Equality ignoring the case of single-byte letters (code page 932 aware).
bool EqualNamesIgnoringCase(const char* a, const char* b);
