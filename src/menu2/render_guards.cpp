/*
 * Saves Direct3D state in constructors and restores it in destructors, so nested scopes must end
 * in reverse order. The vertex format and texture guards check for a running widget pass when they
 * are made: inside one they set without saving, and leave the restoring to the scope around the
 * pass. The scissor and depth guards save in either case.
 */
#include "menu2/render_guards.h"

#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

namespace menu2 {

fvf_guard_t::fvf_guard_t() {
  if (!widget_pass_t::active()) keeper_.emplace();
}

fvf_guard_t::fvf_guard_t(DWORD fvf) {
  if (!widget_pass_t::active()) {
    keeper_.emplace(fvf);
  } else if (IDirect3DDevice9* device = plovik::graphic::device()) {
    device->SetFVF(fvf);
  }
}

texture_guard_t::texture_guard_t() : device_(plovik::graphic::device()) {
  // A successful read may yield null, meaning no texture was bound; that too is captured and put
  // back.
  captured_ = device_ && !widget_pass_t::active() && SUCCEEDED(device_->GetTexture(0, &saved_));
}

// The delegated constructor runs first, so the old texture is read before the new one replaces it.
texture_guard_t::texture_guard_t(D3DTexture* texture) : texture_guard_t() {
  set(texture ? texture->texture : nullptr);
}

texture_guard_t::texture_guard_t(IDirect3DBaseTexture9* texture) : texture_guard_t() { set(texture); }

void texture_guard_t::set(IDirect3DBaseTexture9* texture) {
  if (!device_) return;
  const HRESULT hr = device_->SetTexture(0, texture);
  if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
}

texture_guard_t::~texture_guard_t() {
  // Restored before the release below, because the reference taken by GetTexture may be the last
  // one keeping the texture alive.
  if (captured_) device_->SetTexture(0, saved_);
  if (saved_) saved_->Release();
}

scissor_guard_t::scissor_guard_t() : device_(plovik::graphic::device()) {
  captured_ = device_ && SUCCEEDED(device_->GetScissorRect(&saved_));
}

scissor_guard_t::~scissor_guard_t() {
  if (captured_) device_->SetScissorRect(&saved_);
}

draw_depth_guard_t::draw_depth_guard_t() : saved_(ScreenDepth) {}
draw_depth_guard_t::~draw_depth_guard_t() { ScreenDepth = saved_; }

// The depth test is on but passes everything, and writes are off, so drawing order alone decides
// what is on top. The stream, index, texture and vertex format guards are default-constructed
// after the filters.
draw_scope_2d_t::draw_scope_2d_t(bool smooth)
    : cull_(D3DRS_CULLMODE, D3DCULL_CCW),
      lighting_(D3DRS_LIGHTING, FALSE),
      z_enable_(D3DRS_ZENABLE, TRUE),
      z_write_(D3DRS_ZWRITEENABLE, FALSE),
      z_func_(D3DRS_ZFUNC, D3DCMP_ALWAYS),
      src_blend_(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
      dest_blend_(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
      blend_op_(D3DRS_BLENDOP, D3DBLENDOP_ADD),
      alpha_blend_(D3DRS_ALPHABLENDENABLE, TRUE),
      alpha_test_(D3DRS_ALPHATESTENABLE, FALSE),
      alpha_func_(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
      alpha_ref_(D3DRS_ALPHAREF, 0),
      scissor_(D3DRS_SCISSORTESTENABLE, FALSE),
      stencil_(D3DRS_STENCILENABLE, FALSE),
      stencil_ref_(D3DRS_STENCILREF, 0),
      stencil_mask_(D3DRS_STENCILMASK, 0xFFFFFFFFu),
      stencil_write_mask_(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu),
      stencil_func_(D3DRS_STENCILFUNC, D3DCMP_ALWAYS),
      stencil_fail_(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP),
      stencil_zfail_(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP),
      stencil_pass_(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP),
      address_u_(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      address_v_(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
      filter_(smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT) {}

}  // namespace menu2
