/*
 * Gives the camp screens their view of the game in two layers. The camp base class supplies
 * neutral defaults that clear their output or refuse, and routes its convenience calls through
 * virtual methods, so those calls pick up whatever a derived class implements. The data class then
 * answers from the global state: script variables, the player's level and status, the bag, the
 * valets and the party passives. Item operations come as a query and an action. The query tells
 * whether a step is allowed, and the action fetches the list for writing and changes it in place,
 * so a caller asks first and then acts.
 */
#include "data/data_io.h"

#include <algorithm>
#include <climits>

#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/item_stats.h"
#include "data/level.h"
#include "data/passive_set.h"
#include "data/script_variables.h"
#include "data/valet.h"

namespace plovik::camp {

io_t::~io_t() = default;
bool io_t::player_has_passive37() { return false; }
preview_t io_t::skill_preview(data::skill_record_t) { return {}; }
preview_t io_t::item_skill_preview(data::skill_record_t, data::skill_record_t) { return {}; }
bool io_t::floor_flag() { return false; }

// The source is the overridable player_master_skills, so a derived class changes this list by
// overriding that method alone.
void io_t::player_skills(skill_list_t& out) {
  data::master_list_t grants;
  player_master_skills(grants);
  out.clear();
  for (const data::master_grant_t& grant : grants) out.push_back({grant.entry.skill(), grant.flag});
}

void io_t::devil_skills(skill_list_t& out) {
  std::shared_ptr<const info::devilinf_t> info;
  devil_info(info);
  // Cleared before the null test, so a caller that reuses its list does not keep the skills of an
  // earlier call when there is no info.
  out.clear();
  if (!info) return;
  // The grant's flag is reduced to 0 or 1 here, while player_skills passes its flag on as it
  // stands.
  for (const data::master_grant_t& grant : info->grants)
    out.push_back({grant.entry.skill(), static_cast<uint8_t>(grant.flag != 0)});
}

handle_t io_t::clear_preview() { return {}; }
bool io_t::can_use_skill(data::skill_record_t) { return false; }
int32_t io_t::use_skill(data::skill_record_t, inputter::state_t&) { return kRefused; }
bool io_t::can_use_devil_skill(data::skill_record_t) { return false; }
int32_t io_t::use_devil_skill(data::skill_record_t, inputter::state_t&) { return kRefused; }
bool io_t::aim_targets_free(int32_t, int32_t) { return false; }
bool io_t::aim_targets_occupied(int32_t, int32_t) { return false; }
// Assigning a fresh value drops whatever the caller's struct held from an earlier call.
void io_t::underfoot(underfoot_t& out) { out = underfoot_t(); }
bool io_t::can_use_floor_item(const data::item_t&) { return false; }
bool io_t::can_equip_floor_item(const data::item_t&) { return false; }
bool io_t::can_act_on_floor_item(const data::item_t&) { return false; }
bool io_t::can_pick_up_item(const data::item_t&) { return false; }
bool io_t::can_swap_floor_item(const data::item_t&) { return false; }
bool io_t::can_use_object_skill(int32_t) { return false; }
int32_t io_t::use_floor_item(const std::shared_ptr<data::item_t>&, inputter::state_t&) { return kRefused; }
// The bool reference is left unwritten on refusal, so a caller that reads it afterwards must have
// given it a value before the call.
int32_t io_t::equip_floor_item(const std::shared_ptr<data::item_t>&, bool&, inputter::state_t&) {
  return kRefused;
}
int32_t io_t::act_on_floor_item(const std::shared_ptr<data::item_t>&, bool&, inputter::state_t&, int32_t) {
  return kRefused;
}
int32_t io_t::pick_up_item(const std::shared_ptr<data::item_t>&, bool&) { return kRefused; }
int32_t io_t::use_object_skill(int32_t) { return kRefused; }
int32_t io_t::use_floor_item_skill(const std::shared_ptr<data::item_t>&, int32_t) { return kRefused; }
bool io_t::can_aim_item(int32_t, bool) { return false; }
int32_t io_t::aim_item(int32_t, inputter::state_t&, int32_t) { return kRefused; }
// Turns the two item pointers into presence flags for use_item; what the items are is not passed
// on. With a target but a null before, the call becomes use_item(index, 0, 0, 1).
int32_t io_t::use_item_with(int32_t index, inputter::state_t&, const data::item_t* before,
                            const data::item_t* target) {
  return use_item(index, 0, before ? 1 : 0, target ? 1 : 0);
}
int32_t io_t::use_floor_item_with(const std::shared_ptr<data::item_t>&, inputter::state_t&,
                                  const data::item_t*, const data::item_t*) {
  return kRefused;
}
bool io_t::can_swap_item(int32_t) { return false; }
int32_t io_t::swap_item(const std::shared_ptr<data::item_t>&, bool&, int32_t) { return kRefused; }
void io_t::show_message(const string_t&) {}
void io_t::log_message(const battle::message_t&) {}

void io_t::player_status4(status_display_t& out, const data::item_t* candidate, uint8_t compare,
                          int32_t colour) {
  player_status(out, candidate, compare, colour);
}

// Without a candidate there is nothing to compare, so the compare value of 1 has no effect on what
// data::io_t fills in.
void io_t::player_status1(status_display_t& out) { player_status(out, nullptr, 1, 0); }

// Answers whether the item can be used, as a count of 0 or 1; a stack of five still gives 1.
int32_t io_t::item_use_count(int32_t index) { return can_use_item(index) ? 1 : 0; }

int32_t io_t::apply_party_change(inputter::state_t&, const std::vector<int32_t>&,
                                 const std::vector<int32_t>&) {
  return 0;
}

}  // namespace plovik::camp

