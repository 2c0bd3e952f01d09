// Guards and the 2-D draw scope put back exactly what they found.
#include "menu2/render_guards.h"

#include <gtest/gtest.h>

#include "../core/graphic/device_snapshot.h"
#include "../core/graphic/failing_device.h"
#include "framework/graphics/d3d_texture.h"
#include "toolkit_fixture.h"

namespace render_guards_test {

using toolkit_test::toolkit_fixture_t;

// The fixture owns up to three device resources, made and bound by dirty_device. SetUp lets the
// base set the globals and host first and then opens the recording device; TearDown undoes it in
// reverse, unbinding and releasing before the base TearDown runs. Tests that skip dirty_device
// leave the three pointers null.
class RenderGuards : public toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open_device();
  }

  DWORD rs(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device_->GetRenderState(s, &v);
    return v;
  }
  DWORD ss(D3DSAMPLERSTATETYPE s) {
    DWORD v = 0;
    device_->GetSamplerState(0, s, &v);
    return v;
  }

  // Unusual values everywhere the scope touches, and bound objects.
  void dirty_device() {
    const D3DRENDERSTATETYPE states[] = {D3DRS_CULLMODE,
                                         D3DRS_LIGHTING,
                                         D3DRS_ZENABLE,
                                         D3DRS_ZWRITEENABLE,
                                         D3DRS_ZFUNC,
                                         D3DRS_SRCBLEND,
                                         D3DRS_DESTBLEND,
                                         D3DRS_BLENDOP,
                                         D3DRS_ALPHABLENDENABLE,
                                         D3DRS_ALPHATESTENABLE,
                                         D3DRS_ALPHAFUNC,
                                         D3DRS_ALPHAREF,
                                         D3DRS_SCISSORTESTENABLE,
                                         D3DRS_STENCILENABLE,
                                         D3DRS_STENCILREF,
                                         D3DRS_STENCILMASK,
                                         D3DRS_STENCILWRITEMASK,
                                         D3DRS_STENCILFUNC,
                                         D3DRS_STENCILFAIL,
                                         D3DRS_STENCILZFAIL,
                                         D3DRS_STENCILPASS};
    DWORD value = 2;
    // The values cycle through 1 to 5 starting at 3: value 2 gives 2 % 5 + 1 = 3 for
    // D3DRS_CULLMODE, then 4, 5, 1, 2, 3 and so on. Zero is never written, so states the scope
    // holds at 0, such as lighting, have to change and be put back.
    for (auto s : states) device_->SetRenderState(s, value++ % 5 + 1);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // The ASSERT macros return without a value, so this helper has to stay void.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr),
              D3D_OK);
    ASSERT_EQ(device_->CreateVertexBuffer(112, 0, 0x144, D3DPOOL_MANAGED, &vb_, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_, nullptr), D3D_OK);
    device_->SetTexture(0, texture_);
    // The buffer holds four strides of 28 bytes (112), and binding starts at the second one. With
    // a nonzero offset, putting back the buffer alone is not enough; its offset has to return too.
    device_->SetStreamSource(0, vb_, 28, 28);
    device_->SetIndices(ib_);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  }

  void TearDown() override {
    // open_device assigns device_ only after its own asserts have passed, so the unbinding is
    // skipped when there is no device. The releases below have their own null checks for tests
    // that made no resources.
    if (device_) {
      device_->SetTexture(0, nullptr);
      device_->SetStreamSource(0, nullptr, 0, 0);
      device_->SetIndices(nullptr);
    }
    if (texture_) texture_->Release();
    if (vb_) vb_->Release();
    if (ib_) ib_->Release();
    toolkit_fixture_t::TearDown();
  }

  // These hold the references returned by the Create calls in dirty_device, which TearDown gives
  // back.
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DVertexBuffer9* vb_ = nullptr;
  IDirect3DIndexBuffer9* ib_ = nullptr;
};

