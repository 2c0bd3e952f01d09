/*
 * Turns the saved parts of the game state into positional pdl arrays and back. Each encoder has a
 * decoder that reads the same slots in the same order, so the two must be changed together, and a
 * slot without a value is written as null to keep later slots in place. Decoding is lenient about
 * single values, where a missing or mistyped slot gives a fallback, but returns false when the
 * structure itself is wrong. A failed decoder may already have cleared or partly filled its
 * target, so the result must then be discarded. Status entries and appraisal states are stored as
 * complete documents inside binary slots.
 */
#include "data/document_codec.h"

#include <algorithm>
#include <bit>

#include "data/script_variables.h"
#include "data/tables.h"
#include "plib/pdl_element.h"

namespace plovik::data::codec {

namespace {

// Element i of an array, or null past its end.
const pdlValue* at(const pdlValue& array, size_t i) { return array.at(i); }

// A nested array written only when it holds something; null otherwise.
template <class Range, class Put>
void put_array_or_null(pdlWriter& w, const Range& range, Put put) {
  // The null holds the slot's place, so the slots after it keep their positions. Decoders replace
  // their container only when they find an array, so they count on a target that starts out empty.
  if (range.empty()) {
    w.put_null();
    return;
  }
  auto a = w.open_array();
  for (const auto& element : range) put(a, element);
}

}  // namespace

// ---- Element readers ----

namespace {

// The element's value when it converts to the type, else the fallback.
template <class T, class Get>
T read_or(const pdlValue* v, T fallback, Get get) {
  // A slot past the end of its array arrives as null and ends like one of the wrong type, with the
  // fallback. This lets shorter documents load.
  if (!v) return fallback;
  const auto r = get(*v);
  return r.ok ? r.value : fallback;
}

}  // namespace

int32_t read_int(const pdlValue* v, int32_t fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_int(x); });
}
uint32_t read_uint(const pdlValue* v, uint32_t fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_uint(x); });
}
int64_t read_int64(const pdlValue* v, int64_t fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_int64(x); });
}
uint64_t read_uint64(const pdlValue* v, uint64_t fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_uint64(x); });
}
double read_double(const pdlValue* v, double fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_double(x); });
}
bool read_bool(const pdlValue* v, bool fallback) {
  return read_or(v, fallback, [](const pdlValue& x) { return pdl_get_bool(x); });
}

// Reads what put_uint_s writes. An element of unsigned kind is taken by its signed payload and cut
// to 32 bits, so a payload of -1 comes back as 0xFFFFFFFF. Other elements go through read_uint.
uint32_t read_uint_s(const pdlValue* v, uint32_t fallback) {
  if (!v) return fallback;
  pdl_element::parts_t parts;
  if (v->is_scalar() && pdl_element::split(v->tag(), v->end(), parts) && parts.kind == pdl_uint)
    return static_cast<uint32_t>(pdl_element::signed_payload(parts));
  return read_uint(v, fallback);
}

pdlValue decode_document(std::span<const uint8_t> bytes) {
  pdl_status_t status = pdl_status_t::ok;
  pdlValue root = pdl_decode_range(bytes, false, &status);
  // Bytes that fail to decode and a root that is no array both give an empty value, which the
  // decoders' is_array() test then rejects.
  if (status != pdl_status_t::ok || !root.is_array()) return {};
  return root;
}

// ---- Script variables ----

void encode_ints(pdlWriter& w, const std::vector<int32_t>& v) {
  // Zero is written as null, which decode_ints turns back into 0 through its fallback.
  for (int32_t x : v) x == 0 ? w.put_null() : w.put_int(x);
}

bool decode_ints(const pdlValue& root, std::vector<int32_t>& v) {
  // The size is checked before v is touched, so an oversized or non-array document leaves the old
  // variables in place.
  if (!root.is_array() || root.size() > kMaxScriptIndex + 1) return false;
  v.clear();
  v.reserve(root.size());
  // An unreadable element still takes up its place as 0; skipping it would shift the index of
  // every variable after it.
  for (const pdlValue& e : root.elements()) v.push_back(read_int(&e, 0));
  return true;
}

