/*
 * Loads fixed-size records from data files into one block per table and answers lookups by id on
 * them. Every access goes through ensure, so a stale table is read, stamped with file positions
 * and sorted before its pointers are used. The typed find functions wrap those pointers in record
 * views that own nothing. Resets free the blocks and leave the reloading to the next access, so
 * pointers and views taken earlier must not be kept across a reset. The widest reset also runs the
 * hooks registered by other owners of derived data.
 */
#include "data/tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/game_id.h"
#include "data/le_bytes.h"
#include "data/queries.h"
#include "plib/fld_table.h"

namespace plovik::data {

namespace {

// The id is the first four bytes of a record, little-endian and signed, so ids with the top bit
// set sort before zero.
int32_t record_id(const uint8_t* record) { return le::i32(record); }

// Stable order by signed id. Most files come sorted, so the check comes first
// and only an unsorted body is rearranged (into a new block of its own).
void sort_records(table_t& t, size_t count) {
  const size_t size = t.record_size;
  bool sorted = true;
  // Equal neighbours count as sorted, and the scan stops at the first descending pair. With no
  // records or just one the loop never runs.
  for (size_t i = 1; i < count && sorted; ++i)
    sorted = record_id(t.begin + (i - 1) * size) <= record_id(t.begin + i * size);
  if (sorted) return;
  std::vector<std::pair<int32_t, uint32_t>> keys(count);
  for (size_t i = 0; i < count; ++i) keys[i] = {record_id(t.begin + i * size), static_cast<uint32_t>(i)};
  // (id, index) pairs are unique, so an ordinary sort keeps equal ids in file order.
  std::sort(keys.begin(), keys.end());
  local_block_t<uint8_t> sorted_block(static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, count * size)));
  if (!sorted_block) return;  // no memory: the file order stays, lookups stay defined
  for (size_t i = 0; i < count; ++i)
    std::memcpy(sorted_block.get() + i * size, t.begin + keys[i].second * size, size);
  // This assignment releases the old block, which begin still points into. The copying therefore
  // has to be finished before it, and both pointers have to be set again after it.
  t.buffer = std::move(sorted_block);
  t.begin = t.buffer.get();
  t.end = t.begin + count * size;
}

// The entries must stand in the order of table_id, because get_table uses the enum value as the
// array index without a check. A new table needs its row and its enum value at the same position.
struct table_list_t {
  std::array<table_t, kTableCount> tables{{
      {"btUnit", unit_record_t::kSize, table_order_t::by_id, unit_record_t::kPositionOffset},
      {"btSkill", skill_record_t::kSize, table_order_t::by_id, skill_record_t::kPositionOffset},
      {"btShop", shop_record_t::kSize},
      {"btExchange", shop_record_t::kSize},
      {"btPassive", passive_record_t::kSize},
      {"btImage", image_record_t::kSize},
      {"btGrow", grow_record_t::kSize},
      {"btLevel", level_record_t::kSize, table_order_t::file_order},
      {"btMaster", master_record_t::kSize},
      {"btFloor", floor_record_t::kSize},
      {"btCondition", condition_record_t::kSize},
      {"btActor", actor_record_t::kSize},
      {"btSingly", singly_record_t::kSize},
      {"btEffect", effect_record_t::kSize},
      {"btDeviltry", deviltry_record_t::kSize},
      {"btDifficulty", difficulty_record_t::kSize},
      {"btDropped", dropped_record_t::kSize},
      {"btDroppedkaeraz1", dropped_record_t::kSize},
      {"btDroppedkaeraz2", dropped_record_t::kSize},
      {"btDroppedkaeraz3", dropped_record_t::kSize},
      {"btDroppedkodoku", dropped_record_t::kSize},
      {"btCapture", capture_record_t::kSize},
      {"btField", field_record_t::kSize, table_order_t::file_order},
      {"btRoom", room_record_t::kSize},
      {"btRemover", remover_record_t::kSize},
      {"btChCode", chcode_record_t::kSize},
      {"btMaze", 0},
  }};
  std::vector<table_reset_hook_t> hooks;
};

