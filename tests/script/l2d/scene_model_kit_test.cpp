#include "script/l2d/scene_model_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../scene/scene_fixture.h"
#include "script/l2d/live2d_manager.h"

namespace scene_model_kit_test {

// A canvas of the scene's size with a red 80 x 80 square at its centre, a
// mouth parameter and a square "head" at the top left; one idle motion
// whose mouth follows the voice, and a wave of priority 2 once tapped.
const char* const kModelData = R"({"canvas": {"width": 1280, "height": 720},
  "parameters": [{"id": "PARAM_MOUTH_OPEN_Y", "min": 0, "max": 1}],
  "drawables": [{"id": "D_CENTRE", "vertices": [600,320, 680,320, 600,400, 680,400], "uvs": [0,0, 1,0, 0,1, 1,1],
                 "triangles": [0,1,2, 2,1,3]},
                {"id": "D_HEAD", "vertices": [100,100, 300,100, 100,300, 300,300], "uvs": [0,0, 1,0, 0,1, 1,1],
                 "triangles": [0,1,2, 2,1,3]}]})";
const char* const kMotion =
    R"({"curves": [{"id": "PARAM_MOUTH_OPEN_Y", "keys": [{"time": 0, "value": 0}, {"time": 1000, "value": 0}]}]})";
const char* const kSettings = R"({"model": "m.model", "textures": ["red.bmp"],
  "hit_areas": [{"id": "D_HEAD", "name": "head", "scale_x": 1, "scale_y": 1}],
  "motions": {"idle": [{"file": "a.json", "lip_weight": 1, "memo": "resting"}], "wave": [{"file": "a.json"}]}})";

class SceneModels : public scene_test::SceneFixture {
 protected:
  void SetUp() override {
    open_scene(true);
    manager_ = new Live2DManager();
    manager_->CreateView();
    g_Live2DManager = manager_;
    InstallPortraitModelOps();
    InstallSceneModels();
    std::filesystem::create_directories(home_.path() / "m");
    write_file("m/m.model", kModelData);
    write_file("m/a.json", kMotion);
    write_file("m/red.bmp", d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFFFF0000)));
    settings_ = write_file("m/m.model.json", kSettings);
  }
  void TearDown() override {
    RemoveSceneObjects(nullptr);
    SetSceneModelKit(nullptr);
    g_Live2DManager = nullptr;
    delete manager_;
    g_Live2DModels.clear();
    SceneFixture::TearDown();
  }
  // A placed model of the scene, idling.
  Live2DSceneModel* placed(const char* name) {
    CL2DModel* entry = CreateSceneModel(kScenePlacedModel, name, settings_.c_str(), 1);
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    auto* model = dynamic_cast<Live2DSceneModel*>(entry->model.get());
    model->StartMotion("idle", 2, true);
    return model;
  }
  D3DCOLOR pixel_after_frame(int x, int y) {
    UpdateSceneObjects(1.0 / 60);
    device_->BeginScene();
    DrawScene(1.0f);
    device_->EndScene();
    const auto pixels = back_buffer_pixels();
    return pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  Live2DManager* manager_ = nullptr;
  std::string settings_;
};

TEST_F(SceneModels, TheSceneDrawsAModelWhereItsPlaceAndScaleSay) {
  Live2DSceneModel* model = placed("girl");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->model().ownedByScene) << "the entry owns it";
  EXPECT_FLOAT_EQ(model->posX, 0.0f) << "a placed model starts at the scene's top left";
  model->posX = 640, model->posY = 360;
  EXPECT_EQ(pixel_after_frame(640, 360), 0xFF0000u);
  EXPECT_EQ(pixel_after_frame(900, 360), 0x000000u);
  model->posX = 900;
  EXPECT_EQ(pixel_after_frame(900, 360), 0xFF0000u) << "the canvas centre follows posX";
  EXPECT_EQ(pixel_after_frame(640, 360), 0x000000u);
  // Twice the size: the square's edge, 40 px from its centre, moves to 80.
  EXPECT_EQ(pixel_after_frame(900 + 60, 360), 0x000000u);
  model->scale_x = model->scale_y = 2.0f;
  EXPECT_EQ(pixel_after_frame(900 + 60, 360), 0xFF0000u);
  model->opacity = 0.0f;
  EXPECT_EQ(pixel_after_frame(900, 360), 0x000000u) << "an invisible model is not drawn";
}

