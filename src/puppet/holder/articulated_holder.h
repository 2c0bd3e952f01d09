// A figure played by the articulated animation player from a project file.
#pragma once

#include <memory>
#include <utility>

#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"
#include "puppet/holder/holder.h"

namespace plovik::puppet {

class articulated_t : public holder_t {
 public:
  // Null `name`: a holder without a player, which does nothing.
  articulated_t(const name_t& name, int32_t digit_mode);
  ~articulated_t() override;

  void retain_data(retained_t& list) override;
  bool is_translucent() const override { return translucent; }
  void set_translucent(bool on) override { translucent = on; }
  double variant_length(const name_t& name) override;
  double anime_length(const name_t& name) override;
  bool play(const name_t& name, bool random_start) override;
  bool play_at(const name_t& name, double time) override;
  bool play_times(const name_t& name, double start, int32_t count) override;
  void stop() override;
  void advance(double dt) override;
  void pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
            D3DCOLOR colour) override;
  void render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) override;

  std::shared_ptr<articulated::CArticulated> player;
  bool translucent = false;
  // The animation played (its pack and animation handles).
  articulated::CArticulated::anime_t current{nullptr, nullptr};
  // The figure's screen bounds as the last pose with a camera measured them.
  articulated::bounds_t screen{0, 0, 0, 0};

 protected:
  bool has_animation(const char* name) override;

 private:
  bool start(articulated::CArticulated::anime_t anime, bool loop, double start_time);
  void end_of_pass(double overshoot);
  // Draws the parts of `filter` with the camera of `pass`.
  void draw(const render::pass_t& pass, int alpha_reference, const std::vector<int>& filter);

  articulated::camera_snapshot_t camera_;
  int32_t passes_left_ = 0;
  // The end handler ran out its passes: it is dropped after the advance that
  // called it, never from inside itself.
  bool handler_spent_ = false;
};

}  // namespace plovik::puppet
