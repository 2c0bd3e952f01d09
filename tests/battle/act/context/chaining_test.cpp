// The toppable chaining rule: the node an order's body chains after for each
// form of targets and flags, the unit chains that keep-last orders continue,
// and what an order that is not enabled does.
#include "battle/act/play/chaining.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/context/act_screen.h"
#include "battle/battle_screen.h"

namespace chaining_test {

using namespace act_screen;
using act::toppable_t;

// An order whose body pushes one log line after the node it is given (or
// yields that node), and remembers what it saw.
class probe_t : public toppable_t {
 public:
  explicit probe_t(form_t form, std::string text = "body")
      : toppable_t(std::move(form)), text(std::move(text)) {}
  bool enabled() override { return on; }
  node_ptr body(plovik::Interface::interface_t& screen, node_ptr after) override {
    ++bodies;
    seen_after = after;
    seen_context = context;
    if (yields_after) return after;
    return plovik::driver::push(after, screen.log(text));
  }

  std::string text;
  bool on = true;
  bool yields_after = false;
  int bodies = 0;
  node_ptr seen_after;
  act::context_t* seen_context = nullptr;
};

class ChainingTest : public ActTest {};

TEST_F(ChainingTest, EachFormChainsAfterItsNode) {
  const struct {
    const char* name;
    toppable_t::form_t form;
    std::string after;   // the label of the node the body got
    std::string lookup;  // a sync order's lookup, which the release follows
    std::map<act::unit_id, std::string> chains;
  } cases[] = {
      {"plain one", act::plain(3), "find_actor_node(3)", "", {}},
      {"plain list", act::plain(act::unit_ids_t{4, 3}), "find_actors_node([3 4])", "", {}},
      {"one and a list", {5, {3, 4}, false, false, 0}, "find_actors_node([3 4 5])", "", {}},
      {"keep one", act::chained(3), "find_actor_node(3)", "", {{3, "log(\"body\")"}}},
      {"keep list",
       act::chained(act::unit_ids_t{3, 4}),
       "find_actors_node([3 4])",
       "",
       {{3, "log(\"body\")"}, {4, "log(\"body\")"}}},
      {"keep one and a list",
       {5, {3}, true, false, 0},
       "find_actors_node([3 5])",
       "",
       {{3, "log(\"body\")"}, {5, "log(\"body\")"}}},
      {"sync one", act::synced(3), "wait_watch(live)", "find_actor_node(3)", {}},
      {"sync list", act::synced(act::unit_ids_t{3, 4}, 0), "wait_watch(live)", "find_actors_node([3 4])", {}},
      {"sync list on layer 2",
       act::synced(act::unit_ids_t{3, 4}, 2),
       "wait_watch(live)",
       "find_actors_node_b([3 4])",
       {}},
      {"sync one on layer 2", {3, {}, false, true, 2}, "wait_watch(live)", "find_actor_node_b(3)", {}},
      {"no targets", act::plain(), "tail_a", "", {}},
      {"keep without targets", {0, {}, true, false, 0}, "tail_a", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    labelled_screen_t screen;
    act::context_t context(&screen);
    auto order = std::make_shared<probe_t>(c.form);
    order->run(&context);
    EXPECT_EQ(order->bodies, 1);
    EXPECT_EQ(screen.label(order->seen_after), c.after);
    if (!c.lookup.empty()) {
      // The sync wait runs in queue 2 at once; the release that ends it
      // follows the targets' queued node.
      ASSERT_NE(screen.find("wait_watch"), nullptr);
      EXPECT_EQ(screen.find("wait_watch")->queue, 'b');
      EXPECT_EQ(screen.next(screen.lookup(c.lookup)), std::vector<std::string>{"callback(set)"});
      EXPECT_EQ(screen.next(order->seen_after), std::vector<std::string>{"log(\"body\")"});
    }
    std::map<act::unit_id, std::string> chains;
    for (const auto& [unit, node] : context.last_nodes) chains[unit] = screen.label(node);
    EXPECT_EQ(chains, c.chains);
    EXPECT_EQ(order->pending, 0);
  }
}

TEST_F(ChainingTest, SyncOrderWithoutTargetsStartsOnQueue2AtOnce) {
  auto order = std::make_shared<probe_t>(act::synced());
  order->run(context.get());
  ASSERT_NE(order->seen_after, nullptr);
  EXPECT_TRUE(order->seen_after->is_finished()) << "nothing to wait for";
  ASSERT_NE(screen.find("log"), nullptr);
  EXPECT_EQ(screen.find("log")->queue, 'b') << "started on queue 2 without a frame";
  EXPECT_EQ(screen.find("wait_watch"), nullptr);
}

TEST_F(ChainingTest, SecondKeepOrderOfAUnitChainsAfterTheFirst) {
  auto first = std::make_shared<probe_t>(act::chained(3), "first");
  auto second = std::make_shared<probe_t>(act::chained(3), "second");
  auto other = std::make_shared<probe_t>(act::chained(4), "other");
  first->run(context.get());
  other->run(context.get());
  second->run(context.get());
  EXPECT_EQ(screen.label(second->seen_after), "log(\"first\")");
  EXPECT_EQ(screen.label(context->last_nodes.at(3)), "log(\"second\")");
  EXPECT_EQ(screen.label(context->last_nodes.at(4)), "log(\"other\")");
  EXPECT_EQ(screen.calls("find_actor_node"), (std::vector<std::string>{"3", "4"}))
      << "no lookup for the second";

  // A plain order of the unit ignores the kept chain.
  auto plain = std::make_shared<probe_t>(act::plain(3), "plain");
  plain->run(context.get());
  EXPECT_EQ(screen.label(plain->seen_after), "find_actor_node(3)");
  EXPECT_EQ(screen.label(context->last_nodes.at(3)), "log(\"second\")");
}

TEST_F(ChainingTest, KeepOrderOfAListLooksUpItsChainByTheSingleTargetOnly) {
  // Only the single target names the kept chain; a list order looks up
  // id 0, which never holds one.
  context->last_nodes[3] = screen.wait_time(1);
  auto order = std::make_shared<probe_t>(act::chained(act::unit_ids_t{3, 4}));
  order->run(context.get());
  EXPECT_EQ(screen.label(order->seen_after), "find_actors_node([3 4])");
  EXPECT_EQ(screen.label(context->last_nodes.at(3)), "log(\"body\")");
  EXPECT_EQ(screen.label(context->last_nodes.at(4)), "log(\"body\")");
}

TEST_F(ChainingTest, BodyYieldingNothingKeepsTheChains) {
  context->last_nodes[3] = screen.wait_time(1);
  const node_ptr kept = context->last_nodes[3];
  // The kept chain is the body's node; a yield of null leaves it.
  class empty_t : public probe_t {
   public:
    using probe_t::probe_t;
    node_ptr body(plovik::Interface::interface_t&, node_ptr after) override {
      seen_after = std::move(after);
      return nullptr;
    }
  };
  auto order = std::make_shared<empty_t>(act::chained(3));
  order->run(context.get());
  EXPECT_EQ(order->seen_after, kept);
  EXPECT_EQ(context->last_nodes.at(3), kept);
  EXPECT_EQ(order->pending, 0);
}

TEST_F(ChainingTest, BodyYieldingItsNodeRunsBesideTheChain) {
  auto first = std::make_shared<probe_t>(act::chained(3), "first");
  first->yields_after = true;
  first->run(context.get());
  EXPECT_EQ(screen.label(context->last_nodes.at(3)), "find_actor_node(3)");
  auto second = std::make_shared<probe_t>(act::chained(3), "second");
  second->run(context.get());
  EXPECT_EQ(screen.label(second->seen_after), "find_actor_node(3)") << "beside the first order's log";
}

TEST_F(ChainingTest, ContextIsTheOrdersOnlyWhileItsBodyRuns) {
  auto order = std::make_shared<probe_t>(act::plain(3));
  EXPECT_EQ(order->pending, 1);
  order->run(context.get());
  EXPECT_EQ(order->seen_context, context.get());
  EXPECT_EQ(order->context, nullptr);
  EXPECT_EQ(order->pending, 0);
}

TEST_F(ChainingTest, OrderNotEnabledAsksNothing) {
  auto order = std::make_shared<probe_t>(act::synced(3));
  order->on = false;
  order->run(context.get());
  EXPECT_EQ(order->bodies, 0);
  EXPECT_TRUE(screen.records.empty());
  EXPECT_TRUE(context->last_nodes.empty());
  EXPECT_EQ(order->pending, 1) << "only a run that reached the body clears it";
}

}  // namespace chaining_test
