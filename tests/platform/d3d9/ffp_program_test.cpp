// Fixed-function programs: which uniform colours and when the diffuse colour
// are built in as 1.0. (The pixels are compared on the GL device in the
// drawing tests.)
#include "platform/d3d9/backend/ffp_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/backend/device_state.h"
#include "platform/d3d9/vertex_layout.h"

namespace ffp_program_test {

using namespace platform::d3d9;

struct program_t {
  ffp_ps_key_t key;
  std::string source;
};

// The glyph states: colour from the stage constant times the diffuse colour,
// alpha from an A8 texture.
program_t glyph_program(DWORD constant, DWORD factor, DWORD color_arg1 = D3DTA_CONSTANT) {
  device_state_t s;
  reset_state_values(&s, false);
  s.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
  s.stage[0][D3DTSS_COLORARG1] = color_arg1;
  s.stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
  s.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  s.stage[0][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  s.stage[0][D3DTSS_CONSTANT] = constant;
  s.render[D3DRS_TEXTUREFACTOR] = factor;
  const uint8_t kinds[8] = {1};
  program_t p;
  build_ffp_ps_key(s, kinds, &p.key);
  p.source = ffp_pixel_source(p.key);
  return p;
}

bool reads(const std::string& source, const char* uniform) {
  // The uniform block declares every member; count only uses after main.
  const size_t body = source.find("void main()");
  return body != std::string::npos && source.find(uniform, body) != std::string::npos;
}

TEST(FfpProgram, OnlyAWhiteColourAStageReadsIsBuiltIn) {
  const program_t white = glyph_program(0xFFFFFFFF, 0x12345678);
  EXPECT_EQ(white.key.stage[0].white, kWhiteConstant);
  EXPECT_FALSE(reads(white.source, "u_stage_constant")) << white.source;

  // Almost white: read at run time.
  for (DWORD constant : {0xFFFFFFFEu, 0xFEFFFFFFu}) {
    const program_t other = glyph_program(constant, 0xFFFFFFFF);
    EXPECT_EQ(other.key.stage[0].white, 0) << std::hex << constant;
    EXPECT_TRUE(reads(other.source, "u_stage_constant[0]")) << std::hex << constant;
  }

  // A white texture factor the stage reads is built in too; one it does not
  // read leaves the program (and its key) as it was.
  const program_t factor = glyph_program(0, 0xFFFFFFFF, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
  EXPECT_EQ(factor.key.stage[0].white, kWhiteFactor);
  EXPECT_FALSE(reads(factor.source, "u_tfactor")) << factor.source;
  const program_t unread = glyph_program(0, 0xFFFFFFFF, D3DTA_TEXTURE);
  EXPECT_EQ(unread.key.stage[0].white, 0);
}

// Stage states and a vertex format, and whether vertices that are all white
// let the program pair take the diffuse as 1.0.
struct diffuse_case_t {
  const char* name;
  DWORD fvf;
  bool lighting;
  DWORD stage0[4];  // colour op, colour arg 1, alpha op, alpha arg 1 (arg 2s: current)
  DWORD stage1_color_op;
  bool result_temp;  // stage 0 writes the temporary register
  bool built_in;
};

constexpr DWORD kTl = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kXyz = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

const diffuse_case_t kDiffuseCases[] = {
    {"glyphs",
     kTl,
     false,
     {D3DTOP_MODULATE, D3DTA_CONSTANT, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
     0,
     false,
     true},
    {"unlit_3d",
     kXyz,
     false,
     {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE},
     0,
     false,
     true},
    {"lit_3d", kXyz, true, {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE}, 0, false, false},
    {"texture_only",
     kTl,
     false,
     {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
     0,
     false,
     false},
    {"blend_by_diffuse_alpha",
     kTl,
     false,
     {D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
     0,
     false,
     true},
    {"alpha_left_to_current",
     kTl,
     false,
     {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_DISABLE, 0},
     0,
     false,
     true},
    {"no_stage", kTl, false, {D3DTOP_DISABLE, 0, D3DTOP_DISABLE, 0}, 0, false, true},
    // The second stage reads the current colour: the diffuse while the first
    // writes the temporary register, the texture's otherwise.
    {"current_past_temp",
     kTl,
     false,
     {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
     D3DTOP_MODULATE,
     true,
     true},
    {"current_replaced",
     kTl,
     false,
     {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
     D3DTOP_SELECTARG2,
     false,
     false},
};

TEST(FfpProgram, WhiteDiffuseIsBuiltInWhenUnlitAndRead) {
  for (const diffuse_case_t& c : kDiffuseCases) {
    SCOPED_TRACE(c.name);
    device_state_t s;
    reset_state_values(&s, false);
    s.render[D3DRS_LIGHTING] = c.lighting;
    s.lights.resize(1);
    s.lights[0].enabled = true;
    s.lights[0].light.Type = D3DLIGHT_DIRECTIONAL;
    s.stage[0][D3DTSS_COLOROP] = c.stage0[0];
    s.stage[0][D3DTSS_COLORARG1] = c.stage0[1];
    s.stage[0][D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s.stage[0][D3DTSS_ALPHAOP] = c.stage0[2];
    s.stage[0][D3DTSS_ALPHAARG1] = c.stage0[3];
    s.stage[0][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s.stage[0][D3DTSS_RESULTARG] = c.result_temp ? D3DTA_TEMP : D3DTA_CURRENT;
    if (c.stage1_color_op) {
      s.stage[1][D3DTSS_COLOROP] = c.stage1_color_op;
      s.stage[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
      s.stage[1][D3DTSS_COLORARG2] = D3DTA_CURRENT;
      s.stage[1][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
      s.stage[1][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    }
    vertex_layout_t layout;
    ASSERT_TRUE(layout_from_fvf(c.fvf, &layout));
    const uint8_t kinds[8] = {1, 1};
    ffp_vs_key_t vs;
    ffp_ps_key_t ps;
    build_ffp_keys(s, layout, kinds, &vs, &ps);
    // Vertices with a diffuse colour may hold any: the keys read it.
    EXPECT_EQ(vs.white_diffuse, 0);
    EXPECT_EQ(ps.white_diffuse, 0);
    const std::string read_vs = ffp_vertex_source(vs), read_ps = ffp_pixel_source(ps);
    EXPECT_NE(read_ps.find("in vec4 v_color0;"), std::string::npos);

    ffp_vs_key_t white_vs = vs;
    ffp_ps_key_t white_ps = ps;
    EXPECT_EQ(build_in_white_diffuse(&white_vs, &white_ps), c.built_in);
    const std::string vertex = ffp_vertex_source(white_vs), pixel = ffp_pixel_source(white_ps);
    if (c.built_in) {
      // No colour attribute and no colour varying: the pixel half has 1.0.
      EXPECT_EQ(vertex.find("in_color0"), std::string::npos) << vertex;
      EXPECT_EQ(vertex.find("v_color0"), std::string::npos) << vertex;
      EXPECT_EQ(pixel.find("in vec4 v_color0"), std::string::npos) << pixel;
      EXPECT_NE(pixel.find("const vec4 v_color0 = vec4(1.0);"), std::string::npos) << pixel;
    } else {
      EXPECT_EQ(std::memcmp(&white_vs, &vs, sizeof vs), 0);
      EXPECT_EQ(std::memcmp(&white_ps, &ps, sizeof ps), 0);
      EXPECT_EQ(vertex, read_vs);
      EXPECT_EQ(pixel, read_ps);
    }

    // A format without a diffuse colour is white: built in from the start.
    vertex_layout_t plain;
    ASSERT_TRUE(layout_from_fvf(c.fvf & ~DWORD{D3DFVF_DIFFUSE}, &plain));
    build_ffp_keys(s, plain, kinds, &vs, &ps);
    EXPECT_EQ(vs.white_diffuse, c.built_in);
    EXPECT_EQ(ps.white_diffuse, c.built_in);
  }
}

}  // namespace ffp_program_test
