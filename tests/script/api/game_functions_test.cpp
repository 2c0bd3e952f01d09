// The declarations of the floor and battle-run rows: names in registration
// order, every parameter's script type with the exact error a wrong type and
// one argument too many give, and the form of the result.
#include "script/api/game_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/api/battle_run_functions.h"
#include "script/api/floor_functions.h"
#include "script/api/game_rows_fixture.h"

namespace game_functions_test {

// One table of rows drives three tests: its names are compared with what the floor and battle-run
// tables register, and its parameter letters and result word are turned into Lua calls by the
// helpers below. The fixture runs each call and gives back text, either the results or the error
// message, so checks are plain string comparisons. A new script function needs a row here, at the
// place where it is registered.
struct declaration_t {
  const char* name;
  // One letter per parameter: n number, b boolean, s string.
  const char* parameters;
  // "nothing", "boolean", "number", "string" or "string or nil".
  const char* result;
};

// Floor rows come first, then battle-run rows, since RowsAreRegisteredInOrder compares the whole
// sequence. The helpers know only n and b; another letter is handled as a string, so a mistyped
// letter shows up as a wrong expected error and not as a bad row.
const declaration_t kDeclarations[] = {
    {"BTL_IsSacrifice", "", "boolean"},
    {"_BTL_InitFloor", "nnnb", "number"},
    {"_BTL_GetStageID", "n", "number"},
    {"_BTL_NextFloor", "bbbb", "boolean"},
    {"_BTL_GetFloorName", "n", "string or nil"},
    {"_BTL_GetFloorNameEx", "n", "string or nil"},
    {"BTL_GetDropInfName", "", "string or nil"},
    {"BTL_FindEntryFloorSerial", "n", "number"},
    {"BTL_FindBossFloorSerial", "n", "number"},
    {"_BTL_GetTerrain", "n", "number"},
    {"_BTL_GetFloorNo", "n", "number"},
    {"_BTL_GetFloorLevel", "n", "number"},
    {"_BTL_IsAccelHungry", "n", "boolean"},
    {"_BTL_Initialize", "b", "boolean"},
    {"BTL_Initialized", "", "nothing"},
    {"BTL_HasRestore", "", "boolean"},
    {"BTL_RestoreData", "", "boolean"},
    {"_BTL_LoadStratum", "b", "boolean"},
    {"_BTL_LoadRawStratum", "nsb", "boolean"},
    {"BTL_GetRoomSizeX", "", "number"},
    {"BTL_GetRoomSizeZ", "", "number"},
    {"BTL_IsStayEnemy", "", "boolean"},
    {"BTL_GetEnemyCount", "", "number"},
    {"_Btl_GetOppositeDir", "nnn", "number"},
    {"_BTL_SetPlayer", "nnn", "boolean"},
    {"BTL_GetPlayerX", "", "number"},
    {"BTL_GetPlayerZ", "", "number"},
    {"BTL_GetPlayerDir", "", "number"},
    {"_BTL_AddAnyUnit", "nnnnnnnn", "boolean"},
    {"_BTL_AddSelectItem", "nn", "boolean"},
    {"_BTL_AddInitialEnemy", "nn", "boolean"},
    {"_BTL_AddInitialRescueEnemy", "n", "boolean"},
    {"_BTL_ZakoKotodamaCanceller", "", "boolean"},
    {"_BTL_ZakoYoukonCanceller", "", "boolean"},
    {"_BTL_ZakoYourikiCanceller", "", "boolean"},
    {"BTL_ReserveZako", "", "boolean"},
    {"BTL_ReserveMutant", "", "boolean"},
    {"BTL_AddInitialStop", "", "boolean"},
    {"BTL_AddInitialStopSp", "n", "nothing"},
    {"BTL_AddInitialTrap_", "b", "boolean"},
    {"BTL_AddInitialItem", "", "boolean"},
    {"_BTL_AddRewardItem", "nnnnn", "number"},
    {"_BTL_AddRescuedItem", "nnn", "boolean"},
    {"_BTL_PopupKotodama", "nnb", "nothing"},
    {"_BTL_PopupYoukon", "nb", "nothing"},
    {"_BTL_LookPlayer", "n", "boolean"},
    {"_BTL_LookBoss", "nnnnnnnnnn", "boolean"},
    {"BTL_PreLoad", "n", "nothing"},
    {"BTL_GetCurseRate", "", "number"},
    {"BTL_SetCurseRate", "n", "nothing"},
    {"BTL_GetMutantRate", "", "number"},
    {"BTL_SetMutantRate", "n", "nothing"},
    {"BTL_GetMutantLevel", "", "number"},
    {"BTL_SetMutantLevel", "n", "nothing"},
    {"BTL_IsVisible", "", "boolean"},
    {"BTL_SetVisible", "b", "nothing"},
    {"BTL_IsActive", "", "boolean"},
    {"_BTL_SetActive", "bb", "nothing"},
    {"_BTL_Run", "", "boolean"},
    {"_BTL_ReserveWinEvent", "", "boolean"},
    {"_BTL_Release", "", "nothing"},
    {"BTL_GetLatestResult", "", "number"},
    {"BTL_GetLatestValue", "", "number"},
    {"BTL_GetLatestFlags", "", "number"},
    {"BTL_SetLatestResult", "n", "boolean"},
    {"BTL_SetLatestValue", "n", "boolean"},
    {"BTL_SetLatestFlags", "n", "boolean"},
    {"BTL_IsOperationGuide", "", "boolean"},
    {"_BTL_SetOperationGuide", "bnn", "nothing"},
    {"_BTL_GetInputKeyText", "nnbb", "string or nil"},
    {"BTL_RequestRescue", "n", "boolean"},
    {"BTL_GetRescueID", "", "number"},
    {"BTL_RescueIDtoEnemyRace", "n", "number"},
    {"BTL_CanRescue", "", "number"},
    {"BTL_SucceedRescue", "n", "boolean"},
    {"BTL_IsSucceedRescue", "", "boolean"},
    {"BTL_CollectRescue", "", "boolean"},
    {"RequestGameServer", "ss", "string"},
};

// A value each parameter type accepts, and one it refuses with the type
// name the error then shows.
std::string accepted(char type) { return type == 'n' ? "1" : type == 'b' ? "false" : "'x'"; }
// Lua converts between numbers and strings, so either could pass for the other; a boolean passes
// for neither. A boolean parameter gets 0 instead.
std::string refused(char type) { return type == 'b' ? "0" : "true"; }
// Has to stay in step with refused(): 0 is reported as a number, true as a boolean.
std::string refused_name(char type) { return type == 'b' ? "number" : "boolean"; }
std::string type_name(char type) { return type == 'n' ? "number" : type == 'b' ? "boolean" : "string"; }

// Builds the source of one call. With refuse_at left at -1 no index matches and every argument is
// acceptable; for "_BTL_InitFloor" with "nnnb", refuse_at 1 gives "_BTL_InitFloor(1, true, 1,
// false)". The index counts from 0, unlike the argument number in the error.
std::string call(const declaration_t& row, int refuse_at = -1, bool extra = false) {
  std::string text = std::string(row.name) + "(";
  const std::string parameters = row.parameters;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i) text += ", ";
    text += int(i) == refuse_at ? refused(parameters[i]) : accepted(parameters[i]);
  }
  // The surplus argument is a number, which the test then expects to see named as the provided
  // type; without parameters it stands alone, with no comma before it.
  if (extra) text += parameters.empty() ? "7" : ", 7";
  return text + ")";
}

