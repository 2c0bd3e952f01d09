/*
 * Runs the script host against small Lua files and checks what it leaves behind: frames, hook
 * events, script processes, the Lua trace and the log. The fixture writes a _global file and two
 * planned files, main and other, before the host starts. A test then fills the Lua table plan,
 * calls RunScript, and the loop functions hand back the planned results while they note their
 * calls in trace. The plan has to be filled after the start, because _global creates the table.
 * The C++ side shares counts and events, which are cleared in SetUp. The last few tests cover
 * value dumps, names and paths, partly without a host.
 */
#include "script/host/script_host.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../script_fixture.h"

namespace script_host_test {

// Calls per name, counted from Lua through _count. It lives outside the Lua state, so the counts
// survive a DestroyScriptSystem and can be compared across two starts.
std::map<std::string, int> counts;
// Hook events in the order they arrived, filled by recording_hook once a test has installed it.
std::vector<int32_t> events;

// Lua calls this with the name as argument 1; a missing or non-text name raises a Lua error in
// luaL_checkstring. The 0 tells Lua that no values are returned.
int count_call(lua_State* lua) {
  ++counts[luaL_checkstring(lua, 1)];
  return 0;
}

// Records every event and answers as the script system's hook does.
int32_t recording_hook(ScriptHost* host, int32_t event, int32_t result, int32_t user) {
  // Recorded before the real hook runs, so the list keeps the order in which the host raised the
  // events even if the real hook were to raise more.
  events.push_back(event);
  return ScriptProcessHook(host, event, result, user);
}

// Reload and init only count their calls, which shows when a start runs them. The traced function
// joins the entries with semicolons so that a whole run compares as one string.
const char kGlobal[] = R"(
trace = {}
plan = {}
function reload() _count("reload") end
function init() _count("init") end
function traced() return table.concat(trace, ";") end
)";

// A file whose loop answers the next planned result of plan["file:label"].
std::string planned_file(const std::string& name) {
  // A loop without a planned step returns nil, which ends the run with the frames as they are.
  // Steps are removed as they are used, so {{'c', '', 'sub'}} makes one call and the next visit to
  // that label rests. The three values returned are the result code, the file and the label, where
  // an empty file means the current one and an empty label means top.
  std::string code = R"(
function _NAME_jump_(label) trace[#trace + 1] = "jump NAME " .. label end
function _NAME_loop_(label)
  trace[#trace + 1] = "loop NAME " .. label
  local steps = plan["NAME:" .. label]
  if steps == nil or #steps == 0 then return nil end
  local s = table.remove(steps, 1)
  return s[1], s[2], s[3]
end
function _NAME_exist_(label) return label == "top" or label == "sub" end
)";
  // The search goes on from the start of the inserted text, so name must not contain NAME itself.
  // For main, _NAME_loop_ becomes _main_loop_, the form in which the host looks the function up.
  for (size_t at = code.find("NAME"); at != std::string::npos; at = code.find("NAME", at))
    code.replace(at, 4, name);
  return code;
}

class ScriptHostTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    counts.clear();
    events.clear();
    // Registered before any test starts the system, because the start already calls reload and
    // init, and both need _count.
    AddScriptHostFunction("_count", count_call);
    write_script("_global", kGlobal);
    write_script("main", planned_file("main"));
    write_script("other", planned_file("other"));
  }
  // Starts the system and enters main at top, then clears what that did.
  void enter_main() {
    ASSERT_TRUE(StartScriptSystem());
    // Set after the start because g_ScriptHost exists only from then on, and before the exec so
    // that the hook sees it. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    g_ScriptHost->hook = recording_hook;
    ASSERT_TRUE(ExecScriptLabel(path_of("main").c_str(), "top"));
    // The exec has already run the jump function of main, so both records are emptied; what a test
    // then sees comes from its own steps.
    lua("trace = {}");
    events.clear();
  }
  std::string trace() {
    // The text passes through a global because the fixture's lua() runs a chunk without handing
    // back its results.
    lua("trace_text = traced()");
    return global("trace_text");
  }
};

