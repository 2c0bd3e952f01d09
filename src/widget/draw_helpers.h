// What every widget does the same way when it draws: the colour scaled by
// the widget's and the pass's opacity, corners carried through the pass
// transform (and snapped to whole pixels where point filtering allows), and
// one triangle fan of pre-transformed vertices.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/general/draw_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class D3DTexture;

namespace plovik::widget {

// Pre-transformed coloured vertex (FVF 0x44) and textured one (FVF 0x144).
struct color_vertex_t {
  float x, y, z, rhw;
  uint32_t color;
};
static_assert(sizeof(color_vertex_t) == 20);
struct texture_vertex_t {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(texture_vertex_t) == 28);
constexpr DWORD kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kTextureFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The colour with its alpha byte multiplied by `factor`: exactly 1 keeps the
// colour, otherwise trunc(alpha × factor) clamped to 0..255 (NaN gives 0).
uint32_t scale_alpha(uint32_t color, double factor);
inline bool invisible(uint32_t color) { return (color >> 24) == 0; }

// Whether the pass transform is the shared identity (compared as a pointer).
bool is_identity(const draw::state_t& state);

// Carries `count` corners (x, y, z floats) through the pass transform into
// the x, y, z of vertices `stride` bytes apart; then snaps x and y to whole
// pixels (ties to even) when `snap`, and moves both by -0.5. rhw becomes 1.
void place_corners(const draw::state_t& state, const D3DXVECTOR3* corners, size_t count, void* vertices,
                   size_t stride, bool snap);

// One fan of `primitives` triangles with the vertex format saved and put
// back; untextured fans unbind stage 0's texture for the draw, textured ones
// bind `texture` (none when null).
void draw_color_fan(const color_vertex_t* vertices, UINT primitives);
void draw_texture_fan(const texture_vertex_t* vertices, UINT primitives, IDirect3DBaseTexture9* texture,
                      bool linear_filter);

// Rounding to nearest with ties to even, as the FPU rounds by default.
inline float round_even(float value) { return std::nearbyint(value); }
inline double round_even(double value) { return std::nearbyint(value); }

}  // namespace plovik::widget

namespace plovik::widget {

struct rect_t;

// The screen rectangle of a box drawn by a toolkit look: the box's rectangle
// through the scale and translation of the pass transform, each rounded.
// The decomposed transform is kept, so a box rebuilds only when it moved.
class screen_box_t {
 public:
  // True when the decomposed transform differs from the kept one (it is kept).
  bool track(const draw::state_t& state);
  // Works the rectangle out with the kept transform.
  void place(const rect_t& rect);

  D3DXVECTOR3 scale{1, 1, 1};
  D3DXVECTOR3 translation{0, 0, 0};
  float x = 0, y = 0, width = 0, height = 0;
};

// Switched on for good once the camp facility or the battle cockpit exists:
// frame looks made afterwards blur what lies behind them.
bool& frame_blur_switch();

}  // namespace plovik::widget
