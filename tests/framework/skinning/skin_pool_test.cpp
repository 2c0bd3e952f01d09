// The skinning pool: worker results against the calling thread, the batch and
// barrier, job replacement, and where the owners of jobs are released.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/skinning/cpu_skin.h"
#include "framework/skinning/skinning.h"
#include "platform/d3dx9/d3dx9mesh.h"
#include "plib/xorshift.h"

namespace skin_pool_test {

using namespace skinning;

// Position and normal take 12 bytes each and the texture coordinates 8, so a vertex is eight
// floats. The fill loop in skinned_t counts on the stride being a whole number of floats.
constexpr DWORD kStride = 32;  // position, normal, texture coordinates

// An object owning containers: records the thread that drops its last
// reference.
struct test_owner_t : skin_owner_t {
  // The first reference belongs to the test itself. A later count of 1 therefore means that the
  // pool has given back every reference it took.
  std::atomic<int> refs{1};
  // Release only raises this flag and deletes nothing, so a test can still read the object after
  // its last reference has gone.
  std::atomic<bool> destroyed{false};
  std::thread::id destroyed_on;
  void AddRef() override { ++refs; }
  void Release() override {
    // The result of the decrement is tested, not a second read of refs, so just one thread can see
    // zero. The thread id is stored before the atomic flag, so whoever reads destroyed as true
    // also sees a complete id.
    if (--refs == 0) {
      destroyed_on = std::this_thread::get_id();
      destroyed = true;
    }
  }
};

// The remainder picks one of 100000 even steps from lo up to just short of hi. For example, a
// remainder of 50000 between -5 and 5 gives 0.
float draw(plovik::Xorshift::xorshift_t<128>& r, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(r.next() % 100000) / 100000.0f;
}

// One skinned container: source vertices, a drawn copy, bones whose combined
// matrices are arbitrary rotations and translations, two bones per vertex.
struct skinned_t {
  // Equal arguments must give equal vertices, weights and matrices, because the tests skin one
  // object through the pool and its twin directly, then compare bytes. No expected numbers are
  // stored, so the drawing order may change as long as both twins use this constructor.
  skinned_t(uint32_t seed, DWORD vertices, DWORD bone_count, DWORD options = 0)
      : info(vertices, kStride), source(vertices, kStride), mesh(vertices, kStride, options) {
    plovik::Xorshift::xorshift_t<128> r;
    // The seed changes one word of the generator's starting state, which gives containers with
    // different seeds different data.
    r.x ^= seed;
    auto* v = reinterpret_cast<float*>(source.bytes().data());
    for (DWORD i = 0; i < vertices * kStride / 4; ++i) v[i] = draw(r, -5.0f, 5.0f);
    combined.resize(bone_count);
    std::vector<std::vector<cpu_skin_info_t::influence_t>> influences(bone_count);
    for (DWORD i = 0; i < vertices; ++i) {
      // The two weights of a vertex are w and 1 - w, so they add up to one and neither falls below
      // about 0.1.
      const float w = draw(r, 0.1f, 0.9f);
      influences[i % bone_count].push_back({i, w});
      // With 12 bones, vertex 1 goes to bones 1 and 10. The two indices differ by 6i + 3, which is
      // odd, so an even bone count keeps them apart. With 3 bones both influences land on the same
      // bone, still with a total weight of one.
      influences[(i * 7 + 3) % bone_count].push_back({i, 1.0f - w});
    }
    for (DWORD b = 0; b < bone_count; ++b) {
      D3DXMATRIX rotation, translation, offset;
      D3DXMatrixRotationYawPitchRoll(&rotation, draw(r, -3, 3), draw(r, -3, 3), draw(r, -3, 3));
      D3DXMatrixTranslation(&translation, draw(r, -9, 9), draw(r, -9, 9), draw(r, -9, 9));
      D3DXMatrixMultiply(&combined[b], &rotation, &translation);
      D3DXMatrixTranslation(&offset, draw(r, -1, 1), draw(r, -1, 1), draw(r, -1, 1));
      // Bones are added in index order, so bone b of the skin information pairs with combined[b]
      // and bone_pointers[b].
      info.AddBone(offset, std::move(influences[b]));
    }
    // Addresses are taken only now that combined has its final size, since growing the vector
    // afterwards would leave these pointers dangling.
    for (const D3DXMATRIX& m : combined) bone_pointers.push_back(&m);
    // The container points into this very object, so a skinned_t has to stay at one address for as
    // long as its container is in use.
    container = skin_container_t{&info, &source, &mesh, bone_pointers.data()};
  }

