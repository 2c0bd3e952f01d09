// Warm per-turn queries of battle units: over 50 units, a passive presence
// test and the stats (base stats, kind-1 bonus, the kind's bonus) beside the
// same lookups in a plain std::multimap of the same entries. Reports the
// time per query of both, their ratio (ours / multimap, median of rounds that
// alternate the two sides) and the heap allocations per query of ours.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "battle/unit/npc_unit.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "load_average.h"
#include "median.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/record_layout.h"
#include "plib/resource_path.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;

// The setup writes a small archive with a unit, a passive and a condition table, mounts it, and
// makes each unit from those records together with a plain multimap copy of what its sets hold.
// BM_UnitQueries first checks that both sides give the same answers, then warms up, counts
// allocations and times the two sides in turn. Both benchmarks share one bench_data_t, built on
// first use. The archive must be open before any record is looked up, and the multimap copies are
// taken only once a unit's sets are filled.
constexpr int kUnits = 50;
constexpr int32_t kRace = 0x01000001;
// Row n of the passive table and row n of the condition table both have the id kFirstPassive + n,
// for n from 0 to 11.
constexpr int32_t kFirstPassive = 0x24000100;
// The kinds of the rows, one passive id per kind; kind 1 rows raise stats.
constexpr int32_t kKinds[] = {1, 1, 25, 27, 28, 58, 65, 86, 94, 119, 16, 32};
constexpr int kPassives = static_cast<int>(std::size(kKinds));
// Presence tests cycle through these: present and absent kinds.
constexpr int32_t kProbes[] = {1, 29, 94, 95, 119, 91, 65, 7};

// Low byte first, whatever the machine's own order: 0x0102 becomes 02 01 00 00.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Joins the records behind a 16-byte header: the mark, the size of the whole file with its header,
// the size of one record and the number of records. Each string must be exactly Layout::size long,
// since the header gives one size for all of them. An empty list gives the header alone with a
// count of 0.
template <class Layout>
std::string fld1(const std::vector<std::string>& records) {
  std::string body;
  for (const std::string& r : records) body += r;
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(Layout::size) +
         u32(static_cast<uint32_t>(records.size())) + body;
}

std::string unit_row() {
  using L = data::unit_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, kRace);
  plovik::layout::write(p, L::create_value, 1);
  // Base values 100, 110, 120 and 130, different so that a mixed-up stat index shows in the
  // comparison.
  for (size_t i = 0; i < 4; ++i) plovik::layout::write(p, L::base, 100.0f + 10.0f * i, i);
  return r;
}

// n indexes kKinds, so it must stay below kPassives. The two kind-1 rows, n = 0 and 1, get targets
// 0 and 1 and so raise different stats. With a base of 100, one count of such a row adds 0.25 *
// 100 + 5 = 30.
std::string passive_row(int n) {
  using L = data::passive_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, kFirstPassive + n);
  plovik::layout::write(p, L::kind, kKinds[n]);
  plovik::layout::write(p, L::target, n % 4);
  plovik::layout::write(p, L::first_amount, 5.0f);
  plovik::layout::write(p, L::second_amount, 0.25f);
  return r;
}

std::string condition_row(int n) {
  using L = data::condition_layout;
  std::string r(L::size, '\0');
  plovik::layout::write(reinterpret_cast<uint8_t*>(r.data()), L::id, kFirstPassive + n);
  return r;
}

// A unit whose level, hp and speed are constants and whose setters change nothing, so its stats
// depend only on the base values, the two passive sets and the fixed bonus. The sets are public
// because bench_data_t fills one directly and reads both.
class bench_unit_t : public unit::npc_unit_t {
 public:
  explicit bench_unit_t(const unit::unit_init_t& init) : npc_unit_t(init, false) {}
  int32_t level() override { return 20; }
  int32_t base_level() override { return 20; }
  int32_t peak_level() override { return 20; }
  int32_t level_cap() override { return 99; }
  unit::level_result_t set_level(int32_t) override { return {}; }
  unit::level_result_t add_exp(int32_t) override { return {}; }
  int32_t fix_exp(int32_t) override { return 20; }
  double hp() override { return 50.0; }
  int set_hp(double, bool, double) override { return 0; }
  int set_hp(double, bool) override { return 0; }
  unit::speed_t speed() override { return {2, false}; }
  // The same 1, 2, 3, 4 is given in three places: here, in add_bonus and at the end of
  // plain_unit_t::stats. They must change together or the comparison before the timing fails.
  unit::stats_t bonus(const unit::stats_t&) override { return {1, 2, 3, 4}; }
  void add_bonus(unit::stats_t& stats, const unit::stats_t&) override {
    for (size_t i = 0; i < 4; ++i) stats[i] += static_cast<double>(i + 1);
  }
  const data::passive_set_t& shared_passives() override { return shared; }
  data::condition_set_t& own_passives_mut() override { return own; }
  const data::condition_set_t* own_passives() override { return &own; }
  data::passive_set_t shared;
  data::condition_set_t own;
};

