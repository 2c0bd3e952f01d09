// Fixed-function pixel programs: which uniform colours are built in as 1.0.
// (The pixels are compared on the GL device in the drawing tests.)
#include "platform/d3d9/backend/ffp_program.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9/backend/device_state.h"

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

}  // namespace ffp_program_test
