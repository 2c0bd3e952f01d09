/*
 * Compiles effects written in a small text format and runs them against a live Direct3D 9 device,
 * checking parameters, passes, error reports and drawn pixels. The tests that run passes follow
 * one order: pick a technique, set parameters, Begin, BeginPass, draw or inspect the device,
 * EndPass, End. Parameter values live in the effect and reach the device's constant registers when
 * a pass begins or changes are committed. Device state is read back before, during and after the
 * passes, so both setting and restoring are covered. Reference counts are checked at the end, so
 * every Get call that returns an object needs its own Release.
 */
#include "platform/d3dx9/d3dx9effect.h"

#include <gtest/gtest.h>

#include <string>

#include "../d3d9/d3d9_fixture.h"
#include "platform/base/debug_output.h"

namespace d3dx9effect_test {

using d3d9_test::near_color;

// The tests depend on the order and number of these declarations. Smooth is looked up as index 1,
// six parameters and two techniques are counted, and the constant registers follow the same order,
// so a parameter inserted before mWVP would move the registers the pass test reads. textured_ps
// multiplies by Smooth * 2.0, which makes the default 0.5 a factor of one that leaves texture
// colours unchanged.
constexpr const char* kEffect = R"(# A tint over the fixed-function vertex stage, and a pass of our own.
parameter float4 Tint = 1 0 0 1
parameter float Smooth = 0.5
parameter float4x4 mWVP
parameter texture RuleTex
parameter bool Flip
parameter float Weights[5]

pixel_shader tint_ps
in vec4 v_color0;
void main() { oC0 = Tint; }
end_shader

pixel_shader textured_ps
in vec4 v_tex0;
uniform sampler2D ps_s0;
void main() { oC0 = texture(ps_s0, v_tex0.xy) * vec4(Smooth * 2.0); }
end_shader

vertex_shader transform_vs
out vec4 v_tex0;
void main() {
  gl_Position = vec4(in_position.xyz, 1.0) * mWVP;
  v_tex0 = in_texcoord0;
}
end_shader

technique universal
  pass p0
    pixel_shader tint_ps
    render_state D3DRS_ALPHABLENDENABLE FALSE
    render_state D3DRS_CULLMODE D3DCULL_NONE
  end_pass
end_technique

technique textured
  pass p0
    vertex_shader transform_vs
    pixel_shader textured_ps
    texture 0 RuleTex
    sampler_state 0 D3DSAMP_MINFILTER D3DTEXF_POINT
    sampler_state 0 D3DSAMP_MAGFILTER D3DTEXF_POINT
    render_state D3DRS_ZENABLE FALSE
  end_pass
  pass p1
    render_state D3DRS_SRCBLEND D3DBLEND_ONE
  end_pass
end_technique
)";

// Collects debug output in a string for as long as it lives. The hook captures this, so the object
// must stay where it was built. The destructor clears the hook and does not put an earlier one
// back, so two captures must not overlap.
class log_capture_t {
 public:
  log_capture_t() {
    platform::set_debug_output_hook([this](std::string_view text) { text_ += text; });
  }
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class D3DXEffectTest : public d3d9_test::device_fixture_t {
 protected:
  // Passes the text's length without its terminator and checks the result against the expected
  // code. The check is an EXPECT, so a failure still returns; callers that need the effect must
  // assert that it is not null and release it themselves. On a failed creation the pointer keeps
  // its initial null unless the call writes to it.
  ID3DXEffect* Make(const char* text, ID3DXBuffer** errors = nullptr, HRESULT expected = D3D_OK) {
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(expected,
              D3DXCreateEffect(device_, text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr,
                               D3DXFX_NOT_CLONEABLE | D3DXSHADER_SKIPVALIDATION, nullptr, &effect, errors));
    return effect;
  }

  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // Starts at a value that none of the tests expect, so a call that leaves it unwritten cannot
    // pass for FALSE, which is 0.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(D3D_OK, device_->GetRenderState(state, &value));
    return value;
  }
};

