// Render targets, copies between surfaces, device loss and reset, shaders,
// and calls with bad arguments.
#include <cstring>
#include <string>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace resources_test {

// Checks surfaces, textures, shaders and argument checks on a device opened for drawing, mostly by
// drawing or copying and then comparing pixels read back. The fixture opens the device and sets
// the screen-space states before each test, so a test that resets the device has to set those
// states again before it draws. Tests release what they create, and those that release the device
// themselves also null device_. The expected positions assume a 64 by 64 back buffer.
class D3D9Resources : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
  }

  // GetBackBuffer adds a reference, so the caller must release the surface it gets here.
  IDirect3DSurface9* back_buffer() {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    return surface;
  }

  // Reads the top-left texel of level 0 as 32 bits, so it suits only textures with a four-byte
  // texel such as A8R8G8B8. The lock is read-only and is ended before returning, which leaves the
  // texture free to be locked again.
  D3DCOLOR first_texel(IDirect3DTexture9* texture) {
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const D3DCOLOR value = *static_cast<const D3DCOLOR*>(locked.pBits);
    texture->UnlockRect(0);
    return value;
  }
};

TEST_F(D3D9Resources, RenderTargetTextureReadsBackAndDrawsAsTexture) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // Kept so that target 0 can be put back later; target 0 cannot simply be cleared, as a null
  // surface there is refused.
  IDirect3DSurface9* saved = back_buffer();
  ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // Covers the left half of the 32-pixel target, so column 8 turns red and column 24 keeps the
  // blue of the clear.
  draw_quad(0, 0, 16, 32, 0xFFFF0000);
  device_->EndScene();
  auto pixels = read_pixels(surface);
  EXPECT_TRUE(near_color(at(pixels, 8, 16), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 24, 16), 0xFF0000FF));
  // Now draw the target onto the back buffer.
  device_->SetRenderTarget(0, saved);
  device_->BeginScene();
  // Bound only once the back buffer is the render target again: sampling a texture that is also
  // being drawn into has no defined result in GL.
  device_->SetTexture(0, target);
  // The 32-texel target is stretched over 64 pixels, so the columns checked before, 8 and 24, now
  // appear at 16 and 48.
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);
  device_->EndScene();
  pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), 0xFF0000FF));
  // Unbound before the releases below, since a bound texture is still held by the device.
  device_->SetTexture(0, nullptr);
  saved->Release();
  surface->Release();
  target->Release();
}

// A linear copy at the source's own size gives every texel as it is; one
// that halves the width mixes each pair of columns.
TEST_F(D3D9Resources, LinearStretchRectFiltersOnlyWhenTheSizeChanges) {
  IDirect3DSurface9* stripes = nullptr;
  ASSERT_EQ(
      device_->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &stripes, nullptr),
      D3D_OK);
  ASSERT_EQ(device_->ColorFill(stripes, nullptr, 0xFF000000), D3D_OK);
  // Fills one-pixel columns 1, 3 and so on up to 15 with white over black, so that neighbouring
  // columns differ as much as they can and any mixing shows.
  for (LONG x = 1; x < 16; x += 2) {
    const RECT column{x, 0, x + 1, 16};
    ASSERT_EQ(device_->ColorFill(stripes, &column, 0xFFFFFFFF), D3D_OK);
  }
  struct case_t {
    const char* what;
    RECT destination;
    D3DCOLOR even, odd;  // the copy's columns 0 and 1
  };
  // At half the width, the centre of destination column 0 falls at source x = 1.0, midway between
  // a black and a white column, and gives (0 + 255) / 2, about 0x80. At the same size each centre
  // falls on a texel's centre, so linear filtering has nothing to mix.
  const case_t cases[] = {
      {"same size", {0, 0, 16, 16}, 0x000000, 0xFFFFFF},
      {"half the width", {0, 0, 8, 16}, 0x808080, 0x808080},
  };
  IDirect3DSurface9* screen = back_buffer();
  for (const case_t& k : cases) {
    SCOPED_TRACE(k.what);
    // Blue is none of the expected colours, so a copy that did nothing, or left the last case's
    // pixels, would be noticed.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->StretchRect(stripes, nullptr, screen, &k.destination, D3DTEXF_LINEAR), D3D_OK);
    const auto pixels = read_pixels();
    // Columns 4 and 5 serve as the even and odd ones. In the halved copy they come from source
    // columns 8 and 9, and 10 and 11.
    EXPECT_TRUE(near_color(at(pixels, 4, 8), k.even));
    EXPECT_TRUE(near_color(at(pixels, 5, 8), k.odd));
  }
  screen->Release();
  stripes->Release();
}

