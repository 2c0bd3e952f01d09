// Real pixels from the GL device under the offscreen driver.
#include <cmath>
#include <cstring>
#include <string>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace drawing_test {

// Draws small scenes through a Direct3D 9 device, reads the finished frame back and compares
// chosen pixels with colours worked out by hand. SetUp leaves a black, open scene with depth
// cleared to 1. A test then sets states, draws and closes the scene before it reads pixels,
// because the reads look at a completed frame. The parameterised classes further down reuse this
// set-up and run one test body over a table of cases. Texture and buffer tests unbind what they
// bound before they release it.
class D3D9Drawing : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    // Black is what the tests later compare against to recognise an untouched pixel, and depth 1
    // is the farthest value, so a first quad passes a less-or-equal depth test. The stencil is not
    // cleared here; tests that need a known value clear it themselves.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }
  // An ASSERT inside a helper returns from the helper only, so the calling test carries on after a
  // failure here.
  void end() { ASSERT_EQ(device_->EndScene(), D3D_OK); }
};

TEST_F(D3D9Drawing, TexturedQuadShowsEachTexel) {
  // 2x2 texels, each magnified to a 32x32 block with point sampling.
  const std::vector<D3DCOLOR> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  // Texels run row by row from the top left: red, green on the first row, blue, yellow on the
  // second.
  IDirect3DTexture9* texture = make_texture(2, 2, texels);
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);
  end();
  auto pixels = read_pixels();
  // Coordinates 16 and 48 are the middles of the 32-pixel blocks, well away from the edges where
  // two texels meet.
  EXPECT_TRUE(near_color(at(pixels, 16, 16), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 16), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 16, 48), 0xFF0000FF));
  EXPECT_TRUE(near_color(at(pixels, 48, 48), 0xFFFFFF00));
  // A bound texture is also referenced by the device, so it is unbound before the test gives up
  // its own reference.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, FormatsSwitchedBackAndForthKeepTheirOwnLayoutsAndPrograms) {
  // Three formats of different strides and programs, drawn in turn for
  // several rounds: a layout or program kept from an earlier round must be
  // the one made for that format.
  struct colour_vertex_t {
    // The members must stay in the order the vertex format flags imply: position, rhw, then
    // diffuse. The stride passed to the draw is the size of this struct, 20 bytes.
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  struct lit_vertex_t {
    // One colour more than the plain vertex makes the stride 24 bytes, so a layout kept from the
    // other format would read the wrong bytes.
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
  };
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFF0000FF});
  ASSERT_NE(texture, nullptr);
  // Fills four vertices in strip order: top left, top right, bottom left, bottom right. The
  // trailing colours initialise whatever colour members the vertex type has, one for the plain
  // format and two for the one with specular.
  auto strip = [](auto* v, float left, float right, auto... colours) {
    const float xs[4] = {left, right, left, right}, ys[4] = {0, 0, 64, 64};
    // Pixel centres lie on whole coordinates in Direct3D 9, so half a pixel is taken off to put
    // the edges between pixels. A strip from 0 to 16 then covers columns 0 to 15.
    for (int i = 0; i < 4; ++i) v[i] = {xs[i] - 0.5f, ys[i] - 0.5f, 0.0f, 1.0f, colours...};
  };
  // Each round paints the same three strips in the same places, so the pixels read at the end are
  // those of the last round, after the device has gone back to each format twice.
  for (int round = 0; round < 3; ++round) {
    colour_vertex_t plain[4];
    strip(plain, 0, 16, D3DCOLOR{0xFFFF0000});
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof plain[0]), D3D_OK);

    tl_vertex_t textured[4];
    quad(textured, 16, 0, 32, 64, 0xFFFFFFFF);
    device_->SetTexture(0, texture);
    ASSERT_EQ(device_->SetFVF(kTlFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, textured, sizeof textured[0]), D3D_OK);

    // Specular is added after the stages: green plus a little blue.
    lit_vertex_t lit[4];
    strip(lit, 32, 48, D3DCOLOR{0xFF00FF00}, D3DCOLOR{0xFF000040});
    device_->SetTexture(0, nullptr);
    // Specular is on for this draw alone; left on, it would carry over into the other two formats
    // in the next round. The sum is 0x00FF00 + 0x000040 = 0x00FF40.
    device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit, sizeof lit[0]), D3D_OK);
    device_->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  }
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 8, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 24, 32), 0xFF0000FF));
  EXPECT_TRUE(near_color(at(pixels, 40, 32), 0xFF00FF40));
  // Nothing is drawn from column 48 on, so a strip read with the wrong stride or layout could show
  // up here.
  EXPECT_EQ(at(pixels, 56, 32) & 0xFFFFFF, 0u);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, UntexturedStageKeepsVertexColour) {
  // The default stage modulates by the texture; with none it is white.
  draw_quad(0, 0, 64, 64, 0xFF336699);
  end();
  // The three channels differ, so swapped channels would fail as well as a wrong brightness.
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF336699));
}

