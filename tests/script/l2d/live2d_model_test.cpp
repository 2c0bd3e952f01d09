/*
 * Runs the real model class against small JSON kits written to the test's home folder, covering
 * loading, motion order and priority, lip sync, placement, hit areas, expressions, cloning and
 * drawing. A test loads a model from its settings file, picks a motion group and lets the
 * manager's AdvanceLive2D move it, then reads the model's fields. The manager reaches the models
 * through the ops table and the global list, so both must be in place before frames are advanced.
 * Kit files are read during Load, so a test that wants a different kit writes it first.
 */
#include "script/l2d/live2d_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "framework/graphics/d3d_texture.h"
#include "script/l2d/live2d_manager.h"

namespace live2d_model_test {

// A canvas 1280 x 720 with the mouth and one square drawable at 20..40.
const char* const kModelData = R"({"canvas": {"width": 1280, "height": 720},
  "parameters": [{"id": "PARAM_MOUTH_OPEN_Y", "min": 0, "max": 1}, {"id": "PARAM_LIP", "min": -4, "max": 4},
                 {"id": "PARAM_ANGLE_X", "min": -30, "max": 30}],
  "drawables": [{"id": "D_BOX", "vertices": [20,20, 40,20, 20,40, 40,40], "uvs": [0,0, 1,0, 0,1, 1,1],
                 "triangles": [0,1,2, 2,1,3]}]})";

// 100 ms of mouth movement.
const char* const kMotion =
    R"({"curves": [{"id": "PARAM_MOUTH_OPEN_Y", "keys": [{"time": 0, "value": 0.5}, {"time": 100, "value": 0.5}]}]})";

// The groups idle and seq differ in their memo alone, so any difference in playing order comes
// from the mode given to SetMotionGroup. Both expressions share one file, but just angry has lip
// settings. The area thin leaves out the scales that head has, and the first lip motion leaves out
// the id, offset and scale, to bring out the defaults.
const char* const kSettings = R"({"model": "shione.model", "textures": ["tex/a.bmp"],
  "hit_areas": [{"id": "D_BOX", "name": "head", "scale_x": 1, "scale_y": 1}, {"id": "D_BOX", "name": "thin"}],
  "expressions": [{"name": "angry", "file": "e.json", "lip_id": "PARAM_LIP", "lip_weight": 1},
                  {"name": "calm", "file": "e.json"}],
  "motions": {"idle": [{"file": "m/a.json", "memo": "idle memo"}, {"file": "m/a.json"}, {"file": "m/a.json", "jump_index": 0}],
              "seq": [{"file": "m/a.json", "memo": "seq memo"}, {"file": "m/a.json"}, {"file": "m/a.json", "jump_index": 0}],
              "lip": [{"file": "m/a.json", "lip_weight": 1}, {"file": "m/a.json", "lip_id": "PARAM_LIP", "lip_weight": 0.5, "lip_offset": 0.25, "lip_scale": 2}]}})";

