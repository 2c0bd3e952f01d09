// Every Get* answers what the last Set* gave, on both backends, and a Set*
// that changes nothing never reaches GL.
#include <cstring>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace states_test {

// Drives a Direct3D 9 device through its public calls and checks the values its getters return,
// the GL work its draws cost and the pixels they leave. The first fixture hands its bool parameter
// to open(), so its tests run once for each backend. The second begins a scene in SetUp and works
// with counters: draws may wait in a batch, so its tests read gl_draw_count, which flushes, and
// compare differences, not absolute counts. Tests that look at pixels end the scene before
// read_pixels.
class D3D9States : public device_fixture_t, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { open(GetParam()); }
};

TEST_P(D3D9States, DefaultsAreDirect3DsInitialValues) {
  struct expectation_t {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // States are DWORDs, so a float state is listed by its bits: 0x3F800000 for D3DRS_FOGEND is
  // 1.0f.
  const expectation_t render[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},  {D3DRS_LIGHTING, TRUE},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
      {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_FOGEND, 0x3F800000},        {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
  };
  for (const auto& e : render) {
    // Filled with a value that no row expects, so a getter that returns D3D_OK without writing
    // still fails.
    DWORD value = 0xDEADBEEF;
    ASSERT_EQ(device_->GetRenderState(e.state, &value), D3D_OK);
    EXPECT_EQ(value, e.value) << "render state " << e.state;
  }
  DWORD value;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  // Only stage 0 starts out modulating. Stage 1 starts disabled, which ends the cascade there.
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  // The default coordinate set is the stage's own number, so it can't be one constant shared by
  // the stages.
  device_->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value);
  EXPECT_EQ(value, 3u);
  device_->GetSamplerState(5, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
  device_->GetSamplerState(5, D3DSAMP_MAXANISOTROPY, &value);
  EXPECT_EQ(value, 1u);
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, kWidth);
  EXPECT_EQ(viewport.Height, kHeight);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
}