// The index counts from 1. The text is compared whole, so the line break, the five spaces and the
// closing newline all matter: "_BTL_GetStageID(true)" must report argument #1 is 'boolean';
// 'number' expected.
std::string argument_error(const char* name, size_t index, const std::string& provided,
                           const std::string& expected) {
  return "error: error in function '" + std::string(name) + "'.\n     argument #" + std::to_string(index) +
         " is '" + provided + "'; '" + expected + "' expected.\n";
}

using GameFunctionDeclarations = test_support::game_rows_test_t;

// Comparing complete lists catches a row that is missing, added, repeated or moved, also one moved
// from one table to the other.
TEST_F(GameFunctionDeclarations, RowsAreRegisteredInOrder) {
  std::vector<std::string> registered;
  for (const auto& row : plovik::script_api::FloorFunctions()) registered.emplace_back(row.name);
  for (const auto& row : plovik::script_api::BattleRunFunctions()) registered.emplace_back(row.name);
  std::vector<std::string> declared;
  for (const declaration_t& row : kDeclarations) declared.emplace_back(row.name);
  EXPECT_EQ(registered, declared);
}

// Only one argument is wrong at a time, so the error must name exactly that position:
// "_BTL_LoadRawStratum(1, true, false)" has to blame argument #2 and ask for a string.
TEST_F(GameFunctionDeclarations, EveryParameterIsTestedAndNoArgumentMayFollow) {
  for (const declaration_t& row : kDeclarations) {
    const std::string parameters = row.parameters;
    for (size_t i = 0; i < parameters.size(); ++i)
      EXPECT_EQ(run(call(row, int(i))),
                argument_error(row.name, i + 1, refused_name(parameters[i]), type_name(parameters[i])))
          << row.name;
    // For a surplus argument the roles turn round: a number was provided where "[no object]" was
    // expected. With "nnnb" that is argument #5.
    EXPECT_EQ(run(call(row, -1, true)),
              argument_error(row.name, parameters.size() + 1, "number", "[no object]"));
    // An empty call is an error only for a function that takes parameters. All arguments are
    // missing at once, and the first is the one reported.
    if (!parameters.empty()) {
      const std::string missing = std::string(row.name) + "()";
      EXPECT_EQ(run(missing), argument_error(row.name, 1, "[no object]", type_name(parameters[0])));
    }
  }
}

// These calls pass the type checks, so the functions really run, one after another in table order.
// What one of them changes in the game data is still there for the next, as the fixture clears it
// only after the test.
TEST_F(GameFunctionDeclarations, ResultsHaveTheirForm) {
  for (const declaration_t& row : kDeclarations) {
    // select('#', ...) counts the results, so returning nothing ("0 nil") differs from returning a
    // nil ("1 nil"). The inner parentheses cut the list to one value and turn an empty list into
    // nil; without them type() would raise an error when there is no result.
    const std::string form =
        run("local function form(...) return select('#', ...) .. ' ' .. type((...)) end "
            "return form(" +
            call(row) + ")");
    const std::string expected = row.result;
    if (expected == "nothing")
      EXPECT_EQ(form, "0 nil") << row.name;
    else if (expected == "string or nil")
      EXPECT_TRUE(form == "1 string" || form == "1 nil") << row.name << ": " << form;
    else
      EXPECT_EQ(form, "1 " + expected) << row.name;
  }
}

}  // namespace
