// Views of the master-data records. A record is used in place inside its
// table's file block; a view is a pointer to its first byte (null for an
// absent record) and reads each field little-endian at its fixed offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/le_bytes.h"

namespace plovik::data {

template <size_t Size>
class record_view_t {
 public:
  static constexpr size_t kSize = Size;

  record_view_t() = default;
  explicit record_view_t(const uint8_t* record) : p_(record) {}

  explicit operator bool() const { return p_ != nullptr; }
  const uint8_t* data() const { return p_; }
  int32_t id() const { return le::i32(p_); }
  friend bool operator==(const record_view_t& a, const record_view_t& b) { return a.p_ == b.p_; }

 protected:
  int32_t i32(size_t at) const { return le::i32(p_ + at); }
  int16_t i16(size_t at) const { return le::i16(p_ + at); }
  uint16_t u16(size_t at) const { return le::u16(p_ + at); }
  uint8_t u8(size_t at) const { return p_[at]; }
  int8_t i8(size_t at) const { return le::i8(p_ + at); }
  float f32(size_t at) const { return le::f32(p_ + at); }
  double f64(size_t at) const { return le::f64(p_ + at); }
  // A zero-terminated text inside a fixed field, never read past the field.
  std::string_view text(size_t at, size_t width) const {
    const char* s = reinterpret_cast<const char*>(p_ + at);
    size_t n = 0;
    while (n < width && s[n]) ++n;
    return {s, n};
  }

