// Motions on the kit's clock: keyed parameter and part-opacity curves,
// expressions, the queue that fades them in and out, and the framework's
// motion manager with its current and reserved priorities.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/l2d/l2d_model.h"

namespace live2d {

namespace format {
struct MotionData;
struct ExpressionData;
}  // namespace format

class MotionQueueEntry;

// Something that moves parameters over time, weighted by its fades.
class AMotion {
 public:
  virtual ~AMotion() = default;
  void setFadeIn(int msec) { fadeInMsec_ = msec < 0 ? 0 : msec; }
  void setFadeOut(int msec) { fadeOutMsec_ = msec < 0 ? 0 : msec; }
  int getFadeIn() const { return fadeInMsec_; }
  int getFadeOut() const { return fadeOutMsec_; }
  // Length in milliseconds; -1 runs until it is faded out.
  virtual int getDurationMSec() const = 0;
  virtual bool isLoop() const { return false; }

  // Applies the motion at the clock's `timeMSec` for the entry (started at
  // its own time), weighted by the entry's fades.
  void updateParam(ALive2DModel& model, MotionQueueEntry& entry, int64_t timeMSec);

  // The fade weight of an entry at `timeMSec`: sine-eased fade-in times
  // fade-out, 0 to 1.
  float fadeWeight(const MotionQueueEntry& entry, int64_t timeMSec) const;

 protected:
  // `elapsed`: milliseconds since the entry started.
  virtual void updateParamExe(ALive2DModel& model, int64_t elapsed, float weight) = 0;

  int fadeInMsec_ = 0;
  int fadeOutMsec_ = 0;
};

// One playing motion of a queue.
class MotionQueueEntry {
 public:
  MotionQueueEntry(AMotion* motion, bool autoDelete, int handle)
      : motion_(motion), autoDelete_(autoDelete), handle_(handle) {}
  ~MotionQueueEntry();
  MotionQueueEntry(const MotionQueueEntry&) = delete;
  MotionQueueEntry& operator=(const MotionQueueEntry&) = delete;

  // Ends the entry after `fadeOutMsec` from `nowMSec` (sooner ends stay).
  void startFadeout(int64_t nowMSec, int fadeOutMsec);
  bool isFinished() const { return finished_; }

  AMotion* motion_;
  bool autoDelete_;
  int handle_;
  bool started_ = false;
  bool finished_ = false;
  int64_t startMSec_ = 0;
  int64_t endMSec_ = -1;  // -1: runs until faded out
  int64_t fadeoutStartMSec_ = -1;
  int fadeoutMsec_ = 0;
};

class MotionQueueManager {
 public:
  MotionQueueManager() = default;
  virtual ~MotionQueueManager();
  MotionQueueManager(const MotionQueueManager&) = delete;
  MotionQueueManager& operator=(const MotionQueueManager&) = delete;

  // Starts `motion`; those playing fade out over their own fade-out. With
  // `autoDelete` the queue deletes the motion when it ends. Returns a handle.
  int startMotion(AMotion* motion, bool autoDelete);
  // Applies every playing motion; false when nothing was applied.
  bool updateParam(ALive2DModel& model);
  bool isFinished() const;
  bool isFinished(int handle) const;
  void stopAllMotions();

 private:
  std::vector<std::unique_ptr<MotionQueueEntry>> entries_;
  int nextHandle_ = 0;
};

// A motion file: keyed curves, linear between keys.
class Live2DMotion : public AMotion {
 public:
  // Null (and a report naming `file`, when given) for bytes that are not a motion.
  static Live2DMotion* loadMotion(const void* bytes, int size, const char* file = nullptr);
  ~Live2DMotion() override;
  int getDurationMSec() const override;
  bool isLoop() const override;
  void setLoop(bool loop) { loop_ = loop; }

 protected:
  void updateParamExe(ALive2DModel& model, int64_t elapsed, float weight) override;

 private:
  explicit Live2DMotion(std::unique_ptr<format::MotionData> data);
  std::unique_ptr<format::MotionData> data_;
  bool loop_ = false;
};

namespace framework {

// The body motion manager: the priority of what plays and of what is
// reserved to play next.
class L2DMotionManager : public MotionQueueManager {
 public:
  int getCurrentPriority() const { return currentPriority_; }
  int getReservePriority() const { return reservePriority_; }
  void setCurrentPriority(int p) { currentPriority_ = p; }
  void setReservePriority(int p) { reservePriority_ = p; }
  // True when `priority` may be reserved (above both priorities).
  bool reserveMotion(int priority);
  // Starts with `priority`: a reservation of the same priority is used up.
  int startMotionPrio(AMotion* motion, bool autoDelete, int priority);

 private:
  int currentPriority_ = 0;
  int reservePriority_ = 0;
};

// An expression: parameters added to, multiplied or set, held until
// another expression replaces it.
class L2DExpressionMotion : public AMotion {
 public:
  // Null (and a report naming `file`, when given) for bytes that are not an expression.
  static L2DExpressionMotion* loadJson(const void* bytes, int size, const char* file = nullptr);
  ~L2DExpressionMotion() override;
  int getDurationMSec() const override { return -1; }

 protected:
  void updateParamExe(ALive2DModel& model, int64_t elapsed, float weight) override;

 private:
  explicit L2DExpressionMotion(std::unique_ptr<format::ExpressionData> data);
  std::unique_ptr<format::ExpressionData> data_;
};

}  // namespace framework
}  // namespace live2d
