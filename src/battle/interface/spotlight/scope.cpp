#include "battle/interface/spotlight/scope.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "core/graphic/blend.h"
#include "core/graphic/file_texture.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::Interface {

// Named, not anonymous: the library compiles in batches of files.
namespace scope_parts {

constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(scope_t::vertex_t) == 28);
constexpr UINT kTriangles = 18;

// The hole's half sizes at scene scale 1 and where its centre lies down the
// scene rectangle, by size key. Keys 2 to 4 keep their single-precision
// products.
struct size_row_t {
  float half_width;
  float half_height;
  float vertical_factor;
};
constexpr size_row_t kSizes[scope_t::kLargestKey + 1] = {
    {80.0f, 80.0f, 0.43f},
    {140.0f, 140.0f, 0.4475f},
    {200.0f * 1.1f, 200.0f * 0.966f, 0.465f},
    {260.0f * 1.2f, 260.0f * 0.933f, 0.4825f},
    {320.0f * 1.3f, 320.0f * 0.9f, 0.5f},
};

// Every one of the nine cells, row by row, as the triangles (a, a + 1, a + 5)
// and (a + 5, a + 4, a) with a its top-left vertex.
constexpr std::array<uint16_t, kTriangles * 3> make_indices() {
  std::array<uint16_t, kTriangles * 3> list{};
  size_t at = 0;
  for (uint16_t row = 0; row < 3; ++row)
    for (uint16_t column = 0; column < 3; ++column) {
      const uint16_t a = static_cast<uint16_t>(row * 4 + column);
      for (const int step : {0, 1, 5, 5, 4, 0}) list[at++] = static_cast<uint16_t>(a + step);
    }
  return list;
}
constexpr std::array<uint16_t, kTriangles* 3> kIndices = make_indices();

// Halves away from zero, then the half-pixel shift of pre-transformed
// vertices onto pixel edges.
float pixel_edge(float v) { return std::round(v) - 0.5f; }

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

}  // namespace scope_parts

scope_t::scope_t(const std::shared_ptr<scope_t>& self, core::core_t* core, implement_t* screen, int32_t key,
                 bool immediate)
    : enable_pre_shared_from_this(self), screen(screen), picture(graphic::make_file_texture(kPicture, 1)) {
  draw::node_t::priority = kPriority;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const size_t column = i % 4, row = i / 4;
    vertex_t& vertex = vertices[i];
    vertex.z = 0.0f;
    vertex.rhw = 1.0f;
    vertex.colour = 0xFFFFFFFFu;
    // The picture covers the hole cell; the cells around it stretch its
    // edge texels out to the screen's edges.
    vertex.u = column < 2 ? 0.0f : 1.0f;
    vertex.v = row < 2 ? 0.0f : 1.0f;
  }
  fade = immediate ? 1.0 : 0.0;
  this->key = key;
  const scope_parts::size_row_t& size = scope_parts::kSizes[std::clamp(key, 0, kLargestKey)];
  half_width = static_cast<float>(size.half_width * SceneScale);
  half_height = static_cast<float>(size.half_height * SceneScale);
  vertical_factor = size.vertical_factor;
  place(vertices, D3DXVECTOR2(0, 0));
  if (core) {
    if (core->draws) core->draws->add(self);
    if (core->advancers) core->advancers->add(self);
    core->adopt(self);
  }
}

scope_t::~scope_t() = default;

std::shared_ptr<scope_t> scope_t::make(core::core_t* core, implement_t* screen, int32_t key, bool immediate) {
  return pre_shared::make_pre_shared<scope_t>(core, screen, key, immediate);
}

void scope_t::place(grid_t& grid, const D3DXVECTOR2& offset) const {
  const float left = static_cast<float>(SceneRect.left), top = static_cast<float>(SceneRect.top);
  const float right = static_cast<float>(SceneRect.right), bottom = static_cast<float>(SceneRect.bottom);
  const float cx = (right - left) * horizontal_factor + left + offset.x;
  const float cy = (bottom - top) * vertical_factor + top + offset.y;
  const float hole_left = scope_parts::pixel_edge(cx - half_width),
              hole_right = scope_parts::pixel_edge(cx + half_width);
  const float hole_top = scope_parts::pixel_edge(cy - half_height),
              hole_bottom = scope_parts::pixel_edge(cy + half_height);
  // The dark frame reaches the scene's edges, and past them with a hole
  // that leaves the scene.
  const float xs[4] = {std::min(left - 0.5f, hole_left), hole_left, hole_right,
                       std::max(hole_right, right - 0.5f)};
  const float ys[4] = {std::min(top - 0.5f, hole_top), hole_top, hole_bottom,
                       std::max(hole_bottom, bottom - 0.5f)};
  for (size_t i = 0; i < grid.size(); ++i) {
    grid[i].x = xs[i % 4];
    grid[i].y = ys[i / 4];
  }
}

void scope_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  while (!targets.empty() && targets.back().expired()) targets.pop_back();
  if (targets.empty()) {
    fade -= kFadeRate * state.step;
    if (fade <= 0.0) suicide();
    return;
  }
  if (fade < 1.0) fade = std::min(fade + kFadeRate * state.step, 1.0);
}

void scope_t::draw(const draw::state_t& state) {
  const double strength = state.alpha * fade;
  const int32_t alpha = std::clamp(static_cast<int32_t>(kDarkness * strength), 0, 255);
  if (alpha == 0) return;
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24;
  const bool camera_free = !screen || screen->camera_free();
  if (!camera_free || offset_copy) {
    if (!offset_copy) offset_copy = std::make_unique<grid_t>(vertices);
    const D3DXVECTOR2 offset = screen ? screen->scope_offset() : D3DXVECTOR2(0, 0);
    if (offset.x != 0.0f || offset.y != 0.0f) {
      place(*offset_copy, offset);
      draw_grid(*offset_copy, colour);
      return;
    }
    if (camera_free) offset_copy.reset();
  }
  draw_grid(vertices, colour);
}

void scope_t::draw_grid(grid_t& grid, uint32_t colour) {
  for (vertex_t& vertex : grid) vertex.colour = colour;
  IDirect3DDevice9* d = scope_parts::device();
  if (!d) return;
  graphic::texture_filter_keeper_t filter(D3DTEXF_LINEAR);
  graphic::blend_keeper_t blend(graphic::default_blend_ex().get());
  graphic::fvf_keeper_t format(scope_parts::kVertexFormat);
  graphic::texture_keeper_t bound(0, picture);
  d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(grid.size()), scope_parts::kTriangles,
                            scope_parts::kIndices.data(), D3DFMT_INDEX16, grid.data(), sizeof(vertex_t));
}

}  // namespace plovik::Interface