  const uint8_t* p_ = nullptr;
};

// "btUnit": units, traps and items.
class unit_record_t : public record_view_t<76> {
 public:
  using record_view_t::record_view_t;
  static constexpr size_t kPositionOffset = 64;
  int32_t category() const { return i32(8); }
  int32_t type() const { return i32(12); }
  int32_t create_value() const { return i32(16); }
  int32_t weapon_mask_or_price() const { return i32(20); }
  int32_t stack_limit_or_weapon_kind() const { return i32(24); }
  uint8_t weapon_flags() const { return u8(24); }
  int32_t initial_stack() const { return i32(28); }
  uint8_t sub_type() const { return u8(32); }
  uint32_t consumable_word() const { return le::u32(p_ + 32); }
  uint8_t valet_min_level() const { return u8(33); }
  int16_t lower_level_cap() const { return i16(34); }
  int16_t higher_level_cap() const { return i16(36); }
  int32_t consumable_value() const { return i32(36); }
  int16_t default_level() const { return i16(38); }
  int32_t grow_id_or_bonus() const { return i32(40); }
  float base(int stat) const { return f32(44 + 4 * static_cast<size_t>(stat)); }  // stats 0 to 3
  int32_t battle_value() const { return i32(60); }
  float fourth_amount() const { return f32(60); }
  int32_t position() const { return i32(kPositionOffset); }
  uint8_t flags(int byte) const { return u8(68 + static_cast<size_t>(byte)); }  // bytes 68 to 72
};

// "btSkill": skills and their effect rows.
class skill_record_t : public record_view_t<84> {
 public:
  using record_view_t::record_view_t;
  static constexpr size_t kPositionOffset = 24;
  int8_t count() const { return i8(4); }
  uint8_t resolution_byte() const { return u8(5); }
  int16_t level_value() const { return i16(6); }
  int32_t value8() const { return i32(8); }
  int32_t value12() const { return i32(12); }
  int32_t range_id() const { return i32(16); }
  int32_t value20() const { return i32(20); }
  int32_t position() const { return i32(kPositionOffset); }
  int32_t type() const { return i32(28); }
  int32_t param(int n) const { return i32(32 + 4 * static_cast<size_t>(n)); }            // parameters 0 to 2
  int32_t interface_value(int n) const { return i32(44 + 4 * static_cast<size_t>(n)); }  // 0 to 4
  uint8_t flags(int byte) const { return u8(76 + static_cast<size_t>(byte)); }           // bytes 76 to 83
};

// "btShop" and "btExchange".
class shop_record_t : public record_view_t<20> {
 public:
  using record_view_t::record_view_t;
  int32_t item(int slot) const { return i32(4 + 4 * static_cast<size_t>(slot)); }  // slots 0 to 3
};

// "btPassive": several rows per id, all of which apply.
class passive_record_t : public record_view_t<48> {
 public:
  using record_view_t::record_view_t;
  int32_t key() const { return i32(4); }
  int32_t required_skill() const { return i32(8); }
  int32_t kind() const { return i32(12); }
  int32_t target() const { return i32(16); }
  int32_t value(int n) const { return i32(20 + 4 * static_cast<size_t>(n)); }  // 0 to 2
  float amount1() const { return f32(32); }
  float amount2() const { return f32(36); }
  int32_t value40() const { return i32(40); }
  uint8_t flags() const { return u8(44); }
};

// "btImage": pictures and inline icons.
class image_record_t : public record_view_t<64> {
 public:
  using record_view_t::record_view_t;
  int32_t value() const { return i32(4); }
  float line_offset() const { return f32(12); }
  float left() const { return f32(16); }
  float top() const { return f32(20); }
  float right() const { return f32(24); }
  float bottom() const { return f32(28); }
  std::string_view file() const { return text(32, 32); }
};

// "btGrow": growth curves.
class grow_record_t : public record_view_t<72> {
 public:
  using record_view_t::record_view_t;
  float reserved() const { return f32(4); }
  double by_base(int stat) const { return f64(8 + 8 * static_cast<size_t>(stat)); }
  double by_level(int stat) const { return f64(40 + 8 * static_cast<size_t>(stat)); }
};

// "btLevel": record n belongs to level n; there is no id.
class level_record_t : public record_view_t<12> {
 public:
  using record_view_t::record_view_t;
  double award_value() const { return f64(0); }
  int32_t experience() const { return i32(8); }
};

// A skill granted by level (12 bytes), inside btMaster and made from btDeviltry.
class master_entry_t : public record_view_t<12> {
 public:
  using record_view_t::record_view_t;
  static constexpr int16_t kByRank = 0x7FFF;
  int32_t skill() const { return i32(0); }
  int16_t first_level() const { return i16(4); }
  int16_t end_level() const { return i16(6); }
  int32_t value() const { return i32(8); }
  float factor() const { return f32(8); }
};

// "btMaster": ten skills granted by level.
class master_record_t : public record_view_t<128> {
 public:
  using record_view_t::record_view_t;
  static constexpr int kEntries = 10;
  master_entry_t entry(int n) const { return master_entry_t(p_ + 8 + 12 * static_cast<size_t>(n)); }
};

// "btFloor": a floor of a dungeon.
class floor_record_t : public record_view_t<168> {
 public:
  using record_view_t::record_view_t;
  static constexpr int32_t kColumnsSerial = INT32_MIN;
  int32_t serial() const { return id(); }
  int32_t level() const { return i32(4); }
  int32_t second_key() const { return i32(8); }
  uint16_t number() const { return u16(12); }
  uint8_t floor_type() const { return u8(14); }
  uint8_t flags() const { return u8(15); }
  int16_t size1() const { return i16(16); }
  int16_t size2() const { return i16(18); }
  std::string_view folder() const { return text(20, 16); }
  int16_t weapon_min() const { return i16(36); }
  int16_t weapon_max() const { return i16(38); }
  int16_t protector_min() const { return i16(40); }
  int16_t protector_max() const { return i16(42); }
  float column(int n) const { return f32(100 + 4 * static_cast<size_t>(n)); }  // 0 to 15
};

// "btCondition".
class condition_record_t : public record_view_t<46> {
 public:
  using record_view_t::record_view_t;
  uint8_t flags42() const { return u8(42); }
  uint8_t flags43() const { return u8(43); }
  int16_t value44() const { return i16(44); }
};

// "btActor": battle-screen figures.
class actor_record_t : public record_view_t<96> {
 public:
  using record_view_t::record_view_t;
  int32_t figure_kind() const { return i32(4); }
  int32_t sprite() const { return i32(8); }
  float scale() const { return f32(56); }
  float x_offset() const { return f32(84); }
  float y_offset() const { return f32(88); }
};

// "btSingly".
class singly_record_t : public record_view_t<32> {
 public:
  using record_view_t::record_view_t;
  int32_t value() const { return i32(4); }
  float offset() const { return f32(8); }
};

// "btEffect".
class effect_record_t : public record_view_t<92> {
 public:
  using record_view_t::record_view_t;
  double group(int n) const { return f64(60 + 8 * static_cast<size_t>(n)); }  // 0 to 3
};

// "btDeviltry": a skill granted when both inputs of the devil information reach its level.
class deviltry_record_t : public record_view_t<20> {
 public:
  using record_view_t::record_view_t;
  uint8_t level() const { return u8(6); }
  uint8_t first_use() const { return u8(7); }
  master_entry_t entry() const { return master_entry_t(p_ + 8); }
};

// A {threshold, value} list of "btDifficulty".
struct threshold_pair_t {
  int16_t threshold;
  int16_t value;
};

// "btDifficulty".
class difficulty_record_t : public record_view_t<120> {
 public:
  using record_view_t::record_view_t;
  int32_t limit() const { return i32(4); }
  float factor8() const { return f32(8); }
  float factor(int n) const { return f32(12 + 4 * static_cast<size_t>(n)); }  // 0 to 2
  threshold_pair_t threshold(int list, int n) const {
    const size_t at = 24 + 24 * static_cast<size_t>(list) + 4 * static_cast<size_t>(n);
    return {i16(at), i16(at + 2)};
  }
  int32_t floor_value(int slot) const { return i32(72 + 4 * static_cast<size_t>(slot)); }  // kinds 0, 1, 3
  float item_percent() const { return f32(84); }
  float item_percent2() const { return f32(88); }
  float factor92(int n) const { return f32(92 + 4 * static_cast<size_t>(n)); }  // 0 to 1
};

// A rate segment of a drop record.
struct rate_segment_t {
  int16_t from_level, to_level, from_percent, to_percent;
};

// The drop tables ("btDropped" and the mode variants).
class dropped_record_t : public record_view_t<32> {
 public:
  using record_view_t::record_view_t;
  int16_t first_level() const { return i16(4); }
  int16_t last_level() const { return i16(6); }
  int32_t step() const { return i32(8); }
  rate_segment_t segment(int n) const {
    const size_t at = 16 + 8 * static_cast<size_t>(n);
    return {i16(at), i16(at + 2), i16(at + 4), i16(at + 6)};
  }
};

// Tables whose records belong to other readers beyond their id.
using capture_record_t = record_view_t<24>;
using field_record_t = record_view_t<32>;
using room_record_t = record_view_t<68>;
using remover_record_t = record_view_t<8>;
using chcode_record_t = record_view_t<124>;

}  // namespace plovik::data