TEST_F(D3D9Drawing, PretransformedQuadLandsOnExactPixels) {
  // The right and bottom edges are exclusive: the quad covers columns 10 to 29 and rows 20 to 39.
  draw_quad(10, 20, 30, 40, 0xFFFFFFFF);
  end();
  auto pixels = read_pixels();
  // Inside, at each corner pixel.
  EXPECT_EQ(at(pixels, 10, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 29, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 10, 39) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 29, 39) & 0xFFFFFF, 0xFFFFFFu);
  // The pixels just outside stay untouched.
  EXPECT_EQ(at(pixels, 9, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(pixels, 30, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(pixels, 10, 19) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(pixels, 10, 40) & 0xFFFFFF, 0u);
}

TEST_F(D3D9Drawing, EdgesOnPixelCentresFollowTheTopLeftRule) {
  // Edges on whole coordinates run through pixel centres: the top row and
  // left column belong to the quad, the bottom row and right column do not.
  tl_vertex_t v[4];
  // With edges at x 10 and 30 and y 20 and 40, the rule lights columns 10 to 29 and rows 20 to 39,
  // the same pixels as in the test before, although the edges now touch pixel centres.
  quad(v, 10.5f, 20.5f, 30.5f, 40.5f, 0xFFFFFFFF);
  // The test sets no vertex format itself, so the one in force after set-up has to match
  // tl_vertex_t.
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
  end();
  auto pixels = read_pixels();
  // The first four entries are the corner pixels inside the quad; the other four lie one pixel
  // beyond the left, right, top and bottom edges.
  const struct {
    int x, y;
    bool lit;
  } cases[] = {{10, 20, true}, {29, 20, true},  {10, 39, true},  {29, 39, true},
               {9, 25, false}, {30, 25, false}, {15, 19, false}, {15, 40, false}};
  for (const auto& c : cases) EXPECT_EQ((at(pixels, c.x, c.y) & 0xFFFFFF) != 0, c.lit) << c.x << "," << c.y;
}

TEST_F(D3D9Drawing, TexelsMapOneToOneOntoPixels) {
  // A 4x4 checker drawn at its own size keeps every texel distinct.
  std::vector<D3DCOLOR> texels(16);
  // Adding the row number i / 4 shifts the pattern by one on each row: texel 3 gives 3, odd and
  // white, texel 4 gives 5, also white, and texel 5 gives 6, black.
  for (int i = 0; i < 16; ++i) texels[i] = ((i + i / 4) & 1) ? 0xFFFFFFFF : 0xFF000000;
  IDirect3DTexture9* texture = make_texture(4, 4, texels);
  device_->SetTexture(0, texture);
  // Linear filtering makes the check strict. A sample taken anywhere but at a texel centre would
  // mix black and white neighbours into grey, which the tolerance of 1 rejects.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  draw_quad(8, 8, 12, 12, 0xFFFFFFFF);
  end();
  auto pixels = read_pixels();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(near_color(at(pixels, 8 + x, 8 + y), texels[y * 4 + x], 1)) << x << "," << y;
  device_->SetTexture(0, nullptr);
  texture->Release();
}

struct blend_case_t {
  const char* name;
  // These go unchanged into the source factor, destination factor and blend operation states.
  DWORD source, destination, operation;
  D3DCOLOR background, quad;
  // In the alpha case the quad's alpha 0x80 weighs it by about one half: red is 255 * 0.502 + 32 *
  // 0.498 = 144, or 0x90. In the subtract case the operation takes source from destination: 0x80 -
  // 0x40 = 0x40 for red and 0x80 - 0x20 = 0x60 for green.
  D3DCOLOR expected;
};

// Combines the drawing fixture with a table row, so SetUp opens a fresh scene for each case.
class D3D9Blend : public D3D9Drawing, public ::testing::WithParamInterface<blend_case_t> {};

TEST_P(D3D9Blend, MatchesTheBlendEquation) {
  const blend_case_t& c = GetParam();
  device_->EndScene();
  // Replaces the black from SetUp with the case's own background, which the destination factor
  // then works on.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
  device_->BeginScene();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, c.source);
  device_->SetRenderState(D3DRS_DESTBLEND, c.destination);
  device_->SetRenderState(D3DRS_BLENDOP, c.operation);
  draw_quad(16, 16, 48, 48, c.quad);
  end();
  auto pixels = read_pixels();
  // The tolerance of 3 leaves room for rounding in the blend unit.
  EXPECT_TRUE(near_color(at(pixels, 32, 32), c.expected, 3)) << c.name;
  // Pixel (4, 4) is outside the quad, so it shows that the background itself was cleared correctly
  // and that the blend stayed inside the quad.
  EXPECT_TRUE(near_color(at(pixels, 4, 4), c.background)) << c.name;
}