  cpu_skin_info_t info;
  memory_mesh_t source, mesh;
  std::vector<D3DXMATRIX> combined;
  std::vector<const D3DXMATRIX*> bone_pointers;
  skin_container_t container;
};

// Seeds depend only on the index (1, 978, 1955 and so on), so two calls with the same arguments
// give matching sets. The unique_ptr keeps each object in place while the vector grows, which the
// pointers inside its container need.
std::vector<std::unique_ptr<skinned_t>> make_set(int count, DWORD vertices = 300, DWORD bones = 12) {
  std::vector<std::unique_ptr<skinned_t>> set;
  for (int i = 0; i < count; ++i)
    set.push_back(std::make_unique<skinned_t>(static_cast<uint32_t>(i * 977 + 1), vertices, bones));
  return set;
}

// The rows fit one worker fewer than the cores, held between 2 and 8: 4 cores give 3, 9 give 8,
// and 64 still give 8. The row for 0 cores matters because subtracting one from an unsigned zero
// would wrap round to a huge number.
TEST(SkinningWorkerCount, FollowsThePhysicalCores) {
  const struct {
    uint32_t cores, workers;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {8, 7}, {9, 8}, {16, 8}, {64, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkinningWorkerCount(c.cores), c.workers) << c.cores << " cores";
    EXPECT_EQ(skin_pool_t(c.cores).planned_worker_count(), c.workers);
  }
}

TEST(SkinMesh, LocksSourceReadOnlyAndADynamicCopyWithDiscard) {
  // Only the dynamic vertex buffer bit asks for a discard; managed meshes
  // (as objects load them) and dynamic index buffers do not.
  const struct {
    DWORD options;
    DWORD lock;
  } cases[] = {{0, 0},
               {D3DXMESH_MANAGED, 0},
               {D3DXMESH_IB_DYNAMIC, 0},
               {D3DXMESH_VB_DYNAMIC, D3DLOCK_DISCARD},
               {D3DXMESH_DYNAMIC, D3DLOCK_DISCARD}};
  for (const auto& c : cases) {
    const DWORD options = c.options;
    skinned_t s(5, 10, 3, options);
    // A new buffer for each case lets the growth to 67 entries (3 bones and 64 spare) be seen
    // every time.
    matrix_buffer_t buffer;
    ASSERT_EQ(SkinMesh(s.container, buffer), S_OK);
    EXPECT_EQ(s.source.last_lock_flags(), D3DLOCK_READONLY);
    EXPECT_EQ(s.mesh.last_lock_flags(), c.lock) << std::hex << options;
    // A count of zero shows that each lock was paired with an unlock.
    EXPECT_EQ(s.source.locks(), 0);
    EXPECT_EQ(s.mesh.locks(), 0);
    // The buffer grows with room to spare, and only when too small.
    EXPECT_EQ(buffer.size(), 3u + 64u);
    // 80 is more than the 3 bones need and differs from 67, so a call that resized the buffer to
    // its own figure would be noticed.
    buffer.resize(80);
    ASSERT_EQ(SkinMesh(s.container, buffer), S_OK);
    EXPECT_EQ(buffer.size(), 80u);
  }
}

TEST(SkinMesh, BoneMatrixIsOffsetTimesCombined) {
  // One vertex at the origin fully bound to one bone: it lands where
  // offset × combined puts the origin.
  cpu_skin_info_t info(1, kStride);
  D3DXMATRIX offset, combined;
  D3DXMatrixTranslation(&offset, 1, 0, 0);
  D3DXMatrixRotationY(&combined, 1.5707964f);  // +x turns to -z
  info.AddBone(offset, {{0, 1.0f}});
  memory_mesh_t source(1, kStride), mesh(1, kStride);
  // All-zero bytes put the vertex at the origin, where a rotation alone has no effect.
  std::memset(source.bytes().data(), 0, kStride);
  const D3DXMATRIX* bones[] = {&combined};
  matrix_buffer_t buffer;
  ASSERT_EQ(SkinMesh(skin_container_t{&info, &source, &mesh, bones}, buffer), S_OK);
  float p[3];
  std::memcpy(p, mesh.bytes().data(), sizeof p);
  // The offset moves the origin to (1, 0, 0) and the rotation then turns that to (0, 0, -1).
  // Multiplied the other way round, the vertex would end at (1, 0, 0), so these two checks fix the
  // order.
  EXPECT_NEAR(p[0], 0.0f, 1e-6f);
  EXPECT_NEAR(p[2], -1.0f, 1e-6f);
}

TEST(SkinMesh, AMissingBoneFrameFailsWithoutTouchingTheCopy) {
  skinned_t s(9, 10, 3);
  // The gap is at the second of three bones, so a valid bone comes before it. Even then nothing
  // may be written to the copy and no lock may stay open.
  s.bone_pointers[1] = nullptr;
  const std::vector<uint8_t> before = s.mesh.bytes();
  matrix_buffer_t buffer;
  EXPECT_EQ(SkinMesh(s.container, buffer), E_FAIL);
  EXPECT_EQ(s.mesh.bytes(), before);
  EXPECT_EQ(s.mesh.locks(), 0);
}

class SkinPoolTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so a new pool, which begins without running workers.
  skin_pool_t pool{4};  // three workers
};

