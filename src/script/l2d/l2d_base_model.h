// The kit's base model class as this program gives it: textures through the
// texture cache, one motion manager per part index, a map from expression to
// part index, and the loaders of motions, expressions, physics and pose.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_matrix.h"
#include "platform/l2d/l2d_model_d3d.h"
#include "platform/l2d/l2d_motion.h"

class D3DTexture;

namespace live2d::framework {

class L2DBaseModel {
 public:
  L2DBaseModel();
  virtual ~L2DBaseModel();
  L2DBaseModel(const L2DBaseModel&) = delete;
  L2DBaseModel& operator=(const L2DBaseModel&) = delete;

  virtual void setDrag(float x, float y) { dragTarget->Set(x, y); }
  virtual void setAccel(float x, float y, float z) { accelX = x, accelY = y, accelZ = z; }
  virtual void releaseTextures();
  virtual void releaseMotions();
  virtual void releaseExpressions();
  virtual bool isInitialized() { return motionsReady; }
  virtual void setInitialized(bool v) { motionsReady = v; }
  virtual bool isUpdating() { return updating; }
  virtual void setUpdating(bool v) { updating = v; }
  virtual void setAlpha(float a) { alpha = a; }
  virtual float getAlpha() { return alpha; }
  virtual void loadModelData(const char* path);
  virtual void loadTexture(int index, const char* path, uint32_t mipLevels = 1);
  // Stored under `name` (replacing one stored before) when a name is given;
  // else the caller owns it. Null when the file cannot be read or parsed.
  virtual AMotion* loadMotion(const char* name, const char* path);
  virtual void loadExpression(const char* name, const char* path);
  // A second pose or physics file replaces the object loaded before.
  virtual void loadPose(const char* path);
  virtual void loadPhysics(const char* path);
  // The box of the drawable's points in canvas units.
  virtual bool getHitAreaRect(const char* drawId, float* left, float* top, float* right, float* bottom);
  virtual bool hitTest(const char* drawId, float x, float y);

  L2DMotionManager* getMotionManager(int index);

  Live2DModelD3D* model = nullptr;
  std::vector<L2DTextureDesc*> textureDescs;
  std::vector<D3DTexture*> textures;
  L2DMotionManager* mainMotionManager = nullptr;
  std::vector<L2DMotionManager*> partMotionManagers;
  L2DEyeBlink* eyeBlink = nullptr;
  L2DModelMatrix* modelMatrix = nullptr;
  L2DPhysics* physics = nullptr;
  L2DPose* pose = nullptr;
  L2DTargetPoint* dragTarget = nullptr;
  std::map<std::string, AMotion*> motions;
  std::map<std::string, L2DExpressionMotion*> expressions;
  std::map<std::string, int32_t> expressionParts;
  int64_t startTime = 0;
  bool motionsReady = false;
  bool updating = false;
  float alpha = 1.0f;
  bool lipSync = false;
  float lipSyncValue = 0.0f;
  float dragX = 0.0f, dragY = 0.0f;
  float accelX = 0.0f, accelY = 0.0f, accelZ = 0.0f;
};

}  // namespace live2d::framework