// Background 0x80 grey-blue, quad half-transparent orange.
INSTANTIATE_TEST_SUITE_P(Presets, D3D9Blend,
                         ::testing::Values(blend_case_t{"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                                        D3DBLENDOP_ADD, 0xFF204080, 0x80FF8000, 0xFF906040},
                                           blend_case_t{"additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE,
                                                        D3DBLENDOP_ADD, 0xFF204080, 0x80FF8000, 0xFFA08080},
                                           blend_case_t{"one one", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD,
                                                        0xFF204080, 0x80406000, 0xFF60A080},
                                           blend_case_t{"modulate", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR,
                                                        D3DBLENDOP_ADD, 0xFF8080FF, 0xFF8040FF, 0xFF4020FF},
                                           blend_case_t{"darken", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR,
                                                        D3DBLENDOP_ADD, 0xFF8080FF, 0xFF8000FF, 0xFF408000},
                                           blend_case_t{"subtract", D3DBLEND_SRCALPHA, D3DBLEND_ONE,
                                                        D3DBLENDOP_REVSUBTRACT, 0xFF8080FF, 0xFF402000,
                                                        0xFF4060FF}),
                         [](const ::testing::TestParamInfo<blend_case_t>& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so "one one" becomes "one_one".
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// With no texture bound, the alpha tested is that of the vertex colour. Blending is not turned on,
// so a kept pixel is written as full white however low its alpha is.
TEST_F(D3D9Drawing, AlphaTestDropsPixelsAtOrBelowTheReference) {
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x40);
  draw_quad(0, 0, 32, 64, 0x40FFFFFF);   // equal to the reference: dropped
  draw_quad(32, 0, 64, 64, 0x41FFFFFF);  // above: kept
  end();
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 16, 32) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(pixels, 48, 32) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(D3D9Drawing, AlphaTestGreaterThanZeroKeepsAnyCoverage) {
  // The 2-D scope's setting: fully transparent texels vanish, others stay.
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device_->SetRenderState(D3DRS_ALPHAREF, 0);
  draw_quad(0, 0, 32, 64, 0x00FFFFFF);
  // 0x01 is the smallest alpha above zero in eight bits, the closest case to the limit that must
  // still pass.
  draw_quad(32, 0, 64, 64, 0x01FFFFFF);
  end();
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 16, 32) & 0xFFFFFF, 0u);
  EXPECT_EQ(at(pixels, 48, 32) & 0xFFFFFF, 0xFFFFFFu);
}

// An untransformed vertex, position and diffuse only, for tests that go through the matrices. It
// matches D3DFVF_XYZ with D3DFVF_DIFFUSE and is a different type from the struct of the same name
// local to the format-switching test.
struct lit_vertex_t {
  float x, y, z;
  D3DCOLOR color;
};

D3DMATRIX identity() {
  // The empty braces zero the whole matrix, so only the diagonal is left to set. Callers then
  // change single elements.
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

TEST_F(D3D9Drawing, LinearTableFogFollowsEyeDepth) {
  // A quad filling the screen at eye depth 5; fog from 0 to 10 gives half.
  D3DMATRIX projection = identity();
  // The fourth column still yields w = 1, so x and y from -1 to 1 fill the screen without any
  // perspective.
  projection._33 = 0.1f;  // depth 5 lands at 0.5, inside the range
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  // Render states are passed as DWORDs, so a float value has to travel as its bit pattern rather
  // than be converted to an integer.
  device_->SetRenderState(D3DRS_FOGSTART, float_bits(0.0f));
  device_->SetRenderState(D3DRS_FOGEND, float_bits(10.0f));
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  const lit_vertex_t v[4] = {
      {-1, 1, 5, 0xFFFF0000}, {1, 1, 5, 0xFFFF0000}, {-1, -1, 5, 0xFFFF0000}, {1, -1, 5, 0xFFFF0000}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(lit_vertex_t)), D3D_OK);
  end();
  // The factor is (end - depth) / (end - start) = (10 - 5) / 10 = 0.5, which mixes red and blue to
  // 0x80 each. Fog taken from the projected depth 0.5 would give 0.95 and leave the quad almost
  // pure red.
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF800080, 3));
}

TEST_F(D3D9Drawing, VertexFogOfScreenSpaceQuadsComesFromSpecularAlpha) {
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
  };
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  // No fog mode is set for table or vertex fog in this test. With both off, Direct3D takes the
  // factor straight from the specular alpha, where 255 means no fog.
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
  // The specular RGB is zero, so only its alpha, 0x40, can affect the result. Red keeps 0x40 and
  // the green fog supplies 255 - 64 = 191, or 0xBF.
  const vertex_t v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000, 0x40000000},
                         {63.5f, -0.5f, 0, 1, 0xFFFF0000, 0x40000000},
                         {-0.5f, 63.5f, 0, 1, 0xFFFF0000, 0x40000000},
                         {63.5f, 63.5f, 0, 1, 0xFFFF0000, 0x40000000}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t)), D3D_OK);
  end();
  // Factor 0x40/255 of the vertex colour, the rest fog.
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF40BF00, 3));
}

