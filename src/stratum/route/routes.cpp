/*
 * Turns the discovered passages and the rooms' door lists into sorted flat arrays that the queries
 * search by bisection. The constructor gathers edges in a nested map, flattens it into nodes_,
 * first_ and edges_, then inverts the passages' cell lists into cells_, cell_first_ and
 * passage_index_. Edge lookup reads the first three arrays; both stretch queries share one helper
 * that reads the other three. The stretches returned are views into passages_, so they must not
 * outlive it.
 */
#include "stratum/route/routes.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace plovik::stratum {

namespace {

using graph_map_t = std::map<grid_no, std::map<grid_no, route_edge_t>>;

// An edge across a room replaces a shorter or equal passage between the same
// two doors, and any longer edge.
void put_room_edge(graph_map_t& graph, grid_no a, grid_no b, route_edge_t edge) {
  auto [it, inserted] = graph[a].try_emplace(b, edge);
  if (!inserted && (edge.weight < it->second.weight || it->second.passage != route_edge_t::kAcrossRoom))
    it->second = edge;
}

}  // namespace

routes_t::routes_t(const cell_grid_t& grid, const std::vector<std::vector<grid_no>>& doors, size_t budget)
    : passages_(discover_passages(grid, doors, budget)) {
  // Ordered maps matter here: walking them later yields each door's edges ascending by neighbour
  // cell.
  graph_map_t graph;
  // Passages between two rooms, both ways; of several between the same two
  // doors the first of the shortest is followed.
  for (size_t i = 0; i < passages_.size(); ++i) {
    const passage_t& p = passages_[i];
    // A passage with an end outside the rooms adds no edge, but it stays in passages_ and is
    // indexed by cell below, so stretch queries still find it.
    if (p.from_room == -1 || p.to_room == -1) continue;
    const route_edge_t edge{static_cast<int32_t>(p.cells.size()), static_cast<int32_t>(i)};
    for (const auto& [a, b] : {std::pair(p.from_cell, p.to_cell), std::pair(p.to_cell, p.from_cell)}) {
      auto [it, inserted] = graph[a].try_emplace(b, edge);
      if (!inserted && edge.weight < it->second.weight) it->second = edge;
    }
  }
  // Across each room between every two of its doors.
  const auto manhattan = [&grid](grid_no a, grid_no b) {
    // A cell number is y * width + x: at width 10, cells 23 and 47 are |3 - 7| + |2 - 4| = 6
    // apart.
    return std::abs(a % grid.width - b % grid.width) + std::abs(a / grid.width - b / grid.width);
  };
  for (const std::vector<grid_no>& room : doors)
    for (grid_no a : room)
      for (grid_no b : room)
        if (a != b) put_room_edge(graph, a, b, route_edge_t{manhattan(a, b), route_edge_t::kAcrossRoom});

  for (const auto& [cell, edges] : graph) {
    nodes_.push_back(cell);
    for (const auto& entry : edges) nodes_.push_back(entry.first);
  }
  std::sort(nodes_.begin(), nodes_.end());
  nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
  // One entry more than there are nodes, so first_[i + 1] also ends the last node's range.
  first_.assign(nodes_.size() + 1, 0);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    first_[i] = static_cast<uint32_t>(edges_.size());
    const auto it = graph.find(nodes_[i]);
    if (it == graph.end()) continue;
    for (const auto& [to, edge] : it->second)
      edges_.push_back(edge_t{*node_of(to), edge.weight, edge.passage});
  }
  first_[nodes_.size()] = static_cast<uint32_t>(edges_.size());

  std::vector<std::pair<grid_no, uint32_t>> holders;
  for (size_t i = 0; i < passages_.size(); ++i) {
    const std::vector<grid_no>& cells = passages_[i].sorted_cells;
    // A cell may repeat in the sorted list; skipping equal neighbours lists the passage once for
    // it.
    for (size_t k = 0; k < cells.size(); ++k)
      if (k == 0 || cells[k] != cells[k - 1]) holders.emplace_back(cells[k], static_cast<uint32_t>(i));
  }
  // Sorting by cell, then passage index, keeps each cell's passages in passage order. Passages 0
  // {4, 5} and 1 {5, 6} give cells_ 4, 5, 6, cell_first_ 0, 1, 3, 4 and passage_index_ 0, 0, 1, 1.
  std::sort(holders.begin(), holders.end());
  for (const auto& [cell, passage] : holders) {
    if (cells_.empty() || cells_.back() != cell) {
      cells_.push_back(cell);
      cell_first_.push_back(static_cast<uint32_t>(passage_index_.size()));
    }
    passage_index_.push_back(passage);
  }
  cell_first_.push_back(static_cast<uint32_t>(passage_index_.size()));
}

