// One running copy per user: the lock file and the activation request.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/single_instance.h"

namespace single_instance_test {

using platform::win32::single_instance_t;

// One lock per test: the test runner runs tests in parallel with one HOME.
std::string lock_path() {
  // The name comes from the running test, so all holders within one test, forked children
  // included, meet at the same path. Call it only inside a test body, because current_test_info()
  // is null outside one.
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/single_instance_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".lock";
}

TEST(SingleInstance, ASecondHolderIsRefusedAndAsksTheFirstToActivate) {
  single_instance_t first;
  ASSERT_EQ(first.acquire(lock_path()), single_instance_t::result_t::first);
  EXPECT_EQ(single_instance_t::holder_pid(lock_path()), getpid());
  single_instance_t second;
  // Both objects live in one process, so the lock must tell holders apart by object and not just
  // by process.
  EXPECT_EQ(second.acquire(lock_path()), single_instance_t::result_t::second);
  // The request arrives on the first's listening thread.
  for (int i = 0; i < 200 && first.activation_requests() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The loop above gives the request up to 200 x 5 ms, one second, to arrive. One refused acquire
  // must count as exactly one request.
  EXPECT_EQ(first.activation_requests(), 1u);
  first.release();
  EXPECT_EQ(second.acquire(lock_path()), single_instance_t::result_t::first) << "the lock is free again";
}

TEST(SingleInstance, AnotherProcessSeesTheLockAndTheLockEndsWithItsHolder) {
  single_instance_t mine;
  ASSERT_EQ(mine.acquire(lock_path()), single_instance_t::result_t::first);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    single_instance_t other;
    // _exit skips the exit handlers and buffered output copied from the test runner by fork. The
    // exit status carries the result to the parent.
    _exit(other.acquire(lock_path()) == single_instance_t::result_t::second ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The lock must be free before the next fork, or the new holder would be refused and report '0'.
  mine.release();

  // A holder that dies without releasing frees the lock all the same.
  int ready[2];
  // The pipe orders the two processes: the parent's read blocks until the child has tried the
  // lock, so the checks after it cannot run too early.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    single_instance_t held;
    const bool ok = held.acquire(lock_path()) == single_instance_t::result_t::first;
    (void)!write(ready[1], ok ? "1" : "0", 1);
    // Keeps the lock held until the parent's signal ends the process.
    pause();
    _exit(0);
  }
  char flag = 0;
  ASSERT_EQ(read(ready[0], &flag, 1), 1);
  EXPECT_EQ(flag, '1');
  EXPECT_EQ(single_instance_t::holder_pid(lock_path()), holder);
  single_instance_t waiting;
  EXPECT_EQ(waiting.acquire(lock_path()), single_instance_t::result_t::second);
  // SIGKILL cannot be caught, so no destructor or release() runs in the holder.
  kill(holder, SIGKILL);
  // Waiting first makes sure the holder has really ended before the lock is tried again.
  waitpid(holder, &status, 0);
  EXPECT_EQ(waiting.acquire(lock_path()), single_instance_t::result_t::first);
  close(ready[0]);
  close(ready[1]);
}

TEST(SingleInstance, AnUnopenableLockIsAnError) {
  single_instance_t s;
  // The folder does not exist, so the lock file cannot be created. This must be told apart from
  // "second", which means that another copy is running.
  EXPECT_EQ(s.acquire("/nonexistent-folder/x.lock"), single_instance_t::result_t::error);
  EXPECT_EQ(single_instance_t::holder_pid("/nonexistent-folder/x.lock"), 0);
}

}  // namespace
