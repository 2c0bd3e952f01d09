/*
 * Implements a single list entry: its creation from a unit record, identification, wearing and
 * sealing, comparison, and the flag word that scripts read and write. One field, count_or_owner,
 * holds the wearer's id for equipment and the unit count for everything else, so is_equipment
 * decides how it is read. Identification has three states, undecided among them, and some calls
 * settle it as a side effect. Changes of wearer or seal invalidate the passives.
 */
#include "data/item.h"

#include <algorithm>

#include "data/passive_set.h"
#include "data/tables.h"

namespace plovik::data {

uint32_t unit_item_flags(unit_record_t record) { return record ? record.item_flags() : 0; }

// For `identified`, 0 or less leaves the state undecided, 1 makes it unidentified and 2 or more
// identified. The equipment flag is set before is_equipment is asked, so a worn-type item does not
// start with a count of 1.
item_t::item_t(unit_record_t record, int identified) : id(record ? record.id() : 0), unit(record) {
  if (is_equipment_type(type())) flags = kItemEquipment;
  if (!is_equipment()) count_or_owner = 1;
  if (id != 0 && identified > 0) set_identified(identified >= 2);
}

item_t::item_t(int32_t item_id, int identified) : item_t(find_unit_record(item_id), identified) {
  // An id without a record is kept, so that the checks can refuse it.
  if (!unit) {
    id = item_id;
    // Repeated because the delegated constructor still had id 0 and skipped this step.
    if (id != 0 && identified > 0) set_identified(identified >= 2);
  }
}

// The record field is shared with the weapon kind that equip_check reads as a mask, so the result
// means a stack size only for stacking items.
int32_t item_t::stack_limit() const {
  const int32_t limit = unit ? unit.stack_limit_or_weapon_kind() : 1;
  return limit < 1 ? 1 : limit;
}

int item_t::slot_count() const { return unit_item_flags(unit) & kUnitTwoSlots ? 2 : 1; }

// The lowest byte goes first: 0x04030201 gives flags 1, flags2 2, spare1 3 and spare2 4.
void item_t::set_flag_word(uint32_t word) {
  flags = static_cast<uint8_t>(word);
  flags2 = static_cast<uint8_t>(word >> 8);
  spare1 = static_cast<uint8_t>(word >> 16);
  spare2 = static_cast<uint8_t>(word >> 24);
}

void item_t::set_identified(bool identified) {
  if (id == 0) return;
  // Both bits are cleared first so that they are never set together; neither bit set means
  // undecided.
  flags &= static_cast<uint8_t>(~(kItemIdentified | kItemUnidentified));
  flags |= identified ? kItemIdentified : kItemUnidentified;
}

bool item_t::peek_identified() const {
  if (id == 0) return false;
  if (is_decided()) return flags & kItemIdentified;
  return unit && (unit_item_flags(unit) & kUnitAlwaysIdentified);
}

// Unlike peek_identified, this stores the answer. An undecided item asked here becomes decided, so
// a later roll_identified no longer draws a chance for it; roll first.
bool item_t::is_identified() {
  const bool identified = peek_identified();
  if (id != 0 && !is_decided()) set_identified(identified);
  return identified;
}

int item_t::equip_check(int32_t owner) const {
  if (owner == 0) return kItemNoUnit;
  if (id == 0 || !unit || !is_equipment()) return kItemInvalid;
  switch (type()) {
    case kTypeWeapon: {
      const unit_record_t wearer = find_unit_record(owner);
      if (!wearer) return kItemNoUnit;
      // One shared bit is enough: a wearer mask of 6 accepts kinds 2 and 4 but refuses 1.
      return wearer.weapon_mask_or_price() & unit.stack_limit_or_weapon_kind() ? kItemAllowed
                                                                               : kItemWrongType;
    }
    case kTypeProtector:
    case kTypeAccessory:
      return kItemAllowed;
    default:
      return kItemWrongType;
  }
}

// Wearing an item identifies it. Without the seal test any seal is lifted; with it, a sealing kind
// or an item already sealed ends up sealed unless `avoid` averts it. Returns 1 for unsealed and 2
// for sealed.
int item_t::set_owner(int32_t owner, bool seal_test, const seal_avoidance_t& avoid) {
  count_or_owner = owner;
  set_identified(true);
  if (!seal_test || (!(unit_item_flags(unit) & kUnitSealingKind) && !is_sealed())) {
    flags &= static_cast<uint8_t>(~kItemSealed);
    invalidate_passives();
    return 1;
  }
  flags |= kItemSealed;
  // Invalidated before `avoid` is asked, so passives it may consult are not left over from before
  // the seal; lifting the seal needs a second invalidation.
  invalidate_passives();
  if (avoid && avoid(*this)) {
    flags &= static_cast<uint8_t>(~kItemSealed);
    invalidate_passives();
    return 1;
  }
  return 2;
}

void item_t::unequip() {
  if (!is_worn()) return;
  count_or_owner = 0;
  invalidate_passives();
}

// Count and wearer do not matter, nor does rot, which operator== does compare. The whole flag word
// must agree, so an undecided item does not stack with an identified one.
bool item_t::stacks_with(const item_t& other) const {
  if (id != other.id || flag_word() != other.flag_word()) return false;
  if (!is_equipment()) return true;
  return level_or_rot == other.level_or_rot && append[0] == other.append[0] && append[1] == other.append[1];
}

bool operator==(const item_t& a, const item_t& b) {
  if (a.id != b.id || a.flag_word() != b.flag_word()) return false;
  if (a.is_equipment())
    return a.level() == b.level() && a.append[0] == b.append[0] && a.append[1] == b.append[1] &&
           a.count_or_owner == b.count_or_owner;
  return a.count_or_owner == b.count_or_owner && a.rot() == b.rot();
}

// Compares the same fields as operator==, so two items of which neither is less are also equal.
bool operator<(const item_t& a, const item_t& b) {
  if (a.id != b.id) return a.id < b.id;
  if (a.flag_word() != b.flag_word()) return a.flag_word() < b.flag_word();
  if (a.is_equipment()) {
    if (a.level() != b.level()) return a.level() < b.level();
    if (a.append[0] != b.append[0]) return a.append[0] < b.append[0];
    if (a.append[1] != b.append[1]) return a.append[1] < b.append[1];
    return a.count_or_owner < b.count_or_owner;
  }
  if (a.count_or_owner != b.count_or_owner) return a.count_or_owner < b.count_or_owner;
  return a.rot() < b.rot();
}

// ---- The scripts' view of the flag word ----

namespace {
// Bits 8 and 10 to 16, in the order the setter adds them.
struct property_bit_t {
  int32_t property;
  int bit;
};
// Bit 9 is left out because script_flags fills it from has_special instead.
constexpr property_bit_t kPropertyBits[] = {{1, 8},  {3, 10}, {4, 11}, {5, 12},
                                            {6, 13}, {7, 14}, {8, 15}, {9, 16}};
constexpr int kSpecialBit = 9;
}  // namespace

uint32_t item_t::script_flags() const {
  uint32_t word = flags;
  for (const property_bit_t& p : kPropertyBits)
    if (has_append(p.property)) word |= 1u << p.bit;
  if (is_equipment() && has_special()) word |= 1u << kSpecialBit;
  // The lowest bit of spare1 would land on bit 16, which already reports property 9, so it is
  // masked off.
  word |= static_cast<uint32_t>(spare1 & 0xFE) << 16;
  word |= static_cast<uint32_t>(spare2) << 24;
  return word;
}

void item_t::set_script_flags(uint32_t word) {
  if (is_equipment()) {
    append[0] = append[1] = 0;
    for (const property_bit_t& p : kPropertyBits)
      if (word >> p.bit & 1) add_append(p.property);
  } else {
    word &= ~static_cast<uint32_t>(kItemSealed);
  }
  // Bits in kScriptKeepMask hold their old value whatever the script passes; the rest come from
  // `word`.
  set_flag_word((flag_word() & kScriptKeepMask) | (word & ~kScriptKeepMask));
}

}  // namespace plovik::data
