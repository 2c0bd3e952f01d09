// Game-data document figures for a full game state (a full bag, storage and
// delivery lists, every valet with its status entry): a save with every
// section changed, a save right after a load (byte copies), a load, and a
// load followed by the first access of every section; beside them the same
// values encoded with the plain document writer in one pass.
#include "data/game_document.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/document_codec.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/resource_path.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
using namespace plovik::data;

// Measures saving and loading of one large, fixed game state held in global sections. The first
// call to setup() writes a small archive of generated item records, opens it, installs the section
// decoders, fills the sections and keeps one encoded document as input for the loads. Since the
// sections are shared by the whole program, each benchmark first puts them into the state it
// needs: some refill them with fill_state(), others overwrite them by reading the kept document.
// That preparation stays outside the timed loops unless it is part of what is measured.
constexpr int32_t kValets = 150;
constexpr int32_t kItemKinds = 64;
constexpr size_t kBag = 15, kStorage = 50, kDelivery = 100;

// Writes the lowest byte first whatever the host's byte order, so 0x02000003 becomes the bytes 03
// 00 00 02.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Item records: weapons, protectors and stacking consumables.
std::string unit_file() {
  std::string body;
  for (int32_t i = 0; i < kItemKinds; ++i) {
    std::string r(76, '\0');
    // The kind cycles with the index, and the index is added to the kind's base: record 4 is kind
    // 1 with id 0x03000004. item_id() repeats this arithmetic, so change both together or the
    // filled lists will name ids that have no record.
    const int32_t kind = i % 3;
    const uint32_t id = kind == 0 ? 0x02000000u + i : kind == 1 ? 0x03000000u + i : 0x04000000u + i;
    const uint32_t type = kind == 0 ? 6 : kind == 1 ? 7 : 8;
    std::memcpy(r.data(), u32(id).data(), 4);
    std::memcpy(r.data() + 12, u32(type).data(), 4);
    std::memcpy(r.data() + 24, u32(kind == 0 ? 99 : 1).data(), 4);
    std::memcpy(r.data() + 68, u32(1).data(), 4);
    body += r;
  }
  // The length field counts its own eight-byte header as well as the records: 8 + 64 * 76 = 4872.
  return "FLD0" + u32(static_cast<uint32_t>(8 + body.size())) + body;
}

// Wraps after the last generated record, so index 64 gives 0x02000000 again, just as index 0 does,
// and a list of any length uses only ids that unit_file() wrote.
int32_t item_id(size_t i) {
  const int32_t n = static_cast<int32_t>(i % kItemKinds);
  const int32_t kind = n % 3;
  return (kind == 0 ? 0x02000000 : kind == 1 ? 0x03000000 : 0x04000000) + n;
}

void fill_list(inventory_t& list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    item_t item(item_id(i), 2);
    // The two branches give items different data to encode: equipment gets a level from 0 to 11
    // and an append value from 0 to 8, while other items get a count from 1 to 20, so no stack is
    // empty.
    if (item.is_equipment()) {
      item.set_level(static_cast<int32_t>(i % 12));
      item.append[0] = static_cast<int32_t>(i % 9);
      if (i % 4 == 0) item.count_or_owner = 1;
    } else {
      item.set_count(static_cast<int32_t>(1 + i % 20));
    }
    // Appended directly, without merging, so repeated ids stay separate entries and the delivery
    // list really reaches 100 although there are only 64 ids.
    list.items.push_back(item);
  }
}

void fill_state() {
  // The lists and sets below are added to, not replaced. Without the reset, a second call would
  // make the bag longer and the document larger.
  reset_all();
  // The cast to a signed type comes before the subtraction, so negative values are possible: index
  // 136 gives 5032 % 5000 - 100 = -68. The whole range is -100 to 4899.
  for (size_t i = 0; i < 1000; ++i) set_ivalue(i, static_cast<int32_t>(i * 37 % 5000) - 100);
  for (size_t i = 0; i < 100; ++i) set_fvalue(i, static_cast<double>(i) * 0.25);
  for (size_t i = 0; i < 50; ++i) set_string(i, "a saved text value");
  player_section().for_write() = {50, 60, 1234567};
  existing_players().for_write() = {1, 2, 3, 4};
  valet_map_t& valets = valet_section().for_write();
  // Valet ids run from 0x101 to 0x196 and key every per-valet map here as well as the status
  // entries. The party and the active set below take their ids from the same range, so they refer
  // to valets that exist.
  for (int32_t id = 1; id <= kValets; ++id) {
    valet_t v;
    v.unit_id = 0x100 + id;
    v.level = id % 99;
    v.best_level = id % 99;
    v.experience = id * 1000;
    v.youkon = {0, id, id * 2, id * 3};
    valets[0x100 + id] = v;
    capture_map().for_write()[0x100 + id] = id % 5;
    youriki_values().for_write()[0x100 + id] = id * 7;
    youriki_ranks().for_write()[0x100 + id] = id % 4;
    best_experience().for_write()[0x100 + id] = id * 900;
    status().entry(0x100 + id).hp = 10.5 * id;
  }
  party_section().for_write() = {0x101, 0x102, 0x103};
  for (int32_t id = 1; id <= 40; ++id) active_valets().for_write().insert(0x100 + id);
  for (int32_t id = 1; id <= 500; ++id) kill_set().for_write().insert(0x1000 + id);
  fill_list(bag_for_write(), kBag);
  fill_list(storage_for_write(), kStorage);
  fill_list(delivery_for_write(), kDelivery);
  for (auto& s : shortcut_section().for_write()) s = {item_id(3), 2};
  status().for_write().hp = 300.0;
  dungeon_values_t& d = dungeon().touch();
  // Two hundred steps reach only 64 distinct ids because item_id() wraps; the later steps store
  // the same value again.
  for (int32_t i = 0; i < 200; ++i) d.appraisal.states[item_id(static_cast<size_t>(i))] = 2;
  dung2().weighted = {{5, 10}, {6, 20}};
  result_section().for_write() = {1, 2, 3, true};
}

