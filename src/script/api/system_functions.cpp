// The scenario system's functions from "_branch" to "GetTimer", in
// registration order (the rows that other tables declare are left out).
#include <algorithm>
#include <cstdint>

#include "app/app_globals.h"
#include "app/online/info_server.h"
#include "app/settings/settings_dialog.h"
#include "app/window/main_window.h"
#include "framework/graphics/d3d_application.h"
#include "menu/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window_class.h"
#include "plib/clock.h"
#include "plib/module_info.h"
#include "plib/resource_path.h"
#include "script/api/script_bindings.h"
#include "script/api/shell_hooks.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/host/script_system.h"
#include "script/host/system_flags.h"
#include "script/message/message_box.h"
#include "script/message/message_window.h"
#include "script/replay/replay_record.h"
#include "script/replay/save_point.h"
#include "script/replay/script_reset.h"
#include "script/scenario_state.h"
#include "script/scenario_system_commands.h"
#include "script/system_layer_services.h"
#include "script/text/text_layout.h"

namespace {

using plovik::script_api::const_handle_t;

// The main window's immediate end (WM_USER + 10).
constexpr uint32_t kQuitAtOnceMessage = 1034;
// Logical screen size.
constexpr int32_t kBaseWidth = 1280;
// The base size is fixed and doesn't follow the window; ClientWidthBase and ClientHeightBase
// report it, while ClientWidth and ClientHeight report the current screen size.
constexpr int32_t kBaseHeight = 720;
// Custom text positions below this stand for none.
constexpr int32_t kLowestTextPosition = -10000;
// Used by SetTextColumn when a script asks for fewer than one column.
constexpr int32_t kDefaultTextColumns = 28;

// A monotonic clock doesn't jump when the system time is changed, so scripts can subtract two
// readings to measure a span.
double GetTimer() { return ReadMonotonicClock(); }

// Scripts choose only whether the game data is loaded; the second argument of the reset is fixed
// at 0.
void InitVar(bool load_game_data) { ResetScriptSystem(load_game_data ? 1 : 0, 0); }

// The fraction of the scene's height becomes a row, in single precision.
void Message(const char* text, bool modal, float fraction) {
  // While choices are being replayed the message is dropped before any work is done, the modal
  // kind included, so it can't hold up the replay.
  if (ChoiceReplay().replaying) return;
  // A nil text counts as an empty one. The expanded string is kept in a local because
  // Script_Message gets a pointer into it.
  const std::string expanded = ExpandGlobalWords(text ? text : "");
  const float height = static_cast<float>(SceneRect.bottom - SceneRect.top);
  // The product is cut to a whole row before the scene's top is added. With a scene from 60 to 780
  // the height is 720, and a fraction of 0.25 gives 180 + 60 = 240.
  Script_Message(static_cast<int32_t>(height * fraction) + SceneRect.top, expanded.c_str(), modal);
}

// The hook may be unset; the handle then holds a null pointer instead of a label.
const_handle_t saved_label() {
  const auto field = SavePointHooks().saved_label_field;
  return {field ? field() : nullptr};
}

// A fast-forward to a saved page ends after its current step.
void abort_save_point() {
  if (!ChoiceReplay().replaying) return;
  ScenarioRunState& state = Scenario();
  // Raising the page count to the target makes the replay look complete. The maximum keeps it from
  // going back: with a target of 10, a count of 3 becomes 10 and a count of 12 stays 12.
  state.replay_pages = std::max(state.replay_pages, ReplayProgress().target_pages);
}

// With MovieSkip set this is false without asking the player, so a script that loops on it doesn't
// wait even if a movie is playing.
bool waitmovie() { return !AppSettings.MovieSkip && ChoiceServices().MoviePlaying(); }
void stopmovie() { ChoiceServices().StopMovie(); }

int32_t ClientWidth() { return ScreenWidth; }
int32_t ClientHeight() { return ScreenHeight; }
int32_t ClientWidthBase() { return kBaseWidth; }
int32_t ClientHeightBase() { return kBaseHeight; }
// Measured from the scene's rectangle, which may be placed and sized differently from the whole
// screen; Message places its row in the same rectangle.
int32_t VisualWidth() { return SceneRect.right - SceneRect.left; }
int32_t VisualHeight() { return SceneRect.bottom - SceneRect.top; }
// Only the low 16 bits of the product version number reach the script: 0x00010203 would give
// 0x0203, which is 515.
int32_t GetVersion() { return static_cast<uint16_t>(GetProductVersionNumber()); }
// Either reason is enough: the skip mode of the current run or the player's setting that turns the
// effects off.
bool IsEffectSkip() { return Scenario().skip_mode || AppSettings.AdvEffectEnable == 0; }
bool IsHSceneSkip() { return AppSettings.HSceneSkip != 0; }
// A window style of zero stands for full screen; there is no separate flag to ask.
bool IsFullScreen() { return WindowedStyle == 0; }

// WM_CLOSE is the ordinary request to close, which the window procedure may answer as it likes;
// the other message ends the window without that step. Both go through the hook, so a replaced
// hook sees them instead of the window.
void QuitGame(bool at_once) { ShellHooks().send_main_window(at_once ? kQuitAtOnceMessage : WM_CLOSE); }
// Only raises a flag in the run state. The call returns to the script, and the restart is left to
// the code that reads the flag.
void FromStartScript() { Scenario().restart_requested = true; }

// The menu is an entry that may be empty. The script then gets false, the same answer as when the
// menu itself returns false, so it can't tell the two apart.
bool SaveMenu(bool switchable) {
  const auto& open = ScenarioSystemLayer().script_save_menu;
  return open && open(switchable);
}
// Follows the same rule as SaveMenu: no menu installed means false.
bool LoadMenu() {
  const auto& open = ScenarioSystemLayer().script_load_menu;
  return open && open();
}
// Importing and exporting saves is not offered.
bool no_import_export() { return false; }
// Takes its two arguments and ignores them, so scripts that call it still run.
void SetImportSource(const char*, const char*) {}

// Opens on the sound page. The dialog is modal, so the script goes on only after it is closed.
void OpenConfig() { ShellHooks().open_settings_dialog(kSettingsCommandSound); }
void ChangeScreen() { ShellHooks().toggle_display_mode(); }

// All three flags are written on each call; a script can't change one and leave the others as they
// were.
void SetEnterCursor(bool shown, bool follows_text, bool hidden) {
  ScenarioRunState& state = Scenario();
  state.windows_shown = shown;
  state.mark_follows_text = follows_text;
  state.mark_hidden = hidden;
}

int32_t GetTextFontSizeBase() { return LineHeight(); }
// The factor is applied in double and the fraction dropped: a line height of 24 gives 34.8, so 34.
int32_t GetTextHeightBase() { return static_cast<int32_t>(1.45 * LineHeight()); }
int32_t GetTextFontSize() {
  // Windows allows lfHeight to be zero for a default size or negative for a character height.
  // Neither is a usable pixel size here, so both fall back to the base size.
  const int32_t height = CurrentWindow().font_desc.log_font.lfHeight;
  return height > 0 ? height : GetTextFontSizeBase();
}
// Keeps the base gap between lines instead of scaling it. With a base font of 24 and a base height
// of 34 the gap is 10, so a font of 30 gives 40.
int32_t GetTextHeight() { return GetTextFontSize() + GetTextHeightBase() - GetTextFontSizeBase(); }

// The value is stored as it comes, with no range check.
void SetTextDrawTime(double seconds) { Scenario().char_time_override = seconds; }
void SetTextDrawPoint(int32_t x, int32_t y) {
  // Each coordinate is judged alone, so one may be set and the other not. The limit itself still
  // counts as a position: -10000 is kept and -10001 becomes kNoTextPosition.
  auto position = [](int32_t v) { return v < kLowestTextPosition ? kNoTextPosition : v; };
  Scenario().text_pos_x = position(x);
  Scenario().text_pos_y = position(y);
}
// Zero and negative counts restore the default of 28; there is no upper limit.
void SetTextColumn(int32_t columns) { Scenario().text_columns = columns < 1 ? kDefaultTextColumns : columns; }

void SetMenuDefaultFrame(const char* name) {
  // A nil name is looked up as an empty one. If the lookup finds no path, the current default
  // frame stays in use.
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, name ? name : "");
  if (path) CMenu::SetDefaultFrame(path);
}

