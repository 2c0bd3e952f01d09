/*
 * Converts vertices between declarations, groups vertices that lie together, and finds which faces
 * share an edge. PointReps gives each vertex a representative; AdjacencyFromIndices looks indices
 * up in such a list, so faces can meet across duplicated vertices. It enters the directed edges of
 * every face in a flat_key_map_t before asking it for neighbours. ConvertVertices stands apart and
 * pairs up two layouts through find_element.
 */
#include "platform/d3dx9/mesh_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>

#include "platform/d3d9/vertex_layout.h"

namespace platform::d3dx9 {

const D3DVERTEXELEMENT9* find_element(const D3DVERTEXELEMENT9* declaration, BYTE usage, BYTE index) {
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && declaration[i].Stream != 0xFF; ++i)
    if (declaration[i].Usage == usage && declaration[i].UsageIndex == index) return &declaration[i];
  return nullptr;
}

void ConvertVertices(const D3DVERTEXELEMENT9* source_decl, UINT source_stride, const void* source,
                     const D3DVERTEXELEMENT9* dest_decl, UINT dest_stride, void* dest, DWORD count) {
  struct copy_t {
    UINT from;
    UINT to;
    UINT size;
  };
  std::vector<copy_t> copies;
  std::vector<UINT> whites;
  std::memset(dest, 0, size_t{dest_stride} * count);
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && dest_decl[i].Stream != 0xFF; ++i) {
    const D3DVERTEXELEMENT9& d = dest_decl[i];
    if (d.Stream != 0) continue;
    const D3DVERTEXELEMENT9* s = find_element(source_decl, d.Usage, d.UsageIndex);
    // find_element does not look at the stream, so the stream is tested here. Float vectors of
    // unlike width share the narrower one's bytes: FLOAT3 (2) to FLOAT2 (1) copies 4 * (1 + 1) =
    // 8.
    if (s && s->Stream == 0 && s->Type == d.Type) {
      copies.push_back({s->Offset, d.Offset, platform::d3d9::decl_type_size(d.Type)});
    } else if (s && s->Stream == 0 && s->Type >= D3DDECLTYPE_FLOAT1 && s->Type <= D3DDECLTYPE_FLOAT4 &&
               d.Type >= D3DDECLTYPE_FLOAT1 && d.Type <= D3DDECLTYPE_FLOAT4) {
      // Float vectors of another width: the common components.
      copies.push_back({s->Offset, d.Offset, 4u * (std::min(s->Type, d.Type) + 1u)});
    } else if (d.Type == D3DDECLTYPE_D3DCOLOR && d.Usage == D3DDECLUSAGE_COLOR) {
      // Reached also when the source has this colour in another type, so such a colour turns white
      // instead of being converted.
      whites.push_back(d.Offset);
    }
  }
  const auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(dest);
  const uint32_t white = 0xFFFFFFFFu;
  for (DWORD v = 0; v < count; ++v) {
    const uint8_t* s = in + size_t{v} * source_stride;
    uint8_t* d = out + size_t{v} * dest_stride;
    for (const copy_t& c : copies) std::memcpy(d + c.to, s + c.from, c.size);
    for (UINT offset : whites) std::memcpy(d + offset, &white, 4);
  }
}