// Every section changed: the next save encodes all of them.
void touch_everything() {
  for (section_base_t* section : sections()) section->touch();
  status().touch();
  // Each status entry carries its own bytes with a present flag, apart from the section's state.
  // Clearing the flags as well keeps the next save from reusing entry bytes.
  for (auto& [id, entry] : status().entries()) entry.bytes.present = false;
  dungeon().touch();
}

// The steps depend on their order: the archive is opened before items are made, the decoders are
// installed before any benchmark reads a document, and the document is encoded last so that it
// holds the filled state.
struct bench_setup_t {
  std::vector<uint8_t> document;
  bench_setup_t() {
    LogEnabled = 0;
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    // This must be a writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/document-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    test_support::pak_writer_t pak;
    pak.add_file("data\\btUnit.dat", unit_file());
    const fs::path path = folder / "data.pak";
    test_support::write_bytes(path.string(), pak.build());
    OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr);
    install_section_decoders();
    fill_state();
    document = game_data_bytes();
  }
};

bench_setup_t& setup() {
  // Built on the first call and then kept, so the library can enter a benchmark function several
  // times without opening the archive again.
  static bench_setup_t s;
  return s;
}

void BM_SaveEverySectionChanged(benchmark::State& state) {
  setup();
  // An earlier benchmark may have left loaded sections behind, so the values are set afresh before
  // timing.
  fill_state();
  size_t bytes = 0;
  for (auto _ : state) {
    // Has to run in every iteration, because a save could otherwise reuse bytes from the one
    // before. Its own cost is therefore part of the measured time.
    touch_everything();
    std::vector<uint8_t> doc = game_data_bytes();
    bytes = doc.size();
    benchmark::DoNotOptimize(doc.data());
  }
  state.counters["document_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEverySectionChanged)->Unit(benchmark::kMicrosecond);

void BM_SaveRightAfterLoad(benchmark::State& state) {
  bench_setup_t& s = setup();
  // One load before the loop is enough: nothing touches a section between the saves, so later
  // iterations also save unchanged sections.
  if (!read_game_data(s.document)) state.SkipWithError("load failed");
  for (auto _ : state) {
    std::vector<uint8_t> doc = game_data_bytes();
    benchmark::DoNotOptimize(doc.data());
  }
}
BENCHMARK(BM_SaveRightAfterLoad)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
  bench_setup_t& s = setup();
  for (auto _ : state)
    if (!read_game_data(s.document)) state.SkipWithError("load failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.document.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

void BM_LoadAndDecodeEverySection(benchmark::State& state) {
  bench_setup_t& s = setup();
  for (auto _ : state) {
    if (!read_game_data(s.document)) state.SkipWithError("load failed");
    // Loading alone does not pay for decoding, so each section is forced here. Status entries are
    // then looked up one by one and the dungeon through its own accessor, as neither is left to
    // the section loop.
    for (section_base_t* section : sections()) section->ensure_parsed();
    for (auto& [id, entry] : status().entries()) benchmark::DoNotOptimize(status().find_entry(id));
    benchmark::DoNotOptimize(dungeon().get().first_id);
  }
}
BENCHMARK(BM_LoadAndDecodeEverySection)->Unit(benchmark::kMicrosecond);

// The same values through the plain writer: one document, no enclosed blocks.
void BM_PlainWriterSameValues(benchmark::State& state) {
  setup();
  fill_state();
  using namespace codec;
  size_t bytes = 0;
  for (auto _ : state) {
    pdlWriter w(pdlWriter::object_root);
    // The array object lives for one call only, so it is gone before the next key is opened. The
    // braces around the status block below give its array the same short life.
    auto section = [&w](const char* key, auto encode, const auto& value) {
      auto a = w.open_keyed_array(key);
      encode(a, value);
    };
    section("ivalue", encode_ints, ivalues());
    section("fvalue", encode_reals, fvalues());
    section("svalue", encode_texts, svalues());
    section("pc", encode_player, player());
    section("exist", encode_id_set, existing_players().get());
    section("dvalet", encode_valets, valets());
    section("pvalet", encode_ints, party());
    section("avalet", encode_id_set, active_valets().get());
    section("cvalet", encode_id_map, capture_map().get());
    section("vyriki", encode_id_map, youriki_values().get());
    section("ryriki", encode_id_map, youriki_ranks().get());
    section("rdrp", encode_drop_streams, drop_streams());
    section("items", encode_inventory, bag());
    section("strage", encode_inventory, storage());
    section("delivery", encode_inventory, delivery());
    section("shortcut", encode_shortcuts, shortcuts());
    section("kill", encode_id_set, kill_set().get());
    section("bexp", encode_id_map, best_experience().get());
    {
      auto a = w.open_keyed_array("status");
      encode_status(a, status());
    }
    section("dungeon", encode_dungeon, dungeon().get());
    section("dung2", encode_dung2, dung2());
    section("result", encode_result, result());
    std::vector<uint8_t> doc = w.finish();
    bytes = doc.size();
    benchmark::DoNotOptimize(doc.data());
  }
  // Reported under the same name as in the changed-sections save, so the two document sizes can be
  // compared directly.
  state.counters["document_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlainWriterSameValues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
