// The sample portrait model as the content compiler made it: its idle
// motions run in their jump order, a tap on its body raises the arm of its
// pose group and the idle brings it down again, its smile narrows the eyes,
// and its body's hit area lies where a model standing at the centre draws it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "script/l2d/live2d_manager.h"
#include "script/l2d/live2d_model.h"

#ifdef OSTRAWEN_GAME_FOLDER

namespace sample_model_test {

class SampleModel : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    manager_ = new Live2DManager();
    manager_->CreateView();
    manager_->SetupProjection();
    InstallPortraitModelOps();
    const std::filesystem::path settings =
        std::filesystem::path(OSTRAWEN_GAME_FOLDER) / "model" / "s_shione" / "s_shione.model.json";
    model_ = new CLive2DModel();
    ASSERT_TRUE(model_->Load(settings.string().c_str(), 1));
    model_->SetMotionGroup("idle", 2);
  }
  void TearDown() override {
    delete model_;
    delete manager_;
    g_Live2DModels.clear();
    app_fixture_t::TearDown();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) manager_->AdvanceLive2D(1.0 / 60);
  }
  float part(const char* id) { return model_->model->getPartsOpacity(id); }
  Live2DManager* manager_ = nullptr;
  CLive2DModel* model_ = nullptr;
};

TEST_F(SampleModel, IdlesInItsJumpOrder) {
  std::vector<int> order{model_->motionIndex};
  for (int frame = 0; frame < 60 * 20 && order.size() < 5; ++frame) {
    manager_->AdvanceLive2D(1.0 / 60);
    if (model_->motionIndex != order.back()) order.push_back(model_->motionIndex);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_TRUE(model_->lipSync) << "its idle motions let the voice move the mouth";
  EXPECT_EQ(model_->GetMotionMemo("idle"), "a slow sway");
}

TEST_F(SampleModel, ATapRaisesTheArmAndTheIdleLowersItAgain) {
  run(1.0);
  EXPECT_GT(part("PARTS_ARM_DOWN"), 0.9f);
  EXPECT_LT(part("PARTS_ARM_UP"), 0.1f);
  model_->SetMotionGroup("tap_body", 1);
  run(0.8);
  EXPECT_GT(part("PARTS_ARM_UP"), 0.9f);
  EXPECT_LT(part("PARTS_ARM_DOWN"), 0.1f);
  run(2.5);
  EXPECT_TRUE(model_->sequenceGroup.empty()) << "the wave is over";
  EXPECT_GT(part("PARTS_ARM_DOWN"), 0.9f);
  EXPECT_LT(part("PARTS_ARM_UP"), 0.1f);
}

TEST_F(SampleModel, ItsSmileNarrowsTheEyes) {
  run(0.5);
  const float open = model_->model->getParamFloat("PARAM_EYE_L_OPEN");
  model_->SetExpression("smile");
  run(0.6);
  EXPECT_LT(model_->model->getParamFloat("PARAM_EYE_L_OPEN"), 0.5f * open + 0.01f);
}

TEST_F(SampleModel, ItsBodysHitAreaCoversTheBodyOfAModelStandingAtTheCentre) {
  // Standing position 2: the canvas centre at (640, 389), scale 1.2; the
  // body's canvas box 540..740 x 380..630.
  auto screen = [](float cx, float cy) {
    return std::pair(640 + (cx - 640) * 1.2f, 388.8f + (cy - 360) * 1.2f);
  };
  float left, top, right, bottom;
  ASSERT_TRUE(model_->getHitAreaRect("body", &left, &top, &right, &bottom));
  const auto [x0, y0] = screen(540, 380);
  const auto [x1, y1] = screen(740, 630);
  EXPECT_NEAR(left, x0, 2);
  EXPECT_NEAR(top, y0, 2);
  EXPECT_NEAR(right, x1, 2);
  EXPECT_NEAR(bottom, y1, 2);
}

#endif

}  // namespace sample_model_test