TEST_P(D3D9States, SetThenGetRoundTrips) {
  ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, 0x7F), D3D_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device_->SetTextureStageState(1, D3DTSS_RESULTARG, D3DTA_TEMP), D3D_OK);
  ASSERT_EQ(device_->SetSamplerState(2, D3DSAMP_BORDERCOLOR, 0x12345678), D3D_OK);
  DWORD value;
  device_->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 0x7Fu);
  device_->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device_->GetTextureStageState(1, D3DTSS_RESULTARG, &value);
  EXPECT_EQ(value, D3DTA_TEMP);
  device_->GetSamplerState(2, D3DSAMP_BORDERCOLOR, &value);
  EXPECT_EQ(value, 0x12345678u);

  D3DMATRIX world{};
  // Fills the matrix row by row with 1 to 16; i = 5 puts 6 in m[1][1]. No two elements are equal,
  // so a transposed or partly copied matrix fails the memcmp.
  for (int i = 0; i < 16; ++i) world.m[i / 4][i % 4] = static_cast<float>(i + 1);
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  D3DMATRIX back{};
  // D3DTS_WORLD is the same state as D3DTS_WORLDMATRIX(0), so what was set under one name must
  // read back under the other.
  device_->GetTransform(D3DTS_WORLDMATRIX(0), &back);
  EXPECT_EQ(std::memcmp(&back, &world, sizeof world), 0);

  D3DMATRIX scale{};
  scale._11 = 2.0f;
  scale._22 = scale._33 = scale._44 = 1.0f;
  ASSERT_EQ(device_->MultiplyTransform(D3DTS_WORLD, &scale), D3D_OK);
  // The two elements together pin the order of the product. Both orders give _11 = 2 x 1 = 2, but
  // world x scale would double the first column and turn _21 from 5 into 10; scale x world leaves
  // it at 5.
  device_->GetTransform(D3DTS_WORLD, &back);
  EXPECT_EQ(back._11, 2.0f);  // row 1 of scale x world: 2 x world row 1
  EXPECT_EQ(back._21, world._21);

  D3DVIEWPORT9 viewport{4, 8, 16, 32, 0.25f, 0.75f}, viewport_back;
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  device_->GetViewport(&viewport_back);
  EXPECT_EQ(std::memcmp(&viewport, &viewport_back, sizeof viewport), 0);

  RECT scissor{1, 2, 3, 4}, scissor_back;
  device_->SetScissorRect(&scissor);
  device_->GetScissorRect(&scissor_back);
  EXPECT_EQ(std::memcmp(&scissor, &scissor_back, sizeof scissor), 0);

  // The three empty braces are ambient, specular and emissive; the last number is the power. The
  // struct holds nothing but floats, so memcmp meets no padding.
  D3DMATERIAL9 material{{0.1f, 0.2f, 0.3f, 0.4f}, {}, {}, {}, 5.0f}, material_back;
  device_->SetMaterial(&material);
  device_->GetMaterial(&material_back);
  EXPECT_EQ(std::memcmp(&material, &material_back, sizeof material), 0);

  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_SPOT;
  light.Range = 10.0f;
  ASSERT_EQ(device_->SetLight(3, &light), D3D_OK);
  D3DLIGHT9 light_back;
  device_->GetLight(3, &light_back);
  EXPECT_EQ(std::memcmp(&light, &light_back, sizeof light), 0);
  // Starts as TRUE so that the FALSE below must come from the call: setting a light does not
  // switch it on.
  BOOL enabled = TRUE;
  device_->GetLightEnable(3, &enabled);
  EXPECT_EQ(enabled, FALSE);
  device_->LightEnable(3, TRUE);
  device_->GetLightEnable(3, &enabled);
  // Compared with FALSE and not with TRUE, because any non-zero BOOL means enabled.
  EXPECT_NE(enabled, FALSE);
  // A light never set reads back as an error; enabling makes a default one.
  EXPECT_EQ(device_->GetLight(5, &light_back), D3DERR_INVALIDCALL);
  device_->LightEnable(7, TRUE);
  ASSERT_EQ(device_->GetLight(7, &light_back), D3D_OK);
  EXPECT_EQ(light_back.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light_back.Direction.z, 1.0f);

  const float plane[4] = {1, 2, 3, 4};
  float plane_back[4];
  device_->SetClipPlane(2, plane);
  device_->GetClipPlane(2, plane_back);
  EXPECT_EQ(std::memcmp(plane, plane_back, sizeof plane), 0);

  device_->SetFVF(kTlFvf);
  DWORD fvf;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, kTlFvf);

  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  float constants_back[8];
  // The count is in registers of four floats, so 2 covers all eight values, in registers 10 and
  // 11.
  device_->SetVertexShaderConstantF(10, constants, 2);
  device_->GetVertexShaderConstantF(10, constants_back, 2);
  EXPECT_EQ(std::memcmp(constants, constants_back, sizeof constants), 0);
  // Two registers from 223 would be 223 and 224, one past the 224 float constants of pixel shader
  // model 3. The call must fail as a whole range, though its first register is valid.
  EXPECT_EQ(device_->SetPixelShaderConstantF(223, constants, 2), D3DERR_INVALIDCALL);
}

TEST_P(D3D9States, FormatsWithoutPositionAreRefusedEveryTime) {
  // Refused formats are not remembered as drawable, however often they come,
  // and they leave the format in force alone.
  ASSERT_EQ(device_->SetFVF(kTlFvf), D3D_OK);
  // The second pass catches a refusal that was cached as a success by the first.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(device_->SetFVF(D3DFVF_DIFFUSE | D3DFVF_TEX1), D3DERR_INVALIDCALL);
    // This one has a position and is refused for its texture coordinates: it asks for 9 sets where
    // the format allows 8.
    EXPECT_EQ(device_->SetFVF(D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT)), D3DERR_INVALIDCALL);
  }
  DWORD fvf = 0;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, kTlFvf);
  // A format already in use still bounds the buffers made for it.
  IDirect3DVertexBuffer9* buffer = nullptr;
  // One byte less than a single vertex of the format is too small; the creation further down shows
  // that exactly one vertex is enough.
  EXPECT_EQ(
      device_->CreateVertexBuffer(sizeof(tl_vertex_t) - 1, 0, kTlFvf, D3DPOOL_MANAGED, &buffer, nullptr),
      D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer, nullptr);
  // The 64 bytes would hold such vertices, so the refusal is for the format, which has no
  // position.
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(tl_vertex_t), 0, kTlFvf, D3DPOOL_MANAGED, &buffer, nullptr),
            D3D_OK);
  buffer->Release();
}

