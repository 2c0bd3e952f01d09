/*
 * Keeps the screen's map of live actors, answers lookups by unit, and serves hidden template
 * figures. A weak cache of two entries sits in front of the map, newest first; adding and finding
 * refresh it, and removing clears the unit's entries. When the last reference to an actor goes,
 * its destructor files a snapshot in the remains, which find_informer falls back to until
 * age_residua discards it. Templates stay outside the actor map and are kept by actor kind once
 * made.
 */
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "data/records.h"
#include "data/tables.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/coordinates.h"

namespace plovik::Interface {

namespace {

// The smallest normal float: a template figure has no visible size.
constexpr float kTemplateScale = 1.1754944e-38f;
const D3DXVECTOR3 kTemplateParking{0.0f, -1000.0f, 0.0f};

// A template figure together with the fade factor 0 that keeps it unseen.
struct hidden_figure_t {
  std::shared_ptr<puppet::puppet_t> figure;
  // Declared after the figure, so it is destroyed first and the factor is released while this pair
  // still holds the figure.
  std::shared_ptr<double> hidden;
};

}  // namespace

std::shared_ptr<actor_t> implement_t::add_actor(const actor_init_t* init) {
  // The cast yields null for a null init as well as for another type, so both are refused along
  // with unit 0.
  const auto* unit_init = dynamic_cast<const unit_actor_init_t*>(init);
  if (!unit_init || unit_init->id == 0) return {};
  const data::actor_record_t record = data::find_actor_record(unit_init->model);
  if (!record) return {};
  actor_t::context_t context;
  context.screen = this;
  context.record = record;
  context.cell = unit_init->position;
  context.ground = stratum::world_of_point(unit_init->position);
  context.facing = facing_of_direction(unit_init->direction);
  context.mirror = unit_init->mirror;
  // A record that names no loadable figure gives no actor (make_puppet said why).
  context.puppet = actor_t::make_puppet(record, context.mirror, this, unit_init->scale);
  if (!context.puppet) return {};
  std::shared_ptr<actor_t> actor = make_object<actor_t>(context, *unit_init);
  actors[unit_init->id] = actor;
  // An empty front slot is not shifted, since that would throw away the older answer for nothing.
  if (lookup_cache[0].first != 0) lookup_cache[1] = std::move(lookup_cache[0]);
  lookup_cache[0] = {unit_init->id, actor};
  return actor;
}

void implement_t::remove_actor(unit_id_t unit) {
  if (unit == 0) return;
  if (const auto found = actors.find(unit); found != actors.end()) {
    // The figure vanishes now even while a running command still holds it.
    if (const std::shared_ptr<actor_t>& actor = found->second; actor && actor->puppet)
      actor->kept.push_back(actor->puppet->add_factor(0.0));
    // If the map held the last reference, the destructor runs here and files the snapshot;
    // otherwise that waits until the last holder lets go.
    actors.erase(found);
  }
  for (auto& entry : lookup_cache)
    if (entry.first == unit) entry = {};
  // A unit whose figure is gone loses its link to a valet panel.
  if (cockpit) cockpit->link_valet(unit, 0, false);
}

std::shared_ptr<actor_t> implement_t::find_actor(unit_id_t unit) {
  if (unit == 0) return {};
  // Most lookups ask for the one or two units an act is about: keep the last
  // two answers, the newest first.
  for (size_t i = 0; i < lookup_cache.size(); ++i) {
    if (lookup_cache[i].first != unit) continue;
    std::shared_ptr<actor_t> cached = lookup_cache[i].second.lock();
    if (!cached) continue;
    if (i != 0) std::swap(lookup_cache[0], lookup_cache[i]);
    return cached;
  }
  const auto found = actors.find(unit);
  if (found == actors.end() || !found->second) return {};
  if (lookup_cache[0].first != 0) lookup_cache[1] = std::move(lookup_cache[0]);
  lookup_cache[0] = {unit, found->second};
  return found->second;
}

// The pointer owns nothing: it must not be stored, because removing the actor or a pass of
// age_residua can end what it points to.
const action_informer_t* implement_t::find_informer(unit_id_t unit) {
  if (const std::shared_ptr<actor_t> actor = find_actor(unit)) return actor.get();
  if (!residua) return nullptr;
  const auto found = residua->find(unit);
  return found != residua->end() ? found->second.first.get() : nullptr;
}

void implement_t::age_residua() {
  if (!residua) return;
  for (auto it = residua->begin(); it != residua->end();) {
    // The count starts at 0 when the snapshot is filed. Two passes leave it at 1 and then 2; the
    // third makes it 3 and erases the entry.
    if (++it->second.second > 2)
      it = residua->erase(it);
    else
      ++it;
  }
}

std::shared_ptr<puppet::puppet_t> implement_t::actor_template(int32_t actor_kind) {
  if (!templates) templates = std::make_unique<std::map<int32_t, std::shared_ptr<puppet::puppet_t>>>();
  if (const auto found = templates->find(actor_kind); found != templates->end()) return found->second;
  std::shared_ptr<puppet::puppet_t> made = find_template(actor_kind);
  // A failure is not cached, so a kind without a figure is looked up again at each call.
  if (made) templates->emplace(actor_kind, made);
  return made;
}

std::shared_ptr<puppet::puppet_t> implement_t::find_template(int32_t actor_kind) {
  const data::actor_record_t record = data::find_actor_record(actor_kind);
  if (!record) return {};
  std::shared_ptr<puppet::puppet_t> figure = actor_t::make_puppet(record, false, this, kTemplateScale, true);
  if (!figure) return {};
  figure->body->position = kTemplateParking;
  halt_figure(*figure);
  auto held = std::make_shared<hidden_figure_t>();
  held->hidden = figure->add_factor(0.0);
  held->figure = std::move(figure);
  puppet::puppet_t* raw = held->figure.get();
  // The result points at the figure but shares ownership of the pair, so the zero factor lives as
  // long as any holder of the template. The raw pointer is taken before held is moved away.
  return std::shared_ptr<puppet::puppet_t>(std::move(held), raw);
}

const D3DXVECTOR3& implement_t::actor_point(unit_id_t unit) {
  static const D3DXVECTOR3 zero{0, 0, 0};
  const std::shared_ptr<actor_t> actor = find_actor(unit);
  // The map keeps the actor, and with it the point, alive.
  return actor ? actor->position : zero;
}

void implement_t::clear_busy_times() {
  for (auto& [unit, actor] : actors)
    if (actor) actor->carry_over = 0.0;
}

void implement_t::collect_figure_parts(std::vector<std::shared_ptr<void>>& list) {
  list.reserve(list.size() + actors.size());
  for (auto& [unit, actor] : actors)
    if (actor && actor->puppet && actor->puppet->body && actor->puppet->body->holder)
      actor->puppet->body->holder->retain_data(list);
}

}  // namespace plovik::Interface
