// The effect-test scene driven by scripted input on the recording device:
// creation under the script process, the script bodies with and without a
// test, the cancel click, the camera orbit and wheel zoom, special motions
// and the motion lock, walking through walls with C and the re-snap after,
// and the wait for release after the scene lost the top.
#include "field/efftest/eff_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../field_fixture.h"
#include "../objects/hero_model.h"
#include "app/cursor/cursor.h"
#include "field/efftest/eff_test_script.h"
#include "field/objects/model_object.h"
#include "framework/input/di_application.h"
#include "support/log_lines.h"

namespace eff_test_test {

using field_test::FieldFixture;

// Drives the effect-test scene one frame at a time on a small map, a walkable mesh and a character
// written to the fixture's home folder. SetUp points the input, cursor and script hooks at objects
// of the fixture, and TearDown detaches them again. A test calls begin() to create the process and
// bring it to the top, then frame() to change the devices and update once. Keys and buttons stay
// as the last frame left them, so a test releases what it pressed. Results are read from the live
// camera, the character, the process on top and the recorded script variables.
constexpr double kStep = 1.0 / 60.0;

// A 4 × 4 walkable square from the origin to (4, 0, 4).
const char kSquareWay[] = R"(xof 0303txt 0032
Mesh way {
4; 0;0;0;, 0;0;4;, 4;0;4;, 4;0;0;;
2; 3;0,1,2;, 3;0,2,3;;
MeshMaterialList { 1; 2; 0,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";

// The cursor source is a plain function without state of its own, so the position lives in a
// global that SetUp puts back to (100, 100) for each test.
POINT g_cursor{0, 0};
POINT scripted_cursor() { return g_cursor; }

class EffTestSceneTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    // Stands for the process that runs the script: the tests expect it on top before Begin and
    // again once the scene has ended.
    script_ = new CProcess("Script");
    g_DIApplication = &input_;
    input_.device_flags = DIAPP_KEYBOARD | DIAPP_MOUSE;
    dravel::ScreenCursorSource() = &scripted_cursor;
    g_cursor = {100, 100};
    saved_cursor_kind_ = CursorKind;
    // This hook and the next one capture the fixture, so TearDown has to clear them before the
    // fixture is destroyed.
    dravel::EffTestHooks().set_script_var = [this](const char* name, int32_t value) {
      vars.emplace_back(name, value);
    };
    dravel::EffTestHooks().capture_layer = [this](const char* name) { captures.emplace_back(name); };
    map = home_path("room");
    write_field("room", {field_test::flat("floor", -10, 10, -10, 10, 0)}, "");
    // The scene finds the walkable mesh under the map's name with "wayB" added. It covers only 0
    // to 4 in x and z while the floor spans -10 to 10, so a walker can leave the mesh and still be
    // over the floor.
    write_file("roomwayB.x", kSquareWay);
    write_file("hero.x", scene_test::hero_x());
  }
  void TearDown() override {
    // The scene goes first, while the input, the cursor source and the hooks it was given are
    // still in place.
    dravel::Script_EFFTEST_Release();
    script_->Release();
    g_DIApplication = nullptr;
    dravel::ScreenCursorSource() = nullptr;
    dravel::EffTestHooks() = {};
    dravel::ObjectList().clear();
    CursorKind = saved_cursor_kind_;
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
    FieldFixture::TearDown();
  }
  std::string home_path(const std::string& name) const { return (home_.path() / name).string(); }

  // Makes the test and brings it to the top.
  dravel::CEffTest& begin() {
    // The ASSERT macros return without a value, so a helper that returns a reference has to use
    // EXPECT here.
    EXPECT_TRUE(dravel::Script_EFFTEST_Create(map.c_str(), home_path("hero").c_str()));
    EXPECT_TRUE(dravel::Script_EFFTEST_Begin());
    return scene();
  }
  // Usable only between Create and Release, because EffTestProcess() is null after Release.
  dravel::CEffTest& scene() { return *static_cast<dravel::CEffTest*>(dravel::EffTestProcess()->scene.get()); }
  std::shared_ptr<dravel::CModelObj> hero() {
    return std::static_pointer_cast<dravel::CModelObj>(scene().character.lock());
  }

  // One frame of the process with the devices as `change` leaves them; the
  // previous state is the last frame's.
  template <typename F>
  void frame(F change, double dt = kStep) {
    // The old state is saved before the change is applied, so a new press is up in the previous
    // state and down in the current one for exactly one frame.
    input_.mouse_previous = input_.mouse;
    std::copy(std::begin(input_.keys), std::end(input_.keys), std::begin(input_.keys_previous));
    // Movement and wheel are amounts for one frame, unlike the held keys and buttons; without this
    // a single notch would count again in every later frame.
    input_.mouse.dx = input_.mouse.dy = input_.mouse.wheel = 0;
    change(input_);
    dravel::EffTestProcess()->Update(dt);
  }
  void frame() {
    frame([](DIApplication&) {});
  }
  // DirectInput marks a held key or button by the high bit of its byte.
  static void key(DIApplication& in, uint32_t code, bool down) { in.keys[code] = down ? 0x80 : 0; }
  static void button(DIApplication& in, int b, bool down) { in.mouse.buttons[b] = down ? 0x80 : 0; }

  std::string map;
  std::vector<std::pair<std::string, int32_t>> vars;
  std::vector<std::string> captures;
  DIApplication input_;

 private:
  CProcess* script_ = nullptr;
  int32_t saved_cursor_kind_ = 0;
};

TEST_F(EffTestSceneTest, CreateWaitsUnderTheScriptWithMapCharacterAndCamera) {
  ASSERT_TRUE(dravel::Script_EFFTEST_Create(map.c_str(), home_path("hero").c_str()));
  // Create leaves the script on top; it takes Begin to move the new process there.
  EXPECT_EQ(CProcess::Top(), CProcess::Find("Script"));
  ASSERT_NE(CProcess::Find("EffTest"), nullptr);
  const dravel::ObjectRef field = dravel::FindObjectByTag(dravel::TAG_Map);
  const dravel::ObjectRef character = dravel::FindObjectByTag(dravel::TAG_Player);
  const auto camera =
      std::dynamic_pointer_cast<dravel::CCameraObj>(dravel::FindObjectByTag(dravel::TAG_Camera));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(character, nullptr);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(field->info.kind, dravel::kObjectField);
  EXPECT_EQ(character->info.kind, dravel::kObjectModel);
  EXPECT_EQ(character->info.radius, 1.0f);
  EXPECT_EQ(character->info.height, 8.0f);
  EXPECT_FLOAT_EQ(character->GetYaw(), static_cast<float>(M_PI / 2));
  EXPECT_EQ(camera->GetFollowTag(), dravel::TAG_Player);
  EXPECT_EQ(hero()->motion, "STAND");
  // Set down on the collision mesh, the camera looking at it from above.
  const D3DXVECTOR3 at = character->GetPosition();
  // The mesh has no point with a negative x or z, so a negative coordinate would mean the
  // character was not set down on it.
  EXPECT_GE(at.x, 0.0f);
  EXPECT_GE(at.z, 0.0f);
  const SFieldCamera& live = dravel::SceneFieldEnvironment().camera;
  EXPECT_FLOAT_EQ(live.x, at.x);
  // A third of the character's height of 8 above its position, so about 2.67 higher.
  EXPECT_FLOAT_EQ(live.y, at.y + 8.0f / 3.0f);
  EXPECT_FLOAT_EQ(camera->GetTarget().z, at.z);
}

TEST_F(EffTestSceneTest, MissingCharacterOrMapFailsAndTheProcessStaysUntilReleased) {
  // Each turn spoils one of the two paths and keeps the other good, and the failure is logged
  // exactly once in both.
  for (const auto& [map_name, character] : std::vector<std::pair<std::string, std::string>>{
           {map, home_path("nobody")}, {home_path("nowhere"), home_path("hero")}}) {
    test_support::log_lines_t log;
    EXPECT_FALSE(dravel::Script_EFFTEST_Create(map_name.c_str(), character.c_str()));
    EXPECT_EQ(log.count("error: is not 3d-data. 0 0"), 1u);
    // A failed Create still leaves its process behind, so Release is needed on this path too; it
    // also empties the object list for the next turn.
    EXPECT_NE(dravel::EffTestProcess(), nullptr);
    dravel::Script_EFFTEST_Release();
    EXPECT_EQ(dravel::EffTestProcess(), nullptr);
    EXPECT_EQ(CProcess::Find("EffTest"), nullptr);
    EXPECT_TRUE(dravel::ObjectList().empty());
  }
}

TEST_F(EffTestSceneTest, ScriptBodiesWithoutATestDoNothing) {
  EXPECT_FALSE(dravel::Script_EFFTEST_Begin());
  EXPECT_FALSE(dravel::Script_EFFTEST_AddObject("box", 0, 0, 0, 1, 1, 1, 0, 0, 0));
  dravel::Script_EFFTEST_SetEnable(true);
  dravel::Script_EFFTEST_Capture();
  dravel::Script_EFFTEST_Release();
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(CProcess::Top(), CProcess::Find("Script"));
}

TEST_F(EffTestSceneTest, ScriptBodiesWithATest) {
  ASSERT_TRUE(dravel::Script_EFFTEST_Create(map.c_str(), home_path("hero").c_str()));
  write_field("box", {field_test::flat("lid", -1, 1, -1, 1, 1)}, "");
  EXPECT_TRUE(dravel::Script_EFFTEST_AddObject(home_path("box").c_str(), 1, 2, 3, 1, 1, 1, 0, 0.5f, 0));
  EXPECT_FALSE(dravel::Script_EFFTEST_AddObject(home_path("nothing").c_str(), 0, 0, 0, 1, 1, 1, 0, 0, 0));
  // The map and the box make two holders; the load that failed added none.
  EXPECT_EQ(scene().field.lock()->holders.size(), 2u);
  // Switched off here so that Begin can be seen to switch updating on again below.
  dravel::Script_EFFTEST_SetEnable(false);
  EXPECT_FALSE(dravel::EffTestProcess()->IsUpdateEnabled());
  EXPECT_FALSE(dravel::EffTestProcess()->IsDrawEnabled());
  dravel::Script_EFFTEST_Capture();
  EXPECT_EQ(captures, std::vector<std::string>{"EffTest"});
  EXPECT_TRUE(dravel::Script_EFFTEST_Begin());
  EXPECT_TRUE(dravel::EffTestProcess()->IsUpdateEnabled());
  EXPECT_EQ(CProcess::Top(), dravel::EffTestProcess());
}

TEST_F(EffTestSceneTest, RightClickInPlaceEndsTheTestAndRightDragOrbits) {
  begin();
  const SFieldCamera before = dravel::SceneFieldEnvironment().camera;
  frame([](DIApplication& in) { button(in, 1, true); });
  g_cursor = {140, 120};
  frame();
  frame([](DIApplication& in) { button(in, 1, false); });
  const SFieldCamera& after = dravel::SceneFieldEnvironment().camera;
  // Yaw turns a quarter of a degree per pixel and pitch an eighth: 40 pixels across give 10
  // degrees, 20 pixels down give 2.5.
  EXPECT_NEAR(after.yaw - before.yaw, 40 * 0.25 * M_PI / 180, 1e-5);
  EXPECT_NEAR(after.pitch - before.pitch, 20 * 0.125 * M_PI / 180, 1e-5);
  // The button came up far from where it went down, so this was a drag and the script gets no
  // result.
  EXPECT_TRUE(vars.empty());
  EXPECT_EQ(CProcess::Top(), dravel::EffTestProcess());

  frame([](DIApplication& in) { button(in, 1, true); });
  g_cursor.x += 2;  // still within two pixels
  frame([](DIApplication& in) { button(in, 1, false); });
  EXPECT_EQ(CProcess::Top(), CProcess::Find("Script"));
  EXPECT_EQ(vars, (std::vector<std::pair<std::string, int32_t>>{{"Result", 1}}));
  EXPECT_TRUE(scene().wait_for_release);
}

TEST_F(EffTestSceneTest, WheelNotchAwayZoomsInByFiveOverATwentiethOfASecond) {
  begin();
  const float before = dravel::SceneFieldEnvironment().camera.distance;
  // One notch is 120. A twentieth of a second is three steps of 1/60, so the distance is still
  // short of the full 5 after the second frame, reaches it in the third and stays there in the
  // fourth.
  frame([](DIApplication& in) { in.mouse.wheel = 120; });
  frame();
  EXPECT_LT(dravel::SceneFieldEnvironment().camera.distance, before);
  EXPECT_GT(dravel::SceneFieldEnvironment().camera.distance, before - 5.0f);
  frame();
  EXPECT_NEAR(dravel::SceneFieldEnvironment().camera.distance, before - 5.0f, 1e-4f);
  frame();
  EXPECT_NEAR(dravel::SceneFieldEnvironment().camera.distance, before - 5.0f, 1e-4f);
}

TEST_F(EffTestSceneTest, SpecialMotionOnceLocksMovementAndLoopedUntilMoving) {
  dravel::CEffTest& test = begin();
  const auto walk_up = [](DIApplication& in) { key(in, DIK_UP, true); };
  // Shift+3 with Z up: "CAST0_%d" once, the character held for its length.
  frame([](DIApplication& in) {
    key(in, DIK_LSHIFT, true);
    key(in, DIK_3, true);
  });
  EXPECT_EQ(hero()->requested_motion, "CAST0_%d");
  // The lock starts at the motion's length of 0.5 seconds and the same frame already takes one
  // step off, leaving 29 steps.
  EXPECT_NEAR(test.motion_lock, 0.5 - kStep, 1e-9);
  frame([](DIApplication& in) {
    key(in, DIK_LSHIFT, false);
    key(in, DIK_3, false);
  });
  const D3DXVECTOR3 held = hero()->GetPosition();
  // After the release frame 28 steps are left, so these ten end with 18 still to go and the arrow
  // has no effect.
  for (int i = 0; i < 10; ++i) frame(walk_up);
  EXPECT_EQ(hero()->GetPosition(), held);
  // The remaining 18 steps run out within these 30 frames, and the rest are spent running.
  for (int i = 0; i < 30; ++i) frame(walk_up);
  EXPECT_NE(hero()->GetPosition(), held);
  EXPECT_EQ(hero()->requested_motion, "RUN");

  // With Z held it loops, without a lock, until the character moves.
  frame([](DIApplication& in) {
    // The arrow is still down from the loop above; left so, it would end the looped motion at
    // once.
    key(in, DIK_UP, false);
    key(in, DIK_LSHIFT, true);
    key(in, DIK_Z, true);
    key(in, DIK_3, true);
  });
  EXPECT_EQ(test.motion_lock, 0.0);
  // Z stays down while Shift and 3 come up, and the motion goes on.
  frame([](DIApplication& in) {
    key(in, DIK_LSHIFT, false);
    key(in, DIK_3, false);
  });
  EXPECT_EQ(hero()->requested_motion, "CAST0_%d");
  EXPECT_EQ(test.special_motion, 3);
  frame(walk_up);
  EXPECT_EQ(test.special_motion, 0);
  EXPECT_EQ(hero()->requested_motion, "RUN");
}

TEST_F(EffTestSceneTest, CWalksThroughWallsAndTheNextMoveFirstPutsTheWalkerBack) {
  begin();
  const auto run_right = [](bool c) {
    return [c](DIApplication& in) {
      key(in, DIK_RIGHT, true);
      key(in, DIK_C, c);
    };
  };
  // Half a second of running with C held, enough to pass the mesh's edge at x = 4 by more than 2.
  for (int i = 0; i < 30; ++i) frame(run_right(true));
  EXPECT_GT(hero()->GetPosition().x, 6.0f);  // beyond the square
  EXPECT_TRUE(scene().resnap);
  // The first move without C uses up the resnap flag: it brings the walker back to the mesh before
  // moving it.
  frame(run_right(false));
  EXPECT_FALSE(scene().resnap);
  // Put back at the nearest place on the mesh, not where it left it.
  EXPECT_LE(hero()->GetPosition().x, 4.0f);
  EXPECT_GT(hero()->GetPosition().x, 3.0f);
  for (int i = 0; i < 10; ++i) frame(run_right(false));
  EXPECT_LE(hero()->GetPosition().x, 4.0f);  // held at the wall
}

TEST_F(EffTestSceneTest, AfterLosingTheTopInputWaitsUntilEverythingIsReleased) {
  dravel::CEffTest& test = begin();
  // The arrow goes down together with Escape, so that letting go of Escape alone cannot end the
  // wait.
  frame([](DIApplication& in) {
    key(in, DIK_ESCAPE, true);
    key(in, DIK_RIGHT, true);
  });
  EXPECT_EQ(CProcess::Top(), CProcess::Find("Script"));
  ASSERT_TRUE(test.wait_for_release);
  // Being on top again does not end the wait; only released input does.
  EXPECT_TRUE(dravel::Script_EFFTEST_Begin());
  const D3DXVECTOR3 at = hero()->GetPosition();
  for (int i = 0; i < 5; ++i) frame([](DIApplication& in) { key(in, DIK_ESCAPE, false); });
  EXPECT_EQ(hero()->GetPosition(), at);  // the arrow is still held
  EXPECT_TRUE(test.wait_for_release);
  // The frame in which everything is up ends the wait, and the next press moves the character.
  frame([](DIApplication& in) { key(in, DIK_RIGHT, false); });
  EXPECT_FALSE(test.wait_for_release);
  frame([](DIApplication& in) { key(in, DIK_RIGHT, true); });
  EXPECT_NE(hero()->GetPosition(), at);
}

}  // namespace
