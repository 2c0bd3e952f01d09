// Fills what the settings pages and the main window's commands ask of the
// message windows and the auto and skip modes.
#include "script/scenario_wiring.h"

#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "script/auto_skip.h"
#include "script/message_window.h"
#include "script/message_window_draw.h"
#include "script/scenario_state.h"

void InstallScenarioPage() {
  InstallMessageWindowDrawing();
  SettingsHooks.apply_message_window_alpha = ApplyMessageWindowAlpha;
  SettingsHooks.take_message_font = OnMessageFontChanged;
  MainWindowHooks.toggle_skip_mode = ToggleSkipMode;
  MainWindowHooks.toggle_auto_mode = ToggleAutoMode;
  MainWindowHooks.skip_mode_on = [] { return Scenario().skip_request; };
  MainWindowHooks.auto_mode_on = [] { return Scenario().auto_mode; };
  MainWindowHooks.skip_mode_allowed = [] { return !Scenario().input_locked && !Scenario().skip_disabled; };
  MainWindowHooks.auto_mode_allowed = [] { return !Scenario().input_locked; };
}