TEST_F(D3DXEffectTest, HandlesAndValues) {
  open(true);
  ID3DXEffect* effect = Make(kEffect);
  ASSERT_NE(nullptr, effect);
  D3DXEFFECT_DESC desc;
  ASSERT_EQ(D3D_OK, effect->GetDesc(&desc));
  // Weights[5] counts once, as an array parameter, not as five.
  EXPECT_EQ(6u, desc.Parameters);
  EXPECT_EQ(2u, desc.Techniques);

  const D3DXHANDLE smooth = effect->GetParameterByName(nullptr, "Smooth");
  ASSERT_NE(nullptr, smooth);
  // Indices start at 0 and follow the order of declaration: Tint is 0, Smooth is 1. Both lookups
  // must give the same handle.
  EXPECT_EQ(smooth, effect->GetParameter(nullptr, 1));
  EXPECT_EQ(nullptr, effect->GetParameterByName(nullptr, "Missing"));
  EXPECT_EQ(nullptr, effect->GetParameterByName(smooth, "Smooth"));  // parameters have no members

  // A handle and the name itself reach the same parameter.
  float value = 0;
  ASSERT_EQ(D3D_OK, effect->GetFloat("Smooth", &value));
  EXPECT_EQ(0.5f, value);
  ASSERT_EQ(D3D_OK, effect->SetFloat(smooth, 0.75f));
  ASSERT_EQ(D3D_OK, effect->GetFloat("Smooth", &value));
  EXPECT_EQ(0.75f, value);
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetFloat("Missing", 1.0f));
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetFloat(nullptr, 1.0f));

  D3DXVECTOR4 tint;
  ASSERT_EQ(D3D_OK, effect->GetVector("Tint", &tint));
  EXPECT_EQ(D3DXVECTOR4(1, 0, 0, 1), tint);
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  ASSERT_EQ(D3D_OK, effect->SetMatrix("mWVP", &m));
  D3DXMATRIX back, transposed;
  ASSERT_EQ(D3D_OK, effect->GetMatrix("mWVP", &back));
  EXPECT_EQ(m, back);
  ASSERT_EQ(D3D_OK, effect->GetMatrixTranspose("mWVP", &transposed));
  // Row-vector matrices keep the translation in _41, _42 and _43. Transposing moves the z part, 3,
  // from _43 to _34.
  EXPECT_EQ(3.0f, transposed._34);
  // A setter whose kind does not fit the parameter is refused: a matrix into a single float, a
  // texture into a float, a number into a texture.
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetMatrix("Smooth", &m));
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetTexture("Smooth", nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetFloat("RuleTex", 1.0f));

  // Conversions between kinds, and raw bytes.
  ASSERT_EQ(D3D_OK, effect->SetInt("Flip", 7));
  BOOL flip = FALSE;
  ASSERT_EQ(D3D_OK, effect->GetBool("Flip", &flip));
  // The 7 is stored as a truth value, so it reads back as TRUE, which is 1, and not as 7.
  EXPECT_EQ(TRUE, flip);
  const float weights[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(D3D_OK, effect->SetValue("Weights", weights, sizeof(weights)));
  float read[5] = {};
  ASSERT_EQ(D3D_OK, effect->GetFloatArray("Weights", read, 5));
  EXPECT_EQ(5.0f, read[4]);
  // Six floats are 24 bytes and the parameter holds 20. Oversized data is refused outright, not
  // cut to fit.
  const float too_many[6] = {};
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetValue("Weights", too_many, sizeof(too_many)));

  D3DXPARAMETER_DESC parameter;
  ASSERT_EQ(D3D_OK, effect->GetParameterDesc("mWVP", &parameter));
  EXPECT_EQ(D3DXPC_MATRIX_ROWS, parameter.Class);
  // Sixteen floats of four bytes each.
  EXPECT_EQ(64u, parameter.Bytes);
  ASSERT_EQ(D3D_OK, effect->GetParameterDesc("Weights", &parameter));
  EXPECT_EQ(5u, parameter.Elements);
  EXPECT_EQ(D3DXPT_FLOAT, parameter.Type);
  ASSERT_EQ(D3D_OK, effect->GetParameterDesc("RuleTex", &parameter));
  EXPECT_EQ(D3DXPT_TEXTURE, parameter.Type);

  const D3DXHANDLE textured = effect->GetTechniqueByName("textured");
  ASSERT_NE(nullptr, textured);
  // Techniques and parameters are looked up separately, so a parameter's name finds no technique.
  EXPECT_EQ(nullptr, effect->GetTechniqueByName("Smooth"));
  D3DXTECHNIQUE_DESC technique;
  ASSERT_EQ(D3D_OK, effect->GetTechniqueDesc(textured, &technique));
  EXPECT_EQ(2u, technique.Passes);
  D3DXPASS_DESC pass;
  ASSERT_EQ(D3D_OK, effect->GetPassDesc(effect->GetPass(textured, 1), &pass));
  EXPECT_STREQ("p1", pass.Name);
  EXPECT_EQ(nullptr, pass.pPixelShaderFunction);
  EXPECT_EQ(effect->GetPass(textured, 0), effect->GetPassByName(textured, "p0"));
  D3DXHANDLE next = nullptr;
  // Null starts the search at the first technique, and passing a found handle continues after it.
  // The second call can use next for both input and output because the handle is passed by value.
  ASSERT_EQ(D3D_OK, effect->FindNextValidTechnique(nullptr, &next));
  EXPECT_EQ(effect->GetTechnique(0), next);
  ASSERT_EQ(D3D_OK, effect->FindNextValidTechnique(next, &next));
  EXPECT_EQ(textured, next);
  // Release returns the references that remain, so 0 shows that nothing else still holds the
  // effect.
  EXPECT_EQ(0u, effect->Release());
}

