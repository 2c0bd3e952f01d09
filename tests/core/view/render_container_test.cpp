// The render container: priority order (greater first, stable), re-sorting
// after a change elsewhere, and nodes expiring during nested walks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/view/render_pass.h"

namespace render_container_test {

using plovik::render::container_t;
using plovik::render::node_t;
using plovik::render::pass_t;

// Each render appends the name and pass number to a log shared by the nodes, so one string shows
// both the order and the pass received. The log is not owned and must outlive the node. The inner
// callback runs after the log entry and lets a test re-enter the container from inside a walk.
struct named_node_t : node_t {
  named_node_t(std::string n, float p, std::vector<std::string>* log) : name(std::move(n)), log(log) {
    priority = p;
  }
  void render(const pass_t& pass) override {
    log->push_back(name + std::to_string(pass.pass));
    if (inner) inner(pass);
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void(const pass_t&)> inner;
};

TEST(RenderContainer, RendersGreaterPrioritiesFirstKeepingEqualOnesInOrder) {
  std::vector<std::string> log;
  container_t renders;
  auto a = std::make_shared<named_node_t>("a", 1.0f, &log);
  auto b = std::make_shared<named_node_t>("b", 5.0f, &log);
  auto c = std::make_shared<named_node_t>("c", 1.0f, &log);
  auto d = std::make_shared<named_node_t>("d", -2.0f, &log);
  for (auto& n : {a, b, c, d}) renders.add(n);
  pass_t pass;
  pass.pass = 3;
  renders.render(pass);
  EXPECT_EQ(log, (std::vector<std::string>{"b3", "a3", "c3", "d3"}));

  // Re-prioritised elsewhere: the stamp moves and the next pass sorts again.
  log.clear();
  d->priority = 10.0f;
  // The line above changes only the node, so this call is what tells the container that its order
  // is out of date.
  plovik::render::touch_order();
  renders.render(pass);
  EXPECT_EQ(log, (std::vector<std::string>{"d3", "b3", "a3", "c3"}));
}

TEST(RenderContainer, ANodeExpiringInANestedWalkStaysListedUntilTheOuterWalk) {
  std::vector<std::string> log;
  container_t renders;
  // The outer node has the greater priority, so it runs first and can end the other node before
  // its turn comes.
  auto outer = std::make_shared<named_node_t>("o", 2.0f, &log);
  auto doomed = std::make_shared<named_node_t>("x", 1.0f, &log);
  renders.add(outer);
  renders.add(doomed);
  pass_t pass;
  bool nested = false;
  outer->inner = [&](const pass_t& p) {
    // The nested walk renders this node again. Without the guard it would recurse without end.
    if (nested) return;
    nested = true;
    // This drops the last strong reference, since the container does not keep its nodes alive. The
    // entry must stay during the nested walk because the outer walk is still going through the
    // same list.
    doomed.reset();
    renders.render(p);  // the nested walk skips the dead entry
    EXPECT_EQ(renders.entry_count(), 2u);
  };
  renders.render(pass);
  EXPECT_EQ(log, (std::vector<std::string>{"o0", "o0"}));
  EXPECT_EQ(renders.entry_count(), 1u);
}

}  // namespace render_container_test
