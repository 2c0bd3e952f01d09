// The floor-object index of a battle.
#include "battle/unit/cell_index.h"

#include <algorithm>
#include <numeric>

#include "battle/unit/lower.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"

namespace plovik::battle {
namespace cell_index_local {

// Reads the object's corner at call time, so an entry's stored cell goes stale as soon as the
// object moves; sort() refreshes it.
int32_t cell_of(const unit::lower_t& object) { return stratum::cell_index(object.corner()); }

bool by_cell(const cell_index_t::entry_t& a, const cell_index_t::entry_t& b) { return a.cell < b.cell; }

}  // namespace cell_index_local
using namespace cell_index_local;

int32_t cell_index_t::next_generation(int32_t g) {
  // Zero is skipped when the counter wraps. The step below is done unsigned because signed
  // overflow is undefined: 2147483647 goes on to -2147483648.
  if (g == -1) return 1;
  return static_cast<int32_t>(static_cast<uint32_t>(g) + 1u);
}

// An object added twice gets two entries, since nothing here looks for an earlier one;
// drop_repeats() sorts that out for the list queries.
bool cell_index_t::add(object_ptr object) {
  if (!object) return false;
  const int32_t cell = cell_of(*object);
  entries_.push_back({cell, std::move(object)});
  // cells_ mirrors entries_ position by position, so each change to one is made to the other as
  // well.
  cells_.push_back(cell);
  touch();
  return true;
}

// Compacts both vectors in place, with `kept` as the write position. The survivors keep their
// order, so a sorted index stays sorted and the generation need not move.
size_t cell_index_t::remove(unit::unit_id_t id) {
  size_t kept = 0;
  for (size_t n = 0; n < entries_.size(); ++n) {
    if (entries_[n].object->id() == id) continue;
    // Until the first removal both positions agree, and this check avoids moving an entry onto
    // itself.
    if (kept != n) {
      entries_[kept] = std::move(entries_[n]);
      cells_[kept] = cells_[n];
    }
    ++kept;
  }
  const size_t removed = entries_.size() - kept;
  entries_.resize(kept);
  cells_.resize(kept);
  return removed;
}

void cell_index_t::sort() {
  if (sorted_generation_ == generation_) return;
  sorted_generation_ = generation_;
  // Cells are read again for all entries because touch() does not say which object moved.
  for (entry_t& e : entries_) e.cell = cell_of(*e.object);
  std::stable_sort(entries_.begin(), entries_.end(), by_cell);
  for (size_t n = 0; n < entries_.size(); ++n) cells_[n] = entries_[n].cell;
  ++sorts_;
}

// Positions found in cells_ are used directly in entries_, which works only while both are sorted
// and in step. The span points into entries_, so adding, removing or sorting invalidates it. A
// cell without objects gives an empty span.
std::span<const cell_index_t::entry_t> cell_index_t::equal_range(int32_t cell) const {
  const auto [first, last] = std::equal_range(cells_.begin(), cells_.end(), cell);
  return {entries_.data() + (first - cells_.begin()), static_cast<size_t>(last - first)};
}

template <class Visit>
bool cell_index_t::visit_area(const h_rect_t<int>& area, Visit&& visit) {
  // The extents wrap as 32-bit numbers, so that the one cell at x = INT_MAX
  // (x1 = INT_MIN) is a single cell too. Both must be 1: a product of 1 would
  // take (-1) × (-1) for a cell as well.
  const auto extent = [](int from, int to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
  };
  if (extent(area.x0, area.x1) == 1 && extent(area.y0, area.y1) == 1)
    return visit(static_cast<int32_t>(stratum::cell_index({area.x0, area.y0})));
  // Reached only when the area is not a single cell, so the wrapped one-cell area at INT_MAX is
  // not mistaken for an empty one.
  if (area.x1 <= area.x0 || area.y1 <= area.y0) return false;
  const int64_t x0 = area.x0, z0 = area.y0, x1 = area.x1, z1 = area.y1;
  const stratum::grid_size_t& floor = stratum::grid_size();
  const int64_t floor_x = floor.width, floor_z = floor.height;
  if (x0 < 0 || z0 < 0 || x1 > floor_x || z1 > floor_z) {
    if (visit(static_cast<int32_t>(stratum::no_cell))) return true;
  }
  // Clipping to the floor keeps the loops short for huge areas. On a floor 10 wide, the area {-1,
  // 0, 2, 1} visits -1, then cells 0 and 1. An area wholly outside leaves the ranges empty after
  // the -1 visit.
  const int64_t from_x = std::max<int64_t>(x0, 0), to_x = std::min(x1, floor_x);
  const int64_t from_z = std::max<int64_t>(z0, 0), to_z = std::min(z1, floor_z);
  for (int64_t z = from_z; z < to_z; ++z)
    for (int64_t x = from_x; x < to_x; ++x)
      if (visit(static_cast<int32_t>(x + z * floor_x))) return true;
  return false;
}

void cell_index_t::append(objects_t& out, std::span<const entry_t> entries) {
  for (const entry_t& e : entries) out.push_back(e.object);
}

// Works on positions so that the first meeting order survives. For [A, B, A] with A before B in
// memory, the sorted positions are 0, 2, 1; position 2 is marked and [A, B] remains.
void cell_index_t::drop_repeats(objects_t& objects) {
  if (objects.size() < 2) return;
  // Positions by object, equal objects in position order: all but the first
  // of each run go.
  std::vector<size_t> order(objects.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // std::less gives a total order even for pointers to unrelated objects, which the plain <
  // operator does not promise.
  const std::less<const unit::lower_t*> before;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return before(objects[a].get(), objects[b].get()); });
  std::vector<bool> repeated(objects.size(), false);
  for (size_t n = 1; n < order.size(); ++n)
    if (objects[order[n]] == objects[order[n - 1]]) repeated[order[n]] = true;
  size_t kept = 0;
  for (size_t n = 0; n < objects.size(); ++n)
    if (!repeated[n]) objects[kept++] = std::move(objects[n]);
  objects.resize(kept);
}