TEST_F(D3DXEffectTest, PassesSetStatesAndEndPutsThemBack) {
  open(true);
  ID3DXEffect* effect = Make(kEffect);
  ASSERT_NE(nullptr, effect);
  IDirect3DTexture9* rule = make_texture(1, 1, {0xFFFFFFFF});
  IDirect3DTexture9* before = make_texture(1, 1, {0xFF000000});
  // The starting values all differ from what the passes set: another texture, depth testing on,
  // SRCALPHA against ONE and LINEAR against POINT. Without that difference neither the setting nor
  // the restoring could be seen.
  ASSERT_EQ(D3D_OK, device_->SetTexture(0, before));
  ASSERT_EQ(D3D_OK, device_->SetRenderState(D3DRS_ZENABLE, TRUE));
  ASSERT_EQ(D3D_OK, device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
  ASSERT_EQ(D3D_OK, device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));

  ASSERT_EQ(D3D_OK, effect->SetTexture("RuleTex", rule));
  ASSERT_EQ(D3D_OK, effect->SetTechnique("textured"));
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 5, 6, 7);
  ASSERT_EQ(D3D_OK, effect->SetMatrix("mWVP", &m));
  UINT passes = 0;
  ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
  EXPECT_EQ(2u, passes);
  // A second Begin is refused until End closes the first.
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->Begin(&passes, 0));
  ASSERT_EQ(D3D_OK, effect->BeginPass(0));
  EXPECT_EQ(FALSE, RenderState(D3DRS_ZENABLE));
  DWORD filter = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), filter);
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(D3D_OK, device_->GetTexture(0, &bound));
  EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(rule), bound);
  // GetTexture adds a reference. Keeping it would upset the count checked on rule at the end.
  bound->Release();
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(D3D_OK, device_->GetPixelShader(&ps));
  EXPECT_NE(nullptr, ps);
  ps->Release();

  // Registers: Tint c0, Smooth c1, mWVP c2..c5 (a column each).
  float registers[6 * 4];
  // Each register is four floats, so register n starts at index 4n: c1 at 4, c2 at 8, c4 at 16.
  // The matrix goes up by columns, so the translation (5, 6, 7) ends up in the fourth component:
  // c2 is (1, 0, 0, 5) and c4 is (0, 0, 1, 7).
  ASSERT_EQ(D3D_OK, device_->GetVertexShaderConstantF(0, registers, 6));
  EXPECT_EQ(0.5f, registers[4]);
  EXPECT_EQ((std::vector<float>{1, 0, 0, 5}), std::vector<float>(registers + 8, registers + 12));
  EXPECT_EQ((std::vector<float>{0, 0, 1, 7}), std::vector<float>(registers + 16, registers + 20));

  // Changes inside a pass wait for CommitChanges.
  ASSERT_EQ(D3D_OK, effect->SetFloat("Smooth", 0.25f));
  // Smooth is in c1 for the pixel stage as well. The device still holds 0.5 here, although the
  // effect already has 0.25.
  ASSERT_EQ(D3D_OK, device_->GetPixelShaderConstantF(1, registers, 1));
  EXPECT_EQ(0.5f, registers[0]);
  ASSERT_EQ(D3D_OK, effect->CommitChanges());
  ASSERT_EQ(D3D_OK, device_->GetPixelShaderConstantF(1, registers, 1));
  EXPECT_EQ(0.25f, registers[0]);
  // Passes do not nest: the open one needs its EndPass before another can begin.
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->BeginPass(1));
  ASSERT_EQ(D3D_OK, effect->EndPass());

  // The second pass has no shaders: the fixed-function stages.
  ASSERT_EQ(D3D_OK, effect->BeginPass(1));
  EXPECT_EQ(static_cast<DWORD>(D3DBLEND_ONE), RenderState(D3DRS_SRCBLEND));
  ASSERT_EQ(D3D_OK, device_->GetPixelShader(&ps));
  // Null here means that there is no reference to release, and that the pointer left from the
  // first pass was overwritten.
  EXPECT_EQ(nullptr, ps);
  ASSERT_EQ(D3D_OK, effect->EndPass());
  ASSERT_EQ(D3D_OK, effect->End());

  // End undoes both passes together: ZENABLE, the filter and the texture came from p0, SRCBLEND
  // from p1.
  EXPECT_EQ(TRUE, RenderState(D3DRS_ZENABLE));
  EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), RenderState(D3DRS_SRCBLEND));
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), filter);
  ASSERT_EQ(D3D_OK, device_->GetTexture(0, &bound));
  EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(before), bound);
  bound->Release();
  // An End without a matching Begin is an error.
  EXPECT_EQ(D3DERR_INVALIDCALL, effect->End());

  // Without saving, the passes' states stay.
  ASSERT_EQ(D3D_OK, effect->Begin(&passes, D3DXFX_DONOTSAVESTATE));
  ASSERT_EQ(D3D_OK, effect->BeginPass(0));
  ASSERT_EQ(D3D_OK, effect->EndPass());
  ASSERT_EQ(D3D_OK, effect->End());
  EXPECT_EQ(FALSE, RenderState(D3DRS_ZENABLE));

  // The effect holds its own reference to the texture.
  EXPECT_EQ(D3D_OK, effect->OnLostDevice());
  EXPECT_EQ(D3D_OK, effect->OnResetDevice());
  // The unsaved run left RuleTex's texture on stage 0, so the device's reference has to go first.
  // The test and the effect then hold one each, and releasing the test's leaves 1.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(1u, rule->Release());
  EXPECT_EQ(0u, effect->Release());
  before->Release();
}