TEST_P(D3D9States, BindingsHoldReferences) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  device_->SetTexture(2, texture);
  // Release returns the count that is left. Creation gave 1 and the binding made it 2, so dropping
  // the test's own reference leaves 1.
  EXPECT_EQ(texture->Release(), 1u);  // the device still holds it
  IDirect3DBaseTexture9* back = nullptr;
  // A getter that returns an interface adds a reference for the caller, hence the Release below.
  // Without it the texture would outlive its unbinding.
  device_->GetTexture(2, &back);
  EXPECT_EQ(back, texture);
  back->Release();
  // `texture` and `back` must not be used after this line.
  device_->SetTexture(2, nullptr);  // the last reference goes

  IDirect3DVertexBuffer9* buffer = nullptr;
  // A format of 0 declares no vertex layout, so no vertex size bounds the buffer's length.
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  device_->SetStreamSource(0, buffer, 8, 16);
  IDirect3DVertexBuffer9* buffer_back = nullptr;
  UINT offset = 0, stride = 0;
  device_->GetStreamSource(0, &buffer_back, &offset, &stride);
  EXPECT_EQ(buffer_back, buffer);
  EXPECT_EQ(offset, 8u);
  EXPECT_EQ(stride, 16u);
  buffer_back->Release();
  // A draw from user memory leaves stream 0 unset.
  device_->SetFVF(kTlFvf);
  tl_vertex_t v[4];
  quad(v, 0, 0, 4, 4, 0xFFFFFFFF);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
  // buffer_back still holds the old pointer from the first query, so the null checked next must
  // have been written by this call.
  device_->GetStreamSource(0, &buffer_back, &offset, &stride);
  EXPECT_EQ(buffer_back, nullptr);
  // A count of 0 shows that the draw from user memory also gave up the device's reference, not
  // just the answer of the getter.
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST_P(D3D9States, RenderTargetChangeResetsViewportAndScissor) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // The target is 16 x 8, unlike the back buffer, so a viewport or scissor box left over from
  // before can't pass the checks below.
  ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
  D3DVIEWPORT9 viewport;
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 16u);
  EXPECT_EQ(viewport.Height, 8u);
  RECT scissor;
  device_->GetScissorRect(&scissor);
  EXPECT_EQ(scissor.right, 16);
  EXPECT_EQ(scissor.bottom, 8);
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &back);
  EXPECT_EQ(back, surface);
  back->Release();
  IDirect3DSurface9* back_buffer = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
  // Puts the back buffer in force before the surface and texture are released, so the device no
  // longer holds the target when the test lets go of it.
  device_->SetRenderTarget(0, back_buffer);
  back_buffer->Release();
  surface->Release();
  target->Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, D3D9States, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // The suffix makes the backend readable in test names: false runs as
                           // GL, true as Recording.
                           return info.param ? "Recording" : "GL";
                         });

class D3D9GlCalls : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    device_->BeginScene();
  }
  // GL calls made by one draw of a small quad, the batch drawn out.
  uint64_t calls_of_draw() {
    // Counting starts here, so calls made earlier are left out, while state held back until the
    // draw is included. The batch should be empty on entry, or its flush is counted too.
    const uint64_t before = platform::d3d9::gl_call_count(device_);
    draw_quad(0, 0, 8, 8, 0xFFFFFFFF);
    platform::d3d9::gl_draw_count(device_);  // flushes
    return platform::d3d9::gl_call_count(device_) - before;
  }
};

TEST_F(D3D9GlCalls, UnchangedSetsNeverReachGl) {
  calls_of_draw();  // programs and buffers are made
  const uint64_t before = platform::d3d9::gl_call_count(device_);
  // Reads the current value and writes it back below, so the set is a repeat whatever SetUp chose.
  DWORD blend;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  for (int i = 0; i < 10; ++i) {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetFVF(kTlFvf);
    device_->SetTexture(0, nullptr);
  }
  // No draw comes between the two readings, so the difference is the cost of the sets alone.
  EXPECT_EQ(platform::d3d9::gl_call_count(device_), before);
}

