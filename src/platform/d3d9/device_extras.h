// What the Direct3D 9 layer offers beyond the original interface: the choice
// of backend, a provoked device loss and failing state reads for tests, GLSL
// shaders for effects, and the counters and call log that tests and
// benchmarks read.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

// Which backend a device created with D3DDEVTYPE_HAL (or REF) gets. GL draws
// real pixels; recording keeps every state and logs calls but draws nothing.
// D3DDEVTYPE_RECORDING always gives the recording backend.
enum class backend_t { gl, recording };
void set_hal_backend(backend_t backend);
backend_t hal_backend();

// Loses the device as a lost window or a mode switch would: the next
// `lost_polls` calls of TestCooperativeLevel answer D3DERR_DEVICELOST (Reset
// fails with it meanwhile), then it answers D3DERR_DEVICENOTRESET until a
// Reset succeeds; Present answers D3DERR_DEVICELOST throughout.
void simulate_device_lost(IDirect3DDevice9* device, int lost_polls = 1);

// GL calls the layer has made on this device (0 on the recording backend):
// tests check that redundant state changes never reach GL.
uint64_t gl_call_count(IDirect3DDevice9* device);
// GL draw calls issued (the pending batch is drawn first): consecutive
// compatible draws are merged into one.
uint64_t gl_draw_count(IDirect3DDevice9* device);
// Copies between images made through GL (a capture through the device's
// keep counts each of its copies).
uint64_t gl_blit_count(IDirect3DDevice9* device);
// Presents that showed a back buffer of one colour by clearing the window
// instead of copying it.
uint64_t gl_presents_by_clear(IDirect3DDevice9* device);
// GL draws whose program took the diffuse colour as white because every
// vertex's was 0xFFFFFFFF (the pending batch is drawn first).
uint64_t gl_white_diffuse_draws(IDirect3DDevice9* device);
// GL textures made on this device: storage the driver fills when made.
uint64_t gl_textures_made(IDirect3DDevice9* device);
// Bytes of storage of the streaming vertex buffer (the pending batch is drawn
// first): it starts small and doubles as larger draws ask.
uint64_t gl_stream_vertex_storage(IDirect3DDevice9* device);

// Frame reuse, on for every GL device: a frame whose calls, arguments and data
// are those of the frame before is not drawn again, and Present shows the
// picture the back buffer kept. Tests turn it off to count the GL work of
// repeated frames; `frames_reused` counts the presents that showed a kept
// picture. With OSTRAWEN_FRAME_REUSE_LOG set, the debug output says why frames
// are drawn (the first differing call, a resource written, a draw into a
// target not cleared ...) each time the reason changes.
void set_frame_reuse(IDirect3DDevice9* device, bool on);
// Whether devices made from now on reuse frames (on unless turned off): the
// benchmarks of drawing turn it off, since they draw one frame over and over.
void set_frame_reuse_default(bool on);
uint64_t frames_reused(IDirect3DDevice9* device);
// Of those, the presents that neither copied nor swapped: the window still
// showed the kept picture (nothing exposed it, moved it or changed its menu
// bar since it was shown), so the frame was only held to the refresh.
uint64_t presents_left_out(IDirect3DDevice9* device);
// Frames drawn only where they differ from the one before (over the picture
// the back buffer kept), since the device was made.
uint64_t frames_drawn_in_part(IDirect3DDevice9* device);

// The device state reads a test can make fail.
enum class state_read_t : uint8_t {
  render_state,         // GetRenderState: type = the state
  texture_stage_state,  // GetTextureStageState: index = stage, type = the state
  sampler_state,        // GetSamplerState: index = sampler, type = the state
  texture,              // GetTexture: index = stage
  transform,            // GetTransform: type = the transform
  viewport,             // GetViewport
  scissor_rect,         // GetScissorRect
  material,             // GetMaterial
  light,                // GetLight: index = light
  light_enable,         // GetLightEnable: index = light
  clip_plane,           // GetClipPlane: index = plane
  fvf,                  // GetFVF
  vertex_declaration,   // GetVertexDeclaration
  stream_source,        // GetStreamSource: index = stream
  indices,              // GetIndices
  vertex_shader,        // GetVertexShader
  pixel_shader,         // GetPixelShader
};
// Decides whether one read fails; index and type are 0 where the read has none.
using failing_read_t = std::function<bool(state_read_t read, DWORD index, DWORD type)>;
// From now on the reads `which` picks answer D3DERR_INVALIDCALL and write
// nothing into their out parameters (no reference taken); an empty function
// lets every read succeed again. Either backend; for tests of code that must
// leave a device it cannot read untouched.
void set_failing_state_reads(IDirect3DDevice9* device, failing_read_t which);
// Every state read above fails (true) or none does (false).
void set_state_reads_fail(IDirect3DDevice9* device, bool fail);