TEST_F(D3D9Drawing, DirectionalLightScalesMaterialDiffuse) {
  struct vertex_t {
    float x, y, z, nx, ny, nz;
  };
  D3DMATRIX projection = identity();
  projection._33 = 0.1f;
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  // The empty braces leave ambient, specular and emissive at zero, so the diffuse product is the
  // only light in the result.
  D3DMATERIAL9 material{};
  material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  device_->SetMaterial(&material);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};  // shining away from the eye, onto the quad's front
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  // The format carries no vertex colour, so the diffuse reflectance comes from the material.
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  // The normals are unit length and point back at the eye, exactly against the light's direction.
  // The cosine is therefore 1 and the result is the light's diffuse colour: 0.5, 0.25 and 1.0
  // become 0x80, 0x40 and 0xFF.
  const vertex_t v[4] = {
      {-1, 1, 5, 0, 0, -1}, {1, 1, 5, 0, 0, -1}, {-1, -1, 5, 0, 0, -1}, {1, -1, 5, 0, 0, -1}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t)), D3D_OK);
  end();
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF8040FF, 2));
}

TEST_F(D3D9Drawing, CullModeFollowsScreenWinding) {
  // Clockwise on screen is Direct3D's front face; CCW culling keeps it.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // From the top left corner to the right and then down the left side: clockwise, because y grows
  // downwards on the screen.
  tl_vertex_t clockwise[3] = {
      {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {32, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 32, 0, 1, 0xFFFFFFFF, 0, 0}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(tl_vertex_t));
  // This one goes down first and then to the upper right, which is counter-clockwise. It lies
  // apart from the first triangle, so pixel (38, 38) can only be lit by this one.
  tl_vertex_t counter[3] = {
      {32, 32, 0, 1, 0xFFFFFFFF, 0, 0}, {32, 64, 0, 1, 0xFFFFFFFF, 0, 0}, {64, 32, 0, 1, 0xFFFFFFFF, 0, 0}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(tl_vertex_t));
  end();
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 5, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 38, 38) & 0xFFFFFF, 0u);
}

struct stage_case_t {
  const char* name;
  // The operation and its two arguments for the colour; the next three do the same for the alpha,
  // which stage 0 combines separately.
  DWORD color_op, color_arg1, color_arg2;
  DWORD alpha_op, alpha_arg1, alpha_arg2;
  // The three possible inputs: the single texel, the vertex colour and the texture factor. The
  // factor matters only in the cases whose arguments name D3DTA_TFACTOR.
  D3DCOLOR texel, diffuse, factor;
  // Modulate gives 0xFF * 0x80 / 255 = 0x80 for red. Add saturates: 0x40 + 0xF0 stops at 0xFF. For
  // stage 0 the current colour is the diffuse one, so blending black over the white factor by
  // alpha 0x40 leaves 255 - 64 = 0xBF.
  D3DCOLOR expected;
};

class D3D9Stages : public D3D9Drawing, public ::testing::WithParamInterface<stage_case_t> {};