TEST_F(SkinPoolTest, OutsideABatchSkinsAtOnceAndStartsNoWorker) {
  skinned_t s(1, 50, 4);
  // Same seed and sizes as s, so direct skinning of this twin gives the expected bytes.
  skinned_t reference(1, 50, 4);
  matrix_buffer_t buffer;
  ASSERT_EQ(SkinMesh(reference.container, buffer), S_OK);
  test_owner_t owner;
  ASSERT_EQ(pool.Queue(&owner, &s.container), S_OK);
  EXPECT_EQ(s.mesh.bytes(), reference.mesh.bytes());
  EXPECT_EQ(pool.worker_count(), 0u);
  EXPECT_FALSE(pool.jobs_pending());
  EXPECT_EQ(owner.refs, 1);
}

TEST_F(SkinPoolTest, WorkersGiveTheCallingThreadResultToTheFloat) {
  auto on_workers = make_set(24);
  auto on_caller = make_set(24);
  // These are skinned before any batch opens, so they give the reference result with no worker
  // involved.
  for (auto& s : on_caller) ASSERT_EQ(pool.SkinOnCallingThread(s->container), S_OK);
  test_owner_t owner;
  // Repeating the batch shows that the same workers serve later frames: the count is still three
  // after the loop. The sources don't change, so each frame must reproduce the same bytes.
  for (int frame = 0; frame < 3; ++frame) {
    pool.BeginBatch();
    for (auto& s : on_workers) ASSERT_EQ(pool.Queue(&owner, &s->container), S_OK);
    // Nothing holds the workers back here, so they may already have finished. The check relies on
    // jobs counting as pending until the barrier has run, not just until they are skinned.
    EXPECT_TRUE(pool.jobs_pending());
    pool.EndBatch();
    EXPECT_FALSE(pool.jobs_pending());
    for (size_t i = 0; i < on_workers.size(); ++i)
      ASSERT_EQ(std::memcmp(on_workers[i]->mesh.bytes().data(), on_caller[i]->mesh.bytes().data(),
                            on_caller[i]->mesh.bytes().size()),
                0)
          << "container " << i << " frame " << frame;
  }
  EXPECT_EQ(pool.worker_count(), 3u);
  EXPECT_EQ(owner.refs, 1);  // every job's reference was dropped at the barrier
}

TEST(SkinPool, SmallMeshesAreSkinnedAtOnceInsideABatch) {
  skin_pool_t pool(4, 100);  // below 100 vertices: at once
  skinned_t small(3, 50, 4), large(4, 300, 4);
  skinned_t small_expected(3, 50, 4), large_expected(4, 300, 4);
  matrix_buffer_t buffer;
  ASSERT_EQ(SkinMesh(small_expected.container, buffer), S_OK);
  ASSERT_EQ(SkinMesh(large_expected.container, buffer), S_OK);
  test_owner_t owner;
  pool.BeginBatch();
  ASSERT_EQ(pool.Queue(&owner, &small.container), S_OK);
  // Compared before EndBatch, so the small mesh must have been finished inside Queue itself.
  EXPECT_EQ(small.mesh.bytes(), small_expected.mesh.bytes());
  EXPECT_FALSE(pool.jobs_pending());
  EXPECT_EQ(pool.worker_count(), 0u);
  EXPECT_EQ(owner.refs, 1);
  ASSERT_EQ(pool.Queue(&owner, &large.container), S_OK);
  EXPECT_TRUE(pool.jobs_pending());
  pool.EndBatch();
  EXPECT_EQ(large.mesh.bytes(), large_expected.mesh.bytes());
  EXPECT_EQ(owner.refs, 1);
}

