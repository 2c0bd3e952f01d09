/*
 * Runs scripts as a stack of frames whose Lua functions are found by names built from the file
 * name. Entering a script loads its file if needed, pushes a frame and calls the file's jump
 * function with a label. RunScript then calls the top frame's loop function, whose returned code
 * letter calls, replaces, jumps or returns, until a loop gives nil, the hook stops a return, the
 * stack is empty or a step fails. The host's hook is told of progress by numbered events, and
 * outermost is lowered around inner operations to hold back some of theirs.
 */
#include "script/host/script_host.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/base/mbcs.h"
#include "plib/file_load.h"
#include "plib/log.h"

ScriptHost* g_ScriptHost = nullptr;

namespace {

const resource_folder_row_t* script_folder_table = nullptr;

// The per-file function name "_%s_<kind>_" of an ident, cut to 255 bytes.
std::string file_function(const std::string& ident, const char* kind) {
  char name[kScriptNameMax + 1];
  std::snprintf(name, sizeof name, "_%s_%s_", ident.c_str(), kind);
  return name;
}

const char* or_empty(const char* text) { return text ? text : ""; }

void log_call_stack() {
  LogPrintf("-- Script call stack");
  if (g_ScriptHost) {
    for (auto it = g_ScriptHost->frames.rbegin(); it != g_ScriptHost->frames.rend(); ++it) {
      const char* resolved = ResolveScriptPath(it->file.c_str());
      LogPrintf("%s[%s]:", or_empty(resolved), it->label.c_str());
    }
  }
  LogPrintf("--");
}

void pop_frame(ScriptHost& host) {
  host.frames.pop_back();
  host.Raise(5, 0);
}

}  // namespace

std::string ScriptFileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  if (dot != std::string::npos) file.resize(dot);
  if (file.size() > kScriptNameMax) file.resize(kScriptNameMax);
  return file;
}

std::string MakeScriptIdent(const std::string& file) {
  std::string ident;
  for (size_t i = 0; i < file.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(file[i]);
    // In code page 932 a lead byte and its trail byte form one character and become two
    // underscores, so the trail byte is not mistaken for a letter. The ident stays as long as the
    // file name: "a-1" gives "a_1".
    if (IsDBCSLeadByteEx(932, c) && i + 1 < file.size()) {
      ident += "__";
      ++i;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      ident += char(c);
    } else {
      ident += '_';
    }
  }
  return ident;
}

void ScriptHost::Reset() {
  lua.Close();
  frames.clear();
  // Must go with the state: the files' functions lived there, and a path left in the set would
  // make LoadScript skip the file in a new state.
  loaded.clear();
}

int32_t ScriptHost::Raise(int32_t event, int32_t result) {
  return hook ? hook(this, event, result, hook_user) : 1;
}

void SetScriptFolderTable(const resource_folder_row_t* table) { script_folder_table = table; }

const char* ResolveScriptPath(const char* name) {
  const resource_folder_row_t* table =
      script_folder_table ? script_folder_table : InstalledResourceFolderTable();
  return GetResourcePath(table, int32_t(RESOURCE_FOLDER::SCRIPT_BINARY), or_empty(name));
}

bool LoadScript(const char* path) {
  if (!g_ScriptHost || !path) return false;
  ScriptHost& host = *g_ScriptHost;
  if (host.loaded.count(path)) return true;
  loaded_file_t bytes = LoadFileOwned(path);
  if (!bytes || bytes.size() == 0) {
    LogPrintf("error: LoadScript: script is not found. %s", path);
    return false;
  }
  if (!host.lua.ExecBuffer(bytes.data(), bytes.size(), path)) return false;
  // The path is remembered only after the chunk ran without error, so a failed file is tried again
  // next time.
  host.loaded.insert(path);
  return true;
}

bool EnterScript(const char* path, const char* label, const char* context) {
  if (!g_ScriptHost) return false;
  ScriptHost& host = *g_ScriptHost;
  if (!LoadScript(path)) {
    LogPrintf("error%s script is not found. %s[%s]", or_empty(context), or_empty(path), or_empty(label));
    log_call_stack();
    return false;
  }
  ScriptFrame frame;
  frame.path = path;
  frame.file = ScriptFileName(frame.path);
  frame.label = or_empty(label);
  frame.ident = MakeScriptIdent(frame.file);
  const std::string jump = file_function(frame.ident, "jump");
  // Pushed before the jump call, so code run by that call sees this frame as current. It stays on
  // the stack even when the call fails.
  host.frames.push_back(std::move(frame));
  const ScriptValues arguments = {ScriptValue::String(or_empty(label))};
  const bool result = host.lua.CallFunction(jump.c_str(), nullptr, 0, &arguments);
  host.Raise(4, result);
  if (host.outermost) host.Raise(1, result);
  return result;
}

bool CallScript(const char* path, const char* label) { return EnterScript(path, label, ": CallScript:"); }

bool ExecScript(const char* path, const char* label) {
  if (!g_ScriptHost) return false;
  ScriptHost& host = *g_ScriptHost;
  // The old frame goes before the new file is loaded, so if loading fails the stack is one frame
  // shorter.
  if (!host.frames.empty()) pop_frame(host);
  if (!host.outermost) return EnterScript(path, label, ": ExecScript:");
  host.outermost = 0;
  const bool result = EnterScript(path, label, ": ExecScript:");
  host.outermost = 1;
  host.Raise(0, result);
  return result;
}

