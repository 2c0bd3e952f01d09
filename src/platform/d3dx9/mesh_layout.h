// Helpers shared by the meshes, the skin information and the .x mesh
// loader: elements of a vertex declaration, vertex conversion between
// layouts, and edge adjacency.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace platform::d3dx9 {

// The first element of `declaration` with this usage and index, or null.
const D3DVERTEXELEMENT9* find_element(const D3DVERTEXELEMENT9* declaration, BYTE usage, BYTE index);

// Copies every element of the destination layout that the source has with
// the same usage, index and type; others become zero (colours white).
void ConvertVertices(const D3DVERTEXELEMENT9* source_decl, UINT source_stride, const void* source,
                     const D3DVERTEXELEMENT9* dest_decl, UINT dest_stride, void* dest, DWORD count);

// For each vertex, the first vertex within `epsilon` of it on every axis.
std::vector<uint32_t> PointReps(const std::vector<D3DXVECTOR3>& positions, float epsilon);

// A hash table from 64-bit keys to 32-bit values in one flat block, for the
// mesh builders' edge and vertex maps: keys are only added, at most the
// number given at construction, so it never grows or allocates per key.
class flat_key_map_t {
 public:
  explicit flat_key_map_t(size_t max_keys);
  // The value under `key`; when absent, `value` is stored and returned, and
  // `added` set.
  uint32_t emplace(uint64_t key, uint32_t value, bool* added = nullptr);
  // The value under `key`, or 0xFFFFFFFF.
  uint32_t find(uint64_t key) const;

 private:
  struct slot_t {
    uint64_t key;
    uint32_t value;  // 0xFFFFFFFF: empty
  };
  size_t index(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  std::vector<slot_t> slots_;
  size_t mask_;
  int shift_;
};

// Three entries per face: the face sharing that edge (in the opposite or
// same direction) between the same point representatives, else 0xFFFFFFFF.
void AdjacencyFromIndices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& reps,
                          DWORD* adjacency);

}  // namespace platform::d3dx9