table_list_t& table_list() {
  static table_list_t list;
  return list;
}

}  // namespace

void table_t::load() {
  // Cleared before the file is read, so a missing or empty file is tried once and then stays an
  // empty table until the next reset, instead of being opened again on each access.
  stale = 0;
  ++loads;
  fld_table_t file = record_size ? LoadFLDTable(name, fld != 0, record_size) : fld_table_t{};
  const size_t count = file.count(record_size);
  // For example, a body of 103 bytes with 20-byte records holds 5 whole records and leaves 3 stray
  // bytes, which lie beyond end and are never visited.
  stray_bytes = file.block && file.begin ? file.body_size() % record_size : 0;
  if (!file.block || count == 0) {
    buffer.reset();
    begin = end = nullptr;
    return;
  }
  // The loader hands out const records of a block it gives away: this table
  // owns the block now and writes positions and order into it.
  uint8_t* block = file.block.get();
  // The loader's begin is rebuilt as an offset from the block's start to get a writable pointer.
  // This has to happen before the move below, which hands the block over.
  uint8_t* first = block + (file.begin - block);
  buffer = std::move(file.block);
  begin = first;
  end = first + count * record_size;
  // The four bytes of the position must fit inside the record: with 20-byte records offset 16 is
  // accepted and 17 is not. A negative offset means the table keeps no positions.
  if (position_offset >= 0 && static_cast<uint32_t>(position_offset) + 4 <= record_size) {
    for (size_t i = 0; i < count; ++i)
      le::put_i32(begin + i * record_size + position_offset, static_cast<int32_t>(i));
  }
  // Sorting comes after the stamping, so each record carries its original file index along to its
  // new place.
  if (order == table_order_t::by_id) sort_records(*this, count);
}

void table_t::reset() {
  discard();
  stale = 1;
}

// The stale mark is left as it was, which is why reset has to set it separately.
void table_t::discard() {
  buffer.reset();
  begin = end = nullptr;
}

size_t table_t::size() {
  ensure();
  return begin && record_size ? static_cast<size_t>(end - begin) / record_size : 0;
}

uint8_t* table_t::first() {
  ensure();
  return begin;
}

uint8_t* table_t::last() {
  ensure();
  return end;
}

// The call to size loads a stale table before begin is read, so the pointer belongs to the current
// block.
uint8_t* table_t::at(size_t index) { return index < size() ? begin + index * record_size : nullptr; }

