// A test effect that records what the frame does to it: each update's step
// and elapsed time, each draw with the pass and stage-0 colour operation it
// was drawn under, and its deletion.
#pragma once

#include <functional>
#include <vector>

#include "effect/base/effect.h"
#include "effect/base/shared_values.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/play_sound_effect.h"

namespace effect_test {

struct probe_log_t {
  struct update_t {
    double step, elapsed;
    int32_t volume;
    bool group_flag;
  };
  struct draw_t {
    int32_t pass;
    DWORD colour_op;
  };
  std::vector<update_t> updates;
  std::vector<draw_t> draws;
  int deleted = 0;
};

class probe_t : public CEffect {
 public:
  // Registered (mode 1) unless `registered` is false; ends at the update
  // whose index (0 first) is `end_at`, never when −1.
  probe_t(probe_log_t& log, int32_t pass, double start = 0.0, int end_at = -1, bool registered = true)
      : CEffect(pass, start), log_(log), end_at_(end_at) {
    if (registered) Register(kRegisterFreeSlot);
  }
  ~probe_t() override { ++log_.deleted; }
  bool Update(double step) override {
    log_.updates.push_back({step, elapsed, CurrentEffectVolume, SpawnGroupFlag});
    if (on_update) on_update();
    return end_at_ < 0 || static_cast<int>(log_.updates.size()) - 1 < end_at_;
  }
  bool Draw() override {
    DWORD op = 0;
    if (g_D3DApp && g_D3DApp->device) g_D3DApp->device->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    log_.draws.push_back({CurrentEffectPass, op});
    return true;
  }

  std::function<void()> on_update;

 private:
  probe_log_t& log_;
  int end_at_;
};

}  // namespace effect_test
