// The master-data record layouts and their views. A record is used in place
// inside its table's file block; a view is a pointer to its first byte (null
// for an absent record) and reads each field through its layout declaration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plib/record_layout.h"

namespace plovik::data {

using layout::field_t;
using layout::text_field_t;

// Sub-records repeated inside a record: `count` of them `stride` bytes apart.
struct nested_t {
  const char* name;
  size_t offset;
  size_t count;
  size_t stride;

  constexpr size_t at(size_t index) const { return offset + index * stride; }
  constexpr size_t end() const { return at(count - 1) + stride; }
};

// Most master-data records start with their int32 id; a layout that keeps its
// id elsewhere declares its own `id` field.
struct id_layout {
  static constexpr field_t<int32_t> id{"id", 0};
};

// A view of a record laid out by `Layout`.
template <class Layout>
class record_view_t {
 public:
  using layout_type = Layout;
  static constexpr size_t kSize = Layout::size;

  record_view_t() = default;
  explicit record_view_t(const uint8_t* record) : p_(record) {}

  explicit operator bool() const { return p_ != nullptr; }
  const uint8_t* data() const { return p_; }
  int32_t id() const { return get(Layout::id); }
  friend bool operator==(const record_view_t& a, const record_view_t& b) { return a.p_ == b.p_; }

 protected:
  template <typename T>
  T get(const field_t<T>& field, size_t index = 0) const {
    return layout::read(p_, field, index);
  }
  // A zero-terminated text inside a fixed field, never read past the field.
  std::string_view get(const text_field_t& field) const { return layout::read(p_, field); }

