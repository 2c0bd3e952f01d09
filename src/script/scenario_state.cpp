/*
 * Holds the scenario engine's single run state and the slots through which other code reaches the
 * message window, system layer, voice, choice and scene services. It also gives the default bodies
 * of those scene and choice methods that need the movie player, the variable viewer, the save
 * system or the effects. The run state and the thumbnail hooks are function-local statics, built
 * on first use, so start-up code in other files can call their accessors in any order.
 */
#include "script/scenario_state.h"

#include "core/layer3d/scene_services.h"
#include "framework/graphics/d3d_application.h"
#include "framework/movie/ds_movie9.h"
#include "plib/service_slot.h"
#include "script/choice_services.h"
#include "script/host/system_flags.h"
#include "script/host/variable_viewer.h"
#include "script/message_window_services.h"
#include "script/replay/save_point.h"
#include "script/scenario_system_commands.h"
#include "script/scene_services.h"
#include "script/system_layer_services.h"
#include "script/voice_services.h"

namespace {

plovik::service_slot_t<message_window_services_t> message_window_slot;
plovik::service_slot_t<system_layer_services_t> system_layer_slot;
plovik::service_slot_t<voice_services_t> voice_slot;
plovik::service_slot_t<choice_services_t> choice_slot;
plovik::service_slot_t<scene_services_t> scene_slot;

}  // namespace

message_window_services_t& MessageWindowServices() { return message_window_slot.get(); }
void SetMessageWindowServices(message_window_services_t* services) { message_window_slot.set(services); }
system_layer_services_t& SystemLayerServices() { return system_layer_slot.get(); }
void SetSystemLayerServices(system_layer_services_t* services) { system_layer_slot.set(services); }
voice_services_t& VoiceServices() { return voice_slot.get(); }
void SetVoiceServices(voice_services_t* services) { voice_slot.set(services); }
choice_services_t& ChoiceServices() { return choice_slot.get(); }
void SetChoiceServices(choice_services_t* services) { choice_slot.set(services); }
scene_services_t& SceneServices() { return scene_slot.get(); }
void SetSceneServices(scene_services_t* services) { scene_slot.set(services); }

bool scene_services_t::VariableViewerOpen() { return VariableViewerWindow() != nullptr; }
// The leading :: picks the free function; without it the method would call itself without end.
void scene_services_t::OpenVariableViewer() { ::OpenVariableViewer(); }
void scene_services_t::RefreshVariableViewer() { ::RefreshVariableViewer(); }
bool choice_services_t::MoviePlaying() { return IsMoviePlaying(); }
void choice_services_t::StopMovie() { ::StopMovie(); }
// The callback is stored on the movie object itself, so a call made while no movie is current has
// no effect.
void choice_services_t::AttachMovieCallback() {
  if (DSMovie9* movie = CurrentMovie())
    movie->event_callback = [](LONG event) { return MovieEventCallback(event); };
}
void scene_services_t::RequestThumbnail() { ::RequestThumbnail(); }
bool scene_services_t::SystemFlag(int32_t flag) { return Script_GetSystemFlag(flag); }

// Callers change the shared record directly through this reference. It lives until the program
// exits and its destructor does not delete mark_sprite, so ReleaseScenarioPage frees that and
// empties glyph_queue, whose entries hold fonts, beforehand.
ScenarioRunState& Scenario() {
  static ScenarioRunState state;
  return state;
}

slot_thumbnail_hooks_t& SlotThumbnailHooks() {
  static slot_thumbnail_hooks_t hooks;
  return hooks;
}

// The hook is looked up on each call, so the save system may fill it at any time.
bool scene_services_t::DeleteSlotThumbnail(int32_t slot) {
  const auto hook = SlotThumbnailHooks().delete_thumbnail;
  return hook ? hook(slot) : true;
}

int32_t scene_services_t::SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small,
                                           std::string_view text) {
  const auto hook = SlotThumbnailHooks().save_snapshot;
  return hook ? hook(slot, texture, small, text) : 2;
}

void scene_services_t::UpdateEffects(double step) {
  const plovik::core::layer3d::services_t& s = plovik::core::layer3d::services();
  if (!s.update_effects) return;
  // The mask confines this step to the backdrop's group. Afterwards it is opened to all 32 bits,
  // not put back to its earlier value; left narrow, later updates would skip the other groups.
  if (s.set_effect_time_mask) s.set_effect_time_mask(kBackdropEffectGroup);
  s.update_effects(step);
  if (s.set_effect_time_mask) s.set_effect_time_mask(0xFFFFFFFFu);
}