// Each test gets a fresh manager and a complete kit on disk. Models made by loaded() belong to the
// fixture.
class Live2DModelTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    manager_ = new Live2DManager();
    manager_->CreateView();
    manager_->SetupProjection();
    // Connects the manager to the real model functions, so AdvanceLive2D updates the models loaded
    // here.
    InstallPortraitModelOps();
    const auto dir = home_.path() / "shione";
    std::filesystem::create_directories(dir / "m");
    std::filesystem::create_directories(dir / "tex");
    write_file("shione/shione.model", kModelData);
    write_file("shione/m/a.json", kMotion);
    write_file("shione/e.json", R"({"params": [{"id": "PARAM_ANGLE_X", "val": 10}]})");
    write_file("shione/tex/a.bmp", d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFFFF0000)));
    settings_ = write_file("shione/shione.model.json", kSettings);
  }
  void TearDown() override {
    // The models go while the manager and the device still exist. A model that a test deletes
    // itself must not be in models_, or it would be deleted twice.
    for (CLive2DModel* m : models_) delete m;
    delete manager_;
    g_Live2DModels.clear();
    // The scene rectangle and scale are globals that the hit area test changes, so they are put
    // back for later tests.
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    app_fixture_t::TearDown();
  }
  // The model is stored in models_ before it is loaded, so it is freed even when the load fails.
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  CLive2DModel* loaded() {
    auto* m = new CLive2DModel();
    models_.push_back(m);
    EXPECT_TRUE(m->Load(settings_.c_str(), 1));
    return m;
  }
  // Frames of 50 ms until `count` motions started; the indices they had.
  std::vector<std::string> play_order(CLive2DModel* m, int count) {
    std::vector<std::string> order{m->sequenceGroup + ":" + std::to_string(m->motionIndex)};
    // The cap of 200 frames, 10 seconds of play, ends the loop when a sequence gets stuck; the
    // order is then too short and the comparison fails.
    for (int frame = 0; frame < 200 && static_cast<int>(order.size()) < count; ++frame) {
      // Asked before the advance, because that update starts the next motion and the manager would
      // no longer report the end. The index is read afterwards, when it names the new motion.
      const bool finished = m->mainMotionManager->isFinished();
      manager_->AdvanceLive2D(0.05);
      if (finished) order.push_back(m->sequenceGroup + ":" + std::to_string(m->motionIndex));
    }
    return order;
  }
  Live2DManager* manager_ = nullptr;
  std::vector<CLive2DModel*> models_;
  std::string settings_;
};

// After Load the model still counts as updating; choosing a motion group ends that state and loads
// the group's three motions. A model whose load failed stays in the updating state, so isUpdating
// alone does not tell the two apart.
TEST_F(Live2DModelTest, LoadReadsTheSettingsAndEverythingTheyName) {
  CLive2DModel* m = loaded();
  ASSERT_NE(m->model, nullptr);
  EXPECT_EQ(m->textures.size(), 1u);
  EXPECT_EQ(m->expressions.size(), 2u);
  EXPECT_TRUE(m->isUpdating());
  EXPECT_EQ(m->SetMotionGroup("idle", 2), 0);
  EXPECT_FALSE(m->isUpdating());
  EXPECT_TRUE(m->isInitialized());
  EXPECT_EQ(m->motions.size(), 3u);  // the group was preloaded

  auto* missing = new CLive2DModel();
  models_.push_back(missing);
  EXPECT_FALSE(missing->Load((home_.path() / "none.model.json").string().c_str(), 1));
  EXPECT_TRUE(missing->isUpdating());
}

// In each row the first three numbers are the model's own last priority, the reserved one and the
// one playing; the fourth is the one asked for. Take 1, 0, 1, -1: the request becomes 1 + 1 = 2,
// beats the 1 playing and starts at 2. With 0, 3, 0, -1 it becomes 1, which the reserved 3 would
// refuse, yet the motion starts at 1 and the 3 stays reserved.
TEST_F(Live2DModelTest, PriorityRule) {
  struct Case {
    int currentPriority, reserved, current, asked;
    bool started;
    int reservedAfter, currentAfter;
  };
  const Case cases[] = {
      {0, 0, 0, 2, true, 0, 2},   // free: reserved then used up
      {0, 2, 0, 2, false, 2, 0},  // a priority-2 reservation refuses 2
      {0, 0, 2, 2, false, 0, 2},  // so does a priority-2 motion playing
      {0, 2, 2, 3, true, 0, 3},   // 3 always wins
      {1, 0, 1, -1, true, 0, 2},  // -1 asks one above the last started
      {2, 0, 2, -1, true, 0, 3},  // -1 over 2 forces 3
      {0, 3, 0, -1, true, 3, 1},  // -1 refused by the rule still reserves 3 and starts
  };
  for (const Case& c : cases) {
    CLive2DModel* m = loaded();
    m->SetMotionGroup("idle", 2);
    // Set after SetMotionGroup, so that whatever priorities the group left behind are overwritten
    // by the row's.
    m->currentPriority = c.currentPriority;
    m->mainMotionManager->setReservePriority(c.reserved);
    m->mainMotionManager->setCurrentPriority(c.current);
    const int handle = m->PlayMotion("idle", 1, c.asked, -1);
    // A refused motion is reported by a negative handle.
    EXPECT_EQ(handle >= 0, c.started)
        << c.currentPriority << " " << c.reserved << " " << c.current << " " << c.asked;
    EXPECT_EQ(m->mainMotionManager->getReservePriority(), c.reservedAfter) << c.asked;
    if (c.started) {
      EXPECT_EQ(m->mainMotionManager->getCurrentPriority(), c.currentAfter) << c.asked;
    }
  }
}