// Each name declared here has its row in kRows below, in the same order; a new command needs an
// entry in both lists.
DECLARE_SCRIPT_FUNCTION_NAME(_save)
DECLARE_SCRIPT_FUNCTION_NAME(_saved_label)
DECLARE_SCRIPT_FUNCTION_NAME(_abort_save_point)
DECLARE_SCRIPT_FUNCTION_NAME(_curtain)
DECLARE_SCRIPT_FUNCTION_NAME(_waitmovie)
DECLARE_SCRIPT_FUNCTION_NAME(_stopmovie)
DECLARE_SCRIPT_FUNCTION_NAME(_is_exist_label)
DECLARE_SCRIPT_FUNCTION_NAME(_request_snapshot_for_save)
DECLARE_SCRIPT_FUNCTION_NAME(_snapshot_for_save)
DECLARE_SCRIPT_FUNCTION_NAME(_ClientWidth)
DECLARE_SCRIPT_FUNCTION_NAME(_ClientHeight)
DECLARE_SCRIPT_FUNCTION_NAME(_ClientWidthBase)
DECLARE_SCRIPT_FUNCTION_NAME(_ClientHeightBase)
DECLARE_SCRIPT_FUNCTION_NAME(_VisualWidth)
DECLARE_SCRIPT_FUNCTION_NAME(_VisualHeight)
DECLARE_SCRIPT_FUNCTION_NAME(_GetVersion)
DECLARE_SCRIPT_FUNCTION_NAME(_GetLoginParam)
DECLARE_SCRIPT_FUNCTION_NAME(_IsEffectSkip)
DECLARE_SCRIPT_FUNCTION_NAME(_IsHSceneSkip)
DECLARE_SCRIPT_FUNCTION_NAME(_IsFullScreen)
DECLARE_SCRIPT_FUNCTION_NAME(_ResetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_SetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_GetSystemFlag)
DECLARE_SCRIPT_FUNCTION_NAME(_SetMemory)
DECLARE_SCRIPT_FUNCTION_NAME(_InitVar)
DECLARE_SCRIPT_FUNCTION_NAME(_QuitGame)
DECLARE_SCRIPT_FUNCTION_NAME(_FromStartScript)
DECLARE_SCRIPT_FUNCTION_NAME(_SaveMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_ImportMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_ExportMenu)
DECLARE_SCRIPT_FUNCTION_NAME(_SetImportSource)
DECLARE_SCRIPT_FUNCTION_NAME(_IsAvailableImport)
DECLARE_SCRIPT_FUNCTION_NAME(_IsAvailableExport)
DECLARE_SCRIPT_FUNCTION_NAME(_SaveGameFile)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadGameFile)
DECLARE_SCRIPT_FUNCTION_NAME(_LoadGameData)
DECLARE_SCRIPT_FUNCTION_NAME(_OpenConfig)
DECLARE_SCRIPT_FUNCTION_NAME(_ChangeScreen)
DECLARE_SCRIPT_FUNCTION_NAME(_RecordLog)
DECLARE_SCRIPT_FUNCTION_NAME(_Message)
DECLARE_SCRIPT_FUNCTION_NAME(_SetEnterCursor)
DECLARE_SCRIPT_FUNCTION_NAME(_GetTextFontSizeBase)
DECLARE_SCRIPT_FUNCTION_NAME(_GetTextHeightBase)
DECLARE_SCRIPT_FUNCTION_NAME(_GetTextFontSize)
DECLARE_SCRIPT_FUNCTION_NAME(_GetTextHeight)
DECLARE_SCRIPT_FUNCTION_NAME(_SetTextDrawTime)
DECLARE_SCRIPT_FUNCTION_NAME(_SetTextDrawPoint)
DECLARE_SCRIPT_FUNCTION_NAME(_SetTextColumn)
DECLARE_SCRIPT_FUNCTION_NAME(_SetMenuDefaultFrame)
DECLARE_SCRIPT_FUNCTION_NAME(_SetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_GetCancelLabel)
DECLARE_SCRIPT_FUNCTION_NAME(_IsCancelInput)
DECLARE_SCRIPT_FUNCTION_NAME(_DispDebugMsg)
DECLARE_SCRIPT_FUNCTION_NAME(GetTimer)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_save, Script_save),
    SCRIPT_FUNCTION_ROW(_saved_label, saved_label),
    SCRIPT_FUNCTION_ROW(_abort_save_point, abort_save_point),
    SCRIPT_FUNCTION_ROW(_curtain, Script_curtain),
    SCRIPT_FUNCTION_ROW(_waitmovie, waitmovie),
    SCRIPT_FUNCTION_ROW(_stopmovie, stopmovie),
    SCRIPT_FUNCTION_ROW(_is_exist_label, Script_is_exist_label),
    SCRIPT_FUNCTION_ROW(_request_snapshot_for_save, Script_request_snapshot_for_save),
    SCRIPT_FUNCTION_ROW(_snapshot_for_save, Script_snapshot_for_save),
    SCRIPT_FUNCTION_ROW(_ClientWidth, ClientWidth),
    SCRIPT_FUNCTION_ROW(_ClientHeight, ClientHeight),
    SCRIPT_FUNCTION_ROW(_ClientWidthBase, ClientWidthBase),
    SCRIPT_FUNCTION_ROW(_ClientHeightBase, ClientHeightBase),
    SCRIPT_FUNCTION_ROW(_VisualWidth, VisualWidth),
    SCRIPT_FUNCTION_ROW(_VisualHeight, VisualHeight),
    SCRIPT_FUNCTION_ROW(_GetVersion, GetVersion),
    SCRIPT_FUNCTION_ROW(_GetLoginParam, FindLoginParam),
    SCRIPT_FUNCTION_ROW(_IsEffectSkip, IsEffectSkip),
    SCRIPT_FUNCTION_ROW(_IsHSceneSkip, IsHSceneSkip),
    SCRIPT_FUNCTION_ROW(_IsFullScreen, IsFullScreen),
    SCRIPT_FUNCTION_ROW(_ResetSystemFlag, Script_ResetSystemFlag),
    SCRIPT_FUNCTION_ROW(_SetSystemFlag, Script_SetSystemFlag),
    SCRIPT_FUNCTION_ROW(_GetSystemFlag, Script_GetSystemFlag),
    SCRIPT_FUNCTION_ROW(_SetMemory, Script_SetMemory),
    SCRIPT_FUNCTION_ROW(_InitVar, InitVar),
    SCRIPT_FUNCTION_ROW(_QuitGame, QuitGame),
    SCRIPT_FUNCTION_ROW(_FromStartScript, FromStartScript),
    SCRIPT_FUNCTION_ROW(_SaveMenu, SaveMenu),
    SCRIPT_FUNCTION_ROW(_LoadMenu, LoadMenu),
    SCRIPT_FUNCTION_ROW(_ImportMenu, no_import_export),
    SCRIPT_FUNCTION_ROW(_ExportMenu, no_import_export),
    SCRIPT_FUNCTION_ROW(_SetImportSource, SetImportSource),
    SCRIPT_FUNCTION_ROW(_IsAvailableImport, no_import_export),
    SCRIPT_FUNCTION_ROW(_IsAvailableExport, no_import_export),
    SCRIPT_FUNCTION_ROW(_SaveGameFile, Script_SaveGameFile),
    SCRIPT_FUNCTION_ROW(_LoadGameFile, Script_LoadGameFile),
    SCRIPT_FUNCTION_ROW(_LoadGameData, Script_LoadGameData),
    SCRIPT_FUNCTION_ROW(_OpenConfig, OpenConfig),
    SCRIPT_FUNCTION_ROW(_ChangeScreen, ChangeScreen),
    SCRIPT_FUNCTION_ROW(_RecordLog, Script_RecordLog),
    SCRIPT_FUNCTION_ROW(_Message, Message),
    SCRIPT_FUNCTION_ROW(_SetEnterCursor, SetEnterCursor),
    SCRIPT_FUNCTION_ROW(_GetTextFontSizeBase, GetTextFontSizeBase),
    SCRIPT_FUNCTION_ROW(_GetTextHeightBase, GetTextHeightBase),
    SCRIPT_FUNCTION_ROW(_GetTextFontSize, GetTextFontSize),
    SCRIPT_FUNCTION_ROW(_GetTextHeight, GetTextHeight),
    SCRIPT_FUNCTION_ROW(_SetTextDrawTime, SetTextDrawTime),
    SCRIPT_FUNCTION_ROW(_SetTextDrawPoint, SetTextDrawPoint),
    SCRIPT_FUNCTION_ROW(_SetTextColumn, SetTextColumn),
    SCRIPT_FUNCTION_ROW(_SetMenuDefaultFrame, SetMenuDefaultFrame),
    SCRIPT_FUNCTION_ROW(_SetCancelLabel, Script_SetCancelLabel),
    SCRIPT_FUNCTION_ROW(_GetCancelLabel, Script_GetCancelLabel),
    SCRIPT_FUNCTION_ROW(_IsCancelInput, Script_IsCancelInput),
    SCRIPT_FUNCTION_ROW(_DispDebugMsg, Script_DispDebugMsg),
    SCRIPT_FUNCTION_ROW(GetTimer, GetTimer),
};

}  // namespace

// Builds a new table on each call, so changes made to the one behind ShellHooks don't affect it
// and a test can assign it back to restore the defaults.
shell_hooks_t DefaultShellHooks() {
  shell_hooks_t hooks{};
  // The window handle is read when a message is sent, not when the table is built, so the table
  // may be made before the window exists. SendMessageA returns only after the window has handled
  // the message.
  hooks.send_main_window = [](uint32_t message) { SendMessageA(g_MainWindow, message, 0, 0); };
  hooks.open_settings_dialog = [](uint32_t command) { OpenSettingsDialog(command); };
  hooks.toggle_display_mode = ToggleDisplayMode;
  return hooks;
}

shell_hooks_t& ShellHooks() {
  // Filled from the defaults on the first call and shared from then on. Callers get a reference,
  // so an entry replaced here takes effect at the next QuitGame, OpenConfig or ChangeScreen.
  static shell_hooks_t hooks = DefaultShellHooks();
  return hooks;
}

// OpenScriptBindings registers these rows just before the later tables, so a later table that uses
// one of these names replaces the function given here.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::ScenarioSystemFunctions() {
  return kRows;
}
