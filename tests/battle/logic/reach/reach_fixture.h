// The reach and relation tests' fixture: the battle fixture with "btRange"
// documents made of the entries a test lists.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/range/range_document_fixture.h"
#include "battle/logic/range/range_table.h"
#include "battle/logic/reach/reach.h"
#include "support/battle_fixture.h"

namespace reach_fixture {

namespace logic = plovik::battle::logic;
namespace data = plovik::data;
using battle_fixture::point_t;
using point_list_t = std::vector<point_t>;

// One entry of a range document: id, size, flags and one or two patterns
// (two make a direction table: north, then north-east).
struct range_entry_t {
  int32_t id = 0;
  int32_t size = 1;
  uint32_t flags = 0;
  point_list_t north;
  point_list_t north_east;
  bool directed = false;
};

inline std::vector<int32_t> flat(const point_list_t& cells) {
  std::vector<int32_t> out;
  for (const point_t& p : cells) out.insert(out.end(), {p.x, p.y});
  return out;
}

inline std::string range_document(const std::vector<range_entry_t>& entries) {
  range_test::range_document_t document;
  for (const range_entry_t& e : entries) {
    if (e.directed)
      document.pattern(e.id, e.size, e.flags, {flat(e.north), flat(e.north_east)});
    else
      document.pattern(e.id, e.size, e.flags, {flat(e.north)});
  }
  return document.bytes();
}

// The cells of a line of n cells from (dx, dy) onwards in steps of (dx, dy).
inline point_list_t line_of(int32_t dx, int32_t dy, int32_t n) {
  point_list_t out;
  for (int32_t i = 1; i <= n; ++i) out.push_back({dx * i, dy * i});
  return out;
}

// A straight reach of n cells: north, and north-east for the diagonals.
inline range_entry_t line_range(int32_t id, uint32_t flags, int32_t n) {
  return {id, 1, flags, line_of(0, -1, n), line_of(1, -1, n), true};
}
// A pattern the same in every facing.
inline range_entry_t plain_range(int32_t id, uint32_t flags, point_list_t cells, int32_t size = 1) {
  return {id, size, flags, std::move(cells), {}, false};
}

inline point_list_t sorted(point_list_t cells) {
  std::sort(cells.begin(), cells.end(), plovik::battle::point_less);
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

class ReachTest : public battle_fixture::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    logic::free_range_table();
  }
  void TearDown() override {
    logic::free_range_table();
    BattleTest::TearDown();
  }
  // Mounts the range document with the fixture's tables (and these rows).
  void ranges(const std::vector<range_entry_t>& entries,
              const std::vector<battle_fixture::record_t>& units = {},
              const std::vector<battle_fixture::record_t>& passives = {}) {
    file("btRange", range_document(entries));
    set_tables(passives, {}, {}, units);
    logic::free_range_table();
  }
};

}  // namespace reach_fixture
