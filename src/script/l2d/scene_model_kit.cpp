#include "script/l2d/scene_model_kit.h"

#include <cstring>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "plib/log.h"
#include "script/l2d/live2d_manager.h"

namespace {

class kit_t final : public scene_model_kit_t {
 public:
  std::unique_ptr<scene_model_t> Load(const char* path, int32_t) override { return LoadSceneModel(path); }
  void Advance(double seconds, double time_scale) override {
    if (g_Live2DManager) g_Live2DManager->AdvanceLive2D(seconds * time_scale);
  }
};

}  // namespace

Live2DSceneModel::Live2DSceneModel(std::unique_ptr<CLive2DModel> model) : model_(std::move(model)) {
  model_->ownedByScene = true;
  posX = model_->posX;
  posY = model_->posY;
  origin_x = model_->originX;
  origin_y = model_->originY;
  scale_x = model_->scaleX;
  scale_y = model_->scaleY;
  rotation = model_->rotation;
  opacity = model_->getAlpha();
}

void Live2DSceneModel::place() const {
  CLive2DModel& m = *model_;
  m.posX = posX;
  m.posY = posY;
  m.originX = origin_x;
  m.originY = origin_y;
  m.scaleX = scale_x;
  m.scaleY = scale_y;
  // The scene turns by degrees, the model's matrix by radians.
  m.rotation = rotation * 3.14159265f / 180.0f;
  m.setAlpha(opacity);
}

void Live2DSceneModel::Draw() {
  place();
  if (g_Live2DManager) g_Live2DManager->SetupProjection();
  model_->Draw();
}

void Live2DSceneModel::StartMotion(const char* name, int32_t mode, bool begun) {
  const std::string group = name ? name : "";
  const std::string& current = mode == 1 ? model_->sequenceGroup : model_->idleGroup;
  // A step stays active over several frames: only its first frame, or a
  // group other than the running one, starts anything.
  if (!begun && group == current && !model_->isUpdating()) return;
  model_->SetMotionGroup(group.c_str(), mode);
}

void Live2DSceneModel::SetExpression(const char* name) { model_->SetExpression(name); }

std::unique_ptr<scene_model_t> Live2DSceneModel::Clone() const {
  auto copy = std::make_unique<CLive2DModel>();
  if (!model_->Clone(copy.get())) return nullptr;
  place();
  auto made = std::make_unique<Live2DSceneModel>(std::move(copy));
  made->posX = posX, made->posY = posY, made->origin_x = origin_x, made->origin_y = origin_y;
  made->scale_x = scale_x, made->scale_y = scale_y, made->rotation = rotation, made->opacity = opacity;
  return made;
}

bool Live2DSceneModel::Busy() const {
  const auto* mm = model_->mainMotionManager;
  return mm && !mm->isFinished() && mm->getCurrentPriority() >= 2;
}

bool Live2DSceneModel::HitArea(const char* area, float x, float y) const {
  float left = 0, top = 0, right = 0, bottom = 0;
  if (!model_->getHitAreaRect(area, &left, &top, &right, &bottom)) return false;
  ViewToScene(x, y);
  return x >= left && x < right && y >= top && y < bottom;
}

std::unique_ptr<Live2DSceneModel> LoadSceneModel(const char* path) {
  auto model = std::make_unique<CLive2DModel>();
  if (!path || !*path || !model->Load(path, 1)) return nullptr;
  return std::make_unique<Live2DSceneModel>(std::move(model));
}

void SceneToView(float& x, float& y) {
  if (!g_Live2DView) return;
  const auto& m = g_Live2DView->deviceToScreen;
  x = m.transformX(x - static_cast<float>(SceneRect.left));
  y = m.transformY(y - static_cast<float>(SceneRect.top));
}

void ViewToScene(float& x, float& y) {
  if (!g_Live2DView) return;
  const auto& m = g_Live2DView->deviceToScreen;
  x = m.invertTransformX(x) + static_cast<float>(SceneRect.left);
  y = m.invertTransformY(y) + static_cast<float>(SceneRect.top);
}

void InstallSceneModels() {
  static kit_t kit;
  SetSceneModelKit(&kit);
}
