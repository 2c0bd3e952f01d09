#include "puppet/holder/play_times.h"

#include <gtest/gtest.h>

#include <limits>

namespace plovik::puppet {
namespace {

TEST(NormalisePasses, SkippedPassesComeOffTheCount) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct row_t {
    double start;
    int32_t count;
    double length;
    double want_start;
    int32_t want_count;
  } rows[] = {
      {2.5, 3, 1.0, 0.5, 1},   // two whole passes skipped
      {0.0, 0, 1.0, 0.0, 0},   // nothing to play
      {5.0, 2, 1.0, 3.0, 0},   // more skipped than there are passes
      {kMax, 7, 2.0, 2.0, 0},  // the end of the last pass
      {0.3, -4, 1.0, 0.3, 0},  // a negative count is none
      {0.7, 3, 0.0, 0.0, 3},   // no length: from the start
      {0.7, 3, std::numeric_limits<double>::infinity(), 0.0, 3},
      {1e9 + 0.25, 2000000000, 1.0, 0.25, 1000000000},  // many passes at once
  };
  for (const auto& row : rows) {
    const auto got = normalise_passes(row.start, row.count, row.length);
    EXPECT_DOUBLE_EQ(got.start, row.want_start) << row.start << " " << row.count << " " << row.length;
    EXPECT_EQ(got.count, row.want_count) << row.start << " " << row.count << " " << row.length;
  }
}

}  // namespace
}  // namespace plovik::puppet
