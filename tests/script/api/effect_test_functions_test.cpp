// The effect-test rows: their argument orders and results without a test
// scene, the arity rule, and the scene's hooks reaching the scenario engine.
#include "script/api/effect_test_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "field/efftest/eff_test_script.h"
#include "script/host/script_vars.h"
#include "support/script_runner.h"

namespace effect_test_functions_test {

// Runs the effect-test rows without a test scene and checks their plain answers, their argument
// errors and the hook that carries a result back to a script variable. Chunks go through a script
// runner opened for each case, while the hooks are process-wide and are cleared after each case.
class EffectTestFunctions : public ::testing::Test {
 protected:
  void TearDown() override { dravel::EffTestHooks() = {}; }
  test_support::script_runner_t script;
};

TEST_F(EffectTestFunctions, WithoutATestSceneTheRowsAnswerFalseOrNothing) {
  struct case_t {
    const char* code;
    const char* result;
  };
  // The last two entries read global constants and call no row.
  const case_t cases[] = {
      {"return EFFTEST_Begin()", "false"},
      {"return _EFFTEST_AddObject('box', 0, 0, 0, 1, 1, 1, 0, 0, 0)", "false"},
      {"return EFFTEST_SetEnable(true)", "nil"},
      {"return EFFTEST_Capture()", "nil"},
      {"return EFFTEST_Release()", "nil"},
      {"return type(QuietNaN)", "number"},
      {"return TAG_Camera", "-20"},
  };
  for (const case_t& c : cases) EXPECT_EQ(script.run(c.code), c.result) << c.code;
}

TEST_F(EffectTestFunctions, WrongTypesAndOneArgumentTooManyRaiseTheRowsError) {
  const char* calls[] = {
      "EFFTEST_SetEnable(1)",
      "EFFTEST_SetEnable(true, 1)",
      "EFFTEST_Release(1)",
      "EFFTEST_Create({}, 'hero')",
      "EFFTEST_Create('map', 'hero', 1)",
      "_EFFTEST_AddObject('box', 0, 0, 0, 1, 1, 1, 0, 0, 'x')",
      "_EFFTEST_AddObject('box', 0, 0, 0, 1, 1, 1, 0, 0, 0, 0)",
      "EFFTEST_Capture(1)",
      "EFFTEST_Begin(1)",
  };
  for (const char* call : calls) {
    // The text before the bracket is the row's name, which the error has to contain.
    const std::string name(call, std::string(call).find('('));
    EXPECT_NE(script.run(call).find("error in function '" + name + "'"), std::string::npos) << call;
  }
}

TEST_F(EffectTestFunctions, TheScenesResultReachesTheScriptVariable) {
  plovik::script_api::FillEffectTestHooks();
  ASSERT_TRUE(dravel::EffTestHooks().set_script_var);
  ASSERT_TRUE(dravel::EffTestHooks().capture_layer);
  // Set to 0 first, so a 99 left from elsewhere cannot pass for the hook's work.
  SetScriptVar("Result", 0);
  dravel::EffTestHooks().set_script_var("Result", 99);
  EXPECT_EQ(GetScriptVar("Result"), 99);
}

}  // namespace
