/*
 * Vertex and index data are rearranged here in plain memory: vertices move from one declaration's
 * layout to another, and triangle corners are matched up by position. The functions hold no shared
 * state. PointReps turns positions into a table of representatives, and AdjacencyFromIndices takes
 * such a table to decide which edges coincide. FirstOfSamePair and AdjacencyFromIndices both
 * bucket their items with the same counting sort, then scan small buckets and sort large ones, so
 * one crowded bucket does not make the work quadratic.
 */
#include "platform/d3dx9/backend/mesh_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>

#include "platform/d3d9/vertex_layout.h"

namespace platform::d3dx9 {

const D3DVERTEXELEMENT9* find_element(const D3DVERTEXELEMENT9* declaration, BYTE usage, BYTE index) {
  // The stream number 0xFF marks the end of a declaration; the size limit stops the walk if that
  // marker is absent. The result points into the caller's array and lives no longer than it.
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && declaration[i].Stream != 0xFF; ++i)
    if (declaration[i].Usage == usage && declaration[i].UsageIndex == index) return &declaration[i];
  return nullptr;
}

// The declarations are compared once to build a list of byte copies, which is then replayed for
// each vertex. Source and destination must not overlap, because the destination is cleared before
// the source is read.
void ConvertVertices(const D3DVERTEXELEMENT9* source_decl, UINT source_stride, const void* source,
                     const D3DVERTEXELEMENT9* dest_decl, UINT dest_stride, void* dest, DWORD count) {
  struct copy_t {
    UINT from;
    UINT to;
    UINT size;
  };
  std::vector<copy_t> copies;
  std::vector<UINT> whites;
  // Elements without a source, and the extra components of widened vectors, get their zeros from
  // here.
  std::memset(dest, 0, size_t{dest_stride} * count);
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && dest_decl[i].Stream != 0xFF; ++i) {
    const D3DVERTEXELEMENT9& d = dest_decl[i];
    // One buffer is converted, so elements of other streams are left out on both sides.
    if (d.Stream != 0) continue;
    const D3DVERTEXELEMENT9* s = find_element(source_decl, d.Usage, d.UsageIndex);
    if (s && s->Stream == 0 && s->Type == d.Type) {
      copies.push_back({s->Offset, d.Offset, platform::d3d9::decl_type_size(d.Type)});
    } else if (s && s->Stream == 0 && s->Type >= D3DDECLTYPE_FLOAT1 && s->Type <= D3DDECLTYPE_FLOAT4 &&
               d.Type >= D3DDECLTYPE_FLOAT1 && d.Type <= D3DDECLTYPE_FLOAT4) {
      // Float vectors of another width: the common components.
      copies.push_back({s->Offset, d.Offset, 4u * (std::min(s->Type, d.Type) + 1u)});
    } else if (d.Type == D3DDECLTYPE_D3DCOLOR && d.Usage == D3DDECLUSAGE_COLOR) {
      // A missing colour becomes opaque white, since a zero would turn lit or modulated vertices
      // black and transparent.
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

// Each result is an index into `positions`, and a vertex without a near neighbour represents
// itself.
std::vector<uint32_t> PointReps(const std::vector<D3DXVECTOR3>& positions, float epsilon) {
  const uint32_t n = static_cast<uint32_t>(positions.size());
  std::vector<uint32_t> reps(n);
  std::iota(reps.begin(), reps.end(), 0u);
  if (epsilon <= 0.0f) {
    // Exact matches: equal positions sort next to each other.
    std::vector<uint32_t> order(reps);
    // The tuples refer to the comparison's own arguments, which outlive them.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const D3DXVECTOR3& p = positions[a];
      const D3DXVECTOR3& q = positions[b];
      // The index breaks ties, so the lowest index leads each run of equal positions and is handed
      // down the run. If vertices 4, 7 and 9 coincide, 7 takes 4 from its predecessor and 9 then
      // takes 4 from 7.
      return std::tie(p.x, p.y, p.z, a) < std::tie(q.x, q.y, q.z, b);
    });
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
      // Later entries have an even larger x, so none of them can be within reach of `a` either.
      if (positions[b].x - positions[a].x > epsilon) break;
      if (std::fabs(positions[a].y - positions[b].y) <= epsilon &&
          std::fabs(positions[a].z - positions[b].z) <= epsilon) {
        // Entries start as their own index and are only ever lowered, so reps[v] <= v holds. The
        // final pass depends on this: going upwards, it finds reps[reps[v]] already settled. For
        // {0, 0, 1}, vertex 2 follows 1 to 0.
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

namespace {

// Groups larger than this are sorted rather than scanned.
constexpr uint32_t kScanLimit = 32;

// Offsets of each group's items in a counting sort (groups + 1 entries).
std::vector<uint32_t> group_starts(const std::vector<uint32_t>& group_of, uint32_t groups) {
  // Counts are stored two places up so that filling can advance start[g + 1] in place. For groups
  // {0, 1, 0} the sums are {0, 0, 2, 3}; after filling they are {0, 2, 3, 3}, and group g then
  // spans start[g] to start[g + 1].
  std::vector<uint32_t> start(size_t{groups} + 2, 0);
  for (uint32_t g : group_of) ++start[g + 2];
  for (size_t g = 2; g < start.size(); ++g) start[g] += start[g - 1];
  return start;  // start[g + 1] is where group g's items go while filling
}

}  // namespace

// `key` needs an entry for each entry of `group`, and group numbers must be below `groups`, as
// they index the start table unchecked.
std::vector<uint32_t> FirstOfSamePair(const std::vector<uint32_t>& group, const std::vector<uint32_t>& key,
                                      uint32_t groups) {
  const uint32_t count = static_cast<uint32_t>(group.size());
  struct item_t {
    uint32_t key, index;
  };
  std::vector<uint32_t> start = group_starts(group, groups);
  std::vector<item_t> items(count);
  // Walking the items upwards keeps each group in index order, which the scan below relies on.
  for (uint32_t i = 0; i < count; ++i) items[start[group[i] + 1]++] = {key[i], i};
  std::vector<uint32_t> first(count);
  for (uint32_t g = 0; g < groups; ++g) {
    item_t* begin = items.data() + start[g];
    item_t* end = items.data() + start[g + 1];
    if (end - begin <= static_cast<ptrdiff_t>(kScanLimit)) {
      // Items are in index order: the first equal key before each is its first.
      for (item_t* it = begin; it != end; ++it) {
        // This search needs no end test, because it stops at the item itself at the latest.
        const item_t* same = begin;
        while (same->key != it->key) ++same;
        first[it->index] = same->index;
      }
    } else {
      // After sorting, equal keys are neighbours with the lowest index in front, so each item can
      // copy the answer of the one before it.
      std::sort(begin, end, [](const item_t& x, const item_t& y) {
        return x.key < y.key || (x.key == y.key && x.index < y.index);
      });
      for (item_t* it = begin; it != end; ++it)
        first[it->index] = it != begin && it[-1].key == it->key ? first[it[-1].index] : it->index;
    }
  }
  return first;
}

// `adjacency` must have room for three entries per whole face; leftover indices at the end are
// ignored. With faces (0,1,2) and (2,1,3), edge 1 to 2 of face 0 meets edge 2 to 1 of face 1, so
// adjacency[1] is 1 and adjacency[3] is 0.
void AdjacencyFromIndices(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& reps,
                          DWORD* adjacency) {
  const size_t faces = indices.size() / 3;
  const size_t edge_count = faces * 3;
  // Directed edges between point representatives, grouped by their first
  // point (points past `reps` share one last group), in face order within
  // a group.
  const uint32_t groups = static_cast<uint32_t>(reps.size()) + 1;
  auto rep = [&](uint32_t v) { return v < reps.size() ? reps[v] : v; };
  // With four representatives there are five groups, and points 4 and up all land in group 4. That
  // group mixes start points, so lookups compare `from` as well.
  auto group = [&](uint32_t point) { return std::min(point, groups - 1); };
  struct edge_t {
    uint32_t from, to, face;
    bool operator<(const edge_t& o) const {
      return from != o.from ? from < o.from : to != o.to ? to < o.to : face < o.face;
    }
  };
  auto edge_at = [&](size_t e) {
    // Edge k of a face runs from corner k to the next corner, and the modulo closes the triangle
    // from corner 2 back to 0.
    const size_t f = e / 3, k = e % 3;
    return edge_t{rep(indices[e]), rep(indices[f * 3 + (k + 1) % 3]), static_cast<uint32_t>(f)};
  };
  std::vector<uint32_t> group_of(edge_count);
  for (size_t e = 0; e < edge_count; ++e) group_of[e] = group(rep(indices[e]));
  std::vector<uint32_t> start = group_starts(group_of, groups);
  std::vector<edge_t> sorted(edge_count);
  for (size_t e = 0; e < edge_count; ++e) sorted[start[group_of[e] + 1]++] = edge_at(e);
  for (uint32_t g = 0; g < groups; ++g)
    if (start[g + 1] - start[g] > kScanLimit)
      std::sort(sorted.begin() + start[g], sorted.begin() + start[g + 1]);
  // Each edge meets the first face (lowest number) holding it reversed.
  for (size_t e = 0; e < edge_count; ++e) {
    const edge_t edge = edge_at(e);
    const uint32_t g = group(edge.to);
    const edge_t* begin = sorted.data() + start[g];
    const edge_t* end = sorted.data() + start[g + 1];
    const edge_t* hit = end;
    if (end - begin <= static_cast<ptrdiff_t>(kScanLimit)) {
      for (const edge_t* it = begin; it != end; ++it)
        if (it->from == edge.to && it->to == edge.from) {
          hit = it;
          break;
        }
    } else {
      // Face 0 sorts before any other face with the same end points, so the bound lands on the
      // lowest face holding the reversed edge, the same one the scan would find.
      hit = std::lower_bound(begin, end, edge_t{edge.to, edge.from, 0});
      if (hit != end && (hit->from != edge.to || hit->to != edge.from)) hit = end;
    }
    // An edge whose ends share a representative has no length, and a face that meets itself is no
    // neighbour; both count as open edges.
    const bool none = hit == end || hit->face == edge.face || edge.from == edge.to;
    adjacency[e] = none ? 0xFFFFFFFFu : hit->face;
  }
}

}  // namespace platform::d3dx9