TEST_F(SceneModels, AVoicesOpeningBecomesTheMouthAtTheNextUpdate) {
  Live2DSceneModel* model = placed("girl");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->SupportsLipSync());
  for (const float opening : {0.7f, 0.25f, 0.0f}) {
    model->SetMouthOpening(opening);
    ::SceneModelKit()->Advance(1.0 / 60, 1.0);
    EXPECT_FLOAT_EQ(model->model().model->getParamFloat("PARAM_MOUTH_OPEN_Y"), opening);
  }
}

TEST_F(SceneModels, AStepStartsItsMotionOnceAndAnotherGroupAtOnce) {
  Live2DSceneModel* model = placed("girl");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->model().idleGroup, "idle");
  EXPECT_FALSE(model->Busy()) << "idling";
  model->StartMotion("wave", 1, true);
  EXPECT_EQ(model->model().sequenceGroup, "wave");
  EXPECT_TRUE(model->Busy()) << "a wave over the idle runs at priority 2";
  model->model().sequenceGroup = "marker";  // a repeat of the step's later frames
  model->StartMotion("marker", 1, false);
  EXPECT_EQ(model->model().sequenceGroup, "marker") << "not started again";
  model->StartMotion("wave", 1, false);
  EXPECT_EQ(model->model().sequenceGroup, "wave") << "another group starts";
  EXPECT_EQ(model->MotionMemo("idle"), "resting");
}

TEST_F(SceneModels, ViewCoordinatesAndHitAreas) {
  Live2DSceneModel* model = placed("girl");
  ASSERT_NE(model, nullptr);
  manager_->SetupProjection();
  struct row_t {
    float x, y, vx, vy;
  };
  for (const row_t& row : {row_t{640, 360, 0, 0}, row_t{0, 0, -1, 0.5625f}, row_t{1280, 720, 1, -0.5625f}}) {
    float x = row.x, y = row.y;
    SceneToView(x, y);
    EXPECT_NEAR(x, row.vx, 1e-5) << row.x;
    EXPECT_NEAR(y, row.vy, 1e-5) << row.y;
    ViewToScene(x, y);
    EXPECT_NEAR(x, row.x, 1e-3);
    EXPECT_NEAR(y, row.y, 1e-3);
  }
  float left, top, right, bottom;
  ASSERT_TRUE(model->model().getHitAreaRect("head", &left, &top, &right, &bottom));
  auto hit = [&](float x, float y) {
    SceneToView(x, y);
    return model->HitArea("head", x, y);
  };
  EXPECT_TRUE(hit((left + right) / 2, (top + bottom) / 2));
  EXPECT_FALSE(hit(right + 5, (top + bottom) / 2));
  EXPECT_FALSE(hit((left + right) / 2, bottom + 5));
  float x = (left + right) / 2, y = (top + bottom) / 2;
  SceneToView(x, y);
  EXPECT_FALSE(model->HitArea("tail", x, y)) << "no such area";
}

TEST_F(SceneModels, TheEntryIsTheModelsOneOwner) {
  Live2DSceneModel* model = placed("girl");
  ASSERT_NE(model, nullptr);
  CL2DModel* copy = CreateSceneModel(kScenePlacedModel, "copy", "#girl", 2);
  ASSERT_NE(copy, nullptr);
  auto* copied = dynamic_cast<Live2DSceneModel*>(copy->model.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->model().textures, model->model().textures) << "a copy shares the textures";
  EXPECT_TRUE(copied->model().ownedByScene);
  auto* loose = new CLive2DModel();  // a model no entry holds
  EXPECT_EQ(g_Live2DModels.size(), 3u);
  ReleaseOffscreen(manager_->view);
  EXPECT_EQ(g_Live2DModels.size(), 2u) << "only the loose model went";
  (void)loose;
  RemoveSceneObjects(nullptr);
  EXPECT_EQ(g_Live2DModels.size(), 0u) << "freeing the entries leaves the list";
}

TEST_F(SceneModels, AMissingSettingsFileLoadsNothing) {
  EXPECT_EQ(LoadSceneModel((home_.path() / "none.model.json").string().c_str()), nullptr);
  EXPECT_EQ(LoadSceneModel(""), nullptr);
  EXPECT_EQ(CreateSceneModel(kScenePlacedModel, "none", "nothing\\here", 1), nullptr);
  EXPECT_TRUE(SceneList().empty());
  EXPECT_EQ(g_Live2DModels.size(), 0u) << "the failed model is gone";
}

}  // namespace scene_model_kit_test
