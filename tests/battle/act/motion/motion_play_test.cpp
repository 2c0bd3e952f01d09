// A row's parts on an action: which lists play (target count, the user's
// move), the node pair each time composes on (shared by equal times, the
// timeline's base for times at or before it and for times that are no
// number), and the prepare loop with the row's own time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "motion_fixture.h"

namespace motion_play_test {

using namespace motion_test;
using act::motion_t;

// A part that notes what reaches it.
class spy_part_t : public act::part_t {
 public:
  // One record for each call. A prepare call has no nodes and no projectile flag to note, so it
  // leaves an empty pair and false there.
  struct seen_t {
    std::string label;
    act::node_pair_t nodes;
    double time = 0.0;
    bool has_projectile = false;
  };
  // The record is kept by reference, so parts from several lists write into one vector and its
  // order is the order of the calls. The vector has to stay alive as long as any part may still be
  // called.
  spy_part_t(std::string label, std::vector<seen_t>& seen) : label_(std::move(label)), seen_(seen) {}
  void prepare(act::context_t&, act::action_t&, double part_time, act::timing_t& times) override {
    // The suffix keeps a prepare call apart from a compose call of the same part, which notes the
    // bare label.
    seen_.push_back({label_ + " prepare", {}, part_time, false});
    times.react += 1.0;  // a later part sees what an earlier one moved
  }
  void compose(const act::node_pair_t& nodes, plovik::Interface::interface_t&, act::action_t&,
               double part_time, const act::timing_t&, bool has_projectile) override {
    seen_.push_back({label_, nodes, part_time, has_projectile});
  }

 private:
  std::string label_;
  std::vector<seen_t>& seen_;
};

class MotionPlay : public MotionStage {
 protected:
  // The nested lookups create the list's selector and time entries on first use. A second part put
  // at the same list, selector and time joins the same vector, behind the first.
  void put(motion_t::list_t list, int32_t selector, double time, const std::string& label) {
    row.lists[list][selector][time].push_back(std::make_shared<spy_part_t>(label, seen));
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.label);
    return out;
  }
  // The nodes a part gets when its time needs no wait: the base of each of the two queues.
  act::node_pair_t base() const { return {timeline->a.base(), timeline->b.base()}; }

  motion_t row;
  std::vector<spy_part_t::seen_t> seen;
};

// All five parts sit at the same selector and time, so only the list decides whether and when a
// part plays. The expected order is the always list, then the one for the target count, then the
// one for the user.
TEST_F(MotionPlay, TheListsFollowTheTargetCountAndWhetherTheUserMoved) {
  put(motion_t::kAlways, 0x100, 0.0, "always");
  put(motion_t::kManyTargets, 0x100, 0.0, "many");
  put(motion_t::kOneTarget, 0x100, 0.0, "one");
  put(motion_t::kUserEngaged, 0x100, 0.0, "engaged");
  put(motion_t::kUserIdle, 0x100, 0.0, "idle");
  struct case_t {
    int32_t target_count;
    act::area4_t after;  // the user starts on (2 2 3 3)
    std::vector<std::string> lists;
  };
  // No target counts as one target, and two or more as many. The user counts as engaged once the
  // near corner (x0, y0) differs from the start, as with 2 2 becoming 3 2 or 2 1.
  const case_t cases[] = {
      {1, {2, 2, 3, 3}, {"always", "one", "idle"}},
      {0, {2, 2, 3, 3}, {"always", "one", "idle"}},
      {2, {2, 2, 3, 3}, {"always", "many", "idle"}},
      {1, {3, 2, 4, 3}, {"always", "one", "engaged"}},
      {5, {2, 1, 3, 2}, {"always", "many", "engaged"}},
      {1, {2, 2, 4, 4}, {"always", "one", "idle"}},  // only the far edge moved
  };
  // The cases mean moved or idle only against this starting area, so a fixture that starts the
  // user elsewhere has to stop the test here.
  ASSERT_EQ(action->user.area, (act::area4_t{2, 2, 3, 3}));
  for (const case_t& c : cases) {
    // The row and the record are shared by all cases, and without this the labels of earlier cases
    // would pile up.
    seen.clear();
    action->target_count = c.target_count;
    action->user.area_after = c.after;
    act::compose_motion_parts(row, *context, *action, times, false);
    EXPECT_EQ(labels(), c.lists) << c.target_count << " targets, after (" << c.after.x0 << " " << c.after.y0
                                 << ")";
  }
}