TEST_F(D3D9Resources, LockableBackBufferLocksWithItsPixels) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
  IDirect3DSurface9* surface = back_buffer();
  D3DLOCKED_RECT locked;
  // A two by two area; pBits points at its own top-left pixel, (10, 10), not at the surface's. The
  // single write below therefore changes (10, 10) and must leave (11, 10) as it was.
  RECT rect{10, 10, 12, 12};
  ASSERT_EQ(surface->LockRect(&locked, &rect, 0), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits) & 0xFFFFFF, 0x112233u);
  *static_cast<D3DCOLOR*>(locked.pBits) = 0xFFFFFFFF;
  surface->UnlockRect();
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 11, 10) & 0xFFFFFF, 0x112233u);
  // Each lock reads what the surface holds now, never a copy an earlier lock
  // left behind; a read-only lock writes nothing back.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
  ASSERT_EQ(surface->LockRect(&locked, &rect, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits) & 0xFFFFFF, 0x445566u);
  *static_cast<D3DCOLOR*>(locked.pBits) = 0xFF000000;
  surface->UnlockRect();
  // A writable lock of another place, taken after the read-only one was scribbled on. If its
  // unlock wrote back old memory for the whole surface, the black pixel would turn up at (10, 10).
  RECT other{20, 20, 21, 21};
  ASSERT_EQ(surface->LockRect(&locked, &other, 0), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits) & 0xFFFFFF, 0x445566u);
  surface->UnlockRect();
  pixels = read_pixels();
  EXPECT_EQ(at(pixels, 10, 10) & 0xFFFFFF, 0x445566u);
  EXPECT_EQ(at(pixels, 20, 20) & 0xFFFFFF, 0x445566u);
  surface->Release();
}

TEST_F(D3D9Resources, ColorFillAndStretchRectOnSurfaces) {
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(
      device_->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
      D3D_OK);
  // The left 8 of 16 columns. Stretched four times, to 64, the red half ends at column 32, so
  // column 16 is red and column 48 green.
  RECT left{0, 0, 8, 16};
  ASSERT_EQ(device_->ColorFill(target, nullptr, 0xFF00FF00), D3D_OK);
  ASSERT_EQ(device_->ColorFill(target, &left, 0xFFFF0000), D3D_OK);
  IDirect3DSurface9* screen = back_buffer();
  RECT destination{0, 0, 64, 64};
  ASSERT_EQ(device_->StretchRect(target, nullptr, screen, &destination, D3DTEXF_POINT), D3D_OK);
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), 0xFF00FF00));
  // System-memory pixels reach a render target through UpdateSurface.
  IDirect3DSurface9* staging = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->ColorFill(staging, nullptr, 0xFF0000FF), D3D_OK);
  // A 4 by 4 source placed here fills 60 to 63 and just fits the 64-pixel back buffer. (62, 62) is
  // inside it and (58, 62) keeps the stretched green.
  POINT at_point{60, 60};
  ASSERT_EQ(device_->UpdateSurface(staging, nullptr, screen, &at_point), D3D_OK);
  pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 62, 62), 0xFF0000FF));
  EXPECT_TRUE(near_color(at(pixels, 58, 62), 0xFF00FF00));
  // A non-lockable render target refuses a lock.
  D3DLOCKED_RECT locked;
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  staging->Release();
  screen->Release();
  target->Release();
}

TEST_F(D3D9Resources, UpdateTextureCopiesMatchingLevels) {
  IDirect3DTexture9* source = nullptr;
  // A level count of 0 asks for the whole chain: 8, 4, 2 and 1 texels wide, hence four levels.
  ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  EXPECT_EQ(source->GetLevelCount(), 4u);
  IDirect3DTexture9* destination = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination, nullptr),
            D3D_OK);
  for (UINT level = 0; level < 4; ++level) {
    IDirect3DSurface9* surface;
    source->GetSurfaceLevel(level, &surface);
    // Writes the level's number into the blue byte, so that a texel in the destination tells which
    // source level it came from.
    device_->ColorFill(surface, nullptr, 0xFF000000u | level);
    surface->Release();
  }
  // Levels are paired by size, not by index: the 8 by 8 source level has no partner, and the 4 by
  // 4 and 2 by 2 ones go to destination levels 0 and 1.
  ASSERT_EQ(device_->UpdateTexture(source, destination), D3D_OK);
  // Destination level 0 (4x4) is source level 1.
  EXPECT_EQ(first_texel(destination), 0xFF000001u);
  D3DSURFACE_DESC desc;
  destination->GetLevelDesc(1, &desc);
  EXPECT_EQ(desc.Width, 2u);
  source->Release();
  destination->Release();
}