bool JumpScript(const char* label) {
  if (!g_ScriptHost) return false;
  ScriptHost& host = *g_ScriptHost;
  if (host.frames.empty()) {
    LogPrintf("error: JumpScript: script is not found. [%s]", or_empty(label));
    return false;
  }
  // Copies: the exec pops the frame they come from.
  const std::string path = host.frames.back().path;
  const std::string target = or_empty(label);
  // A jump is an exec of the same path with another label: the frame is replaced, and the chunk
  // does not run again because its path is in the loaded set.
  if (!host.outermost) return ExecScript(path.c_str(), target.c_str());
  host.outermost = 0;
  const bool result = ExecScript(path.c_str(), target.c_str());
  host.outermost = 1;
  host.Raise(2, result);
  return result;
}

namespace {

// The text of a loop result, or null when it is not a string.
const std::string* text_of(const ScriptValue& value) {
  return value.kind == LUA_TSTRING ? &value.text : nullptr;
}

// One step of the top frame; false when it failed (the caller counts it).
// `again` is set when the stack changed and the new top is to run too.
bool step(ScriptHost& host, bool& again) {
  again = false;
  const ScriptFrame& top = host.frames.back();
  const std::string loop = file_function(top.ident, "loop");
  const ScriptValues arguments = {ScriptValue::String(top.label)};
  ScriptValues results;
  // Lua pads missing results with nil, so a loop that returns nothing gives three nils, which ends
  // this run with the frame still on the stack.
  if (!host.lua.CallFunction(loop.c_str(), &results, 3, &arguments) || ScriptErrorCount != 0) return false;
  if (results.size() < 3) {
    LogPrintf("error: RunScript: result size error. %d", int(results.size()));
    return false;
  }
  if (results[0].kind == LUA_TNIL) return true;
  const std::string* code_text = text_of(results[0]);
  const char code = code_text && !code_text->empty() ? (*code_text)[0] : '\0';
  // A file or label that is not a string (or empty) means the top frame's.
  const std::string* file_text = text_of(results[1]);
  const std::string* label_text = text_of(results[2]);
  const std::string file = file_text && !file_text->empty() ? *file_text : top.file;
  const std::string label = label_text && !label_text->empty() ? *label_text : top.label;
  switch (code) {
    case 'c':
    case 'e': {
      const char* resolved = ResolveScriptPath(file.c_str());
      if (!resolved) return false;
      const std::string path = resolved;
      if (!(code == 'c' ? CallScript(path.c_str(), label.c_str()) : ExecScript(path.c_str(), label.c_str())))
        return false;
      break;
    }
    // A jump uses just the label: "j", nil, "menu" enters the top file again at "menu".
    case 'j':
      if (!JumpScript(label.c_str())) return false;
      break;
    case 'r': {
      pop_frame(host);
      // A hook that answers 0 here ends the run with the caller's frame, if there is one, left on
      // the stack and its jump function not called.
      if (host.hook && host.Raise(3, 0) == 0) return true;
      if (host.frames.empty()) break;
      // The caller is resumed by calling its jump function again with the label it was entered
      // with, not at the point of its call. Lowering outermost keeps event 2 from being raised.
      const std::string caller_label = host.frames.back().label;
      host.outermost = 0;
      const bool resumed = JumpScript(caller_label.c_str());
      host.outermost = 1;
      if (!resumed) return false;
      break;
    }
    default: {
      char shown[2] = {code, 0};
      LogPrintf("error: RunScript: result code error. %s", shown);
      LogPrintf("%s", code_text ? code_text->c_str() : "");
      log_call_stack();
      return false;
    }
  }
  again = true;
  return true;
}

}  // namespace

bool RunScript() {
  if (ScriptErrorCount != 0) return false;
  if (!g_ScriptHost) return true;
  ScriptHost& host = *g_ScriptHost;
  while (!host.frames.empty()) {
    bool again = false;
    if (!step(host, again)) {
      // The count also makes later RunScript calls fail at once, until Open, CallFunction or
      // ExecBuffer zeroes it.
      ++ScriptErrorCount;
      return false;
    }
    if (!again) return true;
  }
  return true;
}

bool ScriptLabelExists(const char* path, const char* label) {
  if (!g_ScriptHost) return false;
  ScriptHost& host = *g_ScriptHost;
  if (host.frames.empty()) return false;
  std::string ident;
  if (path) {
    for (const ScriptFrame& frame : host.frames) {
      // A script on the stack is matched without regard to letter case and its ident reused;
      // otherwise LoadScript may have to run the file's chunk just to answer the question.
      if (strcasecmp(frame.path.c_str(), path) == 0) {
        ident = frame.ident;
        break;
      }
    }
    if (ident.empty()) {
      if (!LoadScript(path)) return false;
      ident = MakeScriptIdent(ScriptFileName(path));
    }
  } else {
    ident = host.frames.back().ident;
  }
  const std::string exist = file_function(ident, "exist");
  const ScriptValues arguments = {ScriptValue::String(or_empty(label))};
  ScriptValues results;
  return host.lua.CallFunction(exist.c_str(), &results, 1, &arguments) && !results.empty() &&
         results[0].kind == LUA_TBOOLEAN && results[0].boolean;
}

const char* GetScriptFileName(size_t depth) {
  if (!g_ScriptHost || depth >= g_ScriptHost->frames.size()) return nullptr;
  // Counts from the top: with 3 frames, depth 0 reads index 2 and depth 2 reads index 0. The text
  // belongs to the frame, so copy it before the stack changes.
  return g_ScriptHost->frames[g_ScriptHost->frames.size() - 1 - depth].file.c_str();
}

const char* GetCurrentScriptLabel() {
  if (!g_ScriptHost || g_ScriptHost->frames.empty()) return nullptr;
  return g_ScriptHost->frames.back().label.c_str();
}
