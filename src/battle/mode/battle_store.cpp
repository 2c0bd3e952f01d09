// Writing the battle in progress as the root object of its own document: the
// counters, the reveal record, the floor map, the result record, the engines,
// how the floor was made, the marked units, then every unit and floor object.
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/game_document.h"
#include "plib/pdl.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace battle_store_local {

// The two halves go in as one 64-bit value under the key; read_engine takes it back with
// pdl_get_uint64 and hands it to set_state, so a restored engine goes on from the saved state.
void put_engine(pdlWriter& out, const char* key, const Xorshift::xorshift_t<64>& engine) {
  out.put_string(key);
  out.put_uint64(engine.low, engine.high);
}

// The four seed words, each little-endian.
std::array<uint8_t, 16> seed_bytes(const Xorshift::xorshift_t<128>& seeds) {
  const uint32_t words[4] = {seeds.x, seeds.y, seeds.z, seeds.w};
  std::array<uint8_t, 16> out{};
  // Byte i comes from word i / 4, lowest byte first: i = 5 gives the second byte of y.
  // read_engines accepts a block of exactly 16 bytes, so the size and this order belong to the
  // saved format.
  for (size_t i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
  return out;
}

// The elements carry no names: read_turn takes them back by position, so an element added, dropped
// or moved here must change there too. first_turn is not written, since the reader derives it from
// turn == 1.
void put_turn(pdlWriter& out, const system_t::implement_t& b) {
  auto a = out.open_keyed_array("turn");
  a.put_uint(b.step_no);
  a.put_uint(static_cast<uint32_t>(b.turn));
  a.put_bool(b.valets_act);
  a.put_bool(b.enemies_act);
  a.put_uint(b.player_turns);
  a.put_uint(b.shown_step);
  a.put_uint(b.shown_turn);
}

void put_general(pdlWriter& out, const system_t::implement_t& b) {
  const general_t& g = *b.general;
  auto a = out.open_keyed_array("general");
  // Paired with next_signed_sized on reading, which widens by the stored size; read as a plain
  // unsigned value, a state of -1 would come back as 255.
  a.put_uint_s(static_cast<uint32_t>(b.step_state));
  a.put_int(b.event_state);
  a.put_int(b.general_count);
  a.put_int(b.mutant_reserved != 0 ? 1 : 0);
  a.put_uint(g.words[2]);
  a.put_bool(b.zako_reserved);
  a.put_bool(b.general_flag);
  a.put_int(g.mirrored_value);
  a.put_bool(g.level_latch);
  a.put_uint(g.words[3]);
  a.put_int(g.extra);
}

// A record that does not exist leaves its key out altogether, and read_general then makes none.
void put_reveal_records(pdlWriter& out, const general_t& g) {
  if (!g.sources.empty()) {
    auto a = out.open_keyed_array("gacnd");
    {
      auto ids = a.open_array();
      for (const general_t::source_t& s : g.sources) ids.put_int(s.id);
    }
    auto words = a.open_array();
    for (const general_t::source_t& s : g.sources) words.put_uint(s.word);
  }
  if (g.alert) {
    auto a = out.open_keyed_array("alert");
    a.put_int(g.alert->level);
    a.put_float(g.alert->scale);
    a.put_int(g.alert->value);
  }
  if (g.loss) {
    auto a = out.open_keyed_array("loss");
    a.put_int(g.loss->value);
  }
}

// An empty set writes no key. The reader skips zeros, so an id of 0 would not survive a save and a
// restore.
void put_ids(pdlWriter& out, const char* key, const std::set<int32_t>& ids) {
  if (ids.empty()) return;
  auto a = out.open_keyed_array(key);
  for (const int32_t id : ids) a.put_int(id);
}

void put_stratum(pdlWriter& out, const stratum_source_t& source) {
  auto o = out.open_keyed_object("stratum");
  o.put_string("type");
  o.put_int(source.type);
  o.put_string("ver");
  o.put_int(source.ver);
  o.put_string("name");
  o.put_string(source.name);
  // Only the fields that load_floor reads for the kind are added: the rank for a generated floor,
  // the cell x and z for a room. Any other kind is written with the common three but makes no
  // floor on reading.
  if (source.type == 1) {
    o.put_string("rank");
    o.put_int(source.rank);
  } else if (source.type == 2) {
    o.put_string("x");
    o.put_int(source.x);
    o.put_string("z");
    o.put_int(source.z);
  }
}

}  // namespace battle_store_local
using namespace battle_store_local;

bool system_t::implement_t::store(pdlWriter& out) {
  put_turn(out, *this);
  put_general(out, *this);
  put_reveal_records(out, *general);
  if (hi) {
    // The ids are written as they stand now; relink later turns them into the new units' ids, or 0
    // when a unit was not restored. An empty list is read back as no list.
    auto a = out.open_keyed_array("hi");
    for (const int32_t id : *hi) a.put_int(id);
  }

  // The kept map is made again only after the exploration marks changed.
  if (stratum::implement_t* floor = stratum ? stratum->implementation() : nullptr;
      floor && floor->exploration_changed) {
    // Cleared as the map is taken, so further saves reuse radar_bytes until the exploration marks
    // change again. Code that alters the map without setting the flag would have its change left
    // out of the save.
    floor->exploration_changed = false;
    radar_bytes.clear();
    floor->map->Serialize(radar_bytes);
  }
  // Written on every save, with the kept bytes when nothing changed, because a restore fails
  // without this block.
  out.put_string("radar");
  out.put_binary(radar_bytes);
  out.put_string("result");
  out.put_binary(data::result_bytes());

  put_ids(out, "lyki", lyki);
  put_ids(out, "lyriki", lyriki);
  out.put_string("seeds");
  out.put_binary(seed_bytes(seeds));
  put_engine(out, "reloc", reloc);
  put_engine(out, "rlocate", rlocate);
  put_engine(out, "ritem", ritem);
  put_engine(out, "rtrap", rtrap);
  put_engine(out, "racq", racq);
  put_engine(out, "rbomb", rbomb);
  if (renemy) {
    // Order matters: the draw engine is element 0 and the check engine element 1 for read_engines.
    auto a = out.open_keyed_array("renemy");
    a.put_uint64(renemy->draw_engine.low, renemy->draw_engine.high);
    a.put_uint64(renemy->check_engine.low, renemy->check_engine.high);
  }
  if (stratum_source) put_stratum(out, *stratum_source);
  out.put_string("marker");
  out.put_binary(screen ? screen->marker_bytes() : std::vector<uint8_t>{});

  {
    auto a = out.open_keyed_array("units");
    for (const auto& [id, unit] : units) {
      auto o = a.open_object();
      // A null entry still leaves an empty object in the array. The ids in these objects are the
      // old ones, which the restore maps to new ids.
      if (unit) unit->save(o);
    }
  }
  // Sorted first, so that a battle saved twice without a move between keeps
  // its floor objects in the same order.
  lowers.sort();
  auto a = out.open_keyed_array("lowers");
  for (const cell_index_t::entry_t& entry : lowers.entries()) {
    auto o = a.open_object();
    if (entry.object) entry.object->save(o);
  }
  return true;
}

}  // namespace plovik::battle
