/*
 * Checks ParseEffect on effect texts held in the tests: what it fills in on success and which
 * message it gives on failure. One sample text feeds three tests. Its parameters get consecutive
 * registers, and the same numbers return in the macros from ShaderPrelude and in the array layout
 * written by FillRegisters, so the three have to agree. Passes point to shaders and texture
 * parameters by index into the parsed lists, with -1 for a shader that is not set. An edit to the
 * sample text can shift registers, indices and line numbers expected further down.
 */
#include "platform/d3dx9/backend/effect_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/d3d9types.h"

namespace platform::d3dx9 {
namespace effect_parser_test {

constexpr const char* kEffect = R"(# A rule transition and a shadow pass.
parameter float Smooth = 0.25
parameter float4x4 mWVP : WORLDVIEWPROJECTION
parameter float4 vFog = 1, 2, 3, 4
parameter texture RuleTex
parameter float LightObj[6] = 1 2 3 4 5 6
parameter bool Enabled = true
parameter float4x4 Bones[2]

// Shaders can come before or after their techniques.
pixel_shader rule_ps
in vec4 v_tex1;
uniform sampler2D ps_s1;
void main() { oC0 = vec4(Smooth); }
end_shader

technique universal
  pass p0
    pixel_shader rule_ps
    render_state D3DRS_ALPHABLENDENABLE TRUE
    render_state D3DRS_SRCBLEND D3DBLEND_SRCALPHA
    render_state D3DRS_FOGSTART 1.5
    render_state D3DRS_COLORWRITEENABLE D3DCOLORWRITEENABLE_RED|D3DCOLORWRITEENABLE_ALPHA
    sampler_state 1 D3DSAMP_MINFILTER D3DTEXF_LINEAR
    texture 1 RuleTex
  end_pass
end_technique

technique RenderShadowScene
  pass depth
    vertex_shader depth_vs
  end_pass
  pass receive
    vertex_shader depth_vs
    pixel_shader rule_ps
    render_state D3DRS_ALPHAREF 0x80
  end_pass
end_technique

vertex_shader depth_vs
void main() { gl_Position = in_position * mWVP; }
end_shader
)";

TEST(EffectParser, ReadsParametersShadersAndTechniques) {
  effect_source_t effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(kEffect, &effect, &error)) << error;

  // The fatal size checks come before the indexing below, which would otherwise read past the end
  // of a short list.
  ASSERT_EQ(7u, effect.parameters.size());
  struct Expected {
    const char* name;
    param_type_t type;
    uint32_t elements, first_register, register_count;
  };
  // Each first register is the sum of the counts before it. RuleTex takes none, so LightObj starts
  // at the same register 6. Six packed floats need two registers, which puts Enabled at 8, and two
  // matrices of four registers each fill 9 to 16.
  const Expected expected[] = {
      {"Smooth", param_type_t::scalar, 0, 0, 1},   {"mWVP", param_type_t::matrix4x4, 0, 1, 4},
      {"vFog", param_type_t::vector4, 0, 5, 1},    {"RuleTex", param_type_t::texture, 0, 6, 0},
      {"LightObj", param_type_t::scalar, 6, 6, 2}, {"Enabled", param_type_t::boolean, 0, 8, 1},
      {"Bones", param_type_t::matrix4x4, 2, 9, 8},
  };
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(expected[i].name);
    const param_decl_t& p = effect.parameters[i];
    EXPECT_EQ(expected[i].name, p.name);
    EXPECT_EQ(expected[i].type, p.type);
    EXPECT_EQ(expected[i].elements, p.elements);
    EXPECT_EQ(expected[i].first_register, p.first_register);
    EXPECT_EQ(expected[i].register_count, p.register_count);
  }
  // Bones ends in register 16, so 17 registers are in use.
  EXPECT_EQ(17u, effect.register_count);
  EXPECT_EQ("WORLDVIEWPROJECTION", effect.parameters[1].semantic);
  EXPECT_EQ((std::vector<float>{0.25f}), effect.parameters[0].values);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), effect.parameters[2].values);
  EXPECT_EQ(16u, effect.parameters[1].values.size());  // missing values are 0
  EXPECT_EQ((std::vector<float>{1.0f}), effect.parameters[5].values);

  ASSERT_EQ(2u, effect.shaders.size());
  EXPECT_TRUE(effect.shaders[0].pixel);
  EXPECT_EQ(12, effect.shaders[0].first_line);
  EXPECT_EQ("in vec4 v_tex1;\nuniform sampler2D ps_s1;\nvoid main() { oC0 = vec4(Smooth); }\n",
            effect.shaders[0].body);
  EXPECT_FALSE(effect.shaders[1].pixel);

  ASSERT_EQ(2u, effect.techniques.size());
  const technique_decl_t& universal = effect.techniques[0];
  EXPECT_EQ("universal", universal.name);
  ASSERT_EQ(1u, universal.passes.size());
  const pass_decl_t& p0 = universal.passes[0];
  // The pass names no vertex shader, and 0 is a valid index, so absence has to be -1.
  EXPECT_EQ(-1, p0.vertex_shader);
  EXPECT_EQ(0, p0.pixel_shader);
  ASSERT_EQ(4u, p0.render_states.size());
  EXPECT_EQ(static_cast<DWORD>(D3DRS_ALPHABLENDENABLE), p0.render_states[0].state);
  EXPECT_EQ(1u, p0.render_states[0].value);
  EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), p0.render_states[1].value);
  // A render state value is a DWORD, so 1.5 is stored as the bit pattern of the float. Copying the
  // four bytes back recovers it, where a numeric conversion would not.
  float fog_start;
  std::memcpy(&fog_start, &p0.render_states[2].value, 4);
  EXPECT_EQ(1.5f, fog_start);
  EXPECT_EQ(static_cast<DWORD>(D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA),
            p0.render_states[3].value);
  ASSERT_EQ(1u, p0.sampler_states.size());
  EXPECT_EQ(1u, p0.sampler_states[0].stage);
  EXPECT_EQ(static_cast<DWORD>(D3DSAMP_MINFILTER), p0.sampler_states[0].state);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), p0.sampler_states[0].value);
  ASSERT_EQ(1u, p0.textures.size());
  EXPECT_EQ(1u, p0.textures[0].stage);
  // RuleTex is the fourth parameter, so its index is 3; textures count in this list although they
  // own no register.
  EXPECT_EQ(3u, p0.textures[0].parameter);

  const technique_decl_t& shadow = effect.techniques[1];
  ASSERT_EQ(2u, shadow.passes.size());
  // Shaders are numbered in order of definition, not of use: rule_ps is 0 and depth_vs, at the end
  // of the text, is 1.
  EXPECT_EQ(1, shadow.passes[0].vertex_shader);
  EXPECT_EQ(-1, shadow.passes[0].pixel_shader);
  EXPECT_EQ(0, shadow.passes[1].pixel_shader);
  EXPECT_EQ(0x80u, shadow.passes[1].render_states[0].value);
}

