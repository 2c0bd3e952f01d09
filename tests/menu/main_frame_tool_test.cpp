// The content compiler's "frames" family: the frame layout text into "mainFrame.dat".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menu2/main_frame.h"
#include "support/temp_folder.h"

#ifdef MAKE_CONTENT_TOOL

namespace main_frame_tool_test {

// Runs the real tool as a separate process on a text file in a temporary folder, then looks at the
// exit status and the bytes it wrote.
class MainFrameToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs the tool on `text`; its exit status.
  int run(const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(folder_ / "in.txt") << text;
    // The quotes keep paths with spaces in one piece, and the messages for sources that are meant
    // to fail are thrown away.
    const std::string command = std::string("\"") + MAKE_CONTENT_TOOL + "\" frames \"" +
                                (folder_ / "in.txt").string() + "\" \"" + output().string() +
                                "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    // A tool ended by a signal has no exit status; that case gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path output() const { return folder_ / "mainFrame.dat"; }
  // A missing file reads as an empty vector.
  std::vector<uint8_t> bytes() const {
    std::ifstream in(output(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // A valid source of sixteen fields whose last line can be replaced. It also covers comments, a
  // blank line, leading spaces and an equals sign without spaces. Values match the field's
  // position, except -1 for the seventh and the largest 32-bit integer for the fifteenth, so a
  // swapped field would show.
  static std::string all_fields(const std::string& replace_last = "right_arrow_y = 16") {
    return "# comment line\n"
           "corner_width = 1\ncorner_height = 2\ninset_left = 3\ninset_top = 4\n"
           "inset_right = 5\n  inset_bottom=6  # trailing comment\nscroll_bar_across = -1\n"
           "scroll_bar_along = 8\n\nup_arrow_x = 9\nup_arrow_y = 10\ndown_arrow_x = 11\n"
           "down_arrow_y = 12\nleft_arrow_x = 13\nleft_arrow_y = 14\nright_arrow_x = 2147483647\n" +
           replace_last + "\n";
  }

  test_support::temp_folder_t temp_{"main-frame"};
  // Must stay below temp_, since members are initialized in the order of declaration and this one
  // reads the folder's path.
  const std::filesystem::path folder_ = temp_.path();
};

TEST_F(MainFrameToolTest, WritesSixteenLittleEndianIntegers) {
  ASSERT_EQ(run(all_fields()), 0);
  // Four bytes per field, lowest first: -1 is FF four times, and 2147483647 is FF FF FF 7F.
  const std::vector<uint8_t> expected = {1,  0, 0, 0, 2,  0, 0, 0, 3,    0,    0,    0,    4,  0, 0, 0,
                                         5,  0, 0, 0, 6,  0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 8,  0, 0, 0,
                                         9,  0, 0, 0, 10, 0, 0, 0, 11,   0,    0,    0,    12, 0, 0, 0,
                                         13, 0, 0, 0, 14, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 16, 0, 0, 0};
  EXPECT_EQ(bytes(), expected);
  // Both menu toolkits read it back field by field.
  const menu2::SMainFrame record = menu2::ParseMainFrame(bytes().data(), bytes().size());
  EXPECT_EQ(record.scroll_bar_across, -1);
  EXPECT_EQ(record.right_arrow_x, 2147483647);
  EXPECT_EQ(record.right_arrow_y, 16);
}

TEST_F(MainFrameToolTest, RefusesDamagedSources) {
  const std::string cases[] = {
      all_fields("right_arrow_y"),               // no value
      all_fields("right_arrow_y = twelve"),      // not a number
      all_fields("right_arrow_y = 2147483648"),  // out of range
      all_fields("right_arrow_y = 3 4"),         // trailing garbage
      all_fields("corner_width = 3"),            // twice, and one missing
      all_fields("bottom_arrow = 3"),            // unknown, and one missing
      all_fields(""),                            // one missing
  };
  for (const std::string& text : cases) {
    // Removes any output left by an earlier case, so that the check below speaks for this run
    // alone.
    std::filesystem::remove(output());
    EXPECT_NE(run(text), 0) << text;
    // A refused source must leave no output, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(output()));
  }
}

TEST_F(MainFrameToolTest, TheSampleSourceBuilds) {
  std::ifstream in(std::string(OSTRAWEN_CONTENT_SOURCES) + "/mainFrame.txt");
  // Without this check a missing source would reach the tool as empty text and fail for a
  // misleading reason.
  ASSERT_TRUE(in.good());
  ASSERT_EQ(run(std::string(std::istreambuf_iterator<char>(in), {})), 0);
  // Sixteen integers of four bytes.
  EXPECT_EQ(bytes().size(), 64u);
}

}  // namespace

#endif  // MAKE_CONTENT_TOOL
