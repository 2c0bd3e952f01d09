// The system layer's wiring: the title's script functions join the script
// API's registration.
#include "system/system_wiring.h"

#include "script/api/script_bindings.h"
#include "system/title_functions.h"

void register_system() { plovik::script_api::AddLaterScriptFunctions(TitleScriptFunctions()); }
