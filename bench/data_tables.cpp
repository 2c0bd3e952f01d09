// Master-data table figures: bisection lookups per second on a 10,000-record
// table beside std::lower_bound on a plain sorted vector of the same ids (the
// ratio reported as a counter), and the first-access load of a 10 MB table,
// from an archive as the game ships its data, sorted and unsorted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/resource_path.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
using namespace plovik::data;

constexpr size_t kLookupRecords = 10000;
constexpr size_t kLargeBytes = 10u << 20;
constexpr size_t kKeys = 4096;

std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A "FLD1" file of unit records with the given ids.
std::string unit_file(const std::vector<int32_t>& ids) {
  std::string body(ids.size() * unit_record_t::kSize, '\0');
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string id = u32(static_cast<uint32_t>(ids[i]));
    std::memcpy(body.data() + i * unit_record_t::kSize, id.data(), 4);
    body[i * unit_record_t::kSize + 12] = static_cast<char>(i % 11);
  }
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(unit_record_t::kSize) +
         u32(static_cast<uint32_t>(ids.size())) + body;
}

uint32_t next_random(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

struct bench_data_t {
  std::vector<int32_t> lookup_ids;  // sorted, spread over the unit and item kinds
  std::vector<int32_t> keys;        // ids to look up: present ones and gaps
  size_t large_count = kLargeBytes / unit_record_t::kSize;

  bench_data_t() {
    LogEnabled = 0;  // a missing-file warning per run would only be noise
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < kLookupRecords; ++i) lookup_ids.push_back(static_cast<int32_t>(i * 7 + (i % 3)));
    for (size_t i = 0; i < kKeys; ++i) {
      const int32_t id = lookup_ids[next_random(x) % kLookupRecords];
      keys.push_back(i % 4 == 3 ? id + 1 : id);  // a quarter of them miss
    }
    std::vector<int32_t> large_sorted(large_count), large_shuffled;
    for (size_t i = 0; i < large_count; ++i) large_sorted[i] = static_cast<int32_t>(i * 3);
    large_shuffled = large_sorted;
    for (size_t i = large_shuffled.size() - 1; i > 0; --i)
      std::swap(large_shuffled[i], large_shuffled[next_random(x) % (i + 1)]);

    char pattern[] = "/tmp/data-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btUnit.dat", unit_file(lookup_ids));
    pak.add_file("data\\btShop.dat", unit_file(large_sorted));  // loaded under the unit layout below
    pak.add_file("data\\btGrow.dat", unit_file(large_shuffled));
    const fs::path path = folder / "data.pak";
    test_support::write_bytes(path.string(), pak.build());
    OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr);
  }
};

bench_data_t& data() {
  static bench_data_t d;
  return d;
}

void BM_TableLookupVsLowerBound(benchmark::State& state) {
  bench_data_t& d = data();
  table_t& table = get_table(table_id::unit);
  table.ensure();
  if (table.size() != kLookupRecords) state.SkipWithError("table not loaded");
  std::vector<uint32_t> plain(d.lookup_ids.begin(), d.lookup_ids.end());
  using clock = std::chrono::steady_clock;
  clock::duration table_time{}, plain_time{};
  int64_t found = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int32_t key : d.keys) found += find_unit_record(key) ? 1 : 0;
    auto t1 = clock::now();
    for (int32_t key : d.keys) {
      auto it = std::lower_bound(plain.begin(), plain.end(), static_cast<uint32_t>(key));
      found += it != plain.end() && *it == static_cast<uint32_t>(key) ? 1 : 0;
    }
    auto t2 = clock::now();
    table_time += t1 - t0;
    plain_time += t2 - t1;
  }
  benchmark::DoNotOptimize(found);
  const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(d.keys.size());
  const double table_s = std::chrono::duration<double>(table_time).count();
  const double plain_s = std::chrono::duration<double>(plain_time).count();
  state.counters["table_lookups_per_s"] = lookups / table_s;
  state.counters["lower_bound_per_s"] = lookups / plain_s;
  state.counters["table_time_ratio"] = table_s / plain_s;  // > 1: the table is slower
}
BENCHMARK(BM_TableLookupVsLowerBound);

// The first access after a reset: archive read and inflate, header check, positions, sort.
void first_access(benchmark::State& state, table_id id) {
  bench_data_t& d = data();
  table_t& table = get_table(id);
  // The same loader steps under the unit layout, so the 10 MB files need no record type of their own.
  table.record_size = unit_record_t::kSize;
  table.position_offset = unit_record_t::kPositionOffset;
  for (auto _ : state) {
    table.reset();
    table.ensure();
    if (table.size() != d.large_count) state.SkipWithError("table not loaded");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeBytes));
}
void BM_FirstAccess10MBSorted(benchmark::State& state) { first_access(state, table_id::shop); }
void BM_FirstAccess10MBUnsorted(benchmark::State& state) { first_access(state, table_id::grow); }
BENCHMARK(BM_FirstAccess10MBSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstAccess10MBUnsorted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