TEST_F(D3D9Resources, LostDeviceResetsKeepingManagedTextures) {
  IDirect3DTexture9* managed = make_texture(1, 1, {0xFFFF8000});
  IDirect3DTexture9* dynamic = nullptr;
  ASSERT_EQ(
      device_->CreateTexture(2, 2, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic, nullptr),
      D3D_OK);
  device_->ColorFill(
      [&] {
        IDirect3DSurface9* s;
        dynamic->GetSurfaceLevel(0, &s);
        s->Release();  // the texture keeps the level alive
        return s;
      }(),
      nullptr, 0xFF123456);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* target_surface;
  target->GetSurfaceLevel(0, &target_surface);
  device_->ColorFill(target_surface, nullptr, 0xFFFFFFFF);
  // Any value other than the default 0 would do; it lets the check after Reset see that the state
  // went back.
  device_->SetRenderState(D3DRS_ALPHAREF, 0x33);
  // The two are dynamic and target. The managed texture, the back buffer and the separately held
  // level surface add nothing to the count.
  EXPECT_EQ(platform::d3d9::default_pool_resource_count(device_), 2u);

  // The count of 2 is used up by TestCooperativeLevel alone. The first query answers lost and
  // leaves one; Present and Reset fail without using it; the second query answers lost again. From
  // the third on the answer is ready for Reset, and it stays so until Reset succeeds.
  platform::d3d9::simulate_device_lost(device_, 2);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&presentation_), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Succeeds although dynamic, target and target_surface are still held. The usual Direct3D 9
  // runtime refuses a Reset while default-pool resources exist; here the objects stay usable and
  // lose only their contents.
  ASSERT_EQ(device_->Reset(&presentation_), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // Reset restores the default states.
  DWORD ref = 0;
  device_->GetRenderState(D3DRS_ALPHAREF, &ref);
  EXPECT_EQ(ref, 0u);
  // Default-pool contents are gone; managed ones draw as before.
  EXPECT_EQ(first_texel(dynamic), 0u);
  auto target_pixels = read_pixels(target_surface);
  EXPECT_EQ(at(target_pixels, 4, 4) & 0xFFFFFF, 0u);
  // Needed again because Reset has just put the states the fixture set back to their defaults.
  screen_space_states();
  device_->SetTexture(0, managed);
  device_->BeginScene();
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);
  device_->EndScene();
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFFFF8000));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device_->SetTexture(0, nullptr);
  target_surface->Release();
  target->Release();
  dynamic->Release();
  managed->Release();
}

TEST_F(D3D9Resources, ResetChangesTheBackBufferSize) {
  // Hands the back buffer out once and gives it back, so that Reset has to replace a surface that
  // was already in use, though no reference to it remains.
  IDirect3DSurface9* old_back = back_buffer();
  old_back->Release();
  D3DPRESENT_PARAMETERS p = presentation_;
  p.BackBufferWidth = 32;
  p.BackBufferHeight = 16;
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  IDirect3DSurface9* surface = back_buffer();
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 16u);
  // No viewport was set after Reset, so a width of 32 shows that Reset itself fits the viewport to
  // the new back buffer.
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 32u);
  surface->Release();
  // Presenting a part of the back buffer into a part of the window.
  RECT source{0, 0, 32, 16}, destination{0, 16, 64, 48};
  EXPECT_EQ(device_->Present(&source, &destination, nullptr, nullptr), D3D_OK);
}