// Mode 2 makes a group the idle loop and mode 1 plays it once. While the idle group runs
// sequenceGroup is empty, which is why its entries start with a bare colon.
TEST_F(Live2DModelTest, IdleAndOnceThroughOrders) {
  CLive2DModel* m = loaded();
  m->SetMotionGroup("idle", 2);
  // Motion 2's jump index 0 sends the idle group back to its start.
  EXPECT_EQ(play_order(m, 7), (std::vector<std::string>{":0", ":1", ":2", ":0", ":1", ":2", ":0"}));
  m->SetMotionGroup("seq", 1);
  // A once-through group only jumps forward, then the idle group goes on
  // from its start.
  EXPECT_EQ(play_order(m, 5), (std::vector<std::string>{"seq:0", "seq:1", "seq:2", ":0", ":1"}));
  EXPECT_EQ(m->GetSequenceGroup(), nullptr);
}

// Traced for motion 1: 0.5 * 0.6 = 0.3, the offset term adds 0, and times 2 gives 0.6. For motion
// 0 the result is 0.8 and not more, which shows that the 0.5 from the motion adds nothing.
TEST_F(Live2DModelTest, LipSyncFormula) {
  CLive2DModel* m = loaded();
  m->SetMotionGroup("lip", 2);
  struct Case {
    int motion;
    float voice;
    const char* id;
    float expected;
  };
  // The motion holds the mouth at 0.5. Motion 0: weight 1, offset -1 (so 0),
  // scale 1: the mouth equals the voice. Motion 1 on PARAM_LIP (0 from the
  // motion): 0.5 * voice + 0.25 * 0 / 2, times 2.
  for (const Case& c : {Case{0, 0.8f, "PARAM_MOUTH_OPEN_Y", 0.8f}, Case{1, 0.6f, "PARAM_LIP", 0.6f}}) {
    // Priority 3 is asked for because it wins over a motion that is still playing, so the second
    // case can start right after the first.
    m->PlayMotion("lip", c.motion, 3, 0);
    m->lipSyncValue = c.voice;
    manager_->AdvanceLive2D(0.01);
    EXPECT_NEAR(m->model->getParamFloat(c.id), c.expected, 1e-5) << c.motion;
  }
  // Without lip weight the mouth is the motion's.
  m->lipSync = false;
  manager_->AdvanceLive2D(0.01);
  EXPECT_NEAR(m->model->getParamFloat("PARAM_MOUTH_OPEN_Y"), 0.5f, 1e-5);
}

// One pixel is 2 / 1280 of a unit, so position 1280, 0 is the point (1, 0.5625), and from the
// origin 640, 360 that far corner of the canvas to its centre is (-1, 0.5625). At scale 0.5 this
// gives 1 - 0.5 = 0.5 and 0.5625 + 0.28125 = 0.84375. A quarter turn in radians sends the offset
// to (-0.5625, -1), which gives (0.4375, -0.4375).
TEST_F(Live2DModelTest, WorldMatrixAgainstHandComputedPoints) {
  CLive2DModel* m = loaded();
  struct Case {
    float originX, originY, posX, posY, scale, rotation;
    float x, y;  // where the canvas centre lands
  };
  const Case cases[] = {
      {0, 0, 640, 360, 1, 0, 0.0f, 0.0f},
      {640, 360, 1280, 0, 0.5f, 0, 0.5f, 0.84375f},
      {640, 360, 1280, 0, 1, 3.14159265f / 2, 0.4375f, -0.4375f},
  };
  for (const Case& c : cases) {
    m->originX = c.originX, m->originY = c.originY, m->posX = c.posX, m->posY = c.posY;
    m->scaleX = m->scaleY = c.scale;
    m->rotation = c.rotation;
    const float* w = m->GetWorldMatrix();
    ASSERT_NE(w, nullptr);
    // The matrix is stored with its translation in elements 12 to 14, and 640, 360 is the canvas
    // centre in model units.
    EXPECT_NEAR(w[0] * 640 + w[4] * 360 + w[12], c.x, 1e-5) << c.posX;
    EXPECT_NEAR(w[1] * 640 + w[5] * 360 + w[13], c.y, 1e-5) << c.posX;
  }
  EXPECT_FLOAT_EQ(m->modelMatrix->getScaleX(), 2.0f / 1280);  // left unchanged
}

