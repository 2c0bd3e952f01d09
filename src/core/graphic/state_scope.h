// The scopes around 2-D and 3-D drawing: each saves the device states its
// kind of drawing changes, sets them, and restores everything when it ends.
// The keepers are members in capture order, so destruction restores in
// reverse order.
#pragma once

#include <optional>

#include "core/graphic/blend.h"
#include "core/graphic/state_keepers.h"

namespace plovik::graphic {

// Screen-space drawing: pre-transformed coloured vertices, no depth test,
// alpha-tested alpha blending, clamped sampling filtered by the scene scale.
class state_scope_t {
 public:
  state_scope_t();
  state_scope_t(const state_scope_t&) = delete;
  state_scope_t& operator=(const state_scope_t&) = delete;

 private:
  fvf_keeper_t fvf_;
  stage0_texture_clearer_t texture_;
  stream_source_keeper_t stream_;
  indices_keeper_t indices_;
  render_state_keeper_t cull_, lighting_, specular_, fog_, z_enable_, z_write_, z_func_, depth_bias_,
      slope_bias_, alpha_test_, alpha_func_, alpha_ref_, alpha_blend_;
  texture_filter_keeper_t filter_;
  sampler_state_keeper_t mip_filter_, address_u_, address_v_, border_;
  blend_keeper_t blend_;
};

// The 2-D scope's sampler filter: point when the scene scale is exactly 1,
// else linear; decided at the first 2-D scope and kept for the run.
D3DTEXTUREFILTERTYPE scope_2d_filter();
// Lets the next 2-D scope decide again (tests that change the back buffer).
void forget_scope_2d_filter();

// 3-D drawing: lighting and depth on, alpha-tested alpha blending; fog, the
// blend block, light 0 and the filters are saved so drawing may change them.
class scene_state_scope_t {
 public:
  scene_state_scope_t();
  scene_state_scope_t(const scene_state_scope_t&) = delete;
  scene_state_scope_t& operator=(const scene_state_scope_t&) = delete;

 private:
  stage0_texture_clearer_t texture_;
  stream_source_keeper_t stream_;
  indices_keeper_t indices_;
  render_state_keeper_t cull_, lighting_, ambient_, specular_, z_enable_, z_write_, z_func_, depth_bias_,
      slope_bias_, alpha_test_, alpha_func_, alpha_ref_, alpha_blend_, fog_, fog_vertex_mode_,
      fog_table_mode_, fog_color_, range_fog_, fog_start_, fog_end_;
  sampler_state_keeper_t min_filter_, mag_filter_, mip_filter_, max_anisotropy_;
  blend_keeper_t blend_;
  light_keeper_t light_;
};

// Applies the user's texture filters to sampler 0. The shell installs it (the
// texture-filter settings live there); without one nothing is changed.
using texture_filter_hook_t = void (*)();
extern texture_filter_hook_t ApplyUserTextureFilters;

}  // namespace plovik::graphic
