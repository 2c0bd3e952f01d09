#include "script/scenario_state.h"

#include "framework/graphics/d3d_application.h"
#include "framework/movie/ds_movie9.h"
#include "script/host/system_flags.h"
#include "script/host/variable_viewer.h"
#include "script/replay/save_point.h"
#include "script/scenario_services.h"
#include "script/scenario_system_commands.h"

namespace {

scenario_services_t default_services;
scenario_services_t* installed_services = nullptr;

}  // namespace

bool scenario_services_t::VariableViewerOpen() { return VariableViewerWindow() != nullptr; }
void scenario_services_t::OpenVariableViewer() { ::OpenVariableViewer(); }
void scenario_services_t::RefreshVariableViewer() { ::RefreshVariableViewer(); }
bool scenario_services_t::MoviePlaying() { return IsMoviePlaying(); }
void scenario_services_t::StopMovie() { ::StopMovie(); }
void scenario_services_t::AttachMovieCallback() {
  if (DSMovie9* movie = CurrentMovie())
    movie->event_callback = [](LONG event) { return MovieEventCallback(event); };
}
void scenario_services_t::RequestThumbnail() { ::RequestThumbnail(); }
bool scenario_services_t::SystemFlag(int32_t flag) { return Script_GetSystemFlag(flag); }

ScenarioRunState& Scenario() {
  static ScenarioRunState state;
  return state;
}

scenario_services_t& ScenarioServices() {
  return installed_services ? *installed_services : default_services;
}

void SetScenarioServices(scenario_services_t* services) { installed_services = services; }

slot_thumbnail_hooks_t& SlotThumbnailHooks() {
  static slot_thumbnail_hooks_t hooks;
  return hooks;
}

bool scenario_services_t::DeleteSlotThumbnail(int32_t slot) {
  const auto hook = SlotThumbnailHooks().delete_thumbnail;
  return hook ? hook(slot) : true;
}

int32_t scenario_services_t::SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small,
                                              std::string_view text) {
  const auto hook = SlotThumbnailHooks().save_snapshot;
  return hook ? hook(slot, texture, small, text) : 2;
}
