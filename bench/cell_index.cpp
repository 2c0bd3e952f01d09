// The floor-object index: 200 additions, then 10,000 single-cell queries
// (half of them on occupied cells), beside std::equal_range on a plain
// sorted vector of the same cells, alternating the two sides round by round.
// Reports the time per query of both (additions and sorts included), their
// ratio (ours / plain vector), the sorts per round beside the generations the
// queries saw, and the heap allocations per query of ours. With a move every
// 1,000 queries, both sides sort again after each move.
#include "battle/unit/cell_index.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "battle/unit/lower.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"

namespace {

namespace unit = plovik::battle::unit;
using plovik::battle::cell_index_t;
using point_t = plovik::horizontal_t<int>;

constexpr int kSide = 64;
constexpr int kObjects = 200;
constexpr int kQueries = 10000;

// A fixed stream of grid points (xorshift32).
struct points_t {
  uint32_t state = 0x9E3779B9u;
  point_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return {static_cast<int>(state % kSide), static_cast<int>((state >> 8) % kSide)};
  }
};

int32_t cell_of(point_t p) { return static_cast<int32_t>(plovik::stratum::cell_index(p)); }

struct bench_data_t {
  std::vector<std::shared_ptr<unit::lower_t>> objects;
  std::vector<point_t> queries;
  std::vector<point_t> moves;  // where object n % kObjects goes at move n

  bench_data_t() {
    LogEnabled = 0;
    plovik::stratum::set_grid_size(kSide, kSide);
    points_t points;
    for (int n = 0; n < kObjects; ++n) {
      unit::lower_base_init_t init;
      init.id = 0x20000001u + static_cast<uint32_t>(n);
      const point_t p = points.next();
      init.x = p.x;
      init.z = p.y;
      objects.push_back(std::make_shared<unit::lower_t>(init));
    }
    for (int n = 0; n < kQueries; ++n)
      queries.push_back(n % 2 ? objects[static_cast<size_t>(n / 2 % kObjects)]->corner() : points.next());
    for (int n = 0; n < kQueries; ++n) moves.push_back(points.next());
  }
  // Puts every object back where it started.
  void reset() {
    points_t points;
    for (const auto& object : objects) {
      const point_t p = points.next();
      object->move_to(p.x, p.y);
    }
  }
};

bench_data_t& bench_data() {
  static bench_data_t d;
  return d;
}

struct ours_t {
  int64_t hits = 0;
  uint64_t sorts = 0;
  int32_t generations_seen = 0;

  void run(bench_data_t& d, int moves_every) {
    cell_index_t index;
    for (const auto& object : d.objects) index.add(object);
    int32_t last_generation = 0;
    for (int n = 0; n < kQueries; ++n) {
      if (moves_every && n > 0 && n % moves_every == 0) {
        const auto& moved = d.objects[static_cast<size_t>(n % kObjects)];
        const point_t to = d.moves[static_cast<size_t>(n)];
        moved->move_to(to.x, to.y);
        index.touch();
      }
      if (index.generation() != last_generation) {
        last_generation = index.generation();
        ++generations_seen;
      }
      const point_t q = d.queries[static_cast<size_t>(n)];
      hits += index.any_on({q.x, q.y, q.x + 1, q.y + 1});
    }
    sorts += index.sorts();
  }
};

struct plain_t {
  int64_t hits = 0;

  void run(bench_data_t& d, int moves_every) {
    std::vector<int32_t> cells;
    for (const auto& object : d.objects) cells.push_back(cell_of(object->corner()));
    std::sort(cells.begin(), cells.end());
    std::vector<int32_t> by_object;  // each object's cell, for the moves
    for (const auto& object : d.objects) by_object.push_back(cell_of(object->corner()));
    for (int n = 0; n < kQueries; ++n) {
      if (moves_every && n > 0 && n % moves_every == 0) {
        const auto o = static_cast<size_t>(n % kObjects);
        const int32_t from = by_object[o];
        const int32_t to = cell_of(d.moves[static_cast<size_t>(n)]);
        by_object[o] = to;
        *std::lower_bound(cells.begin(), cells.end(), from) = to;
        std::sort(cells.begin(), cells.end());
      }
      const auto [first, last] =
          std::equal_range(cells.begin(), cells.end(), cell_of(d.queries[static_cast<size_t>(n)]));
      hits += first != last;
    }
  }
};

void BM_SingleCellQueries(benchmark::State& state) {
  bench_data_t& d = bench_data();
  const int moves_every = static_cast<int>(state.range(0));

  // The answers agree before anything is timed.
  ours_t check_ours;
  plain_t check_plain;
  d.reset();
  check_ours.run(d, moves_every);
  d.reset();
  check_plain.run(d, moves_every);
  if (check_ours.hits != check_plain.hits) state.SkipWithError("hits differ from the plain vector");

  // Allocations of the queries alone: the index is built and sorted first.
  d.reset();
  cell_index_t warm;
  for (const auto& object : d.objects) warm.add(object);
  warm.sort();
  int n = 0;
  const double allocs = bench::allocations_per_call(kQueries, [&] {
    const point_t q = d.queries[static_cast<size_t>(n++)];
    benchmark::DoNotOptimize(warm.any_on({q.x, q.y, q.x + 1, q.y + 1}));
  });

  ours_t ours;
  plain_t plain;
  int rounds = 0;
  bench::paired_rounds(
      state, "plain",
      [&] {
        ours.run(d, moves_every);
        ++rounds;
      },
      [&] { plain.run(d, moves_every); }, [&] { d.reset(); }, [&] { d.reset(); });
  benchmark::DoNotOptimize(ours.hits);
  benchmark::DoNotOptimize(plain.hits);
  state.counters["ours_ns_per_query"] = state.counters["ours_ms"] * 1e6 / kQueries;
  state.counters["plain_ns_per_query"] = state.counters["plain_ms"] * 1e6 / kQueries;
  state.counters["sorts_per_round"] = rounds ? static_cast<double>(ours.sorts) / rounds : 0.0;
  state.counters["generations_queried_per_round"] =
      rounds ? static_cast<double>(ours.generations_seen) / rounds : 0.0;
  state.counters["hits_per_round"] = static_cast<double>(check_ours.hits);
  state.counters["allocs_per_query"] = allocs;
  state.counters["load"] = bench_support::load_average();
}

BENCHMARK(BM_SingleCellQueries)->Arg(0)->Arg(1000)->Iterations(200);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
