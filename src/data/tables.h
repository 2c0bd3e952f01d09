// The master-data tables: fixed-record files of the data folder, each loaded
// whole on its first access, sorted by record id once, searched by bisection
// and dropped together by the game-data reset. Records are used in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "data/records.h"
#include "platform/base/local_heap.h"

namespace plovik::data {

// Order of a table's records after loading.
enum class table_order_t : uint8_t {
  by_id,       // stable sort by signed id: equal ids keep their file order
  file_order,  // record n stays record n (btLevel; btField, which its owner orders by name)
};

// The descriptor of one table; one static instance per table, never copied.
struct table_t {
  const char* name = nullptr;
  uint32_t record_size = 0;
  table_order_t order = table_order_t::by_id;
  int32_t position_offset = -1;  // where each record's file index is written, or -1
  uint8_t fld = 1;               // the file carries an FLD header
  uint8_t stale = 1;             // (re)load on the next access
  local_block_t<uint8_t> buffer;
  uint8_t* begin = nullptr;
  uint8_t* end = nullptr;
  uint32_t loads = 0;      // counts loads, so that an owner of derived state sees a reload
  size_t stray_bytes = 0;  // bytes of the last load's body after its last whole record

  table_t(const char* table_name, uint32_t size, table_order_t table_order = table_order_t::by_id,
          int32_t position = -1)
      : name(table_name), record_size(size), order(table_order), position_offset(position) {}
  table_t(const table_t&) = delete;
  table_t& operator=(const table_t&) = delete;

  // Loads the file now (a missing or broken file leaves the table empty).
  void load();
  // Frees the block and marks the table to be loaded on its next access.
  void reset();
  // Frees the block but keeps the table loaded: empty until the next reset.
  void discard();
  void ensure() {
    if (stale) load();
  }

  // Record access; each loads the table first when it is stale.
  size_t size();
  uint8_t* first();
  uint8_t* last();  // past the last record
  uint8_t* at(size_t index);
  // The first record whose id is not less than `id`; last() when none.
  uint8_t* lower_bound(int32_t id);
  // The first record whose id is greater than `id`; last() when none.
  uint8_t* upper_bound(int32_t id);
  // The record with that id (the first in file order), or null.
  uint8_t* find(int32_t id);
  // Every record with that id, in file order.
  std::pair<uint8_t*, uint8_t*> equal_range(int32_t id);
};

// Every table of the program (btVoice lives with the sound framework).
enum class table_id : uint8_t {
  unit,
  skill,
  shop,
  exchange,
  passive,
  image,
  grow,
  level,
  master,
  floor,
  condition,
  actor,
  singly,
  effect,
  deviltry,
  difficulty,
  dropped,
  dropped_kaeraz1,
  dropped_kaeraz2,
  dropped_kaeraz3,
  dropped_kodoku,
  capture,
  field,
  room,
  remover,
  chcode,
  maze,  // descriptor only: nothing loads it
};
constexpr size_t kTableCount = static_cast<size_t>(table_id::maze) + 1;

table_t& get_table(table_id id);

// Walks the records of a table as views of one record type.
template <class R>
class record_range_t {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = R;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = R;

    iterator() = default;
    explicit iterator(const uint8_t* p) : p_(p) {}
    R operator*() const { return R(p_); }
    R operator[](difference_type n) const { return R(p_ + n * static_cast<difference_type>(R::kSize)); }
    iterator& operator++() {
      p_ += R::kSize;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    iterator& operator--() {
      p_ -= R::kSize;
      return *this;
    }
    iterator& operator+=(difference_type n) {
      p_ += n * static_cast<difference_type>(R::kSize);
      return *this;
    }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend difference_type operator-(iterator a, iterator b) {
      return (a.p_ - b.p_) / static_cast<difference_type>(R::kSize);
    }
    friend bool operator==(iterator a, iterator b) { return a.p_ == b.p_; }
    const uint8_t* data() const { return p_; }

   private:
    const uint8_t* p_ = nullptr;
  };

  record_range_t() = default;
  record_range_t(const uint8_t* first, const uint8_t* last) : first_(first), last_(last) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(last_); }
  size_t size() const { return first_ ? static_cast<size_t>(last_ - first_) / R::kSize : 0; }
  bool empty() const { return first_ == last_; }
  R operator[](size_t i) const { return R(first_ + i * R::kSize); }

 private:
  const uint8_t* first_ = nullptr;
  const uint8_t* last_ = nullptr;
};

// The whole of a table (loaded when stale).
template <class R>
record_range_t<R> records(table_id id) {
  table_t& t = get_table(id);
  return {t.first(), t.last()};
}
template <class R>
record_range_t<R> equal_records(table_id id, int32_t record_id) {
  auto [first, last] = get_table(id).equal_range(record_id);
  return {first, last};
}
template <class R>
R find_record(table_id id, int32_t record_id) {
  return R(get_table(id).find(record_id));
}

// Lookups by id; an absent id gives a null view.
unit_record_t find_unit_record(int32_t id);
skill_record_t find_skill_record(int32_t id);
skill_record_t find_skill_record_2(int32_t id);
condition_record_t find_condition_record(int32_t id);
master_record_t find_master_record(int32_t id);
// Ids 0x25000000 to 0x25FFFFFF are dungeon keys, the floors' second keys.
constexpr bool is_dungeon_key(int32_t id) { return id >= 0x25000000 && id <= 0x25FFFFFF; }
// A dungeon key gives the first record carrying it.
floor_record_t find_floor_record(int32_t id);
shop_record_t find_shop_record(int32_t id);
shop_record_t find_exchange_record(int32_t id);
image_record_t find_image_record(int32_t id);
grow_record_t find_grow_record(int32_t id);
actor_record_t find_actor_record(int32_t id);
singly_record_t find_singly_record(int32_t id);
effect_record_t find_effect_record(int32_t id);
deviltry_record_t find_deviltry_record(int32_t id);
// The rows of a skill (ids with the row bit set), in file order.
record_range_t<skill_record_t> skill_rows(int32_t skill_id);
// Every btPassive row of an id, in file order.
record_range_t<passive_record_t> passive_rows(int32_t id);

// Frees the tables of the game data proper and marks them stale; also empties
// the devil information cache, drops "btParam" and clears the floor context.
void reset_tables();

// Frees "btSingly" and "btEffect" and marks both to be loaded on next use.
void reset_effect_tables();

// Resets that other owners of table-backed data add (image, floor, voice
// tables ...); reset_all_tables calls them after its own work.
using table_reset_hook_t = void (*)();
void add_table_reset_hook(table_reset_hook_t hook);
void remove_table_reset_hook(table_reset_hook_t hook);

// The table part of the reset of all game data: reset_tables, every other
// table of this library, the battle configuration and texts, then the hooks.
void reset_all_tables();

}  // namespace plovik::data
