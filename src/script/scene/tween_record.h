// One timed, eased step of a scene object (a fade, a move, a loop...), the
// eased progress every consumer computes alike, and the running total of the
// step durations the scenario process clears around each script step.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

// State bits of a step.
constexpr int32_t kStepActive = 1;
constexpr int32_t kStepWait = 2;

struct TweenRecord {
  int32_t state = 0;  // kStepActive | kStepWait
  uint32_t kind = 0;
  // Targets: floats for positions, scales and angles; ints (stored bit for
  // bit) for alpha, blend, priority, volume and colours.
  float first = 0.0f;
  float second = 0.0f;
  uint32_t extra = 0;
  double duration = 0.0;
  int32_t curve = 0;
  std::string name;
  float start[3] = {};
  int32_t started = 0;
  double elapsed = 0.0;

  void Init();
  // Active, and also waiting when `duration` is positive; a negative duration
  // counts by its size without the wait.
  void Setup(uint32_t kind, int32_t curve, double duration, float first, float second);
  void SetupValue(uint32_t kind, float first, double duration);
  // Progress 0..1 after `dt` more seconds; a negative `dt` restarts the step.
  float Progress(double dt);

  int32_t FirstInt() const { return std::bit_cast<int32_t>(first); }
  int32_t SecondInt() const { return std::bit_cast<int32_t>(second); }
  void SetInts(int32_t a, int32_t b) {
    first = std::bit_cast<float>(a);
    second = std::bit_cast<float>(b);
  }
};

// The scene objects' animation steps are the same records.
using SceneStep = TweenRecord;

// The eased shape of progress `t` (0..1): 0 is linear, a positive curve starts
// slowly, a negative one starts fast.
float EaseProgress(int32_t curve, float t);

// Seconds of every step set up since the total was last set to 0.
double& StepTimeTotal();