void encode_reals(pdlWriter& w, const std::vector<double>& v) {
  // Negative zero equals 0.0, so it is also written as null and comes back as plain zero.
  for (double x : v) x == 0.0 ? w.put_null() : w.put_double(x);
}

bool decode_reals(const pdlValue& root, std::vector<double>& v) {
  if (!root.is_array() || root.size() > kMaxScriptIndex + 1) return false;
  v.clear();
  v.reserve(root.size());
  for (const pdlValue& e : root.elements()) v.push_back(read_double(&e, 0.0));
  return true;
}

void encode_texts(pdlWriter& w, const std::vector<string_t>& v) {
  // Empty strings are written out as well, so a text's position remains its index.
  for (const string_t& x : v) w.put_string(x);
}

bool decode_texts(const pdlValue& root, std::vector<string_t>& v) {
  if (!root.is_array() || root.size() > kMaxScriptIndex + 1) return false;
  v.clear();
  v.reserve(root.size());
  for (const pdlValue& e : root.elements()) v.push_back(e.as_string());
  return true;
}

// ---- Player, id sets and maps ----

void encode_player(pdlWriter& w, const level_state_t& v) {
  w.put_int(v.level);
  w.put_int(v.best_level);
  w.put_int(v.experience);
  // A fourth slot that decode_player does not read.
  w.put_int(0);
}

bool decode_player(const pdlValue& root, level_state_t& v) {
  if (!root.is_array()) return false;
  // A missing level is read as 1, the lowest starting point, while missing experience is read as
  // 0.
  v.level = read_int(at(root, 0), 1);
  v.best_level = read_int(at(root, 1), 1);
  v.experience = read_int(at(root, 2), 0);
  return true;
}

void encode_id_set(pdlWriter& w, const id_set_t& v) {
  for (int32_t id : v) w.put_int(id);
}

bool decode_id_set(const pdlValue& root, id_set_t& v) {
  if (!root.is_array()) return false;
  v.clear();
  // Id 0 means no entry: unreadable elements fall back to it and are dropped together with real
  // zeros.
  for (const pdlValue& e : root.elements())
    if (const int32_t id = read_int(&e, 0)) v.insert(id);
  return true;
}

void encode_id_map(pdlWriter& w, const id_map_t& v) {
  // Keys and values alternate in one flat array: {7: 2, 9: 4} becomes 7, 2, 9, 4.
  for (const auto& [key, value] : v) {
    w.put_int(key);
    w.put_int(value);
  }
}

bool decode_id_map(const pdlValue& root, id_map_t& v) {
  if (!root.is_array()) return false;
  v.clear();
  const pdl_array_t& e = root.elements();
  // Steps over whole pairs, so a lone key at the end is ignored: five elements give two pairs.
  for (size_t i = 0; i + 1 < e.size(); i += 2) {
    const auto key = pdl_get_int(e[i]);
    // Only this pair is skipped. The fixed step of two keeps the following keys aligned.
    if (!key.ok) continue;
    v[key.value] = read_int(&e[i + 1], 0);
  }
  return true;
}

// ---- Valets and party ----

void encode_valets(pdlWriter& w, const valet_map_t& v) {
  // Writes one array per field instead of one per valet. Each column walks the same map in the
  // same order, so row n belongs to the same valet in all seven arrays. Two valets give seven
  // arrays of two numbers.
  auto column = [&](auto field) {
    auto a = w.open_array();
    for (const auto& [id, valet] : v) a.put_int(field(id, valet));
  };
  column([](int32_t id, const valet_t&) { return id; });
  column([](int32_t, const valet_t& x) { return x.level; });
  column([](int32_t, const valet_t& x) { return x.best_level; });
  column([](int32_t, const valet_t& x) { return x.experience; });
  // Kinds 1 to 3 are saved, as columns 4 to 6; element 0 of youkon is not written.
  for (size_t kind = 1; kind <= 3; ++kind)
    column([kind](int32_t, const valet_t& x) { return x.youkon[kind]; });
}

