// The script system: the host made on first use and torn down on a game reset,
// the host's own script functions, and one "Script" process on the process
// stack per script frame, with the scenario's cancel label and input.
#pragma once

#include <cstdint>
#include <string>

#include "app/frame/process.h"
#include "script/host/script_host.h"

class CScriptProcess : public CProcess {
 public:
  CScriptProcess();
  ~CScriptProcess() override;

  // Runs the scripts one step per frame.
  bool Update(double step) override;
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnPop() override;

  // Null empties the label.
  void SetCancelLabel(const char* label);
  const std::string& GetCancelLabel() const { return cancel_label_; }
  bool GetCancelInput() const { return cancel_input_ != 0; }
  void SetCancelInput(bool on) { cancel_input_ = on ? 1 : 0; }

 private:
  std::string cancel_label_;
  uint8_t cancel_input_ = 0;
};

// One host function of the scripts ("_find_file" ...), registered on every
// new state after "_global" has run. Subsystems add theirs at start-up.
struct script_host_function_t {
  const char* name;
  lua_CFunction function;
};
void AddScriptHostFunction(const char* name, lua_CFunction function);

// Binds the battle's script functions to a state; filled by the battle.
using ScriptStateBinder = void (*)(lua_State* lua);
extern ScriptStateBinder BattleGlobalsBinder;

// Set once "init" has run; never cleared.
extern uint8_t ScriptInitDone;

bool StartScriptSystem();
void DestroyScriptSystem();
bool RegisterHostFunctions();
int32_t ScriptProcessHook(ScriptHost* host, int32_t event, int32_t result, int32_t user);

// Whether the file (resolved by name; empty or "*..." the current one) has
// the label.
bool Script_is_exist_label(const char* label, const char* file);
// The cancel label of the "Script" process nearest the top; null when there
// is none or it is empty.
const char* Script_GetCancelLabel();
// The cancel input of that process; false without one.
bool Script_IsCancelInput();

// Start the label of a resolved script path (null: the top frame's file)
// as the new scenario or as a call from it; false without a file.
bool ExecScriptLabel(const char* path, const char* label);
bool CallScriptLabel(const char* path, const char* label);