bool cell_index_t::any_on(const h_rect_t<int>& area) {
  sort();
  return visit_area(area, [&](int32_t cell) { return !equal_range(cell).empty(); });
}

// `pred` runs while a span into entries_ is being read, so it must not add, remove or query after
// a touch; for_each_on() is the form that allows that.
bool cell_index_t::find_on(const h_rect_t<int>& area, const predicate_t& pred) {
  sort();
  return visit_area(area, [&](int32_t cell) {
    for (const entry_t& e : equal_range(cell))
      if (pred(*e.object)) return true;
    return false;
  });
}

void cell_index_t::for_each_on(const h_rect_t<int>& area, const predicate_t& fn) {
  // The collected list shares ownership, so an object that `fn` removes from the index stays alive
  // and is still visited.
  for (const object_ptr& object : objects_on(area))
    if (fn(*object)) return;
}

void cell_index_t::for_each_at(std::span<const int32_t> cells, const predicate_t& fn) {
  const objects_t objects = cells.size() == 1 ? objects_at(cells[0]) : objects_at_cells(cells);
  for (const object_ptr& object : objects)
    if (fn(*object)) return;
}

cell_index_t::objects_t cell_index_t::objects_at(int32_t cell) {
  sort();
  objects_t out;
  append(out, equal_range(cell));
  return out;
}

cell_index_t::objects_t cell_index_t::objects_on(const h_rect_t<int>& area) {
  sort();
  objects_t out;
  visit_area(area, [&](int32_t cell) {
    append(out, equal_range(cell));
    // Returning false keeps the walk going over the whole area.
    return false;
  });
  drop_repeats(out);
  return out;
}

cell_index_t::objects_t cell_index_t::objects_at_cells(std::span<const int32_t> cells) {
  sort();
  objects_t out;
  for (const int32_t cell : cells) append(out, equal_range(cell));
  // A cell listed twice brings its objects in twice, as does an object added twice.
  drop_repeats(out);
  return out;
}

cell_index_t::objects_t cell_index_t::objects_on_if(const h_rect_t<int>& area, const predicate_t& pred) {
  objects_t out = objects_on(area);
  std::erase_if(out, [&](const object_ptr& object) { return !pred(*object); });
  return out;
}

}  // namespace plovik::battle
