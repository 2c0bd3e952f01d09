#include "stratum/overlay/base_box.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "plib/log.h"
#include "stratum/overlay/overlay_geometry.h"

namespace plovik::stratum {

namespace {

// Quads past this many do not fit 16-bit indices.
constexpr size_t kMostQuads = 65536 / overlay::kQuadPoints;
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

using box_t = implement_t::base_box_n;

box_t::drawer_t::drawer_t(base_box_n& o, const overlay::drawer_look_t& look)
    : owner(&o), depth_test(look.depth_test), color(look.color) {
  priority = look.priority;
}

void box_t::drawer_t::advance(const inputter::state_t& state) {
  if (!state.advancing) return;
  phase += 2.0 * state.elapsed;
  factor = std::fabs(std::cos(phase));
}

D3DCOLOR box_t::drawer_t::pulsed_color() const {
  const double alpha = std::clamp(static_cast<double>(color >> 24) * factor, 0.0, 255.0);
  return (color & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(alpha) << 24);
}

void box_t::drawer_t::draw(const draw::state_t& /*state*/) {
  base_box_n& o = *owner;
  o.project();
  IDirect3DDevice9* device = graphic::device();
  if (o.indices.empty() || !device) return;
  const D3DCOLOR c = pulsed_color();
  for (vertex_t& v : o.vertices) v.color = c;
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, depth_test ? D3DZB_TRUE : D3DZB_FALSE);
  graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  graphic::render_state_keeper_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
  graphic::render_state_keeper_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
  graphic::render_state_keeper_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  graphic::render_state_keeper_t destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  graphic::stage0_texture_clearer_t texture;
  graphic::fvf_keeper_t fvf(kFvf);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(o.vertices.size()),
                                 static_cast<UINT>(o.indices.size() / 3), o.indices.data(), D3DFMT_INDEX16,
                                 o.vertices.data(), sizeof(vertex_t));
}

box_t::base_box_n(const std::shared_ptr<void>& self, draw::container_t& draws,
                  advancer::container_t& advancers, D3DCOLOR color)
    : first(*this, overlay::drawer_look(0, color, 0)), second(*this, overlay::drawer_look(1, color, 0)) {
  draws.add(std::shared_ptr<draw::node_t>(self, static_cast<draw::node_t*>(&first)));
  draws.add(std::shared_ptr<draw::node_t>(self, static_cast<draw::node_t*>(&second)));
  advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(&first)));
  advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(&second)));
}

implement_t::base_box_t::base_box_t(const std::shared_ptr<void>& self, draw::container_t& draws,
                                    advancer::container_t& advancers, std::vector<D3DXVECTOR3> quad_points,
                                    D3DCOLOR color)
    : base_box_n(self, draws, advancers, color), quads(std::move(quad_points)) {
  if (quads.size() / overlay::kQuadPoints > kMostQuads) {
    LogPrintf("stratum: %zu cell boxes asked for, %zu drawn", quads.size() / overlay::kQuadPoints,
              kMostQuads);
    quads.resize(kMostQuads * overlay::kQuadPoints);
  }
  quads.resize(quads.size() / overlay::kQuadPoints * overlay::kQuadPoints);
  if (quads.empty()) overlay::append_unset(quads, overlay::kQuadPoints);
  projected.reserve(quads.size());
  vertices.reserve(quads.size());
  indices.reserve(quads.size() / overlay::kQuadPoints * 6);
}

void implement_t::base_box_t::project() {
  const core::layer3d::published_frame_t& published = core::layer3d::published_frame();
  if (published.frame == frame) return;
  frame = published.frame;
  overlay::project_points(quads, published, projected);
  vertices.clear();
  indices.clear();
  for (size_t q = 0; q < projected.size(); q += overlay::kQuadPoints) {
    const std::span<const D3DXVECTOR3> corners(projected.data() + q, overlay::kQuadPoints);
    if (!overlay::any_on_scene(corners)) continue;
    const auto base = static_cast<uint16_t>(vertices.size());
    for (const D3DXVECTOR3& p : corners) vertices.push_back({p.x, p.y, p.z, 1.0f, 0});
    for (uint16_t i : kQuadIndices) indices.push_back(static_cast<uint16_t>(base + i));
  }
}

implement_t::raw_grid_box_t::raw_grid_box_t(const std::shared_ptr<raw_grid_box_t>& self,
                                            draw::container_t& draws, advancer::container_t& advancers,
                                            std::span<const grid_point_t> cells)
    : base_box_t(self, draws, advancers, overlay::cell_quads(cells), overlay::kBoxColor) {}

}  // namespace plovik::stratum
