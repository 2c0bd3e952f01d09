// Motions, their queue and the priorities of the body motion manager.
#include <algorithm>
#include <cmath>

#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_motion.h"

namespace live2d {

namespace {
// Maps linear progress to a half-cosine curve with flat ends: 0.25 gives about 0.15, 0.5 gives
// 0.5. The clamp keeps times outside the fade at 0 or 1, where the cosine would swing back.
float ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return 0.5f - 0.5f * std::cos(t * 3.14159265f);
}
}  // namespace

float AMotion::fadeWeight(const MotionQueueEntry& entry, int64_t timeMSec) const {
  float w = 1.0f;
  if (fadeInMsec_ > 0)
    w *= ease(static_cast<float>(timeMSec - entry.startMSec_) / static_cast<float>(fadeInMsec_));
  // Counts down to endMSec_, and only once startFadeout has run; a motion that simply reaches its
  // own end keeps full weight. A 500 ms fade begun at 1000 ends at 1500, so at 1250 the factor is
  // 0.5.
  if (entry.fadeoutStartMSec_ >= 0 && entry.fadeoutMsec_ > 0)
    w *= ease(static_cast<float>(entry.endMSec_ - timeMSec) / static_cast<float>(entry.fadeoutMsec_));
  return w;
}

void AMotion::updateParam(ALive2DModel& model, MotionQueueEntry& entry, int64_t timeMSec) {
  // The start time is taken at the first update, not in startMotion, so a delay between the two
  // skips none of the motion or its fade-in.
  if (!entry.started_) {
    entry.started_ = true;
    entry.startMSec_ = timeMSec;
    const int duration = getDurationMSec();
    if (duration >= 0 && !isLoop()) entry.endMSec_ = timeMSec + duration;
  }
  const float weight = fadeWeight(entry, timeMSec);
  int64_t elapsed = timeMSec - entry.startMSec_;
  const int duration = getDurationMSec();
  if (isLoop() && duration > 0) elapsed %= duration;
  if (weight > 0.0f) updateParamExe(model, elapsed, weight);
  // Tested after applying, so an unfaded motion still writes its end pose in its last frame.
  if (entry.endMSec_ >= 0 && timeMSec >= entry.endMSec_) entry.finished_ = true;
}

MotionQueueEntry::~MotionQueueEntry() {
  // Without autoDelete_ the caller keeps ownership, and the motion must outlive this entry because
  // the queue dereferences it.
  if (autoDelete_) delete motion_;
}

void MotionQueueEntry::startFadeout(int64_t nowMSec, int fadeOutMsec) {
  const int64_t end = nowMSec + fadeOutMsec;
  // A fade already under way is never prolonged: one ending at 1500 ignores a call at 1200 for 500
  // ms, which would end at 1700.
  if (fadeoutStartMSec_ >= 0 && endMSec_ >= 0 && endMSec_ <= end) return;
  fadeoutStartMSec_ = nowMSec;
  fadeoutMsec_ = fadeOutMsec;
  endMSec_ = end;
  if (fadeOutMsec <= 0) finished_ = true;
}

MotionQueueManager::~MotionQueueManager() = default;

int MotionQueueManager::startMotion(AMotion* motion, bool autoDelete) {
  if (!motion) return -1;
  const int64_t now = UtSystem::getUserTimeMSec();
  // Runs before the new entry is appended, so the new motion does not fade itself out.
  for (auto& entry : entries_)
    if (entry->motion_) entry->startFadeout(now, entry->motion_->getFadeOut());
  const int handle = nextHandle_++;
  if (nextHandle_ < 0) nextHandle_ = 0;
  entries_.push_back(std::make_unique<MotionQueueEntry>(motion, autoDelete, handle));
  return handle;
}

bool MotionQueueManager::updateParam(ALive2DModel& model) {
  const int64_t now = UtSystem::getUserTimeMSec();
  bool updated = false;
  // Entries run in start order, so a newer motion blends over what older ones wrote, which gives
  // the cross-fade.
  for (auto& entry : entries_) {
    if (entry->finished_) continue;
    entry->motion_->updateParam(model, *entry, now);
    updated = true;
  }
  // Erasing waits until the loop is over, keeping its iterators valid; it also deletes auto-delete
  // motions.
  std::erase_if(entries_, [](const std::unique_ptr<MotionQueueEntry>& e) { return e->finished_; });
  return updated;
}

bool MotionQueueManager::isFinished() const {
  return std::all_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->finished_; });
}

// Also true for a handle the queue does not hold, such as -1 or one already erased.
bool MotionQueueManager::isFinished(int handle) const {
  return std::none_of(entries_.begin(), entries_.end(),
                      [&](const auto& e) { return e->handle_ == handle && !e->finished_; });
}

