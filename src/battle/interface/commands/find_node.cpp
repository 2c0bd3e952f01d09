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

// What a node is to the finds, learnt once per node (the casts are what a
// find walking long chains would otherwise spend its time on).
enum node_kind_t : int8_t { kOther = 0, kOdd = 1, kOneUnit = 2, kUnits = 3 };

node_kind_t kind_of(const driver::node_t& node) {
  if (node.find_kind < 0) {
    if (dynamic_cast<const odd_t*>(&node)) {
      node.find_kind = kOdd;
    } else if (const auto* one = dynamic_cast<const has_actor_t*>(&node)) {
      node.find_kind = kOneUnit;
      node.find_view = one;
    } else if (const auto* many = dynamic_cast<const has_actors_t*>(&node)) {
      node.find_kind = kUnits;
      node.find_view = many;
    } else {
      node.find_kind = kOther;
    }
  }
  return static_cast<node_kind_t>(node.find_kind);
}

// The match rule both predicates share: never a finished node, always an
// odd one; a node of one unit asks `one` with its unit, a node of several
// asks `many` with their sorted list; any other node never matches.
template <class One, class Many>
bool matches(const driver::node_t& node, One one, Many many) {
  if (node.is_finished()) return false;
  switch (kind_of(node)) {
    case kOdd:
      return true;
    case kOneUnit:
      return one(static_cast<const has_actor_t*>(node.find_view)->unit);
    case kUnits:
      return many(static_cast<const has_actors_t*>(node.find_view)->units);
    default:
      return false;
  }
}

}  // namespace

bool is_actor_t::operator()(const driver::node_t& node) const {
  return matches(
      node, [this](unit_id_t other) { return other == unit; },
      [this](const std::vector<unit_id_t>& units) {
        return std::binary_search(units.begin(), units.end(), unit);
      });
}

bool is_actors_t::operator()(const driver::node_t& node) const {
  return matches(
      node, [this](unit_id_t other) { return std::binary_search(units.begin(), units.end(), other); },
      [this](const std::vector<unit_id_t>& others) { return share_unit(units, others); });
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