// Draws the same combination twice. The left half, unblended, shows the colour; the right half is
// multiplied by its own alpha, which makes the alpha visible in the colour channels.
TEST_P(D3D9Stages, CombineTextureDiffuseAndFactor) {
  const stage_case_t& c = GetParam();
  IDirect3DTexture9* texture = make_texture(1, 1, {c.texel});
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, c.color_op);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.color_arg1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.color_arg2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alpha_op);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alpha_arg1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alpha_arg2);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
  // Write the alpha into the colour through blending, to check it too.
  draw_quad(0, 0, 32, 64, c.diffuse);
  // Blending is switched on only after the left quad, which must show the colour unscaled.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  draw_quad(32, 0, 64, 64, c.diffuse);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), c.expected, 2)) << c.name;
  const int a = channel(c.expected, 24);
  // Repeats in integers what the blend does to the right half. In the modulate case alpha is 128,
  // so red 128 * 128 / 255 = 64 and the whole colour 0xFF804020 becomes 0xFF402010.
  const D3DCOLOR scaled = 0xFF000000u | (static_cast<DWORD>(channel(c.expected, 16) * a / 255) << 16) |
                          (static_cast<DWORD>(channel(c.expected, 8) * a / 255) << 8) |
                          static_cast<DWORD>(channel(c.expected, 0) * a / 255);
  EXPECT_TRUE(near_color(at(pixels, 48, 32), scaled, 3)) << c.name << " alpha";
  device_->SetTexture(0, nullptr);
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Ops, D3D9Stages,
    ::testing::Values(
        stage_case_t{"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
                     D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80FF8040, 0xFF808080, 0, 0x80804020},
        stage_case_t{"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
                     D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF123456, 0x80FFFFFF, 0, 0x80123456},
        stage_case_t{"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                     D3DTA_DIFFUSE, 0xFF404040, 0xFF20C0F0, 0, 0xFF60FFFF},
        stage_case_t{"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                     D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF808080, 0xFF406080, 0, 0xFF406080},
        stage_case_t{"factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                     D3DTA_TFACTOR, D3DTA_DIFFUSE, 0xFF000000, 0xFF000000, 0xC0336699, 0xC0336699},
        stage_case_t{"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
                     D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF204060, 0xFFFFFFFF, 0, 0xFFDFBF9F},
        stage_case_t{"blend current alpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_CURRENT, D3DTA_TFACTOR,
                     D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, 0xFF000000, 0x40000000, 0xFFFFFFFF,
                     0x40BFBFBF}),
    [](const ::testing::TestParamInfo<stage_case_t>& info) {
      // Names such as "modulate 2x" need their spaces replaced to be valid in a GoogleTest test
      // name.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(D3D9Drawing, A8TextureSamplesAsAlphaOnly) {
  // Font pages: colour from the stage constant, alpha from the A8 texels.
  IDirect3DTexture9* texture = make_a8_texture(1, 1, {0x80});
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFF0000);
  // An A8 texture has no colour of its own and samples as black, so the colour operation must
  // select something other than the texture.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);
  end();
  // Alpha 0x80 blends red over the black background to about 0x80. The white vertex colour plays
  // no part, as neither operation selects it.
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF800000, 2));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// A stage colour read from a uniform (the stage constant or the texture
// factor). All ones is built into the program as 1.0: the pixels must be
// those of the colour read at run time, and changing the colour to or from
// white must reach the next draw.
struct white_case_t {
  // Used unchanged as the test name, so it must hold no spaces.
  const char* name;
  DWORD source;       // D3DTA_CONSTANT or D3DTA_TFACTOR
  bool color, alpha;  // the source modulates the colour, the alpha
};

// Runs one drawing with a stage colour that comes from either of two sources. set_args decides
// where the colour enters and with which modifier, set_source changes its value alone, and frame
// draws with the current states and hands back the pixels.
class D3D9WhiteColour : public D3D9Drawing, public ::testing::WithParamInterface<white_case_t> {
 protected:
  // Touches nothing but the colour, so a test can change it between two draws and see whether the
  // new value arrives.
  void set_source(D3DCOLOR value) {
    if (GetParam().source == D3DTA_CONSTANT)
      device_->SetTextureStageState(0, D3DTSS_CONSTANT, value);
    else
      device_->SetRenderState(D3DRS_TEXTUREFACTOR, value);
  }
  // The source replaces one argument of the colour, the alpha or both. Where it is not used the
  // argument falls back to the diffuse colour, so an unselected colour becomes diffuse times
  // diffuse. The alpha is modulated by the texture in either case.
  void set_args(DWORD modifier) {
    const white_case_t& c = GetParam();
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.color ? c.source | modifier : DWORD{D3DTA_DIFFUSE});
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alpha ? c.source | modifier : DWORD{D3DTA_DIFFUSE});
  }
  // A quad with a different colour at each corner over an A8 texture, blended
  // onto grey; then the frame's pixels.
  std::vector<D3DCOLOR> frame() {
    tl_vertex_t v[4];
    // The colour 0 is a placeholder; the corners are overwritten below.
    quad(v, 0, 0, 64, 64, 0);
    v[0].color = 0xFFFF8040;
    v[1].color = 0xC040FF80;
    v[2].color = 0x808040FF;
    v[3].color = 0xFFFFFFFF;
    // The checks here are EXPECT because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    std::vector<D3DCOLOR> pixels = read_pixels();
    // Restores the grey that the next frame is blended onto and reopens the scene. Without it the
    // frames would build up on each other and could not be compared. A caller must therefore enter
    // with an open scene and gets one back.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF606060, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    return pixels;
  }
};

