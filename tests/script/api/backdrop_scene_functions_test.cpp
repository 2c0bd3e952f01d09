// The backdrop scene's rows through Lua: argument orders and conversions,
// the two optional arguments, the arity rule, and the scene they make and
// release.
#include "script/api/backdrop_scene_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/backdrop/scene_mgr.h"
#include "effect/backdrop/scene_settings.h"
#include "script/api/script_api_wiring.h"
#include "script/replay/game_reset.h"
#include "support/script_runner.h"

namespace backdrop_scene_functions_test {

// Runs short Lua chunks through the backdrop scene rows and compares the process-wide settings,
// camera, field of view and scene pointer with what each call should leave there. The rows are
// added to the registration before the runner opens its Lua state, and chunks then change the
// globals that the expectations read. Since that state outlives a single case, it is put back to
// defaults before and after each one, and a running scene is released first.
class BackdropSceneRows : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    // A scene left running would make the next case's null checks on scene_mgr fail.
    CSceneMgr::Release();
    reset();
  }
  static void reset() {
    GetSceneSettings() = SceneSettings{};
    GetSceneCamera() = SceneCamera{};
    SceneFieldOfView() = 0;
  }
  // The rows join the registration before the state is opened.
  static bool add_rows() {
    plovik::script_api::AddLaterScriptFunctions(plovik::script_api::BackdropSceneFunctions());
    return true;
  }
  // Members are initialised in declaration order, so this must stay above script: the rows have to
  // be added before the runner's constructor opens the state.
  bool added_ = add_rows();
  test_support::script_runner_t script;
};

TEST_F(BackdropSceneRows, SetInfoAreaCameraAndFovReachTheSettingsInTheirOrder) {
  EXPECT_EQ(script.run("return _SceneSetInfo(2.9, '1.5', 0.25, 3, 'rain_00')"), "nil");
  const SceneSettings& s = GetSceneSettings();
  EXPECT_EQ(s.kind, 2) << "the kind is truncated";
  EXPECT_EQ(s.speed, 1.5f) << "a numeric string is a number";
  EXPECT_EQ(s.size, 0.25f);
  EXPECT_EQ(s.rate, 3.0);
  EXPECT_EQ(s.texture_name, "rain_00");
  script.run("_SceneSetInfo(1, 1, 1, 1, nil)");
  EXPECT_EQ(s.texture_name, "firefly") << "nil is no name";

  script.run("_SceneSetArea(12, 4, -8)");
  // The first argument sets both half extents; the second is the top and the third the bottom.
  EXPECT_EQ(s.half_extent_x, 12.0f);
  EXPECT_EQ(s.half_extent_z, 12.0f);
  EXPECT_EQ(s.top, 4.0f);
  EXPECT_EQ(s.bottom, -8.0f);

  // The duration comes first, then yaw, pitch and roll in degrees: 90 becomes 1.5707964 radians.
  script.run("_SceneSetCamera(0, 90, -45, 180)");
  const SceneCamera& c = GetSceneCamera();
  EXPECT_FLOAT_EQ(c.to.yaw, 1.5707964f);
  EXPECT_FLOAT_EQ(c.to.pitch, -0.7853982f);
  EXPECT_FLOAT_EQ(c.to.roll, 3.1415927f);
  EXPECT_FLOAT_EQ(c.from.yaw, 1.5707964f) << "no duration: a jump";
  script.run("_SceneSetCamera(2.5, 0, 0, 0)");
  EXPECT_EQ(c.duration, 2.5);
  // With a duration the move starts from the 90 degrees the jump left, while the target yaw
  // becomes 0.
  EXPECT_FLOAT_EQ(c.from.yaw, 1.5707964f);
  EXPECT_EQ(c.to.yaw, 0.0f);

  script.run("_SceneSetFov(90)");
  EXPECT_FLOAT_EQ(SceneFieldOfView(), 1.5707964f);
  script.run("_SceneSetFov()");
  EXPECT_EQ(SceneFieldOfView(), 0.0f) << "left out: 0, the default view";
}

TEST_F(BackdropSceneRows, AGameResetEndsARunningScene) {
  register_script_api();
  script.run("_SceneSetInfo(3, 1, 1, 1, 'rain_00') _SceneExec()");
  ASSERT_NE(scene_mgr, nullptr);
  // The hook must be set before the next line can call it.
  ASSERT_TRUE(GameResetHooks().clear_effects);
  GameResetHooks().clear_effects();
  EXPECT_EQ(scene_mgr, nullptr) << "the scene outlived the game that made it";
}

TEST_F(BackdropSceneRows, ExecMakesTheSceneWithOrWithoutPrewarmAndReleaseEndsIt) {
  EXPECT_EQ(script.run("return _SceneExec()"), "nil");
  ASSERT_NE(scene_mgr, nullptr);
  EXPECT_TRUE(scene_mgr->particles.empty());
  script.run("_SceneRelease()");
  EXPECT_EQ(scene_mgr, nullptr);

  // Kind 3 at a rate of one particle per prewarm update.
  script.run("_SceneSetInfo(3, 0.001, 1, 0.05, '') _SceneExec(true)");
  ASSERT_NE(scene_mgr, nullptr);
  EXPECT_EQ(scene_mgr->particles.size(), 10u) << "ten prewarm updates";
  script.run("_SceneExec(nil)");
  EXPECT_EQ(scene_mgr->particles.size(), 10u) << "nil is false: restarted without prewarm, particles kept";
  script.run("_SceneRelease()");
  EXPECT_EQ(scene_mgr, nullptr);
  EXPECT_EQ(script.run("_SceneRelease() return 1"), "1") << "no scene: nothing to do";
}

TEST_F(BackdropSceneRows, WrongTypesAndOneArgumentTooManyRaiseTheRowsError) {
  // The texture name may be nil, as shown above, yet leaving it out is an error, so the row tells
  // a missing argument from nil.
  const char* calls[] = {
      "_SceneRelease(1)",
      "_SceneExec(1)",
      "_SceneExec(true, 1)",
      "_SceneSetInfo(1, 1, 1, 1)",
      "_SceneSetInfo(1, 1, 1, 1, {})",
      "_SceneSetInfo('x', 1, 1, 1, '')",
      "_SceneSetArea(1, 2)",
      "_SceneSetArea(1, 2, nil)",
      "_SceneSetCamera(1, 2, 3)",
      "_SceneSetCamera(1, 2, 3, 4, 5)",
      "_SceneSetFov('wide')",
      "_SceneSetFov(60, 1)",
  };
  for (const char* call : calls) {
    // Cuts the call at its bracket, so "_SceneExec(true, 1)" gives "_SceneExec".
    const std::string name(call, std::string(call).find('('));
    EXPECT_NE(script.run(call).find("error in function '" + name + "'"), std::string::npos) << call;
  }
  // The rejected _SceneExec calls must raise before they make a scene.
  EXPECT_EQ(scene_mgr, nullptr);
}

}  // namespace backdrop_scene_functions_test