TEST_F(RenderGuards, DrawScopeHoldsTheTwoDStatesAndRestoresEverything) {
  dirty_device();
  const auto before = graphic_test::take_snapshot(device_);
  // Both rounds compare against the one snapshot taken above, so the second round also depends on
  // the first having restored everything.
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "point");
    {
      // The inner braces end the scope before the closing snapshot is taken; the restoring happens
      // in its destructor.
      menu2::draw_scope_2d_t scope(smooth);
      // The same states in the same order as in dirty_device. A state added to the scope needs an
      // entry in both lists, or its restoring goes unchecked. Depth testing stays on but with
      // ALWAYS and no writes, so 2-D drawing is neither hidden by the depth buffer nor changes it.
      const std::pair<D3DRENDERSTATETYPE, DWORD> held[] = {{D3DRS_CULLMODE, D3DCULL_CCW},
                                                           {D3DRS_LIGHTING, 0},
                                                           {D3DRS_ZENABLE, 1},
                                                           {D3DRS_ZWRITEENABLE, 0},
                                                           {D3DRS_ZFUNC, D3DCMP_ALWAYS},
                                                           {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                           {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                           {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                                                           {D3DRS_ALPHABLENDENABLE, 1},
                                                           {D3DRS_ALPHATESTENABLE, 0},
                                                           {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                                                           {D3DRS_ALPHAREF, 0},
                                                           {D3DRS_SCISSORTESTENABLE, 0},
                                                           {D3DRS_STENCILENABLE, 0},
                                                           {D3DRS_STENCILREF, 0},
                                                           {D3DRS_STENCILMASK, 0xFFFFFFFF},
                                                           {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
                                                           {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                                                           {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
                                                           {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
                                                           {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP}};
      for (const auto& [state, value] : held) EXPECT_EQ(rs(state), value) << "render state " << state;
      EXPECT_EQ(ss(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
      EXPECT_EQ(ss(D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
      // One flag selects both filters. dirty_device set anisotropic minification and linear
      // magnification, so the point round has to change both.
      const DWORD filter = smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      EXPECT_EQ(ss(D3DSAMP_MINFILTER), filter);
      EXPECT_EQ(ss(D3DSAMP_MAGFILTER), filter);
      // Buffers unbound; texture and FVF only saved.
      IDirect3DVertexBuffer9* stream = nullptr;
      UINT offset = 0, stride = 0;
      device_->GetStreamSource(0, &stream, &offset, &stride);
      EXPECT_EQ(stream, nullptr);
      IDirect3DIndexBuffer9* indices = nullptr;
      device_->GetIndices(&indices);
      EXPECT_EQ(indices, nullptr);
      IDirect3DBaseTexture9* bound = nullptr;
      device_->GetTexture(0, &bound);
      EXPECT_EQ(bound, texture_);
      // GetTexture adds a reference to what it returns. Without this Release the texture would
      // outlive the one in TearDown.
      if (bound) bound->Release();
      // Drawing code inside changes what it likes.
      device_->SetTexture(0, nullptr);
      device_->SetFVF(0x144);
      // DESTBLEND goes from 4 (the seventh dirty state, 8 % 5 + 1) to the scope's INVSRCALPHA and
      // then to ONE here. It must be 4 again afterwards, so the scope has to write back its saved
      // value even for states changed while it was alive.
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    graphic_test::expect_same(before, graphic_test::take_snapshot(device_));
  }
}

TEST_F(RenderGuards, NestedGuardsOfOneStateRestoreInReverse) {
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  {
    menu2::render_state_guard_t outer(D3DRS_DESTBLEND, D3DBLEND_ONE);
    {
      // The inner guard saves the outer guard's ONE, not the original ZERO. Leaving the blocks
      // therefore steps back from SRCCOLOR to ONE and then to ZERO.
      menu2::render_state_guard_t inner(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    }
    EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  }
  EXPECT_EQ(rs(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
}

TEST_F(RenderGuards, AGuardWhoseReadFailedLeavesTheStateAlone) {
  graphic_test::failing_device_t failing(device_, D3DRS_CULLMODE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // The guard is given no device and works through g_D3DApp, so swapping this pointer puts the
  // failing wrapper in its way. device_ still names the real device, and the direct calls in this
  // test bypass the wrapper.
  g_D3DApp->device = &failing;
  {
    menu2::render_state_guard_t guard(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_FALSE(guard.captured());
    // Someone else changes it meanwhile; the inert guard must not undo that.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  }
  // The wrapper lives on this test's stack, so the application must get the real device back
  // before the function ends. Only EXPECT checks stand in between, because an ASSERT would return
  // early and leave a dangling pointer.
  g_D3DApp->device = device_;
  // CCW was the last value set by hand. Finding it here shows that the guard's destructor wrote
  // nothing.
  EXPECT_EQ(rs(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(RenderGuards, TextureGuardSetsAFrameworkTextureAndPutsTheOldOneBack) {
  dirty_device();
  D3DTexture* made = nullptr;
  ASSERT_EQ(CreateD3DTexture(&made, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  {
    // dirty_device left texture_ bound to stage 0, which gives the guard a non-null texture to put
    // back. The guard takes the framework object and binds the Direct3D texture inside it.
    menu2::texture_guard_t guard(made);
    IDirect3DBaseTexture9* bound = nullptr;
    device_->GetTexture(0, &bound);
    EXPECT_EQ(bound, made->texture);
    if (bound) bound->Release();
  }
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture_);
  if (bound) bound->Release();
  // Released only after the guard has ended and the old texture is bound again.
  made->Release();
}

TEST_F(RenderGuards, ScissorAndDepthGuardsRestore) {
  RECT r{1, 2, 30, 40};
  device_->SetScissorRect(&r);
  // 0.25 and 0.75 are exact in binary floating point, so the depth can be compared with EXPECT_EQ.
  ScreenDepth = 0.25f;
  {
    // Unlike the other guards these two take no new value. They save on construction and restore
    // on destruction, and the code between them makes the changes.
    menu2::scissor_guard_t scissor;
    menu2::draw_depth_guard_t depth;
    RECT other{0, 0, 5, 5};
    device_->SetScissorRect(&other);
    ScreenDepth = 0.75f;
  }
  RECT now{};
  device_->GetScissorRect(&now);
  EXPECT_EQ(now.left, 1);
  EXPECT_EQ(now.bottom, 40);
  EXPECT_EQ(ScreenDepth, 0.25f);
  ScreenDepth = 0.0f;
}

}  // namespace
