// D3DX frame hierarchies loaded from .x files, animation sets (keyframed and
// compressed) and the animation controller that blends them into frame
// matrices, with keyed track events and callback keys.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9core.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "platform/d3dx9/d3dx9xof.h"

struct D3DXMESHDATA {
  D3DXMESHDATATYPE Type;
  ID3DXMesh* pMesh;
};

struct D3DXMESHCONTAINER {
  char* Name;
  D3DXMESHDATA MeshData;
  D3DXMATERIAL* pMaterials;
  D3DXEFFECTINSTANCE* pEffects;
  DWORD NumMaterials;
  DWORD* pAdjacency;
  ID3DXSkinInfo* pSkinInfo;
  D3DXMESHCONTAINER* pNextMeshContainer;
};
using LPD3DXMESHCONTAINER = D3DXMESHCONTAINER*;

struct D3DXFRAME {
  char* Name;
  D3DXMATRIX TransformationMatrix;
  D3DXMESHCONTAINER* pMeshContainer;
  D3DXFRAME* pFrameSibling;
  D3DXFRAME* pFrameFirstChild;
};
using LPD3DXFRAME = D3DXFRAME*;

// The program's allocator of frames and mesh containers. The mesh and skin
// information handed to CreateMeshContainer belong to the loader: keep a
// reference to hold them.
struct ID3DXAllocateHierarchy {
  virtual HRESULT CreateFrame(const char* name, D3DXFRAME** frame) = 0;
  virtual HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* mesh_data,
                                      const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* effects,
                                      DWORD material_count, const DWORD* adjacency, ID3DXSkinInfo* skin_info,
                                      D3DXMESHCONTAINER** container) = 0;
  virtual HRESULT DestroyFrame(D3DXFRAME* frame) = 0;
  virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) = 0;

 protected:
  ~ID3DXAllocateHierarchy() = default;
};
using LPD3DXALLOCATEHIERARCHY = ID3DXAllocateHierarchy*;

// Data objects of templates the loader does not know, handed to the program.
struct ID3DXLoadUserData {
  virtual HRESULT LoadTopLevelData(ID3DXFileData* data) = 0;
  virtual HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* data) = 0;
  virtual HRESULT LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) = 0;

 protected:
  ~ID3DXLoadUserData() = default;
};
using LPD3DXLOADUSERDATA = ID3DXLoadUserData*;

struct ID3DXAnimationController;

// Reads the file's frames, meshes (with materials, normals, texture
// coordinates, vertex colours and skins) and animation sets. The controller
// has every named frame's matrix registered and the first set on track 0; it
// is null when the file has no animation.
HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* data, DWORD size, DWORD options,
                                           IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
                                           ID3DXLoadUserData* user_data, D3DXFRAME** root,
                                           ID3DXAnimationController** controller);
HRESULT D3DXLoadMeshHierarchyFromXA(const char* path, DWORD options, IDirect3DDevice9* device,
                                    ID3DXAllocateHierarchy* allocator, ID3DXLoadUserData* user_data,
                                    D3DXFRAME** root, ID3DXAnimationController** controller);

// Frame helpers.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* allocator);
// Depth first (children before siblings); names compare exactly.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, const char* name);
HRESULT D3DXFrameAppendChild(D3DXFRAME* parent, const D3DXFRAME* child);
UINT D3DXFrameNumNamedMatrices(const D3DXFRAME* root);
HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* root, ID3DXAnimationController* controller);

// Animation sets.
enum D3DXPLAYBACK_TYPE : DWORD {
  D3DXPLAY_LOOP = 0,
  D3DXPLAY_ONCE = 1,
  D3DXPLAY_PINGPONG = 2,
};

struct D3DXKEY_VECTOR3 {
  float Time;
  D3DXVECTOR3 Value;
};

struct D3DXKEY_QUATERNION {
  float Time;
  D3DXQUATERNION Value;
};

struct D3DXKEY_CALLBACK {
  float Time;
  void* pCallbackData;
};

constexpr DWORD D3DXCOMPRESS_DEFAULT = 0;
constexpr DWORD D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION = 0x01;
constexpr DWORD D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION = 0x02;

