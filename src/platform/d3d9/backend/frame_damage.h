// The part of the back buffer two frame lists draw differently: comparing a
// frame with the one before, call by call, gives the area a frame that
// changed only there needs to draw again over the picture the back buffer
// kept.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/d3d9/backend/frame_list.h"
#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {

// What both frames started from, as far as placing their draws needs it.
struct damage_start_t {
  DWORD fvf = 0;
  bool declaration = false;    // a vertex declaration was set (positions not read here)
  bool vertex_shader = false;  // a shader places the vertices
  bool vertex_blend = false;   // vertex blending or indexed blending was on
  D3DMATRIX world{}, view{}, projection{};
  D3DVIEWPORT9 viewport{};
  const void* render_target = nullptr;                   // as the lists name surfaces
  std::array<const void*, D3D_MAX_SAMPLERS> textures{};  // bound to the samplers
};

// The back buffer the window shows, as the lists name it, and its size.
struct damage_target_t {
  const void* back_buffer = nullptr;
  LONG width = 0;
  LONG height = 0;
  // The texture a surface is a level of, as the lists name textures (null
  // for a surface of no texture).
  const void* (*texture_of)(const void* surface) = nullptr;
  // A capture of the back buffer into a texture at its own size is taken,
  // in a frame drawn in part, only within the damage, over a whole copy of
  // the same capture of the frame before: the draws sampling it read what a
  // whole capture gives without more of the back buffer drawn.
  bool captures_kept = false;
};

// The area of the back buffer (pixels, within its bounds) outside which the
// frame `now` draws the same pixels as `before` did, both lists having
// started from the same state and every resource they read holding the same
// contents; an empty area when no pixel differs. Nothing when the area
// cannot be bounded: the lists differ in their calls' kinds or number, or in
// a clear, a copy or a target; a draw that differs goes into a surface of no
// texture; or a copy of the back buffer or of a texture drawn differently
// goes where the walk cannot follow it.
// Where the back buffer a capture reads may differ from what the same
// capture read in the frame before: the damage of the draws before it (`at`:
// the capture's offset in the list `now`). A window that blurs what lies
// under it captures before its own entries are drawn, so an entry that
// glows leaves its capture's damage empty.
struct capture_damage_t {
  size_t at = 0;
  RECT damage{};
};

std::optional<RECT> frame_damage(const frame_list_t& before, const frame_list_t& now,
                                 const damage_start_t& start, const damage_target_t& target,
                                 std::vector<capture_damage_t>* captures = nullptr);

}  // namespace platform::d3d9