bool decode_valets(const pdlValue& root, valet_map_t& v) {
  if (!root.is_array()) return false;
  v.clear();
  const pdlValue* ids = at(root, 0);
  // A document without an id column means no valets and is valid; an id slot that is not an array
  // is an error.
  if (!ids) return true;
  if (!ids->is_array()) return false;
  const pdlValue* columns[7] = {};
  for (size_t c = 1; c < 7; ++c) {
    columns[c] = at(root, c);
    // A column may be absent, but one that is present must be an array.
    if (columns[c] && !columns[c]->is_array()) return false;
  }
  // Takes the valet's own default when the whole column is absent or is shorter than the id
  // column.
  auto cell = [&](size_t c, size_t row, int32_t made) {
    return columns[c] ? read_int(columns[c]->at(row), made) : made;
  };
  for (size_t row = 0; row < ids->size(); ++row) {
    const int32_t id = read_int(ids->at(row), 0);
    // Only this row is dropped. The other columns are read by row number, so they stay aligned.
    if (id == 0) continue;
    valet_t valet;
    valet.unit_id = id;
    valet.level = cell(1, row, valet.level);
    valet.best_level = cell(2, row, valet.best_level);
    valet.experience = cell(3, row, valet.experience);
    for (size_t kind = 1; kind <= 3; ++kind) valet.youkon[kind] = cell(3 + kind, row, valet.youkon[kind]);
    v[id] = valet;
  }
  return true;
}

bool decode_party(const pdlValue& root, std::vector<int32_t>& v) {
  // The limit is checked after v has been filled, so an oversized party returns false with the
  // list already replaced.
  return decode_ints(root, v) && v.size() <= kPartyLimit;
}

// ---- Drop streams ----

void encode_drop_streams(pdlWriter& w, const drop_streams_t& v) {
  for (const drop_stream_t& s : v.streams) {
    w.put_bool(s.flag);
    w.put_int(s.counter);
    // Both seeds share one 64-bit slot, seed_a in the low half and seed_b in the high half. Seeds
    // 1 and 2 give 0x200000001.
    w.put_uint64(s.seed_a, s.seed_b);
  }
}

bool decode_drop_streams(const pdlValue& root, drop_streams_t& v) {
  if (!root.is_array()) return false;
  for (size_t i = 0; i < v.streams.size(); ++i) {
    drop_stream_t& s = v.streams[i];
    // Three slots per stream, without nesting: stream 0 starts at slot 0 and stream 2 at slot 6.
    const size_t base = 3 * i;
    // A shorter document ends here without an error, and the remaining streams keep the values
    // they had.
    if (base >= root.size()) break;
    s.flag = read_bool(at(root, base), false);
    s.counter = read_int(at(root, base + 1), 0);
    // A stream is never drawn backwards.
    if (s.counter < 0) return false;
    const uint64_t seeds = read_uint64(at(root, base + 2), 0);
    s.seed_a = static_cast<uint32_t>(seeds);
    s.seed_b = static_cast<uint32_t>(seeds >> 32);
  }
  return true;
}

// ---- Item lists ----

void encode_item(pdlWriter& w, const item_t& item) {
  auto a = w.open_array();
  a.put_int(item.id);
  if (item.is_equipment()) {
    const bool has_appends = item.append[0] != 0 || item.append[1] != 0;
    // The low byte is rebuilt: the mask keeps part of the live flags, then the saved bits are set
    // from the values themselves. Those bits tell decode_item which optional fields follow.
    uint32_t low = item.flags & 0xB9;
    if (item.count_or_owner != 0) low |= kItemSavedOwner;
    if (item.level() != 0) low |= kItemSavedLevel;
    if (has_appends) low |= kItemSavedAppends;
    a.put_uint((item.flag_word() & ~0xFFu) | low);
    // Owner, level and appends follow in this order, and each takes up a slot only when its bit is
    // set. Equipment without an owner, at level 3 and without appends, is written as id, flag
    // word, 3.
    if (low & kItemSavedOwner) a.put_int(item.count_or_owner);
    if (low & kItemSavedLevel) a.put_int(item.level());
    if (low & kItemSavedAppends) {
      a.put_int(item.append[0]);
      a.put_int(item.append[1]);
    }
  } else {
    a.put_uint(item.flag_word());
    a.put_int(item.count());
    // The rotation is the last slot, so leaving out a zero shifts nothing.
    if (item.rot() != 0.0f) a.put_float(item.rot());
  }
}