TEST_F(D3D9Resources, GlslShadersDrawWithTheirConstants) {
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  std::string log;
  // The source uses in_position and vs_c without declaring them, so CreateVertexShaderGLSL has to
  // supply these names; the same goes for oC0 and ps_c in the pixel shader.
  ASSERT_EQ(
      platform::d3d9::CreateVertexShaderGLSL(device_,
                                             "void main() {\n"
                                             "  gl_Position = vec4(in_position.xy * vs_c[0].xy, 0.5, 1.0);\n"
                                             "}\n",
                                             &vs, &log),
      D3D_OK)
      << log;
  ASSERT_EQ(platform::d3d9::CreatePixelShaderGLSL(device_, "void main() { oC0 = ps_c[3]; }\n", &ps, &log),
            D3D_OK)
      << log;
  struct vertex_t {
    float x, y, z;
  };
  // Corners of clip space, from -1 to 1. Scaled by 0.5 they span -0.5 to 0.5, which is pixels 16
  // to 48 of 64: (32, 32) is covered and (4, 4) is not.
  const vertex_t v[4] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  const float scale[4] = {0.5f, 0.5f, 0, 0};
  const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  device_->SetVertexShader(vs);
  device_->SetPixelShader(ps);
  // The start registers must match the shaders' indices, vs_c[0] here and ps_c[3] below. The last
  // argument counts registers of four floats, not single floats.
  device_->SetVertexShaderConstantF(0, scale, 1);
  device_->SetPixelShaderConstantF(3, color, 1);
  device_->SetFVF(D3DFVF_XYZ);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t)), D3D_OK);
  device_->EndScene();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 32, 32), 0xFF00FF00));
  EXPECT_EQ(at(pixels, 4, 4) & 0xFFFFFF, 0u);  // outside the half-size quad
  // Besides letting go of the shader before its release, this returns the vertex stage to fixed
  // function, which the next pixel shader is meant to run behind.
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  vs->Release();
  ps->Release();
  // A pixel shader behind the fixed-function vertex stage reads its outputs.
  IDirect3DPixelShader9* reader = nullptr;
  ASSERT_EQ(
      platform::d3d9::CreatePixelShaderGLSL(
          device_,
          "in vec4 v_color0;\nin vec4 v_tex1;\nvoid main() { oC0 = vec4(v_tex1.x, v_color0.g, 0.0, 1.0); }\n",
          &reader, &log),
      D3D_OK)
      << log;
  // The field order must follow the vertex format set below: position with rhw, diffuse colour,
  // then two sets of two floats. That gives a stride of 16 + 4 + 16 = 36 bytes.
  struct two_set_vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u0, v0, u1, v1;
  };
  // Direct3D 9 puts pixel centres at whole numbers, so -0.5 to 63.5 covers pixels 0 to 63 exactly.
  // Only u1 runs from 0 to 1 across the quad; the first set stays 0, so a shader fed the wrong set
  // would show no red at the right edge.
  const two_set_vertex_t quad2[4] = {{-0.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0, 0, 0},
                                     {63.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0, 1, 0},
                                     {-0.5f, 63.5f, 0, 1, 0xFF00FF00, 0, 0, 0, 0},
                                     {63.5f, 63.5f, 0, 1, 0xFF00FF00, 0, 0, 1, 0}};
  device_->SetPixelShader(reader);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
  device_->BeginScene();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad2, sizeof(two_set_vertex_t)), D3D_OK);
  device_->EndScene();
  pixels = read_pixels();
  // Pixel centres do not reach the ends of the ramp. Red is 0.5 / 64 of 255, about 2, in column 0
  // and 63.5 / 64 of 255, about 253, in column 63, which is why a tolerance of 3 is passed.
  EXPECT_TRUE(near_color(at(pixels, 0, 32), 0xFF00FF00, 3));
  EXPECT_TRUE(near_color(at(pixels, 63, 32), 0xFFFFFF00, 3));
  device_->SetPixelShader(nullptr);
  reader->Release();
  // A source that does not compile is refused with the compiler's words.
  IDirect3DPixelShader9* broken = nullptr;
  EXPECT_EQ(
      platform::d3d9::CreatePixelShaderGLSL(device_, "void main() { oC0 = undefined_name; }", &broken, &log),
      D3DERR_INVALIDCALL);
  // A refused shader leaves the caller's pointer null, so there is nothing to release.
  EXPECT_EQ(broken, nullptr);
  // Looks just for the identifier, because the rest of the message differs from one GLSL compiler
  // to another.
  EXPECT_NE(log.find("undefined_name"), std::string::npos);
  // One that compiles but does not link with the vertex stage (a varying of
  // another type) draws nothing; it and the device are released cleanly.
  IDirect3DPixelShader9* unlinked = nullptr;
  // Creation succeeds because the shader is valid by itself. That v_color0 is a vec3 here and not
  // the vec4 used above matters only when it is linked with a vertex stage, which depends on what
  // is set at the draw.
  ASSERT_EQ(platform::d3d9::CreatePixelShaderGLSL(
                device_, "in vec3 v_color0;\nvoid main() { oC0 = vec4(v_color0, 1.0); }\n", &unlinked, &log),
            D3D_OK)
      << log;
  device_->SetPixelShader(unlinked);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  // The draw still reports D3D_OK; a failed link shows only in the pixels. The vertex format set
  // for quad2 is still in force and its colour is green, so a quad that was drawn would not leave
  // black.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad2, sizeof(two_set_vertex_t)), D3D_OK);
  device_->EndScene();
  EXPECT_EQ(at(read_pixels(), 32, 32) & 0xFFFFFF, 0u);
  device_->SetPixelShader(nullptr);
  unlinked->Release();
}

