/*
 * Draws strips through two drawers that share one projection, one list of visible strips and one
 * D3DX line. Whichever drawer draws first after a new frame is published does the projection; the
 * other finds the frame number unchanged and reuses the list. The line is made at the first draw
 * that has a visible strip, and a registered callback then carries it through device resets until
 * the destructor removes that callback.
 */
#include "stratum/overlay/base_line.h"

#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"
#include "plib/log.h"

namespace plovik::stratum {

using line_base_t = implement_t::base_line_t<0>;

line_base_t::drawer_t::drawer_t(base_line_t& o, const overlay::drawer_look_t& look)
    : owner(&o), depth_test(look.depth_test), color(look.color) {
  priority = look.priority;
}

void line_base_t::drawer_t::draw(const draw::state_t& /*state*/) {
  base_line_t& o = *owner;
  // Projection comes first because it refills the visible list tested next.
  o.project();
  if (o.visible.empty() || !o.ready_line()) return;
  // With depth writes off, the lines cannot hide by depth anything drawn after them.
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, depth_test ? D3DZB_TRUE : D3DZB_FALSE);
  o.line->DrawTransformStrips(o.points->data(), o.per_strip, o.visible.data(),
                              static_cast<DWORD>(o.visible.size()),
                              &core::layer3d::published_frame().view_projection, color);
}

line_base_t::base_line_t(const std::shared_ptr<void>& self, draw::container_t& draws, points_t strip_points,
                         uint32_t strip_points_each, D3DCOLOR line_color, float factor, int32_t layer)
    : width_factor(factor),
      points(std::move(strip_points)),
      per_strip(strip_points_each),
      color(line_color),
      first(*this, overlay::drawer_look(0, line_color, layer)),
      second(*this, overlay::drawer_look(1, line_color, layer)) {
  projected.reserve(points->size());
  visible.reserve(strip_count());
  AddDeviceResetHandler(&on_device_reset, this);
  // Each node pointer shares ownership with `self` but points at a member, so holding a drawer
  // keeps the whole overlay alive.
  draws.add(std::shared_ptr<draw::node_t>(self, &first));
  draws.add(std::shared_ptr<draw::node_t>(self, &second));
}

line_base_t::~base_line_t() {
  // The handler was registered with a raw `this`, so it must go before the object does.
  RemoveDeviceResetHandler(&on_device_reset, this);
  if (line) line->Release();
}

void line_base_t::project() {
  const core::layer3d::published_frame_t& published = core::layer3d::published_frame();
  if (published.frame == frame) return;
  frame = published.frame;
  overlay::project_points(*points, published, projected);
  visible.clear();
  const uint32_t strips = strip_count();
  // With five points a strip, strip 2 covers points 10 to 14.
  for (uint32_t i = 0; i < strips; ++i)
    if (overlay::any_on_scene({projected.data() + static_cast<size_t>(i) * per_strip, per_strip}))
      visible.push_back(i);
}

bool line_base_t::ready_line() {
  if (line) return true;
  IDirect3DDevice9* device = graphic::device();
  // A missing device is tried again at the next draw, but a failed creation is remembered and not
  // repeated.
  if (!device || creation_failed_) return false;
  if (FAILED(D3DXCreateLine(device, &line)) || !line) {
    creation_failed_ = true;  // said once
    line = nullptr;
    LogPrintf("stratum: the grid overlay's line drawer could not be made");
    return false;
  }
  line->SetAntialias(TRUE);
  line->SetWidth(static_cast<float>(SceneScale) * width_factor);
  return true;
}

void line_base_t::on_device_reset(bool after, bool succeeded, void* context) {
  auto* self = static_cast<base_line_t*>(context);
  // A reset can come before the first draw has made the line.
  if (!self->line) return;
  if (!after) {
    self->line->OnLostDevice();
  } else if (succeeded) {
    self->line->OnResetDevice();
    self->line->SetWidth(static_cast<float>(SceneScale) *
                         self->width_factor);  // the scale follows the buffer
  }
}

}  // namespace plovik::stratum
