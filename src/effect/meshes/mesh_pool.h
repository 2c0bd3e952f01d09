// Mesh buffers pooled by grid shape: a mesh that goes away gives its record
// back to the free list of its (segments, rows), and the next mesh of that
// shape takes it, so spells that spawn hundreds of rings a frame stop making
// device buffers once the lists are warm. The index list depends only on the
// shape, so it is written once, when a record is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "effect/meshes/mesh_buffers.h"

// Whether a grid of rows × segments fits the 16-bit indices: both at least 1
// and (segments + 1)(rows + 1) at most 65536.
bool MeshShapeFits(uint32_t segments, uint32_t rows);

// A record with (segments + 1)(rows + 1) vertices and 6 × segments × rows
// indices in grid order: the shape's last freed record, else a new one.
// Null when the shape does not fit or a buffer cannot be made or locked.
std::unique_ptr<MeshBuffers> AcquireMeshBuffers(uint32_t segments, uint32_t rows);
// Puts a record back on its shape's free list (a full list, or a record made
// on another device than the current one, is released instead).
void RecycleMeshBuffers(std::unique_ptr<MeshBuffers> buffers, uint32_t segments, uint32_t rows);
// Releases every pooled record (device teardown).
void ReleaseMeshPool();
// Records waiting on the free lists.
size_t PooledMeshBuffers();

// For vertex a = r(segments + 1) + j and b = a + segments + 1 of each cell:
// (a, a + 1, b), (a + 1, b + 1, b).
void WriteGridIndices(uint16_t* out, uint32_t segments, uint32_t rows);
