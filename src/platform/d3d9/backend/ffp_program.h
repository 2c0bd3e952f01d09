// The fixed-function pipeline as generated GLSL: a key captures every state
// that changes the code, and the uniform block carries every value that does
// not. Programs are cached by key.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/d3d9/d3d9types.h"

namespace platform::d3d9 {

struct device_state_t;
struct vertex_layout_t;

// Vertex half of the key; plain bytes so it hashes and compares as memory.
struct ffp_vs_key_t {
  uint8_t pretransformed;
  uint8_t has_normal;
  uint8_t has_color0;
  uint8_t has_color1;
  uint8_t lighting;
  uint8_t normalize;
  uint8_t local_viewer;
  uint8_t color_vertex;
  uint8_t diffuse_source;
  uint8_t ambient_source;
  uint8_t specular_source;
  uint8_t emissive_source;
  uint8_t white_diffuse;  // the diffuse colour is white: no colour input or varying
  uint8_t fog;            // ffp_fog_t
  uint8_t range_fog;
  uint8_t clip_planes;       // bit per enabled plane
  uint8_t stage_count;       // texture coordinate sets to produce
  uint8_t light_type[8];     // 0 = off
  uint8_t texcoord_size[8];  // of the vertex's sets
  uint8_t tc_source[8];      // per stage: set index
  uint8_t tc_generate[8];    // per stage: D3DTSS_TCI_* >> 16
  uint8_t tc_transform[8];   // per stage: D3DTTFF count (0: none)
};

struct ffp_stage_key_t {
  uint8_t color_op;
  uint8_t color_arg[3];  // ARG0, ARG1, ARG2
  uint8_t alpha_op;
  uint8_t alpha_arg[3];
  uint8_t result_temp;  // RESULTARG is D3DTA_TEMP
  uint8_t texture;      // 0 none, 1 2-D, 2 cube
  uint8_t projected;    // 0, or the component that divides (2, 3, 4)
  uint8_t white;        // ffp_white_t: argument colours read here that are 0xFFFFFFFF
};

// Uniform colours a stage reads that are all ones. The program uses 1.0 in
// their place: a product with one is the other factor bit for bit, and the
// pixel program loads nothing for them on every fragment.
enum ffp_white_t : uint8_t { kWhiteConstant = 1, kWhiteFactor = 2 };

struct ffp_ps_key_t {
  ffp_stage_key_t stage[8];
  uint8_t alpha_func;  // D3DCMP_*, 0 when alpha test is off
  uint8_t specular;
  uint8_t fog;            // ffp_fog_t
  uint8_t white_diffuse;  // the diffuse colour is white: 1.0 in place of its varying
};

enum ffp_fog_t : uint8_t {
  kFogNone = 0,
  kFogFactor = 1,  // the vertex stage computed the factor (or took specular alpha)
  kFogLinear = 2,  // per pixel from eye depth
  kFogExp = 3,
  kFogExp2 = 4,
};

// The texture kind bound on each stage: 0 none, 1 2-D, 2 cube.
void build_ffp_keys(const device_state_t& state, const vertex_layout_t& layout, const uint8_t texture_kind[8],
                    ffp_vs_key_t* vs, ffp_ps_key_t* ps);
// The pixel half only (for a shader-driven vertex stage).
void build_ffp_ps_key(const device_state_t& state, const uint8_t texture_kind[8], ffp_ps_key_t* ps);
// Marks both halves to take the diffuse colour as white, for vertices whose
// diffuse is 0xFFFFFFFF, when that is all the diffuse can be (no lighting)
// and the pixel half reads it. False when the keys stay as they were.
bool build_in_white_diffuse(ffp_vs_key_t* vs, ffp_ps_key_t* ps);

// GLSL 3.30 sources. Both halves agree on the varyings v_color0, v_color1,
// v_tex0..7 and v_fog.
std::string ffp_vertex_source(const ffp_vs_key_t& key);
std::string ffp_pixel_source(const ffp_ps_key_t& key);

// The declarations the layer puts in front of a GLSL shader of the game's own
// effects, and the code that runs after its main.
std::string user_vertex_source(const std::string& body);
std::string user_pixel_source(const std::string& body);

// The std140 uniform block shared by every program (binding 0).
struct ffp_light_block_t {
  float diffuse[4];
  float specular[4];
  float ambient[4];
  float position[4];     // view space
  float direction[4];    // view space, towards the light for directional lights
  float attenuation[4];  // range, a0, a1, a2
  float spot[4];         // cos(theta / 2), cos(phi / 2), falloff
};

struct ffp_block_t {
  float world[16];
  float world_view[16];
  float projection[16];
  float normal[16];
  float texture[8][16];
  float viewport[4];   // X, Y, width, height
  float depth[4];      // MinZ, MaxZ, fog start, fog end
  float fog_color[4];  // rgb, density
  float material_diffuse[4];
  float material_ambient[4];
  float material_specular[4];
  float material_emissive[4];
  float global_ambient[4];
  float material_power[4];
  float texture_factor[4];
  float stage_constant[8][4];
  float alpha_ref[4];
  float pixel_offset[4];  // half a pixel in NDC: 1 / width, -1 / height
  float clip_plane[6][4];
  ffp_light_block_t light[8];
};

// Fills the block from the state. With a shader, clip planes stay in clip
// space as Direct3D defines them for shaders.
void fill_ffp_block(const device_state_t& state, bool shader_vertex_stage, ffp_block_t* block);

}  // namespace platform::d3d9
