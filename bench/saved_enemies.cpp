// Restoring 50 saved enemies from their saved objects: ours keeps each
// enemy's "npc" bytes undecoded (the block is read on first use), the peer
// restores the same objects and decodes every block at once. Both read the
// same documents; the figure is the per-round ratio ours / decode-all.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/unit/enemy_record.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/saved_objects.h"
#include "data/tables.h"
#include "data/document_codec.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;

constexpr int kEnemies = 50;
constexpr int32_t kRace = 0x01000001;
constexpr int32_t kItemRace = 0x01000006;

// A unit table in memory: one enemy race (kind 1) and one item (kind 6).
void install_units() {
  // Static because the table keeps bare pointers into these bytes after the function returns; a
  // local vector would leave them dangling.
  static std::vector<uint8_t> rows = [] {
    constexpr size_t size = data::unit_layout::size;
    std::vector<uint8_t> out(size * 2, 0);
    const int32_t fields[2][2] = {{kRace, 1}, {kItemRace, 6}};
    for (size_t i = 0; i < 2; ++i) {
      // Each row gets its id at offset 0 and its kind at offset 12; everything else stays zero.
      std::memcpy(out.data() + i * size, &fields[i][0], 4);
      std::memcpy(out.data() + i * size + 12, &fields[i][1], 4);
    }
    return out;
  }();
  data::table_t& table = data::get_table(data::table_id::unit);
  table.stale = 0;
  table.begin = rows.data();
  table.end = rows.data() + rows.size();
}

// 50 saved enemies, each carrying n % 4 items, at levels 1 to 50.
std::vector<std::vector<uint8_t>> saved_documents() {
  std::vector<std::vector<uint8_t>> out;
  for (int n = 0; n < kEnemies; ++n) {
    unit::enemy_state_t state = unit::enemy_state_t::initial();
    state.levels.level = n + 1;
    state.base_level = n + 1;
    state.hp = 10.0 + n;
    // Enemy 7 gets three items with counts 1, 2 and 3, enemy 8 none. Over all 50 enemies that
    // makes 73 items to decode.
    for (int k = 0; k < n % 4; ++k) {
      // The item is made from its unit record, so install_units must have run before the documents
      // are built.
      data::item_t item(data::find_unit_record(kItemRace), 0);
      item.set_count(k + 1);
      state.items.push_back(item);
    }
    state.carried = n;
    const std::vector<uint8_t> npc = unit::encode_enemy_state(state);
    pdlWriter w(pdlWriter::object_root);
    w.put_string("unit");
    w.put_int(0x20000001 + n);
    w.put_string("race");
    w.put_int(kRace);
    w.put_string("x");
    // Sixteen enemies to a row give every enemy its own cell: n = 49 stands at x 1, z 3.
    w.put_int(n % 16);
    w.put_string("z");
    w.put_int(n / 16);
    w.put_string("dir");
    w.put_int(n % 8);
    w.put_string("seeds");
    w.put_uint64(0x1234u + static_cast<uint32_t>(n), 0x9876u);
    w.put_string("type");
    w.put_uint(0x100);
    {
      // The inner braces end the array writer's life before the next key is put into the outer
      // object.
      auto general = w.open_keyed_array("general");
      general.put_int(0);
    }
    w.put_string("npc");
    w.put_binary(npc);
    out.push_back(w.finish());
  }
  return out;
}

// One side of the comparison, with its own units and id counter, so neither side's rounds disturb
// the other's.
struct side_t {
  std::vector<std::shared_ptr<unit::unit_t>> made;
  int32_t counter = 1;
  int64_t levels = 0;

  void run(const std::vector<std::vector<uint8_t>>& documents, bool decode_all) {
    // Drops the units of the previous round, so each run also pays for destroying them, on both
    // sides alike.
    made.clear();
    for (const std::vector<uint8_t>& bytes : documents) {
      const pdlValue saved = pdl_decode_range(bytes, false);
      unit::unit_id_t saved_id = 0;
      made.push_back(unit::restore_unit(nullptr, &counter, saved, saved_id));
    }
    if (!decode_all) return;
    // Asking for state() is what forces the kept bytes to be decoded. The sum uses the result and
    // grows with every run, as it is not reset.
    for (const auto& unit : made) levels += static_cast<unit::enemy_unit_t&>(*unit).state().levels.level;
  }
};

void BM_RestoreSavedEnemies(benchmark::State& state) {
  LogEnabled = 0;
  install_units();
  const std::vector<std::vector<uint8_t>> documents = saved_documents();
  side_t ours, peer;
  // One untimed run of each side, which gives the checks below something to look at before any
  // round is measured.
  ours.run(documents, false);
  peer.run(documents, true);
  for (const auto& unit : peer.made)
    if (!unit) state.SkipWithError("an enemy did not restore");
  // Levels 1 to 50 add up to 1275. This holds only after exactly one decoding run, so the check
  // has to stay ahead of the paired rounds, which add to the same sum.
  if (peer.levels != kEnemies * (kEnemies + 1) / 2) state.SkipWithError("the decoded levels differ");
  bench::paired_rounds(
      state, "decode_all", [&] { ours.run(documents, false); }, [&] { peer.run(documents, true); });
  benchmark::DoNotOptimize(ours.made);
  benchmark::DoNotOptimize(peer.levels);
  // Reads a counter that the paired rounds leave behind, so it must follow them. Milliseconds per
  // round become microseconds per enemy: 2 ms would be 2000 / 50 = 40.
  state.counters["ours_us_per_enemy"] = state.counters["ours_ms"] * 1e3 / kEnemies;
  state.counters["decode_all_us_per_enemy"] = state.counters["decode_all_ms"] * 1e3 / kEnemies;
  state.counters["load"] = bench_support::load_average();
}

// A fixed count, so the library does not search for one by calling the function repeatedly.
BENCHMARK(BM_RestoreSavedEnemies)->Iterations(400);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
