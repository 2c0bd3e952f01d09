// The script host: one Lua state, the set of script files run in it, and the
// stack of script frames the scenario moves through by label (exec, call,
// jump, run, return), with events for whoever mirrors the frames.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plib/resource_path.h"
#include "script/host/lua_script.h"

// One entry of the frame stack.
struct ScriptFrame {
  std::string path;   // resolved path; also the key of the loaded set
  std::string file;   // base name of path, at most 255 characters
  std::string label;  // the label the frame was entered at
  std::string ident;  // file as a Lua identifier
};

// The base name of a path: no folder, no extension, at most 255 characters.
std::string ScriptFileName(const std::string& path);
// Each double-byte character becomes two underscores, every other byte that
// is not a letter, digit or underscore one underscore.
std::string MakeScriptIdent(const std::string& file);

struct ScriptHost;
// Events: 0 outermost exec done, 1 entry during an outer call, 2 outermost
// jump done, 3 may the caller be resumed (0: no), 4 entry made, 5 frame popped.
using ScriptHostHook = int32_t (*)(ScriptHost* host, int32_t event, int32_t result, int32_t user);

struct ScriptHost {
  std::vector<ScriptFrame> frames;
  std::set<std::string> loaded;
  LuaScript lua;
  ScriptHostHook hook = nullptr;
  int32_t hook_user = 0;
  uint8_t outermost = 1;

  void Reset();
  int32_t Raise(int32_t event, int32_t result);
};

// The host, null while the script system is down.
extern ScriptHost* g_ScriptHost;

// The folder table script names are resolved in; null means the installed
// one. Tests point it at a folder of their own.
void SetScriptFolderTable(const resource_folder_row_t* table);
// A script name resolved in the script category (".scb"); null when the
// category has no row.
const char* ResolveScriptPath(const char* name);

bool LoadScript(const char* path);
bool EnterScript(const char* path, const char* label, const char* context);
bool CallScript(const char* path, const char* label);
bool ExecScript(const char* path, const char* label);
bool JumpScript(const char* label);
bool RunScript();
bool ScriptLabelExists(const char* path, const char* label);
// File of the frame `depth` below the top; null past the bottom.
const char* GetScriptFileName(size_t depth);
const char* GetCurrentScriptLabel();
