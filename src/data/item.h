// One item the player owns, held by value: its btUnit id and record, four
// flag bytes, and either a stack count and a rot value (consumables) or an
// owner, a refine level and two append slots (equipment).
#pragma once

#include <bit>
#include <cstdint>
#include <functional>

#include "data/growth.h"
#include "data/passive_set.h"
#include "data/random.h"
#include "data/records.h"
#include "plib/basic_string.h"

namespace plovik::data {

// Bits of item_t::flags.
enum item_flag_t : uint8_t {
  kItemEquipment = 0x01,
  kItemSavedOwner = 0x02,  // 0x02, 0x04, 0x40: only inside the save encoding
  kItemSavedLevel = 0x04,
  kItemUnidentified = 0x08,
  kItemIdentified = 0x10,
  kItemSealed = 0x20,
  kItemSavedAppends = 0x40,
  kItemCarried = 0x80,
};
// Bit of item_t::flags2: the special property of a weapon or protector.
constexpr uint8_t kItemSpecial = 0x02;

// Bits of the btUnit flag word at +68 that items read.
enum unit_item_flag_t : uint32_t {
  kUnitAlwaysIdentified = 0x01,
  kUnitSealingKind = 0x04,
  kUnitTwoSlots = 0x08,
  kUnitHeldPassives = 0x40,
  kUnitAlwaysProperty = 0x200,
};
uint32_t unit_item_flags(unit_record_t record);

// btUnit types of items.
enum item_type_t : int32_t {
  kTypeWeapon = 7,
  kTypeProtector = 8,
  kTypeAccessory = 9,
};
constexpr bool is_stacking_type(int32_t type) { return type == 6 || type == 10 || type == 11; }
constexpr bool is_equipment_type(int32_t type) { return type >= kTypeWeapon && type <= kTypeAccessory; }

// Result codes of the item checks, passed unchanged to the interface and the scripts.
enum item_code_t : int {
  kItemAllowed = 0,
  kItemInvalid = 1,
  kItemNotInList = 4,
  kItemListFull = 5,
  kItemSameList = 6,
  kItemWrongType = 7,
  kItemNoUnit = 8,
  kItemSealedInWay = 9,
};

// Property ids of add_append beyond the slot properties 1 to 9.
constexpr int32_t kPropertySpecial = 19;
constexpr int32_t kPropertySeal = 41;

// The weapons whose power counts as stat 1: type 6, and type 7 without the
// category bit 0x10 (those count as stat 3). The damage rules use the same test.
bool uses_stat1(unit_record_t unit);

// Asked when equipping seals an item: true keeps it unsealed.
using seal_avoidance_t = std::function<bool(const class item_t&)>;

class item_t {
 public:
  item_t() = default;
  // identified: 0 undecided, 1 unidentified, 2 or more identified (bits only
  // for a non-zero id).
  item_t(unit_record_t record, int identified);
  // The same with the record looked up by id.
  explicit item_t(int32_t id, int identified = 0);

  int32_t id = 0;
  unit_record_t unit;
  uint8_t flags = 0;
  uint8_t flags2 = 0;
  uint8_t spare1 = 0;
  uint8_t spare2 = 0;
  int32_t count_or_owner = 0;
  uint32_t level_or_rot = 0;  // int32 level or float rot, by bits
  int32_t append[2] = {0, 0};

  // ---- Fields by meaning ----
  bool is_equipment() const { return flags & kItemEquipment; }
  int32_t type() const { return unit ? unit.type() : 0; }
  bool is_weapon() const { return is_equipment() && type() == kTypeWeapon; }
  bool is_protector() const { return is_equipment() && type() == kTypeProtector; }
  // Weapons and protectors carry appends and the special property.
  bool has_slots() const { return is_weapon() || is_protector(); }
  int32_t count() const { return count_or_owner; }
  void set_count(int32_t n) { count_or_owner = n; }
  int32_t owner() const { return is_equipment() ? count_or_owner : 0; }
  int32_t level() const { return static_cast<int32_t>(level_or_rot); }
  void set_level(int32_t v) { level_or_rot = static_cast<uint32_t>(v); }
  float rot() const { return std::bit_cast<float>(level_or_rot); }
  void set_rot(float v) { level_or_rot = std::bit_cast<uint32_t>(v); }
  bool is_sealed() const { return flags & kItemSealed; }
  bool is_worn() const { return is_equipment() && count_or_owner != 0; }
  bool sealed_and_worn() const { return is_sealed() && is_worn(); }
  bool has_special() const { return flags2 & kItemSpecial; }
  // The record's stack limit, at least 1.
  int32_t stack_limit() const;
  // Number of append slots: 2 with the record's flag 0x08, else 1.
  int slot_count() const;
  uint32_t flag_word() const {
    return flags | static_cast<uint32_t>(flags2) << 8 | static_cast<uint32_t>(spare1) << 16 |
           static_cast<uint32_t>(spare2) << 24;
  }
  void set_flag_word(uint32_t word);

