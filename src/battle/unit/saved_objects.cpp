// The keys of saved units and floor objects read back, and the two factories.
// Every key falls back to its default when missing; a key that is present
// but does not read is logged and takes its default too.
#include "battle/unit/saved_objects.h"

#include <utility>

#include "battle/link_call.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/document_codec.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/xorshift.h"

namespace plovik::battle::unit {
namespace saved_objects_local {

// Rebuilds one saved unit or floor object from its parsed document. Both factories resolve the
// race first, and a miss ends the call with null before an id is drawn from the counter. They then
// draw the new id, gather the keys into an init structure and construct the class that the type
// word or the record's kind selects. The saved id goes back separately, because a restored grapple
// still names its units by saved ids until unit_t::relink translates them.
constexpr int32_t kDefaultDir = 4;
constexpr uint32_t kPlayerBit = 0x01;
constexpr uint32_t kLowByte = 0xFF;
constexpr int32_t kSavedStartLevel = INT32_MIN;  // 0x80000000: the level comes from the "npc" bytes
constexpr size_t kHugWords = 4;

void report(const char* key, const char* what) {
  LogPrintf("saved battle object: its \"%s\" %s; the default is kept", key, what);
}

// pdl_get_int / pdl_get_uint / pdl_get_bool of a key, or the fallback.
template <typename T, typename Get>
T read_key(const pdlValue& saved, const char* key, T fallback, Get get) {
  const pdlValue* value = saved.find(key);
  if (!value) return fallback;
  const auto read = get(*value);
  if (!read.ok) {
    report(key, "does not read as a number");
    return fallback;
  }
  return static_cast<T>(read.value);
}

int32_t read_int(const pdlValue& saved, const char* key, int32_t fallback) {
  return read_key<int32_t>(saved, key, fallback, [](const pdlValue& v) { return pdl_get_int(v); });
}

uint32_t read_uint(const pdlValue& saved, const char* key, uint32_t fallback) {
  return read_key<uint32_t>(saved, key, fallback, [](const pdlValue& v) { return pdl_get_uint(v); });
}

// The low 32 bits become the first word and the high 32 bits the second, so 0x0000000200000001
// gives {1, 2}. Without a readable key the unit draws new seeds, and its random sequence then
// differs from one load to the next.
seed_words_t read_seeds(const pdlValue& saved) {
  if (const pdlValue* value = saved.find("seeds")) {
    const pdl_result_t<uint64_t> read = pdl_get_uint64(*value);
    if (read.ok)
      return {static_cast<uint32_t>(read.value & 0xFFFFFFFFu), static_cast<uint32_t>(read.value >> 32)};
    report("seeds", "does not read as an unsigned 64-bit number; fresh seeds are drawn");
  }
  const random_seed_t fresh = make_random_seed();
  return {fresh.y, fresh.x};
}

// The element `index` of an array key as an integer; false when absent.
bool array_int(const pdlValue& array, size_t index, int32_t& out) {
  const pdlValue* element = array.at(index);
  if (!element) return false;
  const pdl_result_t<int32_t> read = pdl_get_int(*element);
  // The output is written only after a good read, so a caller's preset value survives a failure.
  // Both callers preset 0.
  if (read.ok) out = read.value;
  return read.ok;
}

int32_t read_general(const pdlValue& saved) {
  const pdlValue* value = saved.find("general");
  if (!value) return 0;
  int32_t general = 0;
  // An empty array passes without a log and gives 0. Elements after the first are ignored.
  if (!value->is_array() || (value->size() > 0 && !array_int(*value, 0, general)))
    report("general", "is not an array of one integer");
  return general;
}

// The word order must match what unit_t::save writes: holder, held, then the two values. A short
// array leaves the remaining words at 0 without a log, so [5, 9, 1] gives holder 5, held 9 and
// values {1, 0}.
std::shared_ptr<hug_t> read_hug(const pdlValue& saved) {
  const pdlValue* value = saved.find("hug");
  if (!value) return nullptr;
  if (!value->is_array()) {
    report("hug", "is not an array");
    return nullptr;
  }
  auto hug = std::make_shared<hug_t>();
  int32_t words[kHugWords] = {};
  for (size_t i = 0; i < kHugWords && i < value->size(); ++i)
    if (!array_int(*value, i, words[i])) report("hug", "holds an element that is not an integer");
  // These are still the ids of the saved battle. The holder and held links stay unset here, since
  // the other unit may not have been restored yet.
  hug->holder_id = static_cast<unit_id_t>(words[0]);
  hug->held_id = static_cast<unit_id_t>(words[1]);
  hug->values = {words[2], words[3]};
  return hug;
}

// The unit record of "race", or an empty record (logged) when there is none.
data::unit_record_t saved_race(const pdlValue& saved) {
  if (!saved.is_object()) {
    LogPrintf("saved battle object: not an object; it is skipped");
    return {};
  }
  // A missing race reads as 0 and goes through the same table lookup, so the caller needs to test
  // only for an empty record.
  const int32_t race = read_int(saved, "race", 0);
  data::unit_record_t record = data::find_unit_record(race);
  if (!record) LogPrintf("saved battle object: race 0x%08x is not in the unit table; it is skipped", race);
  return record;
}

}  // namespace saved_objects_local
using namespace saved_objects_local;

unit_init_t unit_init_t::from_saved(battle_t* battle, int32_t* counter, data::unit_record_t race,
                                    const pdlValue& saved, uint32_t type) {
  unit_init_t init;
  init.owner = battle;
  // Without a counter the object gets id 0.
  init.id = counter ? next_object_id(*counter) : 0;
  init.race = race;
  init.x = read_int(saved, "x", 0);
  init.z = read_int(saved, "z", 0);
  init.dir = read_int(saved, "dir", kDefaultDir);
  init.seeds = read_seeds(saved);
  init.type = type;
  // The rules read the decision logs straight into the init structure. The type word is already
  // set for them, while general and hug are assigned afterwards and would overwrite anything the
  // hook put there.
  call_if(rules_table().read_logs, static_cast<const void*>(&saved), static_cast<void*>(&init));
  init.general = read_general(saved);
  init.hug = read_hug(saved);
  return init;
}

std::shared_ptr<unit_t> restore_unit(battle_t* battle, int32_t* counter, const pdlValue& saved,
                                     unit_id_t& saved_id) {
  // Cleared first, so that a null result never leaves the caller with the id of the previous
  // object.
  saved_id = 0;
  const data::unit_record_t race = saved_race(saved);
  if (!race) return nullptr;
  const uint32_t type = read_uint(saved, "type", 0);
  unit_init_t init = unit_init_t::from_saved(battle, counter, race, saved, type);
  std::shared_ptr<unit_t> unit;
  // The player bit is tested before the rest of the low byte: type 0x03 is a player, 0x02 a valet,
  // and 0x100 an enemy because its low byte is zero.
  if (type & kPlayerBit) {
    unit = std::make_shared<player_unit_t>(init);
  } else if (type & kLowByte) {
    init.valet_order = read_uint(saved, "valet", 0xFFFFFFFFu);
    unit = std::make_shared<valet_unit_t>(init);
  } else {
    // An enemy is marked as not newly made, and its start level is the marker value instead of a
    // real level, because its state is carried by the bytes below.
    init.made_new = false;
    init.start_level = kSavedStartLevel;
    if (const pdlValue* npc = saved.find("npc")) {
      const pdl_binary_t bytes = pdl_get_binary(*npc);
      if (bytes.ok) {
        // The block is copied, so the init structure does not point into the saved document.
        init.enemy_bytes.assign(bytes.begin, bytes.end);
      } else {
        report("npc", "is not a binary block; the enemy starts from level 1");
      }
    }
    unit = std::make_shared<enemy_unit_t>(init);
  }
  saved_id = static_cast<unit_id_t>(read_int(saved, "unit", 0));
  return unit;
}

std::shared_ptr<lower_t> restore_lower(battle_t* battle, int32_t* counter, const pdlValue& saved,
                                       unit_id_t& saved_id) {
  saved_id = 0;
  const data::unit_record_t race = saved_race(saved);
  if (!race) return nullptr;
  lower_base_init_t base;
  base.owner = battle;
  base.id = counter ? next_object_id(*counter) : 0;
  base.race = race;
  base.x = read_int(saved, "x", 0);
  base.z = read_int(saved, "z", 0);
  // The class comes from the unit table's record and not from a saved key, so a changed table
  // entry changes what is built.
  const int32_t kind = race.type();
  std::shared_ptr<lower_t> lower;
  if (is_item_kind(kind)) {
    litem_init_t init;
    // Assigning through the base reference copies only the shared fields and leaves the item's own
    // defaults in place.
    static_cast<lower_base_init_t&>(init) = base;
    if (const pdlValue* item = saved.find("item")) {
      // An empty array, or a value that is not an array, skips the decoder without a log and keeps
      // the default item.
      if (item->is_array() && item->size() > 0 && !data::codec::decode_item(*item, init.item)) {
        report("item", "does not read as an item; the item is empty");
        // Drops whatever the decoder may have filled in before it failed.
        init.item = {};
      }
    }
    lower = std::make_shared<litem_t>(init);
  } else if (is_trap_kind(kind)) {
    lower_init_t init;
    static_cast<lower_base_init_t&>(init) = base;
    init.no = read_int(saved, "no", 0);
    if (const pdlValue* ext = saved.find("ext")) {
      const pdl_result_t<bool> read = pdl_get_bool(*ext);
      if (read.ok) init.ext = read.value;
      else report("ext", "does not read as a boolean");
    }
    // A trap saved without a remaining count comes back with unlimited uses.
    init.rem = read_int(saved, "rem", kUnlimitedUses);
    lower = std::make_shared<ltrap_t>(init);
  } else {
    lower = std::make_shared<lower_t>(base);
  }
  saved_id = static_cast<unit_id_t>(read_int(saved, "unit", 0));
  return lower;
}

}  // namespace plovik::battle::unit