TEST_F(ScriptHostTest, AnOutermostExecPushesOneFrameAndOneProcess) {
  ASSERT_TRUE(StartScriptSystem());
  g_ScriptHost->hook = recording_hook;
  EXPECT_TRUE(RunScript()) << "an empty stack runs nothing";
  ASSERT_TRUE(ExecScriptLabel(path_of("main").c_str(), "top"));
  EXPECT_EQ(frames(), (std::vector<std::string>{"main:top"}));
  // Read with the table in the next test: 4 comes when a frame is added, 5 when one is removed,
  // and a last number tells the kind of move, here 0 for exec.
  EXPECT_EQ(events, (std::vector<int32_t>{4, 0}));
  EXPECT_EQ(script_processes(), 1u);
  EXPECT_STREQ(GetCurrentScriptLabel(), "top");
  EXPECT_STREQ(GetScriptFileName(0), "main");
  EXPECT_EQ(GetScriptFileName(1), nullptr);
}

// One RunScript call follows moves until a loop has nothing planned, which is why a row that calls
// sub also shows the loop of sub. A call adds a frame, exec and jump replace the current one, and
// a return removes it. An unknown code or a missing file makes the call fail with the frame
// untouched and no event raised.
TEST_F(ScriptHostTest, LoopResultsMoveTheFrames) {
  const struct {
    const char* plan;  // Lua: the planned results
    bool result;
    // Frames are listed from the outermost to the current one, so the called label comes last.
    std::vector<std::string> frames;
    std::vector<int32_t> events;
    size_t processes;
    const char* trace;
  } cases[] = {
      {"plan['main:top'] = {}", true, {"main:top"}, {}, 1, "loop main top"},
      {"plan['main:top'] = {{'c', '', 'sub'}}",
       true,
       {"main:top", "main:sub"},
       {4, 1},
       2,
       "loop main top;jump main sub;loop main sub"},
      {"plan['main:top'] = {{'c', 'other', ''}}",
       true,
       {"main:top", "other:top"},
       {4, 1},
       2,
       "loop main top;jump other top;loop other top"},
      {"plan['main:top'] = {{'e', 'other', 'sub'}}",
       true,
       {"other:sub"},
       {5, 4, 0},
       1,
       "loop main top;jump other sub;loop other sub"},
      {"plan['main:top'] = {{'j', '', 'sub'}}",
       true,
       {"main:sub"},
       {5, 4, 2},
       1,
       "loop main top;jump main sub;loop main sub"},
      {"plan['main:top'] = {{'r', '', ''}}", true, {}, {5, 3}, 0, "loop main top"},
      {"plan['main:top'] = {{'x', '', ''}}", false, {"main:top"}, {}, 1, "loop main top"},
      {"plan['main:top'] = {{'c', 'missing', 'top'}}", false, {"main:top"}, {}, 1, "loop main top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    enter_main();
    lua(c.plan);
    EXPECT_EQ(RunScript(), c.result);
    EXPECT_EQ(frames(), c.frames);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(script_processes(), c.processes);
    EXPECT_EQ(trace(), c.trace);
    // A failed run has to be counted as an error, and a successful one must leave the count at
    // zero.
    EXPECT_EQ(ScriptErrorCount != 0, !c.result);
    // Each row needs a new host, since frames, plan and error count would carry over. The final
    // SetUp leaves a prepared fixture for the TearDown that the framework still calls.
    TearDown();
    SetUp();
  }
}

TEST_F(ScriptHostTest, AnUnknownCodeIsLoggedWithTheCallStackAndStopsTheScripts) {
  enter_main();
  lua("plan['main:top'] = {{'xyz', '', ''}}");
  EXPECT_FALSE(RunScript());
  // The message gives the first character of the code, which is what selects the move, and then
  // the full text on its own line.
  EXPECT_NE(log().find("error: RunScript: result code error. x\r\nxyz\r\n-- Script call stack\r\n"),
            std::string::npos)
      << log();
  EXPECT_NE(log().find("scripts\\main.scb[top]:\r\n--\r\n"), std::string::npos) << log();
  // This chunk does not lift the stop, as the RunScript after it still fails. It only empties the
  // trace, so that any loop call would show.
  lua("trace = {}");
  EXPECT_FALSE(RunScript());
  EXPECT_EQ(trace(), "") << "no Lua runs until the next call into it";
  // A successful CallFunction lets the scripts go on. The faulty step was already taken from the
  // plan, so the next loop returns nil and the run succeeds.
  ASSERT_TRUE(g_ScriptHost->lua.CallFunction("reload"));
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(trace(), "loop main top");
}

// Both moves happen within one RunScript. After the return the caller's jump function runs again
// with its own label, top, before its loop goes on; the trace shows that as the second jump entry.
TEST_F(ScriptHostTest, ReturnResumesTheCallerAtItsOwnLabel) {
  enter_main();
  lua("plan['main:top'] = {{'c', '', 'sub'}}; plan['main:sub'] = {{'r', '', ''}}");
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(frames(), (std::vector<std::string>{"main:top"}));
  EXPECT_EQ(script_processes(), 1u);
  EXPECT_EQ(trace(), "loop main top;jump main sub;loop main sub;jump main top;loop main top");
}

TEST_F(ScriptHostTest, TwoCallsInARowLeaveThreeScriptProcesses) {
  enter_main();
  lua("plan['main:top'] = {{'c', '', 'sub'}}; plan['main:sub'] = {{'c', 'other', 'top'}}");
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(frames(), (std::vector<std::string>{"main:top", "main:sub", "other:top"}));
  EXPECT_EQ(script_processes(), 3u);
}

// A mode pushed over the scripts (a camp, say) holds the caller back until it leaves.
TEST_F(ScriptHostTest, AReturnUnderAnotherModeWaitsForIt) {
  enter_main();
  lua("plan['main:top'] = {{'c', '', 'sub'}}");
  ASSERT_TRUE(RunScript());
  // A new process puts itself on top of the process stack, above the two script processes left by
  // the call.
  auto* camp = new CProcess("Camp");
  lua("trace = {}; plan['main:sub'] = {{'r', '', ''}}");
  // The callee still runs and its frame and process go away, even though its process is no longer
  // on top. What waits is the caller: the trace holds no entry for main top.
  EXPECT_TRUE(RunScript());
  EXPECT_EQ(frames(), (std::vector<std::string>{"main:top"}));
  EXPECT_EQ(CProcess::Top(), camp) << "the camp is not the frame's to end";
  EXPECT_EQ(script_processes(), 1u);
  EXPECT_EQ(trace(), "loop main sub");
  camp->Release();
  lua("trace = {}");
  EXPECT_TRUE(RunScript());
  // Unlike a plain return, no jump entry comes before the loop here, so code in a jump function
  // cannot count on running after such a wait.
  EXPECT_EQ(trace(), "loop main top") << "the caller goes on without a new entry";
}

// With no frame there is no current file, so calls that depend on one report false and do not
// crash. Even a full path to an existing file gets false from ScriptLabelExists.
TEST_F(ScriptHostTest, JumpAndLabelTestsWithoutFrames) {
  ASSERT_TRUE(StartScriptSystem());
  EXPECT_FALSE(JumpScript("top"));
  EXPECT_NE(log().find("error: JumpScript: script is not found. [top]"), std::string::npos);
  EXPECT_FALSE(ScriptLabelExists(path_of("main").c_str(), "top")) << "no frame, no answer";
  EXPECT_FALSE(Script_is_exist_label("top", "*"));
  EXPECT_FALSE(ExecScriptLabel(nullptr, "top")) << "no current file";
}

TEST_F(ScriptHostTest, LabelTestsAskTheFileItself) {
  enter_main();
  EXPECT_TRUE(ScriptLabelExists(nullptr, "sub"));
  EXPECT_FALSE(ScriptLabelExists(nullptr, "nowhere"));
  EXPECT_TRUE(ScriptLabelExists(path_of("other").c_str(), "top")) << "loaded on demand";
  // The star, the empty text and null all name the current file here, while another file is given
  // by its bare name and not by a path.
  EXPECT_TRUE(Script_is_exist_label("sub", "*"));
  EXPECT_TRUE(Script_is_exist_label("sub", ""));
  EXPECT_TRUE(Script_is_exist_label("sub", nullptr));
  EXPECT_TRUE(Script_is_exist_label("top", "other"));
  EXPECT_FALSE(Script_is_exist_label("top", "missing"));
}

TEST_F(ScriptHostTest, StartingRunsReloadEachTimeAndInitOncePerRun) {
  // This mark outlives the host, so it is cleared to let the first start run init whatever ran
  // before. After the destroy it is still set, which is why reload reaches 2 while init stays at
  // 1.
  ScriptInitDone = 0;
  ASSERT_TRUE(StartScriptSystem());
  ASSERT_TRUE(StartScriptSystem());
  EXPECT_EQ(counts["reload"], 1) << "a second start while up does nothing";
  EXPECT_EQ(counts["init"], 1);
  SetScriptVar("local", 1);
  DestroyScriptSystem();
  EXPECT_EQ(g_ScriptHost, nullptr);
  // Destroying the system also empties the local script variables.
  EXPECT_FALSE(Script_HasVar("local"));
  ASSERT_TRUE(StartScriptSystem());
  EXPECT_EQ(counts["reload"], 2);
  EXPECT_EQ(counts["init"], 1);
  EXPECT_TRUE(IsMemoryVarName("SystemFlag"));
}

TEST_F(ScriptHostTest, AFailedChunkIsNotMarkedLoadedAndIsTriedAgain) {
  ASSERT_TRUE(StartScriptSystem());
  // The same path is written three times. The first version fails and may be retried, the second
  // runs and marks the path as loaded, and the third is reported as loaded without being run, so
  // loaded_now keeps its value true.
  write_script("broken", "error('first run fails')");
  EXPECT_FALSE(LoadScript(path_of("broken").c_str()));
  EXPECT_NE(log().find("script\\LuaScript : executing buffer : SCRIPT RUNTIME ERROR : "), std::string::npos)
      << log();
  write_script("broken", "loaded_now = true");
  EXPECT_TRUE(LoadScript(path_of("broken").c_str()));
  EXPECT_EQ(global("loaded_now"), "true");
  write_script("broken", "loaded_now = false");
  EXPECT_TRUE(LoadScript(path_of("broken").c_str()));
  EXPECT_EQ(global("loaded_now"), "true") << "a loaded file runs once per host";
  EXPECT_FALSE(LoadScript(path_of("absent").c_str()));
  EXPECT_NE(log().find("error: LoadScript: script is not found. "), std::string::npos);
}

TEST_F(ScriptHostTest, PrecompiledAndDamagedChunksAreRefused) {
  ASSERT_TRUE(StartScriptSystem());
  lua_State* state = g_ScriptHost->lua.state();
  ASSERT_EQ(luaL_loadstring(state, "return 1"), 0);
  std::string compiled;
  // Dumps the function that luaL_loadstring left on top of the stack. Lua hands the bytes over in
  // pieces, so the writer appends, and its 0 tells Lua to continue.
  lua_dump(
      state,
      [](lua_State*, const void* p, size_t size, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
        return 0;
      },
      &compiled);
  lua_settop(state, 0);
  // The whole dump is valid Lua bytecode, yet it is refused just like the half one: the host takes
  // source text only. Both end as a syntax error at load, so no code from them runs.
  for (size_t keep : {compiled.size(), compiled.size() / 2}) {
    write_script("compiled", compiled.substr(0, keep));
    EXPECT_FALSE(LoadScript(path_of("compiled").c_str()));
    EXPECT_NE(log().find("loading buffer : SCRIPT SYNTAX ERROR"), std::string::npos) << log();
  }
  write_script("syntax", "function (");
  EXPECT_FALSE(LoadScript(path_of("syntax").c_str()));
}

TEST_F(ScriptHostTest, AMissingFunctionLeavesTheStackAsItWas) {
  ASSERT_TRUE(StartScriptSystem());
  lua_State* state = g_ScriptHost->lua.state();
  // The 5 marks the stack. A count of 1 after the failed call shows that the call neither left
  // something behind nor took away what was there.
  lua_pushinteger(state, 5);
  EXPECT_FALSE(g_ScriptHost->lua.CallFunction("nowhere"));
  EXPECT_EQ(lua_gettop(state), 1);
  lua_settop(state, 0);
  EXPECT_NE(log().find("script\\LuaScript : calling function<nowhere> : the function not found."),
            std::string::npos);
  EXPECT_EQ(ScriptErrorCount, 1);
}

TEST_F(ScriptHostTest, CallsCarryTypedValuesBothWays) {
  ASSERT_TRUE(StartScriptSystem());
  lua("function echo(a, b, c, d) return d, c, b, a end");
  // The length 3 is needed to keep the zero byte and the b after it; from a plain literal the text
  // would end at the zero.
  const ScriptValues arguments = {ScriptValue::Boolean(true), ScriptValue::Number(2.5),
                                  ScriptValue::String(std::string("a\0b", 3)), ScriptValue::Nil()};
  ScriptValues results;
  // Asks for five results from a function that returns four. The echo reverses its arguments, so
  // the nil comes first and true fourth, and the fifth place is filled with nil.
  ASSERT_TRUE(g_ScriptHost->lua.CallFunction("echo", &results, 5, &arguments));
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].kind, LUA_TNIL);
  EXPECT_EQ(results[1].text, std::string("a\0b", 3));
  EXPECT_EQ(results[2].number, 2.5);
  EXPECT_EQ(results[3].kind, LUA_TBOOLEAN);
  EXPECT_EQ(results[3].boolean, 1);
  EXPECT_EQ(results[4].kind, LUA_TNIL) << "missing results come as nil";
}