TEST_F(MotionPlay, EachTimeComposesOnItsNodesAndTimesAtOrBeforeTheBaseOnTheBaseNodes) {
  // With react as NaN, the part at 0x400 has a time that is no number. It is expected on the base
  // nodes with the time 0.0 instead of passing NaN on to a wait.
  times.react = std::numeric_limits<double>::quiet_NaN();  // a damaged motion's mark
  put(motion_t::kAlways, 0x100, 0.0, "start");
  put(motion_t::kAlways, 0x200, -0.4, "before strike");  // strike - 0.4 = 0
  // Both strike parts land at 0.4 + 0.5 = 0.9 and must share one node pair, as must the part of
  // the one-target list below, though it is reached through another list.
  put(motion_t::kAlways, 0x200, 0.5, "strike a");
  put(motion_t::kAlways, 0x200, 0.5, "strike b");
  put(motion_t::kAlways, 0x400, 0.0, "react");
  put(motion_t::kAlways, 0x1000, 0.2, "after recover");
  put(motion_t::kOneTarget, 0x200, 0.5, "one");
  act::compose_motion_parts(row, *context, *action, times, true);

  ASSERT_EQ(labels(), (std::vector<std::string>{"start", "before strike", "strike a", "strike b", "react",
                                                "after recover", "one"}));
  // Asked only after composing, so these calls have to hand back the pairs already made. A fresh
  // pair would fail the node comparison and also add to the waits counted at the end.
  const act::node_pair_t at_strike = timeline->nodes_at(times.strike + 0.5);
  const act::node_pair_t at_recover = timeline->nodes_at(times.recover + 0.2);
  struct expect_t {
    act::node_pair_t nodes;
    double time;
  };
  // The times are the absolute ones a part receives: 0.4 + 0.5 = 0.9 after the strike and 0.8 +
  // 0.2 = 1.0 after the recover. Times that fall on the base are given as 0.
  const expect_t expected[] = {{base(), 0.0}, {base(), 0.0},     {at_strike, 0.9}, {at_strike, 0.9},
                               {base(), 0.0}, {at_recover, 1.0}, {at_strike, 0.9}};
  // Indexing the expected rows by the record's size is sound because the label check above stops
  // the test unless exactly seven calls came in.
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].nodes, expected[i].nodes) << seen[i].label;
    EXPECT_DOUBLE_EQ(seen[i].time, expected[i].time) << seen[i].label;
    EXPECT_TRUE(seen[i].has_projectile) << seen[i].label;
  }
  // If waiting for the strike gave the base pair, the comparisons above could not tell the two
  // apart.
  EXPECT_NE(at_strike.first, base().first);
  std::vector<std::string> waits = screen.calls("wait_time");
  // Sorted because the order in which the two queues get their waits is not what is tested. Two
  // distinct times on two queues make four waits, however many parts share them.
  std::sort(waits.begin(), waits.end());
  EXPECT_EQ(waits, (std::vector<std::string>{"0.9", "0.9", "1", "1"}))
      << "one wait a time on each queue, none of NaN";
}

TEST_F(MotionPlay, PrepareRunsThePartsOnlyWhenARowPartMovesTheUser) {
  put(motion_t::kAlways, 0x400, 0.0, "a");
  put(motion_t::kAlways, 0x400, 0.5, "b");
  put(motion_t::kManyTargets, 0x100, 0.25, "many");
  // The row does not move the user yet, so no part is prepared and react keeps its 0.6.
  act::prepare_motion_parts(row, *context, *action, times);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(times.react, 0.6);

  row.moves_user = true;
  act::prepare_motion_parts(row, *context, *action, times);
  ASSERT_EQ(labels(), (std::vector<std::string>{"a prepare", "b prepare"}));
  EXPECT_DOUBLE_EQ(seen[0].time, 0.6);
  // The first part is prepared at 0.6 and raises react to 1.6, so the second gets 1.6 + 0.5 = 2.1
  // and not 0.6 + 0.5 = 1.1. Times must therefore be worked out one by one, not gathered before
  // the loop.
  EXPECT_DOUBLE_EQ(seen[1].time, 1.6 + 0.5) << "the next time counts from the react the first part moved";
}

TEST_F(MotionPlay, TheOwnTimeMovesFinishRecoverAndEndOnlyWhenLater) {
  struct case_t {
    int32_t selector;
    double time;
    double finish, recover, end;
  };
  // The fixture's times are strike 0.4, recover 0.8, finish 1.0 and end 1.0. The own time is
  // measured against finish: 0.4 + 0.5 = 0.9 is past recover but not past finish, so even recover
  // stays. With 0x1000 it is 0.8 + 0.3 = 1.1, and all three move there.
  const case_t cases[] = {
      {0x200, 1.1, 1.5, 1.5, 1.5},                                // strike 0.4 + 1.1: later than finish
      {0x200, 0.5, 1.0, 0.8, 1.0},                                // 0.9: earlier, nothing moves
      {0x100, 0.9, 1.0, 0.8, 1.0},  {0x100, 1.0, 1.0, 0.8, 1.0},  // equal: nothing moves
      {0x1000, 0.3, 1.1, 1.1, 1.1},
  };
  for (const case_t& c : cases) {
    // Each case starts from an untouched copy, since prepare changes the times it is given. The
    // row has no parts and does not set moves_user, so the own time works without either.
    act::timing_t t = times;
    row.own_selector = c.selector;
    row.own_time = c.time;
    act::prepare_motion_parts(row, *context, *action, t);
    EXPECT_DOUBLE_EQ(t.finish, c.finish) << std::hex << c.selector << std::dec << " " << c.time;
    EXPECT_DOUBLE_EQ(t.recover, c.recover) << c.time;
    EXPECT_DOUBLE_EQ(t.end, c.end) << c.time;
  }
  // Finish moves from 1.0 to 1.5 here, but recover and end are already later. Each is raised to
  // the own time and never pulled back to it.
  act::timing_t kept = times;
  kept.end = 3.0;
  kept.recover = 2.0;
  row.own_selector = 0x100;
  row.own_time = 1.5;
  act::prepare_motion_parts(row, *context, *action, kept);
  EXPECT_EQ(kept.finish, 1.5);
  EXPECT_EQ(kept.recover, 2.0) << "a later recover stays";
  EXPECT_EQ(kept.end, 3.0) << "a later end stays";

  // Infinity plus 0.0 would count as later than any finish and push the action's end out without
  // limit. Taken as the base it is 0, which is earlier than 1.0, so nothing moves.
  act::timing_t broken = times;
  broken.strike = std::numeric_limits<double>::infinity();
  row.own_selector = 0x200;
  row.own_time = 0.0;
  act::prepare_motion_parts(row, *context, *action, broken);
  EXPECT_EQ(broken.finish, 1.0) << "an infinite own time counts as the base";
}

}  // namespace motion_play_test
