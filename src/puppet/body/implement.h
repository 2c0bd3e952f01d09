// The body of one figure on the battle screen: it owns the drawable's holder,
// runs the figure's motions, combines the colour, brightness, fade and depth
// requests placed on it, places and sorts it in the 3-D scene, draws it in
// the layer's passes and drives its shadow.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/core.h"
#include "core/nodes.h"
#include "core/view/render_pass.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"
#include "puppet/holder/holder.h"
#include "puppet/motion/anime.h"
#include "puppet/shadow/shadow.h"
#include "puppet/table/puppet_table.h"

namespace plovik::puppet {

class puppet_t;

class implement_t : public advancer::node_t,
                    public render::node_t,
                    public render_param_t,
                    public std::enable_shared_from_this<implement_t> {
 public:
  using shared_t = puppet_table_t;
  using anime_inf_t = plovik::puppet::anime_inf_t;
  using passive_t = plovik::puppet::passive_t;
  using shadow_t = figure_shadow_t;
  using event_handler_t = std::function<void(puppet_t* owner, int32_t key, double value)>;

  struct colour_factor_t {
    float r = 1, g = 1, b = 1, a = 1;
  };
  struct glow_t {
    float y_offset = 0, width = 0, height = 0;
    D3DXVECTOR3 world = {0, 0, 0};
  };

  // A figure of kind 'A', 'M' or 'S' (another letter: nothing drawn).
  implement_t(core::core_t* core, int32_t kind, const name_t& name, float base_scale, bool quick_turn);
  // An effect standing in for a figure.
  implement_t(core::core_t* core, int32_t effect_id, int32_t param0, float base_scale, int32_t param1,
              float real_param);
  ~implement_t() override;

  // Joins the core's advancers and the 3-D layer's render nodes (nothing
  // without a core).
  void attach();

  // Frame work.
  void advance(const inputter::state_t& state) override;
  void prerender(const graphic::device_snapshot_t& snapshot) override;
  void render(const render::pass_t& pass) override;
  bool override_placement(D3DXVECTOR3& position, float& width, float& height) const override;

  // Pose and placement; `view` null when refreshed outside drawing.
  void pose(const render::pass_t* view);
  void evaluate_factors();
  void refresh_depth_bias();
  void set_scale_alpha(float base_bias, float glow_lift);
  // `bias` from the running motion's bias, else the base bias; the depth bias
  // follows when it changed.
  void refresh_bias();

  // Factors: the body keeps them weakly; dropping the handle ends one.
  std::shared_ptr<double> add_factor(double value);
  std::shared_ptr<float> add_bias_factor(float value);
  std::shared_ptr<colour_factor_t> add_colour_factor(const colour_factor_t& value);
  std::shared_ptr<float> add_brightness_factor(float value);
  std::vector<std::shared_ptr<colour_factor_t>> colour_factor_handles() const;
  std::vector<std::shared_ptr<float>> brightness_factor_handles() const;
  std::vector<std::shared_ptr<double>> fade_factor_handles() const;
  void copy_colour_factors(const std::vector<std::shared_ptr<colour_factor_t>>& handles);
  void copy_brightness_factors(const std::vector<std::shared_ptr<float>>& handles);
  void copy_fade_factors(const std::vector<std::shared_ptr<double>>& handles);

  // Shadow: a size factor not above 0 removes it.
  void set_shadow(float size_factor, const D3DXVECTOR3& offset, float darkness);
  // The holder's locater of the entry's attachment point `index`, or null.
  std::unique_ptr<locater_t> locater_at(int32_t index);

  // Motions.
  std::shared_ptr<passive_t> anime_part(const name_t& name, int32_t priority, bool loop);
  void choose(bool restart);
  bool play_direct(const name_t& name, bool flag, double minimum);
  anime_inf_t* timeline(const name_t& name, bool loop);
  double motion_length(const name_t& name);
  // One step of the running motion and the dropped-request check.
  void step_motion(double dt);
  void count_down_follow(double dt);
  const motion_timing* timing_of(const name_t& name);

  core::core_t* core;
  core::has_3d_t::implement_t* layer = nullptr;  // the core's 3-D layer
  int32_t kind;
  puppet_t* owner = nullptr;
  event_handler_t event_handler;
  std::shared_ptr<shared_t> table;
  table_entry_t* entry = nullptr;
  std::unique_ptr<holder_t> holder;
  std::shared_ptr<shadow_t> shadow;
  bool visible = false;
  motion_state_t motion;
  uint32_t colour = 0xFFFFFFFF;
  float brightness = 1.0f;
  float fade = 1.0f;
  std::unique_ptr<std::vector<std::weak_ptr<colour_factor_t>>> colour_factors;
  std::unique_ptr<std::vector<std::weak_ptr<float>>> brightness_factors;
  std::unique_ptr<std::vector<std::weak_ptr<double>>> fade_factors;
  int32_t alpha = 0;
  D3DXVECTOR3 anchor = {0, 0, 0};
  D3DXVECTOR3 position = {0, 0, 0};
  D3DXVECTOR3 world = {0, 0, 0};
  float base_scale;
  float scale_x = 1.0f, scale_y = 1.0f;
  float width = 1.0f, height = 1.0f;
  float depth_bias = 1.0f;
  std::vector<std::weak_ptr<float>> bias_factors;
  float bias = 1.0f;
  float base_bias = 1.0f;
  float motion_bias = std::nanf("");
  float glow_lift = 0.0f;
  std::unique_ptr<glow_t> glow;
  float lean = std::nanf("");
  std::shared_ptr<passive_t> basic_request, stand_request;

 private:
  // The frame's camera handed to the holder's pose, refilled in place.
  render::pass_t frame_view_{};
};

}  // namespace plovik::puppet