TEST_F(D3DXEffectTest, MistakesComeBackInTheErrorBufferOrTheLog) {
  open(true);
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(nullptr,
            Make("technique t\n pass p\n  render_state D3DRS_NOPE 1\n", &errors, D3DXERR_INVALIDDATA));
  ASSERT_NE(nullptr, errors);
  EXPECT_STREQ("line 3: unknown render state \"D3DRS_NOPE\"",
               static_cast<const char*>(errors->GetBufferPointer()));
  errors->Release();
  log_capture_t log;
  // With no error buffer to fill, the message goes to the debug output instead, prefixed with the
  // function's name. The capture must therefore exist before this call.
  EXPECT_EQ(nullptr, Make("parameter quaternion q\n", nullptr, D3DXERR_INVALIDDATA));
  EXPECT_NE(std::string::npos, log.text().find("D3DXCreateEffect: line 1: unknown parameter type"));
  ID3DXEffect* effect = nullptr;
  // A null source or a null device gives D3DERR_INVALIDCALL, while mistakes in the text give
  // D3DXERR_INVALIDDATA.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            D3DXCreateEffect(device_, nullptr, 4, nullptr, nullptr, 0, nullptr, &effect, nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL,
            D3DXCreateEffect(nullptr, "x", 1, nullptr, nullptr, 0, nullptr, &effect, nullptr));
}