TEST_F(D3D9Resources, BadArgumentsAreRefused) {
  IDirect3DTexture9* texture = nullptr;
  // Each creation in this group has one thing wrong: the palette format, an unknown format, a zero
  // width, a render target outside the default pool, and no place for the result.
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(
      device_->CreateTexture(4, 4, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED, &texture, nullptr),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                   nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // None of the refused calls may have written to the caller's pointer.
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexDeclaration(nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(4000), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
  // One past the last pixel sampler, as these run from 0 to 15; likewise stage 8 below is one past
  // the texture stages 0 to 7.
  EXPECT_EQ(device_->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(99), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(5), nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 28), D3DERR_INVALIDCALL);
  // The address of texture only serves as a pointer that is not null, so that the primitive type
  // is what gets the call refused. Nothing may be read through it as vertices.
  EXPECT_EQ(device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(9), 1, &texture, 28), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
  // Neither a vertex stream nor an index buffer has been set.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  // One pixel wider than the render target; the height fits exactly, so the width alone decides.
  D3DVIEWPORT9 too_big{0, 0, kWidth + 1, kHeight, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&too_big), D3DERR_INVALIDCALL);
  // A rectangle count of 1 with no rectangles; the whole-target clears elsewhere pass 0 with null.
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);

  // Locks: twice, out of bounds, unlock without lock.
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  // The right edge, 9, is one beyond the 8-texel level, while the other edges lie within it.
  RECT outside{4, 4, 9, 8};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The refused second lock must not disturb the first: one UnlockRect still succeeds after it,
  // and only the next one is refused.
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  void* data;
  // Starts inside the 64-byte buffer but would end at 60 + 8 = 68.
  EXPECT_EQ(buffer->Lock(60, 8, &data, 0), D3DERR_INVALIDCALL);
  // Offset 0 with size 0 means the whole buffer, so a zero size is no error when locking, unlike
  // when creating.
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);

  // Copies between mismatched surfaces.
  IDirect3DSurface9* a = nullptr;
  IDirect3DSurface9* b = nullptr;
  device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &a, nullptr);
  device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &b, nullptr);
  // Both are 4 by 4, but UpdateSurface does not convert between formats.
  EXPECT_EQ(device_->UpdateSurface(a, nullptr, b, nullptr), D3DERR_INVALIDCALL);
  // The 4 by 4 source placed at (2, 2) would reach 6 in a surface of 4. The formats of a and c
  // match, so the position is the reason for the refusal.
  POINT far_point{2, 2};
  IDirect3DSurface9* c = nullptr;
  device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &c, nullptr);
  EXPECT_EQ(device_->UpdateSurface(a, nullptr, c, &far_point), D3DERR_INVALIDCALL);
  // Wrong way round: this call copies from a render target into system memory, whereas a is the
  // system-memory surface.
  EXPECT_EQ(device_->GetRenderTargetData(a, c), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->ColorFill(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  a->Release();
  b->Release();
  c->Release();
  buffer->Release();
  texture->Release();
}

TEST_F(D3D9Resources, FormatChecksMatchWhatCreationAccepts) {
  struct format_case_t {
    D3DFORMAT format;
    DWORD usage;
    D3DRESOURCETYPE type;
    HRESULT expected;
  };
  const format_case_t cases[] = {
      {D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_A4R4G4B4, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_DXT5, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_R32F, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3D_OK},
      {D3DFMT_D24S8, 0, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
      {D3DFMT_D15S1, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DERR_NOTAVAILABLE},
      {D3DFMT_L8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
      {D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DERR_NOTAVAILABLE},
  };
  for (const auto& c : cases) {
    // Asks the adapter first; where a texture is said to be supported, the device must then really
    // create one, so the two answers cannot drift apart.
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
              c.expected)
        << c.format;
    // Refused formats and the depth surface stop here, as CreateTexture below is only for textures
    // that were accepted.
    if (c.type != D3DRTYPE_TEXTURE || c.expected != D3D_OK) continue;
    IDirect3DTexture9* texture = nullptr;
    // Render targets are refused outside the default pool, so the pool has to follow the usage.
    // The size of 8 also suits DXT5, which is stored in blocks of 4 by 4 texels.
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, c.usage, c.format,
                                     c.usage & D3DUSAGE_RENDERTARGET ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                     &texture, nullptr),
              D3D_OK)
        << c.format;
    if (texture) texture->Release();
  }
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  // Full screen, with a back buffer format other than the display's, is refused; the call above
  // uses the same format for both.
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16),
            D3D_OK);
}

