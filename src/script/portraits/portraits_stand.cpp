/*
 * Puts character portraits on the stage, as picture layers or as models, through one shared
 * template. show_standing gathers the objects of its form, asks FindStandingPortrait which of them
 * the key refers to, and then returns that object, moves it, removes the old one or loads a new
 * one. The two form structs supply what differs: where position, scale and steps are stored and
 * how an object is loaded. State lives in the scene entries themselves, so each call reads it
 * afresh.
 */
#include "script/portraits/portraits_stand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "script/scene/scene.h"
#include "script/scene/scene_steps.h"

namespace {

// The index is the position number that scripts pass. The priority given here becomes the scene
// priority of whatever is placed or moved there.
constexpr StandingPosition kPositions[kStandingPositions] = {
    {},
    {},
    {0.5f, 0.54f, 1.2f, 120},
    {0.5f, 0.45f, 0.8f, 110},
    {0.25f, 0.45f, 0.8f, 108},
    {0.75f, 0.45f, 0.8f, 109},
    {0.5f, 0.5f, 0.6f, 100},
    {0.2f, 0.5f, 0.6f, 98},
    {0.8f, 0.5f, 0.6f, 99},
    {0.2f, 0.45f, 0.8f, 106},
    {0.8f, 0.45f, 0.8f, 107},
    {},
};

constexpr uint32_t kStepMove = 2, kStepAlpha = 4, kStepScale = 5, kStepRemove = 10;

bool standing_name(const std::string& name) {
  return name.size() >= 2 && (name[0] == 's' || name[0] == 'S') && name[1] == '_';
}

struct point_t {
  float x, y;
};
// Turns the table's fractions into scene coordinates: with a SceneRect running from 0 to 800, x
// 0.25 gives 200.
point_t point_of(int32_t position) {
  const StandingPosition& at = StandingPositionAt(position);
  return {SceneRect.left + (SceneRect.right - SceneRect.left) * at.x,
          SceneRect.top + (SceneRect.bottom - SceneRect.top) * at.y};
}

SceneStep make_step(uint32_t kind, int32_t easing, double duration, float first, float second) {
  SceneStep step;
  step.Setup(kind, easing, duration, first, second);
  return step;
}
SceneStep alpha_step(double duration, int32_t alpha) {
  SceneStep step = make_step(kStepAlpha, 0, duration, 0, 0);
  step.SetInts(alpha, 0);
  return step;
}

// The two forms of a standing portrait: a picture layer or a model.
struct picture_form_t {
  static bool holds(const SceneEntry& e) { return e.layer != nullptr; }
  static int32_t& position(SceneEntry& e) { return e.layer->layoutIndex; }
  static std::vector<SceneStep>& steps(SceneEntry& e) { return e.layer->steps; }
  static void stop(SceneEntry& e) { RunLayerSteps(e.layer, -1.0); }
  static void set_steps(SceneEntry& e, std::vector<SceneStep>& steps) { SetLayerSteps(e.layer, steps, 0); }
  static point_t where(const SceneEntry& e) { return {e.layer->x, e.layer->y}; }
  static float scale(const SceneEntry& e) { return e.layer->scale_x; }
  // A picture's scale includes SceneScale, while model_form_t returns the bare table value. Code
  // shared by both forms must therefore go through Form::scale_at when it places an object.
  static float scale_at(int32_t position) {
    return StandingPositionAt(position).scale * static_cast<float>(SceneScale);
  }
  static void moved(SceneEntry& e) { e.layer->step_scale = static_cast<float>(SceneScale); }
  static std::string relative_path(const std::string& name) { return "stand\\" + name; }
  static const char* resolve(const std::string& relative) {
    return GetResourcePath(RESOURCE_FOLDER::PICTURE, relative);
  }
  // The loader returns only a status, so the new layer is looked up by its object name and then
  // traced to its scene entry. Null if any of these steps fails.
  static SceneEntry* make(const std::string& path, const std::string& object, int32_t priority) {
    if (FAILED(LoadLayerImage(path.c_str(), priority, 1.0f, 1.0f, kSceneFixedLayer, object.c_str())))
      return nullptr;
    CLayer* layer = FindLayer(object.c_str());
    return layer ? FindSceneEntryOfLayer(layer) : nullptr;
  }
  static void place(SceneEntry& e, point_t at, float scale) {
    CLayer* layer = e.layer;
    layer->x = at.x;
    layer->y = at.y;
    layer->z = 0;
    layer->flags |= kPlaneMoved;
    layer->scale_x = layer->scale_y = scale;
    layer->step_scale = static_cast<float>(SceneScale);
  }
};

// A model entry counts only when its inner model exists too, because where, scale and place
// dereference it without a further test.
struct model_form_t {
  static bool holds(const SceneEntry& e) { return e.model != nullptr && e.model->model != nullptr; }
  static int32_t& position(SceneEntry& e) { return e.model->position; }
  static std::vector<SceneStep>& steps(SceneEntry& e) { return e.model->steps; }
  static void stop(SceneEntry& e) { RunModelSteps(e.model, -1.0); }
  static void set_steps(SceneEntry& e, std::vector<SceneStep>& steps) { SetModelSteps(e.model, steps, 0); }
  static point_t where(const SceneEntry& e) { return {e.model->model->posX, e.model->model->posY}; }
  static float scale(const SceneEntry& e) { return e.model->model->scale_x; }
  static float scale_at(int32_t position) { return StandingPositionAt(position).scale; }
  static void moved(SceneEntry&) {}
  static std::string relative_path(const std::string& name) { return name + "\\" + name; }
  static const char* resolve(const std::string& relative) {
    return GetResourcePath(RESOURCE_FOLDER::MODEL, relative);
  }
  static SceneEntry* make(const std::string& path, const std::string& object, int32_t priority) {
    if (!CreateSceneModel(kSceneStandingModel, object.c_str(), path.c_str(), priority)) return nullptr;
    for (const auto& entry : SceneList())
      if (entry->model && entry->name == object) return entry.get();
    return nullptr;
  }
  static void place(SceneEntry& e, point_t at, float scale) {
    scene_model_t& model = *e.model->model;
    model.posX = at.x;
    model.posY = at.y;
    model.scale_x = model.scale_y = scale;
  }
};

template <class Form>
std::vector<SceneEntry*> standing_objects() {
  std::vector<SceneEntry*> out;
  for (const auto& entry : SceneList())
    if (Form::holds(*entry)) out.push_back(entry.get());
  return out;
}

template <class Form>
SceneEntry* move(SceneEntry& entry, int32_t position, double fade, int32_t easing) {
  // Running steps are stopped first, and only then is the step list searched for the last alpha
  // step. Its value is copied to an int before set_steps hands over a new list; after that
  // last_alpha must not be dereferenced.
  Form::stop(entry);
  const SceneStep* last_alpha = nullptr;
  for (const SceneStep& step : Form::steps(entry))
    if (step.kind == kStepAlpha) last_alpha = &step;
  const int32_t alpha = last_alpha ? last_alpha->FirstInt() : -1;
  const point_t to = point_of(position);
  // The scale step gets the bare table value for both forms. For a picture, SceneScale is passed
  // separately, through the step_scale that Form::moved sets below.
  const float scale = StandingPositionAt(position).scale;
  std::vector<SceneStep> steps;
  steps.push_back(make_step(kStepMove, easing, -fade, to.x, to.y));
  steps.push_back(make_step(kStepScale, easing, fade, scale, scale));
  // Carries the target alpha of the earlier steps into the new list, so that a fade cut short by
  // the move still gets its end value. It takes at most 0.3: a fade of 1.0 gives 0.3, one of 0.2
  // stays 0.2.
  if (last_alpha) steps.push_back(alpha_step(std::min(fade, 0.3), alpha));
  Form::set_steps(entry, steps);
  Form::position(entry) = position;
  Form::moved(entry);
  entry.priority = StandingPositionAt(position).priority;
  return &entry;
}

// Places, moves or replaces a standing portrait of either form; the entry
// that stands for the call's result, or null.
template <class Form>
SceneEntry* show_standing(const char* image, int32_t position, double fade, int32_t easing, const char* key) {
  const std::string name = image ? image : "";
  // Only a null key falls back to the image name. An empty object name, from an empty key or from
  // no image and no key, asks for removal instead of placement.
  const std::string object = key ? key : name;
  // With effects off, the zero fade also selects the immediate branches below, as they test fade >
  // 0.
  if (!AppSettings.AdvEffectEnable) fade = 0;
  std::vector<SceneEntry*> objects = standing_objects<Form>();
  std::vector<standing_candidate_t> candidates;
  // Candidates are built in the order of `objects`, so an index in the search result is valid for
  // both lists.
  for (SceneEntry* entry : objects) candidates.push_back({entry->name, Form::position(*entry)});
  const standing_match_t found = FindStandingPortrait(candidates, object, position);
  if (found.match >= 0) {
    SceneEntry& entry = *objects[found.match];
    // Position 1 means "stay where you are", so a match is returned untouched, just as when it
    // already stands at the requested position.
    if (position == 1 || position == Form::position(entry)) return &entry;
    return move<Form>(entry, position, fade, easing);
  }
  SceneEntry* old = found.old >= 0 ? objects[found.old] : nullptr;
  // Without another picture of the same character, position 1 falls back to 3, and whatever holds
  // the requested position is the one to replace. An empty key always comes this way, which is how
  // a portrait is removed by position.
  if (!old) {
    if (position == 1) position = 3;
    for (SceneEntry* entry : objects)
      if (Form::position(*entry) == position) {
        old = entry;
        break;
      }
  }
  point_t at = point_of(position);
  float scale = Form::scale_at(position);
  int32_t priority = StandingPositionAt(position).priority;
  // Position 1 survives to this point only if the search found an old picture. The new one
  // inherits its actual place, scale, priority and position, which must be read before the old
  // entry is removed.
  if (position == 1 && old) {
    at = Form::where(*old);
    scale = Form::scale(*old);
    priority = old->priority;
    position = Form::position(*old);
  }
  std::vector<SceneStep> steps;
  if (old) {
    // Copied because the entry that owns the string is about to be removed by that very name.
    const std::string old_name = old->name;
    if (!object.empty()) {
      // The cross-fade starts while the old portrait is still in the scene. The new one then gets
      // no alpha steps of its own, as `steps` stays empty on this path.
      StartCrossFade(fade);
      RemoveSceneObjects(old_name.c_str());
    } else if (fade > 0) {
      // Removal with a fade: alpha runs to 0 over `fade`, then the remove step follows in the
      // list. The call returns null at once, while the old entry is still there.
      std::vector<SceneStep> out{alpha_step(fade, 0), make_step(kStepRemove, 0, 0, 0, 0)};
      Form::set_steps(*old, out);
      return nullptr;
    } else {
      RemoveSceneObjects(old_name.c_str());
      return nullptr;
    }
  } else {
    if (object.empty()) return nullptr;
    if (fade > 0) {
      // Nothing is replaced here, so the portrait fades in by itself: alpha is set to 0 in no
      // time, then goes to 255 over `fade`.
      steps.push_back(alpha_step(0, 0));
      steps.push_back(alpha_step(fade, 255));
    }
  }
  std::string relative = Form::relative_path(name);
  const char* resolved = Form::resolve(relative);
  std::string path = resolved ? resolved : relative;
  // When the plain file is absent, a side suffix is tried. With a scene from 0 to 800, x 200 adds
  // "l", while x 400, the exact middle, adds "r". For a model the letter goes on the last part
  // only: "name\namel".
  if (!FileExists(path.c_str())) {
    relative += at.x < (SceneRect.right - SceneRect.left) / 2.0f ? "l" : "r";
    resolved = Form::resolve(relative);
    path = resolved ? resolved : relative;
  }
  SceneEntry* made = Form::make(path, object, priority);
  if (!made) return nullptr;
  Form::place(*made, at, scale);
  Form::position(*made) = position;
  if (!steps.empty()) Form::set_steps(*made, steps);
  return made;
}

}  // namespace

