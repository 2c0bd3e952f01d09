/*
 * Brings up the script host on first use, fills its Lua state with the native functions and keeps
 * a "Script" process on the process stack for each script frame. The host reports entries and pops
 * to ScriptProcessHook, which creates or releases the matching process, and that process forwards
 * steps, drawing and window messages to the scenario code. Native functions collect in a list that
 * RegisterHostFunctions copies into the state, so an entry added after StartScriptSystem stays
 * unbound until registration runs again.
 */
#include "script/host/script_system.h"

#include <cstring>
#include <vector>

#include "plib/log.h"
#include "script/host/script_vars.h"
#include "script/scenario_process.h"

ScriptStateBinder BattleGlobalsBinder = nullptr;
uint8_t ScriptInitDone = 0;

namespace {

// Built on first use, so a subsystem may add functions from a static initializer whatever the
// order of the files.
std::vector<script_host_function_t>& host_functions() {
  static std::vector<script_host_function_t> functions;
  return functions;
}

// The cast relies on the name "Script" belonging to CScriptProcess alone; a null from Find stays
// null.
CScriptProcess* nearest_script_process() { return static_cast<CScriptProcess*>(CProcess::Find("Script")); }

// The top frame's path, or null with none.
const char* current_path() {
  if (!g_ScriptHost || g_ScriptHost->frames.empty()) return nullptr;
  // Points into the top frame's string, so it must be copied before anything changes the frame
  // stack.
  return g_ScriptHost->frames.back().path.c_str();
}

}  // namespace

CScriptProcess::CScriptProcess() : CProcess("Script") {}

CScriptProcess::~CScriptProcess() = default;

// An exec or a return may release this very process inside the step:
// nothing of it is touched after the script runs.
bool CScriptProcess::Update(double step) { return UpdateScenarioProcess(*this, step); }

bool CScriptProcess::Draw() { return DrawScenarioProcess(); }

LRESULT CScriptProcess::WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ScenarioProcessMessage(window, message, wparam, lparam);
}

void CScriptProcess::OnPop() {}

void CScriptProcess::SetCancelLabel(const char* label) {
  cancel_label_ = label ? label : "";
  // Cancel input has no target without a label, so emptying the label drops it too.
  if (cancel_label_.empty()) cancel_input_ = 0;
}

// A known name has its function replaced rather than listed twice. The name pointer is kept, not
// copied, so it must outlive the list, as a literal does.
void AddScriptHostFunction(const char* name, lua_CFunction function) {
  for (script_host_function_t& entry : host_functions()) {
    if (std::strcmp(entry.name, name) == 0) {
      entry.function = function;
      return;
    }
  }
  host_functions().push_back({name, function});
}

bool StartScriptSystem() {
  if (g_ScriptHost) return true;
  g_ScriptHost = new ScriptHost();
  g_ScriptHost->Reset();
  g_ScriptHost->lua.Open();
  g_ScriptHost->hook = ScriptProcessHook;
  g_ScriptHost->hook_user = 0;
  if (const char* global = ResolveScriptPath("_global")) LoadScript(global);
  // Runs before "reload" and "init" so that both can already call the native functions.
  RegisterHostFunctions();
  g_ScriptHost->lua.CallFunction("reload");
  // The flag outlives DestroyScriptSystem, so a later start runs "reload" again but not "init".
  if (!ScriptInitDone) {
    g_ScriptHost->lua.CallFunction("init");
    ScriptInitDone = 1;
  }
  AddDefaultMemoryVarNames();
  return true;
}

void DestroyScriptSystem() {
  if (g_ScriptHost) {
    g_ScriptHost->Reset();
    delete g_ScriptHost;
    g_ScriptHost = nullptr;
  }
  // Local variables go even when no host was up; the global table and the memory-kept names stay.
  LocalScriptVars().clear();
}

bool RegisterHostFunctions() {
  if (!g_ScriptHost || !g_ScriptHost->lua.state()) return false;
  lua_State* lua = g_ScriptHost->lua.state();
  for (const script_host_function_t& entry : host_functions()) {
    lua_pushcfunction(lua, entry.function);
    lua_setglobal(lua, entry.name);
  }
  // Bound last, so a battle function wins over a listed one of the same name.
  if (BattleGlobalsBinder) BattleGlobalsBinder(lua);
  return true;
}

int32_t ScriptProcessHook(ScriptHost*, int32_t event, int32_t, int32_t) {
  switch (event) {
    case 4:
      new CScriptProcess();  // owned by the process stack
      return 1;
    case 5:
      // The frame's own process is the "Script" process nearest the top;
      // another mode above it (a camp, the system menu) is not the frame's
      // to end.
      if (CProcess* process = CProcess::Find("Script")) process->Release();
      return 1;
    case 3: {
      CProcess* top = CProcess::Top();
      return top && top->GetName() == "Script" ? 1 : 0;
    }
    default:
      return 1;
  }
}

bool Script_is_exist_label(const char* label, const char* file) {
  std::string path;
  if (file && *file && *file != '*') {
    const char* resolved = ResolveScriptPath(file);
    if (!resolved) return false;
    path = resolved;
  } else {
    const char* current = current_path();
    if (!current) return false;
    path = current;
  }
  return g_ScriptHost && ScriptLabelExists(path.c_str(), label);
}

const char* Script_GetCancelLabel() {
  const CScriptProcess* process = nearest_script_process();
  if (!process || process->GetCancelLabel().empty()) return nullptr;
  return process->GetCancelLabel().c_str();
}

bool Script_IsCancelInput() {
  const CScriptProcess* process = nearest_script_process();
  return process && process->GetCancelInput();
}

namespace {

template <class Start>
bool start_label(const char* path, const char* label, Start start) {
  // Started before the path is chosen, so the host is up even when the call then gives false for
  // want of a file.
  StartScriptSystem();
  std::string file;
  if (path) {
    file = path;
  } else if (const char* current = current_path()) {
    // Copied because the start may drop the frame that owns this path.
    file = current;
  } else {
    return false;
  }
  return start(file.c_str(), label);
}

}  // namespace

bool ExecScriptLabel(const char* path, const char* label) { return start_label(path, label, ExecScript); }

bool CallScriptLabel(const char* path, const char* label) { return start_label(path, label, CallScript); }