TEST_P(D3D9WhiteColour, DrawsAsTheColourReadAtRunTime) {
  // Four different alphas, so the comparison covers transparent, partly covered and opaque areas.
  IDirect3DTexture9* texture = make_a8_texture(2, 2, {0x00, 0x55, 0xAA, 0xFF});
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // frame() clears only after reading, so the first frame needs the same grey laid down here in
  // place of SetUp's black.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF606060, 1.0f, 0), D3D_OK);

  // All ones read at run time: the complement of zero.
  set_args(D3DTA_COMPLEMENT);
  // The stored value is zero and the modifier turns it into 1.0 in each channel, so this frame
  // gets its white without the stored colour being all ones.
  set_source(0x00000000);
  const std::vector<D3DCOLOR> read = frame();
  // Drops the complement, so the all-ones value set next is used as it stands.
  set_args(0);
  set_source(0xFFFFFFFF);
  const std::vector<D3DCOLOR> white = frame();
  ASSERT_EQ(white.size(), read.size());
  size_t differing = 0;
  // Compares exactly, with no tolerance, and counts the differences so that a failure reports one
  // number instead of two whole frames.
  for (size_t i = 0; i < read.size(); ++i) differing += white[i] != read[i];
  EXPECT_EQ(differing, 0u);

  // White to another colour and back, with nothing else changed between draws.
  set_source(0x40808080);
  const std::vector<D3DCOLOR> other = frame();
  set_source(0xFFFFFFFF);
  const std::vector<D3DCOLOR> again = frame();
  // Going back to white must reproduce the earlier frame pixel for pixel.
  EXPECT_EQ(again, white);
  // The last texel (alpha 0xFF) under the white corner: the colour (and the
  // alpha) are halved or quartered by 0x40808080.
  const D3DCOLOR lit = at(white, 63, 63), dimmed = at(other, 63, 63);
  // The tolerance is wide because the pixel lies beside the corner, not on it, and picks up a
  // little of the other corners' colours.
  EXPECT_TRUE(near_color(lit, 0xFFFFFFFF, 8));
  const int grey = 0x60;
  const int expected_alpha = GetParam().alpha ? 0x40 : 0xFF;
  const int expected_color = GetParam().color ? 0x80 : 0xFF;
  // The source-alpha blend over the grey background. With both affected it is (128 * 64 + 96 *
  // 191) / 255 = 104; with the colour alone 128; with the alpha alone (255 * 64 + 96 * 191) / 255
  // = 135.
  const int channel_value = (expected_color * expected_alpha + grey * (255 - expected_alpha)) / 255;
  // Multiplying by 0x010101 copies the value into the three colour channels; it is at most 255, so
  // no channel carries into the next.
  EXPECT_TRUE(near_color(dimmed, 0xFF000000u | 0x010101u * static_cast<DWORD>(channel_value), 8));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Sources, D3D9WhiteColour,
                         ::testing::Values(white_case_t{"constant_colour", D3DTA_CONSTANT, true, false},
                                           white_case_t{"constant_alpha", D3DTA_CONSTANT, false, true},
                                           white_case_t{"factor_colour", D3DTA_TFACTOR, true, false},
                                           white_case_t{"factor_both", D3DTA_TFACTOR, true, true}),
                         [](const ::testing::TestParamInfo<white_case_t>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(D3D9Drawing, TextureTransformOffsetsTwoDimensionalCoordinates) {
  // Two texels side by side; the transform's third row shifts u by half.
  IDirect3DTexture9* texture = make_texture(2, 1, {0xFFFF0000, 0xFF0000FF});
  device_->SetTexture(0, texture);
  // Clamping keeps a shifted coordinate at the far edge from wrapping round to the red texel.
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DMATRIX m = identity();
  // Two-dimensional coordinates are extended with a 1 in third place, so this row acts as the
  // translation: u becomes u + 0.5.
  m._31 = 0.5f;
  device_->SetTransform(D3DTS_TEXTURE0, &m);
  // The matrix is ignored until the stage is told to transform its coordinates; two components are
  // kept.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  tl_vertex_t v[4];
  // After the shift u runs from 0.5 to 1, entirely within the blue texel. If the matrix were not
  // applied, the quad would be red.
  quad(v, 0, 0, 64, 64, 0xFFFFFFFF, 0.0f, 0.0f, 0.5f, 1.0f);  // the left texel only, before the shift
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t));
  end();
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFF0000FF));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, BorderAddressingShowsTheBorderColour) {
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFFFF0000});
  device_->SetTexture(0, texture);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF00FF00);
  tl_vertex_t v[4];
  // u runs from 0 to 2 across 64 pixels, so the texture ends in the middle: pixel 16 has u of
  // about 0.5 and pixel 48 about 1.5, in the border.
  quad(v, 0, 0, 64, 64, 0xFFFFFFFF, 0.0f, 0.0f, 2.0f, 1.0f);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t));
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), 0xFF00FF00));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, ScissorAndViewportLimitClearsAndDraws) {
  // Right and bottom are exclusive, so the scissor keeps pixels 8 to 23 and (30, 16) stays black.
  RECT scissor{8, 8, 24, 24};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  draw_quad(0, 0, 64, 64, 0xFFFF0000);
  // The scissor must be off before the clear. The two rectangles do not overlap, and only the
  // viewport is meant to bound the clear.
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  // A position and a size, unlike the scissor: this covers pixels 40 to 55, with (36, 47) just to
  // its left.
  D3DVIEWPORT9 viewport{40, 40, 16, 16, 0.0f, 1.0f};
  device_->SetViewport(&viewport);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 16), 0xFFFF0000));
  EXPECT_EQ(at(pixels, 30, 16) & 0xFFFFFF, 0u);
  EXPECT_TRUE(near_color(at(pixels, 47, 47), 0xFF00FF00));
  EXPECT_EQ(at(pixels, 36, 47) & 0xFFFFFF, 0u);
}

TEST_F(D3D9Drawing, DepthTestKeepsTheNearerQuad) {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  tl_vertex_t near_quad[4], far_quad[4];
  quad(near_quad, 0, 0, 64, 64, 0xFFFF0000);
  quad(far_quad, 0, 0, 64, 64, 0xFF0000FF);
  // The depth is set afterwards because the quad() call takes none.
  for (auto& v : near_quad) v.z = 0.25f;
  for (auto& v : far_quad) v.z = 0.75f;
  // The nearer quad is drawn first. Without a working depth test the later blue one would cover
  // it; with it, 0.75 fails against the stored 0.25.
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near_quad, sizeof(tl_vertex_t));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far_quad, sizeof(tl_vertex_t));
  end();
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFFFF0000));
}

