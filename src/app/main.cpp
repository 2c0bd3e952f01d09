// The program's entry: the shell's components are wired into start-up, and the
// higher subsystems fill the shell's frame slots and the lower layers' hooks
// (the shell's own library cannot see them). The exit status is 0 for a
// normal end (quit, cancel, a second instance) and 1 when a start-up step
// failed.
#include "app/device/texture_filters.h"
#include "app/frame/main_loop.h"
#include "app/startup/startup.h"
#include "app/window/main_window.h"
#include "core/balloon/balloon.h"
#include "core/graphic/state_scope.h"
#include "menu/menu.h"
#include "menu2/widgets.h"
#include "platform/win32/quit_signals.h"
#include "script/api/script_api_wiring.h"
#include "script/script_wiring.h"

namespace {

// The older list menu sees every message first and never swallows one.
bool list_menu_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CMenu::FilterMessage(window, message, wparam, lparam);
  return false;
}
void set_default_menu_frame() { CMenu::SetDefaultFrame("frame.png"); }

void InstallHigherSubsystems() {
  frame_services_t& s = FrameServices;
  s.widgets_advance = menu2::AdvanceRootWidgets;
  s.widgets_draw = menu2::DrawRootWidgets;
  s.balloons_clear_drawn = CBalloon::ClearDrawnFlags;
  s.balloons_draw = CBalloon::DrawAll;
  s.menus_update = CMenu::UpdateAll;
  s.menus_draw = CMenu::DrawAll;
  MainWindowHooks.list_menu_message = list_menu_message;
  StartupHooks.set_default_menu_frame = set_default_menu_frame;
  StartupHooks.set_list_menu_font_height = CMenu::SetDefaultFontHeight;
  plovik::graphic::ApplyUserTextureFilters = ApplyUserTextureFilterSettings;
  InstallScriptSystem();
  InstallScriptApi();
}

}  // namespace

int main() {
  // First of all: Ctrl+C and SIGTERM end the program at any stage.
  platform::win32::InstallQuitSignals();
  InstallShellHooks();
  InstallHigherSubsystems();
  return ExitCodeFor(RunProgram());
}
