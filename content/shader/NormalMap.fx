# Field materials, one technique per kind: DefaultMap (the texture, lit per
# vertex), DefaultMap2 (the texture over itself through two transforms),
# NormalMap (a tangent-space normal map lit per pixel), ParallaxMap (the same
# with the texture coordinates moved by the height in the normal map's alpha),
# ReflectMap (normal map plus the reflection target or a cube map), WaterMap
# (waves over the reflection), UnderMap and WaterUnderMap (the under-water
# target seen through the waves, without and with the reflection). Lights come
# in object space as eight records in the Direct3D light layout: a point light
# has range 1, a lit directional light theta 1, an unlit one phi 1.
parameter float4x4 mWV
parameter float4x4 mP
parameter float4x4 mTex0
parameter float4x4 mTex1
parameter float4 vEyePos
parameter float4 AmbientColor
parameter float LightObj[208]
parameter float Material[17]
parameter float4 LightSpecular
parameter float Power
parameter float4 vFog
parameter float WaterWave = 0.06
parameter float UnderWave = 0.02
parameter float Aspect = 1
parameter bool ReflectEnable
parameter bool CubeEnable
parameter float HeightScale = 0.03
parameter texture DecaleTex
parameter texture NormalMap
parameter texture ReflectMap
parameter texture CubeMap
parameter texture UnderMap

vertex_shader surface_vs
out vec4 v_color0;
out vec4 v_tex0;
out vec4 v_tex1;
out vec4 v_tex2;
out vec4 v_tex3;
out vec4 v_tex4;
out vec4 v_tex5;
out vec4 v_tex6;
out float v_fog;
void main() {
  vec4 p = vec4(in_position.xyz, 1.0);
  vec4 view = p * mWV;
  vec4 clip = view * mP;
  gl_Position = clip;
  v_color0 = in_color0;
  v_tex0 = vec4(in_texcoord0.xy, 1.0, 0.0) * mTex0;
  v_tex1 = vec4(in_texcoord0.xy, 1.0, 0.0) * mTex1;
  v_tex2 = p;                   // object-space position
  v_tex3 = vec4(in_normal, 0.0);
  v_tex4 = vec4(in_tangent.xyz, 0.0);
  v_tex5 = vec4(in_binormal.xyz, 0.0);
  v_tex6 = clip;
  bool fogged = vFog.x != 0.0 || vFog.y != 0.0;
  v_fog = fogged ? clamp(vFog.x + vFog.y * length(view.xyz), 0.0, 1.0) : 1.0;
}
end_shader

pixel_shader default_ps
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() { oC0 = shade(texture(ps_s0, v_tex0.xy), normalize(v_tex3.xyz)); }
end_shader

pixel_shader default2_ps
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec4 a = texture(ps_s0, v_tex0.xy), b = texture(ps_s0, v_tex1.xy);
  vec4 c = shade(vec4(a.rgb * b.rgb, clamp(a.a * b.a * 2.0, 0.0, 1.0)), normalize(v_tex3.xyz));
  oC0 = c;
}
end_shader

pixel_shader normal_ps
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

pixel_shader parallax_ps
#define PARALLAX 1
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

pixel_shader reflect_ps
#define REFLECT 1
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

pixel_shader water_ps
#define WATER 1
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

pixel_shader under_ps
#define UNDER 1
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

