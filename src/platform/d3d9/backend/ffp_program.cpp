/*
 * Turns Direct3D fixed-function state into GLSL 3.30 source and into the uniform values that
 * source reads. State is first reduced to a vertex key and a pixel key, and the source builders
 * look at nothing else, so equal keys give equal text. Numbers that do not shape the text, such as
 * matrices, light colours and fog distances, travel in a uniform block filled from the same state.
 * Keys and block must pack the enabled lights in the same order. Shaders supplied as GLSL bodies
 * are wrapped to share that block and the half-pixel shift.
 */
#include "platform/d3d9/backend/ffp_program.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "platform/d3d9/backend/device_state.h"
#include "platform/d3d9/vertex_layout.h"

namespace platform::d3d9 {
namespace {

// The text must match ffp_block_t member for member. With nothing but mat4 and vec4, std140 adds
// no padding, so tightly packed floats on the C++ side line up. Single values therefore take a
// whole vec4. The 56 vectors of u_light are 8 lights of 7 vectors.
constexpr const char* kBlock = R"(layout(std140) uniform ffp_block {
  mat4 u_world;
  mat4 u_world_view;
  mat4 u_projection;
  mat4 u_normal;
  mat4 u_texture[8];
  vec4 u_viewport;
  vec4 u_depth;
  vec4 u_fog_color;
  vec4 u_material_diffuse;
  vec4 u_material_ambient;
  vec4 u_material_specular;
  vec4 u_material_emissive;
  vec4 u_global_ambient;
  vec4 u_material_power;
  vec4 u_tfactor;
  vec4 u_stage_constant[8];
  vec4 u_alpha_ref;
  vec4 u_pixel_offset;
  vec4 u_clip_plane[6];
  vec4 u_light[56];
};
)";

// Light fields within u_light: 7 vec4 per light.
constexpr int kLightStride = 7;

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One call can add at most 511 characters and longer text is cut without notice, so big pieces of
// shader text are added with += or split over several calls.
void append(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// Table fog wins over vertex fog: with a table mode set, the factor is worked out per pixel and
// vertex_fog stays false. Otherwise the pixel half just receives a finished factor, and vertex_fog
// tells the caller that the vertex half has to produce it.
uint8_t fog_kind(const device_state_t& s, bool* vertex_fog) {
  *vertex_fog = false;
  if (!s.render[D3DRS_FOGENABLE]) return kFogNone;
  switch (s.render[D3DRS_FOGTABLEMODE]) {
    case D3DFOG_LINEAR:
      return kFogLinear;
    case D3DFOG_EXP:
      return kFogExp;
    case D3DFOG_EXP2:
      return kFogExp2;
    default:
      *vertex_fog = true;
      return kFogFactor;
  }
}

// The mask drops the complement and alpha-replicate bits, so a modified texture argument counts as
// well.
bool uses_texture_arg(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// These operations need the stage's texture even when no argument names it. BLENDTEXTUREALPHA, for
// one, takes its blend weight from the texture's alpha.
bool op_uses_texture(DWORD op) {
  return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM || op == D3DTOP_PREMODULATE;
}

}  // namespace

// Reduces the stage, alpha test, specular and fog state to what changes the pixel shader's text.
// In texture_kind, 0 means no texture, 1 a 2-D texture and 2 a cube map.
void build_ffp_ps_key(const device_state_t& s, const uint8_t texture_kind[8], ffp_ps_key_t* ps) {
  // Zero is a meaningful value here: a zero color_op marks the end of the stages for the code that
  // reads the key.
  std::memset(ps, 0, sizeof *ps);
  for (int i = 0; i < 8; ++i) {
    const auto& ts = s.stage[i];
    ffp_stage_key_t& k = ps->stage[i];
    const DWORD color_op = ts[D3DTSS_COLOROP];
    // The first disabled or unknown colour operation ends the cascade, as in Direct3D; settings
    // left in later stages do not reach the key.
    if (color_op == D3DTOP_DISABLE || color_op > D3DTOP_LERP || color_op == 0) break;
    k.color_op = static_cast<uint8_t>(color_op);
    k.color_arg[0] = static_cast<uint8_t>(ts[D3DTSS_COLORARG0]);
    k.color_arg[1] = static_cast<uint8_t>(ts[D3DTSS_COLORARG1]);
    k.color_arg[2] = static_cast<uint8_t>(ts[D3DTSS_COLORARG2]);
    const DWORD alpha_op = ts[D3DTSS_ALPHAOP];
    // An unknown alpha operation counts as disabled, which keeps the incoming alpha but does not
    // end the cascade.
    k.alpha_op = static_cast<uint8_t>(alpha_op <= D3DTOP_LERP ? alpha_op : D3DTOP_DISABLE);
    k.alpha_arg[0] = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG0]);
    k.alpha_arg[1] = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG1]);
    k.alpha_arg[2] = static_cast<uint8_t>(ts[D3DTSS_ALPHAARG2]);
    k.result_temp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    bool samples = op_uses_texture(color_op) || op_uses_texture(alpha_op);
    for (int a = 0; a < 3; ++a)
      samples = samples || uses_texture_arg(k.color_arg[a]) || uses_texture_arg(k.alpha_arg[a]);
    k.texture = samples ? texture_kind[i] : 0;
    // A stage that reads a texture that is not there passes the current
    // colour on: untextured quads keep their vertex colour and alpha under
    // the default modulate / select-texture stage.
    if (samples && !texture_kind[i]) {
      auto reads_texture = [](DWORD op, const uint8_t args[3]) {
        return op_uses_texture(op) || uses_texture_arg(args[0]) || uses_texture_arg(args[1]) ||
               uses_texture_arg(args[2]);
      };
      if (reads_texture(k.color_op, k.color_arg)) {
        k.color_op = D3DTOP_SELECTARG1;
        k.color_arg[1] = D3DTA_CURRENT;
      }
      if (k.alpha_op != D3DTOP_DISABLE && reads_texture(k.alpha_op, k.alpha_arg)) {
        k.alpha_op = D3DTOP_SELECTARG1;
        k.alpha_arg[1] = D3DTA_CURRENT;
      }
    }
    // Used to set the white flags only for constants that an argument names, so that changing an
    // unused constant does not lead to a different key.
    auto reads_arg = [&](DWORD source) {
      for (int a = 0; a < 3; ++a)
        if ((k.color_arg[a] & D3DTA_SELECTMASK) == source || (k.alpha_arg[a] & D3DTA_SELECTMASK) == source)
          return true;
      return false;
    };
    // Plain white is common enough to be written into the shader as a literal. stage_arg then
    // emits vec4(1.0) in place of the uniform, and other values stay in the block.
    if (ts[D3DTSS_CONSTANT] == 0xFFFFFFFFu && reads_arg(D3DTA_CONSTANT)) k.white |= kWhiteConstant;
    if (s.render[D3DRS_TEXTUREFACTOR] == 0xFFFFFFFFu && reads_arg(D3DTA_TFACTOR)) k.white |= kWhiteFactor;
    const DWORD ttf = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    if ((ttf & D3DTTFF_PROJECTED) && k.texture == 1) {
      // The count names the component to divide by. Flags 0x103 give count 3, so xy is divided by
      // z; a count outside 2 to 4 divides by w.
      DWORD count = ttf & 0xFF;
      k.projected = static_cast<uint8_t>(count >= 2 && count <= 4 ? count : 4);
    }
  }
  if (s.render[D3DRS_ALPHATESTENABLE]) {
    DWORD func = s.render[D3DRS_ALPHAFUNC];
    ps->alpha_func =
        static_cast<uint8_t>(func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func : D3DCMP_ALWAYS);
    // A test that passes everything is the same as no test, so both share the value 0 and one
    // shader.
    if (ps->alpha_func == D3DCMP_ALWAYS) ps->alpha_func = 0;
  }
  ps->specular = s.render[D3DRS_SPECULARENABLE] ? 1 : 0;
  bool vertex_fog;
  // The flag is not needed here: the pixel half blends by the factor it receives, however the
  // vertex half came by it.
  ps->fog = fog_kind(s, &vertex_fog);
}

