#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

std::shared_ptr<actor_t> implement_t::add_actor(const actor_init_t*) { return {}; }
void implement_t::remove_actor(unit_id_t) {}

std::shared_ptr<actor_t> implement_t::find_actor(unit_id_t unit) {
  // Most lookups ask for the one or two units an act is about: keep the last
  // two answers, the newest first.
  for (size_t i = 0; i < lookup_cache.size(); ++i) {
    if (lookup_cache[i].first != unit) continue;
    std::shared_ptr<actor_t> cached = lookup_cache[i].second.lock();
    if (!cached) break;
    if (i != 0) std::swap(lookup_cache[0], lookup_cache[i]);
    return cached;
  }
  const auto found = actors.find(unit);
  if (found == actors.end() || !found->second) return {};
  lookup_cache[1] = std::move(lookup_cache[0]);
  lookup_cache[0] = {unit, found->second};
  return found->second;
}

const action_informer_t* implement_t::find_informer(unit_id_t) { return nullptr; }
void implement_t::age_residua() {}
std::shared_ptr<puppet::puppet_t> implement_t::actor_template(int32_t) { return {}; }
std::shared_ptr<puppet::puppet_t> implement_t::find_template(int32_t) { return {}; }

const D3DXVECTOR3& implement_t::actor_point(unit_id_t) {
  static const D3DXVECTOR3 zero{0, 0, 0};
  return zero;
}

void implement_t::clear_busy_times() {}
void implement_t::collect_figure_parts(std::vector<std::shared_ptr<void>>&) {}

}  // namespace plovik::Interface
