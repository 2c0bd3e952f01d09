// The visibility controller: which show or hide request is in force, how fast
// it fades, the at-once and next-at-once values, and the controller's end,
// played as scripts of requests, handle releases and frames.
#include "battle/interface/fades/fader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "fades_fixture.h"

namespace fader_test {

using fades_test::actor_t;
using fades_test::FadesFixture;
using fades_test::live_alpha_factors;
using fades_test::opacity;

// The first six drive the figure: requests, the release of a handle, and three kinds of frame. The
// last three check it.
enum class op_t { hide, show, release, live, paused, inactive, opacity, hiding, attached };

// One shape serves every operation, so a field means what the operation makes of it and the rest
// keep their defaults.
struct step_t {
  op_t op;
  int handle = 0;  // request handle index, or the expected flag
  int32_t key = 0;
  bool at_once = false;
  bool next_at_once = false;
  double value = 0;  // seconds of a frame, or the expected opacity
};

step_t hide(int handle, int32_t key, bool at_once = false, bool next_at_once = false) {
  return {op_t::hide, handle, key, at_once, next_at_once};
}
step_t show(int handle, int32_t key, bool at_once = false, bool next_at_once = false) {
  return {op_t::show, handle, key, at_once, next_at_once};
}
step_t release(int handle) { return {op_t::release, handle}; }
// The zeros and falses fill fields a frame does not read, so that the seconds land in value.
step_t live_for(double seconds) { return {op_t::live, 0, 0, false, false, seconds}; }
step_t paused_for(double seconds) { return {op_t::paused, 0, 0, false, false, seconds}; }
step_t inactive_for(double seconds) { return {op_t::inactive, 0, 0, false, false, seconds}; }
step_t expect(double value) { return {op_t::opacity, 0, 0, false, false, value}; }
// The expected answer travels as 1 or 0 in the handle field.
step_t hiding(bool on) { return {op_t::hiding, on ? 1 : 0}; }
step_t attached(bool on) { return {op_t::attached, on ? 1 : 0}; }

struct scenario_t {
  const char* name;
  std::vector<step_t> steps;
};

using Fader = FadesFixture;

// A full fade takes 0.25 s with a negative key and 0.15 s with the keys 0 and 3 used here, so
// 0.015 s at key 3 moves the opacity by 0.1. With no request left the figure comes back in 0.25 s.
// A change of request continues from the opacity reached: 0.5 under a show becomes 0.25 after
// 0.0625 s of a hide with key -1.
TEST_F(Fader, RequestScenarios) {
  const std::vector<scenario_t> scenarios = {
      {"a hide with a negative key fades out in 0.25 s",
       {hide(0, -1), expect(1), hiding(true), live_for(0.125), expect(0.5), live_for(0.0625), expect(0.25),
        live_for(0.0625), expect(0), live_for(1), expect(0), attached(true)}},
      {"a hide with key 0 fades out in 0.15 s",
       {hide(0, 0), live_for(0.075), expect(0.5), live_for(0.075), expect(0)}},
      {"released, the figure comes back within 0.25 s and the controller ends",
       {hide(0, 5, true), expect(0), release(0), hiding(false), attached(true), live_for(0.125), expect(0.5),
        attached(true), live_for(0.125), expect(1), attached(false)}},
      {"the lowest key is in force; releasing it gives the next one back",
       {hide(0, -1), live_for(0.25), expect(0), show(1, -2), hiding(false), live_for(0.125), expect(0.5),
        release(1), hiding(true), live_for(0.0625), expect(0.25)}},
      {"a higher key waits behind a lower one",
       {hide(0, -1, true), show(1, 3), expect(0), hiding(true), live_for(1), expect(0), release(0),
        hiding(false), live_for(0.015), expect(0.1)}},
      {"among equal keys the newest is in force",
       {hide(0, 0), show(1, 0), hiding(false), hide(2, 0), hiding(true), release(2), hiding(false)}},
      {"next at once: the change after a show happens at once",
       {hide(0, -1), live_for(0.25), show(1, -2, true, true), expect(1), release(1), live_for(0.01),
        expect(0), release(0), live_for(0.125), expect(0.5)}},
      {"without next at once the same change fades",
       {hide(0, -1), live_for(0.25), show(1, -2, true), expect(1), release(1), live_for(0.0625),
        expect(0.75)}},
      {"an at-once hide acts at once again whenever it is back in force",
       {hide(0, -1, true), show(1, -2, true), expect(1), release(1), live_for(0.01), expect(0)}},
      {"a hide with next at once comes back at once when released",
       {hide(0, -1, true, true), expect(0), release(0), live_for(0.01), expect(1), attached(false)}},
      {"an at-once request acts before any frame, even with a fading one in force",
       {hide(0, 0), live_for(0.075), expect(0.5), hide(1, -1, true), expect(0)}},
      {"paused and inactive frames move nothing",
       {hide(0, -1), paused_for(0.125), inactive_for(0.125), expect(1), live_for(0.125), expect(0.5)}},
      {"a show on a fully shown figure keeps the controller while it lives",
       {show(0, 0), live_for(0.1), expect(1), attached(true), release(0), live_for(0.01), attached(false)}},
  };
  for (const scenario_t& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A new figure for each scenario, so no request or half-done fade carries over from the one
    // before.
    actor = fades_test::make_figure(*body, 7);
    std::vector<std::shared_ptr<int>> handles(4);
    // Each handle needs an owner of its own. Filling the vector with copies of one pointer would
    // share the ownership, and releasing one handle would then not end its request.
    for (auto& handle : handles) handle = std::make_shared<int>(0);
    size_t index = 0;
    for (const step_t& s : scenario.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      switch (s.op) {
        case op_t::hide:
          // The key goes last here, although it comes right after the handle in step_t.
          actor->request_hide(handles[s.handle], s.at_once, s.next_at_once, s.key);
          break;
        case op_t::show:
          actor->request_show(handles[s.handle], s.at_once, s.next_at_once, s.key);
          break;
        case op_t::release:
          // Resetting the sole owner ends the request; the figure is not told. is_hiding()
          // reflects it straight away, while the opacity waits for a live frame.
          handles[s.handle].reset();
          break;
        case op_t::live:
          step(live(s.value));
          break;
        case op_t::paused:
          step(paused(s.value));
          break;
        case op_t::inactive:
          step(inactive(s.value));
          break;
        case op_t::opacity:
          EXPECT_NEAR(opacity(*actor), s.value, 1e-6);
          break;
        case op_t::hiding:
          EXPECT_EQ(actor->is_hiding(), s.handle != 0);
          break;
        case op_t::attached:
          EXPECT_EQ(actor->fader != nullptr, s.handle != 0);
          break;
      }
    }
  }
}

TEST_F(Fader, EndingLetsTheControllerAndItsFactorGo) {
  auto handle = std::make_shared<int>(0);
  actor->request_hide(handle, false, false, -1);
  ASSERT_TRUE(actor->fader);
  // A weak pointer watches the controller without keeping it alive, so the check for expiry below
  // also shows that nothing else still holds it.
  const std::weak_ptr<actor_t::fader_t> controller = actor->fader;
  EXPECT_EQ(live_alpha_factors(*actor), 1u);
  handle.reset();
  // Half a second is longer than the 0.25 s fade back, so a single frame is enough to end the
  // controller.
  frames(1, 0.5);
  EXPECT_EQ(actor->fader, nullptr);
  EXPECT_TRUE(controller.expired());
  EXPECT_EQ(live_alpha_factors(*actor), 0u);
  // The core no longer advances it: further frames do nothing.
  frames(2, 0.1);
  EXPECT_FLOAT_EQ(opacity(*actor), 1.0f);
}

TEST_F(Fader, DeadOrEmptyHandlesMakeNoRequest) {
  // The temporary shared pointer is destroyed at the end of this statement, so the handle is
  // already dead when it is used.
  std::weak_ptr<int> gone = std::make_shared<int>(0);
  actor->request_hide(gone, true, false, -1);
  actor->request_hide(std::weak_ptr<void>(), true, false, -1);
  // Neither call creates a controller, even though both ask for an at-once hide.
  EXPECT_EQ(actor->fader, nullptr);
  EXPECT_FALSE(actor->is_hiding());
  EXPECT_FLOAT_EQ(opacity(*actor), 1.0f);
}

TEST_F(Fader, ExpiredRequestsBehindTheOneInForceAreDropped) {
  auto kept = std::make_shared<int>(0);
  auto later = std::make_shared<int>(0);
  actor->request_hide(kept, false, false, -1);
  actor->request_show(later, false, false, 4);
  later.reset();
  // Pushing drops expired requests from the back of the queue.
  auto third = std::make_shared<int>(0);
  // The queue holds the keys -1 and 4 when key 0 is pushed. The expired 4 is dropped from the
  // back, which leaves -1 and 0; without that the count would be 3. The hide with key -1 stays in
  // force.
  actor->request_show(third, false, false, 0);
  ASSERT_TRUE(actor->fader);
  EXPECT_EQ(actor->fader->requests.size(), 2u);
  EXPECT_TRUE(actor->is_hiding());
}

TEST_F(Fader, ANonHideableFigureObeysHideRequests) {
  // The hideable flag belongs to the ignition fades only.
  actor = fades_test::make_figure(*body, 8, false);
  auto handle = std::make_shared<int>(0);
  actor->request_hide(handle, true, false, 0);
  // The request is at once, so the opacity is 0 without a frame.
  EXPECT_FLOAT_EQ(opacity(*actor), 0.0f);
}

}  // namespace fader_test
