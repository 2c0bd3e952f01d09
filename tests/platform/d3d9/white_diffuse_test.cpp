// Draws whose vertices are all white take the diffuse colour as 1.0 in the
// program; every pixel must be the one the colour read from the vertices
// gives. The reference draw carries an extra triangle off the target with a
// vertex that is not white, which keeps its diffuse read at run time.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace white_diffuse_test {

// A vertex in clip space for the transformed cases.
struct xyz_vertex_t {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kXyzFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr D3DCOLOR kGrey = 0xFF606060;

struct case_t {
  const char* name;
  bool transformed;    // clip-space vertices through the vertex stage
  bool lighting;       // D3DRS_LIGHTING
  bool color_vertex;   // D3DRS_COLORVERTEX, diffuse from the vertices
  D3DCOLOR corner;     // the colour of one corner; the others are white
  bool vertex_buffer;  // drawn from a vertex buffer instead of user memory
  bool built_in;       // whether the draw takes the diffuse as 1.0
};

class WhiteDiffuse : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    device_->EndScene();
    // Alpha from an A8 texture, colour from the white stage constant, both
    // times the diffuse; blended onto grey.
    texture_ = make_a8_texture(2, 2, {0x40, 0x80, 0xC0, 0xFF});
    ASSERT_NE(texture_, nullptr);
    device_->SetTexture(0, texture_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Lit vertices without lights: emissive grey, the material's alpha.
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.5f, 0.5f, 0.75f};
    material.Emissive = {0.25f, 0.5f, 0.75f, 1.0f};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  }
  void TearDown() override {
    if (device_) device_->SetTexture(0, nullptr);
    if (texture_) texture_->Release();
    device_fixture_t::TearDown();
  }

  // The pixels of one frame drawn by `draw`, with the draws it made with the
  // diffuse built in.
  std::vector<D3DCOLOR> frame(const std::function<void()>& draw, uint64_t* built_in) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    const uint64_t before = platform::d3d9::gl_white_diffuse_draws(device_);
    draw();
    *built_in = platform::d3d9::gl_white_diffuse_draws(device_) - before;
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return read_pixels();
  }

  // A quad over [left, right) x [top, bottom) of the target with `corner` at
  // its bottom right, as a triangle list; with `spoiler`, first a triangle
  // off the target whose vertices are not white.
  template <class vertex_t>
  std::vector<vertex_t> quad_list(float left, float top, float right, float bottom, D3DCOLOR colour,
                                  D3DCOLOR corner, bool spoiler) {
    std::vector<vertex_t> v;
    if (spoiler)
      for (int i = 0; i < 3; ++i)
        v.push_back(make<vertex_t>(-40.0f + i * 8, -40.0f + (i & 1) * 8, 0xFF000000, 0, 0));
    const float xs[4] = {left, right, left, right}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i : {0, 1, 3, 3, 2, 0})
      v.push_back(make<vertex_t>(xs[i], ys[i], i == 3 ? corner : colour, us[i], vs[i]));
    return v;
  }
  template <class vertex_t>
  static vertex_t make(float x, float y, D3DCOLOR colour, float u, float v) {
    if constexpr (std::is_same_v<vertex_t, tl_vertex_t>) {
      return {x - 0.5f, y - 0.5f, 0.0f, 1.0f, colour, u, v};
    } else {
      // Target pixels to clip space.
      return {x / kWidth * 2.0f - 1.0f, 1.0f - y / kHeight * 2.0f, 0.5f, colour, u, v};
    }
  }

  // Draws the list through indices from user memory, as text is drawn, or
  // from a vertex buffer.
  template <class vertex_t>
  void draw_list(const std::vector<vertex_t>& v, bool vertex_buffer) {
    const UINT count = static_cast<UINT>(v.size());
    if (!vertex_buffer) {
      std::vector<uint16_t> indices;
      for (UINT i = 0; i < count; ++i) indices.push_back(static_cast<uint16_t>(i));
      ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 3, indices.data(),
                                                D3DFMT_INDEX16, v.data(), sizeof(vertex_t)),
                D3D_OK);
      return;
    }
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(count * sizeof(vertex_t), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                          &buffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, v.data(), count * sizeof(vertex_t));
    buffer->Unlock();
    device_->SetStreamSource(0, buffer, 0, sizeof(vertex_t));
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, count / 3), D3D_OK);
    device_->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
  }

  void draw_case(const case_t& c, bool spoiler) {
    device_->SetRenderState(D3DRS_LIGHTING, c.lighting);
    device_->SetRenderState(D3DRS_COLORVERTEX, c.color_vertex);
    device_->SetFVF(c.transformed ? kXyzFvf : kTlFvf);
    // Read at run time always from user memory.
    const bool vertex_buffer = c.vertex_buffer && !spoiler;
    if (c.transformed)
      draw_list(quad_list<xyz_vertex_t>(8, 8, 56, 56, 0xFFFFFFFF, c.corner, spoiler), vertex_buffer);
    else
      draw_list(quad_list<tl_vertex_t>(8, 8, 56, 56, 0xFFFFFFFF, c.corner, spoiler), vertex_buffer);
  }

  IDirect3DTexture9* texture_ = nullptr;
};

size_t differing(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b) {
  size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
  return n;
}