  // ---- Identification ----
  // Decides an undecided item from its record (flag 0x01) and caches it.
  bool is_identified();
  // The same answer without caching.
  bool peek_identified() const;
  bool is_decided() const { return flags & (kItemIdentified | kItemUnidentified); }
  void set_identified(bool identified);
  // Decides the state of a newly acquired item.
  void roll_identified(Xorshift::xorshift_t<64>& engine);

  // ---- Equipping ----
  int equip_check(int32_t owner) const;
  // 1 (unsealed) or 2 (stays sealed on its wearer).
  int set_owner(int32_t owner, bool seal_test, const seal_avoidance_t& avoid = {});
  void unequip();

  // ---- Appends ----
  bool add_append(int32_t property);
  bool can_add_append(int32_t property);
  bool has_append(int32_t property) const;
  int append_count() const;
  int property_count() const;
  // Generates a new item's properties on a floor; costs `engine` one step.
  void randomize(floor_record_t floor, Xorshift::xorshift_t<64>& engine);

  // ---- The flag word as the scripts see it ----
  uint32_t script_flags() const;
  // Appends from the property bits (equipment: slots emptied first), then the
  // settable bits of the stored word.
  void set_script_flags(uint32_t word);

  // ---- Stats and prices ----
  // The record's value at +36 for a consumable whose word at +32 is set; INT_MIN otherwise.
  int32_t consumable_value() const;
  // The base power of types 6 to 8; 0 otherwise.
  double power() const;
  // The stat the item's power counts for: 3 (category 0x10 weapons), 1
  // (other weapons and type 6), 2 (protectors); -1 for any other type.
  int stat_index() const;
  // Adds the item's contribution: power to `main`, the bonus amounts to
  // `stats`, kind-66 passives of worn-type equipment to `passive_target` and
  // its level to `level_target`. `set` null: the item's own passive set.
  void add_stats(double& main, unit_stats_t& stats, double& passive_target, double& level_target,
                 const unit_stats_t& base, const passive_set_t* set) const;
  // Buying and selling prices of a record, refined and with properties when
  // an item is given.
  static int32_t price(unit_record_t record, const item_t* item);
  static int32_t sell_price(unit_record_t record, const item_t* item);
  int32_t price() const { return price(unit, this); }
  int32_t sell_price() const { return sell_price(unit, this); }

  // ---- Texts ----
  // The composer behind every variant; null for an empty result.
  string_t build_text(int name_index, int first_weapon, int first_protector, int next_weapon,
                      int next_protector, bool icon, bool level, bool force);
  string_t short_text(bool icon, bool level);
  string_t short_text(bool flag) { return short_text(flag, flag); }
  string_t long_text(bool icon, bool level);
  string_t long_text(bool flag) { return long_text(flag, flag); }
  string_t floor_text();
  string_t status_text();
  string_t property_name() const;
  string_t alternate_name() const;
  // The long text with icon and level, with " x<count>" for a stack other than 1.
  string_t display_name();

  // Same id and flag word; equipment also the same level and appends.
  bool stacks_with(const item_t& other) const;
  friend bool operator==(const item_t& a, const item_t& b);
  friend bool operator<(const item_t& a, const item_t& b);
};

// The bits of the stored flag word a script cannot change.
constexpr uint32_t kScriptKeepMask = 0x0001FD5F;

}  // namespace plovik::data