TEST_F(D3D9Drawing, VertexAndIndexBuffersDraw) {
  IDirect3DVertexBuffer9* vertices = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(tl_vertex_t), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED,
                                        &vertices, nullptr),
            D3D_OK);
  void* data = nullptr;
  // A size of zero locks the whole buffer.
  ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
  quad(static_cast<tl_vertex_t*>(data), 16, 16, 48, 48, 0xFF00FFFF);
  vertices->Unlock();
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
  // Two triangles that share the diagonal between vertices 1 and 2. Both run clockwise on screen,
  // the same way as the strip they replace.
  const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(data, list, sizeof list);
  indices->Unlock();
  device_->SetStreamSource(0, vertices, 0, sizeof(tl_vertex_t));
  device_->SetIndices(indices);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  // Draws that would read past the buffers are refused.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
  // Declares five vertices where the buffer holds four.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 5, 0, 2), D3DERR_INVALIDCALL);
  // Two triangles need six indices; starting at index 1 the last would be the seventh of six.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 1, 2), D3DERR_INVALIDCALL);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 32, 32), 0xFF00FFFF));
  EXPECT_EQ(at(pixels, 8, 8) & 0xFFFFFF, 0u);
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  vertices->Release();
  indices->Release();
}

TEST_F(D3D9Drawing, IndexedDrawFromUserMemory) {
  // The first two vertices are left unset on purpose of the ranges below: the draw declares a
  // lowest index of 2 and four vertices, so only 2 to 5 may be read.
  tl_vertex_t v[6];
  quad(v + 2, 0, 0, 32, 32, 0xFFFFFF00);
  const uint16_t list[6] = {2, 3, 4, 4, 3, 5};
  // Indices count from the start of the array passed, so v is given here and not v + 2.
  ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 4, 2, list, D3DFMT_INDEX16, v,
                                            sizeof(tl_vertex_t)),
            D3D_OK);
  // An index outside the vertices given is refused: below them, just past
  // them, or far past them in 32 bits.
  const uint16_t below[3] = {1, 3, 4}, past[3] = {2, 3, 6};
  // Cut down to 16 bits this index would be 2 and look valid, so the range check has to use the
  // full 32-bit value.
  const uint32_t far_past[3] = {2, 3, 0x80000002u};
  for (const uint16_t* bad : {below, past})
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 4, 1, bad, D3DFMT_INDEX16, v,
                                              sizeof(tl_vertex_t)),
              D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 4, 1, far_past, D3DFMT_INDEX32, v,
                                            sizeof(tl_vertex_t)),
            D3DERR_INVALIDCALL);
  end();
  EXPECT_TRUE(near_color(at(read_pixels(), 16, 16), 0xFFFFFF00));
}

TEST_F(D3D9Drawing, CubeTextureSamplesTheFaceOfTheDirection) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // In the order of D3DCUBEMAP_FACES: +x, -x, +y, -y, +z, -z. The expectations index the array
  // with those constants.
  const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  for (int face = 0; face < 6; ++face) {
    // Each face is a single texel, so one write fills it and the pitch does not matter.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
    *static_cast<D3DCOLOR*>(locked.pBits) = faces[face];
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v, w;
  };
  // A texture coordinate set has two floats unless the format says otherwise. Without the size
  // flag the format would not describe the third one, w, which the direction needs.
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  device_->SetTexture(0, cube);
  // Left half looks along -y (face 3), right half along +z (face 4).
  const vertex_t left[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, -1, 0},
                            {31.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, -1, 0},
                            {-0.5f, 63.5f, 0, 1, 0xFFFFFFFF, 0, -1, 0},
                            {31.5f, 63.5f, 0, 1, 0xFFFFFFFF, 0, -1, 0}};
  // Starts at the x where the left quad ends, so columns 0 to 31 belong to one direction and 32 to
  // 63 to the other.
  const vertex_t right[4] = {{31.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                             {63.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                             {31.5f, 63.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                             {63.5f, 63.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(vertex_t));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(vertex_t));
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 32), faces[D3DCUBEMAP_FACE_NEGATIVE_Y]));
  EXPECT_TRUE(near_color(at(pixels, 48, 32), faces[D3DCUBEMAP_FACE_POSITIVE_Z]));
  device_->SetTexture(0, nullptr);
  cube->Release();
}

