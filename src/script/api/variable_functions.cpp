// The script variables' functions, in registration order.
#include "script/api/script_bindings.h"
#include "script/host/script_vars.h"
#include "script/replay/save_point.h"

namespace {

// Takes no name: the collection behind GlobalScriptVars() is cleared in one call, so no single
// variable can be spared.
void InitGlobalVar() { GlobalScriptVars().clear(); }

// A name beginning with "*" stands for every memory variable.
void RedefinitionMemoryVar(const char* name) {
  // The hook may be unset, so it is copied and tested; without it the script call does nothing.
  const auto redefine = SavePointHooks().redefine_memory_vars;
  // Only the first character counts, so "*" and "*abc" both reach the hook as null. A null name
  // takes the same path and means the same; an empty name is passed on as it is.
  if (redefine) redefine(name && name[0] == '*' ? nullptr : name);
}

// These names and the rows of kRows match one for one and in the same order, so a new function
// needs an entry in both lists.
DECLARE_SCRIPT_FUNCTION_NAME(GetVar)
DECLARE_SCRIPT_FUNCTION_NAME(GetVarF)
DECLARE_SCRIPT_FUNCTION_NAME(_GetVarB1st)
DECLARE_SCRIPT_FUNCTION_NAME(_GetVarB2nd)
DECLARE_SCRIPT_FUNCTION_NAME(SetVar)
DECLARE_SCRIPT_FUNCTION_NAME(SetVarF)
DECLARE_SCRIPT_FUNCTION_NAME(_SetVarB)
DECLARE_SCRIPT_FUNCTION_NAME(HasVar)
DECLARE_SCRIPT_FUNCTION_NAME(EraseVar)
DECLARE_SCRIPT_FUNCTION_NAME(InitGlobalVar)
DECLARE_SCRIPT_FUNCTION_NAME(GetGlobalVar)
DECLARE_SCRIPT_FUNCTION_NAME(SetGlobalVar)
DECLARE_SCRIPT_FUNCTION_NAME(HasGlobalVar)
DECLARE_SCRIPT_FUNCTION_NAME(_AddMemoryVerName)
DECLARE_SCRIPT_FUNCTION_NAME(_RedefinitionMemoryVar)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(GetVar, GetScriptVar),
    SCRIPT_FUNCTION_ROW(GetVarF, Script_GetVarF),
    SCRIPT_FUNCTION_ROW(_GetVarB1st, Script_GetVarB1st),
    SCRIPT_FUNCTION_ROW(_GetVarB2nd, Script_GetVarB2nd),
    SCRIPT_FUNCTION_ROW(SetVar, SetScriptVar),
    SCRIPT_FUNCTION_ROW(SetVarF, Script_SetVarF),
    SCRIPT_FUNCTION_ROW(_SetVarB, Script_SetVarB),
    SCRIPT_FUNCTION_ROW(HasVar, Script_HasVar),
    SCRIPT_FUNCTION_ROW(EraseVar, Script_EraseVar),
    SCRIPT_FUNCTION_ROW(InitGlobalVar, InitGlobalVar),
    SCRIPT_FUNCTION_ROW(GetGlobalVar, Script_GetGlobalVar),
    SCRIPT_FUNCTION_ROW(SetGlobalVar, Script_SetGlobalVar),
    SCRIPT_FUNCTION_ROW(HasGlobalVar, Script_HasGlobalVar),
    SCRIPT_FUNCTION_ROW(_AddMemoryVerName, AddMemoryVarName),
    SCRIPT_FUNCTION_ROW(_RedefinitionMemoryVar, RedefinitionMemoryVar),
};

}  // namespace

// The span points into kRows, which has static storage, so a caller may keep it.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::VariableFunctions() {
  return kRows;
}
