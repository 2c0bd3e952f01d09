#include "battle/interface/commands/find_node.h"

#include <algorithm>
#include <vector>

#include "battle/interface/commands/command.h"
#include "battle/interface/commands/waits.h"

namespace plovik::Interface {

namespace {

// Whether two ascending lists share a unit.
bool share_unit(const std::vector<unit_id_t>& a, const std::vector<unit_id_t>& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j)
      ++i;
    else if (*j < *i)
      ++j;
    else
      return true;
  }
  return false;
}

}  // namespace

bool is_actor_t::operator()(const driver::node_t& node) const {
  if (node.is_finished()) return false;
  if (dynamic_cast<const odd_t*>(&node)) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) return one->unit == unit;
  if (const auto* many = dynamic_cast<const has_actors_t*>(&node))
    return std::binary_search(many->units.begin(), many->units.end(), unit);
  return false;
}

bool is_actors_t::operator()(const driver::node_t& node) const {
  if (node.is_finished()) return false;
  if (dynamic_cast<const odd_t*>(&node)) return true;
  if (const auto* one = dynamic_cast<const has_actor_t*>(&node))
    return std::binary_search(units.begin(), units.end(), one->unit);
  if (const auto* many = dynamic_cast<const has_actors_t*>(&node)) return share_unit(units, many->units);
  return false;
}

is_actors_t actors_of(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects) {
  is_actors_t predicate;
  predicate.units.reserve(2 + subjects.size());
  if (a != 0) predicate.units.push_back(a);
  if (b != 0) predicate.units.push_back(b);
  predicate.units.insert(predicate.units.end(), subjects.begin(), subjects.end());
  std::sort(predicate.units.begin(), predicate.units.end());
  return predicate;
}

}  // namespace plovik::Interface
