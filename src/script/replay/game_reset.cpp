/*
 * Returns the scenario engine to a clean state and restores or reports parts of that state.
 * ResetGame tears the script system down, clears scene, processes, flags, waits and sounds, and
 * then builds the script system again; RestartGame runs a script label on top of that. Work that
 * belongs to other modules goes through the GameResetHooks functions, which may be unset.
 * LoadScriptData, MarkSnapshotPoint and DumpScriptState serve loading, save snapshots and logging.
 */
#include "script/replay/game_reset.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "app/frame/process.h"
#include "framework/graphics/image_cache.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/sound/music.h"
#include "plib/log.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_link.h"
#include "script/host/script_host.h"
#include "script/host/script_system.h"
#include "script/host/script_vars.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/replay/replay_record.h"
#include "script/replay/script_reset.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"
#include "script/sound/back_voice.h"
#include "script/sound/sound_commands.h"
#include "script/text/text_layout.h"
#include "script/voice_services.h"

namespace {

// Calling an empty std::function throws, so hooks that were never filled are skipped here.
template <class F, class... A>
void call(const F& function, A&&... args) {
  if (function) function(std::forward<A>(args)...);
}

void set_flag(int32_t flag, bool on) { call(GameResetHooks().set_system_flag, flag, on); }

// The dump hooks take a plain function pointer with variable arguments, so this wrapper passes the
// argument list on to the logger.
void log_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintfV(format, args);
  va_end(args);
}

const char* const kRule = "--------------------------------------------";

}  // namespace

game_reset_hooks_t& GameResetHooks() {
  static game_reset_hooks_t hooks;
  return hooks;
}

void ClearScene(bool clear_objects) {
  ScenarioRunState& state = Scenario();
  // With clear_objects false, scene objects and portraits stay, while links, windows and the mark
  // are still reset.
  if (clear_objects) RemoveSceneObjects(nullptr);
  ClearLinks();
  set_flag(18, false);
  state.dual_windows = false;
  state.current_window = 0;
  for (MessageWindow& window : MessageWindows()) ResetState(window);
  MessageWindowServices().ReleaseFrameParts();
  // The pointer is set to null after the delete, so clearing the scene again does not delete the
  // sprite twice.
  if (state.mark_sprite) {
    delete state.mark_sprite;
    state.mark_sprite = nullptr;
  }
  state.mark_flags = 0;
  if (clear_objects) call(GameResetHooks().reset_portraits);
}

void ResetGame() {
  game_reset_hooks_t& hooks = GameResetHooks();
  ScenarioRunState& state = Scenario();
  D3DObject::RunUpdateWorkers();
  state.restart_requested = false;
  call(hooks.close_toplevel_menus);
  // The script system is gone from here until ResetScriptSystem below. Steps added in between must
  // not rely on a running script.
  DestroyScriptSystem();
  ClearScene(true);
  ClearSaveSnapshot();
  call(hooks.delete_backlog);
  ResetTextLayoutState();
  state.windows_shown = true;
  state.mark_hidden = false;
  state.mark_follows_text = false;

  CProcess::PopAll();
  call(hooks.clear_effects);
  call(hooks.reset_game_data);
  call(hooks.close_list_menus);

  state.background_colour = 0xFF000000u;
  for (int32_t flag : {0, 1, 2}) set_flag(flag, true);
  state.skip_request = false;
  state.skip_disabled = false;
  set_flag(24, false);
  call(hooks.clear_quitting);
  state.input_locked = false;
  state.message_wait = false;
  for (int32_t flag : {5, 6, 11, 12}) set_flag(flag, false);
  LinkState().links_active = false;
  LinkState().links_cancellable = false;
  state.auto_mode = false;
  state.skip_mode = false;
  for (int32_t flag : {16, 20, 21, 25}) set_flag(flag, false);
  call(hooks.reset_button_fade);

  // A state of 0 is kept; any other value becomes -1.
  if (state.strict_wait_state != 0) state.strict_wait_state = -1;
  state.wait_ms = 0;
  state.strict_wait_until = 0;
  state.wait_count = 0;
  state.wheel_total = kWheelRest;

  ClearBackVoices();
  state.curtain_time = 0;
  ChoiceServices().StopMovie();
  StopMusic();
  ResetScenarioSounds();

  // The script system comes back with fresh tables; the game data stays.
  ResetScriptSystem(1, 1);

  ResetHistoryState();
  state.curtain_time = 0;
  ClearImageCache();
  ClearReplayState();
}

