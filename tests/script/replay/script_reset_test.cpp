// The script system's reset: what it empties, what it restores, whether it
// resets the game state, and "initialized" last with the flag; and the voice
// switches read from and set into the one "voice" store.
#include "script/replay/script_reset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../script_fixture.h"
#include "app/settings/voice_page.h"
#include "data/script_variables.h"
#include "platform/base/registry.h"
#include "plib/registry.h"
#include "script/sound/voice_groups.h"
#include "support/scoped_home.h"

namespace script_reset_test {

// What "initialized" saw when the script called back: its flag, and the
// variables "Kept" and "Gone" at that moment.
std::vector<std::string> seen;
std::vector<std::string> order;

int probe(lua_State* lua) {
  const bool flag = lua_toboolean(lua, 1) != 0;
  seen.push_back(std::string(flag ? "true" : "false") + " Kept=" + std::to_string(GetScriptVar("Kept")) +
                 " Gone=" + (Script_HasVar("Gone") ? "yes" : "no"));
  order.emplace_back("initialized");
  return 0;
}

void restore_memory_vars() {
  order.emplace_back("restore");
  EXPECT_FALSE(Script_HasVar("Gone")) << "restored after the table was emptied";
  SetScriptVar("Kept", 7);
}

class ScriptResetTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    seen.clear();
    order.clear();
    AddScriptHostFunction("_probe", probe);
    write_script("_global",
                 "function reload() end\nfunction init() end\n"
                 "function initialized(flag) _probe(flag) end\n");
    RestoreMemoryVarsHook = restore_memory_vars;
    plovik::data::set_ivalue(3, 99);
  }
  void TearDown() override {
    RestoreMemoryVarsHook = nullptr;
    plovik::data::set_ivalue(3, 0);
    LocalScriptVars().clear();
    ScriptHostFixture::TearDown();
  }
};

TEST_F(ScriptResetTest, InitVarWithFalseKeepsTheGameState) {
  SetScriptVar("Gone", 1);
  ResetScriptSystem(0, 0);
  EXPECT_EQ(seen, std::vector<std::string>{"false Kept=7 Gone=no"});
  EXPECT_EQ(order, (std::vector<std::string>{"restore", "initialized"}));
  EXPECT_EQ(plovik::data::get_ivalue(3), 99);
}

TEST_F(ScriptResetTest, LoadingGameDataResetsTheGameStateUnlessKept) {
  SetScriptVar("Gone", 1);
  ResetScriptSystem(1, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"true Kept=7 Gone=no"});
  EXPECT_EQ(plovik::data::get_ivalue(3), 99) << "a game reset keeps the game data";

  ResetScriptSystem(1, 0);
  EXPECT_EQ(seen.back(), "true Kept=7 Gone=no");
  EXPECT_EQ(plovik::data::get_ivalue(3), 0);
  EXPECT_EQ(script_processes(), 0u);
}

class VoiceSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registry_reset();
    ResetVoiceGroups();
  }
  void TearDown() override {
    ResetVoiceGroups();
    platform::registry_reset();
  }
  static uint32_t word(int row) { return CharacterVoiceSwitch[row]; }

  // The settings file lives in a HOME of this test's own.
  scoped_home_t home_;
};

TEST_F(VoiceSwitchTest, TheGroupSwitchesOverrideTheStoredBit) {
  WriteRegistryDword(0, "voice", "female");
  WriteRegistryDword(50 | kVoiceGroupOff, "voice", "MENS");  // a stale group bit
  WriteRegistryDword(40, "voice", "SHIONE");
  LoadVoiceSwitches();
  EXPECT_EQ(word(0), 50u) << "male voices are on";
  EXPECT_EQ(word(1), 40u | kVoiceGroupOff);
  EXPECT_EQ(word(2), 100u | kVoiceGroupOff) << "no stored value: the default";
  EXPECT_EQ(word(3), 100u | kVoiceGroupOff);
  // The voice player reads the same word.
  EXPECT_EQ(VoiceGroupSettings(0).needsDefault, 0);
  EXPECT_EQ(VoiceGroupSettings(0).volume, 50);
  EXPECT_EQ(VoiceGroupSettings(2).needsDefault, 1);
  EXPECT_EQ(GetVoiceVolume("SH_001", false), 0);
  EXPECT_EQ(GetVoiceVolume("ZM_001", false), 50);
}

TEST_F(VoiceSwitchTest, SettingASwitchClampsTheVolumeAndKeepsOtherBits) {
  CharacterVoiceSwitch[1] = 1u << 20;
  struct case_t {
    int32_t volume;
    bool on;
    uint32_t expected;
  };
  for (const case_t& c :
       {case_t{150, true, 100u}, case_t{-5, true, 0u}, case_t{60, false, 60u | kVoiceRowOff}}) {
    SetVoiceSwitch(1305, c.volume, c.on);
    EXPECT_EQ(word(1), c.expected | 1u << 20) << c.volume;
  }
  WriteRegistryDword(0, "voice", "female");
  SetVoiceSwitch(1305, 70, true);
  EXPECT_EQ(word(1), 70u | kVoiceGroupOff | 1u << 20);
  SetVoiceSwitch(9999, 10, true);  // no such row
  EXPECT_EQ(word(0), 100u);
}

}  // namespace
