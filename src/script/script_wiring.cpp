// Fills the start-up and teardown steps of the script system and what the
// engine core asks of the script host.
#include "script/script_wiring.h"

#include "app/app_globals.h"
#include "app/settings/settings_dialog.h"
#include "app/startup/startup.h"
#include "core/process/script_host.h"
#include "data/backuped_resource.h"
#include "framework/sound/sound_cache.h"
#include "menu/menu.h"
#include "script/backlog/backlog.h"
#include "script/host/script_system.h"
#include "script/l2d/live2d_manager.h"
#include "script/l2d/scene_model_kit.h"
#include "script/message/message_buttons.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/replay/game_reset.h"
#include "script/replay/script_reset.h"
#include "script/scenario_wiring.h"
#include "script/scene/scene.h"
#include "script/scene/scene_wiring.h"
#include "script/sound/sound_commands.h"
#include "script/sound/voice_groups.h"

namespace {

void exec_start_script(const char* path, const char* label) { ExecScriptLabel(path, label); }

// The last voices heard are written when the program ends; the scenario's
// sounds, scene and windows are let go while their devices still exist.
void free_script_host() {
  SaveLastVoices();
  ResetScenarioSounds();
  ReleaseScene();
  ReleaseScenarioPage();
  DestroyScriptSystem();
}

}  // namespace

void register_script() {
  StartupHooks.exec_start_script = exec_start_script;
  StartupHooks.free_script_host = free_script_host;
  StartupHooks.reset_script_system = ResetScriptSystem;
  StartupHooks.load_voice_switches = LoadVoiceSwitches;
  SettingsHooks.find_sample_voice = GetLastVoice;
  plovik::sound::set_voice_volume_function(
      [](const char* name, uint8_t voice_flag) { return GetVoiceVolume(name, voice_flag != 0); });
  InstallScenarioPage();
  InstallScene();
  InstallLive2D();
  InstallSceneModels();
  // A game reset empties the backlog and puts the button bar's slide back.
  GameResetHooks().delete_backlog = [] { GetBacklog().Reset(); };
  GameResetHooks().reset_button_fade = [] { ButtonBar().slide = AppSettings.MsgBtnAutoHide ? 0.0 : 1.0; };
  GameResetHooks().close_list_menus = [] { CMenu::DeleteAll(); };
  GameResetHooks().clear_quitting = [] { Quitting = 0; };
  // Clearing the scene with its objects puts the models' view back at zoom
  // 1.0 and forgets the portraits' behaviours.
  GameResetHooks().reset_portraits = [] {
    if (g_Live2DView) g_Live2DView->view.identity();
    BehaviourRequests().clear();
  };

  plovik::core::script_host_t& host = plovik::core::script_host();
  host.state = []() -> lua_State* { return g_ScriptHost ? g_ScriptHost->lua.state() : nullptr; };
  // The battle parks a floor's models and textures in the same state between
  // floors (they go when the scripts or the next floor drop them, or with the
  // host, which is torn down while the devices still exist).
  plovik::data::backup_script_state = []() -> lua_State* {
    return g_ScriptHost ? g_ScriptHost->lua.state() : nullptr;
  };
  host.error_handler = []() -> lua_CFunction {
    return g_ScriptHost ? g_ScriptHost->lua.message_handler() : nullptr;
  };
  host.running_scripts = [] {
    std::vector<std::string> names;
    for (size_t depth = 0; const char* file = GetScriptFileName(depth); ++depth) names.emplace_back(file);
    return names;
  };
  host.resolve_path = [](const std::string& name) {
    const char* path = ResolveScriptPath(name.c_str());
    return plovik::basic_string_t<char>(path ? path : "");
  };
  host.call_label = [](const plovik::basic_string_t<char>& path, const plovik::basic_string_t<char>& label) {
    return CallScriptLabel(path.empty() ? nullptr : path.c_str(), label.c_str());
  };
  host.capture_layer = [](const char* name) { return CaptureLayer(name, nullptr, 1.0f, 0) == S_OK; };
}