  const uint8_t* p_ = nullptr;
};

// "btUnit": units, traps and items. Several fields mean one thing for units
// and another for items; a few words are also read as their first byte.
struct unit_layout : id_layout {
  static constexpr size_t size = 76;
  static constexpr field_t<int32_t> attribute{"attribute", 4};
  static constexpr field_t<int32_t> category{"category", 8};
  static constexpr field_t<int32_t> type{"type", 12};
  static constexpr field_t<int32_t> create_value{"create_value", 16};
  static constexpr field_t<int32_t> weapon_mask_or_price{"weapon_mask_or_price", 20};
  static constexpr field_t<int32_t> stack_limit_or_weapon_kind{"stack_limit_or_weapon_kind", 24};
  static constexpr field_t<uint8_t> weapon_flags{"weapon_flags", 24};
  // A unit's first byte of the word at 20: the kind of its bare-handed weapon icon.
  static constexpr field_t<uint8_t> bare_weapon_flags{"bare_weapon_flags", 20};
  static constexpr field_t<int32_t> initial_stack{"initial_stack", 28};
  static constexpr field_t<uint8_t> sub_type{"sub_type", 32};
  static constexpr field_t<uint32_t> consumable_word{"consumable_word", 32};
  static constexpr field_t<uint8_t> valet_min_level{"valet_min_level", 33};
  static constexpr field_t<int16_t> lower_level_cap{"lower_level_cap", 34};
  static constexpr field_t<int16_t> higher_level_cap{"higher_level_cap", 36};
  static constexpr field_t<int32_t> consumable_value{"consumable_value", 36};
  static constexpr field_t<int16_t> default_level{"default_level", 38};
  static constexpr field_t<int32_t> grow_id_or_bonus{"grow_id_or_bonus", 40};
  static constexpr field_t<float> base{"base", 44, 4};  // stats 0 to 3
  static constexpr field_t<int32_t> battle_value{"battle_value", 60};
  static constexpr field_t<float> fourth_amount{"fourth_amount", 60};
  static constexpr field_t<int32_t> position{"position", 64};
  static constexpr field_t<uint8_t> flags{"flags", 68, 6};          // bytes 68 to 73
  static constexpr field_t<uint32_t> item_flags{"item_flags", 68};  // bytes 68 to 71 as one word
};
static_assert(layout::fits(unit_layout::size, unit_layout::base, unit_layout::flags));

class unit_record_t : public record_view_t<unit_layout> {
 public:
  using record_view_t::record_view_t;
  using L = unit_layout;
  static constexpr size_t kPositionOffset = L::position.offset;
  int32_t attribute() const { return get(L::attribute); }
  int32_t category() const { return get(L::category); }
  int32_t type() const { return get(L::type); }
  int32_t create_value() const { return get(L::create_value); }
  int32_t weapon_mask_or_price() const { return get(L::weapon_mask_or_price); }
  int32_t stack_limit_or_weapon_kind() const { return get(L::stack_limit_or_weapon_kind); }
  uint8_t weapon_flags() const { return get(L::weapon_flags); }
  uint8_t bare_weapon_flags() const { return get(L::bare_weapon_flags); }
  int32_t initial_stack() const { return get(L::initial_stack); }
  uint8_t sub_type() const { return get(L::sub_type); }
  uint32_t consumable_word() const { return get(L::consumable_word); }
  uint8_t valet_min_level() const { return get(L::valet_min_level); }
  int16_t lower_level_cap() const { return get(L::lower_level_cap); }
  int16_t higher_level_cap() const { return get(L::higher_level_cap); }
  int32_t consumable_value() const { return get(L::consumable_value); }
  int16_t default_level() const { return get(L::default_level); }
  int32_t grow_id_or_bonus() const { return get(L::grow_id_or_bonus); }
  float base(int stat) const { return get(L::base, static_cast<size_t>(stat)); }
  int32_t battle_value() const { return get(L::battle_value); }
  float fourth_amount() const { return get(L::fourth_amount); }
  int32_t position() const { return get(L::position); }
  uint8_t flags(int byte) const { return get(L::flags, static_cast<size_t>(byte)); }
  uint32_t item_flags() const { return get(L::item_flags); }
};

// "btSkill": skills and their effect rows.
struct skill_layout : id_layout {
  static constexpr size_t size = 84;
  static constexpr field_t<int8_t> count{"count", 4};
  static constexpr field_t<uint8_t> resolution_byte{"resolution_byte", 5};
  static constexpr field_t<int16_t> level_value{"level_value", 6};
  static constexpr field_t<int32_t> value8{"value8", 8};
  static constexpr field_t<int32_t> value12{"value12", 12};
  static constexpr field_t<int32_t> range_id{"range_id", 16};
  static constexpr field_t<int32_t> value20{"value20", 20};
  static constexpr field_t<int32_t> position{"position", 24};
  static constexpr field_t<int32_t> type{"type", 28};
  static constexpr field_t<int32_t> param{"param", 32, 3};
  static constexpr field_t<int32_t> interface_value{"interface_value", 44, 5};
  // The same words from +52 read as the three amounts of an item's effect.
  static constexpr field_t<float> amount{"amount", 52, 3};
  // The effect row's parameters as the rules number them: five integers from
  // +32 and four reals from +52 (the words above, seen whole).
  static constexpr field_t<int32_t> int_param{"int_param", 32, 5};
  static constexpr field_t<float> real_param{"real_param", 52, 4};
  static constexpr field_t<int32_t> effect_field{"effect_field", 68};
  static constexpr field_t<uint8_t> flag72{"flag72", 72};
  static constexpr field_t<uint8_t> flags{"flags", 76, 8};  // bytes 76 to 83
};
static_assert(layout::fits(skill_layout::size, skill_layout::interface_value, skill_layout::real_param,
                           skill_layout::effect_field, skill_layout::flag72, skill_layout::flags));

class skill_record_t : public record_view_t<skill_layout> {
 public:
  using record_view_t::record_view_t;
  using L = skill_layout;
  static constexpr size_t kPositionOffset = L::position.offset;
  static constexpr int32_t kOwnMotion = 0x23ffffff;
  int8_t count() const { return get(L::count); }
  uint8_t resolution_byte() const { return get(L::resolution_byte); }
  int16_t level_value() const { return get(L::level_value); }
  int32_t value8() const { return get(L::value8); }
  // The motion the row plays: value8, or the row's own id when value8 says so.
  int32_t shown_motion() const { return value8() == kOwnMotion ? id() : value8(); }
  int32_t value12() const { return get(L::value12); }
  int32_t range_id() const { return get(L::range_id); }
  int32_t value20() const { return get(L::value20); }
  int32_t position() const { return get(L::position); }
  int32_t type() const { return get(L::type); }
  int32_t param(int n) const { return get(L::param, static_cast<size_t>(n)); }
  int32_t interface_value(int n) const { return get(L::interface_value, static_cast<size_t>(n)); }
  float amount(int n) const { return get(L::amount, static_cast<size_t>(n)); }
  int32_t int_param(int n) const { return get(L::int_param, static_cast<size_t>(n)); }
  float real_param(int n) const { return get(L::real_param, static_cast<size_t>(n)); }
  int32_t effect_field() const { return get(L::effect_field); }
  uint8_t flag72() const { return get(L::flag72); }
  uint8_t flags(int byte) const { return get(L::flags, static_cast<size_t>(byte)); }
};

// "btShop" and "btExchange".
struct shop_layout : id_layout {
  static constexpr size_t size = 20;
  static constexpr field_t<int32_t> item{"item", 4, 4};  // slots 0 to 3
};
static_assert(layout::fits(shop_layout::size, shop_layout::item));

class shop_record_t : public record_view_t<shop_layout> {
 public:
  using record_view_t::record_view_t;
  int32_t item(int slot) const { return get(shop_layout::item, static_cast<size_t>(slot)); }
};

// "btPassive": several rows per id, all of which apply.
struct passive_layout : id_layout {
  static constexpr size_t size = 48;
  static constexpr field_t<int32_t> key{"key", 4};
  static constexpr field_t<int32_t> required_skill{"required_skill", 8};
  static constexpr field_t<int32_t> kind{"kind", 12};
  static constexpr field_t<int32_t> target{"target", 16};
  static constexpr field_t<int32_t> value{"value", 20, 3};
  static constexpr field_t<float> first_amount{"first_amount", 32};
  static constexpr field_t<float> second_amount{"second_amount", 36};
  static constexpr field_t<int32_t> value40{"value40", 40};
  // Byte 42: 0x40 the ousting kind may take the entry, 0x04 but not for a valet.
  static constexpr field_t<uint8_t> oust_flags{"oust_flags", 42};
  static constexpr field_t<uint8_t> flags{"flags", 44};
};
static_assert(layout::fits(passive_layout::size, passive_layout::flags));

class passive_record_t : public record_view_t<passive_layout> {
 public:
  using record_view_t::record_view_t;
  using L = passive_layout;
  int32_t key() const { return get(L::key); }
  int32_t required_skill() const { return get(L::required_skill); }
  int32_t kind() const { return get(L::kind); }
  int32_t target() const { return get(L::target); }
  int32_t value(int n) const { return get(L::value, static_cast<size_t>(n)); }
  float first_amount() const { return get(L::first_amount); }
  float second_amount() const { return get(L::second_amount); }
  int32_t value40() const { return get(L::value40); }
  uint8_t oust_flags() const { return get(L::oust_flags); }
  uint8_t flags() const { return get(L::flags); }
};

// "btImage": pictures and inline icons.
struct image_layout : id_layout {
  static constexpr size_t size = 64;
  static constexpr field_t<int32_t> value{"value", 4};
  // The widgets read 8 and 12 as the picture's anchor (NaN: centred).
  static constexpr field_t<float> anchor_x{"anchor_x", 8};
  static constexpr field_t<float> anchor_y{"anchor_y", 12};
  static constexpr field_t<float> line_offset{"line_offset", 12};
  static constexpr field_t<float> left{"left", 16};
  static constexpr field_t<float> top{"top", 20};
  static constexpr field_t<float> right{"right", 24};
  static constexpr field_t<float> bottom{"bottom", 28};
  static constexpr text_field_t file{"file", 32, 32};
};
static_assert(layout::fits(image_layout::size, image_layout::file));

class image_record_t : public record_view_t<image_layout> {
 public:
  using record_view_t::record_view_t;
  using L = image_layout;
  int32_t value() const { return get(L::value); }
  float line_offset() const { return get(L::line_offset); }
  float left() const { return get(L::left); }
  float top() const { return get(L::top); }
  float right() const { return get(L::right); }
  float bottom() const { return get(L::bottom); }
  std::string_view file() const { return get(L::file); }
};

// "btGrow": growth curves.
struct grow_layout : id_layout {
  static constexpr size_t size = 72;
  static constexpr field_t<float> reserved{"reserved", 4};
  static constexpr field_t<double> by_base{"by_base", 8, 4};
  static constexpr field_t<double> by_level{"by_level", 40, 4};
};
static_assert(layout::fits(grow_layout::size, grow_layout::by_level));

class grow_record_t : public record_view_t<grow_layout> {
 public:
  using record_view_t::record_view_t;
  using L = grow_layout;
  float reserved() const { return get(L::reserved); }
  double by_base(int stat) const { return get(L::by_base, static_cast<size_t>(stat)); }
  double by_level(int stat) const { return get(L::by_level, static_cast<size_t>(stat)); }
};

// "btLevel": record n belongs to level n; there is no id.
struct level_layout {
  static constexpr size_t size = 12;
  static constexpr field_t<double> award_value{"award_value", 0};
  static constexpr field_t<int32_t> experience{"experience", 8};
};
static_assert(layout::fits(level_layout::size, level_layout::experience));

class level_record_t : public record_view_t<level_layout> {
 public:
  using record_view_t::record_view_t;
  double award_value() const { return get(level_layout::award_value); }
  int32_t experience() const { return get(level_layout::experience); }
};

// A skill granted by level (12 bytes), inside btMaster and made from btDeviltry.
struct master_entry_layout {
  static constexpr size_t size = 12;
  static constexpr field_t<int32_t> skill{"skill", 0};
  static constexpr field_t<int16_t> first_level{"first_level", 4};
  static constexpr field_t<int16_t> end_level{"end_level", 6};
  static constexpr field_t<int32_t> value{"value", 8};
  static constexpr field_t<float> factor{"factor", 8};
};
static_assert(layout::fits(master_entry_layout::size, master_entry_layout::value));

class master_entry_t : public record_view_t<master_entry_layout> {
 public:
  using record_view_t::record_view_t;
  using L = master_entry_layout;
  static constexpr int16_t kByRank = 0x7FFF;
  int32_t skill() const { return get(L::skill); }
  int16_t first_level() const { return get(L::first_level); }
  int16_t end_level() const { return get(L::end_level); }
  int32_t value() const { return get(L::value); }
  float factor() const { return get(L::factor); }
};

// "btMaster": ten skills granted by level.
struct master_layout : id_layout {
  static constexpr size_t size = 128;
  static constexpr nested_t entries{"entries", 8, 10, master_entry_layout::size};
};
static_assert(layout::fits(master_layout::size, master_layout::entries));

class master_record_t : public record_view_t<master_layout> {
 public:
  using record_view_t::record_view_t;
  static constexpr int kEntries = static_cast<int>(master_layout::entries.count);
  master_entry_t entry(int n) const {
    return master_entry_t(p_ + master_layout::entries.at(static_cast<size_t>(n)));
  }
};

// "btFloor": a floor of a dungeon.
struct floor_layout : id_layout {
  static constexpr size_t size = 168;
  static constexpr field_t<int32_t> level{"level", 4};
  static constexpr field_t<int32_t> second_key{"second_key", 8};
  static constexpr field_t<uint16_t> number{"number", 12};
  static constexpr field_t<uint8_t> floor_type{"floor_type", 14};
  static constexpr field_t<uint8_t> flags{"flags", 15};
  static constexpr field_t<int16_t> first_size{"first_size", 16};
  static constexpr field_t<int16_t> second_size{"second_size", 18};
  static constexpr text_field_t folder{"folder", 20, 16};
  static constexpr field_t<int16_t> weapon_min{"weapon_min", 36};
  static constexpr field_t<int16_t> weapon_max{"weapon_max", 38};
  static constexpr field_t<int16_t> protector_min{"protector_min", 40};
  static constexpr field_t<int16_t> protector_max{"protector_max", 42};
  // Thirteen {min, max} item counts: pair 0 the total, pairs 1 to 12 the item categories.
  static constexpr size_t kItemCounts = 13;
  static constexpr field_t<int8_t> item_min{"item_min", 44, kItemCounts, 2};
  static constexpr field_t<int8_t> item_max{"item_max", 45, kItemCounts, 2};
  // Percent chances of the special items (the eight ids, the two ids).
  static constexpr field_t<float> special_percent{"special_percent", 70, 2};
  static constexpr field_t<int8_t> trap_min{"trap_min", 78};
  static constexpr field_t<int8_t> trap_max{"trap_max", 79};
  // Stopper counts of the room pass and of the passage pass.
  static constexpr field_t<int8_t> room_stopper_min{"room_stopper_min", 80};
  static constexpr field_t<int8_t> room_stopper_max{"room_stopper_max", 81};
  static constexpr field_t<int8_t> passage_stopper_min{"passage_stopper_min", 82};
  static constexpr field_t<int8_t> passage_stopper_max{"passage_stopper_max", 83};
  // Drop chances in percent of common enemies (the first and the second
  // chance), and the youkon amounts of a normal and a special drop.
  static constexpr field_t<float> drop_percent{"drop_percent", 84, 2};
  static constexpr field_t<int8_t> youkon_amount{"youkon_amount", 92, 2};
  static constexpr field_t<int8_t> enemy_min{"enemy_min", 94};  // initial enemies
  static constexpr field_t<int8_t> enemy_max{"enemy_max", 95};
  // Reinforcements: every `reinforce_interval` turns, while at most a count
  // drawn from [min, max] enemies are active.
  static constexpr field_t<int16_t> reinforce_interval{"reinforce_interval", 96};
  static constexpr field_t<int8_t> reinforce_min{"reinforce_min", 98};
  static constexpr field_t<int8_t> reinforce_max{"reinforce_max", 99};
  static constexpr field_t<float> column{"column", 100, 16};
};
static_assert(layout::fits(floor_layout::size, floor_layout::folder, floor_layout::item_max,
                           floor_layout::special_percent, floor_layout::passage_stopper_max,
                           floor_layout::drop_percent, floor_layout::youkon_amount, floor_layout::column));

// A {min, max} count of a floor record.
struct count_range_t {
  int8_t min = 0;
  int8_t max = 0;
};

class floor_record_t : public record_view_t<floor_layout> {
 public:
  using record_view_t::record_view_t;
  using L = floor_layout;
  static constexpr int32_t kColumnsSerial = INT32_MIN;
  int32_t serial() const { return id(); }
  int32_t level() const { return get(L::level); }
  int32_t second_key() const { return get(L::second_key); }
  uint16_t number() const { return get(L::number); }
  uint8_t floor_type() const { return get(L::floor_type); }
  uint8_t flags() const { return get(L::flags); }
  int16_t first_size() const { return get(L::first_size); }
  int16_t second_size() const { return get(L::second_size); }
  std::string_view folder() const { return get(L::folder); }
  int16_t weapon_min() const { return get(L::weapon_min); }
  int16_t weapon_max() const { return get(L::weapon_max); }
  int16_t protector_min() const { return get(L::protector_min); }
  int16_t protector_max() const { return get(L::protector_max); }
  int8_t enemy_min() const { return get(L::enemy_min); }
  int8_t enemy_max() const { return get(L::enemy_max); }
  int16_t reinforce_interval() const { return get(L::reinforce_interval); }
  int8_t reinforce_min() const { return get(L::reinforce_min); }
  int8_t reinforce_max() const { return get(L::reinforce_max); }
  // The enemy weights; in the column header record, the columns' unit ids.
  float column(int n) const { return get(L::column, static_cast<size_t>(n)); }
  // A column of the header record as a unit id: 0 for a value no int32 holds.
  int32_t column_unit_id(int n) const {
    const float value = column(n);
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
  }
  // Item counts: 0 the total, 1 to 12 the categories.
  count_range_t item_count(size_t n) const { return {get(L::item_min, n), get(L::item_max, n)}; }
  float special_percent(size_t n) const { return get(L::special_percent, n); }
  float drop_percent(size_t n) const { return get(L::drop_percent, n); }
  int8_t youkon_amount(size_t n) const { return get(L::youkon_amount, n); }
  count_range_t trap_count() const { return {get(L::trap_min), get(L::trap_max)}; }
  count_range_t room_stopper_count() const { return {get(L::room_stopper_min), get(L::room_stopper_max)}; }
  count_range_t passage_stopper_count() const {
    return {get(L::passage_stopper_min), get(L::passage_stopper_max)};
  }
};

// "btCondition".
struct condition_layout : id_layout {
  static constexpr size_t size = 46;
  static constexpr field_t<int32_t> cancel{"cancel", 4, 3};
  // Six {min, max} pairs: index variant x 3 + rank.
  static constexpr field_t<int16_t> duration{"duration", 16, 12};
  static constexpr field_t<int8_t> same_side_turns{"same_side_turns", 40};
  static constexpr field_t<int8_t> other_side_turns{"other_side_turns", 41};
  static constexpr field_t<uint8_t> flags42{"flags42", 42};
  static constexpr field_t<uint8_t> flags43{"flags43", 43};
  static constexpr field_t<int16_t> value44{"value44", 44};
};
static_assert(layout::fits(condition_layout::size, condition_layout::value44));

class condition_record_t : public record_view_t<condition_layout> {
 public:
  using record_view_t::record_view_t;
  using L = condition_layout;
  int32_t cancel(int n) const { return get(L::cancel, static_cast<size_t>(n)); }
  // Entry n of the six {min, max} pairs: pair n / 2, its min when n is even.
  int16_t duration(int n) const { return get(L::duration, static_cast<size_t>(n)); }
  int8_t same_side_turns() const { return get(L::same_side_turns); }
  int8_t other_side_turns() const { return get(L::other_side_turns); }
  uint8_t flags42() const { return get(L::flags42); }
  uint8_t flags43() const { return get(L::flags43); }
  int16_t value44() const { return get(L::value44); }
};

// "btActor": battle-screen figures. `figure_kind` is the character code ('E'
// effect, 'M' model, 'S' sprite, any other a character sprite); `sprite` the
// character number of "UNIT\CH%03d", or an effect's id (-1 with 'S': the item
// sprite); `folder_switch` picks a model's folder (negative "OBJ", else
// "ENEMY") and is also an effect's first integer parameter.
struct actor_layout : id_layout {
  static constexpr size_t size = 96;
  static constexpr field_t<int32_t> figure_kind{"figure_kind", 4};
  static constexpr field_t<int32_t> sprite{"sprite", 8};
  static constexpr text_field_t name{"name", 12, 24};
  static constexpr text_field_t idle_motion{"idle_motion", 36, 12};
  static constexpr field_t<int32_t> folder_switch{"folder_switch", 48};
  static constexpr field_t<int32_t> effect_param{"effect_param", 52};
  static constexpr field_t<float> scale{"scale", 56};
  static constexpr field_t<float> shadow_radius{"shadow_radius", 60};
  static constexpr field_t<float> anchor_height{"anchor_height", 64};
  static constexpr field_t<float> anchor_depth{"anchor_depth", 68};
  static constexpr field_t<float> base_bias{"base_bias", 72};
  // NaN: no extent given (5 world units).
  static constexpr field_t<float> width_factor{"width_factor", 76};
  static constexpr field_t<float> height_factor{"height_factor", 80};
  static constexpr field_t<float> x_offset{"x_offset", 84};
  static constexpr field_t<float> y_offset{"y_offset", 88};
  static constexpr field_t<uint8_t> flags{"flags", 92};
};
static_assert(layout::fits(actor_layout::size, actor_layout::name, actor_layout::idle_motion,
                           actor_layout::flags, actor_layout::y_offset));

// Bits of a "btActor" record's flags.
namespace actor_flag {
inline constexpr uint8_t kSmokeAura = 0x01;
inline constexpr uint8_t kDirectRun = 0x02;
inline constexpr uint8_t kFloating = 0x04;
inline constexpr uint8_t kRandomFacing = 0x08;
// Marker kind 3, and a footer text in place of the gauge.
inline constexpr uint8_t kTextFooter = 0x10;
inline constexpr uint8_t kSecondSmokeAura = 0x20;
inline constexpr uint8_t kTwinkleAura = 0x40;
}  // namespace actor_flag

class actor_record_t : public record_view_t<actor_layout> {
 public:
  using record_view_t::record_view_t;
  using L = actor_layout;
  int32_t figure_kind() const { return get(L::figure_kind); }
  int32_t sprite() const { return get(L::sprite); }
  // Never read past their fields.
  std::string_view name() const { return get(L::name); }
  std::string_view idle_motion() const { return get(L::idle_motion); }
  int32_t folder_switch() const { return get(L::folder_switch); }
  int32_t effect_param() const { return get(L::effect_param); }
  float scale() const { return get(L::scale); }
  float shadow_radius() const { return get(L::shadow_radius); }
  float anchor_height() const { return get(L::anchor_height); }
  float anchor_depth() const { return get(L::anchor_depth); }
  float base_bias() const { return get(L::base_bias); }
  float width_factor() const { return get(L::width_factor); }
  float height_factor() const { return get(L::height_factor); }
  float x_offset() const { return get(L::x_offset); }
  float y_offset() const { return get(L::y_offset); }
  uint8_t flags() const { return get(L::flags); }
  bool has_flag(uint8_t bit) const { return (flags() & bit) != 0; }
};

// "btSingly": an effect placed at each target figure. A NaN float is a
// value not given.
struct singly_layout : id_layout {
  static constexpr size_t size = 32;
  // 65536: the bomb-removal flash instead of a framework effect.
  static constexpr field_t<int32_t> effect{"effect", 4};
  static constexpr field_t<float> height{"height", 8};
  static constexpr field_t<float> size_value{"size", 12};
  // Multiples of the figure's height and width; each wins over the fixed value.
  static constexpr field_t<float> height_factor{"height_factor", 16};
  static constexpr field_t<float> size_factor{"size_factor", 20};
  static constexpr field_t<int32_t> flags{"flags", 28};
};
static_assert(layout::fits(singly_layout::size, singly_layout::flags));

// Bits of a "btSingly" record's flags.
namespace singly_flag {
inline constexpr int32_t kSilent = 0x01;
inline constexpr int32_t kConfiguredVolume = 0x02;
}  // namespace singly_flag

class singly_record_t : public record_view_t<singly_layout> {
 public:
  using L = singly_layout;
  using record_view_t::record_view_t;
  int32_t effect() const { return get(L::effect); }
  float height() const { return get(L::height); }
  float size() const { return get(L::size_value); }
  float height_factor() const { return get(L::height_factor); }
  float size_factor() const { return get(L::size_factor); }
  int32_t flags() const { return get(L::flags); }
};

// "btEffect": an effect that travels or points from a user to its targets.
struct effect_layout : id_layout {
  static constexpr size_t size = 92;
  static constexpr field_t<int32_t> effect{"effect", 4};
  static constexpr field_t<uint8_t> flags_a{"flags_a", 8};
  static constexpr field_t<uint8_t> flags_b{"flags_b", 9};
  static constexpr field_t<uint8_t> flags_c{"flags_c", 10};
  static constexpr field_t<float> size_value{"size", 12};
  static constexpr field_t<float> height_offset{"height_offset", 16};
  static constexpr field_t<float> start_angle{"start_angle", 20};
  static constexpr field_t<float> start_radius{"start_radius", 24};
  static constexpr field_t<float> start_height{"start_height", 28};
  static constexpr field_t<float> end_angle{"end_angle", 36};
  static constexpr field_t<float> end_radius{"end_radius", 40};
  static constexpr field_t<float> end_height{"end_height", 44};
  // Floats on disk; read as integers where flags A say so.
  static constexpr field_t<float> first_param{"first_param", 52};
  static constexpr field_t<float> second_param{"second_param", 56};
  // The base time, then three phase times.
  static constexpr field_t<double> group{"group", 60, 4};
};
static_assert(layout::fits(effect_layout::size, effect_layout::group));

// Bits of a "btEffect" record's three flag bytes.
namespace effect_flag {
// Flags A.
inline constexpr uint8_t kTimedByDistance = 0x01;
inline constexpr uint8_t kSwapEnds = 0x02;
inline constexpr uint8_t kSizePerTarget = 0x04;
inline constexpr uint8_t kCallerValue = 0x08;
inline constexpr uint8_t kOwnPoint = 0x10;
inline constexpr uint8_t kFirstInteger = 0x40;
inline constexpr uint8_t kSecondInteger = 0x80;
// Flags B.
inline constexpr uint8_t kTurnedAround = 0x01;
inline constexpr uint8_t kRandomFirst = 0x02;
inline constexpr uint8_t kFirstZero = 0x04;
inline constexpr uint8_t kEndAtCellEdge = 0x08;
inline constexpr uint8_t kGridPoints = 0x10;
inline constexpr uint8_t kSecondTargets = 0x20;
inline constexpr uint8_t kLastFirst = 0x40;
inline constexpr uint8_t kMirrorFirst = 0x80;
// Flags C.
inline constexpr uint8_t kMirrorSecond = 0x01;
}  // namespace effect_flag

class effect_record_t : public record_view_t<effect_layout> {
 public:
  using L = effect_layout;
  using record_view_t::record_view_t;
  int32_t effect() const { return get(L::effect); }
  uint8_t flags_a() const { return get(L::flags_a); }
  uint8_t flags_b() const { return get(L::flags_b); }
  uint8_t flags_c() const { return get(L::flags_c); }
  float size() const { return get(L::size_value); }
  float height_offset() const { return get(L::height_offset); }
  float start_angle() const { return get(L::start_angle); }
  float start_radius() const { return get(L::start_radius); }
  float start_height() const { return get(L::start_height); }
  float end_angle() const { return get(L::end_angle); }
  float end_radius() const { return get(L::end_radius); }
  float end_height() const { return get(L::end_height); }
  float first_param() const { return get(L::first_param); }
  float second_param() const { return get(L::second_param); }
  double group(int n) const { return get(L::group, static_cast<size_t>(n)); }
  double base_time() const { return group(0); }
  double phase_time(int n) const { return group(n + 1); }
};

// "btDeviltry": a skill granted when both inputs of the devil information
// reach its level; on first use its tail is rewritten into a master entry.
struct deviltry_layout : id_layout {
  static constexpr size_t size = 20;
  static constexpr field_t<uint8_t> level{"level", 6};
  static constexpr field_t<uint8_t> first_use{"first_use", 7};
  static constexpr nested_t entry{"entry", 8, 1, master_entry_layout::size};
};
static_assert(layout::fits(deviltry_layout::size, deviltry_layout::entry));

class deviltry_record_t : public record_view_t<deviltry_layout> {
 public:
  using record_view_t::record_view_t;
  uint8_t level() const { return get(deviltry_layout::level); }
  uint8_t first_use() const { return get(deviltry_layout::first_use); }
  master_entry_t entry() const { return master_entry_t(p_ + deviltry_layout::entry.offset); }
};

// A {threshold, value} list of "btDifficulty".
struct threshold_pair_t {
  int16_t threshold;
  int16_t value;
};

// "btDifficulty". The two threshold lists are six pairs each, the second
// list right after the first.
struct difficulty_layout : id_layout {
  static constexpr size_t size = 120;
  static constexpr size_t kThresholds = 6;
  static constexpr field_t<int32_t> limit{"limit", 4};
  static constexpr field_t<float> factor8{"factor8", 8};
  static constexpr field_t<float> factor{"factor", 12, 3};
  static constexpr field_t<int16_t> threshold{"threshold", 24, 2 * kThresholds, 4};
  static constexpr field_t<int16_t> threshold_value{"threshold_value", 26, 2 * kThresholds, 4};
  static constexpr field_t<int32_t> floor_value{"floor_value", 72, 3};  // kinds 0, 1, 3
  // The same words read as {int16, int16} floor variant offsets by dungeon kind.
  static constexpr field_t<int16_t> variant_first{"variant_first", 72, 3, 4};
  static constexpr field_t<int16_t> variant_second{"variant_second", 74, 3, 4};
  static constexpr field_t<float> item_percent{"item_percent", 84};
  static constexpr field_t<float> item_percent2{"item_percent2", 88};
  static constexpr field_t<float> factor92{"factor92", 92, 2};
  static constexpr text_field_t name{"name", 100, 16};  // the label the camp's status panel shows
  static constexpr field_t<uint8_t> flag_byte{"flag_byte", 116};
};
static_assert(layout::fits(difficulty_layout::size, difficulty_layout::threshold_value,
                           difficulty_layout::factor92, difficulty_layout::name, difficulty_layout::flag_byte,
                           difficulty_layout::variant_second));

// The two floor variant offsets of a difficulty record.
struct variant_offsets_t {
  int16_t first = 0;
  int16_t second = 0;
};

class difficulty_record_t : public record_view_t<difficulty_layout> {
 public:
  using record_view_t::record_view_t;
  using L = difficulty_layout;
  int32_t limit() const { return get(L::limit); }
  float factor8() const { return get(L::factor8); }
  float factor(int n) const { return get(L::factor, static_cast<size_t>(n)); }
  threshold_pair_t threshold(int list, int n) const {
    const size_t index = L::kThresholds * static_cast<size_t>(list) + static_cast<size_t>(n);
    return {get(L::threshold, index), get(L::threshold_value, index)};
  }
  int32_t floor_value(int slot) const { return get(L::floor_value, static_cast<size_t>(slot)); }
  variant_offsets_t variant_offsets(int slot) const {
    const auto i = static_cast<size_t>(slot);
    return {get(L::variant_first, i), get(L::variant_second, i)};
  }
  float item_percent() const { return get(L::item_percent); }
  float item_percent2() const { return get(L::item_percent2); }
  float factor92(int n) const { return get(L::factor92, static_cast<size_t>(n)); }
  std::string_view name() const { return get(L::name); }
  uint8_t flag_byte() const { return get(L::flag_byte); }
};

// A rate segment of a drop record.
struct rate_segment_t {
  int16_t from_level, to_level, from_percent, to_percent;
};

// The drop tables ("btDropped" and the mode variants).
struct dropped_layout : id_layout {
  static constexpr size_t size = 32;
  static constexpr field_t<int16_t> first_level{"first_level", 4};
  static constexpr field_t<int16_t> last_level{"last_level", 6};
  static constexpr field_t<int32_t> step{"step", 8};
  // Two rate segments of four int16 each.
  static constexpr field_t<int16_t> segment_from_level{"segment_from_level", 16, 2, 8};
  static constexpr field_t<int16_t> segment_to_level{"segment_to_level", 18, 2, 8};
  static constexpr field_t<int16_t> segment_from_percent{"segment_from_percent", 20, 2, 8};
  static constexpr field_t<int16_t> segment_to_percent{"segment_to_percent", 22, 2, 8};
};
static_assert(layout::fits(dropped_layout::size, dropped_layout::segment_to_percent));

class dropped_record_t : public record_view_t<dropped_layout> {
 public:
  using record_view_t::record_view_t;
  using L = dropped_layout;
  int16_t first_level() const { return get(L::first_level); }
  int16_t last_level() const { return get(L::last_level); }
  int32_t step() const { return get(L::step); }
  rate_segment_t segment(int n) const {
    const auto i = static_cast<size_t>(n);
    return {get(L::segment_from_level, i), get(L::segment_to_level, i), get(L::segment_from_percent, i),
            get(L::segment_to_percent, i)};
  }
};

// "btChCode": per glyph font id, six entries of 20 bytes after the id, each a
// glyph or, when its first word is -1, a kerning pair.
struct chcode_layout : id_layout {
  static constexpr size_t size = 124;
  static constexpr size_t kEntries = 6;
  static constexpr field_t<uint32_t> code{"code", 4, kEntries, 20};
  static constexpr field_t<int32_t> image_id{"image_id", 8, kEntries, 20};
  static constexpr field_t<float> bearing{"bearing", 12, kEntries, 20};
  static constexpr field_t<float> advance{"advance", 16, kEntries, 20};
  static constexpr field_t<float> width{"width", 20, kEntries, 20};
  static constexpr field_t<uint16_t> kerning_first{"kerning_first", 8, kEntries, 20};
  static constexpr field_t<uint16_t> kerning_second{"kerning_second", 10, kEntries, 20};
  static constexpr field_t<float> kerning_adjustment{"kerning_adjustment", 12, kEntries, 20};
};
static_assert(layout::fits(chcode_layout::size, chcode_layout::width));

// "btCapture": which enemy kind (`race`, the record's key) a capture turns
// into which valet, and the chance of success by attempt: a straight line
// from `chance_first` at attempt 1 to `chance_last` at `sure_at`, from which
// on the capture always succeeds. Bytes 8 to 11 are not read.
struct capture_layout : id_layout {
  static constexpr size_t size = 24;
  static constexpr field_t<int32_t> race{"race", 0};
  static constexpr field_t<int32_t> valet{"valet", 4};
  static constexpr field_t<int32_t> sure_at{"sure_at", 12};
  static constexpr field_t<float> chance_first{"chance_first", 16};
  static constexpr field_t<float> chance_last{"chance_last", 20};
};
static_assert(layout::fits(capture_layout::size, capture_layout::race, capture_layout::chance_last));
// "btField": per floor folder, a value and flags the floor reads. Rows are
// keyed by name, not id: the table is ordered by name after loading.
struct field_layout {
  static constexpr size_t size = 32;
  static constexpr text_field_t name{"name", 0, 16};    // the floor path in upper case
  static constexpr field_t<double> value{"value", 16};  // NaN: the default row's value
  static constexpr field_t<int32_t> id{"id", 24};
  static constexpr field_t<uint32_t> flags{"flags", 28};
};
static_assert(layout::fits(field_layout::size, field_layout::name, field_layout::value, field_layout::flags));
// "btRoom": how a floor is laid out: the fourteen words of the floor map
// generator's parameter record, in its order, and the size in cells of the
// room floor of a rectangular floor.
struct room_layout : id_layout {
  static constexpr size_t size = 68;
  static constexpr size_t kParams = 14;
  static constexpr field_t<int32_t> params{"params", 4, kParams};
  static constexpr field_t<int32_t> rect_width{"rect_width", 60};
  static constexpr field_t<int32_t> rect_height{"rect_height", 64};
};
static_assert(layout::fits(room_layout::size, room_layout::params, room_layout::rect_height));
// "btRemover": a skill that leaves a computer-controlled unit's skill list
// when the list also holds the displacing skill.
struct remover_layout : id_layout {
  static constexpr size_t size = 8;
  static constexpr field_t<int32_t> skill{"skill", 0};
  static constexpr field_t<int32_t> displacing{"displacing", 4};
};
static_assert(layout::fits(remover_layout::size, remover_layout::displacing));
class capture_record_t : public record_view_t<capture_layout> {
 public:
  using record_view_t::record_view_t;
  using L = capture_layout;
  int32_t race() const { return get(L::race); }
  int32_t valet() const { return get(L::valet); }
  int32_t sure_at() const { return get(L::sure_at); }
  float chance_first() const { return get(L::chance_first); }
  float chance_last() const { return get(L::chance_last); }
};

class remover_record_t : public record_view_t<remover_layout> {
 public:
  using record_view_t::record_view_t;
  using L = remover_layout;
  int32_t skill() const { return get(L::skill); }
  int32_t displacing() const { return get(L::displacing); }
};

class room_record_t : public record_view_t<room_layout> {
 public:
  using record_view_t::record_view_t;
  using L = room_layout;
  int32_t param(size_t n) const { return get(L::params, n); }
  int32_t rect_width() const { return get(L::rect_width); }
  int32_t rect_height() const { return get(L::rect_height); }
};

class field_record_t : public record_view_t<field_layout> {
 public:
  using record_view_t::record_view_t;
  using L = field_layout;
  std::string_view name() const { return get(L::name); }
  double value() const { return get(L::value); }
  uint32_t flags() const { return get(L::flags); }
};

using chcode_record_t = record_view_t<chcode_layout>;

}  // namespace plovik::data
