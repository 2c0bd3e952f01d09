// The framework's helpers around a model: eye blink, the smoothed drag
// point, physics, pose, and the platform hooks the program fills (file
// bytes, textures, logging).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/l2d/l2d_model.h"

namespace live2d {

namespace format {
struct PhysicsData;
struct PoseData;
}  // namespace format

class Live2DModelD3D;

namespace framework {

// Closes and opens both eyes now and then, on the kit's clock.
class L2DEyeBlink {
 public:
  L2DEyeBlink();
  // Mean time between blinks and how far a draw may move it either way.
  void setInterval(int msec) { interval_ = msec; }
  void setSpread(int msec) { spread_ = msec; }
  // Closing, closed and opening times of one blink.
  void setEyeMotion(int closing, int closed, int opening) {
    closing_ = closing, closed_ = closed, opening_ = opening;
  }
  // Writes "PARAM_EYE_L_OPEN" and "PARAM_EYE_R_OPEN" (1 open, 0 closed).
  void updateParam(ALive2DModel& model);

 private:
  enum class State { first, open, closing, closed, opening } state_ = State::first;
  int64_t next_ = 0, stateStart_ = 0;
  int interval_ = 4000, spread_ = 1000, closing_ = 100, closed_ = 50, opening_ = 150;
  void schedule(int64_t now);
};

// A point in view units (-1 to 1) followed smoothly toward its target.
class L2DTargetPoint {
 public:
  void Set(float x, float y) { targetX_ = x, targetY_ = y; }
  void update();
  float getX() const { return x_; }
  float getY() const { return y_; }

 private:
  float targetX_ = 0, targetY_ = 0, x_ = 0, y_ = 0;
  int64_t last_ = -1;
};

// Damped pendulums swung by input parameters, writing output parameters.
class L2DPhysics {
 public:
  // Null (and a report naming `file`, when given) for bytes that are not physics.
  static L2DPhysics* load(const void* bytes, int size, const char* file = nullptr);
  ~L2DPhysics();
  void updateParam(ALive2DModel& model);

 private:
  explicit L2DPhysics(std::unique_ptr<format::PhysicsData> data);
  struct State {
    float angle = 0, velocity = 0, pivot = 0, pivotVelocity = 0;
  };
  std::unique_ptr<format::PhysicsData> data_;
  std::vector<State> states_;
  int64_t last_ = -1;
  double carry_ = 0;  // seconds not yet simulated
};

// One visible part per group; a change of part cross-fades.
class L2DPose {
 public:
  // Null (and a report naming `file`, when given) for bytes that are not a pose.
  static L2DPose* load(const void* bytes, int size, const char* file = nullptr);
  ~L2DPose();
  void updateParam(ALive2DModel& model);

 private:
  explicit L2DPose(std::unique_ptr<format::PoseData> data);
  std::unique_ptr<format::PoseData> data_;
  std::vector<std::vector<int>> indices_;  // part indices per group, resolved per model
  std::vector<std::vector<float>> opacity_;
  const ALive2DModel* resolvedFor_ = nullptr;
  int64_t last_ = -1;
};

// A texture the program handed to a model; the program's subclass owns it.
class L2DTextureDesc {
 public:
  virtual ~L2DTextureDesc() = default;
};

// What the framework asks of the program.
class IPlatformManager {
 public:
  virtual ~IPlatformManager() = default;
  virtual unsigned char* loadBytes(const char* path, size_t* size) = 0;
  virtual void releaseBytes(void* data) = 0;
  virtual Live2DModelD3D* loadLive2DModel(const char* path) = 0;
  virtual L2DTextureDesc* loadTexture(Live2DModelD3D* model, int index, const char* path) = 0;
  virtual void log(const char* text) = 0;
};

class Live2DFramework {
 public:
  static IPlatformManager* getPlatformManager();
  static void setPlatformManager(IPlatformManager* manager);
};

}  // namespace framework
}  // namespace live2d