struct ID3DXAnimationSet : IUnknown {
  virtual const char* GetName() = 0;
  // Seconds.
  virtual double GetPeriod() = 0;
  virtual double GetPeriodicPosition(double position) = 0;
  virtual UINT GetNumAnimations() = 0;
  virtual HRESULT GetAnimationNameByIndex(UINT index, const char** name) = 0;
  virtual HRESULT GetAnimationIndexByName(const char* name, UINT* index) = 0;
  // The pose at a periodic position (seconds).
  virtual HRESULT GetSRT(double periodic_position, UINT animation, D3DXVECTOR3* scale,
                         D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
  // The first callback key from `position` (seconds, not wrapped) onwards, or
  // backwards with D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION. D3DERR_NOTFOUND
  // when there is none.
  virtual HRESULT GetCallback(double position, DWORD flags, double* callback_position,
                              void** callback_data) = 0;
};
using LPD3DXANIMATIONSET = ID3DXAnimationSet*;

struct ID3DXKeyframedAnimationSet : ID3DXAnimationSet {
  virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
  virtual double GetSourceTicksPerSecond() = 0;
  virtual UINT GetNumScaleKeys(UINT animation) = 0;
  virtual HRESULT GetScaleKeys(UINT animation, D3DXKEY_VECTOR3* keys) = 0;
  virtual UINT GetNumRotationKeys(UINT animation) = 0;
  virtual HRESULT GetRotationKeys(UINT animation, D3DXKEY_QUATERNION* keys) = 0;
  virtual UINT GetNumTranslationKeys(UINT animation) = 0;
  virtual HRESULT GetTranslationKeys(UINT animation, D3DXKEY_VECTOR3* keys) = 0;
  virtual UINT GetNumCallbackKeys() = 0;
  virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;
  // Key times are in source ticks.
  virtual HRESULT RegisterAnimationSRTKeys(const char* name, UINT scale_keys, UINT rotation_keys,
                                           UINT translation_keys, const D3DXKEY_VECTOR3* scales,
                                           const D3DXKEY_QUATERNION* rotations,
                                           const D3DXKEY_VECTOR3* translations, DWORD* index) = 0;
  // The keys packed for D3DXCreateCompressedAnimationSet (lossless here; the
  // lossiness and hierarchy arguments are accepted and ignored).
  virtual HRESULT Compress(DWORD flags, float lossiness, D3DXFRAME* hierarchy, ID3DXBuffer** compressed) = 0;
};

struct ID3DXCompressedAnimationSet : ID3DXAnimationSet {
  virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
  virtual double GetSourceTicksPerSecond() = 0;
  virtual HRESULT GetCompressedData(ID3DXBuffer** compressed) = 0;
  virtual UINT GetNumCallbackKeys() = 0;
  virtual HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) = 0;
};

// Callback key times are in source ticks.
HRESULT D3DXCreateKeyframedAnimationSet(const char* name, double ticks_per_second, D3DXPLAYBACK_TYPE playback,
                                        UINT animations, UINT callback_count,
                                        const D3DXKEY_CALLBACK* callbacks, ID3DXKeyframedAnimationSet** set);
HRESULT D3DXCreateCompressedAnimationSet(const char* name, double ticks_per_second,
                                         D3DXPLAYBACK_TYPE playback, ID3DXBuffer* compressed,
                                         UINT callback_count, const D3DXKEY_CALLBACK* callbacks,
                                         ID3DXCompressedAnimationSet** set);

// The controller.
enum D3DXPRIORITY_TYPE : DWORD {
  D3DXPRIORITY_LOW = 0,
  D3DXPRIORITY_HIGH = 1,
};

enum D3DXEVENT_TYPE : DWORD {
  D3DXEVENT_TRACKSPEED = 0,
  D3DXEVENT_TRACKWEIGHT = 1,
  D3DXEVENT_TRACKPOSITION = 2,
  D3DXEVENT_TRACKENABLE = 3,
  D3DXEVENT_PRIORITYBLEND = 4,
};

enum D3DXTRANSITION_TYPE : DWORD {
  D3DXTRANSITION_LINEAR = 0,
  D3DXTRANSITION_EASEINEASEOUT = 1,
};

struct D3DXTRACK_DESC {
  D3DXPRIORITY_TYPE Priority;
  float Weight;
  float Speed;
  double Position;
  BOOL Enable;
};