TEST_F(SkinPoolTest, NestedBatchesWaitForTheOutermostEnd) {
  auto set = make_set(4);
  auto expected = make_set(4);
  for (auto& s : expected) ASSERT_EQ(pool.SkinOnCallingThread(s->container), S_OK);
  test_owner_t owner;
  pool.BeginBatch();
  pool.BeginBatch();
  for (auto& s : set) pool.Queue(&owner, &s->container);
  // The inner end only closes its own level. The barrier belongs to the end that matches the first
  // BeginBatch.
  pool.EndBatch();
  EXPECT_TRUE(pool.jobs_pending());
  pool.EndBatch();
  EXPECT_FALSE(pool.jobs_pending());
  for (size_t i = 0; i < set.size(); ++i) EXPECT_EQ(set[i]->mesh.bytes(), expected[i]->mesh.bytes());
}

TEST_F(SkinPoolTest, CallingThreadUseWaitsForPendingJobs) {
  auto set = make_set(6);
  auto expected = make_set(6);
  for (auto& s : expected) pool.SkinOnCallingThread(s->container);
  test_owner_t owner;
  pool.BeginBatch();
  for (auto& s : set) pool.Queue(&owner, &s->container);
  // A draw inside the batch: the barrier runs first, so every copy is done.
  skin_container_t unskinned{};
  // The empty container has no skin information, so there is nothing to skin and the call
  // succeeds, but it still has to run the barrier first.
  EXPECT_EQ(pool.SkinOnCallingThread(unskinned), S_OK);
  EXPECT_FALSE(pool.jobs_pending());
  for (size_t i = 0; i < set.size(); ++i) EXPECT_EQ(set[i]->mesh.bytes(), expected[i]->mesh.bytes());
  // No job is left, yet the call is needed to balance BeginBatch.
  pool.EndBatch();
}

TEST_F(SkinPoolTest, BarrierWithoutJobsReturnsWithWorkersIdle) {
  pool.RunUpdateWorkers();  // no workers yet
  auto set = make_set(2);
  test_owner_t owner;
  pool.BeginBatch();
  for (auto& s : set) pool.Queue(&owner, &s->container);
  pool.EndBatch();
  // Both calls find no job outstanding. A barrier that waited for a signal from a worker
  // regardless would hang here.
  pool.RunUpdateWorkers();
  pool.RunUpdateWorkers();
  EXPECT_FALSE(pool.jobs_pending());
  EXPECT_EQ(pool.worker_count(), 3u);
}

TEST_F(SkinPoolTest, AnObjectDroppedWhileQueuedIsReleasedOnTheMainThreadAtTheBarrier) {
  auto set = make_set(8, 2000, 20);
  std::vector<std::unique_ptr<test_owner_t>> owners;
  pool.BeginBatch();
  for (auto& s : set) {
    owners.push_back(std::make_unique<test_owner_t>());
    // Queue has to take its reference before the test drops its own. The count goes from 1 to 2
    // here, back to 1 at the Release below, and to 0 at the barrier.
    pool.Queue(owners.back().get(), &s->container);
    owners.back()->Release();  // the last outside reference
  }
  // Finished or not, every job still holds its object.
  for (auto& o : owners) EXPECT_FALSE(o->destroyed);
  pool.EndBatch();
  for (auto& o : owners) {
    EXPECT_TRUE(o->destroyed);
    EXPECT_EQ(o->destroyed_on, std::this_thread::get_id());
  }
}

TEST_F(SkinPoolTest, AfterStopTheNextJobInABatchStartsANewPool) {
  auto set = make_set(3);
  test_owner_t owner;
  pool.BeginBatch();
  for (auto& s : set) pool.Queue(&owner, &s->container);
  pool.EndBatch();
  pool.Stop();
  EXPECT_EQ(pool.worker_count(), 0u);
  EXPECT_FALSE(pool.jobs_pending());
  // Fresh containers, so matching bytes can only come from work done after the stop.
  auto again = make_set(3);
  auto expected = make_set(3);
  for (auto& s : expected) pool.SkinOnCallingThread(s->container);
  pool.BeginBatch();
  for (auto& s : again) pool.Queue(&owner, &s->container);
  // Read before EndBatch: queuing is what starts the workers, not the barrier.
  EXPECT_EQ(pool.worker_count(), 3u);
  pool.EndBatch();
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i]->mesh.bytes(), expected[i]->mesh.bytes());
  EXPECT_EQ(owner.refs, 1);
}