namespace {

// The arguments an operation reads, a bit for each of ARG0, ARG1, ARG2.
unsigned op_args(DWORD op) {
  switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_PREMODULATE:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
      return 2;
    case D3DTOP_SELECTARG2:
      return 4;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
      return 7;
    default:
      return 6;
  }
}

// Whether the pixel half reads the diffuse colour: as an argument, through
// the blend by its alpha, or as the current colour before a stage replaced it.
bool reads_diffuse(const ffp_ps_key_t& k) {
  // The cascade starts with the diffuse colour as its current colour, so reading the current
  // colour counts as reading diffuse until a stage overwrites it.
  bool current_is_diffuse = true;
  for (const ffp_stage_key_t& s : k.stage) {
    if (!s.color_op) break;
    const bool alpha = s.alpha_op && s.alpha_op != D3DTOP_DISABLE;
    if (s.color_op == D3DTOP_BLENDDIFFUSEALPHA || (alpha && s.alpha_op == D3DTOP_BLENDDIFFUSEALPHA))
      return true;
    // A stage without an alpha operation copies the current alpha, which is a read even if no
    // argument says so.
    bool current = s.color_op == D3DTOP_BLENDCURRENTALPHA || !alpha || s.alpha_op == D3DTOP_BLENDCURRENTALPHA;
    auto scan = [&](DWORD op, const uint8_t args[3]) {
      bool diffuse = false;
      for (int a = 0; a < 3; ++a) {
        if (!(op_args(op) & (1u << a))) continue;
        diffuse = diffuse || (args[a] & D3DTA_SELECTMASK) == D3DTA_DIFFUSE;
        current = current || (args[a] & D3DTA_SELECTMASK) == D3DTA_CURRENT;
      }
      return diffuse;
    };
    if (scan(s.color_op, s.color_arg) || (alpha && scan(s.alpha_op, s.alpha_arg))) return true;
    if (current && current_is_diffuse) return true;
    // A stage that writes to the temporary register leaves the current colour as it was, so it is
    // still the diffuse colour for the next stage.
    if (!s.result_temp) current_is_diffuse = false;
  }
  // If no stage replaced the current colour, it is the final output. With a single stage that
  // selects the texture for both colour and alpha, the result is false.
  return current_is_diffuse;
}

}  // namespace

// Replaces an unlit diffuse colour by constant white in both keys and returns whether it did. The
// two flags must change together: one half stops writing v_color0 and the other stops reading it,
// and a mismatch would break the link. Lit vertices are left out because their colour comes from
// the lights.
bool build_in_white_diffuse(ffp_vs_key_t* vs, ffp_ps_key_t* ps) {
  if (vs->lighting || vs->white_diffuse || !reads_diffuse(*ps)) return false;
  vs->white_diffuse = 1;
  ps->white_diffuse = 1;
  return true;
}