TEST_F(D3D9GlCalls, StateChangedAndRestoredBeforeADrawCostsNothing) {
  calls_of_draw();
  // The baseline is the second draw, since the first also pays for making programs and buffers.
  const uint64_t plain = calls_of_draw();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // The last two sets undo the first two, so at the next draw the state in force equals that of
  // the baseline.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  EXPECT_EQ(calls_of_draw(), plain);
  // A real change costs more than the plain draw.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  EXPECT_GT(calls_of_draw(), plain);
}

TEST_F(D3D9GlCalls, ConsecutiveQuadsWithUnchangedStateBecomeOneDraw) {
  calls_of_draw();
  // Reading the count also flushes, so the loop starts with an empty batch.
  const uint64_t draws = platform::d3d9::gl_draw_count(device_);
  // The quads sit in rows of eight, 4 pixels apart; the last, i = 99, lands at x = 24, y = 48.
  for (int i = 0; i < 100; ++i)
    draw_quad(static_cast<float>(i % 8) * 8, static_cast<float>(i / 8) * 4, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(platform::d3d9::gl_draw_count(device_), draws + 1);
  // A state change between two quads splits the batch.
  draw_quad(0, 0, 8, 8, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  draw_quad(0, 0, 8, 8, 0xFFFFFFFF);
  // One draw for the hundred quads plus one on each side of the state change makes 3.
  EXPECT_EQ(platform::d3d9::gl_draw_count(device_), draws + 3);
}

TEST_F(D3D9GlCalls, BatchedQuadsDrawTheSameAsSeparateOnes) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // A strip, a fan and a list in one batch.
  tl_vertex_t strip[4], fan[4];
  quad(strip, 0, 0, 16, 16, 0xFFFF0000);
  quad(fan, 16, 0, 32, 16, 0xFF00FF00);
  // quad() gives strip order: top left, top right, bottom left, bottom right. A fan needs the last
  // two the other way round.
  std::swap(fan[2], fan[3]);  // fan order: around the quad
  tl_vertex_t list[6];
  quad(list, 32, 0, 48, 16, 0xFF0000FF);
  // Turns strip order 0, 1, 2, 3 into the triangles 0, 1, 2 and 2, 1, 3, which keeps the winding
  // of a strip. Element 3 must be copied to 5 before it is overwritten with element 2.
  list[4] = list[1];
  list[5] = list[3];
  list[3] = list[2];
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(tl_vertex_t));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(tl_vertex_t));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(tl_vertex_t));
  device_->EndScene();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 8, 8), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 24, 8), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 40, 8), 0xFF0000FF));
  // x = 56 lies to the right of all three quads, which end at 48, so it must keep the black of the
  // clear. The mask ignores alpha.
  EXPECT_EQ(at(pixels, 56, 8) & 0xFFFFFF, 0u);
}