bool decode_item(const pdlValue& element, item_t& item) {
  item = item_t();
  // An entry without an id is an empty entry, skipped like id 0.
  const int32_t id = read_int(element.at(0), 0);
  if (id == 0) return true;
  const pdlValue* word = element.at(1);
  // The flag word is required: it steers how the rest is read, so a missing or unreadable one
  // fails the item instead of falling back.
  const auto word_value = pdl_get_uint(word ? *word : pdlValue());
  if (!word_value.ok) return false;
  item.id = id;
  // The record and the flag word are both in place before is_equipment() chooses between the two
  // layouts.
  item.unit = find_unit_record(item.id);
  item.set_flag_word(word_value.value);
  if (item.is_equipment()) {
    size_t next = 2;
    const uint8_t saved = item.flags;
    // next advances only for fields the saved bits announce, in the order encode_item wrote them.
    if (saved & kItemSavedOwner) item.count_or_owner = read_int(element.at(next++), 0);
    if (saved & kItemSavedLevel) item.set_level(read_int(element.at(next++), 0));
    if (saved & kItemSavedAppends) {
      item.append[0] = read_int(element.at(next++), 0);
      item.append[1] = read_int(element.at(next++), 0);
    }
    // The saved bits describe the layout of the document, not the item, so they are removed once
    // the fields are read.
    item.flags &= static_cast<uint8_t>(~(kItemSavedOwner | kItemSavedLevel | kItemSavedAppends));
  } else {
    item.set_count(read_int(element.at(2), 0));
    // A stack holds at least one unit.
    if (item.count() < 1) return false;
    const auto rot = pdl_get_float(element.at(3) ? *element.at(3) : pdlValue());
    if (rot.ok) item.set_rot(rot.value);
  }
  return true;
}

void encode_inventory(pdlWriter& w, const inventory_t& v) {
  // Written as unsigned and cast back on reading, so a limit of -1 survives the round trip as
  // 0xFFFFFFFF.
  w.put_uint(static_cast<uint32_t>(v.limit));
  for (const item_t& item : v.items)
    if (item.id != 0) encode_item(w, item);
}

bool decode_inventory(const pdlValue& root, inventory_t& v) {
  if (!root.is_array()) return false;
  v.items.clear();
  v.limit = 0;
  const pdl_array_t& e = root.elements();
  size_t i = 0;
  // A first element that is an array is already an item, so a document without a limit slot is
  // accepted and its limit stays 0.
  if (!e.empty() && !e[0].is_array()) {
    v.limit = static_cast<int32_t>(read_uint(&e[0], 0));
    i = 1;
  }
  v.items.reserve(e.size() - i);
  for (; i < e.size(); ++i) {
    if (!e[i].is_array()) continue;
    item_t item;
    // One malformed item fails the whole list, whereas elements that are no arrays are stepped
    // over.
    if (!decode_item(e[i], item)) return false;
    if (item.id != 0) v.items.push_back(item);
  }
  return true;
}

bool decode_delivery(const pdlValue& root, inventory_t& v) {
  const bool ok = decode_inventory(root, v);
  // The saved limit is replaced by -1 whether or not decoding succeeded.
  v.limit = -1;
  return ok;
}

// ---- Shortcuts, result, floor context ----

void encode_shortcuts(pdlWriter& w, const shortcuts_t& v) {
  // The first number fills the low 32 bits and the second the high 32, so {5, 2} is stored as
  // 0x200000005. The casts to unsigned keep each half's exact bits when a number is negative.
  for (const shortcut_t& s : v) w.put_int64(static_cast<uint32_t>(s[0]), static_cast<uint32_t>(s[1]));
}