// For the box at 20..40 the left edge is 20 - 20 / 2 = 10 and the right edge 40 - 10 = 30. With a
// scene scale of 2 and the scene starting at 100, 50, the left becomes 10 * 2 + 100 = 120 and the
// bottom 30 * 2 + 50 = 110.
TEST_F(Live2DModelTest, HitRectanglesInPixels) {
  CLive2DModel* m = loaded();
  float l, t, r, b;
  ASSERT_TRUE(m->getHitAreaRect("head", &l, &t, &r, &b));
  // Box 20..40 shifted by -left/2 and -top/2.
  EXPECT_FLOAT_EQ(l, 10.0f);
  EXPECT_FLOAT_EQ(r, 30.0f);
  EXPECT_FLOAT_EQ(t, 10.0f);
  EXPECT_FLOAT_EQ(b, 30.0f);
  SceneScale = 2.0;
  SceneRect = {100, 50, 2660, 1490};
  ASSERT_TRUE(m->getHitAreaRect("head", &l, &t, &r, &b));
  EXPECT_FLOAT_EQ(l, 120.0f);
  EXPECT_FLOAT_EQ(b, 110.0f);
  ASSERT_TRUE(m->getHitAreaRect("thin", &l, &t, &r, &b));
  EXPECT_FLOAT_EQ(r, l);  // no scale_x: zero width
  // An unknown area name fails, and so does a known one once the model is at half alpha, so
  // callers must check the result before they use the four values.
  EXPECT_FALSE(m->getHitAreaRect("tail", &l, &t, &r, &b));
  m->setAlpha(0.5f);
  EXPECT_FALSE(m->getHitAreaRect("head", &l, &t, &r, &b));
}

// GetMotionMemo takes an empty or null name as the group now in use, and a group without a memo
// gives an empty string. SetExpression returns whether the expression brought lip settings with a
// weight, not whether it was found: calm is applied and still answers false.
TEST_F(Live2DModelTest, MemoExpressionPartsAndClonesSharingTextures) {
  CLive2DModel* m = loaded();
  m->SetMotionGroup("idle", 2);
  EXPECT_EQ(m->GetMotionMemo(""), "idle memo");
  m->SetMotionGroup("seq", 1);
  EXPECT_EQ(m->GetMotionMemo(nullptr), "seq memo");
  EXPECT_EQ(m->GetMotionMemo("lip"), "");

  EXPECT_TRUE(m->SetExpression("angry"));  // its lip settings have a weight
  EXPECT_EQ(m->lipParam, "PARAM_LIP");
  EXPECT_FALSE(m->SetExpression("calm"));  // without a part index: part 0
  EXPECT_EQ(m->lastExpressionPart, 0);
  EXPECT_EQ(m->GetFirstPartExpression(), "calm");
  EXPECT_FALSE(m->SetExpression("none"));  // not loaded, but noted on its part
  EXPECT_EQ(m->GetFirstPartExpression(), "none");
  m->SetExpression("calm");

  // The copy is kept out of models_ because this test deletes it itself.
  auto* copy = new CLive2DModel();
  ASSERT_TRUE(m->Clone(copy));
  EXPECT_EQ(copy->textures[0], m->textures[0]);
  // The clone takes a reference to the same texture object instead of loading the file again, so
  // deleting either model must leave the texture to the other.
  EXPECT_EQ(copy->textures[0]->ref_count, 2u);
  EXPECT_EQ(copy->idleGroup, "seq");  // the once-through group goes on as idle
  EXPECT_EQ(copy->GetFirstPartExpression(), "calm");
  D3DTexture* shared = m->textures[0];
  delete copy;
  EXPECT_EQ(shared->ref_count, 1u);
  EXPECT_NE(shared->texture2d(), nullptr);
}