// The same entries as one unit's two sets, in a plain multimap by kind.
struct plain_unit_t {
  struct entry_t {
    data::passive_record_t row;
    uint32_t count;
  };
  // One kind can have several rows, as kind 1 does, so the key isn't unique.
  std::multimap<int32_t, entry_t> entries;
  unit::stats_t base{};

  bool has(int32_t kind) const { return entries.find(kind) != entries.end(); }
  // Each count adds its share of the unchanged base, not of the running sum, so repeats don't
  // compound: a base of 100 with a count of 2 gives 100 + 30 + 30 = 160, where compounding would
  // give 167.5. The fixed bonus follows, and last the first stat is raised to at least 1.
  unit::stats_t stats() const {
    unit::stats_t out = base;
    auto [first, last] = entries.equal_range(1);
    for (auto it = first; it != last; ++it) {
      const int32_t p = it->second.row.target();
      for (uint32_t n = 0; n < it->second.count; ++n)
        out[static_cast<size_t>(p)] +=
            it->second.row.second_amount() * base[static_cast<size_t>(p)] + it->second.row.first_amount();
    }
    for (size_t i = 0; i < 4; ++i) out[i] += static_cast<double>(i + 1);
    out[0] = std::max(out[0], 1.0);
    return out;
  }
};

struct bench_data_t {
  std::vector<std::shared_ptr<bench_unit_t>> units;
  // plain[u] mirrors units[u]; the two vectors are filled in pairs and read by the same index.
  std::vector<plain_unit_t> plain;

  bench_data_t() {
    LogEnabled = 0;
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    std::vector<std::string> passives, conditions;
    for (int n = 0; n < kPassives; ++n) {
      passives.push_back(passive_row(n));
      conditions.push_back(condition_row(n));
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/unit-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btUnit.dat", fld1<data::unit_layout>({unit_row()}));
    pak.add_file("data\\btPassive.dat", fld1<data::passive_layout>(passives));
    pak.add_file("data\\btCondition.dat", fld1<data::condition_layout>(conditions));
    const fs::path path = folder / "data.pak";
    test_support::write_bytes(path.string(), pak.build());
    OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr);

    int32_t counter = 1;
    for (int u = 0; u < kUnits; ++u) {
      const unit::unit_init_t init = unit::unit_init_t::from_args(
          nullptr, &counter, data::find_unit_record(kRace), u, 0, 0, 0, {1, 2, 3, 4});
      auto made = std::make_shared<bench_unit_t>(init);
      plain_unit_t peer;
      // Each unit: most passives shared (some counted twice), a few its own.
      for (int n = 0; n < kPassives; ++n) {
        // For unit 0, passives 0, 5 and 10 become its own, 3, 6 and 9 are left out, and 1, 2, 4,
        // 7, 8 and 11 are shared, the odd ones counted twice. Adding u shifts the pattern from
        // unit to unit, and it repeats after 15 units. The test for 5 comes first, so a sum of 15
        // makes the passive the unit's own.
        if ((n + u) % 5 == 0) {
          made->add_passive(data::find_condition_record(kFirstPassive + n), 2.0);
        } else if ((n + u) % 3 != 0) {
          data::add_passives(made->shared, kFirstPassive + n, 1 + static_cast<uint32_t>(n % 2));
        }
      }
      // Copied from the filled sets rather than from the rule above, so the multimap holds what
      // the unit really got.
      for (const auto& [kind, e] : made->shared)
        peer.entries.emplace(kind, plain_unit_t::entry_t{e.passive.row, e.count});
      for (const auto& [kind, e] : made->own) peer.entries.emplace(kind, plain_unit_t::entry_t{e.passive, 1});
      peer.base = made->base_stats();
      units.push_back(made);
      plain.push_back(std::move(peer));
    }
  }
};

