// The system-flag and game-file rows seen from a script: results pushed,
// arguments handed on in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "script/host/system_flags.h"
#include "script/replay/save_point.h"
#include "script/scenario_state.h"
#include "support/script_runner.h"

namespace system_flag_functions_test {

// At namespace scope the hook can reach this without capturing anything. It outlives a test, so
// its user clears it first.
std::vector<uint32_t> posted;

TEST(SystemFlagRows, FlagRowsReachTheTable) {
  SystemFlagTable() = system_flag_table_t{};
  test_support::script_runner_t lua;
  // The setter returns the flag's previous value: false on the first call, true on the second.
  EXPECT_EQ(lua.run("return _SetSystemFlag(12, true)"), "false");
  EXPECT_EQ(lua.run("return _SetSystemFlag(12, true)"), "true");
  EXPECT_EQ(lua.run("return _GetSystemFlag(12)"), "true");
  EXPECT_EQ(lua.run("_ResetSystemFlag(12) return _GetSystemFlag(12)"), "false");
  // A negative index reads as false instead of raising a script error.
  EXPECT_EQ(lua.run("return _GetSystemFlag(-3)"), "false");
  SystemFlagTable() = system_flag_table_t{};
}

TEST(SystemFlagRows, GameFileRowsPostTheirSlotCommands) {
  posted.clear();
  SavePointHooks().post_command = [](uint32_t wparam) { posted.push_back(wparam); };
  test_support::script_runner_t lua;
  lua.run("_SaveGameFile(7, 1) _LoadGameFile(9, -1)");
  // The hooks are put back before the comparison, so a failed check cannot leave the recording
  // hook installed.
  SavePointHooks() = save_point_hooks_t{};
  // The upper half is 0x7F00 for a second argument of 1 and 0x7F01 for -1.
  const std::vector<uint32_t> want = {(0x7F00u << 16) | 40407, (0x7F01u << 16) | 40209};
  EXPECT_EQ(posted, want);
}

}  // namespace