// Shader bodies use parameters by plain name, so the prelude has to map every non-texture
// parameter to the registers given by the parser. Arrays become macros with an index: LightObj(5)
// reads ps_c[6 + 5 / 4][5 % 4], which is component y of register 7.
TEST(EffectParser, PreludeMakesEveryParameterAMacro) {
  effect_source_t effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(kEffect, &effect, &error)) << error;
  const std::string pixel = ShaderPrelude(effect, effect.shaders[0], {{"QUALITY", "2"}});
  const char* expected_pixel[] = {
      "#define Smooth (ps_c[0].x)\n",
      "#define mWVP mat4(ps_c[1], ps_c[2], ps_c[3], ps_c[4])\n",
      "#define vFog (ps_c[5])\n",
      "#define LightObj(i) (ps_c[6 + (i) / 4][(i) % 4])\n",
      "#define Enabled (ps_c[8].x != 0.0)\n",
      "#define Bones(i) mat4(ps_c[9 + 4 * (i) + 0], ps_c[9 + 4 * (i) + 1], ps_c[9 + 4 * (i) + 2], ps_c[9 + 4 "
      "* "
      "(i) + 3])\n",
      "#define QUALITY 2\n",
  };
  // Each line is searched for on its own, so the order of the macros is not checked.
  for (const char* line : expected_pixel) EXPECT_NE(std::string::npos, pixel.find(line)) << line;
  EXPECT_EQ(std::string::npos, pixel.find("RuleTex"));
  // The prelude must end with this directive, nine characters long, so that compiler messages for
  // the body that follows carry line numbers of the effect text.
  EXPECT_EQ("#line 12\n", pixel.substr(pixel.size() - 9));
  // The same parameter keeps its register number in a vertex shader; only the array name changes
  // to vs_c.
  const std::string vertex = ShaderPrelude(effect, effect.shaders[1], {});
  EXPECT_NE(std::string::npos, vertex.find("#define Smooth (vs_c[0].x)\n"));
}

TEST(EffectParser, RegistersHoldMatrixColumnsAndPackedScalars) {
  effect_source_t effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(kEffect, &effect, &error)) << error;
  // A matrix with _rc = 10 r + c: register k holds column k.
  float matrix[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) matrix[4 * r + c] = static_cast<float>(10 * (r + 1) + (c + 1));
  // The input is stored row by row, so this is a transposition: registers[0] to registers[3] take
  // matrix[0], matrix[4], matrix[8] and matrix[12], which are 11, 21, 31 and 41.
  float registers[16];
  FillRegisters(effect.parameters[1], matrix, registers);
  const float column0[4] = {11, 21, 31, 41}, column3[4] = {14, 24, 34, 44};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(column0[i], registers[i]);
    EXPECT_EQ(column3[i], registers[12 + i]);
  }
  // Six floats in two registers, the last two slots zero.
  const float six[6] = {1, 2, 3, 4, 5, 6};
  // The buffers are filled with 9 beforehand, so a slot that FillRegisters leaves unwritten shows
  // up instead of passing as zero.
  float packed[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  FillRegisters(effect.parameters[4], six, packed);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0}), std::vector<float>(packed, packed + 8));
  // A scalar sits in .x with the rest cleared.
  const float smooth = 0.5f;
  float one[4] = {9, 9, 9, 9};
  FillRegisters(effect.parameters[0], &smooth, one);
  EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0}), std::vector<float>(one, one + 4));
}

