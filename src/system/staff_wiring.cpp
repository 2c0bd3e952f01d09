// The staff roll's script function joins the script API.
#include "system/staff_wiring.h"

#include "script/api/script_bindings.h"
#include "system/staff_process.h"

namespace {

DECLARE_SCRIPT_FUNCTION_NAME(_BeginStaffroll)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_BeginStaffroll, BeginStaffroll),
};

}  // namespace

void register_staff_roll() { plovik::script_api::AddLaterScriptFunctions(kRows); }
