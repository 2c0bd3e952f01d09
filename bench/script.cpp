// The script API's call cost: a Lua loop calling GetVar beside the same loop
// calling a bare C function that reads one string and pushes a number; and
// one RunScript step of a file whose label yields every frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "paired.h"
#include "plib/log.h"
#include "script/api/script_bindings.h"
#include "script/host/script_system.h"
#include "script/host/script_vars.h"

namespace {

constexpr int kLoopCalls = 1000000;

int bare_function(lua_State* lua) {
  const char* name = lua_tostring(lua, 1);
  lua_pushnumber(lua, name ? name[0] : 0);
  return 1;
}

// Runs `loop(n)` of the state once; -1: timed by the caller.
double run_loop(lua_State* lua) {
  lua_getglobal(lua, "loop");
  lua_pushinteger(lua, kLoopCalls);
  if (lua_pcall(lua, 1, 0, 0) != 0) return bench::failed();
  return -1;
}

lua_State* loop_state(const char* function) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  OpenScriptBindings(lua);
  lua_pushcfunction(lua, bare_function);
  lua_setglobal(lua, "Bare");
  const std::string code = std::string("function loop(n) local s = 0 for i = 1, n do s = s + ") + function +
                           "('Flag') end return s end";
  luaL_dostring(lua, code.c_str());
  return lua;
}

void BM_GetVarBesideBareFunction(benchmark::State& state) {
  SetScriptVar("Flag", 3);
  lua_State* ours = loop_state("GetVar");
  lua_State* peer = loop_state("Bare");
  bench::compare_alternately(
      state, [&] { return run_loop(ours); }, [&] { return run_loop(peer); });
  state.counters["calls_per_round"] = kLoopCalls;
  lua_close(ours);
  lua_close(peer);
}
BENCHMARK(BM_GetVarBesideBareFunction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

const resource_folder_row_t kBenchScripts[] = {
    {7, FOLDER_BASE_TEMP, "ostrawen_bench_scripts\\%s", ".scb", -1},
    {-1, 0, nullptr, nullptr, -1},
};

void write(const std::filesystem::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The sample's own pattern: the loop function resumes the label's coroutine,
// which yields straight back.
void BM_RunScriptOfAYieldingLoop(benchmark::State& state) {
  LogEnabled = 0;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ostrawen_bench_scripts";
  std::filesystem::create_directories(folder);
  write(folder / "_global.scb", "");
  write(folder / "wait.scb", R"(
local co
function _wait_jump_(label) co = coroutine.create(function() while true do coroutine.yield() end end) end
function _wait_loop_(label)
  local ok, code, file, target = coroutine_resume(co)
  if not ok then error(code, 0) end
  return code, file, target
end
function _wait_exist_(label) return label == "top" end
)");
  SetScriptFolderTable(kBenchScripts);
  StartScriptSystem();
  g_ScriptHost->hook = nullptr;  // no process stack here
  ExecScriptLabel(ResolveScriptPath("wait"), "top");
  for (auto _ : state) {
    if (!RunScript()) {
      state.SkipWithError("RunScript failed");
      break;
    }
  }
  DestroyScriptSystem();
  SetScriptFolderTable(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RunScriptOfAYieldingLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