// The model has parts 0..2. A part index it has no part for would size the
// part slots and motion managers from the file: that expression is left
// out with a log line and the rest of the model loads.
TEST_F(Live2DModelTest, ExpressionPartIndicesOutsideTheModelAreLeftOut) {
  // Replaces the kit's model file before anything is loaded; the loop then rewrites just the
  // settings.
  write_file("shione/shione.model", R"({"canvas": {"width": 1280, "height": 720},
    "parts": [{"id": "PARTS_A"}, {"id": "PARTS_B"}, {"id": "PARTS_C"}]})");
  struct Case {
    const char* index;  // the "parts_index" text, empty for none
    int part;           // -1: left out
    const char* logged;
  };
  // The valid indices are 0 to 2, and no index at all means part 0. Both ends are tried: 3 is the
  // first one past the model, and 1e30 does not fit an int and is logged as 2147483647, so it is
  // refused like the other large values.
  const Case cases[] = {
      {"", 0, ""},
      {"0", 0, ""},
      {"2", 2, ""},
      {"3", -1, "names part 3, the model has 3 parts"},
      {"-1", -1, "names part -1,"},
      {"-3", -1, "names part -3,"},
      {"100000000", -1, "names part 100000000,"},
      {"2147483647", -1, "names part 2147483647,"},
      {"1e30", -1, "names part 2147483647,"},
  };
  for (const Case& c : cases) {
    const std::string index = *c.index ? std::string(", \"parts_index\": ") + c.index : "";
    settings_ = write_file(
        "shione/shione.model.json",
        R"({"model": "shione.model", "expressions": [{"name": "x", "file": "e.json")" + index +
            R"(}, {"name": "calm", "file": "e.json", "parts_index": 1}], "motions": {"idle": [{"file": "m/a.json"}]}})");
    // Emptied for each row, so the counts below belong to this load alone.
    log_.clear();
    CLive2DModel* m = loaded();
    ASSERT_NE(m->model, nullptr) << c.index;
    EXPECT_EQ(m->expressions.count("x"), c.part >= 0 ? 1u : 0u) << c.index;
    // The neighbour calm, on part 1, must survive, which shows that one bad entry does not end the
    // reading of the list.
    EXPECT_EQ(m->expressions.count("calm"), 1u) << c.index;
    if (*c.logged) {
      EXPECT_EQ(log_.count(settings_ + ": expression x " + c.logged), 1u) << c.index;
    } else {
      EXPECT_EQ(log_.count("expression x names part"), 0u) << c.index;
    }
    EXPECT_EQ(m->SetMotionGroup("idle", 2), 0);
    // False in all rows, since neither entry has lip settings. An x that was left out can still be
    // asked for; it is then noted on part 0, hence the max with 0 below.
    EXPECT_FALSE(m->SetExpression("x"));
    EXPECT_EQ(m->lastExpressionPart, std::max(c.part, 0)) << c.index;
    EXPECT_FALSE(m->SetExpression("calm"));
    // Setting calm on part 1 may grow the slots, but never past the model's three parts. An index
    // such as 100000000 let through would show up here as a huge size.
    EXPECT_LE(m->partExpressions.size(), 3u) << c.index;
    EXPECT_LE(m->partMotionManagers.size(), 3u) << c.index;
    manager_->AdvanceLive2D(0.05);
  }
}

