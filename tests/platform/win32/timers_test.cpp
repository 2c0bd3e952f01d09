// Window timers fired by the loop's pump at the times it gives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/timers.h"

namespace timers_test {

std::vector<UINT_PTR> fired;
// Shared timer procedure: the order of ids in the list is the order in which the timers fired.
void record(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, WM_TIMER);
  fired.push_back(id);
}

// Timers only name their window; any distinct handle values do.
HWND a() { return reinterpret_cast<HWND>(uintptr_t{0x1000}); }
HWND b() { return reinterpret_cast<HWND>(uintptr_t{0x2000}); }

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fired.clear();
    // Tests pass made-up times counted from here to the pump, so nothing sleeps. Timers are set
    // slightly later than this reading, which is why first firings are checked with a margin.
    t0_ = platform::timer_clock_ms();
  }
  void TearDown() override {
    // Timers outlive a test unless killed, so a new id used with a() or b() has to be added here.
    // Killing one that does not exist just returns false.
    for (UINT_PTR id : {1, 2, 3, 9000}) {
      KillTimer(a(), id);
      KillTimer(b(), id);
    }
    platform::set_timer_message_sink(nullptr);
  }
  uint64_t t0_ = 0;
};

TEST_F(TimerTest, TimersFireAtTheirIntervalOncePerPump) {
  ASSERT_EQ(SetTimer(a(), 1, 100, record), 1u);
  ASSERT_EQ(SetTimer(a(), 2, 250, record), 2u);
  EXPECT_EQ(platform::pump_timers(t0_ + 50), 0u);
  // Long overdue still fires once.
  EXPECT_EQ(platform::pump_timers(t0_ + 1000), 2u);
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{1, 2}));
  fired.clear();
  // The next due time counts from the pump that fired the timer: 1000 + 100 = 1100, so 1099 is
  // still too early. Timer 2 follows at 1250.
  EXPECT_EQ(platform::pump_timers(t0_ + 1099), 0u);
  EXPECT_EQ(platform::pump_timers(t0_ + 1100), 1u);
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{1}));
  // Timer 1 fired at 1100 and is due again at 1200, which is 50 ms after 1150 and earlier than
  // timer 2.
  EXPECT_EQ(platform::time_to_next_timer(t0_ + 1150), 50u);
}

TEST_F(TimerTest, SettingAgainReplacesAndKillingStops) {
  SetTimer(a(), 1, 100, record);
  SetTimer(b(), 1, 100, record);
  SetTimer(a(), 1, 500, record);
  // A timer is known by window and id together: the third call replaced a's timer, while b's with
  // the same id stayed.
  EXPECT_EQ(platform::timer_count(), 2u);
  EXPECT_EQ(platform::pump_timers(t0_ + 200), 1u);  // only b's
  EXPECT_TRUE(KillTimer(a(), 1));
  EXPECT_FALSE(KillTimer(a(), 1));
  EXPECT_EQ(platform::pump_timers(t0_ + 5000), 1u);
}

// A procedure that kills another timer due in the same pass.
void kill_other(HWND window, UINT, UINT_PTR, DWORD) {
  fired.push_back(3);
  KillTimer(window, 2);
}

TEST_F(TimerTest, ATimerKilledByAnEarlierProcedureDoesNotFire) {
  SetTimer(a(), 3, 10, kill_other);
  SetTimer(a(), 2, 20, record);
  // Both timers are overdue by now. Timer 3, set first and due first, kills 2 before its turn, so
  // the pump must not fire from a list fixed at the start.
  EXPECT_EQ(platform::pump_timers(t0_ + 100), 1u);
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{3}));
}

TEST_F(TimerTest, IntervalsAreClampedAndWindowlessTimersGetTheirOwnIds) {
  SetTimer(a(), 1, 0, record);  // at least 10 ms
  EXPECT_EQ(platform::pump_timers(t0_ + 5), 0u);
  EXPECT_EQ(platform::pump_timers(t0_ + 200), 1u);
  // Without a window the requested id 7 is not used as a key, so the same request twice makes two
  // timers. They must be killed by the returned ids, as TearDown does not cover them.
  UINT_PTR first = SetTimer(nullptr, 7, 10, record);
  UINT_PTR second = SetTimer(nullptr, 7, 10, record);
  EXPECT_NE(first, second);
  EXPECT_TRUE(KillTimer(nullptr, first));
  EXPECT_TRUE(KillTimer(nullptr, second));
}

TEST_F(TimerTest, TimersWithoutProcedureGoToTheSink) {
  // Static, because a lambda without captures can still reach it.
  static std::vector<UINT_PTR> sunk;
  sunk.clear();
  platform::set_timer_message_sink([](HWND, UINT_PTR id, DWORD) { sunk.push_back(id); });
  SetTimer(b(), 9000, 10, nullptr);
  platform::pump_timers(t0_ + 100);
  EXPECT_EQ(sunk, (std::vector<UINT_PTR>{9000}));
}

}  // namespace
