// The first-frame notice: one byte on the named descriptor at the first
// present only, and a clear log line for a variable that names none.
#include "app/frame/first_present.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "support/log_lines.h"

namespace first_present_test {

class FirstPresentTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFirstPresentNotice(); }
  void TearDown() override {
    unsetenv(kFirstPresentFdVariable);
    ResetFirstPresentNotice();
  }
};

TEST_F(FirstPresentTest, TheFirstPresentWritesOneByteAndClosesTheDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  setenv(kFirstPresentFdVariable, std::to_string(fds[1]).c_str(), 1);
  NoteFramePresented();
  NoteFramePresented();
  char bytes[4] = {};
  EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 1) << "one byte for the first frame";
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(read(fds[0], bytes, sizeof bytes), 0) << "the write end is closed: nothing more comes";
  EXPECT_EQ(fcntl(fds[1], F_GETFD), -1) << "the descriptor is the game's no longer";
  EXPECT_EQ(getenv(kFirstPresentFdVariable), nullptr) << "what the game starts later is not told";
  close(fds[0]);
}

TEST_F(FirstPresentTest, WithoutTheVariableNothingIsWrittenOrLogged) {
  test_support::log_lines_t log;
  NoteFramePresented();
  EXPECT_EQ(log.count("first frame"), 0u);
}

TEST_F(FirstPresentTest, AValueThatNamesNoDescriptorIsLoggedAndDropped) {
  const char* values[] = {"", "x", "3x", "-1", " 4", "99999999999999999999"};
  for (const char* value : values) {
    test_support::log_lines_t log;
    ResetFirstPresentNotice();
    setenv(kFirstPresentFdVariable, value, 1);
    NoteFramePresented();
    EXPECT_EQ(log.count("is not a descriptor number"), 1u) << '"' << value << '"';
  }
}

TEST_F(FirstPresentTest, ADescriptorThatCannotBeWrittenIsLogged) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]);  // nobody reads: the write fails, and the broken pipe's signal must not end the program
  test_support::log_lines_t log;
  setenv(kFirstPresentFdVariable, std::to_string(fds[1]).c_str(), 1);
  NoteFramePresented();
  EXPECT_EQ(log.count("cannot be reported on descriptor"), 1u);
}

}  // namespace first_present_test
