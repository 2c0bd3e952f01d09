#include "core/shadow/shadow.h"

#include <optional>

#include "core/graphic/blend.h"
#include "core/graphic/defaults.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::core {

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The world transform (and the application's cached copy) set to the
// identity, the previous one put back at the end.
class world_keeper_t {
 public:
  world_keeper_t() {
    IDirect3DDevice9* d = device();
    if (!d || FAILED(d->GetTransform(D3DTS_WORLD, &saved_))) return;
    cached_ = g_D3DApp->world;
    captured_ = true;
    g_D3DApp->world = *graphic::identity_matrix();
    d->SetTransform(D3DTS_WORLD, graphic::identity_matrix().get());
  }
  ~world_keeper_t() {
    if (!captured_) return;
    g_D3DApp->world = cached_;
    device()->SetTransform(D3DTS_WORLD, &saved_);
  }
  world_keeper_t(const world_keeper_t&) = delete;
  world_keeper_t& operator=(const world_keeper_t&) = delete;

 private:
  D3DMATRIX saved_{};
  D3DXMATRIX cached_;
  bool captured_ = false;
};

// Stage 0's texture bound to `texture` while kept.
class bound_texture_t {
 public:
  explicit bound_texture_t(IDirect3DTexture9* texture) {
    if (IDirect3DDevice9* d = device()) d->SetTexture(0, texture);
  }

 private:
  graphic::texture_keeper_t keeper_;
};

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
  if (!indices.empty() && pass.frame != last_pass) {
    last_pass = pass.frame;
    graphic::sampler_state_keeper_t mip(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    world_keeper_t world;
    graphic::fvf_keeper_t fvf(graphic::kShadowVertexFormat);
    texture->prepare();
    bound_texture_t bound(texture->raw_texture);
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
