/*
 * Checks the shared output stream that gathers insertions and passes them to the log at a flush.
 * The debug hook stores each piece of log text as one element of texts_, so the tests can count
 * flushes as well as compare characters. The stream and LogEnabled outlive each test, so both must
 * be left usable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/debug_output.h"
#include "plib/log.h"
#include "plib/logstream.h"

namespace logstream_test {

class LogStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Flushes before the hook is set, so text left over from earlier does not land in texts_.
    plovik::get_logstream().flush();
    platform::set_debug_output_hook([this](std::string_view text) { texts_.emplace_back(text); });
  }
  void TearDown() override {
    platform::set_debug_output_hook(nullptr);
    LogEnabled = 1;
  }
  std::vector<std::string> texts_;
};

TEST_F(LogStreamTest, InsertionsUpToAFlushMakeOneLogText) {
  plovik::get_logstream() << "battle\\btConfig"
                          << "(" << 12 << "): error: "
                          << "unknown config type. " << std::endl;
  ASSERT_EQ(texts_.size(), 1u);
  // std::endl adds a plain line feed and flushes; the stream does not turn it into CR LF.
  EXPECT_EQ(texts_[0], "battle\\btConfig(12): error: unknown config type. \n");
}

TEST_F(LogStreamTest, FlushWithNothingWrittenWritesNothing) {
  plovik::get_logstream() << "x" << std::flush;
  plovik::get_logstream().flush();
  plovik::get_logstream() << std::flush;
  // The first flush sends "x"; the two after it find nothing waiting and make no empty entry.
  EXPECT_EQ(texts_.size(), 1u);
}

TEST_F(LogStreamTest, DisabledLoggingDiscardsTheText) {
  LogEnabled = 0;
  // The flush throws the text away for good: it does not come out once logging is on again.
  plovik::get_logstream() << "dropped" << std::endl;
  LogEnabled = 1;
  plovik::get_logstream() << "kept" << std::endl;
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], "kept\n");
}

TEST_F(LogStreamTest, ZeroCharactersAreDropped) {
  plovik::get_logstream() << 'a' << '\0' << 'b';
  // The explicit length carries the zero inside the literal, so block writes are tested as well as
  // single characters.
  plovik::get_logstream().write("c\0d", 3);
  plovik::get_logstream() << std::flush;
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], "abcd");
}

TEST_F(LogStreamTest, SeekingFails) {
  plovik::get_logstream().seekp(0);
  EXPECT_TRUE(plovik::get_logstream().fail());
  // The failed state would stick to the shared stream and block later insertions.
  plovik::get_logstream().clear();
}

TEST_F(LogStreamTest, NoCharacterIsLostBetweenThreads) {
  // Characters of different threads may interleave between flushes, but the
  // lock keeps every one of them.
  auto writer = [](char tag) {
    std::string body(100, tag);
    for (int i = 0; i < 100; ++i) plovik::get_logstream() << body << std::flush;
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::string all;
  for (const auto& t : texts_) all += t;
  EXPECT_EQ(std::count(all.begin(), all.end(), 'a'), 10000);
  EXPECT_EQ(std::count(all.begin(), all.end(), 'b'), 10000);
  // 2 threads * 100 rounds * 100 characters; the total also rules out foreign characters.
  EXPECT_EQ(all.size(), 20000u);
}

}  // namespace
