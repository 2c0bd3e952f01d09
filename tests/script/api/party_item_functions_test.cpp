// Every party, valet and item row as the scripts see it: its parameters (a wrong type
// and one argument too many raise the argument error of that row) and the
// form of its result.
#include "script/api/game_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "party_rows_fixture.h"

namespace party_item_functions_test {

// Checks a table of script rows with one generic test. From a row's name, parameter letters and
// result type, call() writes a Lua call and argument_error() the exact message that a bad call
// must raise. Every row is called with one argument too many and with valid arguments, and rows
// that take parameters also with a wrong last type and with no arguments. A second test covers how
// numbers, numeric text and nil convert.
struct row_t {
  const char* name;
  const char* parameters;  // one letter each: n number, b boolean
  const char* result;      // the Lua type pushed; "" for no result
};

// The rows run in this order on one mounted state, so what an earlier row changes is still there
// for the later ones. The test compares the form of a result and not its value, which keeps it
// independent of those changes.
const row_t kRows[] = {
    {"_BTL_ResetStatus", "b", "boolean"},
    {"BTL_ResetItem", "", "boolean"},
    {"BTL_ResetGameData", "", "boolean"},
    {"_BTL_TestStatus", "nnnnnnnnn", ""},
    {"_BTL_TestStatus2", "nnnnnnnnn", ""},
    {"_BTL_TestPoint", "nnnn", ""},
    {"BTL_IsExistPlayer", "n", "boolean"},
    {"BTL_EnterPlayer", "n", "boolean"},
    {"BTL_LeavePlayer", "n", "boolean"},
    {"BTL_GetActivePlayer", "", "number"},
    {"_BTL_SetActivePlayer", "n", "boolean"},
    {"BTL_NextActivePlayer", "", "number"},
    {"BTL_PrevActivePlayer", "", "number"},
    {"BTL_IsPlayerAlive", "", "boolean"},
    {"BTL_IsBossAlive", "", "boolean"},
    {"BTL_GetPlayerLevel", "", "number"},
    {"BTL_GetPlayerBestLevel", "", "number"},
    {"BTL_GetPlayerExp", "", "number"},
    {"BTL_SetPlayerLevel", "n", "number"},
    {"BTL_SetPlayerExp", "n", "number"},
    {"_BTL_SetBogy", "n", "boolean"},
    {"_BTL_IsValetAlive", "n", "boolean"},
    {"BTL_IsValetExist", "n", "boolean"},
    {"BTL_IsValetActive", "n", "boolean"},
    {"BTL_GetValetLevel", "n", "number"},
    {"BTL_GetValetMinLevel", "n", "number"},
    {"BTL_GetValetMaxLevel", "n", "number"},
    {"BTL_GetValetExp", "n", "number"},
    {"BTL_GetRemainExp", "n", "number"},
    {"BTL_GetTenderExp", "n", "number"},
    {"BTL_GetValetCount", "", "number"},
    {"BTL_SetValetActive", "nb", "boolean"},
    {"BTL_SetValetLevel", "nn", "number"},
    {"BTL_SetValetExp", "nn", "number"},
    {"BTL_AddValetExp", "nn", "number"},
    {"BTL_BuildUpValet", "nn", "number"},
    {"BTL_AddValet", "n", "number"},
    {"BTL_EraseValet", "n", "boolean"},
    {"BTL_ResetActiveValets", "", ""},
    {"BTL_PartyInValet", "n", "boolean"},
    {"BTL_PartyOutValet", "n", "boolean"},
    {"BTL_SwapValet", "nn", "boolean"},
    {"BTL_GetPartyCount", "", "number"},
    {"BTL_GetPartyLimit", "", "number"},
    {"BTL_HasPartyFreeSpace", "", "boolean"},
    {"BTL_OnChangeMP", "n", ""},
    {"BTL_RotItems", "", "boolean"},
    {"BTL_GetYoukon", "", "number"},
    {"BTL_GetYoukonLimit", "", "number"},
    {"BTL_SetYoukon", "n", "number"},
    {"BTL_AddYoukon", "n", "number"},
    {"_BTL_GetValetYoukon", "nn", "number"},
    {"_BTL_GetValetYoukonLimit", "nn", "number"},
    {"BTL_SetValetYoukon", "nnn", "number"},
    {"BTL_AddValetYoukon", "nnn", "number"},
    {"BTL_ComputeSetYoukonCost", "nnn", "number"},
    {"BTL_ComputeAddYoukonCost", "nnn", "number"},
    {"BTL_GetValetYourikiLimit", "", "number"},
    {"BTL_GetValetYouriki", "n", "number"},
    {"BTL_SetValetYouriki", "nn", "number"},
    {"BTL_AddValetYouriki", "nn", "number"},
    {"_BTL_IsActiveYouriki", "n", "boolean"},
    {"BTL_CheckYouriki", "", "boolean"},
    {"BTL_ActivateYouriki", "", ""},
    {"BTL_InactivateYouriki", "", ""},
    {"BTL_GetValetYourikiRank", "n", "number"},
    {"BTL_GetValetYourikiRankLimit", "n", "number"},
    {"BTL_GetValetYourikiRankSkill", "nn", "number"},
    {"BTL_SetValetYourikiRank", "nn", "number"},
    {"BTL_AddValetYourikiRank", "nn", "number"},
    {"DAT_HasSelectItem", "", "boolean"},
    {"DAT_UnselectItem", "", ""},
    {"DAT_GetSelectItemID", "", "number"},
    {"DAT_GetSelectItemGroup", "", "number"},
    {"DAT_GetSelectItemIndex", "", "number"},
    {"_DAT_GetSelectItemShortName", "", "string"},
    {"_DAT_GetSelectItemLongName", "", "string"},
    {"_DAT_GetSelectItemStaticFlags", "n", "number"},
    {"DAT_GetSelectItemFlags", "", "number"},
    {"DAT_GetSelectItemType", "", "number"},
    {"_DAT_GetSelectItemStackInit", "n", "number"},
    {"_DAT_GetSelectItemStackLimit", "n", "number"},
    {"DAT_GetSelectItemStack", "", "number"},
    {"DAT_GetSelectItemRot", "", "number"},
    {"DAT_GetSelectItemLevel", "", "number"},
    {"DAT_GetSelectItemOwner", "", "number"},
    {"_DAT_GetSelectItemAppendsLimit", "n", "number"},
    {"DAT_GetSelectItemAppends", "", "number"},
    {"DAT_SetSelectItemStack", "n", "boolean"},
    {"DAT_SetSelectItemRot", "n", "boolean"},
    {"DAT_SetSelectItemLevel", "n", "boolean"},
    {"DAT_SetSelectItemFlags", "n", "boolean"},
    {"DAT_SetSelectEquopmentAutoLF", "n", "boolean"},
    {"DAT_EraseItemDungeon", "", ""},
    {"DAT_LostItem", "b", ""},
    {"_DAT_MakeItem", "nnnn", "boolean"},
    {"DAT_GetItemLimit", "", "number"},
    {"DAT_GetStorageLimit", "", "number"},
    {"DAT_SetItemLimit", "n", ""},
    {"DAT_SetStorageLimit", "n", ""},
    {"DAT_GetItemCount", "", "number"},
    {"DAT_GetStorageCount", "", "number"},
    {"DAT_GetDeliveryCount", "", "number"},
    {"DAT_SelectItem", "n", "boolean"},
    {"DAT_SelectStorage", "n", "boolean"},
    {"DAT_SelectDelivery", "n", "boolean"},
    {"DAT_HasItem", "n", "boolean"},
    {"DAT_HasStorage", "n", "boolean"},
    {"DAT_HasDelivery", "n", "boolean"},
    {"DAT_FindItem", "", "boolean"},
    {"DAT_FindStorage", "", "boolean"},
    {"DAT_FindDelivery", "", "boolean"},
    {"DAT_CanEraseItem", "", "number"},
    {"DAT_EraseItem", "", "boolean"},
    {"DAT_EraseItem2", "nn", "boolean"},
    {"DAT_CanEquip", "n", "number"},
    {"DAT_Equip", "n", "boolean"},
    {"DAT_CanUnequip", "", "number"},
    {"DAT_Unequip", "", "boolean"},
    {"DAT_CanAddItem", "", "number"},
    {"DAT_AddItem", "", "boolean"},
    {"DAT_CanAddStorage", "", "number"},
    {"DAT_AddStorage", "", "boolean"},
    {"DAT_CanAllStorage", "b", "number"},
    {"DAT_AllStorage", "b", "boolean"},
    {"DAT_CanAddDelivery", "", "number"},
    {"DAT_AddDelivery", "", "boolean"},
};

// Any letter other than b is treated as a number, here and in the three helpers below, so a new
// kind of parameter has to be added to all four.
const char* type_name(char letter) { return letter == 'b' ? "boolean" : "number"; }
// Zero and false are enough, since a row must push its declared type even when the id or index
// finds nothing.
const char* valid_value(char letter) { return letter == 'b' ? "false" : "0"; }
// A value of the other kind: a boolean for a number, a number for a boolean.
const char* wrong_value(char letter) { return letter == 'b' ? "0" : "true"; }
// Names the Lua type of what wrong_value() returns. The two must stay in step, because the error
// message quotes this type.
const char* wrong_type(char letter) { return letter == 'b' ? "number" : "boolean"; }

// Builds the call text, with wrong_at counted from 0. Passing the parameter count matches no
// position and so leaves all arguments valid. For DAT_EraseItem2 with "nn", a wrong_at of 1 gives
// "DAT_EraseItem2(0, true)", and a wrong_at of 2 with extra set gives "DAT_EraseItem2(0, 0, 7)".
std::string call(const row_t& row, size_t wrong_at, bool extra) {
  const std::string parameters = row.parameters;
  std::string args;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i) args += ", ";
    args += i == wrong_at ? wrong_value(parameters[i]) : valid_value(parameters[i]);
  }
  // A row without parameters takes the extra value without a comma, as "(, 7)" would be a syntax
  // error and never reach the row.
  if (extra) args += parameters.empty() ? "7" : ", 7";
  return std::string(row.name) + "(" + args + ")";
}

