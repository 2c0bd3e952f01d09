#include "framework/skinning/skinning.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

#include "platform/base/threads.h"
#include "platform/d3d9/d3d9types.h"
#include "plib/critical_section.h"
#include "plib/system_information.h"

namespace skinning {

namespace {

// A worker that runs out of jobs stays awake this long for the next one the
// update pass queues, so a batch wakes each worker about once rather than
// once per job. The barrier and shutdown cut it short.
constexpr auto kLinger = std::chrono::microseconds(200);

// One reference of a job's owner. Dropped only by main-thread code.
class owner_ref_t {
 public:
  owner_ref_t() = default;
  explicit owner_ref_t(skin_owner_t* owner) : owner_(owner) {
    if (owner_) owner_->AddRef();
  }
  owner_ref_t(owner_ref_t&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
  owner_ref_t& operator=(owner_ref_t&& other) noexcept {
    std::swap(owner_, other.owner_);
    return *this;
  }
  ~owner_ref_t() {
    if (owner_) owner_->Release();
  }
  owner_ref_t(const owner_ref_t&) = delete;
  owner_ref_t& operator=(const owner_ref_t&) = delete;

 private:
  skin_owner_t* owner_ = nullptr;
};

}  // namespace

struct skin_pool_t::state_t {
  struct worker_arg_t {
    state_t* state;
    size_t index;
  };
  struct job_t {
    const skin_container_t* container;
    owner_ref_t owner;
  };

  critical_section_t lock;
  // Flat lists whose room is kept from batch to batch, so a steady frame
  // allocates nothing. The jobs are few; their order does not matter.
  std::vector<job_t> jobs;
  std::vector<const skin_container_t*> in_progress;
  // References of skinned jobs, handed back to the main thread's barrier.
  std::vector<owner_ref_t> finished;
  // The barrier's hand-over of `finished`, emptied outside the lock.
  std::vector<owner_ref_t> releasing;
  std::vector<HANDLE> threads, wake, idle;
  // The idle events' states (both change only under the lock): waking reads
  // these instead of testing each event.
  std::vector<uint8_t> idle_flags;
  std::vector<std::unique_ptr<worker_arg_t>> args;
  uint32_t last_woken = 0;
  // Workers awake and not skinning: they look at the jobs again before they
  // sleep, so a job queued while one looks needs no wake.
  uint32_t looking = 0;
  bool shutdown = false;
  std::atomic<bool> pending{false};
  // jobs.size(), read by lingering workers without the lock.
  std::atomic<size_t> queued{0};
  // Queued and in-progress jobs: at 0 no container is busy, which the update
  // pass asks of every skinned object without taking the lock.
  std::atomic<size_t> outstanding{0};
  // Set while the barrier or shutdown waits: lingering workers go idle.
  std::atomic<bool> settling{false};

  critical_section_t calling_lock;
  matrix_buffer_t calling_buffer;

