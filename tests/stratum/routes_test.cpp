// Passages and routes on hand-made floors: one passage between two rooms, two
// ways between them with a dead end, a passage that comes back to its room,
// open passage areas that loop, and blocked cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "stratum/grid/grid_size.h"
#include "stratum/route/passage_walk.h"
#include "support/floor_art.h"
#include "support/log_lines.h"

namespace routes_test {

using namespace plovik::stratum;
using floor_art::floor_t;
using cells_t = std::vector<grid_no>;

cells_t cells(std::initializer_list<int> values) {
  cells_t out;
  for (int v : values) out.push_back(static_cast<grid_no>(v));
  return out;
}

// Width 10: room 1 at columns 1..2, room 2 at 7..8, one passage on row 2.
// clang-format off
const std::vector<std::string_view> kOnePassage = {
    "##########",
    "#11####22#",
    "#11....22#",
    "##########",
};
// clang-format on

// Width 10: rooms 1 (rows 3..5) and 2 (rows 3..4) joined over the top (doors
// 22 and 27) and along row 4 (doors 43 and 46); room 1's south door 61 leads
// into a dead end.
// clang-format off
const std::vector<std::string_view> kTwoWays = {
    "##########",
    "##......##",
    "##.####.##",
    "#11####22#",
    "#11....22#",
    "#11#######",
    "#.########",
    "#.########",
    "##########",
};
// clang-format on

TEST(PassagesTest, OnePassageIsFoundFromBothEnds) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kOnePassage));
  EXPECT_EQ(floor.stratum.room_doors(0), cells({23}));
  EXPECT_EQ(floor.stratum.room_doors(1), cells({26}));
  const std::vector<passage_t>& passages = floor.routes().passages();
  ASSERT_EQ(passages.size(), 1u);
  const passage_t& p = passages[0];
  EXPECT_EQ(p.from_room, 0);
  EXPECT_EQ(p.to_room, 1);
  EXPECT_EQ(p.from_cell, grid_no{23});
  EXPECT_EQ(p.to_cell, grid_no{26});
  EXPECT_EQ(p.cells, cells({23, 24, 25, 26}));
  EXPECT_EQ(p.sorted_cells, cells({23, 24, 25, 26}));
  EXPECT_EQ(floor.routes().edge(grid_no{23}, grid_no{26}), (route_edge_t{4, 0}));
  EXPECT_EQ(floor.routes().edge(grid_no{26}, grid_no{23}), (route_edge_t{4, 0}));
}

TEST(PassagesTest, TwoWaysAndADeadEndInPassageOrder) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kTwoWays));
  EXPECT_EQ(floor.stratum.room_doors(0), cells({22, 43, 61}));
  EXPECT_EQ(floor.stratum.room_doors(1), cells({27, 46}));
  const std::vector<passage_t>& passages = floor.routes().passages();
  ASSERT_EQ(passages.size(), 3u);
  // To room 1 first (by the door it reaches), the dead end (to_room -1) last.
  EXPECT_EQ(passages[0].cells, cells({22, 12, 13, 14, 15, 16, 17, 27}));
  EXPECT_EQ(passages[1].cells, cells({43, 44, 45, 46}));
  EXPECT_EQ(passages[2].from_room, 0);
  EXPECT_EQ(passages[2].to_room, -1);
  EXPECT_EQ(passages[2].from_cell, grid_no{61});
  EXPECT_EQ(passages[2].to_cell, grid_no{71});
  EXPECT_EQ(passages[2].cells, cells({61, 71}));
  // Passages between rooms and the doors of one room; none to a dead end.
  const routes_t& routes = floor.routes();
  EXPECT_EQ(routes.edge(grid_no{22}, grid_no{27}), (route_edge_t{8, 0}));
  EXPECT_EQ(routes.edge(grid_no{46}, grid_no{43}), (route_edge_t{4, 1}));
  EXPECT_EQ(routes.edge(grid_no{22}, grid_no{61}), (route_edge_t{5, route_edge_t::kAcrossRoom}));
  EXPECT_EQ(routes.edge(grid_no{27}, grid_no{46}), (route_edge_t{3, route_edge_t::kAcrossRoom}));
  EXPECT_FALSE(routes.edge(grid_no{61}, grid_no{71}));
  EXPECT_EQ(routes.node_count(), 5u);
}

TEST(PassagesTest, ADoorWithOnlyItsOwnRoomBesideItRecordsNothing) {
  floor_t floor;
  ASSERT_TRUE(floor.build({"#####", "#11.#", "#####"}));
  EXPECT_EQ(floor.stratum.room_doors(0), cells({8}));
  EXPECT_TRUE(floor.routes().passages().empty());
  // One step further it is a dead end.
  ASSERT_TRUE(floor.build({"######", "#11..#", "######"}));
  ASSERT_EQ(floor.routes().passages().size(), 1u);
  EXPECT_EQ(floor.routes().passages()[0].to_room, -1);
  EXPECT_EQ(floor.routes().passages()[0].cells, cells({9, 10}));
}

