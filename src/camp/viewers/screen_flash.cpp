/*
 * Covers the back buffer with one quad whose alpha falls linearly to nothing. Advancing frames add
 * their step to the elapsed time, the draw derives the colour from that time, and the object ends
 * itself when the duration is reached.
 */
#include "camp/viewers/screen_flash.h"

#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "camp/system.h"
#include "core/core.h"
#include "core/graphic/state_scope.h"
#include "framework/graphics/d3d_application.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

namespace {

// A pre-transformed, coloured vertex: x, y, z, rhw, diffuse (20 bytes).
struct flash_vertex_t {
  float x, y, z, rhw;
  uint32_t colour;
};
// The size is passed as the vertex stride, so padding or an added field would break the layout.
static_assert(sizeof(flash_vertex_t) == 20);

// The back buffer as the display has it now; the configured size before.
void screen_size(float& width, float& height) {
  const bool known =
      g_D3DApp && g_D3DApp->device && PresentParameters.BackBufferWidth && PresentParameters.BackBufferHeight;
  width = static_cast<float>(known ? PresentParameters.BackBufferWidth : static_cast<UINT>(ScreenWidth));
  height = static_cast<float>(known ? PresentParameters.BackBufferHeight : static_cast<UINT>(ScreenHeight));
}

}  // namespace

solid_flash_t::solid_flash_t(const std::shared_ptr<solid_flash_t>& self, core::core_t& core) {
  core.advancers->add(self);
  // Without this the flash would end as soon as the caller dropped its pointer.
  core.adopt(self);
}

void solid_flash_t::advance(const inputter::state_t& state) {
  if (!state.advancing) return;
  elapsed += state.step;
  if (elapsed >= duration) suicide();
}

uint32_t solid_flash_t::current_colour() const {
  // Halfway through, at 0.25 of 0.5 seconds, 255 * 0.5 = 127.5 is cut to 127 and white becomes
  // 0x7FFFFFFF. The clamp matters when elapsed passes duration: a negative value must not reach
  // the unsigned cast.
  const double faded = static_cast<double>(colour >> 24) * (1.0 - elapsed / duration);
  const double alpha = std::clamp(std::trunc(faded), 0.0, 255.0);
  return (colour & 0xFFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

void solid_flash_t::on_toplevel_draw() {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return;
  float w = 0, h = 0;
  screen_size(w, h);
  const uint32_t c = current_colour();
  // Corners run clockwise from the top left, so the fan's two triangles fill the rectangle.
  const flash_vertex_t quad[4] = {
      {0, 0, 1.0f, 1.0f, c}, {w, 0, 1.0f, 1.0f, c}, {w, h, 1.0f, 1.0f, c}, {0, h, 1.0f, 1.0f, c}};
  graphic::state_scope_t scope;
  // A failed draw changes nothing; the scope restores the states either way.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(flash_vertex_t));
}

std::shared_ptr<solid_flash_t> flash_screen(system_t& system) {
  return pre_shared::make_pre_shared<solid_flash_t>(static_cast<core::core_t&>(system));
}

}  // namespace plovik::camp