// A motion, expression, physics or pose file without a member its kind
// needs fails as a missing file does: the model loads without it, and the
// log names the file and the member.
TEST_F(Live2DModelTest, KitFilesWithoutTheirMembersAreLeftOut) {
  // All four files are valid JSON, so it is the absent member that must be noticed and not a parse
  // error. The physics file has its pendulums, but the one inside lacks its outputs, so nested
  // members are checked as well.
  write_file("shione/m/bad.json", R"({"fade_in": 100})");
  write_file("shione/bad_e.json", R"({"fade_in": 100, "fade_out": 100})");
  write_file("shione/p.json", R"({"pendulums": [{"inputs": [{"id": "PARAM_ANGLE_X"}]}]})");
  write_file("shione/q.json", R"({"fade_in": 300})");
  settings_ = write_file("shione/shione.model.json", R"({"model": "shione.model", "physics": "p.json",
    "pose": "q.json", "expressions": [{"name": "bad", "file": "bad_e.json"}, {"name": "calm", "file": "e.json"}],
    "motions": {"bad": [{"file": "m/bad.json"}], "idle": [{"file": "m/a.json"}]}})");
  CLive2DModel* m = loaded();
  ASSERT_NE(m->model, nullptr);
  EXPECT_EQ(m->physics, nullptr);
  EXPECT_EQ(m->pose, nullptr);
  EXPECT_EQ(m->expressions.count("bad"), 0u);
  EXPECT_EQ(m->expressions.count("calm"), 1u);
  // With its single motion refused the group has nothing to play: the call answers -1 and the
  // motion list stays empty.
  EXPECT_EQ(m->SetMotionGroup("bad", 2), -1);
  EXPECT_TRUE(m->motions.empty());
  // A model without a motion, physics or pose must still get through its updates.
  for (int frame = 0; frame < 3; ++frame) manager_->AdvanceLive2D(0.05);
  EXPECT_EQ(m->SetMotionGroup("idle", 2), 0);  // the good files still play
  const std::string dir = (home_.path() / "shione").string();
  struct Logged {
    const char* kind;
    const char* file;
    const char* member;
  };
  // Each line has to name the kind, the full path and the member. The motion's path shows a
  // backslash although the settings spell it with a slash.
  for (const Logged& l : {Logged{"motion", "m\\bad.json", "the motion lacks the member \"curves\""},
                          Logged{"expression", "bad_e.json", "the expression lacks the member \"params\""},
                          Logged{"physics", "p.json", "a pendulum lacks the member \"outputs\""},
                          Logged{"pose", "q.json", "the pose lacks the member \"groups\""}})
    EXPECT_GE(
        log_.count(std::string("live2d: ") + l.kind + " " + dir + "/" + l.file + " refused: " + l.member), 1u)
        << l.kind;
}

TEST_F(Live2DModelTest, DrawnAtTheCentreBeforeAndAfterADeviceLoss) {
  // This test wants real pixels: reopen on GL.
  delete manager_;
  manager_ = nullptr;
  g_Live2DModels.clear();
  // The manager and the model list are gone before the device they drew with is destroyed and a
  // new one opened.
  DestroyD3DApplication();
  open(1280, 720, true);
  manager_ = new Live2DManager();
  manager_->CreateView();
  // One drawable covers the whole canvas, so the pixel read at the screen centre must belong to
  // the model.
  write_file("shione/shione.model", R"({"canvas": {"width": 1280, "height": 720},
    "drawables": [{"id": "ALL", "vertices": [0,0, 1280,0, 0,720, 1280,720], "uvs": [0,0, 1,0, 0,1, 1,1],
                   "triangles": [0,1,2, 2,1,3]}]})");
  CLive2DModel* m = loaded();
  m->SetMotionGroup("idle", 2);
  m->posX = 640, m->posY = 360;
  // The order matters: the update runs before the drawing, the projection is set before Draw,
  // which goes through the offscreen pass, and the pixels are read after EndScene.
  auto frame = [&] {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    manager_->AdvanceLive2D(1.0 / 60);
    manager_->SetupProjection();
    m->Draw();
    device_->EndScene();
    const auto pixels = test_support::ReadBackBuffer(device_, nullptr);
    // Pixels are stored row by row, so row 360, column 640 is the screen centre.
    return pixels[360 * 1280 + 640];
  };
  // The mask drops the alpha byte. The kit's texture is solid red and the clear colour black, so
  // red can come from the model alone.
  EXPECT_EQ(frame() & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(g_Live2DOffscreen.offscreen, nullptr);  // drawn through the offscreen pass

  platform::d3d9::simulate_device_lost(device_, 1);
  // D3D9 refuses a reset while the device is still reported lost, so the test waits until that
  // state has passed.
  while (device_->TestCooperativeLevel() == D3DERR_DEVICELOST) {
  }
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  // The same model is drawn again without another Load, so its texture and the offscreen targets
  // must have come through the reset.
  EXPECT_EQ(frame() & 0xFFFFFF, 0xFF0000u);
}

}  // namespace live2d_model_test
