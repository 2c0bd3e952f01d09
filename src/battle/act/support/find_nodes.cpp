/*
 * Builds the set of an action's unit ids and asks the screen for a node that joins their queued
 * commands, on queue 1 or queue 2.
 */
#include "battle/act/support/find_nodes.h"

#include <set>

#include "battle/battle_screen.h"

namespace plovik::battle::act {
namespace {

std::set<unit_id> units_of(unit_id unit, unit_id other, const subjects_t& subjects) {
  // A set keeps an id once, so a user who is also a subject isn't listed twice: unit 5, other 0
  // and subjects 5 and 7 give {5, 7}.
  std::set<unit_id> units;
  if (unit != 0) units.insert(unit);
  if (other != 0) units.insert(other);
  for (const subject_t& subject : subjects) units.insert(subject.unit_id);
  return units;
}

}  // namespace

node_ptr find_actors_node(Interface::interface_t& screen, unit_id unit, unit_id other,
                          const subjects_t& subjects) {
  return screen.find_actors_node(units_of(unit, other, subjects));
}

node_ptr find_actors_node_b(Interface::interface_t& screen, unit_id unit, unit_id other,
                            const subjects_t& subjects) {
  return screen.find_actors_node_b(units_of(unit, other, subjects));
}

}  // namespace plovik::battle::act
