// The cursor over a motion part's arguments: each read moves on by one
// value; the caller's default stands in for a value of another kind and for
// every read past the end.
#include "battle/act/support/motion_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "plib/pdl.h"

namespace motion_values_test {

using plovik::battle::act::motion_values_t;

// One part's arguments as a "btMotion" document may store them.
class MotionValues : public ::testing::Test {
 protected:
  void SetUp() override {
    pdlWriter writer(pdlWriter::array_root);
    writer.put_string("sb022");
    writer.put_int(-7);
    writer.put_string("12");
    writer.put_double(3.75);
    writer.put_null();
    writer.put_true();
    writer.put_uint(0x23000005u);
    {
      auto inner = writer.open_array();
      inner.put_int(1);
    }
    bytes_ = writer.finish();
    root_ = pdl_decode_range(bytes_, false);
    ASSERT_TRUE(root_.is_array());
    ASSERT_EQ(root_.size(), 8u);
  }

  std::vector<uint8_t> bytes_;
  pdlValue root_;
};

TEST_F(MotionValues, TextReadsGiveTheTextOrTheDefault) {
  motion_values_t values(root_.elements());
  const plovik::string_t fallback("none");
  std::vector<std::string> read;
  while (!values.at_end()) read.emplace_back(values.next_text(fallback).c_str());
  EXPECT_EQ(read, (std::vector<std::string>{"sb022", "none", "12", "none", "none", "none", "none", "none"}));
  EXPECT_STREQ(values.next_text(fallback).c_str(), "none") << "past the end";
}

TEST_F(MotionValues, IntegerReadsConvertNumbersAndNumericTextsAndDefaultTheRest) {
  motion_values_t values(root_.elements());
  std::vector<int32_t> read;
  while (!values.at_end()) read.push_back(values.next_int(99));
  // A text converts as atoi does; null, a truth value and an array are no number.
  EXPECT_EQ(read, (std::vector<int32_t>{0, -7, 12, 3, 99, 99, 0x23000005, 99}));
  EXPECT_EQ(values.next_int(42), 42) << "past the end";
}

TEST_F(MotionValues, ReadsOfBothKindsShareOneCursor) {
  motion_values_t values(std::span<const pdlValue>(root_.elements()).subspan(0, 2));
  EXPECT_STREQ(values.next_text("x").c_str(), "sb022");
  EXPECT_EQ(values.next_int(5), -7);
  EXPECT_TRUE(values.at_end());
  EXPECT_EQ(values.next_int(5), 5);
  EXPECT_STREQ(values.next_text("x").c_str(), "x");
}

TEST_F(MotionValues, NumberReadsTakeNumbersAndNumericTextsAndTruthReadsTakeTruthValues) {
  motion_values_t numbers(root_.elements());
  std::vector<double> read;
  for (int i = 0; i < 5; ++i) read.push_back(numbers.next_double(-1.0));
  // The text "sb022" converts as atof does; null is no number.
  EXPECT_EQ(read, (std::vector<double>{0.0, -7.0, 12.0, 3.75, -1.0}));

  motion_values_t truths(std::span<const pdlValue>(root_.elements()).subspan(4));
  EXPECT_TRUE(truths.next_bool(true)) << "null takes the default";
  EXPECT_TRUE(truths.next_bool(false)) << "true";
  motion_values_t past_end(std::span<const pdlValue>(root_.elements()).subspan(8));
  EXPECT_EQ(past_end.next_double(0.5), 0.5);
  EXPECT_FALSE(past_end.next_bool(false));
}

}  // namespace motion_values_test
