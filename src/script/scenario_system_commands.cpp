/*
 * Carries out small script commands by passing each to the part that owns its effect: the backlog,
 * the "Script" process, the log, the scene or the movie player. Null strings are tolerated where a
 * command has to read the text itself.
 */
#include "script/scenario_system_commands.h"

#include <string>
#include <string_view>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "framework/graphics/d3d_application.h"
#include "plib/log.h"
#include "script/backlog/backlog.h"
#include "script/choice_services.h"
#include "script/host/script_system.h"
#include "script/message/message_window_view.h"
#include "script/replay/save_point.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"

void Script_RecordLog(const char* message, const char* name, const char* voice, const char* face) {
  GetBacklog().AddEntry(message ? message : "", name, voice, face);
}

void Script_SetCancelLabel(const char* label) {
  auto* process = static_cast<CScriptProcess*>(CProcess::Find("Script"));
  if (!process) return;
  const bool empty = !label || !*label;
  // An empty label also turns cancel input off, but a filled one does not turn it on; that takes a
  // separate call.
  if (empty) process->SetCancelInput(false);
  process->SetCancelLabel(empty ? nullptr : label);
}

void Script_DispDebugMsg(const char* message) {
  if (!LogEnabled) return;
  // With the line end the longest entry is 32765 + 2 = 32767 bytes.
  std::string line = CutAtCharacter(message ? message : "", kDebugMessageMax);
  line += "\r\n";
  AppendLogText(line.c_str());
}

void Script_curtain(bool closed, double seconds) {
  ScenarioRunState& state = Scenario();
  // The curtain moves only when the scene rectangle is inset from the left or top; the mark and
  // skip changes below apply either way. Negative seconds mean 0.5.
  if (SceneRect.left > 0 || SceneRect.top > 0) {
    SceneState().curtain_closing = closed;
    state.curtain_time = seconds >= 0 ? seconds : 0.5;
  }
  SetClickWaitMarkVisible(false);
  if (!AppSettings.MsgSkipLowCancel) {
    state.skip_request = false;
    state.skip_mode = false;
  }
}

int32_t MovieEventCallback(int32_t event) {
  if (event != 1) return 0;
  ChoiceServices().StopMovie();
  // Entering and at once leaving dialog-box mode resets the device's state
  // after the movie.
  EnableDialogBox(true);
  EnableDialogBox(false);
  return 0;
}
