// The present count: each successful present adds one to the first eight
// bytes of the named file, which another process reads; a file that cannot
// be used is logged and nothing is counted.
#include "app/frame/present_count.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "support/log_lines.h"
#include "support/temp_folder.h"

namespace present_count_test {

class PresentCountTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPresentCount(); }
  void TearDown() override {
    unsetenv(kPresentCountFileVariable);
    ResetPresentCount();
  }
  // The count as a reader of the file finds it.
  static uint64_t read_count(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t count = ~0ull;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    return in ? count : ~0ull;
  }
  test_support::temp_folder_t folder_{"present-count"};
};

TEST_F(PresentCountTest, EachPresentAddsOneWhereAnotherProcessReadsIt) {
  ASSERT_TRUE(folder_.made());
  const auto path = folder_ / "count";
  std::ofstream(path, std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
  setenv(kPresentCountFileVariable, path.c_str(), 1);
  for (int i = 0; i < 3; ++i) CountFramePresented();
  EXPECT_EQ(read_count(path), 3u);
  // An empty file is made long enough.
  ResetPresentCount();
  const auto empty = folder_ / "empty";
  std::ofstream(empty, std::ios::binary).flush();
  setenv(kPresentCountFileVariable, empty.c_str(), 1);
  CountFramePresented();
  EXPECT_EQ(read_count(empty), 1u);
}

TEST_F(PresentCountTest, WithoutTheVariableNothingIsLogged) {
  test_support::log_lines_t log;
  CountFramePresented();
  EXPECT_EQ(log.count("present count"), 0u);
}

TEST_F(PresentCountTest, AFileThatCannotBeOpenedIsLoggedOnce) {
  ASSERT_TRUE(folder_.made());
  test_support::log_lines_t log;
  setenv(kPresentCountFileVariable, (folder_ / "missing" / "count").c_str(), 1);
  CountFramePresented();
  CountFramePresented();
  EXPECT_EQ(log.count("cannot be opened"), 1u);
}

}  // namespace present_count_test
