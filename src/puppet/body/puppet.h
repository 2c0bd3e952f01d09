// The handle by which an actor holds its figure: it owns the body and
// detaches from it when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/body/implement.h"

namespace plovik::puppet {

class puppet_t {
 public:
  // A figure of a kind letter and name ("UNIT\CH001" ...); `unregistered`
  // keeps it out of the core's containers.
  puppet_t(core::core_t* core, int32_t kind, const name_t& name, float base_scale, bool quick_turn,
           bool unregistered);
  // An effect standing in for a figure: kind 'E', name ".EFFECT_<id>".
  puppet_t(core::core_t* core, int32_t effect_id, int32_t param0, float base_scale, int32_t param1,
           float real_param, bool unregistered);
  ~puppet_t();
  puppet_t(const puppet_t&) = delete;
  puppet_t& operator=(const puppet_t&) = delete;

  std::shared_ptr<implement_t::passive_t> anime_part(const name_t& name, int32_t priority, bool loop) {
    return body->anime_part(name, priority, loop);
  }
  double motion_length(const name_t& name) { return body->motion_length(name); }
  std::shared_ptr<double> add_factor(double value) { return body->add_factor(value); }
  std::shared_ptr<float> add_bias_factor(float value) { return body->add_bias_factor(value); }
  // The live factors, for copying to a replacement figure.
  std::vector<std::shared_ptr<implement_t::colour_factor_t>> colour_factors() const {
    return body->colour_factor_handles();
  }
  std::vector<std::shared_ptr<float>> brightness_factors() const { return body->brightness_factor_handles(); }
  std::vector<std::shared_ptr<double>> fade_factors() const { return body->fade_factor_handles(); }

  std::shared_ptr<implement_t> shared;
  implement_t* body;
};

}  // namespace plovik::puppet
