// The scene's portrait models over the kit: a scene model that owns one
// CLive2DModel, and the loader and clock the scene calls through.
#pragma once

#include <memory>
#include <string>

#include "script/l2d/live2d_model.h"
#include "script/scene/scene_objects.h"

class Live2DSceneModel final : public scene_model_t {
 public:
  // Takes a loaded model; the scene entry holding this object is its owner.
  explicit Live2DSceneModel(std::unique_ptr<CLive2DModel> model);

  void Draw() override;
  // A step that has just begun, or a group other than the running one,
  // starts; the mode is SetMotionGroup's.
  void StartMotion(const char* name, int32_t mode, bool begun) override;
  std::unique_ptr<scene_model_t> Clone() const override;
  bool SupportsLipSync() const override { return true; }
  void SetMouthOpening(float opening) override { model_->lipSyncValue = opening; }
  bool Busy() const override;
  // View coordinates: x -1 (left) to 1, y up; 0 0 looks ahead.
  void SetLookTarget(float x, float y) override { model_->setDrag(x, y); }
  bool HitArea(const char* area, float x, float y) const override;
  std::string MotionMemo(const char* group) const override { return model_->GetMotionMemo(group); }
  void SetExpression(const char* name) override;

  CLive2DModel& model() { return *model_; }
  const CLive2DModel& model() const { return *model_; }

 private:
  // The scene's placement and opacity, handed to the model before it draws.
  void place() const;
  std::unique_ptr<CLive2DModel> model_;
};

// Loads "path" (a settings file) into a scene model; null when it fails.
std::unique_ptr<Live2DSceneModel> LoadSceneModel(const char* path);

// Scene pixels to the manager's view coordinates and back (identity without
// a view).
void SceneToView(float& x, float& y);
void ViewToScene(float& x, float& y);

// Makes the scene load its models through the kit and advance the manager.
void InstallSceneModels();
