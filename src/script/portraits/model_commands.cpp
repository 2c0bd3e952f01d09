/*
 * Carries out the scripts' model commands on the scene. Placing or standing a model makes it the
 * current object, and commands given no object name then act on that one. Motions and expressions
 * go straight to the model found, whereas eyes, touch and free just queue requests that the
 * portrait behaviours work through frame by frame.
 */
#include "script/portraits/model_commands.h"

#include "app/app_globals.h"
#include "framework/graphics/image_cache.h"
#include "plib/resource_path.h"
#include "script/l2d/live2d_manager.h"
#include "script/portraits/portraits_behaviour.h"
#include "script/portraits/portraits_stand.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"
#include "script/text/text_layout.h"

namespace {

bool empty(const char* text) { return !text || !*text; }

std::string object_or_current(const char* object) {
  return empty(object) ? SceneCommands().current_object : std::string(object);
}

void mark_seen(const std::string& name) {
  if (SceneCommandHooks().set_me_flag && !name.empty()) SceneCommandHooks().set_me_flag(name.c_str(), 1);
}

// The portrait model of exactly that object name (empty: the current object).
CL2DModel* model_of(const char* object) {
  CL2DModel* found = FindModel(object_or_current(object).c_str());
  // An entry without a loaded model counts as not found, so callers need no second check before
  // using model->model.
  return found && found->model ? found : nullptr;
}

// Request fields of the behaviours.
constexpr size_t kAreaBytes = 31;
constexpr size_t kMotionBytes = 31;
constexpr size_t kTapVoiceBytes = 63;
constexpr size_t kIdleVoiceBytes = 79;

}  // namespace

// Advances by whole characters: with a limit of 3 and two double-byte characters, end goes to 2,
// the next step would reach 4, and 2 bytes are returned.
std::string FitRequestField(std::string_view text, size_t bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + CharLength(text, end);
    if (next > bytes) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

void Script_l2d_layer(const char* model, const char* object, int32_t priority) {
  const bool named = !empty(object);
  const std::string name = named ? object : "BG";
  // A negative priority asks for the default: 1 for a named object, 0 for the unnamed "BG".
  if (priority < 0) priority = named ? 1 : 0;
  std::string path;
  // Names beginning with "#" skip both the resource lookup and the seen flag; a bare "#" becomes
  // "#BG".
  if (!empty(model) && model[0] == '#') {
    path = model[1] ? model : "#BG";
  } else {
    const std::string file = model ? model : "";
    mark_seen(file);
    // A model lies in a folder of its own name, so "x" is looked up as "x\x".
    const std::string relative = file + "\\" + file;
    const char* resolved = GetResourcePath(RESOURCE_FOLDER::MODEL, relative);
    path = resolved ? resolved : relative;
  }
  // The earlier setting is put back afterwards, so a caller that had already suspended the cache
  // keeps it suspended.
  const bool suspended = ImageCacheSuspended();
  SetImageCacheSuspended(true);
  CreateSceneModel(kScenePlacedModel, name.c_str(), path.c_str(), priority);
  SetImageCacheSuspended(suspended);
  SceneCommands().current_object = name;
}

void Script_l2d_motion(const char* motion, const char* object, int32_t mode) {
  CL2DModel* model = model_of(object);
  if (!model) return;
  const std::string group = motion ? motion : "";
  // The flag joins model and motion, as in "x_wave". It is set before the motion starts and does
  // not depend on whether it does.
  mark_seen(model->name + "_" + group);
  model->model->StartMotion(group.c_str(), mode, true);
  model->model->ClearJustChanged();
  model->drawn = false;
}

std::string Script_l2d_motion_memo(const char* motion, const char* object) {
  const CL2DModel* model = model_of(object);
  return model ? model->model->MotionMemo(motion ? motion : "") : std::string();
}

void Script_l2d_express(const char* expression, const char* object) {
  CL2DModel* model = model_of(object);
  if (!model) return;
  const std::string name = expression ? expression : "";
  mark_seen(model->name + "_" + name);
  model->model->SetExpression(name.c_str());
  model->model->ClearJustChanged();
  model->drawn = false;
}

void Script_l2d_stand(const char* model, int32_t position, double seconds, int32_t easing) {
  const scene_state_t& state = SceneState();
  double fade = 0;
  // Negative seconds mean the default of 0.3. With effects off, during a replay or in skip mode
  // the fade stays 0.
  if (AppSettings.AdvEffectEnable && !state.replaying && !Scenario().skip_mode)
    fade = seconds >= 0 ? seconds : 0.3;
  // An empty name at position 1 is the command to remove the standing models; any other
  // combination shows one.
  if (!empty(model) || position != 1) {
    const std::string name = model ? model : "";
    ShowStandingModel(name.c_str(), position, state.replaying ? 0 : fade, easing, name.c_str());
    SceneCommands().current_object = name;
    return;
  }
  StartCrossFade(fade);
  auto& list = SceneList();
  // The index stays put after a removal because the next entry moves into its place.
  // RemoveSceneEntry must therefore take the entry out of this list, or the loop would not end.
  for (size_t i = 0; i < list.size();) {
    if (list[i]->kind == kSceneStandingModel)
      RemoveSceneEntry(list[i].get());
    else
      ++i;
  }
}

void Script_l2d_eyes(const char* object) {
  // The object name is settled now, so a later change of the current object does not redirect the
  // request. Requests add up; an earlier one for the same object is not replaced.
  BehaviourRequests().push_back(LookRequest(object_or_current(object).c_str()));
}

void Script_l2d_touch(const char* area, const char* motion, const char* voices, const char* object) {
  BehaviourRequests().push_back(
      TapAreaRequest(object_or_current(object).c_str(), FitRequestField(area ? area : "", kAreaBytes).c_str(),
                     FitRequestField(motion ? motion : "", kMotionBytes).c_str(),
                     FitRequestField(voices ? voices : "", kTapVoiceBytes).c_str()));
}

void Script_l2d_free(double interval, const char* motion, const char* voices, const char* object) {
  BehaviourRequests().push_back(
      IdleMotionRequest(object_or_current(object).c_str(), interval,
                        FitRequestField(motion ? motion : "", kMotionBytes).c_str(),
                        FitRequestField(voices ? voices : "", kIdleVoiceBytes).c_str()));
}

void Script_l2d_speed(double speed) {
  if (g_Live2DManager) g_Live2DManager->speed = speed;
}