bench_data_t& bench_data() {
  // Built once and kept, since the library may call a benchmark function several times while it
  // looks for an iteration count.
  static bench_data_t d;
  return d;
}

// One turn's queries over every unit: `probes` presence tests and one stats.
template <class F>
double time_turn(F&& turn) {
  const auto start = std::chrono::steady_clock::now();
  turn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_UnitQueries(benchmark::State& state, bool stats_query) {
  bench_data_t& d = bench_data();
  // One turn is 20 * 50 = 1000 queries. Over 20 repeats every unit meets all eight probes, because
  // the index moves on by one with each repeat.
  constexpr int kRepeats = 20;
  int64_t sink = 0;
  double sum = 0;
  auto ours = [&] {
    for (int r = 0; r < kRepeats; ++r)
      for (int u = 0; u < kUnits; ++u) {
        bench_unit_t& unit = *d.units[static_cast<size_t>(u)];
        if (stats_query)
          sum += unit.stats()[0];
        else
          sink += unit.has_passive(kProbes[(u + r) % std::size(kProbes)]);
      }
  };
  // Must keep the same loops and probe order as `ours`, or the ratio compares different work.
  auto peer = [&] {
    for (int r = 0; r < kRepeats; ++r)
      for (int u = 0; u < kUnits; ++u) {
        const plain_unit_t& unit = d.plain[static_cast<size_t>(u)];
        if (stats_query)
          sum += unit.stats()[0];
        else
          sink += unit.has(kProbes[(u + r) % std::size(kProbes)]);
      }
  };
  // The answers agree before anything is timed.
  for (int u = 0; u < kUnits; ++u) {
    bench_unit_t& unit = *d.units[static_cast<size_t>(u)];
    const plain_unit_t& p = d.plain[static_cast<size_t>(u)];
    for (int32_t kind : kProbes)
      if (unit.has_passive(kind) != p.has(kind)) state.SkipWithError("presence differs from the multimap");
    if (unit.stats() != p.stats()) state.SkipWithError("stats differ from the multimap");
  }
  ours();  // warm
  const double queries = static_cast<double>(kRepeats) * kUnits;
  // One call of `ours` is a whole turn, so its allocations are divided by 1000 to get the figure
  // per query.
  const double allocs = bench::allocations_per_call(1, ours) / queries;
  std::vector<double> ours_ns, peer_ns, ratios;
  bool swap = false;
  for (auto _ : state) {
    double a, b;
    if (swap) {
      b = time_turn(peer);
      a = time_turn(ours);
    } else {
      a = time_turn(ours);
      b = time_turn(peer);
    }
    swap = !swap;
    // A turn of 0.0001 s gives 0.0001 / 1000 * 1e9 = 100 ns per query.
    ours_ns.push_back(a / queries * 1e9);
    peer_ns.push_back(b / queries * 1e9);
    // Both turns have the same number of queries, so the ratio needs no scaling. Taking it within
    // a round lets a slow spell of the machine weigh on both sides.
    ratios.push_back(a / b);
    // Only our side counts as the iteration's time; the multimap's share appears in the counters
    // alone.
    state.SetIterationTime(a);
  }
  // Uses the results of both lambdas, so the compiler can't drop the queries as dead work.
  benchmark::DoNotOptimize(sink);
  benchmark::DoNotOptimize(sum);
  state.counters["ours_ns_per_query"] = bench::median(ours_ns);
  state.counters["multimap_ns_per_query"] = bench::median(peer_ns);
  // The median of the per-round ratios, which can differ from the ratio of the two medians above.
  state.counters["ratio"] = bench::median(ratios);
  state.counters["allocs_per_query"] = allocs;
  state.counters["load"] = bench_support::load_average();
}

void BM_PassivePresence(benchmark::State& state) { BM_UnitQueries(state, false); }
void BM_Stats(benchmark::State& state) { BM_UnitQueries(state, true); }
BENCHMARK(BM_PassivePresence)->UseManualTime();
BENCHMARK(BM_Stats)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