bool decode_shortcuts(const pdlValue& root, shortcuts_t& v) {
  if (!root.is_array()) return false;
  // Runs over the shortcuts and not the document: missing slots become {0, 0}, and surplus
  // elements are ignored.
  for (size_t i = 0; i < v.size(); ++i) {
    const uint64_t word = static_cast<uint64_t>(read_int64(at(root, i), 0));
    v[i] = {static_cast<int32_t>(static_cast<uint32_t>(word)), static_cast<int32_t>(word >> 32)};
  }
  return true;
}

void encode_result(pdlWriter& w, const battle_result_t& v) {
  w.put_int(v.result);
  w.put_int(v.value);
  w.put_uint(v.flags);
  w.put_bool(v.marker);
}

bool decode_result(const pdlValue& root, battle_result_t& v) {
  if (!root.is_array()) return false;
  v.result = read_int(at(root, 0), 0);
  v.value = read_int(at(root, 1), 0);
  v.flags = read_uint(at(root, 2), 0);
  v.marker = read_bool(at(root, 3), false);
  return true;
}

void encode_floor_context(pdlWriter& w, const floor_context_t& v) {
  // Derived from the rank. The decoder uses it only when the rank slot itself cannot be read.
  w.put_bool(v.maze_rank > 0);
  w.put_int(v.floor_option);
  w.put_int(v.maze_rank);
  w.put_int(v.dungeon_mode);
  w.put_bool(v.floor_flag);
}

void decode_floor_context(const pdlValue& root, floor_context_t& v) {
  const bool ranked = read_bool(at(root, 0), false);
  v.floor_option = read_int(at(root, 1), 0);
  const int32_t rank = read_int(at(root, 2), ranked ? 1 : 0);
  v.dungeon_mode = read_int(at(root, 3), 0);
  v.floor_flag = read_bool(at(root, 4), false);
  // Limits the rank to 3 at the top and to 0 at the bottom, or to 1 when a dungeon mode is set. A
  // rank of 5 becomes 3, and rank 0 with mode 2 becomes 1. The mode must therefore be read first.
  v.maze_rank = std::max(std::min(rank, 3), v.dungeon_mode != 0 ? 1 : 0);
}

// ---- Status ----

void encode_conditions(pdlWriter& w, const condition_set_t& set) {
  {
    // The block scopes end one column's writer before the next opens, which puts the three arrays
    // side by side and not inside each other.
    auto ids = w.open_array();
    // The map key is not saved; decode_conditions derives it again from the rebuilt entry.
    for (const auto& [kind, e] : set) ids.put_int(e.condition_id);
  }
  {
    auto values = w.open_array();
    for (const auto& [kind, e] : set) values.put_int(e.value);
  }
  auto turns = w.open_array();
  for (const auto& [kind, e] : set) turns.put_double(e.turns);
}

// The three columns start at slot first, because the conditions share an array with other values:
// they begin at 1 in a status entry and at 4 in the status head.
bool decode_conditions(const pdlValue& root, size_t first, condition_set_t& set) {
  set.clear();
  const pdlValue* ids = at(root, first);
  if (!ids) return true;
  const pdlValue* values = at(root, first + 1);
  const pdlValue* turns = at(root, first + 2);
  if (!ids->is_array() || (values && !values->is_array()) || (turns && !turns->is_array())) return false;
  for (size_t i = 0; i < ids->size(); ++i) {
    const int32_t id = read_int(ids->at(i), 0);
    const int32_t value = values ? read_int(values->at(i), 0) : 0;
    const double remaining = turns ? read_double(turns->at(i), 0.0) : 0.0;
    condition_entry_t entry = make_condition_entry(id, value, remaining);
    // An id that yields no condition is dropped, so one unknown condition does not fail the
    // document.
    if (!entry.condition) continue;
    const info::passive key = condition_key(entry);
    set.emplace(key, std::move(entry));
  }
  return true;
}

void encode_status_entry(pdlWriter& w, const status_entry_t& entry) {
  w.put_double(entry.hp);
  encode_conditions(w, entry.passives);
}

bool decode_status_entry(const pdlValue& root, status_entry_t& entry) {
  if (!root.is_array()) return false;
  entry.hp = read_double(at(root, 0), kFullHp);
  return decode_conditions(root, 1, entry.passives);
}

// Takes the status as mutable because encoding stores each entry's bytes in the entry for the next
// save.
void encode_status(pdlWriter& w, status_t& status) {
  const status_values_t& v = status.get();
  {
    auto head = w.open_array();
    head.put_double(v.hp);
    head.put_int(v.mp);
    head.put_int(v.second_amount);
    head.put_int(v.third_amount);
    encode_conditions(head, v.passives);
  }
  for (auto& [id, entry] : status.entries()) {
    // An entry marked present is written from its saved bytes without looking at its fields. Code
    // that changes such an entry must clear the mark, or the old bytes are saved again.
    if (!entry.bytes.present) {
      entry.bytes.saved = encode_document(encode_status_entry, static_cast<const status_entry_t&>(entry));
      entry.bytes.present = true;
    }
    auto a = w.open_array();
    a.put_int(id);
    a.put_binary(entry.bytes.saved);
  }
}

bool decode_status(const pdlValue& root, status_t& status) {
  if (!root.is_array()) return false;
  status_values_t& v = status.raw();
  v = status_values_t{};
  status.entries().clear();
  const pdlValue* head = at(root, 0);
  // Without a head the status stays at its defaults with no entries, and that counts as success.
  if (!head) return true;
  if (!head->is_array()) return false;
  // Missing hp falls back to kFullHp and not to 0.
  v.hp = read_double(head->at(0), kFullHp);
  v.mp = read_int(head->at(1), v.mp);
  v.second_amount = read_int(head->at(2), v.second_amount);
  v.third_amount = read_int(head->at(3), v.third_amount);
  if (!decode_conditions(*head, 4, v.passives)) return false;
  for (size_t i = 1; i < root.size(); ++i) {
    const pdlValue& e = *root.at(i);
    if (!e.is_array()) continue;
    const auto id = pdl_get_int(e.at(0) ? *e.at(0) : pdlValue());
    const pdl_binary_t block = pdl_get_binary(e.at(1) ? *e.at(1) : pdlValue());
    if (!id.ok || !block.ok) return false;
    status_entry_t& entry = status.entries()[id.value];
    entry = status_entry_t{};
    // The entry's bytes are loaded without being decoded here, so a true result says nothing about
    // their content; check_status_entries tests that.
    entry.bytes.load_bytes(std::span<const uint8_t>(block.begin, block.size()));
  }
  return true;
}

bool check_status_entries(status_t& status) {
  // Decodes each entry that has not been parsed into a scratch value and throws it away, so the
  // entries themselves do not change. Bytes that are no document give an empty root, which
  // decode_status_entry rejects.
  for (auto& [id, entry] : status.entries()) {
    if (entry.bytes.parsed) continue;
    const pdlValue root = decode_document(entry.bytes.saved);
    status_entry_t scratch;
    if (!decode_status_entry(root, scratch)) return false;
  }
  return true;
}

// ---- Dungeon ----

void encode_dungeon(pdlWriter& w, const dungeon_values_t& v) {
  w.put_uint(v.first_id);
  {
    // The appraisal states form a document of their own, id and flag in turn, which goes into the
    // outer one as a single binary slot.
    pdlWriter appraisal(pdlWriter::array_root);
    for (const auto& [id, state] : v.appraisal.states) {
      // State 0 is not written, so an id absent from the document and one in state 0 look the same
      // after loading.
      if (state == 0) continue;
      appraisal.put_int(id);
      appraisal.put_bool(state == lazy_state_map_t::kIdentified);
    }
    w.put_binary(appraisal.finish());
  }
  w.put_uint(v.second_id);
  // The slot order differs from the index order: element 1 comes fifth. decode_dungeon uses the
  // same list, and both must change together.
  for (size_t i : {0, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10}) w.put_uint(v.values_a[i]);
  w.put_bool(v.flag_a);
  // Element 1 is left out here and written further down, after values_d[0].
  for (size_t i : {0, 2, 3, 4}) w.put_uint(v.values_b[i]);
  w.put_int(v.ints_a[0]);
  w.put_uint(static_cast<uint32_t>(v.ints_a[1]));
  w.put_int(v.ints_a[2]);
  w.put_uint(static_cast<uint32_t>(v.ints_a[3]));
  w.put_uint(v.values_c[0]);
  w.put_uint(v.values_c[1]);
  w.put_int(v.ints_b[0]);
  w.put_int(v.ints_b[1]);
  w.put_uint(v.values_d[0]);
  w.put_uint(v.values_b[1]);
  // Each pair takes three slots in one flat array: the key and its two values.
  put_array_or_null(w, v.pairs, [](pdlWriter& a, const auto& pair) {
    a.put_int(pair.first);
    a.put_uint_s(pair.second.first);
    a.put_int(pair.second.second);
  });
  w.put_uint(v.values_d[1]);
  // Holds a place that decode_dungeon steps over; without it the values after it would move up by
  // one.
  w.put_null();
  for (uint32_t x : v.values_e) w.put_uint(x);
  w.put_int(v.last);
}

bool decode_dungeon(const pdlValue& root, dungeon_values_t& v) {
  if (!root.is_array()) return false;
  size_t i = 0;
  // The cursor advances even past the end of the document. Fields missing from a short document
  // keep their current values, and the order of the calls below is the layout itself.
  auto next = [&]() { return at(root, i++); };
  auto u = [&](uint32_t& field) { field = read_uint(next(), field); };
  auto s = [&](int32_t& field) { field = read_int(next(), field); };
  u(v.first_id);
  if (const pdlValue* block = next()) {
    const pdl_binary_t bytes = pdl_get_binary(*block);
    if (bytes.ok && bytes.size() != 0) {
      const pdlValue map = decode_document(std::span<const uint8_t>(bytes.begin, bytes.size()));
      // A block that has bytes but decodes to nothing is an error, while an absent or empty block
      // leaves the states as they were.
      if (map.empty()) return false;
      v.appraisal.states.clear();
      for (size_t k = 0; k + 1 < map.size(); k += 2) {
        const auto id = pdl_get_int(*map.at(k));
        if (!id.ok) continue;
        // A listed id whose flag is false or unreadable becomes unidentified and is still
        // recorded.
        v.appraisal.states[id.value] =
            read_bool(map.at(k + 1), false) ? lazy_state_map_t::kIdentified : lazy_state_map_t::kUnidentified;
      }
    }
  }
  u(v.second_id);
  for (size_t k : {0, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10}) u(v.values_a[k]);
  v.flag_a = read_bool(next(), v.flag_a);
  for (size_t k : {0, 2, 3, 4}) u(v.values_b[k]);
  s(v.ints_a[0]);
  v.ints_a[1] = static_cast<int32_t>(read_uint(next(), static_cast<uint32_t>(v.ints_a[1])));
  s(v.ints_a[2]);
  v.ints_a[3] = static_cast<int32_t>(read_uint(next(), static_cast<uint32_t>(v.ints_a[3])));
  u(v.values_c[0]);
  u(v.values_c[1]);
  s(v.ints_b[0]);
  s(v.ints_b[1]);
  u(v.values_d[0]);
  u(v.values_b[1]);
  if (const pdlValue* map = next(); map && map->is_array()) {
    v.pairs.clear();
    // Whole triples only: seven elements give two entries, and the last element is ignored.
    for (size_t k = 0; k + 3 <= map->size(); k += 3) {
      const auto id = pdl_get_int(*map->at(k));
      if (!id.ok) continue;
      v.pairs[id.value] = {read_uint_s(map->at(k + 1), 0), read_int(map->at(k + 2), 0)};
    }
  }
  u(v.values_d[1]);
  next();  // reserved
  for (uint32_t& x : v.values_e) u(x);
  s(v.last);
  return true;
}

// ---- dung2 ----

void encode_dung2(pdlWriter& w, const dung2_t& v) {
  w.put_int(v.first_value);
  if (v.weighted.empty()) {
    w.put_null();
  } else {
    auto a = w.open_array();
    // The leading 2 is the number of slots per entry. Two entries are written as 2, id, weight,
    // id, weight.
    a.put_uint(2);
    for (const weighted_id_t& e : v.weighted) {
      a.put_int(e.id);
      a.put_uint_s(e.weight);
    }
  }
  w.put_bool(v.flag);
  w.put_int(v.fourth_value);
  w.put_uint_s(static_cast<uint32_t>(v.second_value));
  w.put_int(v.third_value);
  w.put_int64(static_cast<uint32_t>(v.unit.id), static_cast<uint32_t>(v.unit.packed));
  put_array_or_null(w, v.queue, [](pdlWriter& a, uint32_t id) { a.put_uint(id); });
  w.put_int(v.fifth_value);
  put_array_or_null(w, v.pairs, [](pdlWriter& a, const auto& pair) {
    // Here each pair gets an array of its own, unlike the flat triples of encode_dungeon.
    auto p = a.open_array();
    p.put_int(pair.first);
    p.put_uint_s(pair.second.first);
    p.put_int(pair.second.second);
  });
}

bool decode_dung2(const pdlValue& root, dung2_t& v) {
  if (!root.is_array()) return false;
  v.first_value = read_int(at(root, 0), v.first_value);
  if (const pdlValue* list = at(root, 1); list && list->is_array()) {
    // The step comes from the document, so entries with more slots can be read and the extra ones
    // are ignored. It is held in 64 bits so that pos + k cannot wrap for a very large step.
    const uint64_t k = read_uint(list->at(0), 0);
    v.weighted.clear();
    // A step of 0 would keep the loop below from advancing, and a step of 1 has no room for a
    // weight.
    if (k > 1) {
      const size_t size = list->size();
      v.weighted.reserve(size / k);
      // Starts behind the step itself and takes whole entries: with a step of 3 and seven
      // elements, entries begin at 1 and 4.
      for (uint64_t pos = 1; pos + k <= size; pos += k) {
        const int32_t id = read_int(list->at(pos), 0);
        const uint32_t weight = read_uint_s(list->at(pos + 1), 0);
        if (id != 0 && weight != 0xFFFFFFFFu) v.weighted.push_back({id, weight});
      }
    }
  }
  v.flag = read_bool(at(root, 2), v.flag);
  v.fourth_value = read_int(at(root, 3), v.fourth_value);
  v.second_value = static_cast<int32_t>(read_uint_s(at(root, 4), static_cast<uint32_t>(v.second_value)));
  v.third_value = read_int(at(root, 5), v.third_value);
  if (const pdlValue* unit = at(root, 6)) {
    const auto word = pdl_get_int64(*unit);
    if (word.ok) {
      v.unit.id = static_cast<int32_t>(static_cast<uint32_t>(word.value));
      // Shifted as unsigned, so a negative word brings no sign bits into the upper half.
      v.unit.packed = static_cast<int32_t>(static_cast<uint64_t>(word.value) >> 32);
    }
  }
  if (const pdlValue* queue = at(root, 7); queue && queue->is_array()) {
    v.queue.clear();
    for (const pdlValue& e : queue->elements()) {
      // The fallback doubles as the mark for an unreadable element, so the value 0xFFFFFFFF itself
      // is dropped from the queue too.
      const uint32_t id = read_uint(&e, 0xFFFFFFFFu);
      if (id != 0xFFFFFFFFu) v.queue.push_back(id);
    }
  }
  v.fifth_value = read_int(at(root, 8), v.fifth_value);
  if (const pdlValue* pairs = at(root, 9); pairs && pairs->is_array()) {
    v.pairs.clear();
    for (const pdlValue& e : pairs->elements()) {
      const int32_t id = read_int(e.at(0), 0);
      // An id of 0, whether stored or the result of an unreadable slot, marks an entry to ignore.
      if (id == 0) continue;
      v.pairs[id] = {read_uint_s(e.at(1), 0), read_int(e.at(2), 0)};
    }
  }
  return true;
}

}  // namespace plovik::data::codec
