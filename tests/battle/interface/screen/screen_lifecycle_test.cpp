// The screen's life: where its queues and body stand in the core's frame, the
// installed facade, and what releasing it with work pending leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "support/screen_harness.h"

namespace screen_lifecycle_test {

using plovik::driver::push;
using plovik::Interface::implement_t;
using plovik::Interface::interface;
using plovik::Interface::screen_t;

// A sustained command that runs until told, counting its stops.
struct held_command_t : plovik::Interface::sustained_command_t, plovik::advancer::node_t {
  // The counter belongs to the test and must outlive the command, which keeps only a plain pointer
  // to it.
  held_command_t(implement_t* body, int* stops) : sustained_command_t(body), stops(stops) {}
  void advance(const plovik::inputter::state_t&) override {
    if (release) end();
  }
  // Counting here tells a command that finished from one that was merely destroyed: destruction
  // alone leaves the counter as it was.
  void on_finish() override {
    ++*stops;
    sustained_command_t::on_finish();
  }
  int* stops;
  bool release = false;
};

TEST(ScreenLifecycle, QueuesComeFirstInTheFrameAndTheBodyNearTheEnd) {
  screen_test::screen_harness_t harness;
  implement_t& body = harness.body();
  std::vector<const plovik::advancer::node_t*> order;
  // The nodes are gathered in the order the core visits them, so comparing two indices compares
  // their places in a frame.
  harness.core().advancers->for_each([&order](plovik::advancer::node_t& node) { order.push_back(&node); });
  auto index = [&order](const plovik::advancer::node_t* node) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == node) return static_cast<int>(i);
    // A node that is not registered gives -1, which is why the first queue's index is checked to
    // be at least 0 before the comparisons.
    return -1;
  };
  const int first = index(body.first_queue->runner().get());
  const int second = index(body.second_queue->runner().get());
  const int self = index(&body);
  const int layer = index(static_cast<plovik::advancer::node_t*>(&harness.layer()));
  ASSERT_GE(first, 0);
  EXPECT_EQ(first, 0) << "the first queue drives before every other node";
  EXPECT_EQ(second, first + 1);
  EXPECT_GT(self, second);
  EXPECT_LT(self, layer) << "the body moves the camera before the layer applies it";
  // Read as signed numbers the queues' orders are -2147483646 and -2147483645, close to the lowest
  // int32_t, while the body's 0x7FFFFFFD is 2147483645, two below the highest. That puts the
  // queues at the front and the body near the end.
  EXPECT_EQ(body.first_queue->runner()->order, static_cast<int32_t>(0x80000002u));
  EXPECT_EQ(body.second_queue->runner()->order, static_cast<int32_t>(0x80000003u));
  EXPECT_EQ(body.order, 0x7FFFFFFD);
  EXPECT_EQ(body.core, &harness.core());
  EXPECT_EQ(body.adv, &harness.adv());
  EXPECT_EQ(body.facade, &harness.screen());
  EXPECT_NE(body.cockpit, nullptr);
  EXPECT_NE(body.residua, nullptr);
  EXPECT_EQ(body.marker_mask, 0u);
}

TEST(ScreenLifecycle, TheLivingScreenIsTheInstalledFacade) {
  screen_test::screen_harness_t harness(false);
  auto older = harness.make_screen();
  EXPECT_EQ(&interface(), older.get());
  auto newer = harness.make_screen();
  EXPECT_EQ(&interface(), newer.get());
  // The older screen is no longer the installed one, so its release must not clear the facade.
  older.reset();
  EXPECT_EQ(&interface(), newer.get()) << "releasing an older screen leaves the newer one installed";
  newer.reset();
  EXPECT_EQ(dynamic_cast<screen_t*>(&interface()), nullptr) << "the default is back";
}

TEST(ScreenLifecycle, ReleasingTheScreenStopsNothingAndRunsNothingPending) {
  screen_test::screen_harness_t harness;
  screen_t& screen = harness.screen();
  int stops = 0;
  int ran = 0;
  auto on_a = std::make_shared<held_command_t>(&harness.body(), &stops);
  auto on_b = std::make_shared<held_command_t>(&harness.body(), &stops);
  // Weak pointers watch the commands without keeping them alive. The test's own references are
  // dropped after the pushes, so expiry then shows that the queues have let go.
  const std::weak_ptr<held_command_t> watch_a = on_a, watch_b = on_b;
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watch_token = token;
  // Each push returns a node that the next push chains to: the held command, then the counting
  // callback, then the one owning the token. The held command is never told to end, so neither
  // successor gets its turn.
  push(push(push(screen.driver_a(), on_a), screen.callback([&ran] { ++ran; })),
       screen.callback(std::move(token)));
  push(push(screen.driver_b(), on_b), screen.callback([&ran] { ++ran; }));
  on_a.reset();
  on_b.reset();
  harness.steps(3);
  ASSERT_FALSE(watch_a.expired());
  ASSERT_FALSE(watch_b.expired());

  harness.release_screen();
  EXPECT_TRUE(watch_a.expired()) << "the queue's running commands go with it";
  EXPECT_TRUE(watch_b.expired());
  EXPECT_TRUE(watch_token.expired()) << "and with them every chained successor";
  // The held commands were destroyed without finishing, so on_finish did not run and the count
  // stays at 0.
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(ran, 0);
  harness.steps(3);
  EXPECT_EQ(ran, 0);
}

// A callback ending the battle from inside the first queue's drive: nothing
// touches the freed queue or body afterwards (the sanitizers watch).
TEST(ScreenLifecycle, ACallbackMayReleaseTheScreenWhileItsQueueDrives) {
  struct case_t {
    const char* name;
    bool after_wait;  // after a sustained wait, else after the idle queue's tail
  };
  for (const case_t& c : {case_t{"tail", false}, case_t{"wait", true}}) {
    SCOPED_TRACE(c.name);
    screen_test::screen_harness_t harness;
    screen_t& screen = harness.screen();
    int later = 0;
    auto kept = std::make_shared<int>(0);
    // The only strong reference moves into a callback waiting on the second queue, so its expiry
    // shows that this queue's pending chain was destroyed too.
    const std::weak_ptr<int> watch_kept = kept;
    // This callback destroys the screen that owns the queue now running it, so the queue must not
    // touch its own members once the callback returns.
    auto release = screen.callback([&harness] { harness.release_screen(); });
    const auto head = c.after_wait ? push(screen.driver_a(), screen.wait_time(0.05)) : screen.tail_a();
    push(push(head, std::move(release)), screen.callback([&later] { ++later; }));
    push(push(screen.driver_b(), screen.wait_time(10)), screen.callback(std::move(kept)));
    harness.steps(6);
    EXPECT_FALSE(harness.has_screen());
    EXPECT_TRUE(watch_kept.expired()) << "the other queue's chains went with the screen";
    // The successor may or may not run in the same drive as the release, so its count is recorded
    // instead of being required to be 0. Only a change in later steps fails the test.
    const int after_release = later;
    harness.steps(3);
    EXPECT_EQ(later, after_release) << "nothing of the released screen runs in later steps";
  }
}

}  // namespace screen_lifecycle_test
