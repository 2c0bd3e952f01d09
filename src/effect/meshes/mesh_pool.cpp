/*
 * Keeps freed mesh buffers on one list per grid shape, all tied to a single device. Acquiring
 * checks the shape, empties the lists if the device has changed, then takes a freed record or
 * makes one with its indices already written. Recycling pushes a record back only while the pool's
 * device is still the current one.
 */
#include "effect/meshes/mesh_pool.h"

#include <unordered_map>
#include <vector>

#include "framework/graphics/d3d_application.h"

namespace {

// A busy screen keeps a few hundred meshes of one shape alive; beyond this a
// freed record is released rather than kept.
constexpr size_t kMaxPooledPerShape = 1024;

struct pool_t {
  IDirect3DDevice9* device = nullptr;
  std::unordered_map<uint64_t, std::vector<std::unique_ptr<MeshBuffers>>> free;
  // The sum of all list sizes, kept by hand: each push, pop and clear has to adjust it.
  size_t pooled = 0;
};

pool_t& pool() {
  static pool_t p;
  return p;
}

IDirect3DDevice9* pool_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Segments fill the high half and rows the low half, so two shapes never share a key: (32, 1)
// gives 0x2000000001.
uint64_t key_of(uint32_t segments, uint32_t rows) { return static_cast<uint64_t>(segments) << 32 | rows; }

// Records belong to the device they were made on: a new device empties the
// pool.
pool_t& pool_for_pool_device() {
  pool_t& p = pool();
  if (p.device != pool_device()) {
    // The release also nulls the device, so the new one must be stored after it.
    ReleaseMeshPool();
    p.device = pool_device();
  }
  return p;
}

std::unique_ptr<MeshBuffers> make_record(uint32_t segments, uint32_t rows) {
  auto record = std::make_unique<MeshBuffers>();
  const UINT vertices = (segments + 1) * (rows + 1);
  const UINT indices = 6 * segments * rows;
  // Returning null here destroys the half-made record along with any buffer it already has.
  if (!record->vertices.Create(vertices) || !record->indices.Create(indices)) return nullptr;
  void* data = nullptr;
  if (FAILED(record->indices.get()->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK)) || !data) return nullptr;
  WriteGridIndices(static_cast<uint16_t*>(data), segments, rows);
  record->indices.get()->Unlock();
  return record;
}

// Exists for its initialiser, which registers the release function during static initialisation.
const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kObjects, 0, nullptr, nullptr, ReleaseMeshPool});

}  // namespace

bool MeshShapeFits(uint32_t segments, uint32_t rows) {
  // A 255 × 255 grid just fits: 256 × 256 = 65536 vertices, with 65535 as the highest index.
  return segments >= 1 && rows >= 1 &&
         (static_cast<uint64_t>(segments) + 1) * (static_cast<uint64_t>(rows) + 1) <= 65536;
}

void WriteGridIndices(uint16_t* out, uint32_t segments, uint32_t rows) {
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t j = 0; j < segments; ++j) {
      const auto a = static_cast<uint16_t>(r * (segments + 1) + j);
      const auto b = static_cast<uint16_t>((r + 1) * (segments + 1) + j);
      // The two triangles share the edge from a + 1 to b and wind the same way. With 2 segments,
      // cell 0 has a = 0 and b = 3, giving 0, 1, 3 and 1, 4, 3.
      const uint16_t cell[6] = {
          a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1), b};
      for (uint16_t i : cell) *out++ = i;
    }
  }
}

std::unique_ptr<MeshBuffers> AcquireMeshBuffers(uint32_t segments, uint32_t rows) {
  if (!MeshShapeFits(segments, rows)) return nullptr;
  pool_t& p = pool_for_pool_device();
  auto it = p.free.find(key_of(segments, rows));
  // A shape's list stays in the map after its last record is taken, so it may be found empty.
  if (it != p.free.end() && !it->second.empty()) {
    std::unique_ptr<MeshBuffers> record = std::move(it->second.back());
    it->second.pop_back();
    --p.pooled;
    return record;
  }
  return make_record(segments, rows);
}

void RecycleMeshBuffers(std::unique_ptr<MeshBuffers> buffers, uint32_t segments, uint32_t rows) {
  if (!buffers || !MeshShapeFits(segments, rows)) return;
  pool_t& p = pool();
  // A record outliving its device is released with it, never pooled.
  if (p.device != pool_device() || !pool_device()) return;
  std::vector<std::unique_ptr<MeshBuffers>>& list = p.free[key_of(segments, rows)];
  // Returning without the move destroys the record, as the parameter owns it.
  if (list.size() >= kMaxPooledPerShape) return;
  list.push_back(std::move(buffers));
  ++p.pooled;
}

void ReleaseMeshPool() {
  pool_t& p = pool();
  p.free.clear();
  p.pooled = 0;
  p.device = nullptr;
}

size_t PooledMeshBuffers() { return pool().pooled; }
