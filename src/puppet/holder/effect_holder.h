// A figure that is an effect of the effect framework: made while the figure
// shows, moved with it and removed when it fades out.
#pragma once

#include <cstdint>

#include "core/layer3d/scene_services.h"
#include "puppet/holder/holder.h"

namespace plovik::puppet {

class effect_t : public holder_t {
 public:
  effect_t(int32_t id, int32_t param0, int32_t param1, float real_param);
  ~effect_t() override;

  void retain_data(retained_t& /*list*/) override {}
  double variant_length(const name_t& /*name*/) override { return 0; }
  double anime_length(const name_t& /*name*/) override { return 0; }
  bool play(const name_t& /*name*/, bool /*random_start*/) override { return false; }
  bool play_at(const name_t& /*name*/, double /*time*/) override { return false; }
  bool play_times(const name_t& /*name*/, double /*start*/, int32_t /*count*/) override { return false; }
  void stop() override {}
  void advance(double /*dt*/) override {}
  void pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
            D3DCOLOR colour) override;
  void render(const render::pass_t& /*pass*/, int32_t /*alpha*/, const render_param_t* /*param*/) override {}

  // What the next appearance makes; its id is 0 while an appearance has
  // used it.
  core::layer3d::effect_request_t request;
  // The id made at each appearance.
  int32_t saved_id = 0;
  // The effect of this appearance, owned by the figure; null while hidden.
  core::layer3d::effect_t* effect = nullptr;

 private:
  // Takes the effect out of the effect table and deletes it; one that fades
  // out when hidden is hidden instead and left to the table, which deletes
  // it once faded.
  void release();
};

}  // namespace plovik::puppet