TEST_F(ScriptHostTest, RuntimeErrorsCarryTheLuaCallStack) {
  enter_main();
  // Replaces the planned loop of main by defining the same global again. The locals are alive when
  // error is called, so the stack report can list them with the argument.
  lua("function _main_loop_(label) local depth = 3; local list = {1, 2, k = 'v'}; error('boom') end");
  EXPECT_FALSE(RunScript());
  EXPECT_NE(log().find("script\\LuaScript : calling function<_main_loop_> : SCRIPT RUNTIME ERROR : "),
            std::string::npos)
      << log();
  EXPECT_NE(log().find("boom\r\n-- Lua call stack\r\n"), std::string::npos) << log();
  // Array entries are written without keys, and other keys follow as quoted names.
  EXPECT_NE(log().find(" label=\"top\" depth=3 list={1,2, \"k\"=\"v\"}"), std::string::npos) << log();
}

TEST_F(ScriptHostTest, AnErrorWithDeeplyNestedLocalsIsReportedAndTheScriptsGoOn) {
  enter_main();
  // Each round wraps the former table, giving 25 levels. The dump must stop before the innermost
  // one and write {...} in its place.
  lua("function _main_loop_(label) local list = nil; for i = 1, 25 do list = {value = i, next = list} end; "
      "error('boom') end");
  EXPECT_FALSE(RunScript());
  EXPECT_NE(log().find("boom\r\n-- Lua call stack\r\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" list={"), std::string::npos) << log();
  EXPECT_NE(log().find("{...}"), std::string::npos) << log();
  // Shows that the Lua state still runs code after the failed report.
  lua("after = 1 + 1");
  EXPECT_EQ(global("after"), "2");
}

TEST_F(ScriptHostTest, PrintWritesTabbedValuesAndALineEnd) {
  ASSERT_TRUE(StartScriptSystem());
  // The start may have logged text of its own, and the comparison below is with the whole log.
  log_.clear();
  lua("print('a', 1, nil)");
  lua("print()");
  EXPECT_EQ(log(), "a\t1\tnil\r\n\r\n");
}

TEST_F(ScriptHostTest, CoroutineResumeReportsTheCoroutinesOwnStack) {
  ASSERT_TRUE(StartScriptSystem());
  // Values cross both ways: the first resume passes 1 and gets 1 + 1 = 2 from the yield, the
  // second passes 5 as x and gets 5 * 2 = 10. The third finds the coroutine finished. An error
  // inside a coroutine comes back as false with a text, whereas a wrong argument raises an error
  // in the caller, hence the pcall.
  lua(R"(
    co = coroutine.create(function(a) local x = coroutine.yield(a + 1); return x * 2 end)
    ok1, v1 = coroutine_resume(co, 1)
    ok2, v2 = coroutine_resume(co, 5)
    ok3, v3 = coroutine_resume(co)
    bad = coroutine.create(function() local inner = 'here'; error('inside') end)
    ok4, v4 = coroutine_resume(bad)
    ok5, v5 = pcall(coroutine_resume, 5)
  )");
  EXPECT_EQ(global("ok1") + global("v1"), "true2");
  EXPECT_EQ(global("ok2") + global("v2"), "true10");
  EXPECT_EQ(global("ok3") + global("v3"), "falsecannot resume dead coroutine");
  EXPECT_EQ(global("ok4"), "false");
  const std::string text = global("v4");
  EXPECT_NE(text.find("inside\r\n-- Lua call stack\r\n"), std::string::npos) << text;
  // The local belongs to the failed coroutine, so the report has to walk that coroutine's stack
  // and not the one of the caller.
  EXPECT_NE(text.find("inner=\"here\""), std::string::npos) << text;
  EXPECT_EQ(global("ok5"), "false");
  EXPECT_NE(global("v5").find("coroutine expected"), std::string::npos);
}

TEST_F(ScriptHostTest, ATableInsideItselfIsWrittenByAddressTheSecondTime) {
  ASSERT_TRUE(StartScriptSystem());
  lua_State* state = g_ScriptHost->lua.state();
  lua("t = {1}; t.self = t");
  lua_getglobal(state, "t");
  std::string out;
  DumpLuaValue(out, state, -1, true);
  char address[32];
  // Taken after the dump, so index -1 still has to be the table: DumpLuaValue must leave the stack
  // balanced. The address is written in hex without a prefix.
  std::snprintf(address, sizeof address, "%lx", reinterpret_cast<unsigned long>(lua_topointer(state, -1)));
  EXPECT_EQ(out, std::string("{1, \"self\"={") + address + "}}");
  lua_settop(state, 0);
}

TEST(ScriptIdent, FileNamesBecomeIdentifiers) {
  const struct {
    const char* path;
    const char* file;
    const char* ident;
  } cases[] = {
      {"\\game\\script\\ev-01 a.scb", "ev-01 a", "ev_01_a"},
      {"\\game\\script\\\x82\xa0x.scb", "\x82\xa0x", "__x"},
      {"trial", "trial", "trial"},
      {"\\a.b\\c", "c", "c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptFileName(c.path), c.file) << c.path;
    EXPECT_EQ(MakeScriptIdent(c.file), c.ident) << c.path;
  }
  // File names are cut to 255 bytes, here from 300.
  EXPECT_EQ(ScriptFileName("\\" + std::string(300, 'n') + ".scb").size(), 255u);
  EXPECT_EQ(MakeScriptIdent(""), "");
}

// The slash and the backslash in a row also shrink to a single separator.
TEST(ScriptPath, SlashesBecomeBackslashes) { EXPECT_EQ(NormalizeScriptPath("a/b/\\c"), "a\\b\\c"); }

TEST_F(ScriptHostTest, TheCancelLabelBelongsToTheNearestScriptProcess) {
  enter_main();
  EXPECT_EQ(Script_GetCancelLabel(), nullptr);
  auto* process = static_cast<CScriptProcess*>(CProcess::Find("Script"));
  process->SetCancelLabel("cancelled");
  process->SetCancelInput(true);
  // Puts a process that is not a script on top. The label is still found, so the search goes down
  // past it to the script process.
  new CProcess("Camp");
  EXPECT_STREQ(Script_GetCancelLabel(), "cancelled");
  EXPECT_TRUE(Script_IsCancelInput());
  // An empty label counts as none and is reported as null. It also switches off the cancel input
  // that was set to true above.
  process->SetCancelLabel("");
  EXPECT_EQ(Script_GetCancelLabel(), nullptr);
  EXPECT_FALSE(Script_IsCancelInput());
}

}  // namespace
