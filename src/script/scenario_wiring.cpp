// Fills what the settings pages and the main window's commands ask of the
// message windows and the auto and skip modes.
#include "script/scenario_wiring.h"

#include "app/hooks/scenario_hooks.h"
#include "app/settings/settings_dialog.h"
#include "app/startup/startup.h"
#include "core/layer3d/scene_services.h"
#include "framework/graphics/sprite/sprite.h"
#include "script/backlog/backlog.h"
#include "script/backlog/backlog_window.h"
#include "script/choices/choice_commands.h"
#include "script/choices/scenario_link.h"
#include "script/host/script_host.h"
#include "script/host/script_system.h"
#include "script/host/system_flags.h"
#include "script/host/utility_commands.h"
#include "script/message/auto_skip.h"
#include "script/message/message_buttons.h"
#include "script/message/message_window.h"
#include "script/message/message_window_draw.h"
#include "script/message/message_window_view.h"
#include "script/portraits/portraits_lip_sync.h"
#include "script/portraits/portraits_stand.h"
#include "script/replay/game_reset.h"
#include "script/replay/save_snapshot.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"
#include "script/scene_services.h"
#include "script/text/text_input_dialog.h"

void ReleaseScenarioPage() {
  ScenarioRunState& state = Scenario();
  state.glyph_queue.clear();
  delete state.mark_sprite;
  state.mark_sprite = nullptr;
  for (MessageWindow& window : MessageWindows()) ResetState(window);
  ClearSaveSnapshot();
  ReleaseFrameParts();
  DestroyBacklog();
  ReleaseBacklogPictures();
  ClearFontCache();
}

void InstallScenarioPage() {
  InstallMessageWindowDrawing();
  // The frame draws the scenario while a script file is loaded, and takes the
  // save snapshot after its drawing.
  // The window menu's commands (and Shift+Print Screen's dump) reach the
  // scenario here.
  ScenarioHooks() = {
      .system_flag = Script_GetSystemFlag,
      .uploads_allowed = UploadsAllowed,
      .toggle_skip_mode = ToggleSkipMode,
      .toggle_auto_mode = ToggleAutoMode,
      .skip_mode_on = [] { return Scenario().skip_request; },
      .auto_mode_on = [] { return Scenario().auto_mode; },
      .skip_mode_allowed = IsSkipAvailable,
      .auto_mode_allowed = IsAutoAvailable,
      .open_backlog = [] { OpenBacklog(); },
      .backlog_can_open = IsLogAvailable,
      .text_input_dialog = ShowTextInputDialog,
      .restart_game = RestartGame,
      .dump_script_state = DumpScriptState,
      .script_loaded = [] { return g_ScriptHost != nullptr && !g_ScriptHost->loaded.empty(); },
      .capture_pending = [] { return Snapshot().take_now; },
      .capture = TakeSaveSnapshot,
  };
  SettingsHooks.apply_message_window_alpha = ApplyMessageWindowAlpha;
  SettingsHooks.take_message_font = OnMessageFontChanged;
  GameResetHooks().set_system_flag = [](int32_t flag, bool on) { Script_SetSystemFlag(flag, on); };
  RegisterUtilityHostFunctions();
  SceneHooks().lip_sync = [](double) { UpdateLipSync(); };
  // Over the scene the backdrop scene shows, alone.
  SceneHooks().draw_effects = [] {
    if (const auto& draw = plovik::core::layer3d::services().draw_effects)
      draw(kBackdropEffectPass, static_cast<int32_t>(kBackdropEffectGroup));
  };
  // A link's object moved under a still pointer: the hover follows at once.
  SceneHooks().is_link_object = Script_haslink;
  SceneHooks().refresh_link_hover = [] {
    const POINT at = LinkInput().pointer();
    HoverLinkAtPoint(at.x, at.y);
  };
  SceneCommandHooks().show_standing_portrait = [](const char* image, int32_t position, double fade,
                                                  int32_t easing, const char* key) {
    ShowStandingPortrait(image, position, fade, easing, key);
  };
}