// Ends everything without a fade; auto-delete motions are destroyed at once, so pointers to them
// dangle.
void MotionQueueManager::stopAllMotions() { entries_.clear(); }

Live2DMotion::Live2DMotion(std::unique_ptr<format::MotionData> data) : data_(std::move(data)) {
  fadeInMsec_ = data_->fadeIn;
  fadeOutMsec_ = data_->fadeOut;
  loop_ = data_->loop;
}

Live2DMotion::~Live2DMotion() = default;

Live2DMotion* Live2DMotion::loadMotion(const void* bytes, int size, const char* file) {
  std::string why;
  auto data =
      format::readMotion(static_cast<const char*>(bytes), size < 0 ? 0 : static_cast<size_t>(size), &why);
  if (!data) {
    format::reportRefused("motion", file, why);
    return nullptr;
  }
  return new Live2DMotion(std::make_unique<format::MotionData>(std::move(*data)));
}

int Live2DMotion::getDurationMSec() const { return loop_ ? -1 : data_->duration; }
bool Live2DMotion::isLoop() const { return loop_; }

void Live2DMotion::updateParamExe(ALive2DModel& model, int64_t elapsed, float weight) {
  for (const format::Curve& c : data_->curves) {
    // The value at `elapsed`: linear between the keys around it, the end
    // keys beyond them.
    const auto& t = c.times;
    // Finds the first key later than `elapsed`, which needs ascending times and at least one key.
    // A key exactly at `elapsed` lands at hi - 1, so the divisor below is never zero.
    const size_t hi = std::upper_bound(t.begin(), t.end(), elapsed) - t.begin();
    float v;
    if (hi == 0)
      v = c.values.front();
    else if (hi == t.size())
      v = c.values.back();
    else {
      // Keys 2 at 0 ms and 6 at 100 ms give, at 25 ms, f = 0.25 and v = 3.
      const float f = static_cast<float>(elapsed - t[hi - 1]) / static_cast<float>(t[hi] - t[hi - 1]);
      v = c.values[hi - 1] + (c.values[hi] - c.values[hi - 1]) * f;
    }
    if (c.target == format::Curve::param)
      model.setParamFloat(c.id.c_str(), v, weight);
    else {
      // setPartsOpacity takes no weight, so the blend setParamFloat does itself is written out
      // here.
      const float cur = model.getPartsOpacity(c.id.c_str());
      model.setPartsOpacity(c.id.c_str(), cur + (v - cur) * weight);
    }
  }
}

namespace framework {

bool L2DMotionManager::reserveMotion(int priority) {
  // Equal priority is refused too: with 2 playing, 3 is accepted once, and a second 3 fails while
  // the first is reserved.
  if (priority <= reservePriority_ || priority <= currentPriority_) return false;
  reservePriority_ = priority;
  return true;
}

// Does not compare priorities itself; callers ask reserveMotion first if they want that. A
// reservation of another priority stays in place.
int L2DMotionManager::startMotionPrio(AMotion* motion, bool autoDelete, int priority) {
  if (priority == reservePriority_) reservePriority_ = 0;
  currentPriority_ = priority;
  return startMotion(motion, autoDelete);
}

L2DExpressionMotion::L2DExpressionMotion(std::unique_ptr<format::ExpressionData> data)
    : data_(std::move(data)) {
  fadeInMsec_ = data_->fadeIn;
  fadeOutMsec_ = data_->fadeOut;
}

L2DExpressionMotion::~L2DExpressionMotion() = default;

L2DExpressionMotion* L2DExpressionMotion::loadJson(const void* bytes, int size, const char* file) {
  std::string why;
  auto data =
      format::readExpression(static_cast<const char*>(bytes), size < 0 ? 0 : static_cast<size_t>(size), &why);
  if (!data) {
    format::reportRefused("expression", file, why);
    return nullptr;
  }
  return new L2DExpressionMotion(std::make_unique<format::ExpressionData>(std::move(*data)));
}

// Elapsed time is ignored, since the values are constant and only the weight changes. Adding and
// multiplying act on the model's present values, so they would pile up over frames if the
// parameters were not restored in between.
void L2DExpressionMotion::updateParamExe(ALive2DModel& model, int64_t, float weight) {
  for (const format::ExpressionParam& p : data_->params) {
    switch (p.calc) {
      case format::ExpressionParam::add:
        model.addToParamFloat(p.id.c_str(), p.value, weight);
        break;
      case format::ExpressionParam::multiply:
        // A factor of 0.5 at weight 0.5 multiplies by 0.75, so fading moves the factor from 1
        // rather than from 0.
        model.multParamFloat(p.id.c_str(), p.value, weight);
        break;
      case format::ExpressionParam::set:
        model.setParamFloat(p.id.c_str(), p.value, weight);
        break;
    }
  }
}

}  // namespace framework
}  // namespace live2d