TEST(PassagesTest, APassageBackToItsOwnRoomIsRecordedOnceAndTheRoomEdgeWins) {
  // Width 8: room 1's west door 26 and east door 29 joined round the top.
  floor_t floor;
  ASSERT_TRUE(floor.build({
      "########",
      "#......#",
      "#.####.#",
      "#..11..#",
      "###11###",
      "########",
  }));
  const std::vector<passage_t>& passages = floor.routes().passages();
  ASSERT_EQ(passages.size(), 1u);
  EXPECT_EQ(passages[0].from_room, 0);
  EXPECT_EQ(passages[0].to_room, 0);
  EXPECT_EQ(passages[0].from_cell, grid_no{26});  // the end that comes first row by row
  EXPECT_EQ(passages[0].to_cell, grid_no{29});
  EXPECT_EQ(passages[0].cells, cells({26, 25, 17, 9, 10, 11, 12, 13, 14, 22, 30, 29}));
  EXPECT_EQ(floor.routes().edge(grid_no{26}, grid_no{29}), (route_edge_t{3, route_edge_t::kAcrossRoom}));
  EXPECT_EQ(floor.routes().edge(grid_no{29}, grid_no{26}), (route_edge_t{3, route_edge_t::kAcrossRoom}));
}

// The walk as first written: every step copies the visited set and puts the
// copy back when it ends. The backtracking walk must find the same passages.
std::vector<passage_t> walk_with_copies(const cell_grid_t& grid, const std::vector<cells_t>& doors) {
  using point_t = grid_point_t;
  std::set<passage_t, decltype(&passage_less)> found(&passage_less);
  const point_t dirs[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (size_t room = 0; room < doors.size(); ++room)
    for (grid_no door : doors[room]) {
      const point_t start{door % grid.width, door / grid.width};
      std::vector<point_t> path;
      std::set<grid_no> visited;
      const auto no = [&](point_t p) { return static_cast<grid_no>(p.x + p.y * grid.width); };
      const auto record = [&](int32_t other) {
        passage_t p;
        for (point_t q : path) p.cells.push_back(no(q));
        const point_t a = path.front(), b = path.back();
        const bool forward =
            static_cast<uint32_t>(room) < static_cast<uint32_t>(other) ||
            (static_cast<int32_t>(room) == other && (a.y < b.y || (a.y == b.y && a.x < b.x)));
        p.from_room = forward ? static_cast<int32_t>(room) : other;
        p.to_room = forward ? other : static_cast<int32_t>(room);
        p.from_cell = no(forward ? a : b);
        p.to_cell = no(forward ? b : a);
        if (!forward) std::reverse(p.cells.begin(), p.cells.end());
        p.sorted_cells = p.cells;
        std::sort(p.sorted_cells.begin(), p.sorted_cells.end());
        found.insert(p);
      };
      std::function<void(point_t, point_t)> step = [&](point_t p, point_t q) {
        path.push_back(p);
        const std::set<grid_no> kept = visited;
        bool any = false;
        for (point_t d : dirs) {
          const point_t n{p.x + d.x, p.y + d.y};
          if (n == q) continue;
          const cell_t& cell = grid.at(n.x, n.y);
          if (is_passage(cell)) {
            if (visited.insert(no(n)).second) step(n, p);
            any = true;
          } else if (const int32_t other = room_of(cell, grid.cell_count()); other != -1) {
            if (!(p == start)) record(other);
            any = true;
          }
        }
        if (!any) record(-1);
        visited = kept;
        path.pop_back();
      };
      step(start, point_t{});
    }
  return {found.begin(), found.end()};
}

// Open passage areas: many ways through them, and ways that loop.
// clang-format off
const std::vector<std::string_view> kOpenAreas = {
    "###########",
    "#11.....22#",
    "#11#.#.#22#",
    "###.....###",
    "###.#.#.###",
    "###.....###",
    "#33.#.#.44#",
    "#33#####44#",
    "###########",
};
// clang-format on

TEST(PassagesTest, TheBacktrackingWalkFindsWhatTheCopyingWalkFinds) {
  for (const std::vector<std::string_view>& rows : {kOnePassage, kTwoWays, kOpenAreas}) {
    floor_t floor;
    ASSERT_TRUE(floor.build(rows));
    const implement_t& impl = *floor.stratum.implementation();
    const std::vector<passage_t> expected = walk_with_copies(impl.grid(), impl.room_doors);
    const std::vector<passage_t>& passages = floor.routes().passages();
    ASSERT_EQ(passages.size(), expected.size());
    for (size_t i = 0; i < passages.size(); ++i) {
      EXPECT_EQ(passages[i].from_cell, expected[i].from_cell) << i;
      EXPECT_EQ(passages[i].to_cell, expected[i].to_cell) << i;
      EXPECT_EQ(passages[i].cells, expected[i].cells) << i;
    }
  }
}

TEST(PassagesTest, AWalkOverItsBudgetFailsWithTheDoorItCameFrom) {
  const floor_art::floor_art_t art = floor_art::parse_floor(kOpenAreas);
  ROGUE::CRogueMap map;
  floor_art::fill_floor(map, art);
  const cell_grid_t grid{map.cells, art.width, art.height};
  const std::vector<cells_t> doors = {cells({14}), cells({18}), cells({69}), cells({73})};
  EXPECT_NO_THROW(discover_passages(grid, doors));
  try {
    discover_passages(grid, doors, 100);
    ADD_FAILURE() << "the walk went over its budget";
  } catch (const passage_walk_error& e) {
    EXPECT_STREQ(e.what(), "passage walk: gave up after 100 steps (room 0, door (3,1))");
  }
}

TEST(RoutesTest, RoutesAcrossOnePassage) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kOnePassage));
  const stratum_t& s = floor.stratum;
  EXPECT_EQ(s.route(grid_no{11}, grid_no{18}, {}), cells({11, 23, 26, 18}));
  // Inside one room: just the two cells, whatever is blocked.
  const cells_t all = cells({11, 12, 21, 22, 23, 24, 25, 26});
  EXPECT_EQ(s.route(grid_no{11}, grid_no{22}, all), cells({11, 22}));
  EXPECT_EQ(s.route(grid_no{11}, grid_no{11}, {}), cells({11, 11}));
  // A passage cell to itself is itself.
  EXPECT_EQ(s.route(grid_no{24}, grid_no{24}, {}), cells({24}));
  EXPECT_EQ(s.route(grid_no{23}, grid_no{23}, {}), cells({23}));
  // The only passage blocked: no way.
  EXPECT_TRUE(s.route(grid_no{11}, grid_no{18}, cells({24})).empty());
  // A wall has no way anywhere, nor has a cell outside the floor.
  EXPECT_TRUE(s.route(grid_no{0}, grid_no{18}, {}).empty());
  EXPECT_TRUE(s.route(no_cell, grid_no{18}, {}).empty());
  EXPECT_TRUE(s.route(grid_no{11}, grid_no{40}, {}).empty());
}

