// The listeners of the top-level menus: order, generations, and listeners
// that add or remove listeners while they are being told.
#include "system/toplevel/toplevel_listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "toplevel_fixture.h"

namespace toplevel_listeners_test {

using namespace toplevel_test;

class ToplevelListeners : public ::testing::Test {
 protected:
  void SetUp() override {
    heard().clear();
    clear_toplevel_listeners();
    actions().clear();
  }
  void TearDown() override { clear_toplevel_listeners(); }

  // What the acting listener does when told, by core number.
  static std::map<int, std::function<void()>>& actions() {
    static std::map<int, std::function<void()>> map;
    return map;
  }
  static void acting(bool opened, bool interrupted, plovik::core::core_t* c, int value) {
    record(opened, interrupted, c, value);
    const auto it = actions().find(who(c));
    if (it != actions().end()) {
      const std::function<void()> act = it->second;
      act();
    }
  }
};

TEST_F(ToplevelListeners, OpenedGoesFirstToLastAndClosedLastToFirst) {
  for (int n : {1, 2, 3}) add_toplevel_listener(record, core(n));
  notify_toplevel_listeners(true, true);
  notify_toplevel_listeners(false, true);
  const std::vector<heard_t> expected = {{true, false, 1}, {true, false, 2}, {true, false, 3},
                                         {false, true, 3}, {false, true, 2}, {false, true, 1}};
  EXPECT_EQ(heard(), expected);
}

TEST_F(ToplevelListeners, RemovingNeedsBothTheCallbackAndTheCore) {
  add_toplevel_listener(record, core(1));
  add_toplevel_listener(acting, core(1));
  EXPECT_FALSE(remove_toplevel_listener(record, core(2)));
  EXPECT_TRUE(remove_toplevel_listener(record, core(1)));
  EXPECT_FALSE(remove_toplevel_listener(record, core(1)));
  EXPECT_EQ(toplevel_listener_count(), 1u);
  notify_toplevel_listeners(true, false);
  EXPECT_EQ(heard(), (std::vector<heard_t>{{true, false, 1}}));
}

// A listener added while the others are told is not told this time, but is
// the next time; the walk that starts over tells nobody twice.
TEST_F(ToplevelListeners, AListenerAddedDuringANotificationWaitsForTheNextOne) {
  add_toplevel_listener(acting, core(1));
  add_toplevel_listener(record, core(2));
  actions()[1] = [] {
    if (toplevel_listener_count() == 2) add_toplevel_listener(record, core(3));
  };
  notify_toplevel_listeners(true, false);
  EXPECT_EQ(heard(), (std::vector<heard_t>{{true, false, 1}, {true, false, 2}}));
  heard().clear();
  notify_toplevel_listeners(false, false);
  EXPECT_EQ(heard(), (std::vector<heard_t>{{false, false, 3}, {false, false, 2}, {false, false, 1}}));
}

// "Closed" walks backwards: a listener that removes itself, or another not
// yet told, leaves the rest told exactly once.
TEST_F(ToplevelListeners, RemovalsDuringANotificationSkipNobodyAndRepeatNobody) {
  struct case_t {
    const char* what;
    int removed;  // removed by listener 3, told first
    std::vector<heard_t> expected;
  };
  const case_t cases[] = {
      {"itself", 3, {{false, false, 3}, {false, false, 2}, {false, false, 1}}},
      {"one not yet told", 1, {{false, false, 3}, {false, false, 2}}},
      {"nobody", 0, {{false, false, 3}, {false, false, 2}, {false, false, 1}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    clear_toplevel_listeners();
    heard().clear();
    add_toplevel_listener(record, core(1));
    add_toplevel_listener(record, core(2));
    add_toplevel_listener(acting, core(3));
    const int removed = c.removed;
    actions()[3] = [removed] {
      if (removed == 3) remove_toplevel_listener(acting, core(3));
      if (removed == 1) remove_toplevel_listener(record, core(1));
    };
    notify_toplevel_listeners(false, false);
    EXPECT_EQ(heard(), c.expected);
  }
}

TEST_F(ToplevelListeners, NothingHappensWithoutListeners) {
  notify_toplevel_listeners(true, false);
  EXPECT_TRUE(heard().empty());
}

}  // namespace
