# Shadow map of the field: pass 0 writes the depth of the casters as the
# light sees them (through the perspective warp of the light projection) into
# the floating-point target; pass 1 draws the receivers once more and
# multiplies the scene by LightAmbient where a caster lies nearer the light.
parameter float4x4 mP
parameter float4x4 mLVP
parameter float4x4 mWVP
parameter float4x4 mWV
parameter float4x4 mTex0
parameter texture ShadowTex
parameter texture SceneTex
parameter float TexSize = 1024
parameter float Bias = 0.01
parameter float LightAmbient = 0.3

vertex_shader depth_vs
out vec4 v_tex0;
out vec4 v_tex1;
void main() {
  vec4 p = vec4(in_position.xyz, 1.0) * mWVP;
  gl_Position = p;
  v_tex0 = vec4(in_texcoord0.xy, 1.0, 0.0) * mTex0;
  v_tex1 = p;
}
end_shader

pixel_shader depth_ps
in vec4 v_tex0;
in vec4 v_tex1;
uniform sampler2D ps_s0;
void main() {
  // Cut-out texels cast no shadow.
  if (texture(ps_s0, v_tex0.xy).a < 0.375) discard;
  float depth = v_tex1.z / v_tex1.w;
  oC0 = vec4(depth, depth, depth, 1.0);
}
end_shader

vertex_shader receive_vs
out vec4 v_tex0;
out vec4 v_tex1;
void main() {
  vec4 p = vec4(in_position.xyz, 1.0);
  gl_Position = p * mWV * mP;
  v_tex0 = vec4(in_texcoord0.xy, 1.0, 0.0) * mTex0;
  v_tex1 = p * mLVP;
}
end_shader

pixel_shader receive_ps
in vec4 v_tex0;
in vec4 v_tex1;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
void main() {
  if (texture(ps_s0, v_tex0.xy).a < 0.375) discard;
  vec3 light = v_tex1.xyz / v_tex1.w;
  vec2 uv = vec2(light.x * 0.5 + 0.5, 0.5 - light.y * 0.5);
  float lit = 1.0;
  if (v_tex1.w > 0.0 && all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)))) {
    // Four neighbouring texels soften the edge.
    float texel = 1.0 / max(TexSize, 1.0);
    float shadowed = 0.0;
    for (int k = 0; k < 4; ++k) {
      vec2 o = vec2(float(k % 2), float(k / 2)) * texel;
      shadowed += (light.z - Bias > texture(ps_s1, uv + o).r) ? 0.25 : 0.0;
    }
    lit = mix(1.0, LightAmbient, shadowed);
  }
  oC0 = vec4(lit, lit, lit, 1.0);
}
end_shader

technique RenderShadowScene
  pass depth
    vertex_shader depth_vs
    pixel_shader depth_ps
    texture 0 SceneTex
  end_pass
  pass receive
    vertex_shader receive_vs
    pixel_shader receive_ps
    texture 0 SceneTex
    texture 1 ShadowTex
    sampler_state 1 D3DSAMP_MINFILTER D3DTEXF_POINT
    sampler_state 1 D3DSAMP_MAGFILTER D3DTEXF_POINT
    sampler_state 1 D3DSAMP_MIPFILTER D3DTEXF_NONE
    sampler_state 1 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 1 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique
