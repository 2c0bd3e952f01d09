// The enemy's state, its "npc" saved form and the decode on first access.
#include "battle/unit/enemy_record.h"

#include <cmath>
#include <utility>

#include "data/document_codec.h"
#include "data/level.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace plovik::battle::unit {
namespace enemy_record_local {

// Element numbers of the saved array.
enum npc_element_t : size_t {
  // Takes elements 0 to 2, which is why the level follows at 3. These numbers must match the order
  // of the writes in encode_enemy_state().
  kNpcOwnSet = 0,  // three arrays
  kNpcLevel = 3,
  kNpcBestLevel = 4,
  kNpcHp = 5,
  // Written as 0 now; the decoder uses it only when the array has no items element.
  kNpcReservedItem = 6,
  kNpcChangedRace = 7,
  kNpcItems = 8,
  kNpcBaseLevel = 9,
  kNpcCarried = 10,
};

bool npc_level_in_range(int32_t level) { return level >= 1 && level <= kEnemyLevelCap; }

// Element 8: null for none, one item's array, or "" and one array per item.
void encode_carried_items(pdlWriter& w, const std::deque<data::item_t>& items) {
  if (items.empty()) {
    w.put_null();
    return;
  }
  // A lone item is written without the list wrapper. The reader tells the two forms apart by the
  // first element: text means a list, so two items become ["", a, b].
  if (items.size() == 1) {
    data::codec::encode_item(w, items.front());
    return;
  }
  auto list = w.open_array();
  list.put_string("");
  for (const data::item_t& item : items) data::codec::encode_item(list, item);
}

// Appends one saved item; false when its array does not read.
bool append_carried_item(const pdlValue& element, std::deque<data::item_t>& items) {
  data::item_t item;
  if (!data::codec::decode_item(element, item)) return false;
  // An item with id 0 reads well but stands for nothing, so it is dropped without counting as
  // damage.
  if (item.id != 0) items.push_back(item);
  return true;
}

std::string decode_carried_items(const pdlValue& element, std::deque<data::item_t>& items) {
  // The null written for no items ends here, as does an empty array; neither is damage.
  if (!element.is_array() || element.size() == 0) return {};
  if (!element.at(0)->is_text()) {
    if (!append_carried_item(element, items)) return "its carried item does not read";
    return {};
  }
  // Starts after the "" marker. Entries that are not arrays are skipped, while an array that does
  // not read fails the whole block.
  for (size_t i = 1; i < element.size(); ++i) {
    const pdlValue& entry = *element.at(i);
    if (!entry.is_array()) continue;
    if (!append_carried_item(entry, items)) return "carried item " + std::to_string(i) + " does not read";
  }
  return {};
}

}  // namespace enemy_record_local
using namespace enemy_record_local;

// The base level is copied from the applied level so that both start equal.
enemy_state_t enemy_state_t::initial() {
  enemy_state_t state;
  data::apply_level(state.levels, 1, kEnemyLevelCap, 0);
  state.base_level = state.levels.level;
  return state;
}

// Elements are positional, so the order of these writes is the format; a new field can only go at
// the end without shifting what older blocks hold.
std::vector<uint8_t> encode_enemy_state(const enemy_state_t& state) {
  pdlWriter w(pdlWriter::array_root);
  data::codec::encode_conditions(w, state.own);
  w.put_int(state.levels.level);
  w.put_int(state.levels.best_level);
  w.put_double(state.hp);
  w.put_int(0);
  w.put_int(state.changed_race);
  encode_carried_items(w, state.items);
  w.put_int(state.base_level);
  if (state.carried)
    w.put_int(*state.carried);
  else
    w.put_null();
  return w.finish();
}

std::string decode_enemy_state(std::span<const uint8_t> bytes, enemy_state_t& state) {
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(bytes, false, &status);
  if (status != pdl_status_t::ok)
    return std::string("the block does not decode (") + pdl_status_text(status) + ")";
  if (!root.is_array()) return "the block holds no array";
  if (!data::codec::decode_conditions(root, kNpcOwnSet, state.own))
    return "its own passives are not three arrays";

  state.levels.level = data::codec::read_int(root.at(kNpcLevel), 1);
  state.levels.best_level = data::codec::read_int(root.at(kNpcBestLevel), 1);
  // Both levels are checked before anything below uses them: 0 or 32768 in either one rejects the
  // block.
  if (!npc_level_in_range(state.levels.level) || !npc_level_in_range(state.levels.best_level))
    return "its levels " + std::to_string(state.levels.level) + " and " +
           std::to_string(state.levels.best_level) + " lie outside 1 to 32767";
  state.hp = data::codec::read_double(root.at(kNpcHp), state.hp);
  // NaN compares false with everything, so later HP limits would let it through.
  if (std::isnan(state.hp)) return "its HP is not a number";
  const int32_t reserved_item = data::codec::read_int(root.at(kNpcReservedItem), 0);
  state.changed_race = data::codec::read_int(root.at(kNpcChangedRace), state.changed_race);

  // Presence of the element decides, not its content: a null here means no items and does not fall
  // back to the reserved item.
  if (const pdlValue* items = root.at(kNpcItems)) {
    state.items.clear();
    if (std::string damage = decode_carried_items(*items, state.items); !damage.empty()) return damage;
  } else if (reserved_item != 0) {
    // An older form: one item named by its id.
    if (const data::unit_record_t record = data::find_unit_record(reserved_item))
      state.items.emplace_back(record, 0);
  }

  // The fallback is the level read above, so a block without this element gets a base level equal
  // to its level.
  state.base_level = data::codec::read_int(root.at(kNpcBaseLevel), state.levels.level);
  state.carried.reset();
  if (const pdlValue* carried = root.at(kNpcCarried)) {
    // Only a whole number that reads as a 32-bit value is taken. Anything else, null included,
    // leaves the amount absent, which differs from 0 (see carried_amount() of the enemy unit).
    const int kind = carried->scalar_kind();
    const pdl_result_t<int32_t> amount = pdl_get_int(*carried);
    if ((kind == pdl_int || kind == pdl_uint) && amount.ok) state.carried = amount.value;
  }
  data::clamp_valet_exp(state.levels, false);
  return {};
}

// ---- enemy_record_t ----

void enemy_record_t::load_bytes(std::vector<uint8_t> bytes) {
  saved_ = std::move(bytes);
  valid_ = true;
  decoded_ = false;
}

bool enemy_record_t::materialise() {
  if (decoded_) return false;
  state_ = enemy_state_t::initial();
  if (valid_) {
    // Decoding works on a copy because a failed read leaves its target half filled; the copy is
    // dropped then and the initial state stays.
    enemy_state_t read = state_;
    const std::string damage = decode_enemy_state(saved_, read);
    if (damage.empty()) {
      state_ = std::move(read);
    } else {
      LogPrintf(
          "enemy unit 0x%08x: its saved \"npc\" block of %zu bytes is damaged: %s; it starts from level 1 "
          "with full HP",
          owner_, saved_.size(), damage.c_str());
    }
  }
  // Set after a failure too, so damaged bytes are tried and logged once. valid_ is left alone:
  // unless someone invalidates them, saved_bytes() still returns the bytes as loaded.
  decoded_ = true;
  return true;
}

const std::vector<uint8_t>& enemy_record_t::saved_bytes() {
  if (!valid_) {
    // get() decodes first if needed, then the state is encoded. An untouched record skips this and
    // costs neither a decode nor an encode.
    saved_ = encode_enemy_state(get());
    valid_ = true;
  }
  return saved_;
}

}  // namespace plovik::battle::unit