// Calls recorded by the recording backend, in order. Arguments are the call's
// own, cast to 32 bits (pointers: 1 when not null).
enum class call_t : uint16_t {
  set_render_state,
  set_sampler_state,
  set_texture_stage_state,
  set_texture,
  set_transform,
  set_viewport,
  set_scissor_rect,
  set_material,
  set_light,
  light_enable,
  set_clip_plane,
  set_fvf,
  set_vertex_declaration,
  set_stream_source,
  set_indices,
  set_vertex_shader,
  set_pixel_shader,
  set_render_target,
  set_depth_stencil_surface,
  clear,
  begin_scene,
  end_scene,
  present,
  draw_primitive,
  draw_indexed_primitive,
  draw_primitive_up,
  draw_indexed_primitive_up,
  color_fill,
  stretch_rect,
  update_surface,
  update_texture,
  reset,
};
struct recorded_call_t {
  call_t call;
  DWORD a;
  DWORD b;
  DWORD c;
};
// Empty for a GL device.
std::span<const recorded_call_t> recorded_calls(IDirect3DDevice9* device);
void clear_recorded_calls(IDirect3DDevice9* device);
const char* call_name(call_t call);

// Number of live default-pool resources a Reset would have to recreate.
UINT default_pool_resource_count(IDirect3DDevice9* device);

// GLSL shaders, the stand-in for compiled shader byte code (effects are our
// own GLSL programs). The source is the body of a GLSL 3.30 core shader,
// without a #version line; the layer prepends its declarations:
//
// Vertex shader: inputs by declaration usage and index, as the vertex
// declaration or FVF feeds them:
//   in vec4 in_position; in vec4 in_blendweight; in vec4 in_blendindices;
//   in vec3 in_normal; in float in_psize; in vec4 in_texcoord0 .. in_texcoord7;
//   in vec4 in_tangent; in vec4 in_binormal; in vec4 in_color0; in vec4 in_color1;
// constants: uniform vec4 vs_c[256]; uniform ivec4 vs_i[16]; uniform bool vs_b[16];
// (SetVertexShaderConstantF/I/B). main writes gl_Position in Direct3D clip
// space (row vectors, z from 0 to w, y up); the layer adds the pixel-centre
// offset after main.
//
// Pixel shader: constants uniform vec4 ps_c[224]; uniform ivec4 ps_i[16];
// uniform bool ps_b[16]; main writes `out vec4 oC0` (declared by the layer);
// samplers are declared by the shader itself as `uniform sampler2D ps_s<N>`
// or `uniform samplerCube ps_s<N>` and read sampler N's texture and states.
// Alpha test applies after main, as in Direct3D.
//
// A shader of one stage may pair with the fixed-function other stage; they
// meet in the varyings vec4 v_color0, v_color1, v_tex0 .. v_tex7 (texture
// coordinates per stage) and float v_fog.
//
// Errors in the source return D3DERR_INVALIDCALL, with the compiler's log in
// `error_log` when it is not null. On the recording backend the source is
// kept but not compiled.
HRESULT CreateVertexShaderGLSL(IDirect3DDevice9* device, const char* source, IDirect3DVertexShader9** shader,
                               std::string* error_log = nullptr);
HRESULT CreatePixelShaderGLSL(IDirect3DDevice9* device, const char* source, IDirect3DPixelShader9** shader,
                              std::string* error_log = nullptr);

}  // namespace platform::d3d9
