#include "stratum/route/passage_walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace plovik::stratum {

namespace {

using point_t = horizontal_t<int>;

// North, east, south, west.
constexpr std::array<point_t, 4> kNeighbours = {{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

bool before(point_t a, point_t b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// One walk at a time. A cell is marked while a step on the current path has
// taken it as a neighbour to walk into; the step unmarks what it marked when
// it ends, so cells are excluded only while a step above them still runs.
// The steps are frames of an explicit stack, so a long passage cannot
// overflow the call stack.
class walker_t {
 public:
  walker_t(const cell_grid_t& grid, size_t budget)
      : grid_(grid), marks_(grid.cells.size(), 0), budget_(budget) {}

  void walk(int32_t room, point_t start) {
    own_room_ = room;
    start_ = start;
    enter(start, point_t{});
    while (!frames_.empty()) {
      frame_t& f = frames_.back();
      bool descended = false;
      while (f.next_dir < 4) {
        const int dir = f.next_dir++;
        const point_t n{f.p.x + kNeighbours[dir].x, f.p.y + kNeighbours[dir].y};
        if (n == f.q) continue;
        const cell_t& cell = grid_.at(n.x, n.y);
        if (is_passage(cell)) {
          f.found = true;
          uint8_t& mark = marks_[index(n)];
          if (mark) continue;
          mark = 1;
          f.marked |= static_cast<uint8_t>(1u << dir);
          const point_t from = f.p;
          enter(n, from);  // f is not used after this
          descended = true;
          break;
        }
        const int32_t other = room_of(cell, grid_.cell_count());
        if (other == -1) continue;  // a wall
        // A room cell next to the door itself is the door's own room.
        if (!(f.p == start_)) record(other);
        f.found = true;
      }
      if (descended) continue;
      if (!f.found) record(-1);
      for (int dir = 0; dir < 4; ++dir)
        if (f.marked & (1u << dir))
          marks_[index({f.p.x + kNeighbours[dir].x, f.p.y + kNeighbours[dir].y})] = 0;
      path_.pop_back();
      frames_.pop_back();
    }
  }

  std::vector<passage_t> take() {
    std::vector<passage_t> out;
    out.reserve(found_.size());
    while (!found_.empty()) out.push_back(std::move(found_.extract(found_.begin()).value()));
    return out;
  }

 private:
  struct frame_t {
    point_t p, q;  // this step's cell and the one it came from
    int next_dir = 0;
    bool found = false;  // a passage or room cell was seen next to p
    uint8_t marked = 0;  // the neighbours this step marked, one bit a direction
  };

  size_t index(point_t p) const {
    return static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * static_cast<size_t>(grid_.width);
  }
  grid_no cell_no(point_t p) const { return static_cast<grid_no>(index(p)); }

  void spend(size_t work) {
    used_ += work;
    if (used_ > budget_)
      throw passage_walk_error("passage walk: gave up after " + std::to_string(budget_) + " steps (room " +
                               std::to_string(own_room_) + ", door (" + std::to_string(start_.x) + "," +
                               std::to_string(start_.y) + "))");
  }

  void enter(point_t p, point_t q) {
    spend(1);
    path_.push_back(p);
    frames_.push_back(frame_t{p, q});
  }

  // A passage between the own room and `other` (-1: a dead end) along the
  // current path, oriented from the lower room, or within one room from the
  // end that comes first row by row.
  void record(int32_t other) {
    spend(path_.size());
    const point_t first = path_.front(), last = path_.back();
    const bool forward = static_cast<uint32_t>(own_room_) < static_cast<uint32_t>(other) ||
                         (own_room_ == other && before(first, last));
    passage_t passage;
    passage.cells.reserve(path_.size());
    for (point_t p : path_) passage.cells.push_back(cell_no(p));
    if (forward) {
      passage.from_room = own_room_;
      passage.to_room = other;
      passage.from_cell = cell_no(first);
      passage.to_cell = cell_no(last);
    } else {
      passage.from_room = other;
      passage.to_room = own_room_;
      passage.from_cell = cell_no(last);
      passage.to_cell = cell_no(first);
      std::reverse(passage.cells.begin(), passage.cells.end());
    }
    passage.sorted_cells = passage.cells;
    std::sort(passage.sorted_cells.begin(), passage.sorted_cells.end());
    found_.insert(std::move(passage));  // an equal passage found earlier stays
  }

  const cell_grid_t& grid_;
  std::vector<uint8_t> marks_;
  size_t budget_;
  size_t used_ = 0;
  int32_t own_room_ = -1;
  point_t start_;
  std::vector<point_t> path_;
  std::vector<frame_t> frames_;
  std::set<passage_t, decltype(&passage_less)> found_{&passage_less};
};

}  // namespace

std::vector<passage_t> discover_passages(const cell_grid_t& grid,
                                         const std::vector<std::vector<grid_no>>& doors, size_t budget) {
  walker_t walker(grid, budget);
  for (size_t room = 0; room < doors.size(); ++room)
    for (grid_no door : doors[room]) {
      if (grid.width <= 0 || static_cast<uint32_t>(door) >= grid.cell_count()) continue;
      walker.walk(static_cast<int32_t>(room), point_t{door % grid.width, door / grid.width});
    }
  return walker.take();
}

}  // namespace plovik::stratum
