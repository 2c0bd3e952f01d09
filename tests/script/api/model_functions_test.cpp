// The script rows of the portrait-model commands: argument orders as the
// scripts call them, the memo's text result and the arity rule.
#include "script/api/model_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "script/api/script_bindings.h"
#include "script/l2d/live2d_manager.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"

namespace model_functions_test {

// Runs short Lua chunks against the portrait-model rows and checks what they leave in the request
// list, the scene command state and the Live2D manager. A new Lua state serves each test, and
// run() folds a chunk's outcome into one text to compare. The request list and the command state
// live outside Lua, so they are reset both before and after a test.
class ModelFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    plovik::script_api::AddLaterScriptFunctions(plovik::script_api::ModelCommandFunctions());
    lua = luaL_newstate();
    luaL_openlibs(lua);
    OpenScriptBindings(lua);
    BehaviourRequests().clear();
    SceneCommands() = scene_command_state_t{};
  }
  void TearDown() override {
    lua_close(lua);
    BehaviourRequests().clear();
    SceneCommands() = scene_command_state_t{};
  }
  // Asks lua_pcall for exactly one result, so a chunk that returns nothing gives "nil:", while
  // "return 0" gives "number:0".
  std::string run(const std::string& code) {
    if (luaL_loadstring(lua, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua, -1);
    if (lua_pcall(lua, 0, 1, 0) != 0) {
      std::string message = lua_tostring(lua, -1);
      lua_settop(lua, 0);
      return "error: " + message;
    }
    lua_getglobal(lua, "type");
    lua_pushvalue(lua, -2);
    lua_call(lua, 1, 1);
    std::string text = std::string(lua_tostring(lua, -1)) + ":";
    lua_pop(lua, 1);
    // lua_tostring gives null for nil and booleans, so for those only the type and the colon
    // remain.
    if (const char* value = lua_tostring(lua, -1)) text += value;
    lua_settop(lua, 0);
    return text;
  }
  lua_State* lua = nullptr;
};

TEST_F(ModelFunctions, ArgumentsReachTheCommandsInTheScriptsOrder) {
  EXPECT_EQ(run("_l2d_eyes(false, 'girl') return 0"), "number:0");
  EXPECT_EQ(run("_l2d_touch('head', 'nod', 'v1/v2', 'girl') return 0"), "number:0");
  EXPECT_EQ(run("_l2d_free(2.5, 'idle', 'v3', 'girl') return 0"), "number:0");
  // A fatal assertion, because the iterator below is dereferenced three times and would run past
  // the end of a shorter list.
  ASSERT_EQ(BehaviourRequests().size(), 3u);
  auto it = BehaviourRequests().begin();
  EXPECT_EQ(it->kind, kBehaviourLook);
  EXPECT_EQ(it->object, "girl");
  ++it;
  EXPECT_EQ(it->area, "head");
  EXPECT_EQ(it->motion, "nod");
  EXPECT_EQ(it->voices, "v1/v2");
  ++it;
  EXPECT_EQ(it->interval, 2.5);
  EXPECT_EQ(it->motion, "idle");
  EXPECT_EQ(it->voices, "v3");

  // Nothing of that name: an empty text, not nil.
  EXPECT_EQ(run("return _l2d_motion_memo('idle', 'nobody')"), "string:");
  EXPECT_EQ(run("_l2d_motion('idle', 'nobody', 2) _l2d_express('smile', 'nobody') return 0"), "number:0");
  EXPECT_EQ(run("_l2d_layer('none', 'girl', -1) return 0"), "number:0");
  EXPECT_EQ(SceneCommands().current_object, "girl");

  // The manager is a local, so the global pointer has to be cleared again before this scope ends.
  Live2DManager manager;
  g_Live2DManager = &manager;
  EXPECT_EQ(run("_l2d_speed(1.5) return 0"), "number:0");
  EXPECT_EQ(manager.speed, 1.5);
  g_Live2DManager = nullptr;
}

// Each call leaves out its last argument. Only the start of the error text is searched for.
TEST_F(ModelFunctions, EveryArgumentIsRequired) {
  EXPECT_NE(run("_l2d_motion('idle', 'girl')").find("error in function '_l2d_motion'"), std::string::npos);
  EXPECT_NE(run("_l2d_free(1, 'idle')").find("error in function '_l2d_free'"), std::string::npos);
  EXPECT_NE(run("_l2d_stand('s_a', 2, 0.3)").find("error in function '_l2d_stand'"), std::string::npos);
}

}  // namespace
