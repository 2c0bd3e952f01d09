/*
 * Runs the kit's eye blink, target point, physics and pose on a clock set by hand, then checks the
 * matrix classes on plain numbers. The four helpers measure time from that shared clock between
 * their updates, so a test sets the time with at() before each update. Blink, physics and pose
 * write their results into the model, where the test reads them back; the target point keeps its
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "l2d_fixture.h"
#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_matrix.h"

namespace framework_test {

using namespace live2d;
using namespace live2d::framework;
using l2d_test::load_model;
// The clock is shared by the whole process: the base sets it to 0 before each test and drops the
// set time afterwards.
class L2dFramework : public l2d_test::clock_fixture_t {};

TEST_F(L2dFramework, EyeBlinkClosesAndOpensOnTheClock) {
  auto model = load_model();
  ASSERT_TRUE(model);
  L2DEyeBlink blink;
  blink.setInterval(1000);
  blink.setSpread(0);
  blink.setEyeMotion(100, 50, 200);
  struct Step {
    int64_t at;
    float open;
  };
  // Scheduled at 0 for 1000; closes 1000..1100, shut to 1150, opens to 1350.
  const Step steps[] = {{0, 1},    {999, 1},     {1000, 1}, {1050, 0.5f}, {1100, 0},
                        {1150, 0}, {1250, 0.5f}, {1350, 1}, {2349, 1}};
  // The update at 0 schedules the first blink, so that step can't be left out. At 1050 the eye is
  // 50 of 100 ms into closing, at 1250 it is 100 of 200 ms into opening. The next blink is due at
  // 1350 + 1000, so 2349 still shows it open.
  for (const Step& s : steps) {
    at(s.at);
    blink.updateParam(*model);
    EXPECT_NEAR(model->getParamFloat("PARAM_EYE_L_OPEN"), s.open, 1e-5) << s.at;
    EXPECT_NEAR(model->getParamFloat("PARAM_EYE_R_OPEN"), s.open, 1e-5) << s.at;
  }
}

TEST_F(L2dFramework, TargetPointApproachesItsTargetWhateverTheFrameRate) {
  L2DTargetPoint fast, slow;
  fast.Set(1.0f, -1.0f);
  slow.Set(1.0f, -1.0f);
  fast.update();
  slow.update();
  EXPECT_EQ(fast.getX(), 0.0f);  // no time has passed
  // Both end at 300 ms, one after 30 steps of 10 ms and the other after 10 of 30 ms. The gap
  // shrinks by e for every 100 ms, which leaves e^-3 and puts x near 0.95.
  for (int t = 1; t <= 30; ++t) {
    at(t * 10);
    fast.update();
    if (t % 3 == 0) slow.update();
  }
  EXPECT_NEAR(fast.getX(), slow.getX(), 1e-4);
  EXPECT_NEAR(fast.getX(), 1.0f - std::exp(-3.0f), 1e-4);
  EXPECT_NEAR(fast.getY(), -fast.getX(), 1e-6);
}

TEST_F(L2dFramework, PhysicsSwingsThenSettlesBack) {
  auto model = load_model();
  ASSERT_TRUE(model);
  const std::string text = R"({"pendulums": [{"length": 1, "damping": 0.5,
      "inputs": [{"id": "PARAM_X", "weight": 1}], "outputs": [{"id": "PARAM_HAIR", "kind": "angle"}]}]})";
  std::unique_ptr<L2DPhysics> physics(L2DPhysics::load(text.data(), static_cast<int>(text.size())));
  ASSERT_TRUE(physics);
  physics->updateParam(*model);
  EXPECT_EQ(model->getParamFloat("PARAM_HAIR"), 0.0f);  // at rest without input
  float peak = 0;
  for (int t = 1; t <= 600; ++t) {  // ten seconds at 60 frames a second
    // Whole milliseconds, so frames are 16 or 17 ms apart: 16, 33, 50, up to 10000. The input
    // jumps to 1 once and then stays, so the damping can bring the swing to rest.
    at(t * 1000 / 60);
    model->setParamFloat("PARAM_X", 1.0f);
    physics->updateParam(*model);
    const float hair = model->getParamFloat("PARAM_HAIR");
    ASSERT_TRUE(std::isfinite(hair));
    peak = std::max(peak, std::fabs(hair));
  }
  EXPECT_GT(peak, 1.0f);                                        // the pivot's jump swung it
  EXPECT_NEAR(model->getParamFloat("PARAM_HAIR"), 0.0f, 0.5f);  // and it came back to rest

  EXPECT_EQ(L2DPhysics::load("[]", 2), nullptr);
}

TEST_F(L2dFramework, PoseShowsOnePartPerGroupAndCrossFades) {
  auto model = load_model();
  ASSERT_TRUE(model);
  const std::string text = R"({"fade_in": 500, "groups": [["ARM_A", "ARM_B", "ARM_MISSING"]]})";
  std::unique_ptr<L2DPose> pose(L2DPose::load(text.data(), static_cast<int>(text.size())));
  ASSERT_TRUE(pose);
  // The first update shows the first part of the group at once, without a fade. "ARM_MISSING"
  // isn't in the model and does no harm.
  pose->updateParam(*model);
  EXPECT_EQ(model->getPartsOpacity("ARM_A"), 1.0f);
  EXPECT_EQ(model->getPartsOpacity("ARM_B"), 0.0f);
  // A motion shows ARM_B (and hides ARM_A) each frame: ARM_B fades in over
  // 500 ms while ARM_A gives way.
  for (const auto& [t, b] : {std::pair<int64_t, float>{250, 0.5f}, {500, 1.0f}}) {
    at(t);
    model->setPartsOpacity("ARM_A", 0.0f);
    model->setPartsOpacity("ARM_B", 1.0f);
    // The pose reads the motion's opacities as a request, then writes its fade over them, so both
    // have to be set again before each update.
    pose->updateParam(*model);
    EXPECT_NEAR(model->getPartsOpacity("ARM_B"), b, 1e-5) << t;
    EXPECT_NEAR(model->getPartsOpacity("ARM_A"), 1.0f - b, 1e-5) << t;
  }
  // With no part asked for, the one shown stays.
  at(600);
  model->setPartsOpacity("ARM_B", 0.2f);
  pose->updateParam(*model);
  EXPECT_EQ(model->getPartsOpacity("ARM_B"), 1.0f);
}

TEST(L2dMatrix, OperationsApplyAfterTheCurrentTransform) {
  L2DMatrix44 m;
  m.multScale(2.0f, 3.0f);
  m.multTranslate(1.0f, -1.0f);  // after the scale: (x*2+1, y*3-1)
  // 5*2+1 = 11 and 5*3-1 = 14; moving first would give 12 for both.
  EXPECT_FLOAT_EQ(m.transformX(5.0f), 11.0f);
  EXPECT_FLOAT_EQ(m.transformY(5.0f), 14.0f);
  EXPECT_FLOAT_EQ(m.invertTransformX(11.0f), 5.0f);
  m.multRotateZ(3.14159265f / 2);  // (x, y) -> (-y, x)
  const float* a = m.getArray();
  // Point (1, 0): scaled (2, 0), moved (3, -1), turned (1, 3).
  EXPECT_NEAR(a[0] * 1 + a[12], 1.0f, 1e-5);
  EXPECT_NEAR(a[1] * 1 + a[13], 3.0f, 1e-5);
}

TEST(L2dMatrix, ModelMatrixLayoutKeys) {
  struct Case {
    std::map<std::string, float> layout;
    float left, top, right, bottom;  // where the canvas corners land
  };
  // A canvas 200 wide, 100 high.
  const Case cases[] = {
      {{{"width", 2}, {"center_x", 0}, {"center_y", 0}}, -1, 0.5f, 1, -0.5f},
      {{{"height", 1}, {"left", -1}, {"top", 1}}, -1, 1, 1, 0},
      {{{"width", 1}, {"right", 1}, {"bottom", -1}}, 0, -0.5f, 1, -1},
      {{{"center_x", 0}, {"width", 2}}, -1, 0, 1, -1},  // size first whatever the order
  };
  // Width 2 on a canvas of 200 scales by 0.01 both ways, so the height is 1, and y is flipped to
  // point up. The map hands out "center_x" before "width", yet centring needs the final size, so
  // sizes have to be applied first.
  for (const Case& c : cases) {
    L2DModelMatrix m(200, 100);
    m.setupLayout(c.layout);
    EXPECT_NEAR(m.transformX(0), c.left, 1e-5);
    EXPECT_NEAR(m.transformY(0), c.top, 1e-5);
    EXPECT_NEAR(m.transformX(200), c.right, 1e-5);
    EXPECT_NEAR(m.transformY(100), c.bottom, 1e-5);
  }
}

}  // namespace framework_test
