/*
 * Keeps the player's valets, the active marks and the party order, each in its own section of the
 * game state. The active set and the party hold bare ids, while the level records sit in the valet
 * map, so one id can appear in several places and erase_valet has to visit them all. Functions
 * look through get() first and call for_write() once a change is certain, because for_write()
 * marks the section changed. Leaving the party or being replaced in it also takes the active mark
 * away; moving within it does not.
 */
#include "data/valet.h"

#include <algorithm>
#include <limits>

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/level.h"
#include "data/tables.h"

namespace plovik::data {
namespace {

bool party_full(const party_list_t& list) { return list.size() >= kPartyLimit; }

bool leave_active(int32_t id) {
  lazy_set_t& active = active_valets();
  if (!active.get().count(id)) return false;
  active.for_write().erase(id);
  return true;
}

// Removes every occurrence of the id; true when the party became shorter.
bool leave_party(int32_t id) {
  auto& section = party_section();
  const party_list_t& list = section.get();
  if (std::find(list.begin(), list.end(), id) == list.end()) return false;
  party_list_t& members = section.for_write();
  members.erase(std::remove(members.begin(), members.end(), id), members.end());
  return true;
}

// Checks against the current members, not the limit of three: with two members, index 2 is
// refused.
bool in_range(int32_t index) { return index >= 0 && static_cast<size_t>(index) < party().size(); }

}  // namespace

lazy_t<valet_map_t>& valet_section() {
  static lazy_t<valet_map_t> section("dvalet");
  return section;
}

// Registered at start-up, so that a load finds the section by its key before
// anything has asked for the valets.
namespace {
// The comma operator drops the returned reference and yields true; the call matters because it
// constructs the static section.
[[maybe_unused]] const bool kValetSectionRegistered = (valet_section(), true);
}  // namespace

const valet_map_t& valets() { return valet_section().get(); }

const valet_t* find_valet(int32_t id) {
  if (id == 0) return nullptr;
  const valet_map_t& map = valets();
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

valet_t* find_valet_for_write(int32_t id) {
  // Looking up through the read path first keeps a missing id from marking the section changed.
  if (!find_valet(id)) return nullptr;
  return &valet_section().for_write().find(id)->second;
}

valet_added_t add_valet(int32_t id) {
  if (id == 0) return {};
  // A known valet comes back as it is, with added false, so a second call never resets its level
  // or experience.
  if (const valet_t* valet = find_valet(id)) return {valet, false};
  const unit_record_t unit = find_unit_record(id);
  if (!unit) return {};
  valet_t valet;
  valet.unit_id = id;
  valet.level = 0;
  valet.best_level = 0;
  valet.experience = 0;
  // The minimum level is a signed byte; apply_level keeps the level in [1, cap]
  // and puts the experience at the level's base.
  const int32_t start = static_cast<int8_t>(unit.valet_min_level());
  apply_level(valet, start, valet_level_cap_value(valet), 1);
  // The level is settled on the local copy before it goes into the map. A std::map keeps its nodes
  // in place, so the returned pointer outlives later additions and ends with the erasure of this
  // id.
  auto [it, inserted] = valet_section().for_write().emplace(id, valet);
  return {&it->second, inserted};
}

valet_added_t capture_valet(int32_t id) {
  const valet_added_t result = add_valet(id);
  // This holds for an already known valet too, so its id also leaves the capture map.
  if (result.valet) {
    lazy_map_t& captures = capture_map();
    if (captures.get().count(id)) captures.for_write().erase(id);
  }
  return result;
}

// True for every id but 0, even when there was nothing to remove.
bool erase_valet(int32_t id) {
  if (id == 0) return false;
  if (dung2_t* d2 = dung2_object(); d2 && d2->unit.id == id) clear_unit_ref(d2->unit);
  leave_active(id);
  leave_party(id);
  // With the entry gone, is_valet_alive reports the largest double again, so a valet added later
  // under the same id does not inherit old wounds.
  if (status_t* status = status_object(); status && status->find_entry(id)) {
    status->erase_entry(id);
    status->touch();
  }
  if (find_valet(id)) valet_section().for_write().erase(id);
  return true;
}

bool is_valet_exist(int32_t id) { return find_valet(id) != nullptr; }

bool is_valet_active(int32_t id) { return id != 0 && active_valets().get().count(id) != 0; }

void set_valet_active(int32_t id, bool active) {
  if (id == 0) return;
  if (!active) {
    leave_active(id);
  } else if (!is_valet_active(id)) {
    active_valets().for_write().insert(id);
  }
}

// The strongest state is tested first. An active valet with 0.5 hit points fails the first test
// and reports 2 if it is in the party, otherwise 1 if it has a record.
int32_t valet_state(int32_t id) {
  if (id == 0) return 0;
  if (is_valet_active(id) && is_valet_alive(id) >= 1.0) return 3;
  if (in_party(id)) return 2;
  return is_valet_exist(id) ? 1 : 0;
}

// ---- Party ----

size_t party_count() { return party().size(); }

bool party_has_room() { return !party_full(party()); }

bool in_party(int32_t id) { return party_index(id) != kNotInParty; }

uint32_t party_index(int32_t id) {
  if (id == 0) return kNotInParty;
  const party_list_t& list = party();
  auto it = std::find(list.begin(), list.end(), id);
  return it == list.end() ? kNotInParty : static_cast<uint32_t>(it - list.begin());
}

int32_t party_member(int32_t index) { return in_range(index) ? party()[static_cast<size_t>(index)] : 0; }

party_joined_t party_in_valet(int32_t id) {
  if (id == 0) return {};
  // Membership is tested before room, so a member of a full party still gets its position. With
  // {7, 9}, id 5 gives {2, true} and id 9 gives {1, false}; a newcomer to a full party gets index
  // -1.
  if (const uint32_t index = party_index(id); index != kNotInParty)
    return {static_cast<int32_t>(index), false};
  if (party_full(party())) return {};
  party_list_t& list = party_section().for_write();
  list.push_back(id);
  return {static_cast<int32_t>(list.size() - 1), true};
}

bool party_out_valet(int32_t id) {
  if (id == 0) return false;
  // The active mark goes even when the id is not in the party; the result speaks of the party
  // alone.
  leave_active(id);
  return leave_party(id);
}

bool party_remove_at(int32_t index) {
  if (!in_range(index)) return false;
  party_list_t& list = party_section().for_write();
  const auto at = list.begin() + index;
  // The id is read through the iterator, so this must come before the erase, which also moves
  // later members down one place.
  if (*at != 0) leave_active(*at);
  list.erase(at);
  return true;
}

bool party_set_at(int32_t index, int32_t id) {
  if (id == 0 || !in_range(index)) return false;
  const size_t at = static_cast<size_t>(index);
  if (party()[at] == id) return true;
  const uint32_t other = party_index(id);
  party_list_t& list = party_section().for_write();
  // An id already in the party trades places, which prevents a duplicate and leaves both active
  // marks alone. In {4, 5, 6}, setting index 0 to 6 gives {6, 5, 4}; setting it to 8 gives {8, 5,
  // 6} and 4 stops being active.
  if (other != kNotInParty) {
    std::swap(list[at], list[other]);
    return true;
  }
  if (list[at] != 0) leave_active(list[at]);
  list[at] = id;
  return true;
}

bool swap_valet(int32_t id1, int32_t id2) {
  const uint32_t a = party_index(id1);
  const uint32_t b = party_index(id2);
  if (a == kNotInParty || b == kNotInParty) return false;
  if (a != b) std::swap(party_section().for_write()[a], party_section().for_write()[b]);
  return true;
}

bool party_swap_at(int32_t index1, int32_t index2) {
  if (!in_range(index1) || !in_range(index2)) return false;
  if (index1 != index2) {
    party_list_t& list = party_section().for_write();
    std::swap(list[static_cast<size_t>(index1)], list[static_cast<size_t>(index2)]);
  }
  return true;
}

// ---- Hit points ----

bool set_valet_hp(int32_t id, double hp) {
  if (id == 0) return false;
  status_t& s = status();
  status_entry_t& entry = s.entry(id);
  entry.hp = hp;
  entry.bytes.present = false;
  s.touch();
  return true;
}

// Returns the hit points themselves, not a yes or no; valet_state compares them with 1. A missing
// status object counts like a missing entry.
double is_valet_alive(int32_t id) {
  if (id == 0) return 0.0;
  status_t* s = status_object();
  const status_entry_t* entry = s ? s->find_entry(id) : nullptr;
  return entry ? entry->hp : std::numeric_limits<double>::max();
}

}  // namespace plovik::data