  static DWORD worker_main(LPVOID parameter);
  void worker_loop(size_t i);
  void start(uint32_t count);
  void wake_one();
  void wake_worker(size_t i);
  void set_idle(size_t i, bool state);
  void linger() const;
  // Under the lock: moves out the first job whose container no one is
  // skinning and marks the container in progress; false when there is none.
  bool take(const skin_container_t** container, owner_ref_t* owner);
  // Under the lock: the container is done; its reference waits for the barrier.
  void finish(const skin_container_t* container, owner_ref_t&& owner);
};

HRESULT SkinMesh(const skin_container_t& container, matrix_buffer_t& buffer) {
  skin_info_t* info = container.skin_info;
  if (!info || !container.source || !container.mesh) return E_FAIL;
  const DWORD n = info->GetNumBones();
  if (n > 0 && !container.bones) return E_FAIL;
  if (buffer.size() < n) buffer.resize(static_cast<size_t>(n) + 64);
  for (DWORD i = 0; i < n; ++i) {
    const D3DXMATRIX* offset = info->GetBoneOffsetMatrix(i);
    const D3DXMATRIX* combined = container.bones[i];
    if (!offset || !combined) return E_FAIL;
    D3DXMatrixMultiply(&buffer[i], offset, combined);
  }
  void* source = nullptr;
  HRESULT hr = container.source->LockVertexBuffer(D3DLOCK_READONLY, &source);
  if (FAILED(hr)) return hr;
  void* destination = nullptr;
  const DWORD flags = (container.mesh->GetOptions() & kMeshDynamicVertexBuffer) ? D3DLOCK_DISCARD : 0;
  hr = container.mesh->LockVertexBuffer(flags, &destination);
  if (SUCCEEDED(hr)) {
    hr = info->UpdateSkinnedMesh(buffer.data(), nullptr, source, destination);
    const HRESULT unlock = container.mesh->UnlockVertexBuffer();
    if (SUCCEEDED(hr)) hr = unlock;
  }
  const HRESULT unlock = container.source->UnlockVertexBuffer();
  return SUCCEEDED(hr) ? unlock : hr;
}

uint32_t SkinningWorkerCount(uint32_t physical_cores) {
  const uint32_t cores = physical_cores == 0 ? 1 : physical_cores;
  return std::max<uint32_t>(2, std::min<uint32_t>(cores - 1, 8));
}

DWORD skin_pool_t::state_t::worker_main(LPVOID parameter) {
  auto* arg = static_cast<worker_arg_t*>(parameter);
  arg->state->worker_loop(arg->index);
  return 0;
}

bool skin_pool_t::state_t::take(const skin_container_t** container, owner_ref_t* owner) {
  for (size_t k = 0; k < jobs.size(); ++k) {
    if (std::find(in_progress.begin(), in_progress.end(), jobs[k].container) != in_progress.end()) continue;
    *container = jobs[k].container;
    *owner = std::move(jobs[k].owner);
    if (k + 1 != jobs.size()) jobs[k] = std::move(jobs.back());
    jobs.pop_back();
    queued = jobs.size();
    in_progress.push_back(*container);
    return true;
  }
  return false;
}

void skin_pool_t::state_t::finish(const skin_container_t* container, owner_ref_t&& owner) {
  in_progress.erase(std::find(in_progress.begin(), in_progress.end(), container));
  finished.push_back(std::move(owner));
  // Release: a reader seeing the drop also sees the skinned vertices.
  outstanding.fetch_sub(1, std::memory_order_release);
}

void skin_pool_t::state_t::set_idle(size_t i, bool state) {
  // Under the lock.
  idle_flags[i] = state;
  if (state)
    SetEvent(idle[i]);
  else
    ResetEvent(idle[i]);
}

void skin_pool_t::state_t::linger() const {
  const auto until = std::chrono::steady_clock::now() + kLinger;
  while (queued.load(std::memory_order_relaxed) == 0 && !settling.load(std::memory_order_relaxed) &&
         std::chrono::steady_clock::now() < until)
    Sleep(0);
}

void skin_pool_t::state_t::worker_loop(size_t i) {
  matrix_buffer_t buffer;
  for (;;) {
    lock.lock();
    set_idle(i, false);
    while (!jobs.empty()) {
      const skin_container_t* container = nullptr;
      owner_ref_t owner;
      const bool taken = take(&container, &owner);
      if (taken) --looking;
      lock.unlock();
      if (taken) {
        SkinMesh(*container, buffer);
        critical_section_t::scoped_t guard(lock);
        finish(container, std::move(owner));
        ++looking;
      } else {
        // Every queued container is being skinned by another thread.
        Sleep(16);
      }
      lock.lock();
    }
    const bool leaving = shutdown;
    lock.unlock();
    if (leaving) break;
    linger();
    lock.lock();
    if (!jobs.empty() || shutdown || WaitForSingleObject(wake[i], 0) == WAIT_OBJECT_0) {
      lock.unlock();
      continue;
    }
    --looking;
    set_idle(i, true);
    lock.unlock();
    WaitForSingleObject(wake[i], INFINITE);
  }
  critical_section_t::scoped_t guard(lock);
  --looking;
  set_idle(i, true);
}

void skin_pool_t::state_t::start(uint32_t count) {
  // Under the lock.
  idle.resize(count, nullptr);
  wake.resize(count, nullptr);
  idle_flags.assign(count, 0);
  looking = count;  // wake events start signalled
  for (uint32_t i = 0; i < count; ++i) {
    if (!idle[i]) idle[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(idle[i]);
    if (wake[i]) CloseHandle(wake[i]);
    wake[i] = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    args.push_back(std::make_unique<worker_arg_t>(worker_arg_t{this, i}));
    threads.push_back(CreateThread(nullptr, 0, &state_t::worker_main, args.back().get(), 0, nullptr));
  }
}

void skin_pool_t::state_t::wake_worker(size_t i) {
  // Under the lock; `i` is idle.
  set_idle(i, false);
  SetEvent(wake[i]);
  ++looking;
}

void skin_pool_t::state_t::wake_one() {
  // Under the lock.
  const size_t count = idle_flags.size();
  for (size_t k = 1; k <= count; ++k) {
    const size_t i = (last_woken + k) % count;
    if (idle_flags[i]) {
      wake_worker(i);
      last_woken = static_cast<uint32_t>(i);
      return;
    }
  }
}

skin_pool_t::skin_pool_t(uint32_t physical_cores, DWORD inline_vertices)
    : state_(std::make_unique<state_t>()),
      planned_(SkinningWorkerCount(physical_cores)),
      inline_vertices_(inline_vertices) {}

skin_pool_t::~skin_pool_t() { Stop(); }

HRESULT skin_pool_t::Queue(skin_owner_t* owner, const skin_container_t* container) {
  if (!container) return E_FAIL;
  if (batch_depth_ <= 0) return SkinOnCallingThread(*container);
  if (!container->skin_info) return S_OK;
  // A small mesh is skinned here, as a worker would (its result is not
  // reported); one with a job still pending is queued behind that job.
  if (container->skin_info->GetNumVertices() < inline_vertices_ && !busy(container)) {
    critical_section_t::scoped_t guard(state_->calling_lock);
    SkinMesh(*container, state_->calling_buffer);
    return S_OK;
  }
  owner_ref_t replaced;  // dropped after the lock is released
  {
    critical_section_t::scoped_t guard(state_->lock);
    auto& jobs = state_->jobs;
    auto queued = std::find_if(jobs.begin(), jobs.end(),
                               [&](const state_t::job_t& j) { return j.container == container; });
    if (queued != jobs.end()) {
      replaced = std::move(queued->owner);
      queued->owner = owner_ref_t(owner);
    } else {
      jobs.push_back({container, owner_ref_t(owner)});
      state_->queued = jobs.size();
      ++state_->outstanding;
    }
    state_->shutdown = false;
    state_->pending = true;
    if (state_->threads.empty()) state_->start(planned_);
    // Workers still looking take the job without a wake.
    if (jobs.size() > state_->looking) state_->wake_one();
  }
  return S_OK;
}

HRESULT skin_pool_t::SkinOnCallingThread(const skin_container_t& container) {
  Settle();
  if (!container.skin_info) return S_OK;
  critical_section_t::scoped_t guard(state_->calling_lock);
  return SkinMesh(container, state_->calling_buffer);
}

void skin_pool_t::RunUpdateWorkers() {
  state_t& s = *state_;
  std::array<HANDLE, MAXIMUM_WAIT_OBJECTS> idle;
  DWORD workers = 0;
  s.settling = true;
  {
    critical_section_t::scoped_t guard(s.lock);
    // Idle workers are woken only for work left; a busy one looks at the
    // jobs again before it goes idle.
    for (size_t i = 0; i < s.idle.size(); ++i) {
      if (!s.jobs.empty() && s.idle_flags[i]) s.wake_worker(i);
      if (workers < idle.size()) idle[workers++] = s.idle[i];
    }
    // This thread would only wait: it takes jobs too.
    const skin_container_t* container = nullptr;
    owner_ref_t owner;
    while (s.take(&container, &owner)) {
      s.lock.unlock();
      {
        critical_section_t::scoped_t calling(s.calling_lock);
        SkinMesh(*container, s.calling_buffer);
      }
      s.lock.lock();
      s.finish(container, std::move(owner));
    }
  }
  if (workers > 0) WaitForMultipleObjects(workers, idle.data(), TRUE, INFINITE);
  {
    critical_section_t::scoped_t guard(s.lock);
    s.releasing.swap(s.finished);
  }
  s.settling = false;
  s.pending = false;
  // The references go here, on the calling (main) thread; the room stays.
  s.releasing.clear();
}

void skin_pool_t::Settle() {
  if (state_->pending) {
    RunUpdateWorkers();
    return;
  }
  // Orders this thread after every worker write already made.
  critical_section_t::scoped_t guard(state_->lock);
}

void skin_pool_t::EndBatch() {
  if (--batch_depth_ == 0) Settle();
}

void skin_pool_t::Stop() {
  std::vector<HANDLE> idle, threads;
  {
    critical_section_t::scoped_t guard(state_->lock);
    state_->shutdown = true;
    state_->settling = true;
    for (size_t i = 0; i < state_->idle.size(); ++i)
      if (state_->idle_flags[i]) state_->wake_worker(i);
    idle = state_->idle;
    threads = state_->threads;
  }
  if (!idle.empty()) WaitForMultipleObjects(static_cast<DWORD>(idle.size()), idle.data(), TRUE, INFINITE);
  for (HANDLE thread : threads) WaitForSingleObject(thread, INFINITE);
  std::vector<owner_ref_t> finished;
  {
    critical_section_t::scoped_t guard(state_->lock);
    for (HANDLE thread : state_->threads) CloseHandle(thread);
    state_->threads.clear();
    state_->args.clear();
    for (HANDLE event : state_->wake) CloseHandle(event);
    state_->wake.clear();
    for (HANDLE event : state_->idle) CloseHandle(event);
    state_->idle.clear();
    state_->idle_flags.clear();
    finished.swap(state_->finished);
    state_->settling = false;
  }
  state_->pending = false;
}

bool skin_pool_t::jobs_pending() const { return state_->pending; }

bool skin_pool_t::busy(const skin_container_t* container) const {
  if (!state_->pending || state_->outstanding.load(std::memory_order_acquire) == 0) return false;
  critical_section_t::scoped_t guard(state_->lock);
  const auto& jobs = state_->jobs;
  const auto& in_progress = state_->in_progress;
  return std::any_of(jobs.begin(), jobs.end(),
                     [&](const state_t::job_t& j) { return j.container == container; }) ||
         std::find(in_progress.begin(), in_progress.end(), container) != in_progress.end();
}

size_t skin_pool_t::worker_count() const {
  critical_section_t::scoped_t guard(state_->lock);
  return state_->threads.size();
}

skin_pool_t& SkinningPool() {
  static skin_pool_t pool(CollectSystemInformation().physical_cores, kInlineSkinVertices);
  return pool;
}

HRESULT QueueSkinning(skin_owner_t* owner, const skin_container_t* container) {
  return SkinningPool().Queue(owner, container);
}

HRESULT SkinMeshOnCallingThread(const skin_container_t& container) {
  return SkinningPool().SkinOnCallingThread(container);
}

void RunUpdateWorkers() { SkinningPool().RunUpdateWorkers(); }

void StopSkinningWorkers() { SkinningPool().Stop(); }

}  // namespace skinning