namespace plovik::data {

namespace {

// The entry at `index`, or null outside the list.
template <class List>
auto* entry_at(List& list, int32_t index) {
  // With three entries, indices 0 to 2 give a pointer, while -1 and 3 give null. The pointer leads
  // into the list itself, so it must not be used after an entry has been erased. A const list
  // yields a pointer to const.
  return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

// Read from the configuration at each call. The cap bounds both directions: levels run from -cap
// to +cap.
int32_t refine_cap() { return battle::config_int(9, 99); }

// A shared pointer with a control block and no object: the battle screen's
// markers stand for nothing outside a battle.
camp::handle_t empty_handle() {
  // The deleter does nothing because there is no object to free. The handle compares equal to null
  // although it owns a control block.
  return camp::handle_t(static_cast<void*>(nullptr), [](void*) {});
}

// The skill a usable item triggers: the btSkill record with the item's id.
int32_t item_skill_type(const item_t& item) {
  const skill_record_t skill = find_skill_record(item.id);
  // INT_MIN marks an item without a skill record, and it matches none of the skill types that
  // can_use_item and use_item test for.
  return skill ? skill.type() : INT_MIN;
}

// The three parts are added before the fraction is cut. 10.6 + 0.6 + 0 gives 11, where cutting
// each part first would give 10.
std::array<int32_t, 4> truncate_stats(const unit_stats_t& a, const unit_stats_t& b, const unit_stats_t& c) {
  std::array<int32_t, 4> out{};
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<int32_t>(a[i] + b[i] + c[i]);
  return out;
}

}  // namespace

void io_t::unit_lists(camp::unit_lists_t& out) {
  out.first.clear();
  out.second.clear();
}

int32_t io_t::active_player() { return get_ivalue(kActivePlayer); }

void io_t::player_hp(camp::hp_pair_t& out) {
  // Negative hp is shown as 0. Both halves of the pair carry the same number, as they do in
  // player_points.
  const double hp = std::max(status().get().hp, 0.0);
  out = {hp, hp};
}

void io_t::player_points(camp::point_pair_t& out) {
  const int32_t mp = std::max(status().clamped_mp(), 0);
  out = {mp, mp};
}

void io_t::player_level_info(camp::level_info_t& out) {
  const level_state_t& pc = player();
  // The reset matters at the level cap, where the experience fields below are not filled and must
  // not keep old values.
  out = {};
  out.unit_id = active_player();
  out.level = pc.level;
  out.best_level = pc.best_level;
  if (pc.level < battle::config_int(5, 1)) {
    out.experience = pc.experience;
    // Widened to 64 bits before the subtraction, so that extreme experience values cannot
    // overflow. A threshold of 100 with 40 experience leaves 60; with 120 experience the result
    // would be -20, and the clamp turns it into 1.
    const int64_t next = static_cast<int64_t>(level_exp(pc.level + 1)) - pc.experience;
    out.remaining = static_cast<int32_t>(std::clamp<int64_t>(next, 1, INT_MAX));
  }
}

void io_t::player_base_stats(camp::stats_t& out) {
  const unit_record_t unit = find_unit_record(active_player());
  // An active player without a unit record gets all-zero stats, so callers need no separate check.
  out = unit ? unit_stats_at_level(player().level, false, false, false, unit) : camp::stats_t{};
}

// Builds the totals from the base stats, the worn equipment and the passive bonus. For a
// candidate, only the equipment part is worked out again; base and bonus are shared by both
// totals, so the differences come from equipment alone.
void io_t::player_status(camp::status_display_t& out, const item_t* candidate, uint8_t compare,
                         int32_t colour) {
  out = {};
  const int32_t owner = active_player();
  camp::stats_t base{}, bonus{};
  player_base_stats(base);
  passive_stat_bonus(bonus, base);
  const inventory_t& list = bag();
  const unit_stats_t worn = equipment_stats(base, owner, list, nullptr, false);
  out.stats = truncate_stats(base, worn, bonus);
  if (candidate) {
    const unit_stats_t with = equipment_stats(base, owner, list, candidate, true);
    const std::array<int32_t, 4> compared = truncate_stats(base, with, bonus);
    // Both sides are already whole numbers, so the difference matches the change in the displayed
    // totals: going from 10.6 to 11.2 shows +1.
    for (size_t i = 0; i < 4; ++i) out.differences[i] = compared[i] - out.stats[i];
  }
  // Setting colour to 0 switches the level tag off. It also guards the loop below, which reads
  // candidate->id only when colour is nonzero, and that implies a non-null candidate.
  if (!(compare && candidate && candidate->is_equipment())) colour = 0;
  for (const item_t& entry : list) {
    // The text fields describe what the active player wears, so stored items and those of other
    // owners are passed over.
    if (!entry.unit || !entry.is_equipment() || entry.owner() != owner) continue;
    string_t* target = nullptr;
    switch (entry.type()) {
      case kTypeWeapon:
        target = &out.weapon;
        break;
      case kTypeProtector:
        target = &out.protector;
        break;
      case kTypeAccessory:
        target = &out.accessory;
        break;
      default:
        // Moves on to the next bag entry, not just out of the switch, so target is non-null below.
        continue;
    }
    // The text is built from a copy because the loop has only const access to the bag.
    item_t copy = entry;
    *target = copy.status_text();
    if (colour != 0 && entry.id == candidate->id) {
      // Colour 0xFF8000 and a candidate of level 5 append " [ff8000]+5[]". The sign is printed for
      // positive levels too.
      string_t::append_format(*target, " [%02x%02x%02x]%+d[]", (colour >> 16) & 0xFF, (colour >> 8) & 0xFF,
                              colour & 0xFF, candidate->level());
    }
  }
}

void io_t::unit_level_pair(camp::point_pair_t& out, int32_t unit_kind) {
  // Kind 0 skips the lookup and ends like an unknown unit, with the pair {0, 0}.
  const unit_record_t unit = unit_kind != 0 ? find_unit_record(unit_kind) : unit_record_t();
  const int32_t level = unit ? unit.default_level() : 0;
  out = {level, level};
}

void io_t::player_master_skills(master_list_t& out) {
  // Uses the best level reached rather than the current one, so a player who fell from level 30 to
  // 1 is still looked up at 30.
  out = learned_entries(active_player(), player().best_level, 0);
}

void io_t::devil_info(std::shared_ptr<const info::devilinf_t>& out) {
  const int32_t party_size = static_cast<int32_t>(std::min<size_t>(party_count(), INT_MAX));
  const int32_t valet_count = static_cast<int32_t>(std::min<size_t>(valets().size(), INT_MAX));
  // The data:: prefix is needed: inside the class the bare name would find this method and not the
  // free function.
  out = data::devil_info(std::max(party_size, 0), std::max(valet_count, 0));
}

// Overwriting the caller's handle also lets go of any marker it still held.
void io_t::show_marker(camp::handle_t& out) { out = empty_handle(); }

int32_t io_t::show_skill_range(camp::handle_t& out, int32_t) {
  out = empty_handle();
  return 0;
}

int32_t io_t::show_skill_targets(camp::handle_t& out, int32_t, camp::cell_t) {
  out = empty_handle();
  return 0;
}

void io_t::skill_text(string_t& out, int32_t) { out = string_t(); }

bool io_t::bag_accepts(const item_t& item) {
  // A worn item is turned down before the bag's own rule is asked.
  if (item.is_worn()) return false;
  return bag().can_add(item) == kItemAllowed;
}

int32_t io_t::add_to_bag(const item_t& item) {
  // Never overfill the bag: the caller asked bag_accepts, but the bag may have changed since.
  if (bag().can_add(item) != kItemAllowed) return camp::kRefused;
  // Write access is requested only once the item is known to fit, so a refused add leaves the bag
  // alone.
  bag_for_write().insert(item);
  return camp::kDone;
}

bool io_t::can_move(camp::list_t& list, int32_t index) {
  const item_t* entry = entry_at(list.get(), index);
  return entry && !entry->sealed_and_worn();
}

// Removes up to count units, one per step, and reports in amount how many were really taken.
// Asking for 5 from a stack of 3 lowers the count twice, erases the entry on the third step and
// reports 3. An invalid index reports kDone with amount 0, so callers must look at the amount.
void io_t::take_from_list(camp::action_result_t& out, camp::list_t& list, int32_t index, int32_t count) {
  out = {camp::kDone, 0};
  if (!entry_at(list.get(), index)) return;
  inventory_t& items = list.for_write();
  const size_t at = static_cast<size_t>(index);
  for (int32_t step = 0; step < count; ++step) {
    ++out.amount;
    item_t& entry = items[at];
    // Equipment has no stack count, so one step removes the whole entry.
    if (!entry.is_equipment() && entry.count() > 1) {
      entry.set_count(entry.count() - 1);
      continue;
    }
    // The loop has to end here: after the erase, the same index refers to the following entry or
    // lies past the end.
    items.erase(at);
    break;
  }
}

bool io_t::can_change_level(camp::list_t& list, int32_t index, int32_t delta) {
  const item_t* entry = entry_at(list.get(), index);
  if (!entry || !entry->is_equipment() || !is_equipment_type(entry->type())) return false;
  const int32_t cap = refine_cap();
  // Tests only whether there is room in that direction, not whether all of delta fits;
  // change_level cuts the excess. A delta of 0 is judged like a raise.
  return delta < 0 ? entry->level() > -cap : entry->level() < cap;
}

// A delta of 0 is refused, whereas an entry that cannot change gives kDone with amount 0. The
// amount is the change really made, with its sign.
void io_t::change_level(camp::action_result_t& out, camp::list_t& list, int32_t index, int32_t delta) {
  if (delta == 0) {
    out = {camp::kRefused, 0};
    return;
  }
  out = {camp::kDone, 0};
  if (!can_change_level(list, index, delta)) return;
  item_t& entry = list.for_write()[static_cast<size_t>(index)];
  const int32_t cap = refine_cap();
  const int32_t old_level = entry.level();
  // The sum is formed in 64 bits so a huge delta cannot overflow. With a cap of 99, level 97 and
  // delta 5 want 102, settle at 99 and report an amount of 2.
  const int64_t wanted = static_cast<int64_t>(old_level) + delta;
  const int32_t new_level =
      static_cast<int32_t>(delta > 0 ? std::min<int64_t>(wanted, cap) : std::max<int64_t>(wanted, -cap));
  entry.set_level(new_level);
  // Done after the new level is stored, so passives gathered from here on see it. Items that are
  // not worn skip this.
  if (entry.is_worn()) invalidate_passives();
  out.amount = new_level - old_level;
}

// The sense is inverted: true means the move is refused. An invalid index is handed to
// can_transfer as a null entry.
bool io_t::cannot_transfer(camp::list_t& destination, camp::list_t& source, int32_t index) {
  const inventory_t& from = source.get();
  return from.can_transfer(destination.get(), entry_at(from, index)) != kItemAllowed;
}

// Moves up to count units one at a time and returns 1 whatever happened, so a caller learns how
// much moved only by looking at the lists.
int32_t io_t::transfer(camp::list_t& destination, camp::list_t& source, int32_t index, int32_t count) {
  // Source and destination must be different lists; moving within one list is treated as nothing
  // to do.
  if (&destination == &source || !entry_at(source.get(), index)) return 1;
  inventory_t& to = destination.for_write();
  inventory_t& from = source.for_write();
  item_t* entry = &from[static_cast<size_t>(index)];
  for (int32_t step = 0; step < count; ++step) {
    // Each unit must fit: the destination may fill up part way.
    if (from.can_transfer(to, entry) != kItemAllowed) break;
    // Once the source entry is used up, the pointer no longer stands for it, so the loop ends
    // before touching it again.
    if (!from.transfer(to, entry, false).source_remains) break;
  }
  return 1;
}

bool io_t::can_use_item(int32_t index) {
  item_t* entry = entry_at(bag_for_write(), index);
  if (!entry || !entry->unit || entry->is_equipment()) return false;
  // The sub type decides which skills count: 2 needs none, 3 needs a skill of type 15, and 4 takes
  // type 14 or 15.
  switch (entry->unit.sub_type()) {
    case 2:
      return true;
    case 3:
      return item_skill_type(*entry) == 15;
    case 4: {
      const int32_t type = item_skill_type(*entry);
      return type == 14 || type == 15;
    }
    default:
      return false;
  }
}

bool io_t::can_equip(int32_t index, bool allow_sealed) {
  const inventory_t& list = bag();
  const item_t* entry = entry_at(list, index);
  if (!entry) return false;
  const int code = list.can_equip(entry, active_player());
  // allow_sealed overrides just the one code for a seal in the way; other reasons for refusal
  // still stand.
  return code == kItemAllowed || (code == kItemSealedInWay && allow_sealed);
}

bool io_t::can_unequip(int32_t index, bool allow_sealed) {
  const item_t* entry = entry_at(bag(), index);
  if (!entry) return false;
  // The kind is tested before the seal, so allow_sealed cannot let a non-equipment item through.
  // Equipment that is not worn counts as allowed, and unequip then leaves it as it is.
  const int code = !entry->is_equipment()     ? kItemWrongType
                   : entry->sealed_and_worn() ? kItemSealedInWay
                                              : kItemAllowed;
  return code == kItemAllowed || (code == kItemSealedInWay && allow_sealed);
}

// Spends one unit and reports how the entry ended: 1 when units remain, 4 when the last one went
// and the entry was erased. A stack of 3 becomes 2 and returns 1. After a 4, later entries have
// moved down, so indices held by the caller are out of date. Both flags must be nonzero.
int32_t io_t::use_item(int32_t index, int32_t, int32_t flag_a, int32_t flag_b) {
  const item_t* entry = entry_at(bag(), index);
  if (!entry || !entry->unit || entry->is_equipment() || flag_a == 0 || flag_b == 0) return camp::kRefused;
  const uint8_t sub_type = entry->unit.sub_type();
  if (sub_type != 3 && sub_type != 4) return camp::kRefused;
  const int32_t type = item_skill_type(*entry);
  // Type 15 is accepted for both sub types, type 14 only for sub type 4.
  if (type != 15 && !(type == 14 && sub_type == 4)) return camp::kRefused;
  inventory_t& list = bag_for_write();
  item_t& used = list[static_cast<size_t>(index)];
  if (used.count() < 2) {
    list.erase(static_cast<size_t>(index));
    return 4;
  }
  used.set_count(used.count() - 1);
  return 1;
}

// Returns kDone even for an invalid index and drops the result of the list's own equip, so the
// caller should ask can_equip first.
int32_t io_t::equip(int32_t index) {
  inventory_t& list = bag_for_write();
  if (item_t* entry = entry_at(list, index)) list.equip(entry, active_player(), true);
  return camp::kDone;
}

int32_t io_t::unequip(int32_t index) {
  const item_t* entry = entry_at(bag(), index);
  // The check runs on the read-only bag, so write access is taken only when something is really
  // worn.
  if (entry && entry->is_worn()) bag_for_write()[static_cast<size_t>(index)].unequip();
  return camp::kDone;
}

void io_t::passive_stat_bonus(camp::stats_t& out, const camp::stats_t& base) {
  out = {};
  const passive_set_ptr& set = party_passives();
  if (!set) return;
  auto [first, last] = set->equal_range(kStatPassive);
  for (auto it = first; it != last; ++it) {
    const passive_record_t row = it->second.passive.row;
    // Targets 0 to 3 are the four stat slots; a row with another target would index outside the
    // array and is skipped.
    if (!row || row.target() < 0 || row.target() > 3) continue;
    const size_t stat = static_cast<size_t>(row.target());
    // Each row adds a share of the base stat plus a fixed amount, times its count. With a base of
    // 40, a second amount of 1, a first amount of 5 and a count of 2, that is (40 + 5) * 2 = 90.
    // Rows work from base and not from the running sum, so their order does not compound.
    out[stat] +=
        (static_cast<double>(row.second_amount()) * base[stat] + static_cast<double>(row.first_amount())) *
        it->second.count;
  }
}

std::shared_ptr<io_t> make_data_io() {
  // Created on the first call; the language guarantees one initialisation even when several
  // threads arrive together.
  static const std::shared_ptr<io_t> instance = std::make_shared<io_t>();
  return instance;
}

}  // namespace plovik::data