// Many laps of the streaming buffers, with two vertex sizes taking turns (so
// each draw starts where the other left off, realigned), batches larger than
// half the buffer, and index data of every draw: each quad must still show
// its own colour in its own place.
TEST_F(D3D9GlCalls, StreamedDrawsKeepTheirDataOverManyBufferLaps) {
  // 20 bytes, with members in the order that kColourFvf prescribes: position with rhw, then
  // diffuse.
  struct colour_vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  constexpr DWORD kColourFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // Degenerate triangles padding a draw to `padding` quads before its real one.
  std::vector<tl_vertex_t> wide;
  std::vector<colour_vertex_t> narrow;
  // Red and blue both stay within 40 to 239, clear of the black background, and green is 0. Cell 0
  // in round 11 gets red 1111 % 200 + 40 = 151 and blue 187 + 40 = 227. For one cell, red differs
  // in every round, so pixels left from an earlier round don't match.
  auto cell_colour = [](int cell, int round) {
    return 0xFF000000u | static_cast<D3DCOLOR>((cell * 37 + round * 101) % 200 + 40) << 16 |
           static_cast<D3DCOLOR>((cell * 53 + round * 17) % 200 + 40);
  };
  const int kCells = 8, kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    for (int cell = 0; cell < kCells; ++cell) {
      const float left = static_cast<float>(cell * 8);
      const D3DCOLOR colour = cell_colour(cell, round);
      // Every fifth draw is larger than half the vertex buffer.
      const size_t padding =
          (round * kCells + cell) % 5 == 0 ? 24000 : 2000 + 500 * static_cast<size_t>(cell);
      if (cell % 2 == 0) {
        tl_vertex_t v[4];
        quad(v, left, 0, left + 8, 8, colour);
        // All padding vertices are copies of one corner, so their triangles have no area and cost
        // buffer space without touching a pixel.
        wide.assign(padding * 4, v[0]);
        wide.insert(wide.end(), v, v + 4);
        device_->SetFVF(kTlFvf);
        // With a padding of 2000 there are 8004 vertices: 8004 / 3 - 1 = 2667 triangles use the
        // first 8001, all at the same corner.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(wide.size() / 3 - 1),
                                           wide.data(), sizeof(tl_vertex_t)),
                  D3D_OK);
        // The real quad again from the end of the array, as two indexed triangles.
        const uint16_t quad_indices[6] = {0, 1, 3, 3, 2, 0};
        // The vertex pointer is moved to the last four vertices, so the indices count from 0 there
        // and only those four are passed.
        ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, quad_indices, D3DFMT_INDEX16,
                                                  &wide[wide.size() - 4], sizeof(tl_vertex_t)),
                  D3D_OK);
      } else {
        // Direct3D 9 puts pixel centres at whole coordinates, so the half pixel shift makes the
        // quad cover exactly the pixels left to left + 7.
        const colour_vertex_t corner[4] = {{left - 0.5f, -0.5f, 0, 1, colour},
                                           {left + 7.5f, -0.5f, 0, 1, colour},
                                           {left - 0.5f, 7.5f, 0, 1, colour},
                                           {left + 7.5f, 7.5f, 0, 1, colour}};
        narrow.assign(padding * 4, corner[0]);
        narrow.insert(narrow.end(), corner, corner + 4);
        device_->SetFVF(kColourFvf);
        const uint16_t quad_indices[6] = {0, 1, 3, 3, 2, 0};
        ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, quad_indices, D3DFMT_INDEX16,
                                                  &narrow[narrow.size() - 4], sizeof(colour_vertex_t)),
                  D3D_OK);
        // A strip of n vertices has n - 2 triangles, so this one runs through the padding into the
        // real quad. The padding is a multiple of four vertices, and that even number keeps the
        // winding of the last two triangles.
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(narrow.size() - 2),
                                           narrow.data(), sizeof(colour_vertex_t)),
                  D3D_OK);
      }
    }
  }
  device_->EndScene();
  auto pixels = read_pixels();
  // Each round paints over the same cells, so only the colours of the last round may remain.
  for (int cell = 0; cell < kCells; ++cell)
    EXPECT_TRUE(near_color(at(pixels, static_cast<UINT>(cell * 8 + 4), 4), cell_colour(cell, kRounds - 1)))
        << "cell " << cell << ": " << std::hex << at(pixels, static_cast<UINT>(cell * 8 + 4), 4);
  // Nothing strays below the row of quads.
  for (int cell = 0; cell < kCells; ++cell)
    EXPECT_EQ(at(pixels, static_cast<UINT>(cell * 8 + 4), 12) & 0xFFFFFF, 0u);
  device_->SetFVF(kTlFvf);
}

TEST_F(D3D9GlCalls, TextureWrittenBetweenDrawsShowsInTheLaterOne) {
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFFFF0000});
  device_->SetTexture(0, texture);
  draw_quad(0, 0, 32, 64, 0xFFFFFFFF);
  D3DLOCKED_RECT locked;
  // The red quad may still be waiting in the batch. It has to be drawn with the old texel before
  // the write takes effect, or the left half would turn blue as well.
  texture->LockRect(0, &locked, nullptr, 0);
  *static_cast<D3DCOLOR*>(locked.pBits) = 0xFF0000FF;
  texture->UnlockRect(0);
  draw_quad(32, 0, 64, 64, 0xFFFFFFFF);
  device_->EndScene();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), 0xFF0000FF));
  // Unbinding drops the device's reference, so the Release that follows gives up the test's own
  // without leaving the texture bound.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
}  // namespace d3d9_test