struct D3DXEVENT_DESC {
  D3DXEVENT_TYPE Type;
  UINT Track;
  double StartTime;
  double Duration;
  D3DXTRANSITION_TYPE Transition;
  union {
    BOOL Enable;
    float Speed;
    float Weight;
    double Position;
  };
};

// 0 is never a valid handle: a key call that answers 0 keyed nothing.
using D3DXEVENTHANDLE = DWORD;

struct ID3DXAnimationCallbackHandler {
  virtual HRESULT HandleCallback(UINT track, void* callback_data) = 0;

 protected:
  ~ID3DXAnimationCallbackHandler() = default;
};
using LPD3DXANIMATIONCALLBACKHANDLER = ID3DXAnimationCallbackHandler*;

struct ID3DXAnimationController : IUnknown {
  virtual UINT GetMaxNumAnimationOutputs() = 0;
  virtual UINT GetMaxNumAnimationSets() = 0;
  virtual UINT GetMaxNumTracks() = 0;
  virtual UINT GetMaxNumEvents() = 0;
  virtual HRESULT RegisterAnimationOutput(const char* name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                          D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
  virtual HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) = 0;
  // The sets after it move down one place, except that a set registered
  // right after an unregistration takes the freed place.
  virtual HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) = 0;
  virtual UINT GetNumAnimationSets() = 0;
  virtual HRESULT GetAnimationSet(UINT index, ID3DXAnimationSet** set) = 0;
  virtual HRESULT GetAnimationSetByName(const char* name, ID3DXAnimationSet** set) = 0;
  // Moves global time and every enabled track on, applies keyed events, calls
  // `handler` for every callback key passed (track by track, in time order)
  // and writes the blended pose into the registered outputs.
  virtual HRESULT AdvanceTime(double seconds, ID3DXAnimationCallbackHandler* handler) = 0;
  virtual HRESULT ResetTime() = 0;
  virtual double GetTime() = 0;
  virtual HRESULT SetTrackAnimationSet(UINT track, ID3DXAnimationSet* set) = 0;
  virtual HRESULT GetTrackAnimationSet(UINT track, ID3DXAnimationSet** set) = 0;
  virtual HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) = 0;
  virtual HRESULT SetTrackSpeed(UINT track, float speed) = 0;
  virtual HRESULT SetTrackWeight(UINT track, float weight) = 0;
  virtual HRESULT SetTrackPosition(UINT track, double position) = 0;
  virtual HRESULT SetTrackEnable(UINT track, BOOL enable) = 0;
  virtual HRESULT SetTrackDesc(UINT track, const D3DXTRACK_DESC* desc) = 0;
  virtual HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) = 0;
  virtual HRESULT SetPriorityBlend(float blend) = 0;
  virtual float GetPriorityBlend() = 0;
  virtual D3DXEVENTHANDLE KeyTrackSpeed(UINT track, float speed, double start, double duration,
                                        D3DXTRANSITION_TYPE transition) = 0;
  virtual D3DXEVENTHANDLE KeyTrackWeight(UINT track, float weight, double start, double duration,
                                         D3DXTRANSITION_TYPE transition) = 0;
  virtual D3DXEVENTHANDLE KeyTrackPosition(UINT track, double position, double start) = 0;
  virtual D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL enable, double start) = 0;
  virtual D3DXEVENTHANDLE KeyPriorityBlend(float blend, double start, double duration,
                                           D3DXTRANSITION_TYPE transition) = 0;
  virtual HRESULT UnkeyEvent(D3DXEVENTHANDLE event) = 0;
  virtual HRESULT UnkeyAllTrackEvents(UINT track) = 0;
  virtual HRESULT UnkeyAllPriorityBlends() = 0;
  virtual D3DXEVENTHANDLE GetCurrentTrackEvent(UINT track, D3DXEVENT_TYPE type) = 0;
  virtual HRESULT ValidateEvent(D3DXEVENTHANDLE event) = 0;
  virtual HRESULT GetEventDesc(D3DXEVENTHANDLE event, D3DXEVENT_DESC* desc) = 0;
  // Same sets, tracks and time; no outputs and no events.
  virtual HRESULT CloneAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                           ID3DXAnimationController** copy) = 0;
};
using LPD3DXANIMATIONCONTROLLER = ID3DXAnimationController*;

HRESULT D3DXCreateAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                      ID3DXAnimationController** controller);