pixel_shader water_under_ps
#define WATER 1
#define UNDER 1
in vec4 v_color0;
in vec4 v_tex0;
in vec4 v_tex1;
in vec4 v_tex2;
in vec4 v_tex3;
in vec4 v_tex4;
in vec4 v_tex5;
in vec4 v_tex6;
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform samplerCube ps_s3;
uniform sampler2D ps_s4;
float L(int i, int k) { return LightObj(i * 26 + k); }
// Diffuse and specular of the eight lights at object-space point p, normal n.
vec3 light_sum(vec3 p, vec3 n, out vec3 specular, out bool unlit) {
  vec3 sum = vec3(0.0);
  specular = vec3(0.0);
  unlit = false;
  vec3 eye = normalize(vEyePos.xyz - p);
  for (int i = 0; i < 8; ++i) {
    vec3 colour = vec3(L(i, 1), L(i, 2), L(i, 3));
    vec3 to_light;
    if (L(i, 25) == 1.0) { unlit = true; continue; }
    if (L(i, 19) == 1.0) {
      to_light = normalize(vec3(L(i, 13), L(i, 14), L(i, 15)) - p);
    } else if (L(i, 24) == 1.0) {
      to_light = -vec3(L(i, 16), L(i, 17), L(i, 18));
    } else {
      continue;
    }
    float d = max(dot(n, to_light), 0.0);
    sum += colour * d;
    if (Power > 0.0 && d > 0.0)
      specular += vec3(L(i, 5), L(i, 6), L(i, 7)) * pow(max(dot(n, normalize(to_light + eye)), 0.0), Power);
  }
  return sum;
}
vec4 shade(vec4 decal, vec3 n) {
  vec3 specular;
  bool unlit;
  vec3 diffuse = light_sum(v_tex2.xyz, n, specular, unlit);
  if (unlit) return decal * v_color0;
  vec3 m_diffuse = vec3(Material(0), Material(1), Material(2));
  vec3 m_ambient = vec3(Material(4), Material(5), Material(6));
  vec3 m_emissive = vec3(Material(12), Material(13), Material(14));
  vec3 c = AmbientColor.rgb * m_ambient + diffuse * m_diffuse + m_emissive;
  c = clamp(c, 0.0, 1.0) * v_color0.rgb * decal.rgb + specular * LightSpecular.rgb;
  return vec4(c, decal.a * v_color0.a * Material(3));
}
vec2 screen_uv(vec2 offset) {
  vec2 ndc = v_tex6.xy / v_tex6.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5) + offset * vec2(1.0, Aspect);
}
void main() {
  vec2 uv = v_tex0.xy;
#ifdef PARALLAX
  vec3 eye_t = vEyePos.xyz - v_tex2.xyz;
  vec3 view_t = normalize(vec3(dot(eye_t, v_tex4.xyz), dot(eye_t, v_tex5.xyz), dot(eye_t, v_tex3.xyz)));
  float height = texture(ps_s1, uv).a;
  uv += view_t.xy * ((height - 0.5) * HeightScale);
#endif
  vec3 t = texture(ps_s1, uv).xyz * 2.0 - 1.0;
  vec3 n = normalize(v_tex4.xyz * t.x + v_tex5.xyz * t.y + v_tex3.xyz * t.z);
  vec4 decal = texture(ps_s0, uv);
  vec4 c = shade(decal, n);
#ifdef REFLECT
  if (CubeEnable) {
    vec3 e = normalize(v_tex2.xyz - vEyePos.xyz);
    c.rgb = mix(c.rgb, texture(ps_s3, reflect(e, n)).rgb, 0.5);
  } else if (ReflectEnable) {
    c.rgb = mix(c.rgb, texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb, 0.5);
  }
#endif
#ifdef WATER
  vec3 e = normalize(vEyePos.xyz - v_tex2.xyz);
  float facing = clamp(dot(e, n), 0.0, 1.0);
  vec3 mirrored = ReflectEnable ? texture(ps_s2, screen_uv(t.xy * WaterWave)).rgb : c.rgb;
#ifdef UNDER
  vec3 below = texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
  c.rgb = mix(mirrored, below * c.rgb, facing);
#else
  c.rgb = mix(mirrored, c.rgb, facing);
#endif
#endif
#if defined(UNDER) && !defined(WATER)
  c.rgb *= texture(ps_s4, screen_uv(t.xy * UnderWave)).rgb;
#endif
  oC0 = c;
}
end_shader

technique DefaultMap
  pass p0
    vertex_shader surface_vs
    pixel_shader default_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique DefaultMap2
  pass p0
    vertex_shader surface_vs
    pixel_shader default2_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique NormalMap
  pass p0
    vertex_shader surface_vs
    pixel_shader normal_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique ParallaxMap
  pass p0
    vertex_shader surface_vs
    pixel_shader parallax_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique ReflectMap
  pass p0
    vertex_shader surface_vs
    pixel_shader reflect_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique WaterMap
  pass p0
    vertex_shader surface_vs
    pixel_shader water_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique UnderMap
  pass p0
    vertex_shader surface_vs
    pixel_shader under_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique

technique WaterUnderMap
  pass p0
    vertex_shader surface_vs
    pixel_shader water_under_ps
    texture 0 DecaleTex
    texture 1 NormalMap
    texture 2 ReflectMap
    texture 3 CubeMap
    texture 4 UnderMap
    sampler_state 2 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 2 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSU D3DTADDRESS_CLAMP
    sampler_state 4 D3DSAMP_ADDRESSV D3DTADDRESS_CLAMP
  end_pass
end_technique