std::vector<uint32_t> PointReps(const std::vector<D3DXVECTOR3>& positions, float epsilon) {
  const uint32_t n = static_cast<uint32_t>(positions.size());
  std::vector<uint32_t> reps(n);
  std::iota(reps.begin(), reps.end(), 0u);
  if (epsilon <= 0.0f) {
    // Exact matches: equal positions sort next to each other.
    std::vector<uint32_t> order(reps);
    auto key = [&](uint32_t v) { return std::tie(positions[v].x, positions[v].y, positions[v].z, v); };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    for (uint32_t i = 1; i < n; ++i) {
      const D3DXVECTOR3& p = positions[order[i]];
      const D3DXVECTOR3& q = positions[order[i - 1]];
      if (p.x == q.x && p.y == q.y && p.z == q.z) reps[order[i]] = reps[order[i - 1]];
    }
    return reps;
  }
  // Sorted by x, only a window of nearby x values is compared.
  std::vector<uint32_t> order(reps);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return positions[a].x < positions[b].x || (positions[a].x == positions[b].x && a < b);
  });
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t a = order[i];
    for (uint32_t j = i + 1; j < n; ++j) {
      const uint32_t b = order[j];
      if (positions[b].x - positions[a].x > epsilon) break;
      if (std::fabs(positions[a].y - positions[b].y) <= epsilon &&
          std::fabs(positions[a].z - positions[b].z) <= epsilon) {
        // Representatives only go down, so none exceeds its own vertex and the ascending pass
        // below finds it already settled. Chains may span more than epsilon: with epsilon 1, x of
        // 0, 0.9 and 1.8 for vertices 0, 1 and 2 all end at 0.
        const uint32_t low = std::min(reps[a], reps[b]);
        reps[a] = std::min(reps[a], low);
        reps[b] = std::min(reps[b], low);
      }
    }
  }
  // Chains resolve to their lowest member.
  for (uint32_t v = 0; v < n; ++v) reps[v] = reps[reps[v]];
  return reps;
}

flat_key_map_t::flat_key_map_t(size_t max_keys) {
  // With at most `max_keys` keys, half the slots or more stay empty and a probe meets a free one.
  // For 100 keys the loop ends at 256 slots and 8 bits, giving mask 255 and shift 56, which keeps
  // the hash's top 8 bits.
  size_t capacity = 16;
  int bits = 4;
  while (capacity < max_keys * 2) {
    capacity *= 2;
    ++bits;
  }
  slots_.assign(capacity, slot_t{0, 0xFFFFFFFFu});
  mask_ = capacity - 1;
  shift_ = 64 - bits;
}

uint32_t flat_key_map_t::emplace(uint64_t key, uint32_t value, bool* added) {
  // Walks on from the hashed slot, wrapping at the end. Storing 0xFFFFFFFF would leave the slot
  // looking empty, and with every slot taken by other keys the walk would not end: keep to
  // `max_keys`.
  for (size_t i = index(key);; i = (i + 1) & mask_) {
    slot_t& slot = slots_[i];
    if (slot.value == 0xFFFFFFFFu) {
      slot = {key, value};
      if (added) *added = true;
      return value;
    }
    if (slot.key == key) {
      if (added) *added = false;
      return slot.value;
    }
  }
}

uint32_t flat_key_map_t::find(uint64_t key) const {
  for (size_t i = index(key);; i = (i + 1) & mask_) {
    const slot_t& slot = slots_[i];
    if (slot.value == 0xFFFFFFFFu || slot.key == key) return slot.value;
  }
}

void AdjacencyFromIndices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& reps,
                          DWORD* adjacency) {
  const size_t faces = indices.size() / 3;
  // Each directed edge keeps the first face that has it.
  flat_key_map_t edges(indices.size());
  // Vertices past the end of `reps` stand for themselves, so an empty list compares plain indices.
  auto rep = [&](uint32_t v) { return v < reps.size() ? reps[v] : v; };
  auto key = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t a = rep(indices[f * 3 + k]), b = rep(indices[f * 3 + (k + 1) % 3]);
      edges.emplace(key(a, b), static_cast<uint32_t>(f));
    }
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t a = rep(indices[f * 3 + k]), b = rep(indices[f * 3 + (k + 1) % 3]);
      // Neighbours wound alike run along a shared edge in opposite directions. With faces (0,1,2)
      // and (2,1,3), edge 1 of face 0 asks for 2 to 1 and finds face 1, so adjacency[1] = 1.
      const uint32_t found = edges.find(key(b, a));
      adjacency[f * 3 + k] = a == b || found == f ? 0xFFFFFFFFu : found;
    }
}

}  // namespace platform::d3dx9