TEST(RoutesTest, TheShortestWayIsTakenAndABlockedOneAvoided) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kTwoWays));
  const stratum_t& s = floor.stratum;
  // Room 1 to room 2: along row 4 (3 + 4 + 2), not over the top (2 + 8 + 3).
  EXPECT_EQ(s.route(grid_no{31}, grid_no{48}, {}), cells({31, 43, 46, 48}));
  EXPECT_EQ(s.route(grid_no{31}, grid_no{48}, cells({44})), cells({31, 22, 27, 48}));
  EXPECT_TRUE(s.route(grid_no{31}, grid_no{48}, cells({14, 44})).empty());
  // Blocking a cell of no passage changes nothing.
  EXPECT_EQ(s.route(grid_no{31}, grid_no{48}, cells({32})), cells({31, 43, 46, 48}));
  // From a passage cell: to the nearer end of its passage.
  EXPECT_EQ(s.route(grid_no{15}, grid_no{48}, {}), cells({15, 27, 48}));
  // From the dead end: out through its door and along row 4.
  EXPECT_EQ(s.route(grid_no{71}, grid_no{48}, {}), cells({71, 61, 43, 46, 48}));
  // The graph is the same after all of these.
  EXPECT_EQ(floor.routes().edge(grid_no{43}, grid_no{46}), (route_edge_t{4, 1}));
}

TEST(RoutesTest, OfTwoEqualWaysTheRelaxationOrderPicksOne) {
  // Width 10: rooms 1 and 2 joined over the top (doors 22, 27) and under the
  // bottom (62, 67), each way 3 + 8 + 3 cells between the rooms' middle rows.
  floor_t floor;
  ASSERT_TRUE(floor.build({
      "##########",
      "##......##",
      "##.####.##",
      "#11####22#",
      "#11####22#",
      "#11####22#",
      "##.####.##",
      "##......##",
      "##########",
  }));
  // Relaxed from the target in ascending cell order, the top door reaches
  // the start first with its final distance.
  EXPECT_EQ(floor.stratum.route(grid_no{41}, grid_no{48}, {}), cells({41, 22, 27, 48}));
  EXPECT_EQ(floor.stratum.route(grid_no{48}, grid_no{41}, {}), cells({48, 27, 22, 41}));
  EXPECT_EQ(floor.stratum.route(grid_no{41}, grid_no{48}, cells({14})), cells({41, 62, 67, 48}));
}

