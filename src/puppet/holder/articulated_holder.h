// A figure played by the articulated animation player from a project file.
#pragma once

#include <memory>

#include "puppet/holder/holder.h"

namespace articulated {
class CArticulated;
}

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
};

}  // namespace plovik::puppet
