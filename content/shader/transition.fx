# Rule transitions of scene layers: the layer (stage 0, first texture
# coordinates) appears where the rule picture (stage 1, second coordinates) is
# brighter than what remains of the transition. The vertex colour's alpha is
# the progress, 0 to 1; Smooth is the width of the soft edge.
parameter float Smooth = 0.1

pixel_shader rule_ps
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
void main() {
  float edge = max(Smooth, 1.0 / 256.0);
  float rule = texture(ps_s1, v_tex1.xy).r;
  float shown = clamp((rule - 1.0 + v_color0.a * (1.0 + edge)) / edge, 0.0, 1.0);
  vec4 layer = texture(ps_s0, v_tex0.xy);
  oC0 = vec4(layer.rgb * v_color0.rgb, layer.a * shown);
}
end_shader

technique universal
  pass p0
    pixel_shader rule_ps
    render_state D3DRS_ALPHABLENDENABLE TRUE
    render_state D3DRS_SRCBLEND D3DBLEND_SRCALPHA
    render_state D3DRS_DESTBLEND D3DBLEND_INVSRCALPHA
    render_state D3DRS_ALPHATESTENABLE FALSE
  end_pass
end_technique
