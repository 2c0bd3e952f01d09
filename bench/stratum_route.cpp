// Routes on a large floor: `route` (the waypoints between two cells over the
// graph of door cells) beside a plain breadth-first search over the floor's
// cells between the same two cells, in the same run, alternating rounds.
// Two kinds of floor (the arguments: blocks a side, generated or not): a
// generated floor, and a grid of rooms made by hand, each room 6 x 6 cells in
// a 10 x 10 block, joined to each neighbour by a passage of 4 cells between
// doors in the middle of the facing sides, so the door graph has many ways of
// equal length (the relaxation's hardest case). Counters: ours_ms / peer_ms per call, ratio, the floor's size
// and door count, the build time of the floor and the machine's load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/containers.h"
#include "load_average.h"
#include "paired.h"
#include "plib/log.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"
#include "stratum/source/map_fill.h"

namespace {

using plovik::stratum::cell_t;
using plovik::stratum::grid_no;

constexpr int kBlock = 10;                    // cells a block side
constexpr int kRoomFirst = 2, kRoomLast = 7;  // the room's cells inside its block
constexpr int kDoorAt = 4;                    // a door's offset along the side

// The grid of rooms into `map`.
void fill_rooms(ROGUE::CRogueMap& map, int side) {
  const int size = side * kBlock;
  std::vector<cell_t> cells(static_cast<size_t>(size) * size);
  const auto put = [&](int x, int y, const cell_t& cell) { cells[static_cast<size_t>(x + y * size)] = cell; };
  const cell_t passage{0, plovik::stratum::kPassageCell, -1, 1, 0, {0, 0}};
  std::vector<ROGUE::Block> blocks(static_cast<size_t>(side) * side);
  std::vector<ROGUE::Rect> rooms;
  for (int by = 0; by < side; ++by)
    for (int bx = 0; bx < side; ++bx) {
      const int room = 1 + bx + by * side;
      const int x0 = bx * kBlock, y0 = by * kBlock;
      for (int y = kRoomFirst; y <= kRoomLast; ++y)
        for (int x = kRoomFirst; x <= kRoomLast; ++x)
          put(x0 + x, y0 + y, cell_t{room - 1, plovik::stratum::kRoomCell, room, 1, 0, {0, 0}});
      ROGUE::Block& block = blocks[static_cast<size_t>(room - 1)];
      block.Init(ROGUE::kRoomBlock, room);
      rooms.push_back(ROGUE::Rect{bx, by, 1, 1});
      const auto door = [&](int s, int x, int y) {
        block.side[s] = ROGUE::kSidePassage;
        block.door[s] = ROGUE::Point{x, y};
      };
      if (bx > 0) door(ROGUE::kWest, x0 + kRoomFirst - 1, y0 + kDoorAt);
      if (by > 0) door(ROGUE::kNorth, x0 + kDoorAt, y0 + kRoomFirst - 1);
      if (bx + 1 < side) {
        door(ROGUE::kEast, x0 + kRoomLast + 1, y0 + kDoorAt);
        for (int x = x0 + kRoomLast + 1; x <= x0 + kBlock + kRoomFirst - 1; ++x)
          put(x, y0 + kDoorAt, passage);
      }
      if (by + 1 < side) {
        door(ROGUE::kSouth, x0 + kDoorAt, y0 + kRoomLast + 1);
        for (int y = y0 + kRoomLast + 1; y <= y0 + kBlock + kRoomFirst - 1; ++y)
          put(x0 + kDoorAt, y, passage);
      }
    }
  // The cells as a one-room map, then the blocks and rooms of the grid.
  if (!map.CreateFromCells(size, size, std::move(cells))) throw std::runtime_error("cells of the wrong size");
  map.cols = map.rows = side;
  map.blocks = std::move(blocks);
  map.room_cells.assign(rooms.size(), ROGUE::Rect{});
  map.rooms = std::move(rooms);
}

// The peer: breadth-first over the open cells, four neighbours, the cells of
// the way back from `to` as the result (buffers kept between calls).
class cell_search_t {
 public:
  explicit cell_search_t(const ROGUE::CRogueMap& map) : map_(map), from_(map.cells.size()) {}

