// The flushes of the pending visibility record: which orders each makes, with
// which targets and flags, what the marker state keeps, and that the record
// is emptied.
#include "battle/logic/orders/visibility_flush.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/driver/driver.h"

namespace visibility_flush_test {
namespace {

namespace act = plovik::battle::act;

// One order as kind, targets and flags: "marker_t 5 sync {1,2}".
std::string describe(act::order_t& order) {
  // The reference cast throws std::bad_cast for an order that isn't toppable, so such an order
  // fails the test here instead of being printed without targets or flags.
  auto& top = dynamic_cast<act::toppable_t&>(order);
  std::string s;
  if (auto* o = dynamic_cast<act::hides_t*>(&order))
    s = "hides_t(" + std::to_string(o->entries.size()) + "," + std::to_string(o->at_once) + ")";
  else if (auto* d = dynamic_cast<act::discard_t*>(&order))
    s = "discard_t(" + std::to_string(d->objects.size()) + ")";
  else if (auto* b = dynamic_cast<act::marker_blind_t*>(&order))
    s = "marker_blind_t(" + std::to_string(b->flag) + ")";
  else if (auto* m = dynamic_cast<act::marker_t*>(&order)) {
    // An empty set still prints as "marker_t{}", which keeps a marker order that clears everything
    // distinct from no marker order at all.
    s = "marker_t{";
    for (const auto id : m->units) s += std::to_string(id) + ";";
    s += "}";
  } else {
    // An order of another kind becomes "?", so it shows up as a mismatch in the compared lists.
    s = "?";
  }
  s += " ";
  // The single target counts only while the list is empty. The trailing plus tells the two forms
  // apart: one target prints as "9", a list of one as "9+".
  if (top.targets.empty())
    s += std::to_string(top.target);
  else
    for (const auto id : top.targets) s += std::to_string(id) + "+";
  if (top.keep_last) s += " chain";
  if (top.sync) s += " sync";
  return s;
}

// Keeps the list's order, so comparing the result checks the sequence of the orders as well as
// their content.
std::vector<std::string> describe(const act::order_list_t& out) {
  std::vector<std::string> lines;
  for (const auto& order : out) lines.push_back(describe(*order));
  return lines;
}

// The record points at the state beside it once filled. A copy made after that would still point
// at the first one's state, so fill it in place.
struct recorded_t {
  act::marker_state_t state;
  act::pending_visibility_t record;
};

// A record with `hides` figures and `discards` objects pending and `marked` units.
void fill(recorded_t& r, size_t hides, size_t discards, act::unit_set_t marked) {
  r.record.state = &r.state;
  // The ids run from 1 and the weak pointers are empty; the expected lines show just the number of
  // entries.
  for (size_t n = 0; n < hides; ++n)
    r.record.hides.emplace_back(static_cast<act::unit_id>(n + 1), std::weak_ptr<void>{});
  for (size_t n = 0; n < discards; ++n)
    r.record.discards.push_back(std::make_shared<plovik::driver::node_t>());
  r.record.marked = std::move(marked);
}

void expect_emptied(const act::pending_visibility_t& record, const std::string& name) {
  EXPECT_TRUE(record.hides.empty()) << name;
  EXPECT_TRUE(record.discards.empty()) << name;
  EXPECT_TRUE(record.marked.empty()) << name;
  EXPECT_EQ(record.dirty, 0) << name;
}

// Each case starts from its own state and compares the orders, then the state, then the emptied
// record. The blind order is made only when the value changes to something other than 0: 1 to 2
// sends flag 0, 2 to 1 sends flag 1, and 1 to 0 sends nothing though the state still becomes 0. An
// empty marked set clears the shown set, and is sent only when the record is dirty.
TEST(VisibilityFlush, StepFlushCases) {
  const struct {
    const char* name;
    size_t hides, discards;
    act::unit_set_t marked, shown;
    int32_t blind_before, blind;
    bool chain, force, dirty;
    std::vector<std::string> orders;
    int32_t blind_after;
    act::unit_set_t shown_after;
  } cases[] = {
      {"nothing pending", 0, 0, {}, {}, 1, 1, true, false, false, {}, 1, {}},
      {"blind 1 to 2", 0, 0, {}, {}, 1, 2, true, false, false, {"marker_blind_t(0) 9 chain"}, 2, {}},
      {"blind 2 to 1", 0, 0, {}, {}, 2, 1, false, false, false, {"marker_blind_t(1) 9 sync"}, 1, {}},
      {"blind 1 to 0", 0, 0, {}, {}, 1, 0, true, false, false, {}, 0, {}},
      {"equal set", 0, 0, {3, 4}, {3, 4}, 0, 0, true, false, false, {}, 0, {3, 4}},
      {"equal set forced",
       0,
       0,
       {3, 4},
       {3, 4},
       0,
       0,
       true,
       true,
       false,
       {"marker_t{3;4;} 9 chain"},
       0,
       {3, 4}},
      {"changed set", 0, 0, {3, 5}, {3, 4}, 0, 0, false, false, false, {"marker_t{3;5;} 9 sync"}, 0, {3, 4}},
      {"nothing marked clears the shown set", 0, 0, {}, {3}, 0, 0, true, true, false, {}, 0, {}},
      {"nothing marked but dirty", 0, 0, {}, {3}, 0, 0, true, false, true, {"marker_t{} 9 chain"}, 0, {}},
      {"hides and discards, chained",
       2,
       3,
       {},
       {},
       0,
       0,
       true,
       false,
       false,
       {"hides_t(2,1) 9 chain", "discard_t(3) 9 chain"},
       0,
       {}},
      {"hides and discards, synced; the discards still chain",
       1,
       1,
       {7},
       {},
       0,
       1,
       false,
       false,
       false,
       {"hides_t(1,0) 9 sync", "discard_t(1) 9 chain", "marker_blind_t(1) 9 sync", "marker_t{7;} 9 sync"},
       1,
       {}},
  };
  for (const auto& c : cases) {
    recorded_t r;
    fill(r, c.hides, c.discards, c.marked);
    // The state is set after the fill, which only links it to the record.
    r.state.blind = c.blind_before;
    r.state.shown = c.shown;
    r.record.dirty = c.dirty;
    act::order_list_t out;
    // Naming the id type picks the single-target form; the list test below passes a unit_ids_t
    // instead.
    act::flush_visibility(r.record, act::unit_id{9}, c.chain, c.blind, c.force, out);
    EXPECT_EQ(describe(out), c.orders) << c.name;
    EXPECT_EQ(r.state.blind, c.blind_after) << c.name;
    EXPECT_EQ(r.state.shown, c.shown_after) << c.name << ": a flush never stores the set it sends";
    expect_emptied(r.record, c.name);
  }
}

// The targets keep the order given, 4 before 3. Blind goes from 0 to 1, so all four kinds of order
// come out in one flush.
TEST(VisibilityFlush, TheListFormAimsEveryOrderAtTheList) {
  recorded_t r;
  fill(r, 1, 1, {2});
  r.state.blind = 0;
  act::order_list_t out;
  act::flush_visibility(r.record, act::unit_ids_t{4, 3}, false, 1, false, out);
  EXPECT_EQ(describe(out),
            (std::vector<std::string>{"hides_t(1,0) 4+3+ sync", "discard_t(1) 4+3+ chain",
                                      "marker_blind_t(1) 4+3+ sync", "marker_t{2;} 4+3+ sync"}));
  expect_emptied(r.record, "list form");
}

// This flush takes no blind value: the state drops from 2 to 0 and no marker_blind_t appears. When
// chained, the leading hides order carries neither flag and the later ones chain; otherwise all
// three sync, the discards included. The hides' second number follows the chain argument.
TEST(VisibilityFlush, TheEndFlushResetsTheBlindWithoutAnOrder) {
  const struct {
    bool chain;
    std::vector<std::string> orders;
  } cases[] = {
      {true, {"hides_t(2,1) 9", "discard_t(1) 9 chain", "marker_t{6;} 9 chain"}},
      {false, {"hides_t(2,0) 9 sync", "discard_t(1) 9 sync", "marker_t{6;} 9 sync"}},
  };
  for (const auto& c : cases) {
    recorded_t r;
    fill(r, 2, 1, {6});
    r.state.blind = 2;
    r.state.shown = {5};
    act::order_list_t out;
    act::flush_visibility_end(r.record, act::unit_id{9}, c.chain, out);
    EXPECT_EQ(describe(out), c.orders) << c.chain;
    EXPECT_EQ(r.state.blind, 0);
    expect_emptied(r.record, "end flush");
  }

  // Marked and shown are both {5} here, while the cases above had {6} against {5} and so sent a
  // marker.
  recorded_t r;
  fill(r, 0, 0, {5});
  r.state.shown = {5};
  act::order_list_t out;
  act::flush_visibility_end(r.record, act::unit_id{9}, true, out);
  EXPECT_TRUE(out.empty()) << "an unchanged set is not sent";
}

// The record is built by hand because the fill would link a state. The blind value counts as 0 and
// the shown set as empty, so asking for 1 with unit 1 marked sends both orders.
TEST(VisibilityFlush, ARecordWithoutStateTakesTheScreenAsShowingNothing) {
  act::pending_visibility_t record;
  record.marked = {1};
  act::order_list_t out;
  act::flush_visibility(record, act::unit_id{9}, true, 1, false, out);
  EXPECT_EQ(describe(out), (std::vector<std::string>{"marker_blind_t(1) 9 chain", "marker_t{1;} 9 chain"}));
}

}  // namespace
}  // namespace visibility_flush_test
