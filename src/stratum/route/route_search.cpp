// The route query. It works on the graph as if on a copy: the nodes the
// query adds (its two cells) and the nodes they touch get edge lists of their
// own for the one call, and the call's graph (without the edges of blocked
// passages) is laid out in arrays of its own, so the shared graph never
// changes.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "stratum/route/routes.h"

namespace plovik::stratum {

class routes_t::search_t {
 public:
  search_t(const routes_t& routes, const cell_grid_t& grid, std::span<const grid_no> blocked)
      : routes_(routes), grid_(grid), node_count_(static_cast<uint32_t>(routes.nodes_.size())) {
    patch_of_.assign(node_count_, kNone);
    for (grid_no cell : blocked)
      for (uint32_t passage : routes_.passages_of(cell)) {
        if (blocked_.empty()) blocked_.assign(routes_.passages_.size(), 0);
        blocked_[passage] = 1;
      }
  }

  std::vector<grid_no> run(grid_no from, grid_no to) {
    const uint32_t from_id = add_cell(from);
    const uint32_t to_id = add_cell(to);
    relax_from(to_id);
    std::vector<grid_no> out;
    for (uint32_t id = from_id; id != kNone && out.size() <= dist_.size(); id = pred_[id])
      out.push_back(cell_of(id));
    if (out.empty() || out.back() != to) out.clear();
    return out;
  }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  grid_no cell_of(uint32_t id) const {
    return id < node_count_ ? routes_.nodes_[id] : extra_cells_[id - node_count_];
  }
  bool open(const edge_t& edge) const {
    return edge.passage == route_edge_t::kAcrossRoom || blocked_.empty() ||
           !blocked_[static_cast<size_t>(edge.passage)];
  }
  std::span<const edge_t> base_edges(uint32_t id) const {
    return std::span<const edge_t>(routes_.edges_)
        .subspan(routes_.first_[id], routes_.first_[id + 1] - routes_.first_[id]);
  }
  // A node of the graph as blocked: one with an open edge, or one this call made.
  bool exists(grid_no cell) const {
    if (const std::optional<uint32_t> id = routes_.node_of(cell)) {
      if (patch_of_[*id] != kNone) return true;
      const std::span<const edge_t> edges = base_edges(*id);
      return std::any_of(edges.begin(), edges.end(), [this](const edge_t& e) { return open(e); });
    }
    return std::find(extra_cells_.begin(), extra_cells_.end(), cell) != extra_cells_.end();
  }
  uint32_t id_of(grid_no cell) {
    if (const std::optional<uint32_t> id = routes_.node_of(cell)) return *id;
    const auto it = std::find(extra_cells_.begin(), extra_cells_.end(), cell);
    if (it != extra_cells_.end()) return node_count_ + static_cast<uint32_t>(it - extra_cells_.begin());
    extra_cells_.push_back(cell);
    patch_of_.push_back(kNone);
    return node_count_ + static_cast<uint32_t>(extra_cells_.size() - 1);
  }
  // The node's own edge list for this call, starting from its open edges.
  size_t patch(uint32_t id) {
    if (patch_of_[id] == kNone) {
      std::vector<edge_t> edges;
      if (id < node_count_)
        for (const edge_t& e : base_edges(id))
          if (open(e)) edges.push_back(e);
      patch_of_[id] = static_cast<uint32_t>(patches_.size());
      patches_.push_back(std::move(edges));
    }
    return patch_of_[id];
  }
  // Inserted in neighbour order; an edge to the same neighbour is replaced by
  // a shorter one, or when it follows a passage.
  void put(uint32_t id, edge_t edge) {
    std::vector<edge_t>& edges = patches_[patch(id)];
    const grid_no key = cell_of(edge.to);
    const auto it = std::lower_bound(edges.begin(), edges.end(), key,
                                     [this](const edge_t& e, grid_no cell) { return cell_of(e.to) < cell; });
    if (it == edges.end() || it->to != edge.to) {
      edges.insert(it, edge);
    } else if (edge.weight < it->weight || it->passage != route_edge_t::kAcrossRoom) {
      *it = edge;
    }
  }
  void join(uint32_t id, grid_no cell, grid_no door) {
    const int w = grid_.width;
    const int32_t weight = std::max(1, std::abs(cell % w - door % w) + std::abs(cell / w - door / w));
    const uint32_t door_id = id_of(door);
    put(id, edge_t{door_id, weight, route_edge_t::kAcrossRoom});
    put(door_id, edge_t{id, weight, route_edge_t::kAcrossRoom});
  }
  // Adds a cell as a node; one that is a node already keeps its edges and gets
  // no new ones. A room cell joins the doors of the passages leaving its room
  // for another, a passage cell both ends of every passage through it.
  uint32_t add_cell(grid_no cell) {
    if (exists(cell)) return id_of(cell);
    const uint32_t id = id_of(cell);
    patch(id);
    const int32_t room = grid_.room_of(cell);
    if (room != -1) {
      for (const passage_t& p : routes_.passages_) {
        if (p.from_room == p.to_room) continue;
        if (room == p.to_room) join(id, cell, p.to_cell);
        if (room == p.from_room) join(id, cell, p.from_cell);
      }
    } else {
      for (uint32_t index : routes_.passages_of(cell)) {
        const passage_t& p = routes_.passages_[index];
        join(id, cell, p.from_cell);
        join(id, cell, p.to_cell);
      }
    }
    return id;
  }