TEST(EffectParser, ReportsTheLineOfEachMistake) {
  struct Case {
    const char* text;
    const char* error_start;
  };
  // A block still open at the end of the text is reported one line past the last for a pass or
  // technique, but at its opening line for a shader. The 60 matrices need 240 registers, over the
  // limit of 224. An undefined shader is reported at the line in the pass that names it.
  const Case cases[] = {
      {"parameter float a\nbogus thing\n", "line 2: unknown statement"},
      {"parameter double a\n", "line 1: unknown parameter type"},
      {"parameter float a\nparameter float a\n", "line 2: parameter named twice"},
      {"parameter float2 a = 1 2 3\n", "line 1: too many values"},
      {"parameter float a = x\n", "line 1: bad value"},
      {"parameter float a[0]\n", "line 1: bad array size"},
      {"parameter float4x4 m[60]\n", "line 1: parameters need more than 224 registers"},
      {"parameter texture t = 1\n", "line 1: a texture has no value"},
      {"parameter float 9a\n", "line 1: bad parameter name"},
      {"pixel_shader p\nvoid main() {}\n", "line 1: shader has no end_shader"},
      {"pixel_shader p\nend_shader\npixel_shader p\nend_shader\n", "line 3: shader named twice"},
      {"technique t\nend_technique\n", "line 2: technique has no pass"},
      {"technique t\n  pass p\n", "line 3: pass has no end_pass"},
      {"technique t\n  pass p\n  end_pass\n", "line 4: technique has no end_technique"},
      {"pass p\n", "line 1: unknown statement"},
      {"technique t\n  render_state D3DRS_ZENABLE TRUE\n", "line 2: expected pass or end_technique"},
      {"technique t\n pass p\n  render_state D3DRS_NOTHING 1\n", "line 3: unknown render state"},
      {"technique t\n pass p\n  render_state D3DRS_ZENABLE maybe\n", "line 3: bad value"},
      {"technique t\n pass p\n  render_state D3DRS_ZENABLE TRUE|\n", "line 3: bad value"},
      {"technique t\n pass p\n  sampler_state 16 D3DSAMP_MINFILTER D3DTEXF_POINT\n", "line 3: bad stage"},
      {"technique t\n pass p\n  texture 0 missing\n", "line 3: unknown texture parameter"},
      {"parameter float f\ntechnique t\n pass p\n  texture 0 f\n", "line 4: not a texture parameter"},
      {"technique t\n pass p\n  pixel_shader nowhere\n end_pass\nend_technique\n", "line 3: unknown shader"},
      {"vertex_shader v\nend_shader\ntechnique t\n pass p\n  pixel_shader v\n end_pass\nend_technique\n",
       "line 5: not a pixel shader"},
      {"technique t\n pass p\n end_pass\n pass p\n", "line 4: pass named twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    effect_source_t effect;
    std::string error;
    EXPECT_FALSE(ParseEffect(c.text, &effect, &error));
    // Position 0 means the message begins with the expected text; whatever follows it is free to
    // change.
    EXPECT_EQ(0u, error.find(c.error_start)) << error;
  }
}

// The carriage returns must not end up in names or values, and a line of only spaces and commas
// counts as blank. The number may carry an f suffix, and -1 is stored as a DWORD with all bits
// set.
TEST(EffectParser, CommentsBlankLinesAndWindowsLineEnds) {
  effect_source_t effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(
      "// comment\r\n\r\n  # another\r\n , ,\r\nparameter float a = 2.5f\r\n"
      "technique t\r\n pass p\r\n  render_state D3DRS_ALPHAREF -1\r\n end_pass\r\nend_technique\r\n",
      &effect, &error))
      << error;
  EXPECT_EQ(2.5f, effect.parameters[0].values[0]);
  EXPECT_EQ(0xFFFFFFFFu, effect.techniques[0].passes[0].render_states[0].value);
  // The same effect still holds technique t from the parse above, so an empty list shows that
  // ParseEffect clears old results. Empty text is a valid effect.
  ASSERT_TRUE(ParseEffect("", &effect, &error));
  EXPECT_TRUE(effect.techniques.empty());
}

}  // namespace
}  // namespace platform::d3dx9
