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

}  // namespace

bool is_actor_t::operator()(const driver::node_t& node) const {
  if (node.is_finished()) return false;
  switch (kind_of(node)) {
    case kOdd:
      return true;
    case kOneUnit:
      return static_cast<const has_actor_t*>(node.find_view)->unit == unit;
    case kUnits: {
      const auto& units = static_cast<const has_actors_t*>(node.find_view)->units;
      return std::binary_search(units.begin(), units.end(), unit);
    }
    default:
      return false;
  }
}

bool is_actors_t::operator()(const driver::node_t& node) const {
  if (node.is_finished()) return false;
  switch (kind_of(node)) {
    case kOdd:
      return true;
    case kOneUnit:
      return std::binary_search(units.begin(), units.end(), static_cast<const has_actor_t*>(node.find_view)->unit);
    case kUnits:
      return share_unit(units, static_cast<const has_actors_t*>(node.find_view)->units);
    default:
      return false;
  }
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
