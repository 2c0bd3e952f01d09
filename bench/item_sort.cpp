// Camp list ordering figures: a bag of 200 items sorted by name (texts with
// colour codes, widened and stripped once per sort) and by the standard
// comparison, each beside std::stable_sort over the same keys worked out
// beforehand, alternating in one run (bench/paired.h).
#include "camp/menus/item_sort.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/records.h"
#include "data/tables.h"
#include "paired.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
using namespace plovik;
using L = data::unit_layout;

constexpr size_t kKinds = 60;
constexpr size_t kBagSize = 200;

std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

uint32_t next_random(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// Item kinds of every type: consumables (6, 10, 11), weapons, protectors and
// accessories, half of the equipment identified only by chance.
int32_t kind_id(size_t n) {
  static const int32_t bases[] = {0x02000000, 0x02100000, 0x02200000, 0x03000000, 0x04000000, 0x05000000};
  return bases[n % 6] + static_cast<int32_t>(n);
}
int32_t kind_type(size_t n) {
  static const int32_t types[] = {6, 10, 11, 7, 8, 9};
  return types[n % 6];
}

struct bench_data_t {
  data::inventory_t bag;
  camp::sort_context_t context;

  bench_data_t() {
    LogEnabled = 0;
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    std::vector<int32_t> ids(kKinds);
    for (size_t n = 0; n < kKinds; ++n) ids[n] = kind_id(n);
    std::string units;
    for (size_t n = 0; n < kKinds; ++n) {
      std::string record(L::size, '\0');
      auto* p = reinterpret_cast<uint8_t*>(record.data());
      const int32_t type = kind_type(n);
      layout::write(p, L::id, ids[n]);
      layout::write(p, L::category, 0x21000000 + static_cast<int32_t>(n % 9));
      layout::write(p, L::type, type);
      layout::write(p, L::weapon_mask_or_price, static_cast<int32_t>(10 + n * 7 % 90));
      layout::write(p, L::stack_limit_or_weapon_kind, type == 7 ? 1 << (n % 5) : 9);
      layout::write(p, L::base, static_cast<float>(n % 13), 0);
      layout::write(p, L::item_flags, n % 4 == 3 ? 0u : 1u);
      units += record;
    }
    pdlWriter w(pdlWriter::object_root);
    {
      auto group1 = w.open_keyed_object("1");
      uint32_t x = 2463534242u;
      for (size_t n = 0; n < kKinds; ++n) {
        group1.put_string(std::to_string(ids[n]));
        auto names = group1.open_array();
        std::string name = n % 3 == 0 ? "[ff8080]" : "";
        for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + next_random(x) % 26);
        if (n % 5 == 0) name += "[]";
        for (int i = 0; i < 3; ++i) names.put_string(name);
      }
    }
    const std::vector<uint8_t> texts = w.finish();

    char pattern[] = "/tmp/item-sort-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btUnit.dat", "FLD0" + u32(static_cast<uint32_t>(8 + units.size())) + units);
    pak.add_file("data\\btText.dat", std::string(texts.begin(), texts.end()));
    const fs::path path = folder / "data.pak";
    test_support::write_bytes(path.string(), pak.build());
    OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr);

    // Equipment worn by the player (1) and a valet (2); stacks of one so
    // that nothing merges and every sort sees 200 entries.
    uint32_t x = 88675123u;
    for (size_t i = 0; i < kBagSize; ++i) {
      const size_t n = next_random(x) % kKinds;
      data::item_t item(ids[n], next_random(x) % 4 == 0 ? 1 : 2);
      if (item.is_equipment()) {
        item.count_or_owner = static_cast<int32_t>(next_random(x) % 6 == 0 ? 1 + next_random(x) % 2 : 0);
        item.set_level(static_cast<int32_t>(next_random(x) % 3));
      } else {
        item.set_count(item.stack_limit());
      }
      bag.items.push_back(item);
    }
    context.active_player = 1;
    context.base_stats = {10, 20, 30, 40};
  }
};

bench_data_t& bench_data() {
  static bench_data_t d;
  return d;
}

// Ours: the whole sort of a copy of the bag (keys, order, the list rebuilt).
// The peer: std::stable_sort of the keys made beforehand, with the same
// comparison.
template <class Before>
void sort_beside_stable_sort(benchmark::State& state, camp::item_sort_id id, Before before) {
  bench_data_t& d = bench_data();
  std::vector<camp::item_sort_key_t> keys;
  for (const data::item_t& item : d.bag) keys.push_back(camp::make_sort_key(item, d.context, id));
  if (keys.size() != kBagSize) state.SkipWithError("bag not made");
  const bool named = std::any_of(keys.begin(), keys.end(), [](const auto& k) { return !k.name.empty(); });
  if (id == camp::kSortNameUp && !named) state.SkipWithError("no item names");
  data::inventory_t list;
  std::vector<const camp::item_sort_key_t*> order;
  bench::compare_alternately(
      state,
      [&] {
        list = d.bag;
        camp::sort_items(list, id, d.context);
        benchmark::DoNotOptimize(list.items.data());
        return list.size() == kBagSize ? -1.0 : bench::failed();
      },
      [&] {
        order.clear();
        for (const auto& k : keys) order.push_back(&k);
        std::stable_sort(order.begin(), order.end(),
                         [&](const auto* a, const auto* b) { return before(*a, *b); });
        benchmark::DoNotOptimize(order.data());
        return -1.0;
      },
      20);
}

void BM_SortByNameBesideStableSort(benchmark::State& state) {
  sort_beside_stable_sort(state, camp::kSortNameUp,
                          [](const camp::item_sort_key_t& a, const camp::item_sort_key_t& b) {
                            if (a.identified != b.identified) return a.identified;
                            if (a.identified) {
                              if (const int c = a.name.compare(b.name)) return c < 0;
                            }
                            return camp::detailed_before(a, b, a.identified, b.identified);
                          });
}
BENCHMARK(BM_SortByNameBesideStableSort)->UseManualTime()->Iterations(200);

// The standard comparison is not a strict weak order, which std::stable_sort
// may not be given; its peer orders the same keys by what the comparison
// reads first (owner, identified first, table position), a strict order.
void BM_SortStandardBesideStableSort(benchmark::State& state) {
  sort_beside_stable_sort(state, camp::kSortStandard,
                          [](const camp::item_sort_key_t& a, const camp::item_sort_key_t& b) {
                            if (a.owner != b.owner) return a.owner < b.owner;
                            if (a.identified != b.identified) return a.identified;
                            return a.position < b.position;
                          });
}
BENCHMARK(BM_SortStandardBesideStableSort)->UseManualTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