// The effect text itself parses here and the shader body is at fault, which gives E_FAIL instead
// of D3DXERR_INVALIDDATA.
TEST_F(D3DXEffectTest, ShadersThatDoNotCompileFail) {
  open(false);
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(nullptr, Make("pixel_shader broken\nvoid main() { oC0 = undefined_thing; }\nend_shader\n"
                          "technique t\n pass p\n  pixel_shader broken\n end_pass\nend_technique\n",
                          &errors, E_FAIL));
  ASSERT_NE(nullptr, errors);
  const std::string message = static_cast<const char*>(errors->GetBufferPointer());
  // Position 0 means that the message begins with the shader's name. The compiler's own wording is
  // left open, apart from having to mention the undefined identifier.
  EXPECT_EQ(0u, message.find("shader \"broken\": ")) << message;
  EXPECT_NE(std::string::npos, message.find("undefined_thing")) << message;
  errors->Release();
}

TEST_F(D3DXEffectTest, DrawsWithTheEffectsShaders) {
  open(false);
  screen_space_states();
  ID3DXEffect* effect = Make(kEffect);
  ASSERT_NE(nullptr, effect);
  ASSERT_EQ(D3D_OK, device_->BeginScene());
  ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));

  // A pixel shader over the fixed-function vertex stage: the tint fills the quad.
  const D3DXVECTOR4 green(0, 1, 0, 1);
  ASSERT_EQ(D3D_OK, effect->SetVector("Tint", &green));
  UINT passes = 0;
  ASSERT_EQ(D3D_OK, effect->SetTechnique("universal"));
  ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
  ASSERT_EQ(D3D_OK, effect->BeginPass(0));
  draw_quad(0, 0, 32, 64, 0xFFFFFFFF);
  ASSERT_EQ(D3D_OK, effect->EndPass());
  ASSERT_EQ(D3D_OK, effect->End());

  // Our own vertex shader with a row-vector matrix from pixels to clip space,
  // and a texture parameter on stage 0 (2 × 2 of four colours).
  IDirect3DTexture9* texture = make_texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  ASSERT_EQ(D3D_OK, effect->SetTexture("RuleTex", texture));
  D3DXMATRIX to_clip;
  // Maps x from 0..64 to -1..1 and y from 0..64 to 1..-1. The quad's left edge, x = 32, lands on
  // 0, so this draw covers the right half and leaves the tinted left half alone.
  D3DXMatrixOrthoOffCenterLH(&to_clip, 0, 64, 64, 0, 0, 1);
  ASSERT_EQ(D3D_OK, effect->SetMatrix("mWVP", &to_clip));
  // 0.5 * 2.0 is 1, so the texels come through at their own brightness.
  ASSERT_EQ(D3D_OK, effect->SetFloat("Smooth", 0.5f));
  struct vertex_t {
    float x, y, z, u, v;
  };
  const vertex_t quad[4] = {
      {32, 0, 0.5f, 0, 0}, {64, 0, 0.5f, 1, 0}, {32, 64, 0.5f, 0, 1}, {64, 64, 0.5f, 1, 1}};
  // The layout must match vertex_t: three position floats, then one coordinate pair. XYZ instead
  // of XYZRHW keeps the positions untransformed, so that the vertex shader processes them.
  ASSERT_EQ(D3D_OK, device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1));
  ASSERT_EQ(D3D_OK, effect->SetTechnique("textured"));
  ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
  ASSERT_EQ(D3D_OK, effect->BeginPass(0));
  ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(vertex_t)));
  ASSERT_EQ(D3D_OK, effect->EndPass());
  ASSERT_EQ(D3D_OK, effect->End());
  ASSERT_EQ(D3D_OK, device_->EndScene());

  const auto pixels = read_pixels();
  // The quad starts at x = 32 and is 32 wide and 64 high. Pixel (40, 16) has u and v of about
  // 0.25, the first texel, and x = 56 has u of about 0.75, the second column.
  EXPECT_TRUE(near_color(at(pixels, 16, 32), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 40, 16), 0xFFFF0000));  // top-left texel
  EXPECT_TRUE(near_color(at(pixels, 56, 16), 0xFF00FF00));  // top-right
  EXPECT_TRUE(near_color(at(pixels, 40, 48), 0xFF0000FF));  // bottom-left
  EXPECT_TRUE(near_color(at(pixels, 56, 48), 0xFFFFFFFF));
  texture->Release();
  EXPECT_EQ(0u, effect->Release());
}

