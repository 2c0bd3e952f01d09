// The wrappers take the scripts' argument orders: sixteen texts and five
// animation names arrive one by one.
#include "script/api/choice_functions.h"

#include <new>

#include "framework/graphics/font/d3d_font.h"
#include "script/api/script_bindings.h"
#include "script/choices/choice_commands.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/utility_commands.h"
#include "script/portraits/portraits_face.h"

namespace {

using text_t = const char*;

// The wrapper demands all nineteen arguments, so a script must pass nil for each unused choice,
// and nil arrives here as null. A call such as _select(1, false, 0, "A", "B") has only five
// arguments and raises an argument error before this function runs.
void select(int32_t id, bool cancel, int32_t cursor, text_t c0, text_t c1, text_t c2, text_t c3, text_t c4,
            text_t c5, text_t c6, text_t c7, text_t c8, text_t c9, text_t c10, text_t c11, text_t c12,
            text_t c13, text_t c14, text_t c15) {
  // The array ends with this call and its texts belong to Lua strings, so whatever is needed later
  // has to be copied. The order of the entries is the slot order, and more than kChoiceSlots of
  // them would not compile.
  const char* choices[kChoiceSlots] = {c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15};
  Script_select(id, cancel, cursor, choices);
}

// Takes seventeen arguments in the same way, with nil for each unused label. The index is passed
// on without a range test.
void branch(int32_t index, text_t l0, text_t l1, text_t l2, text_t l3, text_t l4, text_t l5, text_t l6,
            text_t l7, text_t l8, text_t l9, text_t l10, text_t l11, text_t l12, text_t l13, text_t l14,
            text_t l15) {
  const char* labels[kChoiceSlots] = {l0, l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15};
  Script_branch(index, labels);
}

// The five animation names must all be given, nil included, which makes seven arguments with the
// object and the code.
void setlink(text_t object, int32_t code, text_t a0, text_t a1, text_t a2, text_t a3, text_t a4) {
  const char* animations[kLinkAnimationSlots] = {a0, a1, a2, a3, a4};
  Script_setlink(object, code, animations);
}

// The float parameters make the wrapper round both script numbers to single precision before they
// reach SetMenuAnchor.
void SetMenuPos(float x, float y) { SetMenuAnchor(x, y); }
void ReleaseUserIcon() { D3DFont::ReleaseUserIcon(); }
// A failed load is returned as a box holding 0, not as Lua false; nil comes back only if the box
// itself cannot be allocated.
plovik::script_api::boxed_bool_t LoadUserIcon(text_t path, int32_t div_x, int32_t div_y, int32_t size) {
  return {Script_LoadUserIcon(path, div_x, div_y, size) ? 1 : 0};
}
// The fields start at 0, so one that the font call leaves untouched has a defined value. Returning
// the struct by value requires a native_t push for USERICONINF, since the wrapper picks the push
// by return type.
USERICONINF GetUserIconInfo() {
  USERICONINF info{0, 0, 0};
  D3DFont::GetUserIconInfo(&info.div_x, &info.div_y, &info.size);
  return info;
}

// The macro turns its argument into the script-visible text, leading underscore included, so
// renaming an entry here and in its row changes the name that scripts must call.
DECLARE_SCRIPT_FUNCTION_NAME(_haslink)
DECLARE_SCRIPT_FUNCTION_NAME(_clearlink)
DECLARE_SCRIPT_FUNCTION_NAME(_setlink)
DECLARE_SCRIPT_FUNCTION_NAME(_startlink)
DECLARE_SCRIPT_FUNCTION_NAME(_face)
DECLARE_SCRIPT_FUNCTION_NAME(_random)
DECLARE_SCRIPT_FUNCTION_NAME(_frandom)
DECLARE_SCRIPT_FUNCTION_NAME(_clearlot)
DECLARE_SCRIPT_FUNCTION_NAME(_setlot)
DECLARE_SCRIPT_FUNCTION_NAME(_totallot)
DECLARE_SCRIPT_FUNCTION_NAME(_getlot)
DECLARE_SCRIPT_FUNCTION_NAME(_select)
DECLARE_SCRIPT_FUNCTION_NAME(_param)
DECLARE_SCRIPT_FUNCTION_NAME(_branch)
DECLARE_SCRIPT_FUNCTION_NAME(_is_exist)
DECLARE_SCRIPT_FUNCTION_NAME(_SetMenuPos)
DECLARE_SCRIPT_FUNCTION_NAME(_SetMenuColor)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadUserIcon)
DECLARE_SCRIPT_FUNCTION_NAME(_ReleaseUserIcon)
DECLARE_SCRIPT_FUNCTION_NAME(_GetUserIconPath)
DECLARE_SCRIPT_FUNCTION_NAME(_GetUserIconInfo)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_haslink, Script_haslink),
    SCRIPT_FUNCTION_ROW(_clearlink, ClearLinks),
    SCRIPT_FUNCTION_ROW(_setlink, setlink),
    SCRIPT_FUNCTION_ROW(_startlink, Script_startlink),
    SCRIPT_FUNCTION_ROW(_face, ShowFace),
    SCRIPT_FUNCTION_ROW(_random, Script_random),
    SCRIPT_FUNCTION_ROW(_frandom, Script_frandom),
    SCRIPT_FUNCTION_ROW(_clearlot, Script_clearlot),
    SCRIPT_FUNCTION_ROW(_setlot, Script_setlot),
    SCRIPT_FUNCTION_ROW(_totallot, Script_totallot),
    SCRIPT_FUNCTION_ROW(_getlot, Script_getlot),
    SCRIPT_FUNCTION_ROW(_select, select),
    SCRIPT_FUNCTION_ROW(_param, Script_param),
    SCRIPT_FUNCTION_ROW(_branch, branch),
    SCRIPT_FUNCTION_ROW(_is_exist, Script_is_exist),
    SCRIPT_FUNCTION_ROW(_SetMenuPos, SetMenuPos),
    SCRIPT_FUNCTION_ROW(_SetMenuColor, SetMenuColour),
    SCRIPT_FUNCTION_ROW(_LoadUserIcon, LoadUserIcon),
    SCRIPT_FUNCTION_ROW(_ReleaseUserIcon, ReleaseUserIcon),
    SCRIPT_FUNCTION_ROW(_GetUserIconPath, Script_GetUserIconPath),
    SCRIPT_FUNCTION_ROW(_GetUserIconInfo, GetUserIconInfo),
};

}  // namespace

// The table has static storage, so the returned span outlives the call.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ChoiceFunctions() {
  return kRows;
}
