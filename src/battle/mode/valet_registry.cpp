// The valet registry of the battle mode object: the valets of a floor by
// turn-order number, kept in party order, and the walks over it.
//
// A walk hands on one valet at a time and holds it meanwhile, so a callback
// that ends units never leaves the walk with a valet that is gone; after each
// callback the walk finds its place again by key, as the callback may have
// added, erased or renumbered entries. The outermost walk erases the entries
// of ended valets as it passes them; a walk inside another leaves them in
// place for the outer one.
#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/unit/valet_unit.h"
#include "data/valet.h"
#include "plib/log.h"

namespace plovik::battle {
namespace valet_registry_local {

using implement_t = system_t::implement_t;
using valet_map_t = std::map<uint32_t, std::weak_ptr<unit::valet_unit_t>>;

// Raises the registry depth for the life of a walk or an operation.
class registry_depth_guard_t {
 public:
  explicit registry_depth_guard_t(int32_t& depth) : depth_(depth) { ++depth_; }
  ~registry_depth_guard_t() { --depth_; }
  registry_depth_guard_t(const registry_depth_guard_t&) = delete;
  registry_depth_guard_t& operator=(const registry_depth_guard_t&) = delete;

 private:
  int32_t& depth_;
};

bool has_hp(unit::unit_t& unit) { return unit.hp() >= 1.0; }

// The valet's own entry: under its turn-order number, or else wherever it is.
valet_map_t::iterator entry_of(valet_map_t& order, const unit::valet_unit_t& valet) {
  auto it = order.find(valet.order);
  if (it != order.end() && it->second.lock().get() == &valet) return it;
  for (it = order.begin(); it != order.end(); ++it)
    if (it->second.lock().get() == &valet) return it;
  return order.end();
}

// Where a valet stands in the party (the index of its race's id), or
// kNotInParty.
uint32_t party_position(const unit::valet_unit_t& valet) {
  const data::unit_record_t race = valet.race;
  return race ? data::party_index(race.id()) : data::kNotInParty;
}

// A free key for a valet whose stored number is taken: one past the largest,
// or, when the largest is the last number there is, the lowest free one.
uint32_t free_key(const valet_map_t& order) {
  const uint32_t last = order.rbegin()->first;
  if (last != std::numeric_limits<uint32_t>::max()) return last + 1;
  uint32_t key = 0;
  for (const auto& [taken, valet] : order) {
    if (taken != key) break;
    ++key;
  }
  return key;
}

}  // namespace valet_registry_local
using namespace valet_registry_local;

void implement_t::add_valet(const valet_ptr& valet) {
  if (!valet) return;
  registry_depth_guard_t depth(registry_depth);
  const bool listed = std::any_of(valet_order.begin(), valet_order.end(),
                                  [&](const auto& entry) { return entry.second.lock() == valet; });
  if (!listed && !valet_order.emplace(valet->order, valet).second) {
    valet->order = free_key(valet_order);
    valet_order.emplace(valet->order, valet);
  }
  valet_order_by_unit[valet->id()] = valet->order;
  valets_by_unit[valet->id()] = valet;
  valets_by_race[valet->valet_id] = valet;
}

void implement_t::add_valets(std::vector<valet_ptr> valets) {
  std::erase(valets, nullptr);
  if (valets.empty()) return;
  std::stable_sort(valets.begin(), valets.end(),
                   [](const valet_ptr& a, const valet_ptr& b) { return a->order < b->order; });
  {
    registry_depth_guard_t depth(registry_depth);
    uint32_t last = valet_order.empty() ? 0 : valet_order.rbegin()->first;
    for (const valet_ptr& valet : valets) {
      if (last >= valet->order) valet->order = last + 1;
      add_valet(valet);
      last = valet->order;
    }
  }
  renumber_valets();
}

void implement_t::renumber_valets() {
  registry_depth_guard_t depth(registry_depth);
  struct placed_t {
    uint32_t position;
    valet_ptr valet;
  };
  std::vector<placed_t> live;
  live.reserve(valet_order.size());
  for (const auto& [key, ref] : valet_order)
    if (valet_ptr valet = ref.lock()) live.push_back({party_position(*valet), std::move(valet)});
  const auto party_before = [](const placed_t& a, const placed_t& b) { return a.position < b.position; };
  if (live.size() < 2 || std::is_sorted(live.begin(), live.end(), party_before)) return;
  std::stable_sort(live.begin(), live.end(), party_before);
  // The first keeps its number; each next one at least one more than the one
  // before. Nothing is written back when the numbers would run out.
  std::vector<uint32_t> numbers;
  numbers.reserve(live.size());
  for (const placed_t& entry : live) {
    uint32_t number = entry.valet->order;
    if (!numbers.empty()) {
      if (numbers.back() == std::numeric_limits<uint32_t>::max()) {
        LogPrintf("valet registry: no turn-order number after 0xFFFFFFFF; the order is kept");
        return;
      }
      number = std::max(number, numbers.back() + 1);
    }
    numbers.push_back(number);
  }
  valet_map_t order;
  std::map<unit_id_t, uint32_t> by_unit;
  for (size_t n = 0; n < live.size(); ++n) {
    unit::valet_unit_t& valet = *live[n].valet;
    valet.order = numbers[n];
    order.emplace(valet.order, live[n].valet);
    by_unit[valet.id()] = valet.order;
  }
  valet_order = std::move(order);
  valet_order_by_unit = std::move(by_unit);
}

implement_t::valet_ptr implement_t::find_valet(const std::function<bool(const valet_ptr&)>& match) {
  return for_each_unit([&](const valet_ptr& valet) { return match(valet) ? valet : valet_ptr{}; });
}

void implement_t::for_each_valet(const std::function<void(const valet_ptr&)>& callback) {
  for_each_unit([&](const valet_ptr& valet) { callback(valet); });
}

implement_t::valet_ptr implement_t::last_valet(bool need_hp) {
  registry_depth_guard_t depth(registry_depth);
  for (auto it = valet_order.rbegin(); it != valet_order.rend(); ++it)
    if (valet_ptr valet = it->second.lock(); valet && (!need_hp || has_hp(*valet))) return valet;
  return {};
}

implement_t::unit_ptr implement_t::previous_in_chain(const unit::valet_unit_t& valet, bool player_needs_hp,
                                                     bool need_hp) {
  {
    registry_depth_guard_t depth(registry_depth);
    const auto own = entry_of(valet_order, valet);
    for (auto it = std::make_reverse_iterator(own); own != valet_order.end() && it != valet_order.rend();
         ++it)
      if (valet_ptr before = it->second.lock(); before && (!need_hp || has_hp(*before))) return before;
  }
  unit_ptr first = player();
  if (first && (!player_needs_hp || has_hp(*first))) return first;
  return {};
}

implement_t::valet_ptr implement_t::next_in_chain(const unit::valet_unit_t& valet, bool need_hp) {
  registry_depth_guard_t depth(registry_depth);
  auto it = entry_of(valet_order, valet);
  if (it == valet_order.end()) return {};
  for (++it; it != valet_order.end(); ++it)
    if (valet_ptr after = it->second.lock(); after && (!need_hp || has_hp(*after))) return after;
  return {};
}

implement_t::valet_ptr implement_t::first_in_chain(bool need_hp) {
  registry_depth_guard_t depth(registry_depth);
  for (const auto& [key, ref] : valet_order)
    if (valet_ptr valet = ref.lock(); valet && (!need_hp || has_hp(*valet))) return valet;
  return {};
}

}  // namespace plovik::battle
