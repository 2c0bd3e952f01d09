// Eye blink, target point, physics, pose and the platform hook.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_kit.h"

namespace live2d::framework {

namespace {
// Animates a model a little further on each call: blinking, easing a point toward a target,
// swinging pendulums and cross-fading groups of parts. Each effect keeps its own state between
// calls and takes the time from the kit's user clock. Apart from the target point, which only
// moves its own coordinates, they write their result straight into the model's parameters or part
// opacities. Physics and pose come from loaders that return null for refused data. Pose reads the
// part opacities already on the model, so whatever sets them has to run before it.
IPlatformManager* g_platform = nullptr;

// Milliseconds since the previous call on the kit's clock, 0 on the first;
// a clock that went back counts as no time.
int64_t step(int64_t& last) {
  const int64_t now = UtSystem::getUserTimeMSec();
  const int64_t dt = last < 0 ? 0 : std::max<int64_t>(0, now - last);
  last = now;
  return dt;
}
}  // namespace

IPlatformManager* Live2DFramework::getPlatformManager() { return g_platform; }
void Live2DFramework::setPlatformManager(IPlatformManager* manager) { g_platform = manager; }

L2DEyeBlink::L2DEyeBlink() = default;

void L2DEyeBlink::schedule(int64_t now) {
  // The modulus covers both ends of the range: with spread_ at 500, rand() % 1001 - 500 gives -500
  // to 500. The max below keeps a jitter larger than the interval from placing the blink in the
  // past.
  const int jitter = spread_ > 0 ? std::rand() % (2 * spread_ + 1) - spread_ : 0;
  next_ = now + std::max(0, interval_ + jitter);
}

// Moves on by at most one state per call and measures each state from the call that entered it, so
// a late frame stretches a blink instead of skipping part of it. With closing_ at 100, a call 30
// ms into closing writes 0.7.
void L2DEyeBlink::updateParam(ALive2DModel& model) {
  const int64_t now = UtSystem::getUserTimeMSec();
  float open = 1.0f;
  auto phase = [&](int length) {
    // A length of zero or less counts as finished, which also avoids a division by zero.
    return length <= 0 ? 1.0f : static_cast<float>(now - stateStart_) / static_cast<float>(length);
  };
  switch (state_) {
    case State::first:
      schedule(now);
      state_ = State::open;
      break;
    case State::open:
      if (now >= next_) {
        state_ = State::closing;
        stateStart_ = now;
      }
      break;
    case State::closing: {
      const float t = phase(closing_);
      if (t >= 1.0f) {
        state_ = State::closed;
        stateStart_ = now;
        open = 0.0f;
      } else
        open = 1.0f - t;
      break;
    }
    case State::closed:
      open = 0.0f;
      if (phase(closed_) >= 1.0f) {
        state_ = State::opening;
        stateStart_ = now;
      }
      break;
    case State::opening: {
      const float t = phase(opening_);
      if (t >= 1.0f) {
        state_ = State::open;
        schedule(now);
      } else
        open = t;
      break;
    }
  }
  model.setParamFloat("PARAM_EYE_L_OPEN", open);
  model.setParamFloat("PARAM_EYE_R_OPEN", open);
}

void L2DTargetPoint::update() {
  // Follows the target with a time constant of 100 ms: smooth, and the
  // same path whatever the frame rate.
  const int64_t dt = step(last_);
  // After 100 ms about 63% of the way is covered. Two steps of 50 ms leave the same remainder as
  // one of 100 ms, and a step of 0 leaves the point where it is.
  const float k = 1.0f - std::exp(-static_cast<float>(dt) / 100.0f);
  x_ += (targetX_ - x_) * k;
  y_ += (targetY_ - y_) * k;
}

// The count is read from data_ because the argument has been moved from by then, so data_ must be
// declared before states_.
L2DPhysics::L2DPhysics(std::unique_ptr<format::PhysicsData> data)
    : data_(std::move(data)), states_(data_->pendulums.size()) {}
L2DPhysics::~L2DPhysics() = default;

L2DPhysics* L2DPhysics::load(const void* bytes, int size, const char* file) {
  std::string why;
  auto data =
      format::readPhysics(static_cast<const char*>(bytes), size < 0 ? 0 : static_cast<size_t>(size), &why);
  if (!data) {
    format::reportRefused("physics", file, why);
    return nullptr;
  }
  return new L2DPhysics(std::make_unique<format::PhysicsData>(std::move(*data)));
}

void L2DPhysics::updateParam(ALive2DModel& model) {
  constexpr double kStep = 1.0 / 120.0;
  constexpr float kDeg = 3.14159265f / 180.0f;
  // A long pause is not caught up: at most a quarter second is simulated.
  carry_ = std::min(carry_ + static_cast<double>(step(last_)) / 1000.0, 0.25);
  for (size_t p = 0; p < data_->pendulums.size(); ++p) {
    const format::Pendulum& pen = data_->pendulums[p];
    State& s = states_[p];
    float target = 0, tilt = 0;
    // Inputs are read inside the pendulum loop, so a pendulum can react to a parameter that an
    // earlier one wrote in this same call.
    for (const format::PhysicsIO& in : pen.inputs) {
      const float v = model.getParamFloat(in.id.c_str()) * in.weight;
      (in.kind == format::PhysicsIO::x ? target : tilt) += v;
    }
    // The pivot follows its input at once; its acceleration swings the bob.
    double left = carry_;
    while (left >= kStep) {
      const float dt = static_cast<float>(kStep);
      // Each step closes an eighth of the gap: a pivot at 0 with its target at 8 goes to 1, then
      // to 1.875.
      const float pivotVelocity = (target - s.pivot) / dt / 8.0f;
      const float accel = (pivotVelocity - s.pivotVelocity) / dt;
      s.pivotVelocity = pivotVelocity;
      s.pivot += pivotVelocity * dt;
      const float rest = tilt * kDeg;
      // Gravity pulls the angle toward the tilted rest position, while the pivot's acceleration
      // pushes the bob the opposite way. The length is a divisor and must not be zero.
      const float alpha =
          -pen.gravity / pen.length * std::sin(s.angle - rest) - accel / pen.length * std::cos(s.angle);
      s.velocity = (s.velocity + alpha * dt) * std::pow(1.0f - pen.damping, dt * 10.0f);
      s.angle = std::clamp(s.angle + s.velocity * dt, -1.5f, 1.5f);
      left -= kStep;
    }
    // Outputs are written even when too little time has passed for a step; they then repeat the
    // last angle.
    for (const format::PhysicsIO& out : pen.outputs) {
      const float v = out.kind == format::PhysicsIO::angle ? s.angle / kDeg : pen.length * std::sin(s.angle);
      model.setParamFloat(out.id.c_str(), v * out.weight);
    }
  }
  // Keeps the unsimulated remainder for the next call: 20 ms hold two steps of 1/120 s, and about
  // 3.3 ms stay. It is done once, after the loop, because every pendulum starts from the same
  // carry_.
  carry_ -= std::floor(carry_ / kStep) * kStep;
}

L2DPose::L2DPose(std::unique_ptr<format::PoseData> data) : data_(std::move(data)) {}
L2DPose::~L2DPose() = default;

L2DPose* L2DPose::load(const void* bytes, int size, const char* file) {
  std::string why;
  auto data =
      format::readPose(static_cast<const char*>(bytes), size < 0 ? 0 : static_cast<size_t>(size), &why);
  if (!data) {
    format::reportRefused("pose", file, why);
    return nullptr;
  }
  return new L2DPose(std::make_unique<format::PoseData>(std::move(*data)));
}

void L2DPose::updateParam(ALive2DModel& model) {
  if (resolvedFor_ != &model) {
    // Parts the model lacks drop out of their group.
    resolvedFor_ = &model;
    indices_.clear();
    opacity_.clear();
    for (const auto& group : data_->groups) {
      std::vector<int> ids;
      for (const std::string& id : group)
        if (const int i = model.getPartsDataIndex(id.c_str()); i >= 0) ids.push_back(i);
      std::vector<float> start;
      for (size_t k = 0; k < ids.size(); ++k) start.push_back(k == 0 ? 1.0f : 0.0f);
      indices_.push_back(std::move(ids));
      opacity_.push_back(std::move(start));
    }
    // Makes the next step() return 0, so time spent before this model was resolved does not
    // advance the fade.
    last_ = -1;
  }
  const int64_t dt = step(last_);
  for (size_t g = 0; g < indices_.size(); ++g) {
    const std::vector<int>& ids = indices_[g];
    std::vector<float>& op = opacity_[g];
    if (ids.empty()) continue;
    // The part a motion made visible (opacity at least a half) wins; else
    // the one visible so far stays.
    size_t shown = 0;
    bool found = false;
    for (size_t k = 0; k < ids.size() && !found; ++k)
      if (model.getPartsOpacity(ids[k]) >= 0.5f) shown = k, found = true;
    if (!found) shown = static_cast<size_t>(std::max_element(op.begin(), op.end()) - op.begin());
    const float rise = data_->fadeIn <= 0 ? 1.0f : static_cast<float>(dt) / static_cast<float>(data_->fadeIn);
    // With fadeIn at 500 and 50 ms passed, the shown part goes from 0 to 0.1 and the min below
    // lowers a part at 1 to 0.9.
    op[shown] = std::min(1.0f, op[shown] + rise);
    for (size_t k = 0; k < ids.size(); ++k) {
      if (k != shown) op[k] = std::min(op[k], 1.0f - op[shown]);
      model.setPartsOpacity(ids[k], op[k]);
    }
  }
}

}  // namespace live2d::framework
