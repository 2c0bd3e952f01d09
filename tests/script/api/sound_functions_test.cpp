// The script rows of the sound, music and voice commands: argument orders
// and types as the scripts call them.
#include "script/api/sound_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/registry.h"
#include "script/api/script_bindings.h"
#include "script/host/script_vars.h"
#include "script/sound/back_voice.h"
#include "script/sound/voice_groups.h"
#include "support/scoped_home.h"

namespace sound_functions_test {

// Runs sound commands as scripts would, with a clean registry, voice groups and variables around
// each test. The sound functions are handed to AddLaterScriptFunctions before OpenScriptBindings
// runs, so keep that order when changing SetUp.
class SoundFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    ResetVoiceGroups();
    plovik::script_api::AddLaterScriptFunctions(plovik::script_api::SoundCommandFunctions());
    lua = luaL_newstate();
    luaL_openlibs(lua);
    OpenScriptBindings(lua);
    LocalScriptVars().clear();
  }
  void TearDown() override {
    lua_close(lua);
    ClearBackVoices();
    ResetVoiceGroups();
    LocalScriptVars().clear();
    platform::registry_reset();
  }
  std::string run(const std::string& code) {
    if (luaL_loadstring(lua, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua, -1);
    if (lua_pcall(lua, 0, 1, 0) != 0) {
      std::string message = lua_tostring(lua, -1);
      lua_settop(lua, 0);
      const size_t at = message.find("]:1: ");
      // Without the position marker the message is returned whole, so an error raised elsewhere
      // still shows up in a failed comparison.
      return "error: " + (at != std::string::npos ? message.substr(at + 5) : message);
    }
    lua_getglobal(lua, "tostring");
    lua_insert(lua, -2);
    lua_call(lua, 1, 1);
    std::string text = lua_tostring(lua, -1);
    lua_settop(lua, 0);
    return text;
  }
  scoped_home_t home_;
  lua_State* lua = nullptr;
};

TEST_F(SoundFunctions, ArgumentsReachTheCommands) {
  // The first argument is checked through the script variable MusicNo, which the command sets as a
  // side effect.
  EXPECT_EQ(run("_playmusic(3, 1, 50) return GetVar('MusicNo')"), "3");
  EXPECT_EQ(run("return _getvoicevolume('_x')"), "100");
  // The two names differ in their prefix alone, and that is enough to change the answer.
  EXPECT_EQ(run("return _is_onceplayvoice('HO_001')"), "false");
  EXPECT_EQ(run("return _is_onceplayvoice('SH_001')"), "true");
  EXPECT_EQ(run("return _getvoicetime(nil)"), "0");
  EXPECT_EQ(run("return _getvoicetime('*')"), "0");
  // Two unused flags come before the ten names; empty and nil names are left out.
  EXPECT_EQ(run("_backvoice(3, false, false, 'ZM_a', '', nil, 'ZM_b', nil, nil, nil, nil, nil, nil)"), "nil");
  // This stops the test if channel 3 is absent, so the lookups below do not follow a missing
  // entry.
  ASSERT_EQ(BackVoiceChannels().count(3), 1u);
  EXPECT_EQ(BackVoiceChannels()[3]->lines, (std::vector<std::string>{"ZM_a", "ZM_b"}));
  EXPECT_EQ(run("_stopbackvoice(3)"), "nil");
  // Stopping empties the channel's lines but leaves the channel itself in place.
  EXPECT_TRUE(BackVoiceChannels()[3]->lines.empty());
}

TEST_F(SoundFunctions, EveryArgumentIsRequired) {
  EXPECT_EQ(
      run("_stopbackvoice()"),
      "error: error in function '_stopbackvoice'.\n     argument #1 is '[no object]'; 'number' expected.\n");
  // Four of the thirteen arguments are given. The search looks for the function's name, so the
  // check does not depend on which argument is reported.
  EXPECT_NE(run("_backvoice(3, false, false, 'ZM_a')").find("error in function '_backvoice'"),
            std::string::npos);
  EXPECT_NE(run("_playsound('rain', 'amb', 60)").find("error in function '_playsound'"), std::string::npos);
}

}  // namespace