TEST_F(D3DXEffectTest, TheRuleTransitionOfTheSampleContent) {
  open(false);
  screen_space_states();
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  const char* const path = OSTRAWEN_FIXTURES "/../../content/shader/transition.fx";
  ASSERT_EQ(D3D_OK, D3DXCreateEffectFromFileA(device_, path, nullptr, nullptr, D3DXFX_NOT_CLONEABLE,
                                              nullptr, &effect, &errors))
      << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  // The layer: plain white. The rule: four columns growing brighter.
  IDirect3DTexture9* layer = make_texture(1, 1, {0xFFFFFFFF});
  // The grey levels are about 0, 0.33, 0.67 and 1, one texel each. Point filtering keeps the steps
  // between them sharp.
  IDirect3DTexture9* rule = make_texture(4, 1, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF});
  device_->SetTexture(0, layer);
  device_->SetTexture(1, rule);
  device_->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The device's fixed-function vertex stage passes on the coordinates of
  // enabled texture stages only, so stage 1 is enabled as the layers enable it.
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Members follow the order the vertex format demands: position with rhw, diffuse colour, then
  // the two coordinate sets.
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u0, v0, u1, v1;
  };
  // Half way through (alpha 0x80): the brighter half of the rule shows the layer.
  const D3DCOLOR progress = 0x80FFFFFF;
  // Direct3D 9 puts pixel centres at whole coordinates, so pre-transformed corners at -0.5 and
  // 63.5 cover pixels 0 to 63 exactly.
  const vertex_t quad[4] = {{-0.5f, -0.5f, 0, 1, progress, 0, 0, 0, 0},
                            {63.5f, -0.5f, 0, 1, progress, 1, 0, 1, 0},
                            {-0.5f, 63.5f, 0, 1, progress, 0, 1, 0, 1},
                            {63.5f, 63.5f, 0, 1, progress, 1, 1, 1, 1}};
  ASSERT_EQ(D3D_OK, device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2));
  ASSERT_EQ(D3D_OK, device_->BeginScene());
  ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
  ASSERT_EQ(D3D_OK, effect->SetTechnique(effect->GetTechniqueByName("universal")));
  UINT passes = 0;
  ASSERT_EQ(D3D_OK, effect->Begin(&passes, 0));
  ASSERT_EQ(D3D_OK, effect->BeginPass(0));
  ASSERT_EQ(D3D_OK, effect->SetFloat("Smooth", 0.1f));
  // Smooth was set after BeginPass, so without this call the draw would still use the old value.
  ASSERT_EQ(D3D_OK, effect->CommitChanges());
  ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(vertex_t)));
  ASSERT_EQ(D3D_OK, effect->EndPass());
  ASSERT_EQ(D3D_OK, effect->End());
  ASSERT_EQ(D3D_OK, device_->EndScene());
  const auto pixels = read_pixels();
  // Each rule column is 16 pixels wide, and 8, 24, 40 and 56 are their middles. The inner levels,
  // 0.33 and 0.67, are further from the progress of 0.5 than the 0.1 given to Smooth, and the
  // expected pixels are fully black or fully white.
  EXPECT_TRUE(near_color(at(pixels, 8, 32), 0xFF000000));
  EXPECT_TRUE(near_color(at(pixels, 24, 32), 0xFF000000));
  EXPECT_TRUE(near_color(at(pixels, 40, 32), 0xFFFFFFFF));
  EXPECT_TRUE(near_color(at(pixels, 56, 32), 0xFFFFFFFF));
  // The device holds references to bound textures, so they are unbound before the test gives up
  // its own.
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  layer->Release();
  rule->Release();
  EXPECT_EQ(0u, effect->Release());
}

}  // namespace
