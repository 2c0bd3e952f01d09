/*
 * Draws the blob shadows gathered during a frame. `draw_shadows` sets the blend and depth states
 * once, then flushes each shadow still alive; a flush submits its batch straight from its own
 * vectors and empties them for the next round of collecting.
 */
#include "core/shadow/shadow.h"

#include "core/graphic/blend.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::core {

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

}  // namespace

void SHADOW::draw_shadows(std::list<std::weak_ptr<shadow_t>>& shadows, const render::pass_t& pass) {
  graphic::blend_keeper_t blend(graphic::blend_ex_presets[3].get());
  graphic::blend_preset_keeper_t preset(6);
  graphic::render_state_keeper_t alpha_blend(D3DRS_ALPHABLENDENABLE, TRUE);
  graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  graphic::render_state_keeper_t z_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, TRUE);
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, FALSE);
  for (auto it = shadows.begin(); it != shadows.end();) {
    // The lock keeps the shadow alive through its flush.
    if (auto shadow = it->lock()) {
      shadow->flush(pass);
      ++it;
    } else {
      it = shadows.erase(it);
    }
  }
}

ROUND_SHADOW::shadow_t::shadow_t(const plovik::basic_string_t<char>& texture_name)
    : texture(graphic::make_file_texture(texture_name, 1)) {}

void ROUND_SHADOW::shadow_t::flush(const render::pass_t& pass) {
  // An empty batch leaves `last_pass` alone, so triangles collected later in the same pass can
  // still be drawn.
  if (!indices.empty() && pass.frame != last_pass) {
    last_pass = pass.frame;
    graphic::sampler_state_keeper_t mip(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    graphic::world_transform_keeper_t world;
    graphic::fvf_keeper_t fvf(graphic::kShadowVertexFormat);
    graphic::texture_keeper_t bound(0, texture);
    // Three indices make a triangle, so 6 indices count as 2; being 16-bit, they reach vertices 0
    // to 65535 at most.
    if (IDirect3DDevice9* d = device())
      d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                vertices.data(), sizeof(vertex_t));
  }
  vertices.clear();
  indices.clear();
  ++flushes;
}

}  // namespace plovik::core
