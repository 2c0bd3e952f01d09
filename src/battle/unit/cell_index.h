// The floor objects of a battle by cell: appended cheaply, sorted by linear
// cell number only when next queried after a change, so that a burst of
// additions and moves costs one sort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "battle/unit/unit_fwd.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle {

class cell_index_t {
 public:
  using object_ptr = std::shared_ptr<unit::lower_t>;
  using objects_t = std::vector<object_ptr>;
  using predicate_t = std::function<bool(const unit::lower_t&)>;

  // The cell is the object's linear cell number (x + z × floor width), or -1
  // when the object lies off the floor.
  struct entry_t {
    int32_t cell = -1;
    object_ptr object;
  };

  // `generation` is where the generation starts (the index counts as sorted
  // for it); 0 for a new battle.
  explicit cell_index_t(int32_t generation = 0) : generation_(generation), sorted_generation_(generation) {}

  // The generation after `g`: one more, but never 0 (from -1 it goes to 1).
  static int32_t next_generation(int32_t g);

  // False for a null object; else appends it under its current cell.
  bool add(object_ptr object);
  // Removes every entry of the object with that id (the others keep their
  // order) and returns how many went.
  size_t remove(unit::unit_id_t id);
  // Tells the index that an object's cell changed.
  void touch() { generation_ = next_generation(generation_); }
  // When the generation moved on: every entry's cell read again from its
  // object, and the entries sorted by cell (equal cells keep their order).
  void sort();

  // The entries of one cell; the caller sorts first.
  std::span<const entry_t> equal_range(int32_t cell) const;

  // Every query below sorts first. An area {x0, z0, x1, z1} has exclusive
  // ends; one whose extents are both 1 is a single cell (any off-floor cell
  // finds the objects off the floor), and one with x1 <= x0 or z1 <= z0 holds
  // nothing. Areas reaching past the floor also find the objects off it,
  // which are visited before the floor's cells.
  bool any_on(const h_rect_t<int>& area);
  bool find_on(const h_rect_t<int>& area, const predicate_t& pred);
  // Calls `fn` for the objects in the area, each once, until it returns true.
  // The objects are collected first, so `fn` may change the index.
  void for_each_on(const h_rect_t<int>& area, const predicate_t& fn);
  void for_each_at(std::span<const int32_t> cells, const predicate_t& fn);
  // The objects of one cell, in index order.
  objects_t objects_at(int32_t cell);
  // The objects in the area or on the listed cells, each once, in the order
  // they are first met (row by row; listed cells in list order).
  objects_t objects_on(const h_rect_t<int>& area);
  objects_t objects_at_cells(std::span<const int32_t> cells);
  objects_t objects_on_if(const h_rect_t<int>& area, const predicate_t& pred);

  // Every entry in index order (sorted by cell after a query).
  const std::vector<entry_t>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  int32_t generation() const { return generation_; }
  // How many sorts have run.
  uint64_t sorts() const { return sorts_; }

 private:
  // Calls `visit` on each cell number that the area covers (the off-floor
  // cell -1 once, first; then row by row) until it returns true.
  template <class Visit>
  bool visit_area(const h_rect_t<int>& area, Visit&& visit);
  static void append(objects_t& out, std::span<const entry_t> entries);
  static void drop_repeats(objects_t& objects);

  std::vector<entry_t> entries_;
  // The entries' cells alone, in the same order: the binary search reads
  // four bytes an entry instead of an entry's whole record.
  std::vector<int32_t> cells_;
  int32_t generation_;
  int32_t sorted_generation_;
  uint64_t sorts_ = 0;
};

}  // namespace plovik::battle