void RestartGame() {
  // The reset must come first: it destroys and rebuilds the script system, which would discard a
  // label started before it.
  ResetGame();
  ExecScriptLabel(ResolveScriptPath("trial"), "restart");
}

const uint8_t* LoadScriptData(const uint8_t* data, size_t size, bool quiet) {
  uint32_t length = 0;
  // The block length is read from bytes 8 to 11, by memcpy because `data` may be unaligned. For
  // null or short input it stays 0 and fails the check below, as does a length of 120 in a buffer
  // of 100.
  if (data && size >= kScriptVarBlockHeader) std::memcpy(&length, data + 8, 4);
  if (!data || length < kScriptVarBlockHeader || length > size ||
      !ReadScriptVarBlock(LocalScriptVars(), data, length)) {
    LogPrintf("%s:%s: error. Script::SetData", "script", "LoadScriptData");
    return nullptr;
  }
  if (!quiet) VoiceServices().PlaySound("se001");
  for (int32_t flag : {0, 1, 2}) set_flag(flag, true);
  StopMusic();
  ScenarioSoundReplay().music_stopped_by_load = true;
  set_flag(13, false);
  // Points just past the block, so a caller can go on with the data that follows it.
  return data + length;
}

void MarkSnapshotPoint() {
  SaveSnapshot& snapshot = Snapshot();
  const bool flag11 = SceneServices().SystemFlag(11);
  // While flag 11 is off, each call with hold at 0 requests a snapshot. Once it is on, only the
  // first call does, until a call finds the flag off again. `first` is updated even under a hold,
  // so a held call uses up that first chance.
  if ((snapshot.first || !flag11) && snapshot.hold == 0) snapshot.take_now = true;
  snapshot.first = !flag11;
}

void DumpScriptState() {
  game_reset_hooks_t& hooks = GameResetHooks();
  LogPrintf("%s", "");
  if (hooks.dump_save_header) {
    hooks.dump_save_header(log_line);
  } else {
    LogPrintf("AutoSave   : %s", "");
    LogPrintf("%s", kRule);
  }
  LogPrintf("%s", "");
  // With no script host the frame count is 0, and the dump prints "Script" processes with empty
  // file and label.
  const size_t frames = g_ScriptHost ? g_ScriptHost->frames.size() : 0;
  LogPrintf("ProcessStack: %d", static_cast<int>(CProcess::Count()));
  LogPrintf("ScriptStack: %d", static_cast<int>(frames));
  LogPrintf("%s", kRule);
  std::string indent;
  size_t script_index = 0;
  for (size_t i = 0; i < CProcess::Count(); ++i) {
    const CProcess* process = CProcess::FromTop(i);
    const std::string name(process->GetName().c_str());
    if (name == "Script") {
      // The k-th "Script" from the top belongs to the k-th frame from the bottom.
      const ScriptFrame* frame = script_index < frames ? &g_ScriptHost->frames[script_index] : nullptr;
      ++script_index;
      LogPrintf("%s|- %s \"%s\" [%s]", indent.c_str(), name.c_str(), frame ? frame->file.c_str() : "",
                frame ? frame->label.c_str() : "");
    } else {
      LogPrintf("%s|- %s", indent.c_str(), name.c_str());
    }
    // The top process is printed leftmost, and each one beneath it two spaces further in.
    indent += "  ";
  }
  LogPrintf("%s", "");
  LogPrintf("%s", "ScreenInfo");
  LogPrintf("%s", kRule);
  MessageWindowServices().BacklogDump();
  if (hooks.dump_list_menu) hooks.dump_list_menu(log_line);
  LogPrintf("%s", "");
}

// The leading :: selects the free function; without it the member would call itself.
void scene_services_t::ClearScene(bool clear_objects) { ::ClearScene(clear_objects); }
void scene_services_t::RestartGame() { ::RestartGame(); }
