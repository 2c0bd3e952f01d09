// Walks over the toolkit's containers survive members that register and
// unregister members from inside the walk.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu2/advancable.h"

namespace container_walk_test {

// Registers itself when constructed and leaves the registry when destroyed. The callback gets the
// object itself, so it can unregister or change it from inside the walk.
struct fn_advancable_t : menu2::CAdvancable {
  explicit fn_advancable_t(std::function<void(fn_advancable_t*)> f = nullptr) : fn(std::move(f)) {}
  void advance(double seconds) override {
    ++count;
    last_step = seconds;
    // Runs last, after the counters are set, so this method touches nothing of the object once the
    // callback has changed the registry.
    if (fn) fn(this);
  }
  std::function<void(fn_advancable_t*)> fn;
  int count = 0;
  double last_step = 0;
};

// The registry is global and shared by the tests. It must be empty before and after each one,
// which also catches members that failed to unregister on destruction.
class ContainerWalk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(menu2::GetAdvancables().empty()); }
  void TearDown() override { EXPECT_TRUE(menu2::GetAdvancables().empty()); }
};

TEST_F(ContainerWalk, NewestIsAdvancedFirstAndEveryMemberOnce) {
  std::vector<int> order;
  fn_advancable_t a([&](fn_advancable_t*) { order.push_back(1); });
  fn_advancable_t b([&](fn_advancable_t*) { order.push_back(2); });
  fn_advancable_t c([&](fn_advancable_t*) { order.push_back(3); });
  menu2::GetAdvancables().AdvanceAll(0.25);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(a.last_step, 0.25);
}

// Walk order is the reverse of construction: first, killer, victim, last. The victim is destroyed
// just when it is next in line, and the walk still has to reach the last member.
TEST_F(ContainerWalk, AMemberThatUnregistersItselfAndAnotherIsNotTouchedAgain) {
  std::unique_ptr<fn_advancable_t> victim;
  fn_advancable_t last;
  // Created after `last`, which places it between that one and the killer.
  victim = std::make_unique<fn_advancable_t>();
  fn_advancable_t killer([&](fn_advancable_t* self) {
    self->Unregister();
    victim.reset();  // erased during the walk; the walk must never reach it
  });
  fn_advancable_t first;
  menu2::GetAdvancables().AdvanceAll(0.1);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(killer.count, 1);
  EXPECT_EQ(last.count, 1);
  EXPECT_FALSE(menu2::GetAdvancables().Contains(&killer));
  menu2::GetAdvancables().AdvanceAll(0.1);
  EXPECT_EQ(killer.count, 1);
  EXPECT_EQ(first.count, 2);
}

// The new member goes in at the front, behind the point the walk has reached, and is still
// advanced in the same pass. The others must not be advanced again because of it.
TEST_F(ContainerWalk, AMemberRegisteredDuringTheWalkIsAdvancedInTheSameFrame) {
  std::vector<std::unique_ptr<fn_advancable_t>> born;
  fn_advancable_t parent([&](fn_advancable_t*) {
    if (born.empty()) born.push_back(std::make_unique<fn_advancable_t>());
  });
  fn_advancable_t older;
  menu2::GetAdvancables().AdvanceAll(0.1);
  ASSERT_EQ(born.size(), 1u);
  EXPECT_EQ(born[0]->count, 1);
  EXPECT_EQ(parent.count, 1);
  EXPECT_EQ(older.count, 1);
}

// The constructor has already registered the member, so the explicit call returns false and adds
// nothing. Unregister likewise returns true only the first time.
TEST_F(ContainerWalk, RegisteringTwiceKeepsOneEntry) {
  fn_advancable_t a;
  EXPECT_FALSE(a.Register());
  EXPECT_EQ(menu2::GetAdvancables().size(), 1u);
  menu2::GetAdvancables().AdvanceAll(0.1);
  EXPECT_EQ(a.count, 1);
  EXPECT_TRUE(a.Unregister());
  EXPECT_FALSE(a.Unregister());
}

// A container of plain ints for the walk itself.
struct by_value_t {
  bool operator()(const int* a, const int* b) const { return *a < *b; }
};
// Counts the refreshes, so a test can tell when the deferred sort really ran.
struct int_container_t : menu2::CBaseContainer<int, by_value_t> {
  int refreshed = 0;
  void OnRefreshed() override { ++refreshed; }
};

TEST_F(ContainerWalk, ThePassNumberSkipsZeroWhenItWraps) {
  int_container_t c;
  int v = 1;
  c.Insert(&v);
  c.set_pass(0xFFFFFFFEu);
  int visits = 0;
  for (int i = 0; i < 3; ++i)
    c.ForEach([&](int*) {
      ++visits;
      // Returning false lets the walk go on; true would stop it.
      return false;
    });
  // 0xFFFFFFFF, then 1 (not 0: a fresh stamp of 0 must never match), then 2.
  EXPECT_EQ(c.pass(), 2u);
  // One visit for each of the three walks: the wrap neither skips the member nor repeats it.
  EXPECT_EQ(visits, 3);
}

// Insert only marks the order as stale, and the sort runs once when the walk begins. The
// callback's true then ends the walk at a, so e is never seen.
TEST_F(ContainerWalk, SortsAreDeferredAndStableAndAStopEndsTheWalk) {
  int_container_t c;
  int a = 2, b = 1, d = 2, e = 3;
  for (int* p : {&a, &b, &d, &e}) c.Insert(p);  // entries: e d b a
  EXPECT_TRUE(c.sort_pending());
  EXPECT_EQ(c.refreshed, 0);
  std::vector<int*> seen;
  const bool stopped = c.ForEach([&](int* p) {
    seen.push_back(p);
    return p == &a;
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(c.refreshed, 1);
  // Ascending by value; d stays before a (it was nearer the front).
  EXPECT_EQ(seen, (std::vector<int*>{&b, &d, &a}));
  EXPECT_FALSE(c.Insert(&a));
  EXPECT_FALSE(c.Insert(nullptr));
  EXPECT_FALSE(c.Remove(nullptr));
}

// The walk starts with a, whose callback puts d ahead of it and takes b out and in again. Position
// alone would then miss or repeat a member; the pass stamps tell which ones are still due.
TEST_F(ContainerWalk, ReorderingDuringAWalkVisitsEachMemberOnce) {
  int_container_t c;
  int a = 1, b = 2, d = 3;
  for (int* p : {&a, &b, &d}) c.Insert(p);
  std::map<int*, int> visits;
  c.ForEach([&](int* p) {
    ++visits[p];
    if (p == &a) {
      d = 0;  // moves to the front on the next sort
      c.Remove(&b);
      c.Insert(&b);
    }
    return false;
  });
  EXPECT_EQ(visits[&a], 1);
  EXPECT_EQ(visits[&b], 1);
  EXPECT_EQ(visits[&d], 1);
}

}  // namespace
