// The item slots that only answer whether a command is offered: the bag
// entry checks, the checks of what lies under the player, the throw records
// and the throw's safety, and the equipment set's message.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>

#include "battle/geometry/area_geometry.h"
#include "battle/io/battle_io.h"
#include "battle/io/item_support.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "data/inventory.h"

namespace plovik::battle {
namespace item_checks_local {

using namespace item_support;

// The plain throw skill, and the throw skills by item type and sub-id.
constexpr int32_t kPlainThrow = 0x10000030;
// Combined with the low bits of an item id in throw_skill.
constexpr int32_t kOwnSkillBase = 0x10000040;
constexpr int32_t kFirstItemType = 6;
constexpr int32_t kLastUsableType = 10;
// Equal to kLastUsableType but with another role: it selects the branch of throw_skill that goes
// on by category. Changing one does not call for changing the other.
constexpr int32_t kToolType = 10;
constexpr uint8_t kHelpful = 0x04;  // throw skill byte +81: the throw helps its targets
// Passive kinds of the equipment sets.
constexpr int32_t kSetFirst = 58;
// Asked after kSetFirst, so a matching row of kind 58 wins over one of kind 59.
constexpr int32_t kSetSecond = 59;

// An item's use skill has the same id as the item.
data::skill_record_t skill_of(const data::item_t& item) { return data::find_skill_record(item.id); }

// The record's type is one whose items have a use (an item without a record passes).
bool usable_type(data::unit_record_t record) {
  // Both ends are included, so types 6 to 10 pass.
  return !record || (record.type() >= kFirstItemType && record.type() <= kLastUsableType);
}

// Tells apart two items of the same sort: equipment by owner, level and both appended values,
// anything else by count and rot.
bool exact_match(const data::item_t& a, const data::item_t& b) {
  if (a.id != b.id || a.flags != b.flags) return false;
  if (a.is_equipment())
    return a.count_or_owner == b.count_or_owner && a.level_or_rot == b.level_or_rot &&
           a.append[0] == b.append[0] && a.append[1] == b.append[1];
  return a.count() == b.count() && a.rot() == b.rot();
}

// The looser test: it ignores the owner of equipment and the count and rot of other items. Stacks
// of 3 and 5 with equal id and flags match here but not in exact_match.
bool kind_match(const data::item_t& a, const data::item_t& b) {
  if (a.id != b.id || a.flags != b.flags) return false;
  return !a.is_equipment() ||
         (a.level() == b.level() && a.append[0] == b.append[0] && a.append[1] == b.append[1]);
}

// The bag and the floor item could hold the item: the bag takes it, and
// for a floor item of the same sort the equip test of the bag answers 0.
bool bag_takes(const data::item_t& item) { return data::bag().can_add(item) == data::kItemAllowed; }

// Tries the equip on a copy of the bag, so the real one is untouched. The item is pushed straight
// into the copy, past the bag's own test for room, which is why can_equip_floor_item asks
// bag_takes first.
bool bag_would_equip(const data::item_t& item, int32_t owner) {
  data::inventory_t probe = data::bag();
  probe.items.push_back(item);
  return probe.can_equip(&probe.items.back(), owner) == data::kItemAllowed;
}

// The target groups of the throw's action skill for the player, resolved by the rules.
std::vector<target_group_t> throw_targets(data::skill_record_t action, unit::unit_t& player) {
  if (!action) return {};
  return call_or(rules_table().targets_of_skill, std::vector<target_group_t>{}, action, player);
}

// An object that is not a unit is on neither side, here and in enemy_side.
bool party_side(const unit::object_t& object) {
  const auto* u = dynamic_cast<const unit::unit_t*>(&object);
  return u && (u->type & unit::type_word::kClassMask) != 0;
}
bool enemy_side(const unit::object_t& object) {
  const auto* u = dynamic_cast<const unit::unit_t*>(&object);
  return u && (u->type & unit::type_word::kOrigin) != 0;
}
// Empty object slots are skipped, and no groups at all gives false.
bool any_of_side(const std::vector<target_group_t>& groups, bool (*side)(const unit::object_t&)) {
  for (const target_group_t& group : groups)
    for (const object_ptr& object : group.objects)
      if (object && side(*object)) return true;
  return false;
}

// What a throw of a bag entry needs before targets are looked at.
struct throw_probe_t {
  data::skill_record_t action;
  data::skill_record_t skill;
  std::shared_ptr<unit::player_unit_t> player;
  data::unit_record_t record;
  // The unit record is not part of the test; a probe can be true without one.
  explicit operator bool() const { return action && skill && player; }
};

// Gathers what both aim checks need. A missing action, player or entry, or a bound entry, gives
// back an empty probe rather than a half-filled one, so one test of the result is enough for the
// callers.
throw_probe_t probe_throw(system_t::implement_t& battle, int32_t index, int32_t kind) {
  throw_probe_t probe;
  probe.action = io_t::action_skill(kind);
  probe.player = battle.player_unit();
  const data::item_t* entry = bag_entry(index);
  if (!probe.action || !probe.player || !entry || bound(*entry)) return {};
  probe.skill = io_t::throw_skill(entry->id);
  probe.record = entry->unit;
  return probe;
}

// An offensive throw: the throw skill does not help, or the item is always thrown to hurt.
bool offensive(const throw_probe_t& probe) {
  return (probe.skill.flags(5) & kHelpful) == 0 || special_throw(probe.record);
}

}  // namespace item_checks_local
using namespace item_checks_local;

// ---- Records of the throws ----

data::skill_record_t io_t::action_skill(int32_t kind) {
  // A kind not listed gives an empty record, which empties the probe in probe_throw and makes both
  // aim checks answer false.
  switch (kind) {
    case 0:
      return data::find_skill_record(0x10000020);
    case 1:
      return data::find_skill_record(0x10000029);
    case 2:
      return data::find_skill_record(0x1000002A);
    case -1:
      return data::find_skill_record(0x1000002B);
    default:
      return {};
  }
}

// An unknown item has no throw skill. A known one gets the skill for its type, tools being split
// further by category, and falls back to the plain throw.
data::skill_record_t io_t::throw_skill(int32_t item_id) {
  const data::unit_record_t record = data::find_unit_record(item_id);
  if (!record) return {};
  data::skill_record_t chosen;
  switch (record.type()) {
    case 6:
      chosen = data::find_skill_record(0x10000034);
      break;
    case 7:
      chosen = data::find_skill_record(0x10000031);
      break;
    case 8:
      chosen = data::find_skill_record(0x10000032);
      break;
    case 9:
      chosen = data::find_skill_record(0x10000033);
      break;
    case kToolType:
      switch (static_cast<uint32_t>(record.category())) {
        case 0x21000062:
          chosen = data::find_skill_record(0x10000035);
          break;
        case 0x21000063:
          // The mask keeps the low 16 bits except 0x40, which the base sets again. Item 0x21000105
          // gives 0x0105, then skill 0x10000145.
          chosen = data::find_skill_record((item_id & 0xFFBF) | kOwnSkillBase);
          break;
        case 0x21000060:
        case 0x21000061:
          // These two categories use the item's own id as the skill id.
          chosen = data::find_skill_record(item_id);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Reached with nothing chosen for an unlisted type or category, and also when the chosen id has
  // no skill record.
  return chosen ? chosen : data::find_skill_record(kPlainThrow);
}

// ---- Underfoot ----

std::shared_ptr<unit::litem_t> io_t::find_item_underfoot(const data::item_t& item) {
  // Looks for the very item first and returns it at once. Failing that, it gives the first one of
  // the same kind, so a floor stack whose count or rot differs from the caller's copy is still
  // found.
  const auto player = system->player();
  if (!player) return nullptr;
  std::shared_ptr<unit::litem_t> same_kind;
  for (const auto& object : system->lowers.objects_on(player->area())) {
    auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(object);
    if (!floor_item) continue;
    if (exact_match(floor_item->item, item)) return floor_item;
    if (!same_kind && kind_match(floor_item->item, item)) same_kind = floor_item;
  }
  return same_kind;
}

std::shared_ptr<unit::ltrap_t> io_t::find_trap_underfoot(data::unit_record_t record) {
  // A null record is refused up front, so it cannot match a trap that has no record.
  const auto player = system->player();
  if (!player || !record) return nullptr;
  for (const auto& object : system->lowers.objects_on(player->area()))
    if (auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object);
        trap && trap->race.data() == record.data())
      return trap;
  return nullptr;
}

// ---- The equipment set ----

int32_t io_t::equipment_set_message() {
  // Gives the message of the first row whose equipment matches what the active player wears, or 0.
  // equip and equip_floor_item call it before and after the change and compare the answers.
  const auto player = system->player();
  if (!player || (!player->has_passive(kSetFirst) && !player->has_passive(kSetSecond))) return 0;
  const std::array<int32_t, 3> worn = data::bag().equipment_of(active_player());
  for (int32_t kind : {kSetFirst, kSetSecond}) {
    for (const data::passive_record_t& row : player->passives_of(kind)) {
      // The number is stored as the bits of a float: 0x42C80000 reads as 100.0 and gives message
      // 100. A row with message 0 is passed over without comparing its equipment.
      const auto message = static_cast<int32_t>(std::bit_cast<float>(row.value40()));
      if (message == 0) continue;
      if (data::equipment_matches({row.target(), row.value(0), row.value(1)}, worn)) return message;
    }
  }
  return 0;
}

// ---- Bag entries ----

int32_t io_t::item_skill_state(int32_t index) {
  // Three answers: 0 when there is no use to offer, 1 when the skill can be used now, -1 when the
  // item has a skill that the player cannot use at present. can_use_item accepts only the 1.
  const data::item_t* entry = bag_entry(index);
  const auto player = system->player();
  if (!entry || !player || !usable_type(entry->unit)) return 0;
  const data::skill_record_t skill = skill_of(*entry);
  if (!skill) return 0;
  return can_use(*player, skill) ? 1 : -1;
}

bool io_t::can_use_item(int32_t index) { return item_skill_state(index) > 0; }

// The special flag narrows the choice: the entry must be throwable in any case and also pass
// special_throw.
bool io_t::can_aim_item(int32_t index, bool special) {
  const data::item_t* entry = bag_entry(index);
  if (!entry || bound(*entry) || !throwable(entry->unit)) return false;
  if (special && !special_throw(entry->unit)) return false;
  const auto player = system->player();
  return player && !throwing_forbidden(*player);
}

bool io_t::item_not_bound(int32_t index) {
  const data::item_t* entry = bag_entry(index);
  return entry && !bound(*entry) && entry->unit;
}

bool io_t::can_swap_item(int32_t index) { return item_not_bound(index); }

bool io_t::aim_targets_free(int32_t index, int32_t kind) {
  // True means that no party member stands in the way. A helpful throw and a throw without targets
  // both pass.
  const throw_probe_t probe = probe_throw(*system, index, kind);
  if (!probe) return false;
  if (!offensive(probe)) return true;
  std::vector<target_group_t> groups = throw_targets(probe.action, *probe.player);
  if (groups.empty()) return true;
  if (kind == 0) {
    // Only the group nearest to the thrower: it stops the throw.
    size_t nearest = 0;
    int32_t best = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      // A group without cells keeps this value and so counts as the farthest. Each cell is
      // measured as a box one cell wide and high.
      int32_t distance = INT_MAX;
      for (const cell_t& cell : groups[i].cells)
        distance =
            std::min(distance, grid_distance(probe.player->area(), {cell.x, cell.y, cell.x + 1, cell.y + 1}));
      // The strict comparison keeps the earlier group on a tie: distances 4, 2, 2 choose index 1.
      if (i == 0 || distance < best) nearest = i, best = distance;
    }
    groups = {groups[nearest]};
  }
  return !any_of_side(groups, party_side);
}

// Asks whether the throw would reach someone it is meant for: enemies for an offensive throw, the
// party for a helpful one. Here no targets means false, and kind 0 is not narrowed to the nearest
// group.
bool io_t::aim_targets_occupied(int32_t index, int32_t kind) {
  const throw_probe_t probe = probe_throw(*system, index, kind);
  if (!probe) return false;
  const std::vector<target_group_t> groups = throw_targets(probe.action, *probe.player);
  if (groups.empty()) return false;
  return any_of_side(groups, offensive(probe) ? enemy_side : party_side);
}

// ---- Underfoot items ----

bool io_t::can_use_floor_item(const data::item_t& item) {
  // Judged from the item passed in, without looking it up on the floor.
  const auto player = system->player();
  const data::skill_record_t skill = skill_of(item);
  return usable_type(item.unit) && skill && player && can_use(*player, skill);
}

bool io_t::can_act_on_floor_item(const data::item_t& item) {
  const auto player = system->player();
  return throwable(item.unit) && player && !throwing_forbidden(*player);
}

bool io_t::can_pick_up_item(const data::item_t& item) {
  const auto found = find_item_underfoot(item);
  // The tests use the floor's own item, since the lookup may return one whose count differs from
  // the argument.
  return found && !found->item.is_worn() && bag_takes(found->item);
}

bool io_t::can_equip_floor_item(const data::item_t& item) {
  const auto found = find_item_underfoot(item);
  return found && !found->item.is_worn() && bag_takes(found->item) &&
         bag_would_equip(found->item, active_player());
}

bool io_t::can_swap_floor_item(const data::item_t& item) {
  // Id 0 marks an item that cannot be swapped.
  if (item.id == 0) return false;
  if (item.unit) {
    const int32_t type = item.unit.type();
    // Equipment must have type 7, 8 or 9 and other items type 6, 10 or 11, and the record must
    // belong to the item's id. An item without a record skips these tests.
    const bool fits =
        item.is_equipment() ? (type >= 7 && type <= 9) : (type == 6 || type == 10 || type == 11);
    if (item.unit.id() != item.id || !fits) return false;
  }
  // A swap needs something to give, so an empty bag refuses it.
  return !data::bag().empty() && system->player() != nullptr;
}

bool io_t::can_use_object_skill(int32_t unit_id) {
  // An unknown id gives a null record, for which the lookup finds no trap, so the answer is false.
  return find_trap_underfoot(data::find_unit_record(unit_id)) != nullptr;
}

}  // namespace plovik::battle
