/*
 * Pushes SDL events and checks how the event pump hands them to registered listeners: in what
 * order, and what happens when a listener adds, removes or pumps while an event is being
 * dispatched. Listeners write their letter and the event's code into a shared journal, so one
 * string shows who heard what and when. The fixture starts from an empty queue and removes the ids
 * its tests collected, which keeps listeners from outliving the locals they point to. The last
 * test drives focus events through the same pump and checks the active window that follows from
 * them.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/active_window.h"
#include "platform/win32/event_pump.h"
#include "platform/win32/window.h"
#include "support/sdl_events.h"

namespace event_pump_test {

// Records which listener heard which user event, and can act on hearing one.
struct journal_t {
  std::string log;
  // Id of a listener to remove when the next user event is heard; 0 means none. It goes back to 0
  // after use, so the removal happens once.
  uint32_t remove_on_hear = 0;
  // Starts at a value other than 0, so a 0 found later proves that the nested pump ran and
  // returned 0.
  size_t nested_pump = 99;
};

struct listener_t {
  char name;
  journal_t* journal;
};

void record(void* context, const SDL_Event& event) {
  auto* self = static_cast<listener_t*>(context);
  // Other SDL events may share the queue, and logging them would spoil the exact strings the tests
  // compare.
  if (event.type != SDL_USEREVENT) return;
  self->journal->log += self->name;
  // One digit is appended, so codes must stay within 0 to 9: listener 'a' hearing code 2 adds
  // "a2".
  self->journal->log += static_cast<char>('0' + event.user.code);
  if (self->journal->remove_on_hear) {
    platform::RemoveEventListener(self->journal->remove_on_hear);
    self->journal->remove_on_hear = 0;
  }
}

void push_user(int code) {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  e.user.code = code;
  SDL_PushEvent(&e);
}

class EventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::EnsureEventSubsystem());
    test_input::pump();  // start from an empty queue
  }
  void TearDown() override {
    // Some ids were already removed by their test. Removing one again just returns false.
    for (uint32_t id : ids_) platform::RemoveEventListener(id);
  }
  uint32_t add(listener_t* l, int32_t order) {
    uint32_t id = platform::AddEventListener(record, l, order);
    ids_.push_back(id);
    return id;
  }
  std::vector<uint32_t> ids_;
};

TEST_F(EventPumpTest, ListenersHearEveryEventInOrderOfTheirOrder) {
  journal_t j;
  listener_t late{'c', &j}, early{'a', &j}, middle{'b', &j}, middle_too{'B', &j};
  add(&late, 300);
  add(&early, -5);
  add(&middle, 100);
  add(&middle_too, 100);  // equal orders keep registration order
  push_user(1);
  push_user(2);
  // A lower bound, because events other than the two pushed here may be pumped as well.
  EXPECT_GE(test_input::pump(), 2u);
  EXPECT_EQ(j.log, "a1b1B1c1a2b2B2c2");
}

TEST_F(EventPumpTest, RemovalDuringDispatchSilencesAtOnce) {
  journal_t j;
  listener_t first{'a', &j}, second{'b', &j};
  add(&first, 0);
  // 'a' hears first and removes 'b' before 'b' gets the same event.
  j.remove_on_hear = add(&second, 1);
  push_user(1);
  push_user(2);
  test_input::pump();
  EXPECT_EQ(j.log, "a1a2");
}

TEST_F(EventPumpTest, RemovedListenerHearsNothingAndIdsAreNotReused) {
  journal_t j;
  listener_t a{'a', &j};
  uint32_t id = add(&a, 0);
  EXPECT_TRUE(platform::RemoveEventListener(id));
  EXPECT_FALSE(platform::RemoveEventListener(id));
  EXPECT_FALSE(platform::RemoveEventListener(0));
  // The same callback and context get a fresh id, so an old id kept by mistake cannot remove the
  // new registration.
  uint32_t again = add(&a, 0);
  EXPECT_NE(again, id);
  push_user(3);
  test_input::pump();
  EXPECT_EQ(j.log, "a3");
}

struct adder_t {
  journal_t* journal;
  listener_t* newcomer;
  std::vector<uint32_t>* ids;
};

// Registers the newcomer on the first user event and then clears the pointer, so the second event
// does not add it again. The new id goes to the fixture's list for removal in TearDown.
void add_on_hear(void* context, const SDL_Event& event) {
  auto* self = static_cast<adder_t*>(context);
  if (event.type != SDL_USEREVENT || !self->newcomer) return;
  self->ids->push_back(platform::AddEventListener(record, self->newcomer, 1000));
  self->newcomer = nullptr;
}

TEST_F(EventPumpTest, ListenerAddedDuringDispatchWaitsForTheNextEvent) {
  journal_t j;
  listener_t late{'n', &j};
  adder_t adder{&j, &late, &ids_};
  ids_.push_back(platform::AddEventListener(add_on_hear, &adder, 0));
  push_user(1);
  push_user(2);
  test_input::pump();
  // The newcomer's order of 1000 comes after the adder's 0, so it could still have heard event 1.
  // The log shows that it did not.
  EXPECT_EQ(j.log, "n2");
}

void pump_inside(void* context, const SDL_Event& event) {
  if (event.type == SDL_USEREVENT) static_cast<journal_t*>(context)->nested_pump = platform::PumpEvents();
}

TEST_F(EventPumpTest, PumpingFromAListenerDoesNothing) {
  journal_t j;
  ids_.push_back(platform::AddEventListener(pump_inside, &j, 0));
  push_user(1);
  push_user(2);
  test_input::pump();
  // The nested call must not steal the second event out of order.
  EXPECT_EQ(j.nested_pump, 0u);
}

TEST_F(EventPumpTest, SlotsRunOutCleanly) {
  journal_t j;
  listener_t a{'a', &j};
  size_t added = 0;
  while (true) {
    uint32_t id = platform::AddEventListener(record, &a, 0);
    // An id of 0 reports that no listener was added, which ends the loop once the slots are used
    // up.
    if (id == 0) break;
    ids_.push_back(id);
    ++added;
    // Stops the loop if registration never fails. The exact count is left open, so slots already
    // held elsewhere do not matter.
    ASSERT_LE(added, platform::kMaxEventListeners);
  }
  EXPECT_GT(added, 0u);
  EXPECT_EQ(platform::AddEventListener(nullptr, nullptr, 0), 0u);
}

TEST(ActiveWindowTest, FollowsPushedFocusEvents) {
  platform::win32::TrackActiveWindow();
  test_input::hold_video();
  platform::win32::unique_window_t window(platform::win32::CreateGLWindow("focus", 64, 64));
  if (!window) GTEST_SKIP() << "no offscreen video";
  test_input::pump();
  // The count is a running total, so the test compares against its value from before.
  uint32_t losses = platform::win32::FocusLossCount();
  test_input::focus(window->sdl_id, true);
  test_input::pump();
  EXPECT_EQ(GetActiveWindow(), window.get());
  EXPECT_EQ(GetFocus(), window.get());
  // Losing the focus of another window changes nothing.
  test_input::focus(window->sdl_id + 1000, false);
  test_input::pump();
  EXPECT_EQ(GetActiveWindow(), window.get());
  test_input::focus(window->sdl_id, false);
  test_input::pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // Two losses were pushed, but the one for the other window id must not be counted.
  EXPECT_EQ(platform::win32::FocusLossCount(), losses + 1);
  // A window destroyed while focused is no longer the active window.
  test_input::focus(window->sdl_id, true);
  test_input::pump();
  window.reset();
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

}  // namespace
