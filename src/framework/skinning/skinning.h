// Software skinning of skinned mesh containers, on the calling thread or, while
// the model code's update pass holds a batch open, on a pool of worker threads
// (one job per container) that a barrier waits for. Workers only read the
// source meshes, skin information and bone matrices and write the drawn
// copies; every object reference the pool holds is dropped on the main thread
// (at the barrier, when a job is replaced, or at shutdown), so no object is
// ever destroyed by a worker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/d3dx9/d3dx9math.h"

namespace skinning {

// What skinning needs of D3DX's skin information, named as D3DX names it.
class skin_info_t {
 public:
  virtual ~skin_info_t() = default;
  virtual DWORD GetNumBones() = 0;
  // The skinned vertices; unknown (all bits set) unless an owner says.
  virtual DWORD GetNumVertices() { return ~DWORD{0}; }
  virtual const D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) = 0;
  virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bones, const D3DXMATRIX* inverse_transposes,
                                    const void* source, void* destination) = 0;
};

// What skinning needs of a mesh: its options and its vertex buffer.
class skin_mesh_t {
 public:
  virtual ~skin_mesh_t() = default;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
};

// The option bit of a mesh whose vertex buffer is dynamic (locked with
// D3DLOCK_DISCARD when it is rewritten): D3DXMESH_VB_DYNAMIC.
constexpr DWORD kMeshDynamicVertexBuffer = 0x080;

// The parts of a mesh container that skinning reads and writes.
struct skin_container_t {
  skin_info_t* skin_info = nullptr;          // null: not skinned
  skin_mesh_t* source = nullptr;             // bind pose, read only
  skin_mesh_t* mesh = nullptr;               // the copy that is drawn
  const D3DXMATRIX* const* bones = nullptr;  // each bone frame's combined matrix
};

// The object that owns a container; the pool holds one reference per queued
// job so the object outlives the job.
class skin_owner_t {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;

 protected:
  ~skin_owner_t() = default;
};

// A growable buffer of bone matrices.
using matrix_buffer_t = std::vector<D3DXMATRIX>;

// The skinning step: offset × combined per bone into `buffer`, then the skin
// information transforms the source vertices into the drawn copy.
HRESULT SkinMesh(const skin_container_t& container, matrix_buffer_t& buffer);

// max(2, min(cores - 1, 8)), an unknown count (0) taken as 1.
uint32_t SkinningWorkerCount(uint32_t physical_cores);

// The program's pool skins a mesh of fewer vertices than this at once on the
// thread that queues it, even inside a batch: waking a worker for it costs
// more than the skinning.
constexpr DWORD kInlineSkinVertices = 1024;

class skin_pool_t {
 public:
  // `physical_cores` decides the worker count; the program's pool reads it
  // from the system information record. Inside a batch, meshes of fewer than
  // `inline_vertices` vertices with no job pending are skinned at once.
  explicit skin_pool_t(uint32_t physical_cores, DWORD inline_vertices = 0);
  ~skin_pool_t();
  skin_pool_t(const skin_pool_t&) = delete;
  skin_pool_t& operator=(const skin_pool_t&) = delete;

  // Outside a batch skins at once on the calling thread; inside one queues a
  // job for a container with skin information (replacing a queued job of the
  // same container), starting the workers when there are none and waking an
  // idle one when the workers awake are too few for the jobs.
  HRESULT Queue(skin_owner_t* owner, const skin_container_t* container);
  // Waits for pending jobs first; 0 for a container without skin information.
  HRESULT SkinOnCallingThread(const skin_container_t& container);
  // The barrier: wakes idle workers while jobs are left, skins jobs on the
  // calling thread too, waits until every worker is idle, then drops the
  // references of the finished jobs (main thread).
  void RunUpdateWorkers();
  // Runs the barrier when jobs are pending, else takes and releases the
  // worker lock once: before any main-thread use of mesh vertices.
  void Settle();
  // Stops and joins every worker; a later job starts a fresh pool.
  void Stop();

  // The model code's update pass: Begin before updating its models, End
  // afterwards; End runs the barrier when the depth is back at 0 with jobs
  // pending.
  void BeginBatch() { ++batch_depth_; }
  void EndBatch();
  int32_t batch_depth() const { return batch_depth_; }

  bool jobs_pending() const;
  // Whether `container` waits for a worker or is being skinned now.
  bool busy(const skin_container_t* container) const;
  size_t worker_count() const;
  uint32_t planned_worker_count() const { return planned_; }
  // The size below which a mesh is skinned at once (main thread).
  DWORD inline_vertices() const { return inline_vertices_; }
  void set_inline_vertices(DWORD vertices) { inline_vertices_ = vertices; }

 private:
  struct state_t;
  std::unique_ptr<state_t> state_;
  int32_t batch_depth_ = 0;  // main thread only
  uint32_t planned_;
  DWORD inline_vertices_;
};

// The program's pool, its worker count from the system information record.
skin_pool_t& SkinningPool();

// The program's entry points over SkinningPool().
HRESULT QueueSkinning(skin_owner_t* owner, const skin_container_t* container);
HRESULT SkinMeshOnCallingThread(const skin_container_t& container);
void RunUpdateWorkers();
void StopSkinningWorkers();

}  // namespace skinning