  // Distances from `start`, relaxed depth first: a node's neighbours in
  // ascending cell order with the node's distance as it was when its turn
  // began, each improved neighbour relaxed at once. Which of several equal
  // routes wins depends on this order, so it is kept; the frames live on an
  // explicit stack, so a large floor cannot overflow the call stack.
  void relax_from(uint32_t start) {
    flatten();
    dist_.assign(node_count_ + extra_cells_.size(), kUnreached);
    pred_.assign(dist_.size(), kNone);
    dist_[start] = 0;
    struct frame_t {
      uint32_t node;
      int32_t dist;
      uint32_t next, end;  // the node's edges still to look at
    };
    std::vector<frame_t> stack{frame_t{start, 0, flat_first_[start], flat_first_[start + 1]}};
    while (!stack.empty()) {
      frame_t& f = stack.back();
      if (f.next == f.end) {
        stack.pop_back();
        continue;
      }
      const flat_edge_t e = flat_edges_[f.next++];
      const int32_t d = f.dist + e.weight;
      if (d < dist_[e.to]) {
        dist_[e.to] = d;
        pred_[e.to] = f.node;
        stack.push_back(frame_t{e.to, d, flat_first_[e.to], flat_first_[e.to + 1]});
      }
    }
  }
  // The graph of this call in one array, each node's open edges in order,
  // so the relaxation reads them straight.
  void flatten() {
    const size_t count = node_count_ + extra_cells_.size();
    flat_first_.resize(count + 1);
    flat_edges_.clear();
    for (uint32_t id = 0; id < count; ++id) {
      flat_first_[id] = static_cast<uint32_t>(flat_edges_.size());
      const bool patched = patch_of_[id] != kNone;
      const std::span<const edge_t> edges =
          patched ? std::span<const edge_t>(patches_[patch_of_[id]]) : base_edges(id);
      for (const edge_t& e : edges)
        if (patched || open(e)) flat_edges_.push_back(flat_edge_t{e.to, e.weight});
    }
    flat_first_[count] = static_cast<uint32_t>(flat_edges_.size());
  }

  const routes_t& routes_;
  const cell_grid_t& grid_;
  const uint32_t node_count_;
  std::vector<uint8_t> blocked_;  // per passage; empty when nothing is blocked
  std::vector<grid_no> extra_cells_;
  std::vector<uint32_t> patch_of_;  // per node: index into patches_, or kNone
  std::vector<std::vector<edge_t>> patches_;
  struct flat_edge_t {
    uint32_t to;
    int32_t weight;
  };
  std::vector<uint32_t> flat_first_;
  std::vector<flat_edge_t> flat_edges_;
  std::vector<int32_t> dist_;
  std::vector<uint32_t> pred_;
};

std::vector<grid_no> routes_t::route(const cell_grid_t& grid, grid_no from, grid_no to,
                                     std::span<const grid_no> blocked) const {
  const int32_t room = grid.room_of(from);
  if (room != -1 && room == grid.room_of(to)) return {from, to};
  if (static_cast<uint32_t>(from) >= grid.cell_count() || static_cast<uint32_t>(to) >= grid.cell_count())
    return {};
  return search_t(*this, grid, blocked).run(from, to);
}

}  // namespace plovik::stratum