TEST_F(D3D9Resources, AdapterReportsModesCapsAndErrorNames) {
  EXPECT_EQ(d3d_->GetAdapterCount(), 1u);
  const UINT modes = d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  ASSERT_GT(modes, 0u);
  // Zeroed so that the first mode passes the order check against it.
  D3DDISPLAYMODE mode, previous{};
  for (UINT i = 0; i < modes; ++i) {
    ASSERT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    // Modes come sorted by width and then by height. Equal neighbours are allowed, so two entries
    // may have the same size.
    EXPECT_TRUE(mode.Width > previous.Width ||
                (mode.Width == previous.Width && mode.Height >= previous.Height));
    previous = mode;
  }
  // The count itself is the first index past the end.
  EXPECT_EQ(d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &mode), D3DERR_INVALIDCALL);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT);
  EXPECT_GT(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  D3DADAPTER_IDENTIFIER9 id;
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  EXPECT_STREQ(DXGetErrorStringA(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(DXGetErrorStringA(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(DXGetErrorStringA(E_OUTOFMEMORY), "E_OUTOFMEMORY");
  // D3D_OK and S_OK are the same value, zero, so only one of the two names can come back.
  EXPECT_STREQ(DXGetErrorStringA(D3D_OK), "S_OK");
  EXPECT_STREQ(DXGetErrorStringA(static_cast<HRESULT>(0x80001234u)), "Unknown");
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(D3D9Resources, DeviceOutlivedByItsResourcesLeavesThemInert) {
  IDirect3DTexture9* texture = make_texture(2, 2, {1, 2, 3, 4});
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  // Reaches zero while the texture and its level are still held, so resources do not add to the
  // device's reference count and have to cope with its going first.
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
  // The pixels stay readable; the device is gone.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The texels were given row by row as 1, 2, 3, 4, so index 1 is the second texel of the top row.
  EXPECT_EQ(static_cast<const D3DCOLOR*>(locked.pBits)[1], 2u);
  texture->UnlockRect(0);
  IDirect3DDevice9* device = nullptr;
  // The texture must notice that its device is gone and refuse, instead of handing out a pointer
  // to a destroyed object.
  EXPECT_EQ(texture->GetDevice(&device), D3DERR_INVALIDCALL);
  level->Release();
  // The level is released first, so this is the last reference and the count must come to zero.
  EXPECT_EQ(texture->Release(), 0u);
}

// The program's main window is destroyed before the device is released when
// the game quits; the device must still free its GL objects then (a lost
// context makes the GL dispatcher abort the process).
TEST_F(D3D9Resources, DeviceOutlivesItsWindow) {
  // A render target is created so that the device still has a GL resource to free once the window
  // is gone.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                   nullptr),
            D3D_OK);
  // The handle is copied because window_ gives it up on reset, and IsWindow needs it to show that
  // the window is really destroyed.
  HWND window = window_.get();
  window_.reset();
  EXPECT_FALSE(IsWindow(window));
  // Clearing and reading back show that the device can still work in GL without its window, before
  // the releases below depend on it.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
  const std::vector<D3DCOLOR> pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 3, 3), 0xFF204060));
  // The texture goes while the device still exists; the device follows with a count of zero, so it
  // is destroyed here and not later by the fixture.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(device_->Release(), 0u);
  device_ = nullptr;
}

}  // namespace resources_test
}  // namespace d3d9_test