TEST(RoutesTest, PassageStretchesBetweenTwoCells) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kTwoWays));
  const stratum_t& s = floor.stratum;
  // Two apart: found, nothing between.
  passage_span_t span = s.passage_between(grid_no{43}, grid_no{45}, {});
  EXPECT_TRUE(span.found);
  EXPECT_TRUE(span.cells.empty());
  // The stretch leaves out both ends and the cell before the far one.
  span = s.passage_between(grid_no{12}, grid_no{27}, {});
  EXPECT_TRUE(span.found);
  EXPECT_FALSE(span.reversed);
  EXPECT_EQ(cells_t(span.cells.begin(), span.cells.end()), cells({13, 14, 15, 16}));
  span = s.passage_between(grid_no{27}, grid_no{12}, {});
  EXPECT_TRUE(span.found);
  EXPECT_TRUE(span.reversed);
  EXPECT_EQ(cells_t(span.cells.begin(), span.cells.end()), cells({13, 14, 15, 16}));
  // A blocked cell inside the stretch: not found; the left-out cell does not count.
  EXPECT_FALSE(s.passage_between(grid_no{12}, grid_no{27}, cells({15})).found);
  EXPECT_TRUE(s.passage_between(grid_no{12}, grid_no{27}, cells({17})).found);
  // Not on one passage, in a room, or the same cell.
  EXPECT_FALSE(s.passage_between(grid_no{12}, grid_no{44}, {}).found);
  EXPECT_FALSE(s.passage_between(grid_no{31}, grid_no{43}, {}).found);
  EXPECT_FALSE(s.passage_between(grid_no{44}, grid_no{44}, {}).found);
}

TEST(RoutesTest, CorridorStretchesHoldEveryCellBetween) {
  floor_t floor;
  ASSERT_TRUE(floor.build(kTwoWays));
  const stratum_t& s = floor.stratum;
  // Next to each other: found, nothing between; two apart: the one cell.
  passage_span_t span = s.corridor_stretch(grid_no{43}, grid_no{44}, {});
  EXPECT_TRUE(span.found);
  EXPECT_TRUE(span.cells.empty());
  span = s.corridor_stretch(grid_no{43}, grid_no{45}, {});
  EXPECT_TRUE(span.found);
  EXPECT_EQ(cells_t(span.cells.begin(), span.cells.end()), cells({44}));
  // Unlike passage_between, the cell before the far end belongs to it.
  span = s.corridor_stretch(grid_no{12}, grid_no{27}, {});
  EXPECT_TRUE(span.found);
  EXPECT_FALSE(span.reversed);
  EXPECT_EQ(cells_t(span.cells.begin(), span.cells.end()), cells({13, 14, 15, 16, 17}));
  span = s.corridor_stretch(grid_no{27}, grid_no{12}, {});
  EXPECT_TRUE(span.reversed);
  EXPECT_EQ(cells_t(span.cells.begin(), span.cells.end()), cells({13, 14, 15, 16, 17}));
  // A blocked cell between, even next to the far end: not found; the ends do not count.
  EXPECT_FALSE(s.corridor_stretch(grid_no{12}, grid_no{27}, cells({17})).found);
  EXPECT_TRUE(s.corridor_stretch(grid_no{12}, grid_no{27}, cells({12, 27})).found);
  EXPECT_FALSE(s.corridor_stretch(grid_no{12}, grid_no{44}, {}).found);
  EXPECT_FALSE(s.corridor_stretch(grid_no{31}, grid_no{43}, {}).found);
  EXPECT_FALSE(s.corridor_stretch(grid_no{44}, grid_no{44}, {}).found);
}

TEST(RoutesTest, AWindingPassageOfThousandsOfCellsIsOneWay) {
  // One passage winding row by row over a wide floor: the walk goes thousands
  // of steps deep.
  const int rows = 61, width = 301;
  std::vector<std::string> art(rows, std::string(width, '#'));
  art[1][1] = '1';
  art[rows - 2][1] = '2';
  for (int y = 1; y < rows - 1; y += 2)
    for (int x = 2; x < width - 2; ++x) art[y][x] = '.';
  for (int y = 2; y < rows - 1; y += 2) art[y][(y / 2) % 2 ? width - 3 : 2] = '.';
  std::vector<std::string_view> view(art.begin(), art.end());
  floor_t floor;
  ASSERT_TRUE(floor.build(view));
  ASSERT_EQ(floor.routes().passages().size(), 1u);
  const grid_no from{1 + width}, to{1 + (rows - 2) * width};
  const cells_t route = floor.stratum.route(from, to, {});
  ASSERT_EQ(route.size(), 4u);
  EXPECT_GT(floor.routes().passages()[0].cells.size(), 8000u);
}

}  // namespace routes_test
