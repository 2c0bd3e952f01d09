// Where a full-screen picture goes when the display's size is not the back
// buffer's: scaled to fit and centred between black bars.
#include <gtest/gtest.h>

#include "platform/d3d9/backend/device.h"

namespace present_fit_test {

TEST(PresentFit, ThePictureIsScaledToFitAndCentred) {
  struct case_t {
    RECT picture, area, expected;
  } cases[] = {
      {{0, 0, 1280, 720}, {0, 0, 1280, 800}, {0, 40, 1280, 760}},     // bands above and below
      {{0, 0, 1280, 720}, {0, 0, 1920, 1200}, {0, 60, 1920, 1140}},   // larger, same bands
      {{0, 0, 1280, 720}, {0, 0, 1024, 768}, {0, 96, 1024, 672}},     // smaller
      {{0, 0, 1280, 720}, {0, 0, 2560, 1080}, {320, 0, 2240, 1080}},  // bands at the sides
      {{0, 0, 1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},      // the same size
  };
  for (const case_t& c : cases) {
    const RECT got = platform::d3d9::FitCentred(c.picture, c.area);
    EXPECT_EQ(got.left, c.expected.left) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(got.top, c.expected.top) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(got.right, c.expected.right) << c.area.right << "x" << c.area.bottom;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.area.right << "x" << c.area.bottom;
  }
}

}  // namespace present_fit_test
