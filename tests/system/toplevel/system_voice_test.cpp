// The system voice through a script host of the test's own (a Lua state and
// an error handler that records its calls), with the fallback sound played on
// the loopback device.
#include "system/toplevel/system_voice.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/process/script_host.h"
#include "framework/sound/sound_test_util.h"
#include "framework/sound/volume.h"

namespace system_voice_test {

using namespace sound_test;

constexpr const char* kScript = R"(
system_voice = {
  pre_save = function() played = "pre_save" return true end,
  post_load = function() return false, true end,
  pre_load = function() end,
  pre_quit = function() return false end,
  post_save = function() error("no voice") end,
  post_quit = "not a function",
}
)";

class SystemVoice : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    saved_ = {SoundEffectLevel, VoiceLevel};
    SoundEffectLevel = 8000;
    mount({{"sound\\se002.wav", wav(1, 44100, 16, pcm16(constant(4410, 1, 10000)))}});
    lua_ = luaL_newstate();
    luaL_openlibs(lua_);
    ASSERT_EQ(luaL_dostring(lua_, kScript), 0);
    handler_calls() = 0;
    auto& host = plovik::core::script_host();
    host.state = [this] { return lua_; };
    host.error_handler = [] { return &recording_handler; };
  }
  void TearDown() override {
    plovik::core::reset_script_host();
    lua_close(lua_);
    SetSeVolumeParams(saved_);
    SoundTest::TearDown();
  }

  static int& handler_calls() {
    static int calls = 0;
    return calls;
  }
  static int recording_handler(lua_State*) {
    ++handler_calls();
    return 1;  // the error message as it came
  }

  lua_State* lua_ = nullptr;
  se_volume_params_t saved_{};
};

TEST_F(SystemVoice, TheScriptTakesTheEventOnlyWhenItsLastResultIsTrue) {
  struct case_t {
    const char* event;
    bool handled;
  };
  const case_t cases[] = {
      {"pre_save", true},  {"post_load", true},  {"pre_load", false},
      {"pre_quit", false}, {"post_quit", false}, {"no_such_event", false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.event);
    ds()->ReleaseAllBuffers();
    lua_pushinteger(lua_, 7);  // something of the caller's on the stack
    EXPECT_EQ(PlaySystemVoice(c.event, "se002"), c.handled);
    EXPECT_EQ(lua_gettop(lua_), 1) << "the stack is as it was";
    EXPECT_EQ(lua_tointeger(lua_, 1), 7);
    lua_settop(lua_, 0);
    // A script that does not take the event leaves it to the fallback.
    EXPECT_EQ(ds()->BufferCount(), c.handled ? 0u : 1u);
  }
  lua_getglobal(lua_, "played");
  EXPECT_STREQ(lua_tostring(lua_, -1), "pre_save");
  EXPECT_EQ(handler_calls(), 0);
}

TEST_F(SystemVoice, AFailingScriptIsReportedAndTheFallbackPlays) {
  EXPECT_FALSE(PlaySystemVoice("post_save", "se002"));
  EXPECT_EQ(handler_calls(), 1) << "the host's handler saw the error";
  EXPECT_EQ(log_.count("system_voice.post_save"), 1u);
  EXPECT_EQ(log_.count("no voice"), 1u);
  ASSERT_EQ(ds()->BufferCount(), 1u);
  ds()->ForEachBuffer([](DSSound* sound) { EXPECT_EQ(sound->GetVolume(), 8000 - 10000); });
}

TEST_F(SystemVoice, TheFallbackNeedsANameAFileAndASoundSystem) {
  EXPECT_FALSE(PlaySystemVoice("pre_load", nullptr));
  EXPECT_FALSE(PlaySystemVoice("pre_load", "se999"));
  EXPECT_EQ(ds()->BufferCount(), 0u);
  // Without a script host the script step is skipped.
  plovik::core::reset_script_host();
  EXPECT_FALSE(PlaySystemVoice("pre_save", "se002"));
  EXPECT_EQ(ds()->BufferCount(), 1u);
}

TEST_F(SystemVoice, WithoutTheTableEveryEventFallsBack) {
  ASSERT_EQ(luaL_dostring(lua_, "system_voice = nil"), 0);
  EXPECT_FALSE(PlaySystemVoice("pre_save", "se002"));
  EXPECT_EQ(ds()->BufferCount(), 1u);
}

}  // namespace