// Bisection needs ascending ids, which loading arranges only for by_id tables. Records before lo
// have smaller ids and those from hi on do not. For ids 3, 5, 5, 9 and a search for 5, hi drops
// from 4 to 2 to 1, then lo becomes 1: the first 5. An empty table gives null.
uint8_t* table_t::lower_bound(int32_t id) {
  ensure();
  size_t lo = 0, hi = begin ? static_cast<size_t>(end - begin) / record_size : 0;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (record_id(begin + mid * record_size) < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return begin ? begin + lo * record_size : nullptr;
}

// Differs from lower_bound only in also stepping past equal ids: for ids 3, 5, 5, 9 and a search
// for 5 it ends at index 3, the 9.
uint8_t* table_t::upper_bound(int32_t id) {
  ensure();
  size_t lo = 0, hi = begin ? static_cast<size_t>(end - begin) / record_size : 0;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (record_id(begin + mid * record_size) <= id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return begin ? begin + lo * record_size : nullptr;
}

uint8_t* table_t::find(int32_t id) {
  uint8_t* record = lower_bound(id);
  // The test against end must precede reading the id, since lower_bound answers end when every id
  // is smaller.
  return record && record != end && record_id(record) == id ? record : nullptr;
}

// An absent id gives two equal pointers, and an empty table two nulls, so both come out as an
// empty range.
std::pair<uint8_t*, uint8_t*> table_t::equal_range(int32_t id) { return {lower_bound(id), upper_bound(id)}; }

table_t& get_table(table_id id) { return table_list().tables[static_cast<size_t>(id)]; }

unit_record_t find_unit_record(int32_t id) { return find_record<unit_record_t>(table_id::unit, id); }
skill_record_t find_skill_record(int32_t id) { return find_record<skill_record_t>(table_id::skill, id); }
skill_record_t find_skill_record_2(int32_t id) { return find_skill_record(id); }
condition_record_t find_condition_record(int32_t id) {
  return find_record<condition_record_t>(table_id::condition, id);
}
master_record_t find_master_record(int32_t id) { return find_record<master_record_t>(table_id::master, id); }
shop_record_t find_shop_record(int32_t id) { return find_record<shop_record_t>(table_id::shop, id); }
shop_record_t find_exchange_record(int32_t id) { return find_record<shop_record_t>(table_id::exchange, id); }
image_record_t find_image_record(int32_t id) { return find_record<image_record_t>(table_id::image, id); }
grow_record_t find_grow_record(int32_t id) { return find_record<grow_record_t>(table_id::grow, id); }
actor_record_t find_actor_record(int32_t id) { return find_record<actor_record_t>(table_id::actor, id); }
singly_record_t find_singly_record(int32_t id) { return find_record<singly_record_t>(table_id::singly, id); }
effect_record_t find_effect_record(int32_t id) { return find_record<effect_record_t>(table_id::effect, id); }
deviltry_record_t find_deviltry_record(int32_t id) {
  return find_record<deviltry_record_t>(table_id::deviltry, id);
}

floor_record_t find_floor_record(int32_t id) {
  // The table is ordered by record id, not by second key, so a dungeon key needs a linear walk.
  // When several floors share the key, the one with the lowest id wins.
  if (is_dungeon_key(id)) {
    for (floor_record_t floor : records<floor_record_t>(table_id::floor))
      if (floor.second_key() == id) return floor;
    return floor_record_t();
  }
  return find_record<floor_record_t>(table_id::floor, id);
}

record_range_t<skill_record_t> skill_rows(int32_t skill_id) {
  // The row bit is OR-ed in, so an id that already has it set finds the same rows.
  return equal_records<skill_record_t>(table_id::skill, skill_id | kSkillRowBit);
}

record_range_t<passive_record_t> passive_rows(int32_t id) {
  return equal_records<passive_record_t>(table_id::passive, id);
}

// The actor, image, chcode, field, room, singly and effect tables keep their blocks here;
// reset_all_tables covers them.
void reset_tables() {
  for (table_id id : {table_id::unit,
                      table_id::grow,
                      table_id::level,
                      table_id::skill,
                      table_id::master,
                      table_id::shop,
                      table_id::exchange,
                      table_id::floor,
                      table_id::passive,
                      table_id::condition,
                      table_id::difficulty,
                      table_id::maze,
                      table_id::capture,
                      table_id::deviltry,
                      table_id::remover,
                      table_id::dropped,
                      table_id::dropped_kaeraz1,
                      table_id::dropped_kaeraz2,
                      table_id::dropped_kaeraz3,
                      table_id::dropped_kodoku})
    get_table(id).reset();
  reset_devil_info();
  reset_param_document();
  floor_context() = floor_context_t{};
}

void add_table_reset_hook(table_reset_hook_t hook) {
  auto& hooks = table_list().hooks;
  // Null and already registered hooks are ignored, so adding a hook twice still runs it once per
  // reset, and one removal is enough.
  if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void remove_table_reset_hook(table_reset_hook_t hook) {
  auto& hooks = table_list().hooks;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void reset_effect_tables() {
  get_table(table_id::singly).reset();
  get_table(table_id::effect).reset();
}

void reset_all_tables() {
  reset_tables();
  for (table_id id : {table_id::actor, table_id::image, table_id::chcode, table_id::field, table_id::room})
    get_table(id).reset();
  reset_effect_tables();
  battle::reset_config();
  battle::reset_texts();
  // A copy: a hook may add or remove hooks.
  const std::vector<table_reset_hook_t> hooks = table_list().hooks;
  // Hooks run in the order they were added, after the tables are marked stale, so one that reads a
  // table gets fresh data. A hook added during this loop waits for the next reset, and one removed
  // during it still runs this time.
  for (table_reset_hook_t hook : hooks) hook();
}

}  // namespace plovik::data
