/*
 * Checks the Windows calls for events, waits and threads by what they return. The event tests stay
 * on one thread and learn an event's state from a wait; since such a wait also consumes an
 * auto-reset signal, the order of the calls is part of each test. The thread tests hand a routine
 * a pointer to a gate or counter on the test's own stack, so they have to see the routines finish
 * with it before returning. Handles given to the holder are closed when the test ends, and those a
 * test closes itself are kept out of it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/threads.h"

namespace threads_test {

// Handles closed at the end of a test.
struct handles_t {
  std::vector<HANDLE> list;
  // Takes over the handle and returns it, so a handle can be created and registered in one
  // expression. A handle added here must not be closed elsewhere.
  HANDLE add(HANDLE h) {
    list.push_back(h);
    return h;
  }
  ~handles_t() {
    for (HANDLE h : list) CloseHandle(h);
  }
};

TEST(Events, ManualResetStaysSignalledUntilReset) {
  handles_t h;
  HANDLE event = h.add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // An infinite wait returns at once here, as the wait before it did not take the signal.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
}

TEST(Events, AutoResetIsTakenByOneWait) {
  handles_t h;
  // Auto-reset and signalled from the start, so the first wait succeeds without SetEvent and takes
  // the only signal.
  HANDLE event = h.add(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Events, WaitForAnyGivesTheLowestSignalledIndex) {
  handles_t h;
  HANDLE events[3] = {h.add(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
                      h.add(CreateEventA(nullptr, FALSE, TRUE, nullptr)),
                      h.add(CreateEventA(nullptr, TRUE, TRUE, nullptr))};
  // Index 0 is not signalled, while 1 and 2 are; the lower one must win.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  // The auto-reset one was taken; the manual one at 2 is next.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
}

TEST(Events, WaitForAllTakesNothingUntilAllAreSignalled) {
  handles_t h;
  HANDLE events[2] = {h.add(CreateEventA(nullptr, FALSE, TRUE, nullptr)),
                      h.add(CreateEventA(nullptr, FALSE, FALSE, nullptr))};
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 5), WAIT_TIMEOUT);
  // The signalled auto-reset event was not consumed by the failed wait.
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0);
  // The single wait above took this signal, so both events have to be set again.
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
  // Both were taken together.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Events, BadWaitsFail) {
  handles_t h;
  std::vector<HANDLE> many;
  // One more than the 64 handles a single wait may take. All are signalled, so only the count can
  // make the wait fail.
  for (int i = 0; i < 65; ++i) many.push_back(h.add(CreateEventA(nullptr, TRUE, TRUE, nullptr)));
  EXPECT_EQ(WaitForMultipleObjects(64, many.data(), TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(65, many.data(), TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForMultipleObjects(0, many.data(), TRUE, 0), WAIT_FAILED);
  // Not added to the holder, because it is closed right here. No handle is created afterwards, so
  // the old value cannot come to mean a new object.
  HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(closed));
}

struct gate_t {
  HANDLE go;
  // Atomic because two waiting threads may pass the gate at the same time.
  std::atomic<int> passed{0};
};

// Returns 7 after passing and 99 if the wait failed, so the exit code tells the two apart.
DWORD WINAPI wait_at_gate(LPVOID parameter) {
  auto* gate = static_cast<gate_t*>(parameter);
  if (WaitForSingleObject(gate->go, INFINITE) != WAIT_OBJECT_0) return 99;
  gate->passed.fetch_add(1);
  return 7;
}

TEST(Threads, HandleIsSignalledWithTheExitCodeWhenTheRoutineReturns) {
  handles_t h;
  gate_t gate;
  gate.go = h.add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  DWORD id = 0;
  HANDLE thread = h.add(CreateThread(nullptr, 0, wait_at_gate, &gate, 0, &id));
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // Certain and not a matter of timing: the gate is still unset, so the routine cannot have
  // returned.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(gate.go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  // Creation flag 4 is refused with a null handle, so no further thread gets hold of the gate.
  EXPECT_EQ(CreateThread(nullptr, 0, wait_at_gate, &gate, 4 /* suspended */, nullptr), nullptr);
}

TEST(Threads, OneAutoResetSignalReleasesOneWaiter) {
  handles_t h;
  gate_t gate;
  gate.go = h.add(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  HANDLE threads[2] = {h.add(CreateThread(nullptr, 0, wait_at_gate, &gate, 0, nullptr)),
                       h.add(CreateThread(nullptr, 0, wait_at_gate, &gate, 0, nullptr))};
  // It does not matter whether the threads are waiting yet; the signal stays until one wait takes
  // it.
  SetEvent(gate.go);
  DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
  ASSERT_LT(first, WAIT_OBJECT_0 + 2);
  // Picks the other thread: if index 1 finished first, this is 1 - 1 = 0. The 50 ms give it time
  // to slip through wrongly.
  EXPECT_EQ(WaitForSingleObject(threads[1 - (first - WAIT_OBJECT_0)], 50), WAIT_TIMEOUT);
  EXPECT_EQ(gate.passed.load(), 1);
  SetEvent(gate.go);
  // Also keeps the gate alive until both routines are done with it.
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(gate.passed.load(), 2);
}

DWORD WINAPI count_up(LPVOID parameter) {
  auto* counter = static_cast<std::atomic<int>*>(parameter);
  counter->fetch_add(1);
  return 0;
}

TEST(Threads, ClosingTheHandleDoesNotStopTheThread) {
  std::atomic<int> counter{0};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 16; ++i) threads.push_back(CreateThread(nullptr, 0, count_up, &counter, 0, nullptr));
  // One handle is held back to show that waiting still works after its siblings' handles are
  // closed.
  HANDLE kept = threads.back();
  threads.pop_back();
  for (HANDLE t : threads) EXPECT_TRUE(CloseHandle(t));
  EXPECT_EQ(WaitForSingleObject(kept, INFINITE), WAIT_OBJECT_0);
  CloseHandle(kept);
  // The closed ones finish on their own.
  while (counter.load() < 16) Sleep(1);
  // The loop before this also protects the counter, which must not go out of scope while a thread
  // may still add to it.
  EXPECT_EQ(counter.load(), 16);
}

}  // namespace