const case_t kCases[] = {
    {"all_white", false, false, false, 0xFFFFFFFF, false, true},
    {"one_vertex_not_white", false, false, false, 0x80FF4020, false, false},
    {"one_vertex_almost_white", false, false, false, 0xFFFFFFFE, false, false},
    {"transformed_unlit", true, false, false, 0xFFFFFFFF, false, true},
    {"lit", true, true, false, 0xFFFFFFFF, false, false},
    {"lit_with_vertex_colour", true, true, true, 0xFFFFFFFF, false, false},
    // Screen-space vertices are never lit.
    {"screen_space_with_lighting_on", false, true, true, 0xFFFFFFFF, false, true},
    {"vertex_buffer", false, false, false, 0xFFFFFFFF, true, false},
};

TEST_F(WhiteDiffuse, DrawsAsTheColourReadAtRunTime) {
  for (const case_t& c : kCases) {
    SCOPED_TRACE(c.name);
    uint64_t built_in = 0, reference_built_in = 0;
    const std::vector<D3DCOLOR> pixels = frame([&] { draw_case(c, false); }, &built_in);
    const std::vector<D3DCOLOR> reference = frame([&] { draw_case(c, true); }, &reference_built_in);
    EXPECT_EQ(built_in, c.built_in ? 1u : 0u);
    EXPECT_EQ(reference_built_in, 0u);
    EXPECT_EQ(differing(pixels, reference), 0u);
    // The quad was drawn: its opaque quarter is not the grey behind it.
    EXPECT_NE(at(pixels, 44, 44), kGrey);
  }
}

TEST_F(WhiteDiffuse, ColouredAndWhiteDrawsInOneBatchReadTheColour) {
  // Two draws with nothing changed between them join one GL draw, which then
  // holds a colour that is not white whichever comes first.
  for (const bool white_first : {true, false}) {
    SCOPED_TRACE(white_first ? "white first" : "coloured first");
    const D3DCOLOR first = white_first ? 0xFFFFFFFF : 0xC080FF40,
                   second = white_first ? 0xC080FF40 : 0xFFFFFFFF;
    auto draw = [&](bool spoiler) {
      draw_list(quad_list<tl_vertex_t>(4, 4, 36, 60, first, first, spoiler), false);
      draw_list(quad_list<tl_vertex_t>(28, 4, 60, 60, second, second, spoiler), false);
    };
    uint64_t built_in = 0, reference_built_in = 0;
    const uint64_t draws = platform::d3d9::gl_draw_count(device_);
    const std::vector<D3DCOLOR> pixels = frame([&] { draw(false); }, &built_in);
    EXPECT_EQ(platform::d3d9::gl_draw_count(device_) - draws, 1u);
    const std::vector<D3DCOLOR> reference = frame([&] { draw(true); }, &reference_built_in);
    EXPECT_EQ(built_in, 0u);
    EXPECT_EQ(differing(pixels, reference), 0u);
    EXPECT_NE(at(pixels, 8, 44), at(pixels, 56, 44));
  }
  // A white batch and a coloured one after it with a state change between:
  // the first takes the diffuse as 1.0, the second reads it again.
  uint64_t built_in = 0;
  const std::vector<D3DCOLOR> pixels = frame(
      [&] {
        draw_list(quad_list<tl_vertex_t>(4, 4, 36, 60, 0xFFFFFFFF, 0xFFFFFFFF, false), false);
        device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFE);
        device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
        draw_list(quad_list<tl_vertex_t>(28, 4, 60, 60, 0xC080FF40, 0xC080FF40, false), false);
      },
      &built_in);
  EXPECT_EQ(built_in, 1u);
  uint64_t unused = 0;
  const std::vector<D3DCOLOR> reference = frame(
      [&] {
        draw_list(quad_list<tl_vertex_t>(4, 4, 36, 60, 0xFFFFFFFF, 0xFFFFFFFF, true), false);
        draw_list(quad_list<tl_vertex_t>(28, 4, 60, 60, 0xC080FF40, 0xC080FF40, true), false);
      },
      &unused);
  EXPECT_EQ(differing(pixels, reference), 0u);
}

TEST_F(WhiteDiffuse, PixelShaderReadsWhiteFromVerticesWithoutColour) {
  // Without a diffuse colour the fixed-function vertex stage still hands the
  // game's pixel shader white.
  std::string log;
  IDirect3DPixelShader9* shader = nullptr;
  ASSERT_EQ(platform::d3d9::CreatePixelShaderGLSL(
                device_, "in vec4 v_color0;\nvoid main() { oC0 = v_color0; }\n", &shader, &log),
            D3D_OK)
      << log;
  struct plain_vertex_t {
    float x, y, z, rhw;
  };
  const plain_vertex_t v[4] = {
      {-0.5f, -0.5f, 0, 1}, {63.5f, -0.5f, 0, 1}, {-0.5f, 63.5f, 0, 1}, {63.5f, 63.5f, 0, 1}};
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetPixelShader(shader);
  device_->SetFVF(D3DFVF_XYZRHW);
  uint64_t built_in = 0;
  const std::vector<D3DCOLOR> pixels =
      frame([&] { ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK); },
            &built_in);
  EXPECT_EQ(built_in, 0u);
  EXPECT_EQ(at(pixels, 32, 32) & 0xFFFFFF, 0xFFFFFFu);
  device_->SetPixelShader(nullptr);
  shader->Release();
}

}  // namespace white_diffuse_test
}  // namespace d3d9_test
