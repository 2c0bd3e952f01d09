// Guards that save one piece of Direct3D state when made and put it back when
// they end, so a toolkit drawing routine leaves the device as it found it
// even when it returns half-way. A guard whose Get failed stays inert.
#pragma once

#include <cstdint>
#include <optional>

#include "core/graphic/state_keepers.h"
#include "platform/d3d9/d3d9.h"

class D3DTexture;

namespace menu2 {

using render_state_guard_t = plovik::graphic::render_state_keeper_t;
using sampler_state_guard_t = plovik::graphic::sampler_state_keeper_t;
// Stream 0 and the index buffer, unbound while guarded.
using stream_guard_t = plovik::graphic::stream_source_keeper_t;
using index_guard_t = plovik::graphic::indices_keeper_t;

// Stage 0's minification and magnification filters, both set to `filter`;
// the magnification filter is put back first.
class filter_guard_t {
 public:
  explicit filter_guard_t(DWORD filter) : min_(D3DSAMP_MINFILTER, filter), mag_(D3DSAMP_MAGFILTER, filter) {}

 private:
  sampler_state_guard_t min_;
  sampler_state_guard_t mag_;
};

// While the root's widget pass runs, its own 2-D scope puts stage 0's texture
// and the vertex format back when the pass ends: the guards below then only
// set, so widgets drawn one after another with one texture reach GL as one
// draw instead of each restoring the binding the next one replaces.
class widget_pass_t {
 public:
  widget_pass_t() { ++depth_; }
  ~widget_pass_t() { --depth_; }
  widget_pass_t(const widget_pass_t&) = delete;
  widget_pass_t& operator=(const widget_pass_t&) = delete;
  static bool active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

// The vertex format: saved, optionally set, put back (not within a pass).
class fvf_guard_t {
 public:
  fvf_guard_t();
  explicit fvf_guard_t(DWORD fvf);
  fvf_guard_t(const fvf_guard_t&) = delete;
  fvf_guard_t& operator=(const fvf_guard_t&) = delete;

 private:
  std::optional<plovik::graphic::fvf_keeper_t> keeper_;
};

// Stage 0's texture: saved with a reference (not within a pass); the constructor with a texture
// sets that texture's device texture (none for null), logging a failed Set.
class texture_guard_t {
 public:
  texture_guard_t();
  explicit texture_guard_t(D3DTexture* texture);
  explicit texture_guard_t(IDirect3DBaseTexture9* texture);
  ~texture_guard_t();
  texture_guard_t(const texture_guard_t&) = delete;
  texture_guard_t& operator=(const texture_guard_t&) = delete;
  bool captured() const { return captured_; }

 private:
  void set(IDirect3DBaseTexture9* texture);
  IDirect3DDevice9* device_;
  IDirect3DBaseTexture9* saved_ = nullptr;
  bool captured_ = false;
};

// The scissor rectangle, put back when it was read.
class scissor_guard_t {
 public:
  scissor_guard_t();
  ~scissor_guard_t();
  scissor_guard_t(const scissor_guard_t&) = delete;
  scissor_guard_t& operator=(const scissor_guard_t&) = delete;

 private:
  IDirect3DDevice9* device_;
  RECT saved_{};
  bool captured_ = false;
};

// The z that 2-D quads get.
class draw_depth_guard_t {
 public:
  draw_depth_guard_t();
  ~draw_depth_guard_t();
  draw_depth_guard_t(const draw_depth_guard_t&) = delete;
  draw_depth_guard_t& operator=(const draw_depth_guard_t&) = delete;

 private:
  float saved_;
};

// Everything the toolkit's 2-D drawing relies on: alpha blending without depth
// writes or culling, wrapping texture addresses, point or linear filtering,
// no stream or index buffer. Members are in capture order, so the destructor
// undoes them in reverse. (The pictures the toolkit loads while it draws ask
// for full resolution themselves: see LoadFrameImage.)
class draw_scope_2d_t {
 public:
  explicit draw_scope_2d_t(bool smooth);
  draw_scope_2d_t(const draw_scope_2d_t&) = delete;
  draw_scope_2d_t& operator=(const draw_scope_2d_t&) = delete;

 private:
  render_state_guard_t cull_, lighting_, z_enable_, z_write_, z_func_, src_blend_, dest_blend_, blend_op_,
      alpha_blend_, alpha_test_, alpha_func_, alpha_ref_, scissor_, stencil_, stencil_ref_, stencil_mask_,
      stencil_write_mask_, stencil_func_, stencil_fail_, stencil_zfail_, stencil_pass_;
  sampler_state_guard_t address_u_, address_v_;
  filter_guard_t filter_;
  stream_guard_t stream_;
  index_guard_t indices_;
  texture_guard_t texture_;
  fvf_guard_t fvf_;
};

}  // namespace menu2