std::optional<uint32_t> routes_t::node_of(grid_no cell) const {
  const auto it = std::lower_bound(nodes_.begin(), nodes_.end(), cell);
  if (it == nodes_.end() || *it != cell) return std::nullopt;
  return static_cast<uint32_t>(it - nodes_.begin());
}

std::optional<route_edge_t> routes_t::edge(grid_no a, grid_no b) const {
  const std::optional<uint32_t> from = node_of(a), to = node_of(b);
  if (!from || !to) return std::nullopt;
  for (uint32_t e = first_[*from]; e < first_[*from + 1]; ++e)
    if (edges_[e].to == *to) return route_edge_t{edges_[e].weight, edges_[e].passage};
  return std::nullopt;
}

std::span<const uint32_t> routes_t::passages_of(grid_no cell) const {
  const auto it = std::lower_bound(cells_.begin(), cells_.end(), cell);
  if (it == cells_.end() || *it != cell) return {};
  const auto k = static_cast<size_t>(it - cells_.begin());
  return std::span<const uint32_t>(passage_index_)
      .subspan(cell_first_[k], cell_first_[k + 1] - cell_first_[k]);
}

passage_span_t routes_t::stretch_between(const cell_grid_t& grid, grid_no a, grid_no b,
                                         std::span<const grid_no> blocked, ptrdiff_t far_trim) const {
  if (a == b || grid.room_of(a) != -1 || grid.room_of(b) != -1) return {};
  for (uint32_t index : passages_of(a)) {
    const passage_t& p = passages_[index];
    if (!p.contains(b)) continue;
    const auto ia = std::find(p.cells.begin(), p.cells.end(), a) - p.cells.begin();
    const auto ib = std::find(p.cells.begin(), p.cells.end(), b) - p.cells.begin();
    const auto lo = std::min(ia, ib), hi = std::max(ia, ib);
    // The trim comes off the later end in passage order, whether that is a or b. With lo 2, hi 6
    // and a trim of 1, two cells remain, at 3 and 4.
    const ptrdiff_t count = hi - lo - 1 - far_trim;
    // Nothing lies between, so nothing can be blocked: this counts as found and later passages are
    // not tried.
    if (count <= 0) return passage_span_t{false, {}, true};
    // From the cell after the near end on, `count` cells.
    const std::span<const grid_no> stretch(p.cells.data() + lo + 1, static_cast<size_t>(count));
    // Only cells within the stretch are tested; a blocked end or trimmed cell does not rule the
    // passage out. The bisection needs `blocked` ascending.
    const bool closed = std::any_of(stretch.begin(), stretch.end(), [&](grid_no cell) {
      return std::binary_search(blocked.begin(), blocked.end(), cell);
    });
    // The cells stay in passage order even when b comes first; `reversed` tells the caller to read
    // them backwards.
    if (!closed) return passage_span_t{ib < ia, stretch, true};
  }
  return {};
}

passage_span_t routes_t::passage_between(const cell_grid_t& grid, grid_no a, grid_no b,
                                         std::span<const grid_no> blocked) const {
  // The cell before the far end is left out too.
  return stretch_between(grid, a, b, blocked, 1);
}

passage_span_t routes_t::corridor_stretch(const cell_grid_t& grid, grid_no a, grid_no b,
                                          std::span<const grid_no> blocked) const {
  return stretch_between(grid, a, b, blocked, 0);
}

}  // namespace plovik::stratum
