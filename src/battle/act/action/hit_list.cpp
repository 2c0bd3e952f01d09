// The units an action shows: its subjects of grade 2 and above, and every
// unit that falls or is named in a result, once each.
#include <set>

#include "battle/act/action/action_steps.h"

namespace plovik::battle::act {
namespace {

hit_entry_t entry_of(unit_t& unit, bool shows_something) {
  // The entry keeps the unit's address, so the action's subjects must not be moved or added to
  // while the hit list is in use.
  return {&unit,
          unit.unit_id,
          unit.race_id,
          unit.race_record(),
          unit.ally_flags,
          unit.flags,
          unit.defeat,
          unit.dead_reason,
          unit.defeat_count,
          shows_something};
}

hit_entry_t entry_of(const result_record_t& record) {
  // No unit stands behind a record, so the pointer is null and the flags are 0; readers must test
  // the pointer first. Such an entry counts as showing something, since a result names it.
  return {nullptr,          record.unit_id,      record.race_id, record.record, record.ally_flags, 0,
          record.first_count, record.second_count, 0,              true};
}

// The ids the subjects' results name: their main records and the units of
// their pile-ups with the pile-ups' records.
std::set<unit_id> named_ids(const subjects_t& subjects) {
  std::set<unit_id> named;
  for (const subject_t& subject : subjects) {
    if (subject.main_result) named.insert(subject.main_result->unit_id);
    for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
      named.insert(pile->unit_id);
      if (pile->main_result) named.insert(pile->main_result->unit_id);
      if (pile->second_result) named.insert(pile->second_result->unit_id);
    }
  }
  return named;
}

}  // namespace

void collect_hits(action_t& action) {
  action.target_refs.clear();
  action.target_refs.reserve(action.subjects.size());
  // These pointers lead into the subjects vector and are read until close_action, so the vector
  // must keep its size after this step.
  for (subject_t& subject : action.subjects)
    if (subject.affected()) action.target_refs.push_back(&subject);

  std::vector<hit_entry_t>& hits = action.hits;
  hits.clear();
  hits.reserve(action.subjects.size() + 1);
  const std::set<unit_id> named = named_ids(action.subjects);
  std::set<unit_id> listed;
  // A fallen user is marked first, so a result record naming it adds no second entry; its own
  // entry goes in at the end of the list.
  if (action.user.defeat != 0) listed.insert(action.user.unit_id);
  for (subject_t& subject : action.subjects) {
    // Either a defeat or a positive defeat count is enough to be listed.
    if (subject.defeat == 0 && subject.defeat_count <= 0) continue;
    const bool shows = named.count(subject.unit_id) || subject.main_result || subject.pileup;
    hits.push_back(entry_of(subject, shows));
    listed.insert(subject.unit_id);
  }
  const auto add_record = [&](const result_record_t* record) {
    // A record counts only if its first count is set and its unit is not listed yet. If subject 7
    // has fallen and a record also names 7, the subject's entry stays, with its unit pointer; of
    // two records for one unit the first wins.
    if (!record || record->first_count == 0 || listed.count(record->unit_id)) return;
    hits.push_back(entry_of(*record));
    listed.insert(record->unit_id);
  };
  for (const subject_t& subject : action.subjects) {
    add_record(subject.main_result.get());
    for (const pileup_t* pile = subject.pileup.get(); pile; pile = pile->next.get()) {
      add_record(pile->main_result.get());
      add_record(pile->second_result.get());
    }
  }
  if (action.user.defeat != 0) hits.push_back(entry_of(action.user, false));
}

area4_t facing_area(const action_t& action) {
  if (action.user.ally_flags & 0x01) return action.user.area_after;
  // Later matches overwrite earlier ones: the player's area is the fallback, a side unit with the
  // bit replaces it, and the last matching subject replaces both.
  area4_t facing = action.player_area;
  for (const auto& [key, unit] : action.side_units)
    if (unit && (unit->ally_flags & 0x01)) facing = unit->area_after;
  for (const subject_t& subject : action.subjects)
    if (subject.ally_flags & 0x01) facing = subject.area_after;
  return facing;
}

}  // namespace plovik::battle::act
