// Encoders and decoders of the sections of the game-data document, one pair
// per section. An encoder writes the section's elements into an open array;
// a decoder reads them back from a decoded array and answers false when the
// value is damaged beyond what the reading rules absorb (a root that is no
// array, a nested block that does not decode, a stack of no units, a
// negative draw counter, more entries than the program ever keeps).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/queries.h"
#include "data/valet.h"
#include "plib/pdl.h"

namespace plovik::data::codec {

// ---- Element readers: the fallback for a missing or unconvertible element ----
int32_t read_int(const pdlValue* v, int32_t fallback);
uint32_t read_uint(const pdlValue* v, uint32_t fallback);
// An unsigned element written in the signed size classes (put_uint_s): a
// short payload is sign-extended, so 0xFF reads back as 0xFFFFFFFF.
uint32_t read_uint_s(const pdlValue* v, uint32_t fallback);
int64_t read_int64(const pdlValue* v, int64_t fallback);
uint64_t read_uint64(const pdlValue* v, uint64_t fallback);
double read_double(const pdlValue* v, double fallback);
bool read_bool(const pdlValue* v, bool fallback);

// A complete document holding one root array filled by `encode`.
template <class T>
std::vector<uint8_t> encode_document(void (*encode)(pdlWriter&, const T&), const T& value) {
  pdlWriter writer(pdlWriter::array_root);
  encode(writer, value);
  return writer.finish();
}
// The root of an undamaged document of one array; empty otherwise.
pdlValue decode_document(std::span<const uint8_t> bytes);

// ---- Sections ----
void encode_ints(pdlWriter& w, const std::vector<int32_t>& v);  // "ivalue"
bool decode_ints(const pdlValue& root, std::vector<int32_t>& v);
void encode_reals(pdlWriter& w, const std::vector<double>& v);  // "fvalue"
bool decode_reals(const pdlValue& root, std::vector<double>& v);
void encode_texts(pdlWriter& w, const std::vector<string_t>& v);  // "svalue"
bool decode_texts(const pdlValue& root, std::vector<string_t>& v);
void encode_player(pdlWriter& w, const level_state_t& v);  // "pc"
bool decode_player(const pdlValue& root, level_state_t& v);
void encode_id_set(pdlWriter& w, const id_set_t& v);  // "exist", "avalet", "kill"
bool decode_id_set(const pdlValue& root, id_set_t& v);
void encode_id_map(pdlWriter& w, const id_map_t& v);  // "cvalet", "vyriki", "ryriki", "bexp"
bool decode_id_map(const pdlValue& root, id_map_t& v);
void encode_valets(pdlWriter& w, const valet_map_t& v);  // "dvalet"
bool decode_valets(const pdlValue& root, valet_map_t& v);
bool decode_party(const pdlValue& root, std::vector<int32_t>& v);  // "pvalet" (encoded as "ivalue")
void encode_drop_streams(pdlWriter& w, const drop_streams_t& v);   // "rdrp"
bool decode_drop_streams(const pdlValue& root, drop_streams_t& v);
void encode_inventory(pdlWriter& w, const inventory_t& v);  // "items", "strage", "delivery"
bool decode_inventory(const pdlValue& root, inventory_t& v);
bool decode_delivery(const pdlValue& root, inventory_t& v);
void encode_item(pdlWriter& w, const item_t& item);
bool decode_item(const pdlValue& element, item_t& item);
void encode_shortcuts(pdlWriter& w, const shortcuts_t& v);  // "shortcut"
bool decode_shortcuts(const pdlValue& root, shortcuts_t& v);
void encode_result(pdlWriter& w, const battle_result_t& v);  // "result"
bool decode_result(const pdlValue& root, battle_result_t& v);
void encode_floor_context(pdlWriter& w, const floor_context_t& v);  // "inf", inline
void decode_floor_context(const pdlValue& root, floor_context_t& v);

// An own passive set (a unit's conditions) as three parallel arrays: the ids,
// the values and the remaining turns.
void encode_conditions(pdlWriter& w, const condition_set_t& set);
// The set from the three arrays starting at element `first` of `root`; ids
// without a btCondition record are dropped. False when one of the three is
// no array; a missing first array leaves the set empty.
bool decode_conditions(const pdlValue& root, size_t first, condition_set_t& set);

// "status": each entry's bytes are re-encoded first when stale.
void encode_status(pdlWriter& w, status_t& status);
bool decode_status(const pdlValue& root, status_t& status);
void encode_status_entry(pdlWriter& w, const status_entry_t& entry);
bool decode_status_entry(const pdlValue& root, status_entry_t& entry);
// Every entry's bytes decode (the load's check; decode_status keeps them lazy).
bool check_status_entries(status_t& status);

void encode_dungeon(pdlWriter& w, const dungeon_values_t& v);  // "dungeon"
bool decode_dungeon(const pdlValue& root, dungeon_values_t& v);
void encode_dung2(pdlWriter& w, const dung2_t& v);  // "dung2", inline
bool decode_dung2(const pdlValue& root, dung2_t& v);

}  // namespace plovik::data::codec
