/*
 * Checks how a queue is searched by unit and what the resulting join waits for. Predicates read
 * the unit tags of the nodes; join_matching_after_dummy() takes one and returns a join on the ends
 * of the chains below the unfinished matches, or on a new empty node when nothing matches.
 * watched_by() opens such a join, so the tests can compare its nodes without running it.
 */
#include "battle/interface/commands/find_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/interface/commands/waits.h"
#include "battle/interface/makers.h"
#include "commands_fixture.h"
#include "core/driver/driver.h"

namespace commands_test {

using plovik::driver::push;
using plovik::Interface::actors_of;
using plovik::Interface::is_actor_t;
using plovik::Interface::is_actors_t;

// A command of several units.
struct group_t : plovik::Interface::callback_t, plovik::Interface::has_actors_t {
  group_t(implement_t* body, std::vector<unit_id_t> units)
      : callback_t(body, nullptr), has_actors_t(std::move(units)) {}
};

// The nodes a join waits for.
std::set<const plovik::driver::node_t*> watched_by(const node_ptr& join) {
  // A node that is not a stopper gives an empty set, and expired waits are left out. The pointers
  // own nothing: they serve for comparison while something else holds the nodes.
  std::set<const plovik::driver::node_t*> nodes;
  auto stopper = std::dynamic_pointer_cast<plovik::driver::stopper_t>(join);
  if (!stopper) return nodes;
  for (const auto& weak : stopper->waits)
    if (auto node = weak.lock()) nodes.insert(node.get());
  return nodes;
}

using FindNode = CommandsFixture;

TEST_F(FindNode, PredicatesReadTheUnitTags) {
  auto one = unit_held(5);
  group_t many(body.get(), {9, 3});
  auto odd = std::make_shared<plovik::Interface::odd_t>(body.get(), std::weak_ptr<void>());
  auto plain = probe("plain");
  auto finished = unit_held(5);
  // Set by hand without running the command, so that it carries the same unit 5 as `one` and
  // differs in being finished.
  finished->finished = true;
  EXPECT_EQ(many.units, (std::vector<unit_id_t>{3, 9}));

  struct case_t {
    const char* name;
    std::function<bool(const plovik::driver::node_t&)> predicate;
    std::vector<bool> matches;  // one, many, odd, plain, finished
  };
  // Lists match by equal ids, not by range: 5 10 spans the 9 of `many` and 4 6 spans the 5 of
  // `one`, yet neither counts as a match. The odd node matches even the empty list.
  const std::vector<case_t> cases = {
      {"unit 5", is_actor_t{5}, {true, false, true, false, false}},
      {"unit 9", is_actor_t{9}, {false, true, true, false, false}},
      {"unit 4", is_actor_t{4}, {false, false, true, false, false}},
      {"units 2 9", is_actors_t{{2, 9}}, {false, true, true, false, false}},
      {"units 5 10", is_actors_t{{5, 10}}, {true, false, true, false, false}},
      {"units 4 6", is_actors_t{{4, 6}}, {false, false, true, false, false}},
      {"no units", is_actors_t{}, {false, false, true, false, false}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<bool> got = {c.predicate(*one), c.predicate(many), c.predicate(*odd),
                                   c.predicate(*plain), c.predicate(*finished)};
    EXPECT_EQ(got, c.matches);
  }
}

TEST_F(FindNode, TwoUnitListsLeaveOutZeroAndSortWithTheSubjects) {
  // Zero stands for no unit, so 7, 0 and {3, 1} give 1, 3, 7. Two zeros give an empty list, which
  // in the table above matches only the odd node.
  EXPECT_EQ(actors_of(7, 0, {3, 1}).units, (std::vector<unit_id_t>{1, 3, 7}));
  EXPECT_EQ(actors_of(0, 4).units, (std::vector<unit_id_t>{4}));
  EXPECT_EQ(actors_of(9, 2).units, (std::vector<unit_id_t>{2, 9}));
  EXPECT_TRUE(actors_of(0, 0).units.empty());
}

TEST_F(FindNode, JoinWaitsForTheLeavesBelowEveryMatchWhateverTheOrderOfTheUnits) {
  // The same chains on both queues: unit 1 -> plain -> leaf x; unit 2 -> leaf
  // y; unit 3 alone; each queue is asked with the units in another order.
  struct built_t {
    node_ptr x, y;
    std::shared_ptr<unit_held_t> third;
  };
  const auto build = [this](plovik::driver::container_t& queue) {
    built_t built{probe("x"), probe("y"), unit_held(3)};
    // Units held for 0 frames do not end by themselves, which keeps x and y waiting below them.
    // The untagged node between shows that the search goes down to the leaf and does not stop at
    // the match; unit 3 has nothing below it and is its own leaf.
    push(push(push(&queue, unit_held(1)), probe("between")), built.x);
    push(push(&queue, unit_held(2)), built.y);
    push(&queue, built.third);
    return built;
  };
  const built_t a = build(*body->first_queue);
  const built_t b = build(*body->second_queue);
  EXPECT_EQ(watched_by(body->first_queue->join_matching_after_dummy(actors_of(2, 1))),
            (std::set<const plovik::driver::node_t*>{a.x.get(), a.y.get()}));
  EXPECT_EQ(watched_by(body->second_queue->join_matching_after_dummy(actors_of(1, 2))),
            (std::set<const plovik::driver::node_t*>{b.x.get(), b.y.get()}));
  EXPECT_EQ(watched_by(body->first_queue->join_matching_after_dummy(is_actor_t{3})),
            (std::set<const plovik::driver::node_t*>{a.third.get()}));
}

TEST_F(FindNode, WithNothingMatchingTheJoinFollowsAFreshEmptyNode) {
  auto done = unit_held(1, 1);
  push(body->first_queue, done);
  step();
  ASSERT_TRUE(done->is_finished());
  done.reset();
  node_ptr join = body->first_queue->join_matching_after_dummy(is_actor_t{1});
  const auto watched = watched_by(join);
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_NE(dynamic_cast<const plovik::driver::dummy_t*>(*watched.begin()), nullptr)
      << "a finished node is never found";
  push(join, probe("after"));
  // The full trace has three entries: u1+, u1- and after.
  for (int frame = 0; frame < 2 && trace.size() < 3; ++frame) step();
  EXPECT_EQ(trace.back(), "after");
}

TEST_F(FindNode, OddStandsInEveryUnitsChain) {
  auto token = std::make_shared<int>(0);
  // The odd node lasts as long as its token. Units 42, 8 and 9 have no node of their own here, so
  // only the odd node can hold the two probes back.
  push(body->first_queue, plovik::Interface::make_command<plovik::Interface::odd_t>(body.get(), token));
  push(body->first_queue->join_matching_after_dummy(is_actor_t{42}), probe("unit 42"));
  push(body->first_queue->join_matching_after_dummy(actors_of(8, 9)), probe("units 8 9"));
  for (int frame = 0; frame < 3; ++frame) step();
  EXPECT_TRUE(trace.empty()) << "both wait for the odd node";
  token.reset();
  for (int frame = 0; frame < 3 && trace.size() < 2; ++frame) step();
  EXPECT_EQ(trace, (trace_t{"unit 42", "units 8 9"}));
}

}  // namespace commands_test