// The pixel key comes first because the vertex half needs to know how many stages it has. Options
// that have no effect are left at zero, such as the normalize flag without lighting, so that such
// states share a key.
void build_ffp_keys(const device_state_t& s, const vertex_layout_t& layout, const uint8_t texture_kind[8],
                    ffp_vs_key_t* vs, ffp_ps_key_t* ps) {
  bool vertex_fog = false;
  build_ffp_ps_key(s, texture_kind, ps);
  std::memset(vs, 0, sizeof *vs);
  vs->pretransformed = layout.pretransformed;
  vs->has_normal = layout.has_normal;
  vs->has_color0 = layout.has_color0;
  vs->has_color1 = layout.has_color1;
  vs->fog = fog_kind(s, &vertex_fog);
  if (!layout.pretransformed) {
    vs->lighting = s.render[D3DRS_LIGHTING] ? 1 : 0;
    vs->clip_planes = static_cast<uint8_t>(s.render[D3DRS_CLIPPLANEENABLE] & 0x3F);
    if (vertex_fog) {
      // The mode is packed above the plain factor value in steps of 16. D3DFOG_LINEAR is 3, so it
      // is stored as kFogFactor + 48, and ffp_vertex_source gets the 3 back by subtracting and
      // dividing.
      DWORD mode = s.render[D3DRS_FOGVERTEXMODE];
      // Vertex fog without a mode takes the factor from the specular alpha.
      vs->fog = static_cast<uint8_t>(mode == D3DFOG_NONE ? DWORD{kFogFactor} : kFogFactor + mode * 16);
      vs->range_fog = s.render[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    }
  }
  if (vs->lighting) {
    vs->normalize = s.render[D3DRS_NORMALIZENORMALS] ? 1 : 0;
    vs->local_viewer = s.render[D3DRS_LOCALVIEWER] ? 1 : 0;
    vs->color_vertex = s.render[D3DRS_COLORVERTEX] ? 1 : 0;
    // With vertex colours off, the sources stay 0, which is D3DMCS_MATERIAL, so the material
    // supplies all four.
    if (vs->color_vertex) {
      vs->diffuse_source = static_cast<uint8_t>(s.render[D3DRS_DIFFUSEMATERIALSOURCE] & 3);
      vs->ambient_source = static_cast<uint8_t>(s.render[D3DRS_AMBIENTMATERIALSOURCE] & 3);
      vs->specular_source = static_cast<uint8_t>(s.render[D3DRS_SPECULARMATERIALSOURCE] & 3);
      vs->emissive_source = static_cast<uint8_t>(s.render[D3DRS_EMISSIVEMATERIALSOURCE] & 3);
    }
    // The first eight enabled lights take slots in list order, exactly as in fill_ffp_block. With
    // lights 0 and 3 enabled, they take slots 0 and 1. An enabled light of unknown type still uses
    // up its slot, with type 0, so that later ones keep matching the block.
    int active = 0;
    for (size_t i = 0; i < s.lights.size() && active < 8; ++i) {
      if (!s.lights[i].enabled) continue;
      DWORD type = s.lights[i].light.Type;
      vs->light_type[active++] =
          static_cast<uint8_t>(type >= D3DLIGHT_POINT && type <= D3DLIGHT_DIRECTIONAL ? type : 0);
    }
  }
  for (int i = 0; i < 8; ++i) vs->texcoord_size[i] = layout.texcoord_size[i];
  int stages = 0;
  for (int i = 0; i < 8; ++i) {
    if (ps->stage[i].color_op == 0) break;
    stages = i + 1;
    // The low bits choose the coordinate set and the upper half the way of generating one. The
    // value 0x20001 gives source 1 and generator 2, the camera-space position.
    const DWORD tci = s.stage[i][D3DTSS_TEXCOORDINDEX];
    vs->tc_source[i] = static_cast<uint8_t>(tci & 7);
    vs->tc_generate[i] = static_cast<uint8_t>((tci >> 16) & 7);
    // The mask leaves out the projected flag, which the pixel half deals with. What remains is the
    // component count, and the vertex source tests it only for being nonzero.
    vs->tc_transform[i] = static_cast<uint8_t>(s.stage[i][D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
  }
  vs->stage_count = static_cast<uint8_t>(stages);
  // Vertices without a diffuse colour are white.
  if (!layout.has_color0) build_in_white_diffuse(vs, ps);
}

// Inputs are declared only if the layout has them, and outputs must match the inputs that
// ffp_pixel_source declares from its own key. Each feature adds lines to main in a fixed order:
// position, normal, lighting, fog, texture coordinates. Later parts use the locals view_pos and n
// of the earlier ones, so both position branches define them.
std::string ffp_vertex_source(const ffp_vs_key_t& k) {
  std::string out = "#version 330 core\n";
  out += kBlock;
  out += "in vec4 in_position;\n";
  if (k.has_normal) out += "in vec3 in_normal;\n";
  if (k.has_color0 && !k.white_diffuse) out += "in vec4 in_color0;\n";
  if (k.has_color1) out += "in vec4 in_color1;\n";
  for (int i = 0; i < 8; ++i)
    if (k.texcoord_size[i]) append(out, "in vec4 in_texcoord%d;\n", i);
  if (!k.white_diffuse) out += "out vec4 v_color0;\n";
  out += "out vec4 v_color1;\nout float v_fog;\n";
  for (int i = 0; i < k.stage_count; ++i) append(out, "out vec4 v_tex%d;\n", i);
  out += "void main() {\n";
  // Missing vertex colours get the Direct3D defaults: opaque white for diffuse and zero for
  // specular.
  out += k.has_color0 && !k.white_diffuse ? "  vec4 color0 = in_color0;\n" : "  vec4 color0 = vec4(1.0);\n";
  out += k.has_color1 ? "  vec4 color1 = in_color1;\n" : "  vec4 color1 = vec4(0.0);\n";
  // Generated coordinates may need the normal even in unlit draws. When nothing needs it, the
  // transform is left out.
  const bool need_normal = k.lighting || [&] {
    for (int i = 0; i < k.stage_count; ++i)
      if (k.tc_generate[i]) return true;
    return false;
  }();
  // The w of such a vertex is the reciprocal of the real w. Multiplying the position by the real w
  // cancels the later divide and keeps interpolation perspective-correct. In a 640x480 viewport at
  // the origin, the point (320, 240) gives 0 on both axes before the pixel offset. A w of 0 is
  // taken as 1.
  if (k.pretransformed) {
    // Screen-space vertices: pixel centres at whole coordinates, as
    // Direct3D places them.
    out +=
        "  float w = in_position.w != 0.0 ? 1.0 / in_position.w : 1.0;\n"
        "  vec2 ndc = vec2((in_position.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0,\n"
        "                  1.0 - (in_position.y - u_viewport.y) * 2.0 / u_viewport.w) + u_pixel_offset.xy;\n"
        "  float range = u_depth.y - u_depth.x;\n"
        "  float z = range != 0.0 ? (in_position.z - u_depth.x) / range : in_position.z;\n"
        "  gl_Position = vec4(ndc * w, z * w, w);\n"
        "  vec3 n = vec3(0.0);\n"
        "  vec4 view_pos = vec4(0.0, 0.0, w, 1.0);\n";
  } else {
    // The pixel offset is in normalized units, so it is multiplied by w here to survive the
    // perspective divide unchanged.
    out +=
        "  vec4 pos = vec4(in_position.xyz, 1.0);\n"
        "  vec4 view_pos = u_world_view * pos;\n"
        "  gl_Position = u_projection * view_pos;\n"
        "  gl_Position.xy += u_pixel_offset.xy * gl_Position.w;\n";
    // Fixed-function clip planes are given in world space, hence the extra position by the world
    // matrix alone. Distances are written just for the enabled planes.
    if (k.clip_planes) {
      out += "  vec4 world_pos = u_world * pos;\n";
      for (int i = 0; i < 6; ++i)
        if (k.clip_planes & (1 << i))
          append(out, "  gl_ClipDistance[%d] = dot(u_clip_plane[%d], world_pos);\n", i, i);
    }
    if (k.has_normal && need_normal) {
      out += "  vec3 n = mat3(u_normal) * in_normal;\n";
      if (k.normalize) out += "  n = normalize(n);\n";
    } else {
      // Without a normal the dot products are zero, so lights add their ambient part and nothing
      // else.
      out += "  vec3 n = vec3(0.0);\n";
    }
  }
  if (k.lighting) {
    // Picks the vertex colour a material source names. If the vertices do not carry that colour,
    // the material's own value is used.
    auto source = [&](uint8_t src, const char* material) -> std::string {
      if (src == D3DMCS_COLOR1 && k.has_color0) return "color0";
      if (src == D3DMCS_COLOR2 && k.has_color1) return "color1";
      return material;
    };
    append(out, "  vec4 m_diffuse = %s;\n", source(k.diffuse_source, "u_material_diffuse").c_str());
    append(out, "  vec4 m_ambient = %s;\n", source(k.ambient_source, "u_material_ambient").c_str());
    append(out, "  vec4 m_specular = %s;\n", source(k.specular_source, "u_material_specular").c_str());
    append(out, "  vec4 m_emissive = %s;\n", source(k.emissive_source, "u_material_emissive").c_str());
    // Lighting is done in view space, where the camera sits at the origin and looks along +z. A
    // viewer at infinity therefore lies in the direction (0, 0, -1).
    out +=
        "  vec3 l_ambient = u_global_ambient.rgb;\n  vec3 l_diffuse = vec3(0.0);\n  vec3 l_specular = "
        "vec3(0.0);\n";
    out += k.local_viewer ? "  vec3 to_eye = -normalize(view_pos.xyz);\n"
                          : "  vec3 to_eye = vec3(0.0, 0.0, -1.0);\n";
    for (int i = 0; i < 8; ++i) {
      const int t = k.light_type[i];
      if (!t) continue;
      // Slot i starts at vector 7 * i, in the order diffuse, specular, ambient, position,
      // direction, attenuation, spot. For slot 2, b is 14 and the position is u_light[17].
      const int b = i * kLightStride;
      out += "  {\n";
      if (t == D3DLIGHT_DIRECTIONAL) {
        // fill_ffp_block has already turned the direction around, so it can serve as the vector to
        // the light.
        append(out, "    vec3 l = u_light[%d].xyz;\n    float att = 1.0;\n", b + 4);
      } else {
        // The attenuation vector holds the range in x and the three factors after it. Factors 1,
        // 0.1 and 0 at distance 10 give 1 / 2 = 0.5. Beyond the range the light is off, and a
        // denominator that is not positive counts as 1. A vertex exactly at the light gets a fixed
        // direction instead of a division by zero.
        append(out,
               "    vec3 d = u_light[%d].xyz - view_pos.xyz;\n"
               "    float dist = length(d);\n"
               "    vec3 l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
               "    vec4 a = u_light[%d];\n"
               "    float den = a.y + a.z * dist + a.w * dist * dist;\n"
               "    float att = dist > a.x ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n",
               b + 3, b + 5);
        if (t == D3DLIGHT_SPOT) {
          // rho is the cosine of the angle off the spot's axis, and sp.x and sp.y are the cosines
          // of half the inner and outer cone. For cones of 60 and 120 degrees these are 0.866 and
          // 0.5, so a rho of 0.683 is halfway and gives 0.5 to the power of the falloff. The small
          // minimum covers cones of equal size.
          append(out,
                 "    vec4 sp = u_light[%d];\n"
                 "    float rho = dot(-l, u_light[%d].xyz);\n"
                 "    float spot = rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 :\n"
                 "        pow(clamp((rho - sp.y) / max(sp.x - sp.y, 1e-6), 0.0, 1.0), sp.z));\n"
                 "    att *= spot;\n",
                 b + 6, b + 4);
        }
      }
      // Ambient light reaches faces turned away, but diffuse and specular need the light in front.
      // The test for a positive power also avoids pow(0, 0), which GLSL leaves undefined.
      append(out,
             "    float ndotl = max(dot(n, l), 0.0);\n"
             "    l_ambient += u_light[%d].rgb * att;\n"
             "    l_diffuse += u_light[%d].rgb * ndotl * att;\n"
             "    if (ndotl > 0.0 && u_material_power.x > 0.0) {\n"
             "      vec3 h = normalize(l + to_eye);\n"
             "      l_specular += u_light[%d].rgb * pow(max(dot(n, h), 0.0), u_material_power.x) * att;\n"
             "    }\n"
             "  }\n",
             b + 2, b + 0, b + 1);
    }
    // Alpha comes from the material source alone; lights change just the colour. The specular sum
    // stays in its own output so that it can be added after texturing.
    out +=
        "  v_color0 = clamp(vec4(m_emissive.rgb + m_ambient.rgb * l_ambient + m_diffuse.rgb * l_diffuse,"
        " m_diffuse.a), 0.0, 1.0);\n"
        "  v_color1 = clamp(vec4(m_specular.rgb * l_specular, m_specular.a), 0.0, 1.0);\n";
  } else {
    if (!k.white_diffuse) out += "  v_color0 = color0;\n";
    out += "  v_color1 = color1;\n";
  }
  // Fog: a factor computed here, or the eye depth for per-pixel fog.
  if (k.fog == kFogFactor) {
    out += "  v_fog = color1.a;\n";
  } else if (k.fog > kFogFactor + 8) {
    // Undoes the packing of build_ffp_keys: the remainder after subtracting kFogFactor is the mode
    // times 16.
    const int mode = (k.fog - kFogFactor) / 16;
    // Range fog uses the true distance from the eye, so it does not change when the camera turns;
    // plain fog uses the depth along the view axis.
    out += k.range_fog ? "  float fd = length(view_pos.xyz);\n" : "  float fd = view_pos.z;\n";
    // 1 means no fog and 0 full fog. With start 10 and end 110, a vertex at 60 gets (110 - 60) /
    // 100 = 0.5.
    if (mode == D3DFOG_LINEAR)
      out += "  v_fog = clamp((u_depth.w - fd) / (u_depth.w - u_depth.z), 0.0, 1.0);\n";
    else if (mode == D3DFOG_EXP)
      out += "  v_fog = clamp(exp(-u_fog_color.a * fd), 0.0, 1.0);\n";
    else
      out += "  v_fog = clamp(exp(-(u_fog_color.a * fd) * (u_fog_color.a * fd)), 0.0, 1.0);\n";
  } else if (k.fog != kFogNone) {
    // For screen-space vertices, w stands in for the eye depth, as no view position exists for
    // them.
    out += k.pretransformed ? "  v_fog = w;\n" : "  v_fog = view_pos.z;\n";
  } else {
    out += "  v_fog = 1.0;\n";
  }
  for (int i = 0; i < k.stage_count; ++i) {
    const int src = k.tc_source[i];
    switch (k.tc_generate[i]) {
      case D3DTSS_TCI_CAMERASPACENORMAL >> 16:
        append(out, "  vec4 tc%d = vec4(n, 1.0);\n", i);
        break;
      case D3DTSS_TCI_CAMERASPACEPOSITION >> 16:
        append(out, "  vec4 tc%d = vec4(view_pos.xyz, 1.0);\n", i);
        break;
      case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16:
        append(out, "  vec4 tc%d = vec4(reflect(normalize(view_pos.xyz), n), 1.0);\n", i);
        break;
      case D3DTSS_TCI_SPHEREMAP >> 16:
        // The standard sphere-map formula on the reflected view vector. A reflection straight back
        // at the viewer, (0, 0, -1), gives m = 4 and so the centre (0.5, 0.5). The limit of 1e-6
        // avoids a division by zero for the opposite direction, (0, 0, 1), where m is 0.
        append(out,
               "  vec3 r%d = reflect(normalize(view_pos.xyz), n);\n"
               "  float m%d = 2.0 * sqrt(r%d.x * r%d.x + r%d.y * r%d.y + (r%d.z - 1.0) * (r%d.z - 1.0));\n"
               "  vec4 tc%d = vec4(r%d.x / max(m%d, 1e-6) + 0.5, -r%d.y / max(m%d, 1e-6) + 0.5, 0.0, 1.0);\n",
               i, i, i, i, i, i, i, i, i, i, i, i, i);
        break;
      default: {
        // Missing components read as (.., 1, 0): the first one after the set's
        // own is 1, so a 2-D transform's third row translates.
        const int size = k.texcoord_size[src];
        if (size == 0)
          append(out, "  vec4 tc%d = vec4(0.0, 0.0, 1.0, 0.0);\n", i);
        else if (size == 1)
          append(out, "  vec4 tc%d = vec4(in_texcoord%d.x, 1.0, 0.0, 0.0);\n", i, src);
        else if (size == 2)
          append(out, "  vec4 tc%d = vec4(in_texcoord%d.xy, 1.0, 0.0);\n", i, src);
        else if (size == 3)
          append(out, "  vec4 tc%d = vec4(in_texcoord%d.xyz, 1.0);\n", i, src);
        else
          append(out, "  vec4 tc%d = in_texcoord%d;\n", i, src);
        break;
      }
    }
    // The transform also applies to generated coordinates, which is how reflection vectors are
    // turned to fit a cube map.
    if (k.tc_transform[i]) append(out, "  tc%d = u_texture[%d] * tc%d;\n", i, i, i);
    append(out, "  v_tex%d = tc%d;\n", i, i);
  }
  out += "}\n";
  return out;
}

namespace {

// Returns a GLSL vec4 expression for one argument. The modifiers nest, replicate first and
// complement outside: the texture of stage 1 with both becomes (vec4(1.0) - vec4(tex1.a)).
// Replicating is skipped for alpha operations, which take the .a channel anyway.
std::string stage_arg(DWORD arg, int stage, bool alpha, uint8_t white) {
  std::string base;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      base = "v_color0";
      break;
    case D3DTA_CURRENT:
      base = "cur";
      break;
    case D3DTA_TEXTURE:
      base = "tex" + std::to_string(stage);
      break;
    case D3DTA_TFACTOR:
      base = (white & kWhiteFactor) ? "vec4(1.0)" : "u_tfactor";
      break;
    case D3DTA_SPECULAR:
      base = "v_color1";
      break;
    case D3DTA_TEMP:
      base = "tmp";
      break;
    case D3DTA_CONSTANT:
      base = (white & kWhiteConstant) ? "vec4(1.0)" : "u_stage_constant[" + std::to_string(stage) + "]";
      break;
    default:
      base = "vec4(1.0)";
      break;
  }
  if ((arg & D3DTA_ALPHAREPLICATE) && !alpha) base = "vec4(" + base + ".a)";
  if (arg & D3DTA_COMPLEMENT) base = "(vec4(1.0) - " + base + ")";
  return base;
}

// The operation on arguments a0, a1, a2 (vec4 names), on the channel ".rgb"
// or ".a".
std::string stage_op(DWORD op, const std::string& ch, int stage) {
  // The arguments are locals of the stage's block in ffp_pixel_source. Results are not clamped and
  // carry no outer brackets, because the caller puts them inside a clamp call.
  const std::string a0 = "a0" + ch, a1 = "a1" + ch, a2 = "a2" + ch;
  const std::string tex = "tex" + std::to_string(stage);
  switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_PREMODULATE:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
      return a1;
    case D3DTOP_SELECTARG2:
      return a2;
    case D3DTOP_MODULATE:
      return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
      return a1 + " * " + a2 + " * 2.0";
    case D3DTOP_MODULATE4X:
      return a1 + " * " + a2 + " * 4.0";
    case D3DTOP_ADD:
      return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
      return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
      return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
      return a1 + " - " + a2;
    // Adds without going past 1: 0.5 and 0.5 give 1 - 0.25 = 0.75.
    case D3DTOP_ADDSMOOTH:
      return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // GLSL's mix returns its first operand at weight 0, so ARG2 goes first and ARG1 shows fully at
    // alpha 1. The other blends follow the same order.
    case D3DTOP_BLENDDIFFUSEALPHA:
      return "mix(" + a2 + ", " + a1 + ", v_color0.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
      return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
      return "mix(" + a2 + ", " + a1 + ", u_tfactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
      return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
      return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return a1 + " + a1.a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return a1 + " * " + a2 + " + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return "(1.0 - a1.a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(1.0 - " + a1 + ") * " + a2 + " + a1.a";
    case D3DTOP_DOTPRODUCT3:
      // Colours hold signed vectors as 0.5 plus half the value, so removing the bias leaves halves
      // and their product needs the factor 4. Two arguments of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
      return (ch == ".a" ? "" : "vec3") + std::string("(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))");
    case D3DTOP_MULTIPLYADD:
      return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
      return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
      return a1;
  }
}

// The names a and r are the locals that alpha_test_code declares around the expression.
const char* compare_glsl(uint8_t func) {
  switch (func) {
    case D3DCMP_NEVER:
      return "false";
    case D3DCMP_LESS:
      return "a < r";
    case D3DCMP_EQUAL:
      return "a == r";
    case D3DCMP_LESSEQUAL:
      return "a <= r";
    case D3DCMP_GREATER:
      return "a > r";
    case D3DCMP_NOTEQUAL:
      return "a != r";
    case D3DCMP_GREATEREQUAL:
      return "a >= r";
    default:
      return "true";
  }
}

// Alpha test as Direct3D does it: 8-bit alpha against the 8-bit reference.
std::string alpha_test_code(uint8_t func, const char* color) {
  if (!func) return "";
  std::string out;
  // Rounding to whole steps makes the equality tests dependable. An alpha of 0.5 becomes
  // floor(127.5 + 0.5) = 128, which passes GREATEREQUAL against a reference of 128 and fails
  // GREATER.
  append(out,
         "  {\n    float a = floor(clamp(%s.a, 0.0, 1.0) * 255.0 + 0.5);\n    float r = u_alpha_ref.x;\n"
         "    if (!(%s)) discard;\n  }\n",
         color, compare_glsl(func));
  return out;
}

}  // namespace

// The shader runs the stages in order on the current colour, then adds specular, applies fog and
// does the alpha test. Its inputs have to match the vertex half built from the key of the same
// draw.
std::string ffp_pixel_source(const ffp_ps_key_t& k) {
  std::string out = "#version 330 core\n";
  out += kBlock;
  // Declaring the constant under the input's name lets the rest of the text use v_color0 without
  // knowing the difference.
  out += k.white_diffuse ? "const vec4 v_color0 = vec4(1.0);\n" : "in vec4 v_color0;\n";
  out += "in vec4 v_color1;\nin float v_fog;\nout vec4 oC0;\n";
  int stages = 0;
  while (stages < 8 && k.stage[stages].color_op) ++stages;
  for (int i = 0; i < stages; ++i) {
    // Declared for untextured stages too, because the vertex half writes a coordinate for each
    // stage it counts.
    append(out, "in vec4 v_tex%d;\n", i);
    if (k.stage[i].texture == 1) append(out, "uniform sampler2D ps_s%d;\n", i);
    if (k.stage[i].texture == 2) append(out, "uniform samplerCube ps_s%d;\n", i);
  }
  out += "void main() {\n  vec4 cur = v_color0;\n  vec4 tmp = vec4(0.0);\n";
  for (int i = 0; i < stages; ++i) {
    const ffp_stage_key_t& s = k.stage[i];
    if (s.texture == 1) {
      if (s.projected == 2)
        append(out, "  vec4 tex%d = texture(ps_s%d, v_tex%d.xy / v_tex%d.y);\n", i, i, i, i);
      else if (s.projected == 3)
        append(out, "  vec4 tex%d = texture(ps_s%d, v_tex%d.xy / v_tex%d.z);\n", i, i, i, i);
      else if (s.projected == 4)
        append(out, "  vec4 tex%d = texture(ps_s%d, v_tex%d.xy / v_tex%d.w);\n", i, i, i, i);
      else
        append(out, "  vec4 tex%d = texture(ps_s%d, v_tex%d.xy);\n", i, i, i);
    } else if (s.texture == 2) {
      // A cube map is looked up by direction, whose length does not matter, so no projected divide
      // is made.
      append(out, "  vec4 tex%d = texture(ps_s%d, v_tex%d.xyz);\n", i, i, i);
    } else {
      // An empty stage samples opaque white, so untextured draws keep their
      // vertex colours under the default modulate stage.
      append(out, "  vec4 tex%d = vec4(1.0);\n", i);
    }
    // The block lets each stage reuse the names a0, a1, a2, color and alpha. The texture colour is
    // declared outside it and so carries the stage number.
    out += "  {\n";
    append(out, "    vec4 a0 = %s;\n    vec4 a1 = %s;\n    vec4 a2 = %s;\n",
           stage_arg(s.color_arg[0], i, false, s.white).c_str(),
           stage_arg(s.color_arg[1], i, false, s.white).c_str(),
           stage_arg(s.color_arg[2], i, false, s.white).c_str());
    append(out, "    vec3 color = clamp(%s, 0.0, 1.0);\n", stage_op(s.color_op, ".rgb", i).c_str());
    if (s.alpha_op && s.alpha_op != D3DTOP_DISABLE) {
      // The argument variables can be reused because the colour result is already stored in its
      // own variable.
      append(out, "    a0 = %s;\n    a1 = %s;\n    a2 = %s;\n",
             stage_arg(s.alpha_arg[0], i, true, s.white).c_str(),
             stage_arg(s.alpha_arg[1], i, true, s.white).c_str(),
             stage_arg(s.alpha_arg[2], i, true, s.white).c_str());
      append(out, "    float alpha = clamp(%s, 0.0, 1.0);\n", stage_op(s.alpha_op, ".a", i).c_str());
    } else {
      out += "    float alpha = cur.a;\n";
    }
    // The result is written after both halves are done, so the alpha operation still sees the
    // current colour from before this stage.
    out += s.result_temp ? "    tmp = vec4(color, alpha);\n" : "    cur = vec4(color, alpha);\n";
    out += "  }\n";
  }
  // Specular comes after the stages so that textures do not darken highlights, and before fog so
  // that fog covers them.
  if (k.specular) out += "  cur.rgb = clamp(cur.rgb + v_color1.rgb, 0.0, 1.0);\n";
  // Fog changes only the colour; the alpha test that follows sees the alpha left by the stages.
  switch (k.fog) {
    case kFogFactor:
      out += "  cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(v_fog, 0.0, 1.0));\n";
      break;
    case kFogLinear:
      out +=
          "  cur.rgb = mix(u_fog_color.rgb, cur.rgb,"
          " clamp((u_depth.w - v_fog) / (u_depth.w - u_depth.z), 0.0, 1.0));\n";
      break;
    case kFogExp:
      out += "  cur.rgb = mix(u_fog_color.rgb, cur.rgb, clamp(exp(-u_fog_color.a * v_fog), 0.0, 1.0));\n";
      break;
    case kFogExp2:
      out +=
          "  cur.rgb = mix(u_fog_color.rgb, cur.rgb,"
          " clamp(exp(-(u_fog_color.a * v_fog) * (u_fog_color.a * v_fog)), 0.0, 1.0));\n";
      break;
    default:
      break;
  }
  out += alpha_test_code(k.alpha_func, "cur");
  out += "  oC0 = cur;\n}\n";
  return out;
}

// Wraps a GLSL body whose main is renamed by a macro, so that a new main can call it and then
// finish the position. The body must define main and must not carry a #version line, which has to
// come first in the text. The #line directive makes compiler messages count from the body's start.
std::string user_vertex_source(const std::string& body) {
  std::string out = "#version 330 core\n";
  out += kBlock;
  out +=
      "in vec4 in_position;\nin vec3 in_normal;\nin vec4 in_color0;\nin vec4 in_color1;\n"
      "in vec4 in_texcoord0;\nin vec4 in_texcoord1;\nin vec4 in_texcoord2;\nin vec4 in_texcoord3;\n"
      "in vec4 in_texcoord4;\nin vec4 in_texcoord5;\nin vec4 in_texcoord6;\nin vec4 in_texcoord7;\n"
      "in vec4 in_blendweight;\nin vec4 in_blendindices;\nin vec4 in_tangent;\nin vec4 in_binormal;\n"
      "uniform vec4 vs_c[256];\nuniform ivec4 vs_i[16];\nuniform bool vs_b[16];\n"
      "#define main d3d_user_main\n#line 1\n";
  out += body;
  // Clip planes for programmable shaders are in clip space, so the distances use the position the
  // body wrote, before the half-pixel shift moves it.
  out +=
      "\n#undef main\nvoid main() {\n  d3d_user_main();\n"
      "  gl_ClipDistance[0] = dot(u_clip_plane[0], gl_Position);\n"
      "  gl_ClipDistance[1] = dot(u_clip_plane[1], gl_Position);\n"
      "  gl_ClipDistance[2] = dot(u_clip_plane[2], gl_Position);\n"
      "  gl_ClipDistance[3] = dot(u_clip_plane[3], gl_Position);\n"
      "  gl_ClipDistance[4] = dot(u_clip_plane[4], gl_Position);\n"
      "  gl_ClipDistance[5] = dot(u_clip_plane[5], gl_Position);\n"
      "  gl_Position.xy += u_pixel_offset.xy * gl_Position.w;\n}\n";
  return out;
}

// Wraps a pixel shader body in the same way, with the alpha test added after its main. Here the
// compare function is a uniform and not part of the text, so one compiled shader serves every
// alpha-test state.
std::string user_pixel_source(const std::string& body) {
  std::string out = "#version 330 core\n";
  out += kBlock;
  out +=
      "out vec4 oC0;\nuniform vec4 ps_c[224];\nuniform ivec4 ps_i[16];\nuniform bool ps_b[16];\n"
      "#define main d3d_user_main\n#line 1\n";
  out += body;
  // The numbers are the D3DCMP values, with 0 for no test. Function 5 with reference 128 and an
  // alpha of 0.5 compares 128 > 128 and discards. D3DCMP_NEVER, 1, matches no branch and ends at
  // the comparison with 8, which is false.
  out +=
      "\n#undef main\nvoid main() {\n  d3d_user_main();\n"
      "  int d3d_alpha_func = int(u_alpha_ref.y);\n"
      "  if (d3d_alpha_func != 0) {\n"
      "    float a = floor(clamp(oC0.a, 0.0, 1.0) * 255.0 + 0.5);\n    float r = u_alpha_ref.x;\n"
      "    bool pass = d3d_alpha_func == 2 ? a < r : d3d_alpha_func == 3 ? a == r : d3d_alpha_func == 4 ? a "
      "<= r :\n"
      "        d3d_alpha_func == 5 ? a > r : d3d_alpha_func == 6 ? a != r : d3d_alpha_func == 7 ? a >= r :\n"
      "        d3d_alpha_func == 8;\n"
      "    if (!pass) discard;\n  }\n}\n";
  return out;
}

namespace {

// Copied without transposing: Direct3D keeps row-vector matrices by rows and GLSL reads columns,
// so the shader sees the transpose, which is right for its matrix-times-vector products.
void store(float* out, const D3DMATRIX& m) { std::memcpy(out, &m, 64); }

// With row vectors, the left matrix acts first: multiply(world, view) goes from object to world to
// view space.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] =
          a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// Inverse transpose of the upper 3x3, for normals (row-vector convention).
void normal_matrix(const D3DMATRIX& m, float* out) {
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32,
              i = m._33;
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  float inv = det != 0.0f ? 1.0f / det : 0.0f;
  D3DMATRIX n{};
  n._11 = A * inv;
  n._12 = B * inv;
  n._13 = C * inv;
  n._21 = D * inv;
  n._22 = E * inv;
  n._23 = F * inv;
  n._31 = G * inv;
  n._32 = H * inv;
  n._33 = I * inv;
  n._44 = 1.0f;
  // Normals are rows multiplied by (M^-1)^T, which is the cofactor matrix
  // over the determinant.
  store(out, n);
}

void color4(float* out, const D3DCOLORVALUE& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Takes the bytes of an 0xAARRGGBB colour into red, green, blue, alpha order: 0x80FF0000 becomes
// (1, 0, 0, 0.502).
void argb4(float* out, DWORD c) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

D3DVECTOR transform_point(const D3DVECTOR& v, const D3DMATRIX& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
          v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}

// Leaves out the translation row, which must not affect a direction.
D3DVECTOR transform_direction(const D3DVECTOR& v, const D3DMATRIX& m) {
  return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
          v.x * m._13 + v.y * m._23 + v.z * m._33};
}

}  // namespace

// Fills the whole block, whatever the shaders of the draw will read. The layout and the light
// order must follow the GLSL text and build_ffp_keys.
void fill_ffp_block(const device_state_t& s, bool shader_vertex_stage, ffp_block_t* b) {
  const D3DMATRIX& world = s.world[0];
  const D3DMATRIX world_view = multiply(world, s.view);
  store(b->world, world);
  store(b->world_view, world_view);
  store(b->projection, s.projection);
  normal_matrix(world_view, b->normal);
  for (int i = 0; i < 8; ++i) store(b->texture[i], s.texture_transform[i]);
  const D3DVIEWPORT9& vp = s.viewport;
  b->viewport[0] = static_cast<float>(vp.X);
  b->viewport[1] = static_cast<float>(vp.Y);
  // An empty viewport counts as one pixel, as both the shader and the pixel offset below divide by
  // its size.
  b->viewport[2] = static_cast<float>(vp.Width ? vp.Width : 1);
  b->viewport[3] = static_cast<float>(vp.Height ? vp.Height : 1);
  b->depth[0] = vp.MinZ;
  b->depth[1] = vp.MaxZ;
  // Direct3D passes fog distances and density as the bits of a float in a DWORD, so they need
  // reinterpreting and not a numeric conversion.
  b->depth[2] = dword_float(s.render[D3DRS_FOGSTART]);
  b->depth[3] = dword_float(s.render[D3DRS_FOGEND]);
  argb4(b->fog_color, s.render[D3DRS_FOGCOLOR]);
  // Must follow the colour, whose alpha it overwrites: fog does not use alpha, so the density
  // takes its place.
  b->fog_color[3] = dword_float(s.render[D3DRS_FOGDENSITY]);
  color4(b->material_diffuse, s.material.Diffuse);
  color4(b->material_ambient, s.material.Ambient);
  color4(b->material_specular, s.material.Specular);
  color4(b->material_emissive, s.material.Emissive);
  argb4(b->global_ambient, s.render[D3DRS_AMBIENT]);
  b->material_power[0] = s.material.Power;
  b->material_power[1] = b->material_power[2] = b->material_power[3] = 0.0f;
  argb4(b->texture_factor, s.render[D3DRS_TEXTUREFACTOR]);
  for (int i = 0; i < 8; ++i) argb4(b->stage_constant[i], s.stage[i][D3DTSS_CONSTANT]);
  // Kept as a whole number from 0 to 255, the scale to which the shaders bring the alpha.
  b->alpha_ref[0] = static_cast<float>(s.render[D3DRS_ALPHAREF] & 0xFF);
  // The comparison shaders of the game's effects apply after their main.
  const DWORD func = s.render[D3DRS_ALPHAFUNC];
  b->alpha_ref[1] = s.render[D3DRS_ALPHATESTENABLE] && func >= D3DCMP_NEVER && func < D3DCMP_ALWAYS
                        ? static_cast<float>(func)
                        : 0.0f;
  b->alpha_ref[2] = b->alpha_ref[3] = 0.0f;
  // Direct3D 9 puts pixel centres on whole coordinates, GL on halves: move
  // everything by half a pixel. With the top-left origin GL breaks exact
  // ties on horizontal edges the other way round from Direct3D (it keeps the
  // bottom row of a quad and drops the top one), so vertically the move is
  // one sub-pixel step (1/256) short: an edge through a row of centres then
  // falls on Direct3D's side. Horizontal ties already agree.
  constexpr float kVerticalHalfPixel = 0.5f - 1.0f / 256.0f;
  // Normalized coordinates span 2 units, so half a pixel is 1 / width: 0.0015625 at 640. The
  // vertical part is negative because y points up there and down in Direct3D; at 480 lines it is
  // about -0.002067.
  b->pixel_offset[0] = 1.0f / b->viewport[2];
  b->pixel_offset[1] = -2.0f * kVerticalHalfPixel / b->viewport[3];
  b->pixel_offset[2] = b->pixel_offset[3] = 0.0f;
  const DWORD planes = s.render[D3DRS_CLIPPLANEENABLE];
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 4; ++j) b->clip_plane[i][j] = (planes & (1u << i)) ? s.clip_planes[i][j] : 0.0f;
    // A disabled plane must never clip: its distance is always 1.
    if (!(planes & (1u << i))) b->clip_plane[i][3] = 1.0f;
  }
  (void)shader_vertex_stage;
  int active = 0;
  for (size_t i = 0; i < s.lights.size() && active < 8; ++i) {
    if (!s.lights[i].enabled) continue;
    const D3DLIGHT9& l = s.lights[i].light;
    ffp_light_block_t& out = b->light[active++];
    color4(out.diffuse, l.Diffuse);
    color4(out.specular, l.Specular);
    color4(out.ambient, l.Ambient);
    // Lights are given in world space and are brought to view space here, where the shader has its
    // positions and normals.
    D3DVECTOR p = transform_point(l.Position, s.view);
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.position[3] = 1.0f;
    D3DVECTOR d = transform_direction(l.Direction, s.view);
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction is left as it is, since normalizing it would put NaN into the block.
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
    // Directional lights shine along Direction: the vector to the light is
    // its opposite. Spot lights keep the direction they point in.
    const float sign = l.Type == D3DLIGHT_DIRECTIONAL ? -1.0f : 1.0f;
    out.direction[0] = sign * d.x;
    out.direction[1] = sign * d.y;
    out.direction[2] = sign * d.z;
    out.direction[3] = 0.0f;
    out.attenuation[0] = l.Range;
    out.attenuation[1] = l.Attenuation0;
    out.attenuation[2] = l.Attenuation1;
    out.attenuation[3] = l.Attenuation2;
    // Theta and Phi are full cone angles, so half of each is measured from the axis. Storing
    // cosines lets the shader compare with a dot product instead of an inverse cosine.
    out.spot[0] = std::cos(l.Theta * 0.5f);
    out.spot[1] = std::cos(l.Phi * 0.5f);
    out.spot[2] = l.Falloff;
    out.spot[3] = 0.0f;
  }
  // Clears the unused slots so that no light from an earlier fill stays behind.
  for (int i = active; i < 8; ++i) b->light[i] = {};
}

}  // namespace platform::d3d9
