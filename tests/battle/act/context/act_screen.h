// The act tests' screen: the recording screen double, which also names the
// nodes it hands out so that a test can tell what a chain was pushed after,
// with the act player installed and one playing's context over it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/play/act_player.h"
#include "battle/logic/orders/order_player.h"
#include "core/driver/driver.h"
#include "support/battle_screen_double.h"

namespace act_screen {

namespace act = plovik::battle::act;
using plovik::driver::node_ptr;
using plovik::driver::node_t;

class labelled_screen_t : public test_support::battle_screen_double_t {
 public:
  using battle_screen_double_t::callback;
  using battle_screen_double_t::look_at_area;

  // "name(arguments)" of the call that made the node, "tail_a" for queue 1's
  // tail; "?" for a node made elsewhere, "null" for none.
  std::string label(const node_ptr& node) const {
    if (!node) return "null";
    const auto found = labels_.find(node.get());
    return found != labels_.end() && found->second.first.lock() == node ? found->second.second : "?";
  }
  // The node a lookup (a find operation or tail_a) with that label handed
  // out; the screen keeps them, as the real queues do. Null when none.
  node_ptr lookup(const std::string& name) const {
    const std::vector<node_ptr> found = lookups(name);
    return found.empty() ? nullptr : found.front();
  }
  // Every node handed out by lookups with that label, in order.
  std::vector<node_ptr> lookups(const std::string& name) const {
    std::vector<node_ptr> found;
    for (const node_ptr& node : lookups_)
      if (label(node) == name) found.push_back(node);
    return found;
  }
  // The labels of the nodes pushed after `node`, in order.
  std::vector<std::string> next(const node_ptr& node) const {
    std::vector<std::string> out;
    if (node)
      for (const node_ptr& successor : node->next) out.push_back(label(successor));
    return out;
  }

  command_t tail_a() override { return kept(named(battle_screen_double_t::tail_a(), "tail_a")); }
  command_t find_actor_node(unit_id_t unit) override {
    return kept(named(battle_screen_double_t::find_actor_node(unit)));
  }
  command_t find_actors_node(const std::set<unit_id_t>& units) override {
    return kept(named(battle_screen_double_t::find_actors_node(units)));
  }
  command_t find_actors_node(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects) override {
    return kept(named(battle_screen_double_t::find_actors_node(a, b, subjects)));
  }
  command_t find_actors_node(unit_id_t a, unit_id_t b) override {
    return kept(named(battle_screen_double_t::find_actors_node(a, b)));
  }
  command_t find_actor_node_b(unit_id_t unit) override {
    return kept(named(battle_screen_double_t::find_actor_node_b(unit)));
  }
  command_t find_actors_node_b(const std::set<unit_id_t>& units) override {
    return kept(named(battle_screen_double_t::find_actors_node_b(units)));
  }
  command_t wait_watch(std::weak_ptr<void> watched) override {
    return named(battle_screen_double_t::wait_watch(std::move(watched)));
  }
  command_t wait_time(double seconds) override { return named(battle_screen_double_t::wait_time(seconds)); }
  command_t callback(std::shared_ptr<void> held) override {
    return named(battle_screen_double_t::callback(std::move(held)));
  }
  command_t clear_pending() override { return named(battle_screen_double_t::clear_pending()); }
  command_t look_at_area(area_t area, float height) override {
    return named(battle_screen_double_t::look_at_area(area, height));
  }
  command_t lend_token(unit_id_t unit, std::shared_ptr<plovik::Interface::warp_t> warp,
                       std::shared_ptr<int> token) override {
    return named(battle_screen_double_t::lend_token(unit, std::move(warp), std::move(token)));
  }
  command_t follow_actor(unit_id_t unit) override {
    return named(battle_screen_double_t::follow_actor(unit));
  }
  command_t block_skip(std::shared_ptr<void> object) override {
    return named(battle_screen_double_t::block_skip(std::move(object)));
  }
  command_t turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap) override {
    return named(battle_screen_double_t::turn_actor(id, direction, tilt, snap));
  }
  command_t run(unit_id_t id, cell_t target, double seconds) override {
    return named(battle_screen_double_t::run(id, target, seconds));
  }
  command_t motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched,
                   std::shared_ptr<void> keep) override {
    return named(battle_screen_double_t::motion(id, index, std::move(watched), std::move(keep)));
  }
  command_t log(const std::string& text) override { return named(battle_screen_double_t::log(text)); }

 private:
  command_t named(command_t node, std::string name = {}) {
    if (name.empty()) name = records.back().name + "(" + records.back().arguments + ")";
    if (node) labels_[node.get()] = {node, std::move(name)};
    return node;
  }
  command_t kept(command_t node) {
    lookups_.push_back(node);
    return node;
  }

  // By address, checked against the node itself: an address may be reused.
  std::map<const node_t*, std::pair<std::weak_ptr<node_t>, std::string>> labels_;
  std::vector<node_ptr> lookups_;
};

// The act player installed for the test, and one context over the screen.
class ActTest : public ::testing::Test {
 protected:
  void SetUp() override {
    act::set_order_player(std::make_shared<act::act_player_t>());
    act::move_sign() = 0;
  }
  void TearDown() override {
    context.reset();
    act::set_order_player(nullptr);
    act::move_sign() = 0;
  }

  labelled_screen_t screen;
  std::unique_ptr<act::context_t> context = std::make_unique<act::context_t>(&screen);
};

}  // namespace act_screen
