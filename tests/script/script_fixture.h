// A script host over a temporary script folder that the tests write: script
// names resolve to $TMPDIR/scripts/<name>.scb, the log lines are collected,
// and the host and the process stack are torn down after each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame/process.h"
#include "platform/base/debug_output.h"
#include "plib/resource_path.h"
#include "script/host/script_system.h"
#include "script/host/script_vars.h"
#include "support/scoped_home.h"

class ScriptHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(getenv("TMPDIR")) / "scripts";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetScriptFolderTable(kTable);
    platform::set_debug_output_hook([this](std::string_view text) { log_ += text; });
  }
  void TearDown() override {
    CProcess::PopAll();
    DestroyScriptSystem();
    ScriptErrorCount = 0;
    SetScriptFolderTable(nullptr);
    platform::set_debug_output_hook(nullptr);
    std::filesystem::remove_all(folder_);
  }

  void write_script(const std::string& name, const std::string& source) {
    scoped_home_t::write_file(folder_ / (name + ".scb"), source);
  }
  std::string path_of(const std::string& name) { return ResolveScriptPath(name.c_str()); }
  // Runs Lua in the host's state; the test fails when it does not run.
  void lua(const std::string& code) {
    lua_State* state = g_ScriptHost->lua.state();
    ASSERT_EQ(luaL_dostring(state, code.c_str()), 0) << lua_tostring(state, -1);
    lua_settop(state, 0);
  }
  // A global of the host's state as text (tostring), "nil" when absent.
  std::string global(const char* name) {
    lua_State* state = g_ScriptHost->lua.state();
    lua_getglobal(state, "tostring");
    lua_getglobal(state, name);
    lua_call(state, 1, 1);
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
  }
  // The files and labels of the frames, bottom first.
  std::vector<std::string> frames() {
    std::vector<std::string> out;
    if (g_ScriptHost)
      for (const ScriptFrame& frame : g_ScriptHost->frames) out.push_back(frame.file + ":" + frame.label);
    return out;
  }
  size_t script_processes() {
    size_t count = 0;
    for (CProcess* process : CProcess::Stack()) count += process->GetName() == "Script";
    return count;
  }
  const std::string& log() const { return log_; }

  static inline const resource_folder_row_t kTable[] = {
      {7, FOLDER_BASE_TEMP, "scripts\\%s", ".scb", -1},
      {-1, 0, nullptr, nullptr, -1},
  };

  std::filesystem::path folder_;
  std::string log_;
};
