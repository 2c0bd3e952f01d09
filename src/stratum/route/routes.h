// The floor's passages and the route graph over its door cells, built once
// per floor, and the two queries on them: the route between two cells as
// waypoint cells, and the stretch of one passage between two passage cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "stratum/grid/cell_rules.h"
#include "stratum/route/passage.h"
#include "stratum/route/passage_walk.h"

namespace plovik::stratum {

// An edge of the route graph: its length in cells and the passage it
// follows, or kAcrossRoom.
struct route_edge_t {
  static constexpr int32_t kAcrossRoom = -1;
  int32_t weight = 0;
  int32_t passage = kAcrossRoom;  // index into routes_t::passages()
  friend bool operator==(const route_edge_t&, const route_edge_t&) = default;
};

// The result of passage_between: the cells strictly between the two given
// cells on the passage that holds both (less the one before the far end).
struct passage_span_t {
  bool reversed = false;  // the second cell comes first on the passage
  std::span<const grid_no> cells;
  bool found = false;
};

// Distance of a node the search has not reached.
inline constexpr int32_t kUnreached = (1 << 24) - 1;

class routes_t {
 public:
  routes_t() = default;
  // Walks the passages of `grid` from the rooms' door cells (`doors`, one
  // ascending list a room) and builds the graph. Throws passage_walk_error
  // when the walk needs more than `budget`.
  routes_t(const cell_grid_t& grid, const std::vector<std::vector<grid_no>>& doors,
           size_t budget = kPassageWalkBudget);

  const std::vector<passage_t>& passages() const { return passages_; }
  // The edge from door cell a to cell b, if the graph has one.
  std::optional<route_edge_t> edge(grid_no a, grid_no b) const;
  size_t node_count() const { return nodes_.size(); }

  // Waypoint cells from `from` to `to` avoiding the passages through any of
  // the `blocked` cells (ascending); [from, to] inside one room; empty when
  // there is no way. `grid` gives the cells' rooms.
  std::vector<grid_no> route(const cell_grid_t& grid, grid_no from, grid_no to,
                             std::span<const grid_no> blocked) const;
  // The stretch between two passage cells on the first passage (in passage
  // order) that holds both and whose stretch has no blocked cell.
  passage_span_t passage_between(const cell_grid_t& grid, grid_no a, grid_no b,
                                 std::span<const grid_no> blocked) const;
  // The cells strictly between two passage cells on the first passage (in
  // passage order) that holds both and whose stretch has no blocked cell.
  passage_span_t corridor_stretch(const cell_grid_t& grid, grid_no a, grid_no b,
                                  std::span<const grid_no> blocked) const;

 private:
  struct edge_t {
    uint32_t to;  // node index
    int32_t weight;
    int32_t passage;
  };
  class search_t;

  std::optional<uint32_t> node_of(grid_no cell) const;
  // The stretch between a and b less `far_trim` cells at the far end.
  passage_span_t stretch_between(const cell_grid_t& grid, grid_no a, grid_no b,
                                 std::span<const grid_no> blocked, ptrdiff_t far_trim) const;
  // Passages holding `cell`, in passage order.
  std::span<const uint32_t> passages_of(grid_no cell) const;

  std::vector<passage_t> passages_;
  // Door cells, ascending, and each one's edges ascending by neighbour cell:
  // node i's edges are edges_[first_[i] .. first_[i + 1]).
  std::vector<grid_no> nodes_;
  std::vector<uint32_t> first_;
  std::vector<edge_t> edges_;
  // Every passage cell, ascending, with the passages through it: those of
  // cells_[k] are passage_index_[cell_first_[k] .. cell_first_[k + 1]).
  std::vector<grid_no> cells_;
  std::vector<uint32_t> cell_first_;
  std::vector<uint32_t> passage_index_;
};

}  // namespace plovik::stratum
