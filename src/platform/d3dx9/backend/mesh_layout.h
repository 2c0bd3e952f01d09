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

// For items that each name a group (below `groups`) and a key: the first
// item (lowest index) with the same group and key, for every item. Used to
// merge corners that share a vertex and a normal. Linear in the items for
// the small groups meshes have, n log n at worst.
std::vector<uint32_t> FirstOfSamePair(const std::vector<uint32_t>& group, const std::vector<uint32_t>& key,
                                      uint32_t groups);

// Three entries per face: the face sharing that edge (in the opposite or
// same direction) between the same point representatives, else 0xFFFFFFFF.
void AdjacencyFromIndices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& reps,
                          DWORD* adjacency);

}  // namespace platform::d3dx9