// Here index counts from 1, as in the message, so callers add one to a position used with call().
// The text is compared whole, including the line break, the indent and the final newline.
std::string argument_error(const row_t& row, size_t index, const char* provided, const char* expected) {
  return "error: error in function '" + std::string(row.name) + "'.\n     argument #" +
         std::to_string(index) + " is '" + provided + "'; '" + expected + "' expected.\n";
}

class GameFunctions : public game_rows_test::GameRowsTest {};

TEST_F(GameFunctions, EveryRowTestsItsArgumentsAndPushesItsResultForm) {
  mount_party();
  for (const row_t& row : kRows) {
    // Names the row in a failure, which the shared assertions below could not tell apart
    // otherwise.
    SCOPED_TRACE(row.name);
    const std::string parameters = row.parameters;
    const size_t n = parameters.size();
    // The surplus 7 sits at position n + 1, where no parameter is declared, so the expected type
    // is "[no object]".
    EXPECT_EQ(run("return " + call(row, n, true)), argument_error(row, n + 1, "number", "[no object]"));
    if (n > 0) {
      // Only the last argument is wrong, so an error that names position n also shows that the
      // arguments before it were accepted.
      const char last = parameters[n - 1];
      EXPECT_EQ(run("return " + call(row, n - 1, false)),
                argument_error(row, n, wrong_type(last), type_name(last)));
      // Every declared parameter must be present.
      EXPECT_EQ(run("return " + std::string(row.name) + "()"),
                argument_error(row, 1, "[no object]", type_name(parameters[0])));
    }
    // The count separates a row that pushes nothing, "0 nil", from one that pushes an explicit
    // nil, which would read "1 nil". A number row gives "1 number".
    const std::string expected = *row.result ? std::string("1 ") + row.result : "0 nil";
    // select('#', ...) counts the pushed results, and the parentheses in (...) cut the list down
    // to its first value, so pack returns exactly two values.
    EXPECT_EQ(run("local function pack(...) return select('#', ...), (...) end "
                  "local n, v = pack(" +
                  call(row, n, false) + ") return n .. ' ' .. type(v)"),
              expected);
  }
}

TEST_F(GameFunctions, NumbersConvertAsTheFrameDoes) {
  mount_party();
  // A numeric text is a number; a fraction is truncated toward zero.
  EXPECT_EQ(run("return BTL_SetYoukon('12')"), "12");
  // Truncation gives -2 where rounding down would give -3. The 12 set before it then leaves 10,
  // which the next line reads back.
  EXPECT_EQ(run("return BTL_AddYoukon(-2.9)"), "-2");
  EXPECT_EQ(run("return BTL_GetYoukon()"), "10");
  // nil is no number, and a boolean parameter takes nil as false.
  EXPECT_EQ(run("return BTL_SetYoukon(nil)"),
            "error: error in function 'BTL_SetYoukon'.\n     argument #1 is 'nil'; 'number' expected.\n");
  // The nil passes the argument check and the row answers with a number, unlike BTL_SetYoukon(nil)
  // above.
  EXPECT_EQ(run("return DAT_CanAllStorage(nil)"), "0");
}

}  // namespace
