// The program's animated portrait model: its settings file and everything it
// names, the idle and once-through motion groups under the priority rule,
// expressions per part, drag, breathing, lip sync, and the world matrix that
// places it in back-buffer pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/l2d/l2d_base_model.h"
#include "script/l2d/model_setting.h"

class CLive2DModel : public live2d::framework::L2DBaseModel {
 public:
  // Joins the global model list; the destructor leaves it.
  CLive2DModel();
  ~CLive2DModel() override;

  bool Load(const char* settingPath, int mipArgument);
  bool Clone(CLive2DModel* target);
  int SetMotionGroup(const char* group, int mode);
  int PlayMotion(const char* group, int index, int priority, int fadeIn);
  int PlayRandomMotion(const char* group, int priority, int fadeIn);
  void PreloadMotionGroup(const char* group);
  std::string GetMotionMemo(const char* group);
  bool SetExpression(const char* name);
  const char* GetSequenceGroup() const { return sequenceGroup.empty() ? nullptr : sequenceGroup.c_str(); }
  std::string GetFirstPartExpression() const {
    return partExpressions.empty() ? std::string() : partExpressions[0];
  }
  void Update();
  void Draw();
  // Null without a model matrix; else one static matrix (column vectors,
  // stored by columns: the Direct3D layout).
  const float* GetWorldMatrix();
  // The named hit area's rectangle in back-buffer pixels.
  bool getHitAreaRect(const char* hitAreaName, float* left, float* top, float* right, float* bottom) override;

  std::unique_ptr<ModelSettingJson> setting;
  std::string settingPath;
  std::string modelDir;
  int cloneMipArgument = 1;
  std::string idleGroup;
  std::string sequenceGroup;
  int idleMode = 2;
  int motionIndex = 0;
  int currentPriority = 0;
  std::vector<std::string> partExpressions;
  int lastExpressionPart = 0;
  std::string lipParam;
  float lipOffset = -1.0f;
  float lipWeight = 0.0f;
  float lipScale = 1.0f;
  bool breath = false;
  float originX = 0, originY = 0, posX = 0, posY = 0, scaleX = 1, scaleY = 1, rotation = 0;
  // A scene entry owns this model: the manager's release leaves it alone.
  bool ownedByScene = false;

 private:
  std::string file_path(const char* name) const;
  bool lipMissingLogged_ = false;
};

// Fills the manager's model operations with the model's own.
void InstallPortraitModelOps();
