// The miasma veil: a level picks a configured opacity (levels past the
// configured ones, negative ones included, take the last), the veil jumps to
// it or eases there at a fifth of a panel counter's pace, and it stays.
#include "battle/interface/signs/miasma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "battle/interface/cockpit/cockpit.h"
#include "signs_fixture.h"
#include "widget/image_box.h"

namespace miasma_test {

using namespace plovik::Interface;
using namespace signs_fixture;

class MiasmaTest : public SignsTest {
 protected:
  void configure() override {
    SignsTest::configure();
    // Three levels at 51, 53 and 55.
    file("btConfig", config_with({{49, level_count}}, {{51, 0.2}, {53, 0.4}, {55, 0.6}}));
  }
  std::shared_ptr<miasma_t> veil() { return cockpit().miasma.lock(); }
  int32_t level_count = 3;
};

TEST_F(MiasmaTest, ALevelPicksItsOpacityAndLevelsPastTheLastTakeTheLast) {
  struct level_case_t {
    int32_t level;
    int32_t target;
  } const cases[] = {{0, 51}, {1, 102}, {2, 153}, {3, 153}, {40, 153}, {-1, 153}, {0, 51}};
  for (const level_case_t& c : cases) {
    run(screen().miasma(c.level, true));
    ASSERT_NE(veil(), nullptr);
    EXPECT_EQ(veil()->opacity.target, c.target) << c.level;
    EXPECT_DOUBLE_EQ(veil()->image->alpha, c.target / 255.0) << c.level;
    EXPECT_FALSE(veil()->moving) << c.level;
  }
}

TEST_F(MiasmaTest, TheVeilEasesToItsOpacityAndStays) {
  run(screen().miasma(2, false));
  const std::shared_ptr<miasma_t> made = veil();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(panels_fixture::image_of(*made->image), 1301);
  // 153^0.75 x 15 x (1/64 x 0.2) = 2.04 in the first frame.
  EXPECT_DOUBLE_EQ(made->image->alpha, 2 / 255.0);
  EXPECT_TRUE(made->moving);
  double last = made->image->alpha;
  for (int i = 0; i < 64 * 30 && made->moving; ++i) {
    steps(1);
    EXPECT_GE(made->image->alpha, last);
    last = made->image->alpha;
  }
  EXPECT_FALSE(made->moving);
  EXPECT_DOUBLE_EQ(made->image->alpha, 153 / 255.0);
  steps(600);
  EXPECT_EQ(veil(), made) << "the veil never ends by itself";
  run(screen().miasma(0, false));
  EXPECT_EQ(veil(), made) << "a new level moves the same veil";
  EXPECT_LT(made->image->alpha, 153 / 255.0);
}

// The floor's turn warnings thicken the veil a level each, warning 0 first;
// the warnings given all at once on a restore set it without easing.
TEST_F(MiasmaTest, EachFloorWarningRaisesTheVeilALevel) {
  run(screen().floor_warning(0, false));
  ASSERT_NE(veil(), nullptr);
  EXPECT_EQ(veil()->opacity.target, 102);
  EXPECT_TRUE(veil()->moving);
  run(screen().floor_warning(1, true));
  EXPECT_EQ(veil()->opacity.target, 153);
  EXPECT_FALSE(veil()->moving);
  EXPECT_DOUBLE_EQ(veil()->image->alpha, 153 / 255.0);
}

class MiasmaWithoutLevelsTest : public MiasmaTest {
 protected:
  void configure() override {
    level_count = 0;
    MiasmaTest::configure();
  }
};

TEST_F(MiasmaWithoutLevelsTest, EveryLevelTakesTheFirstOpacity) {
  for (int32_t level : {0, 1, 2, -5}) {
    run(screen().miasma(level, true));
    EXPECT_EQ(veil()->opacity.target, 51) << level;
  }
}

}  // namespace miasma_test