const StandingPosition& StandingPositionAt(int32_t position) {
  static const StandingPosition none{};
  // Numbers out of range get a static zero row, so the returned reference stays valid and callers
  // need no check of their own.
  return position >= 0 && position < kStandingPositions ? kPositions[position] : none;
}

standing_match_t FindStandingPortrait(std::span<const standing_candidate_t> candidates,
                                      const std::string& key, int32_t position) {
  standing_match_t found;
  // Without this test an empty key would count as fully matched by the first standing name.
  if (key.empty()) return found;
  for (int32_t i = 0; i < static_cast<int32_t>(candidates.size()); ++i) {
    const std::string& name = candidates[i].name;
    if (!standing_name(name)) continue;
    size_t at = 0;
    while (at < key.size() && at < name.size() && key[at] == name[at]) ++at;
    // The key only has to be a prefix of the name: key "s_shione2" matches the object
    // "s_shione2a". The comparison is case-sensitive, and the first hit in list order ends the
    // search.
    if (at == key.size()) {
      found.match = i;
      return found;
    }
    // Another picture of the same character is looked for only at position 1; for other positions
    // the caller searches by position.
    if (position != 1) continue;
    const unsigned char differing = static_cast<unsigned char>(key[at]);
    const bool digit_before = at > 0 && std::isdigit(static_cast<unsigned char>(key[at - 1]));
    // Names are taken as one character when they part at a non-letter of the key, or just after a
    // digit. "s_shione2" against "s_shione1" parts at "2", so it is the old picture; "s_shione"
    // against "s_shoko" parts at "i" after "h", so it is someone else.
    if (!std::isalpha(differing) || digit_before) {
      found.old = i;
      return found;
    }
  }
  return found;
}

CLayer* ShowStandingPortrait(const char* image, int32_t position, double fade, int32_t easing,
                             const char* key) {
  SceneEntry* entry = show_standing<picture_form_t>(image, position, fade, easing, key);
  return entry ? entry->layer : nullptr;
}

CL2DModel* ShowStandingModel(const char* model, int32_t position, double fade, int32_t easing,
                             const char* key) {
  SceneEntry* entry = show_standing<model_form_t>(model, position, fade, easing, key);
  return entry ? entry->model : nullptr;
}