// A skin information that holds every worker entering it until opened, and
// counts its runs.
struct gated_skin_t : skin_info_t {
  std::mutex m;
  std::condition_variable cv;
  // Both entered and open are guarded by m. The run counter is atomic instead, because tests read
  // it without the lock.
  int entered = 0;
  bool open = false;
  std::atomic<int> runs{0};
  D3DXMATRIX identity;
  gated_skin_t() { D3DXMatrixIdentity(&identity); }
  // With no bones there are no matrices to look up, which is why the containers using this type
  // can carry a null bone array.
  DWORD GetNumBones() override { return 0; }
  const D3DXMATRIX* GetBoneOffsetMatrix(DWORD) override { return &identity; }
  HRESULT UpdateSkinnedMesh(const D3DXMATRIX*, const D3DXMATRIX*, const void*, void*) override {
    ++runs;
    std::unique_lock<std::mutex> lock(m);
    ++entered;
    // Workers waiting for open and the test waiting for entered share one condition variable.
    // Waking a single waiter could pick a worker that goes straight back to sleep and leave the
    // test waiting, so all are woken.
    cv.notify_all();
    // Waiting gives up the mutex, which lets a second worker enter while the first is held.
    cv.wait(lock, [this] { return open; });
    return S_OK;
  }
  void wait_entered(int n) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return entered >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m);
    // Set under the mutex, so a worker can't miss the change between testing the condition and
    // falling asleep. It stays set, so later runs pass straight through.
    open = true;
    cv.notify_all();
  }
};

struct counting_skin_t : skin_info_t {
  std::atomic<int> runs{0};
  DWORD GetNumBones() override { return 0; }
  const D3DXMATRIX* GetBoneOffsetMatrix(DWORD) override { return nullptr; }
  HRESULT UpdateSkinnedMesh(const D3DXMATRIX*, const D3DXMATRIX*, const void*, void*) override {
    ++runs;
    return S_OK;
  }
};

TEST(SkinPool, AContainerQueuedTwiceBeforeAWorkerTakesItIsSkinnedOnce) {
  // The pool's default size limit has to let one-vertex meshes go to the workers. Skinned at once
  // instead, the gate would block the calling thread, which is the one meant to open it.
  skin_pool_t pool(1);  // two workers
  memory_mesh_t source(1, kStride), mesh(1, kStride);
  gated_skin_t gate;
  // Two separate containers are needed to occupy two workers, as queuing one container twice would
  // merely replace its job. They can share the meshes because the gate writes no vertices.
  skin_container_t blocked[2] = {{&gate, &source, &mesh, nullptr}, {&gate, &source, &mesh, nullptr}};
  counting_skin_t counter;
  skin_container_t counted{&counter, &source, &mesh, nullptr};
  test_owner_t owner;
  pool.BeginBatch();
  pool.Queue(&owner, &blocked[0]);
  pool.Queue(&owner, &blocked[1]);
  // Without this wait a free worker could take the first counted job before the second replaced
  // it, and the container would be skinned twice.
  gate.wait_entered(2);  // both workers are busy
  pool.Queue(&owner, &counted);
  pool.Queue(&owner, &counted);
  // One reference is the test's, two belong to the blocked jobs and one to the counted job.
  // Without the replacement there would be five.
  EXPECT_EQ(owner.refs, 4);  // the replaced job's reference is gone
  // The gate must open before EndBatch, or the barrier would wait for ever on the two held
  // workers.
  gate.release();
  pool.EndBatch();
  EXPECT_EQ(counter.runs, 1);
  EXPECT_EQ(gate.runs, 2);
  EXPECT_EQ(owner.refs, 1);
}

TEST(SkinPool, AContainerIsBusyWhileQueuedOrBeingSkinned) {
  skin_pool_t pool(1);  // two workers
  memory_mesh_t source(1, kStride), mesh(1, kStride), source2(1, kStride), mesh2(1, kStride);
  memory_mesh_t source3(1, kStride), mesh3(1, kStride);
  gated_skin_t gate;
  skin_container_t blocked[2] = {{&gate, &source, &mesh, nullptr}, {&gate, &source2, &mesh2, nullptr}};
  counting_skin_t counter;
  skin_container_t waiting{&counter, &source3, &mesh3, nullptr};
  test_owner_t owner;
  EXPECT_FALSE(pool.busy(&waiting));
  pool.BeginBatch();
  pool.Queue(&owner, &blocked[0]);
  pool.Queue(&owner, &blocked[1]);
  gate.wait_entered(2);
  pool.Queue(&owner, &waiting);
  // This job has already left the queue for a worker, so looking through waiting jobs alone
  // wouldn't find it.
  EXPECT_TRUE(pool.busy(&blocked[0]));  // being skinned
  EXPECT_TRUE(pool.busy(&waiting));     // no worker free to take it
  gate.release();
  pool.EndBatch();
  EXPECT_FALSE(pool.busy(&blocked[0]));
  EXPECT_FALSE(pool.busy(&waiting));
  EXPECT_EQ(counter.runs, 1);
}

}  // namespace