TEST_F(D3D9Drawing, CompressedTextureDecodesItsBlocks) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.Pitch, 8);  // one row of 4x4 blocks of 8 bytes
  // Colour 0 pure red (565), colour 1 pure blue; every texel picks colour 0.
  const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  // The 4x4 texture is exactly one block, so eight bytes fill it. The two colours are
  // little-endian, 0xF800 and 0x001F, and the last four bytes hold the texel choices, zero for
  // colour 0.
  std::memcpy(locked.pBits, block, sizeof block);
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);
  end();
  EXPECT_TRUE(near_color(at(read_pixels(), 32, 32), 0xFFFF0000));
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, MipFilterPicksTheSmallerLevelWhenMinified) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 64, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
  // Gives each level its own colour, red for the 64x64 one and green for the 32x32 one, so a pixel
  // tells which level was sampled.
  for (UINT level = 0; level < 2; ++level) {
    IDirect3DSurface9* surface;
    texture->GetSurfaceLevel(level, &surface);
    device_->ColorFill(surface, nullptr, level == 0 ? 0xFFFF0000 : 0xFF00FF00);
    // GetSurfaceLevel hands out a reference, which is dropped once the level is filled.
    surface->Release();
  }
  device_->SetTexture(0, texture);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  // 64 texels over 32 pixels is two texels a pixel, and log2(2) = 1 selects the second level.
  draw_quad(0, 0, 32, 32, 0xFFFFFFFF);  // half size: level 1
  draw_quad(32, 32, 64, 64, 0xFFFFFFFF);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  draw_quad(32, 0, 64, 32, 0xFFFFFFFF);  // no mipmapping: level 0
  // SetLOD returns the previous value, hence the 0.
  EXPECT_EQ(texture->SetLOD(1), 0u);     // the managed texture's detail starts at level 1
  // The mip filter is still off, yet this quad comes out green, because the most detailed level
  // allowed is now level 1.
  draw_quad(0, 32, 32, 64, 0xFFFFFFFF);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 16, 16), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 48, 16), 0xFFFF0000));
  EXPECT_TRUE(near_color(at(pixels, 16, 48), 0xFF00FF00));
  EXPECT_EQ(texture->GetLOD(), 1u);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(D3D9Drawing, UserClipPlaneCutsInWorldSpace) {
  D3DMATRIX projection = identity();
  projection._33 = 0.1f;
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // A point is kept where its dot product with the plane is not negative: x = -0.5 gives 0.5 and
  // stays, x = 0.5 gives -0.5 and is cut.
  const float keep_left[4] = {-1.0f, 0.0f, 0.0f, 0.0f};  // -x >= 0
  device_->SetClipPlane(0, keep_left);
  // A bit mask of planes rather than a count; setting the plane alone does not enable it.
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  const lit_vertex_t v[4] = {
      {-1, 1, 5, 0xFFFFFFFF}, {1, 1, 5, 0xFFFFFFFF}, {-1, -1, 5, 0xFFFFFFFF}, {1, -1, 5, 0xFFFFFFFF}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(lit_vertex_t));
  end();
  auto pixels = read_pixels();
  EXPECT_EQ(at(pixels, 16, 32) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(at(pixels, 48, 32) & 0xFFFFFF, 0u);
}

TEST_F(D3D9Drawing, StencilMasksLaterDraws) {
  // SetUp clears only colour and depth, so the stencil needs a known value before it is compared.
  device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  // With colour writes off, the first quad changes the stencil and leaves the picture black.
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  draw_quad(16, 16, 48, 48, 0xFFFFFFFF);  // marks the middle only
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // The reference is still 1, so the full-screen quad passes only where the first one replaced the
  // 0.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  draw_quad(0, 0, 64, 64, 0xFFFF0000);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 32, 32), 0xFFFF0000));
  EXPECT_EQ(at(pixels, 8, 8) & 0xFFFFFF, 0u);
}

// Two-sided stencil gives the faces their own operations; switched off, the
// other face follows the first again.
TEST_F(D3D9Drawing, StencilFacesSplitAndJoin) {
  device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  // Both windings have to be rasterised, so culling must not remove either of them.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
  device_->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP);
  draw_quad(0, 32, 32, 64, 0xFFFFFFFF);   // one winding on the left
  // Swapping the left and right edges reverses the winding while covering the right half of the
  // same rows.
  draw_quad(64, 32, 32, 64, 0xFFFFFFFF);  // the other on the right
  device_->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
  // Back in one-sided mode, with one winding in rows 0 to 15 and the other in rows 16 to 31. Both
  // should now replace the stencil, even though the counter-clockwise operation was last set to
  // keep.
  draw_quad(0, 0, 64, 16, 0xFFFFFFFF);
  draw_quad(64, 16, 0, 32, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  draw_quad(0, 0, 64, 64, 0xFFFF0000);
  end();
  auto pixels = read_pixels();
  // Rows 8 and 24 fall in the two strips drawn in one-sided mode, one for each winding.
  for (UINT x : {8u, 56u})
    for (UINT y : {8u, 24u}) EXPECT_TRUE(near_color(at(pixels, x, y), 0xFFFF0000)) << x << "," << y;
  // Which half was marked is left open; the test asks only that the two windings behaved
  // differently.
  const bool left = near_color(at(pixels, 8, 48), 0xFFFF0000),
             right = near_color(at(pixels, 56, 48), 0xFFFF0000);
  EXPECT_NE(left, right) << "only one winding replaced";
}

// Clearing the stencil writes every bit whatever the write mask, which then
// still holds for the draws after.
TEST_F(D3D9Drawing, StencilClearIgnoresTheWriteMaskAndKeepsIt) {
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_STENCILREF, 3);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);  // applies the states: mask 0
  // If the mask of 0 applied to the clear, the 2 would not be stored and the last quad would fail
  // its comparison.
  device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 2);
  // The operation is still to replace with 3. If the clear had left the mask open, this draw would
  // overwrite the 2 and the last quad would not appear.
  draw_quad(0, 0, 64, 64, 0xFFFFFFFF);  // writes nothing
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // Green therefore needs both halves of the rule: the clear wrote 2, and the draw after it
  // changed nothing.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILREF, 2);
  draw_quad(0, 0, 64, 64, 0xFF00FF00);
  end();
  auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 8, 8), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 56, 56), 0xFF00FF00));
}

}  // namespace drawing_test
}  // namespace d3d9_test
