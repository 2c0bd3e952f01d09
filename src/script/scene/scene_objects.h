// The scenario scene's three kinds of object (a picture layer on a plane, a
// sprite set, a portrait model), each with its animation steps and shake, and
// the entry that binds one of them to a name, a kind and a priority.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/sprite/sprite.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "script/scene/tween_record.h"

class D3DEffect;
class D3DTexture;

// Shake of an object: amplitudes, resting position and its 1/60 s clock.
struct shake_state_t {
  float x = 0.0f, y = 0.0f;
  float base_x = 0.0f, base_y = 0.0f;
  double clock = 0.0;
};

class CLayer : public D3DPlane {
 public:
  CLayer() = default;
  ~CLayer() override;

  int32_t captured = 0;
  std::vector<SceneStep> steps;
  shake_state_t shake;
  float scroll_x = 0.0f, scroll_y = 0.0f;  // texture units per second
  float repeat_x = 1.0f, repeat_y = 1.0f;
  int32_t mosaic = 0;                    // 2 or more: a mosaic filter of this block size
  D3DTexture* mosaic_texture = nullptr;  // the reduced copy (one reference)
  bool rule_uv_pending = false;
  float step_scale = 1.0f;  // factor of the origin and scale steps
  bool moved_this_frame = false;
  int32_t layoutIndex = 0;
  float layoutScale = 1.0f;
};

class CSprite : public ISprite {
 public:
  CSprite() = default;
  ~CSprite() override = default;

  std::string name;
  std::vector<SceneStep> steps;
  float baseX = 0.0f, baseY = 0.0f;
  shake_state_t shake;
  int32_t visible = 1;
};

// What the scene needs of a portrait model; the portrait-model kit fills it.
class scene_model_t {
 public:
  virtual ~scene_model_t() = default;
  virtual void Draw() = 0;
  // Starts the motion `name`; `begun` is true in the frame its step began.
  virtual void StartMotion(const char* name, int32_t value, bool begun) = 0;
  virtual std::unique_ptr<scene_model_t> Clone() const = 0;
  // Mouths that follow a voice: whether the model has one, and its opening (0..1).
  virtual bool SupportsLipSync() const { return false; }
  virtual void SetMouthOpening(float opening) { (void)opening; }
  // Behaviours: a motion of higher priority runs; where the eyes look (view
  // coordinates, 0 0 ahead); whether a named hit area holds a view point; the
  // just-changed flag a started motion sets.
  virtual bool Busy() const { return false; }
  virtual void SetLookTarget(float x, float y) {
    (void)x;
    (void)y;
  }
  virtual bool HitArea(const char* area, float x, float y) const {
    (void)area;
    (void)x;
    (void)y;
    return false;
  }
  virtual void ClearJustChanged() {}
  // The model commands: the "memo" of a motion group's first entry (empty
  // group: the running one) and an expression by name.
  virtual std::string MotionMemo(const char* group) const {
    (void)group;
    return {};
  }
  virtual void SetExpression(const char* name) { (void)name; }

  float posX = 0.0f, posY = 0.0f;
  float origin_x = 0.0f, origin_y = 0.0f;
  float scale_x = 1.0f, scale_y = 1.0f;
  float rotation = 0.0f;  // degrees
  float opacity = 1.0f;
};

// The loader and clock of portrait models; null until the kit installs one.
class scene_model_kit_t {
 public:
  virtual ~scene_model_kit_t() = default;
  // Mode 1 places the model at the scene's top left, 3 as a standing figure.
  virtual std::unique_ptr<scene_model_t> Load(const char* path, int32_t mode) = 0;
  // Moves the kit's clock by `seconds` × `time_scale` and updates every model.
  virtual void Advance(double seconds, double time_scale) = 0;
};
void SetSceneModelKit(scene_model_kit_t* kit);
scene_model_kit_t* SceneModelKit();

class CL2DModel {
 public:
  explicit CL2DModel(std::unique_ptr<scene_model_t> model);
  ~CL2DModel() = default;
  CL2DModel(const CL2DModel&) = delete;
  CL2DModel& operator=(const CL2DModel&) = delete;

  std::unique_ptr<scene_model_t> model;
  bool drawn = false;
  std::string name;
  std::vector<SceneStep> steps;
  float baseX = 0.0f, baseY = 0.0f;
  shake_state_t shake;
  int32_t position = 0;  // the stage position of a standing model
};

// Entry kinds.
constexpr int32_t kSceneLayer = 0;
constexpr int32_t kSceneFixedLayer = 1;  // an image layer not enlarged by the scene scale
constexpr int32_t kSceneSprite = 2;
constexpr int32_t kSceneStandingModel = 3;
constexpr int32_t kScenePlacedModel = 4;
constexpr int32_t kSceneSpritePriority = 110;

struct SceneEntry {
  SceneEntry(int32_t kind, std::string name, CLayer* layer, int32_t priority);
  SceneEntry(std::string name, CSprite* sprite);
  SceneEntry(int32_t kind, std::string name, CL2DModel* model, int32_t priority);
  // Drops the rule effect and texture; the object stays (FreeSceneEntryObjects).
  ~SceneEntry();
  SceneEntry(const SceneEntry&) = delete;
  SceneEntry& operator=(const SceneEntry&) = delete;

  int32_t kind = 0;
  int32_t priority = 0;
  std::string name;
  CLayer* layer = nullptr;
  CSprite* sprite = nullptr;
  CL2DModel* model = nullptr;
  D3DEffect* rule_effect = nullptr;
  D3DXHANDLE rule_technique = nullptr;
  D3DTexture* rule_texture = nullptr;
  float rule_smooth = 0.0f;
};

// Releases what the entry shows and its rule resources; every pointer null.
void FreeSceneEntryObjects(SceneEntry& entry);
void ReleaseSceneRule(SceneEntry& entry);