  size_t run(grid_no from, grid_no to) {
    std::fill(from_.begin(), from_.end(), -1);
    queue_.clear();
    queue_.push_back(from);
    from_[static_cast<size_t>(from)] = from;
    const int w = map_.width, h = map_.height;
    for (size_t head = 0; head < queue_.size(); ++head) {
      const int n = queue_[head];
      if (n == to) break;
      const int x = n % w, y = n / w;
      const int next[4][2] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
      for (const auto& p : next) {
        if (p[0] < 0 || p[1] < 0 || p[0] >= w || p[1] >= h) continue;
        const int m = p[0] + p[1] * w;
        if (!map_.cells[static_cast<size_t>(m)].open || from_[static_cast<size_t>(m)] != -1) continue;
        from_[static_cast<size_t>(m)] = n;
        queue_.push_back(m);
      }
    }
    if (from_[static_cast<size_t>(to)] == -1) return 0;
    size_t steps = 1;
    for (int n = to; n != from; n = from_[static_cast<size_t>(n)]) ++steps;
    return steps;
  }

 private:
  const ROGUE::CRogueMap& map_;
  std::vector<int> from_;
  std::vector<int> queue_;
};

void BM_RouteBesideCellSearch(benchmark::State& state) {
  LogEnabled = 0;  // no device here: the radar's notice is not wanted
  const int side = static_cast<int>(state.range(0));
  plovik::draw::container_t draw;
  plovik::advancer::container_t advancers;
  plovik::stratum::stratum_t stratum;
  const auto start = std::chrono::steady_clock::now();
  const bool generated = state.range(1) != 0;
  // A generated floor of side x side blocks with a room for every three or four of them.
  const ROGUE::RogueParam param{side, side, 1, 1, 3, 2, side * side / 4, side * side / 3, 9, 9, 14, 12, 5, 4};
  const plovik::stratum::fill_function_t fill =
      generated ? plovik::stratum::rogue_fill(param, {0xDEADBEEF, 0xCAFEF00D, 0x8BADF00D, 0x0D15EA5E})
                : plovik::stratum::fill_function_t([side](ROGUE::CRogueMap& map) { fill_rooms(map, side); });
  if (!stratum.build(draw, advancers, fill)) {
    state.SkipWithError("the floor was not built");
    return;
  }
  const double build_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const ROGUE::CRogueMap& map = *stratum.implementation()->map;
  const int size = side * kBlock;
  // Pairs of room cells, spread over the floor by a fixed sequence.
  std::vector<std::pair<grid_no, grid_no>> pairs;
  uint32_t seed = 12345;
  const auto next_room_cell = [&] {
    seed = seed * 1664525u + 1013904223u;
    if (generated) {
      const auto& rects = stratum.implementation()->room_rects;
      const auto& r = rects[(seed >> 8) % rects.size()];
      return static_cast<grid_no>(
          r.x0 + static_cast<int>((seed >> 4) % static_cast<uint32_t>(r.x1 - r.x0)) +
          (r.y0 + static_cast<int>((seed >> 12) % static_cast<uint32_t>(r.y1 - r.y0))) * map.width);
    }
    const int room = static_cast<int>((seed >> 8) % static_cast<uint32_t>(side * side));
    const int x = (room % side) * kBlock + kRoomFirst + static_cast<int>((seed >> 4) % 6);
    const int y = (room / side) * kBlock + kRoomFirst + static_cast<int>((seed >> 12) % 6);
    return static_cast<grid_no>(x + y * size);
  };
  while (pairs.size() < 16) {
    const grid_no a = next_room_cell(), b = next_room_cell();
    if (stratum.room_of(a) != stratum.room_of(b)) pairs.emplace_back(a, b);
  }
  cell_search_t peer(map);
  size_t ours_next = 0, peer_next = 0, waypoints = 0, cells_walked = 0;
  bench::compare_alternately(
      state,
      [&] {
        const auto& [a, b] = pairs[ours_next++ % pairs.size()];
        const std::vector<grid_no> route = stratum.route(a, b, {});
        waypoints += route.size();
        benchmark::DoNotOptimize(route.data());
        return route.empty() ? bench::failed() : -1.0;
      },
      [&] {
        const auto& [a, b] = pairs[peer_next++ % pairs.size()];
        const size_t steps = peer.run(a, b);
        cells_walked += steps;
        return steps == 0 ? bench::failed() : -1.0;
      },
      static_cast<int>(pairs.size()));
  state.counters["cells"] = static_cast<double>(map.cells.size());
  state.counters["doors"] = static_cast<double>(stratum.implementation()->routes.node_count());
  state.counters["passages"] = static_cast<double>(stratum.implementation()->routes.passages().size());
  state.counters["build_ms"] = build_ms;
  state.counters["waypoints_per_route"] =
      ours_next ? static_cast<double>(waypoints) / static_cast<double>(ours_next) : 0;
  state.counters["cells_per_path"] =
      peer_next ? static_cast<double>(cells_walked) / static_cast<double>(peer_next) : 0;
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_RouteBesideCellSearch)
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({8, 1})
    ->Args({16, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
