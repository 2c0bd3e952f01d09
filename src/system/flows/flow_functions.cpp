/*
 * Binds three script names to thin wrappers over the save menu, the load menu and the window's
 * close messages. The rows have static storage, so the span handed out stays valid for the whole
 * run.
 */
#include "system/flows/flow_functions.h"

#include "app/window/main_window.h"
#include "platform/win32/messages.h"
#include "platform/win32/window_class.h"
#include "script/api/script_bindings.h"
#include "system/saveload/save_menus.h"

namespace {

bool SaveMenu(bool switchable) { return open_save_menu(true, switchable); }
bool LoadMenu() { return open_load_menu(true); }

// At once ends the program without a question; otherwise the ordinary close,
// which asks.
void QuitGame(bool now) {
  if (!g_MainWindow) return;
  // SendMessageA returns only after the window procedure has dealt with the message.
  SendMessageA(g_MainWindow, now ? kMsgCloseNow : WM_CLOSE, 0, 0);
}

DECLARE_SCRIPT_FUNCTION_NAME(_SaveMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_QuitGame)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_SaveMenu, SaveMenu),
    SCRIPT_FUNCTION_ROW(_LoadMenu, LoadMenu),
    SCRIPT_FUNCTION_ROW(_QuitGame, QuitGame),
};

}  // namespace

std::span<const plovik::script_api::script_function_row_t> FlowScriptFunctions() { return kRows; }
