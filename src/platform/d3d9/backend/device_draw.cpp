// Draws, shaders, and the platform functions of device_extras.h.
#include <algorithm>
#include <new>

#include "platform/d3d9/backend/device.h"
#include "platform/d3d9/backend/ffp_program.h"
#include "platform/d3d9/program_binary_counts.h"

namespace platform::d3d9 {
namespace {

// Vertices a primitive count needs; 0 for an unknown type.
UINT vertex_count(D3DPRIMITIVETYPE type, UINT primitives) {
  // Strips and fans share vertices, so each primitive after the first adds only one: 10 triangles
  // take 30 vertices as a list but 12 as a strip or fan. The products are 32-bit and can wrap for
  // huge counts, so callers must also hold the primitive count to kMaxPrimitives, under which even
  // a triangle list's count fits.
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
    default:
      return 0;
  }
}

// Draws larger than this are refused as Direct3D's caps say.
constexpr UINT kMaxPrimitives = 0xFFFFF;

// The vertices a draw from user memory reads, as a frame list copies them
// (none when the draw is refused for its counts: it reads nothing).
frame_blob_t up_vertices(const void* vertices, UINT count, UINT stride) {
  if (!vertices || !count || !stride) return {nullptr, 0};
  return {vertices, size_t{count} * stride};
}

// Whether `count` vertices from `first` lie within the stream's buffer.
bool stream_holds(const vertex_layout_t& layout, UINT stream, const stream_binding_t& binding, UINT first,
                  UINT count) {
  // The extent is how far into one vertex the stream's attributes reach. It stands in for the last
  // vertex's stride, so a buffer that ends right after the last attribute, without trailing
  // padding, is still accepted.
  uint64_t extent = 0;
  for (const vertex_attribute_t& a : layout.attributes)
    if (a.stream == stream) extent = std::max<uint64_t>(extent, a.offset + decl_type_size(a.type));
  // With no vertices, first + count - 1 could wrap below zero to a huge value, so this case is
  // settled before the sum.
  if (count == 0) return true;
  // Example: offset 0, stride 24, first 2, count 3 and attributes ending at byte 20 need 4 * 24 +
  // 20 = 116 bytes, not 5 * 24 = 120. The sum is made in 64 bits so that a large first vertex
  // cannot wrap round into the buffer.
  return uint64_t{binding.offset} + (uint64_t{first} + count - 1) * binding.stride + extent <=
         binding.buffer->length();
}

}  // namespace

// The state holds a reference on each buffer it binds, so each is released as its binding is
// cleared. dirty_ is left untouched: were it set here, the next draw from user memory could not
// join the batch.
void device_t::unset_stream0_and(bool indices) {
  if (state_.streams[0].buffer) state_.streams[0].buffer->Release();
  state_.streams[0] = {};
  if (indices && state_.indices) {
    state_.indices->Release();
    state_.indices = nullptr;
  }
}

// Finds the layout once and keeps it until layout_valid_ is cleared, as declaration_gone and
// replay_frame do. A declaration goes before the FVF. Null means that nothing drawable is set, and
// the draws refuse it.
const vertex_layout_t* device_t::current_layout() {
  if (layout_valid_) return layout_;
  // Marked valid before the search, so that a null result is remembered as well and not looked up
  // again by every draw.
  layout_valid_ = true;
  layout_ = nullptr;
  if (state_.declaration) {
    layout_ = &state_.declaration->layout();
  } else if (state_.fvf) {
    layout_ = fvf_layout(state_.fvf);
  }
  return layout_;
}

// Layouts are held through unique_ptr, so their addresses stay the same as the map grows; layout_
// keeps such an address between draws.
const vertex_layout_t* device_t::fvf_layout(DWORD fvf) {
  auto it = fvf_layouts_.find(fvf);
  if (it != fvf_layouts_.end()) return it->second.get();
  // Formats that cannot be drawn are not kept: any DWORD may arrive here.
  auto layout = std::make_unique<vertex_layout_t>();
  if (!layout_from_fvf(fvf, layout.get())) return nullptr;
  return fvf_layouts_.emplace(fvf, std::move(layout)).first->second.get();
}

// The depth-stencil storage is made when something first tests or writes
// depth or stencil: the driver fills a new one with zeros, which start-up pays
// for nothing when the first frames draw flat. Until then nothing could have
// changed it, so it holds what a new one holds.
bool device_t::uses_depth_or_stencil() const {
  // Stencil counts by itself, even with the depth test off. note_frame_draw asks the same question
  // to decide whether the depth surface must have been cleared in the frame.
  return state_.render[D3DRS_ZENABLE] != D3DZB_FALSE || state_.render[D3DRS_STENCILENABLE] != 0;
}

gl_draw_inputs_t device_t::draw_inputs(bool needs_depth) {
  gl_draw_inputs_t in;
  in.layout = current_layout();
  for (DWORD i = 0; i < D3D_MAX_SAMPLERS; ++i) {
    texture_core_t* core = texture_cores_[i];
    if (!core) continue;
    core->prepare(*gl_);
    in.textures[i] = core->gl_texture();
    // 2 marks a cube texture and 1 any other; a sampler without a texture was skipped above and
    // keeps the default.
    in.texture_kind[i] = core->cube() ? 2 : 1;
  }
  in.vertex_shader = state_.vertex_shader;
  in.pixel_shader = state_.pixel_shader;
  if (state_.render_target) in.color = state_.render_target->gl_image();
  // Asking for the image is what makes the storage, so a draw that needs no depth passes the
  // surface on only if its image already exists.
  if (state_.depth_stencil && (needs_depth || state_.depth_stencil->has_gl_image())) {
    in.depth = state_.depth_stencil->gl_image();
    in.depth_is_depth_stencil = state_.depth_stencil->info().stencil;
  }
  // Only draws into the back buffer are confined to the damage; other targets are drawn whole even
  // in a frame drawn in part. The pointer is to the device's own member, so it outlives this call.
  if (clipping_ && state_.render_target == back_buffer_) in.clip = &damage_clip_;
  in.vs_constants_version = vs_version_;
  in.ps_constants_version = ps_version_;
  return in;
}

// Sends the state to GL for a draw that does not join the batch.
HRESULT device_t::begin_draw() {
  // The layout is checked before the renderer, so that a call held back from GL fails with the
  // same result as one that is drawn.
  if (!current_layout()) return D3DERR_INVALIDCALL;
  if (!gl_) return D3D_OK;
  // The pending batch was gathered under the state already in GL, so it must be drawn before apply
  // changes that state. dirty_ is cleared only after apply has used it.
  gl_->flush();
  gl_->apply(state_, dirty_, draw_inputs(uses_depth_or_stencil()));
  dirty_ = 0;
  return D3D_OK;
}

HRESULT device_t::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  record(call_t::draw_primitive, type, start_vertex, primitive_count);
  // While the frame is held back, this takes the renderer out of gl_ for the rest of the method:
  // the checks below still run and give the caller its result, but nothing reaches GL until the
  // list is replayed. It has to stay a named local that lives until the method returns.
  const gl_hold_t held = frame_call(frame_op_t::draw_primitive, type, start_vertex, primitive_count);
  const UINT count = vertex_count(type, primitive_count);
  if (!count || primitive_count > kMaxPrimitives) return D3DERR_INVALIDCALL;
  const vertex_layout_t* layout = current_layout();
  if (!layout) return D3DERR_INVALIDCALL;
  std::array<gl_stream_t, D3D_MAX_STREAMS> streams{};
  for (UINT i = 0; i < D3D_MAX_STREAMS; ++i) {
    // Streams the layout does not read may be unbound: with streams_used 0b101 only streams 0 and
    // 2 are checked.
    if (!(layout->streams_used & (1u << i))) continue;
    const stream_binding_t& binding = state_.streams[i];
    if (!binding.buffer) return D3DERR_INVALIDCALL;
    // Reading past the end of a buffer is refused rather than drawn.
    if (!stream_holds(*layout, i, binding, start_vertex, count)) return D3DERR_INVALIDCALL;
    if (gl_) streams[i] = {binding.buffer->prepare(*gl_), binding.offset, binding.stride};
  }
  HRESULT hr = begin_draw();
  // Without a renderer begin_draw still gives D3D_OK, so hr is the right answer on both paths.
  if (FAILED(hr) || !gl_) return hr;
  gl_->draw_streams(type, start_vertex, count, streams);
  return D3D_OK;
}

HRESULT device_t::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index,
                                       UINT vertex_count_arg, UINT start_index, UINT primitive_count) {
  record(call_t::draw_indexed_primitive, type, start_index, primitive_count);
  const gl_hold_t held = frame_call(frame_op_t::draw_indexed_primitive, type, base_vertex, min_index,
                                    vertex_count_arg, start_index, primitive_count);
  const UINT count = vertex_count(type, primitive_count);
  if (!count || primitive_count > kMaxPrimitives || !state_.indices) return D3DERR_INVALIDCALL;
  const bool index32 = state_.indices->format() == D3DFMT_INDEX32;
  // The length is in bytes, so it is divided by the index size. A 600-byte buffer of 16-bit
  // indices holds 300: two listed triangles (6 indices) may start at 294 but not at 295. The sum
  // is 64-bit so that a large start cannot wrap.
  if (uint64_t{start_index} + count > state_.indices->length() / (index32 ? 4u : 2u))
    return D3DERR_INVALIDCALL;
  const vertex_layout_t* layout = current_layout();
  if (!layout) return D3DERR_INVALIDCALL;
  std::array<gl_stream_t, D3D_MAX_STREAMS> streams{};
  for (UINT i = 0; i < D3D_MAX_STREAMS; ++i) {
    if (!(layout->streams_used & (1u << i))) continue;
    const stream_binding_t& binding = state_.streams[i];
    if (!binding.buffer) return D3DERR_INVALIDCALL;
    // The vertices the indices may reach, as the caller states them.
    if (base_vertex < 0 && static_cast<UINT>(-base_vertex) > min_index) return D3DERR_INVALIDCALL;
    // A negative base vertex is accepted as long as the lowest vertex is not below zero: base -5
    // with min_index 8 checks from vertex 3, while with min_index 4 it was refused above.
    if (!stream_holds(*layout, i, binding, static_cast<UINT>(base_vertex + static_cast<INT>(min_index)),
                      vertex_count_arg))
      return D3DERR_INVALIDCALL;
    if (gl_) streams[i] = {binding.buffer->prepare(*gl_), binding.offset, binding.stride};
  }
  // The 0 taken without a renderer is not used: the method returns before the draw in that case.
  const uint32_t index_buffer = gl_ ? state_.indices->prepare(*gl_) : 0;
  HRESULT hr = begin_draw();
  if (FAILED(hr) || !gl_) return hr;
  gl_->draw_indexed(type, index_buffer, index32, start_index, count, base_vertex, streams);
  return D3D_OK;
}

HRESULT device_t::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                                  UINT stride) {
  record(call_t::draw_primitive_up, type, primitive_count, stride);
  // The call is listed before its arguments are checked, so the size of the vertex data must
  // already be sound here. Too many primitives give a count of 0 and thus an empty blob, rather
  // than a read sized by a wrapped product.
  const gl_hold_t held = frame_call(
      frame_op_t::draw_primitive_up, type, primitive_count,
      up_vertices(vertices, primitive_count <= kMaxPrimitives ? vertex_count(type, primitive_count) : 0,
                  stride),
      stride);
  const UINT count = vertex_count(type, primitive_count);
  if (!count || !vertices || stride == 0 || primitive_count > kMaxPrimitives) return D3DERR_INVALIDCALL;
  const vertex_layout_t* layout = current_layout();
  if (!layout) return D3DERR_INVALIDCALL;
  // Direct3D leaves stream 0 unset after a draw from user memory.
  unset_stream0_and(false);
  // A held-back draw leaves here, after stream 0 was unset, so the device's state moves on just as
  // it does for a draw that reaches GL.
  if (!gl_) return D3D_OK;
  // A draw joins the batch only if no state changed since the last apply and the batch accepts its
  // layout, stride, type and vertex count. Otherwise the old batch is flushed under the old state,
  // the new state is applied, and a new batch begins.
  if (!(dirty_ == 0 && gl_->batch_accepts(layout, stride, type, count))) {
    gl_->flush();
    gl_->apply(state_, dirty_, draw_inputs(uses_depth_or_stencil()));
    dirty_ = 0;
    gl_->batch_begin(layout, stride, type);
  }
  gl_->batch_append(type, primitive_count, static_cast<const uint8_t*>(vertices), count, nullptr, false, 0);
  return D3D_OK;
}

HRESULT device_t::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count_arg,
                                         UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                         const void* vertices, UINT stride) {
  record(call_t::draw_indexed_primitive_up, type, primitive_count, stride);
  // An unknown index format gives 0 bytes, which lists no indices; the call is then refused by the
  // checks below.
  const UINT index_bytes = index_format == D3DFMT_INDEX32 ? 4 : index_format == D3DFMT_INDEX16 ? 2 : 0;
  const UINT indexed = primitive_count <= kMaxPrimitives ? vertex_count(type, primitive_count) : 0;
  // The vertices are listed from the caller's vertex 0, not from min_index, because the replay
  // passes the same min_index again: min_index 4 with 6 vertices lists 10.
  const gl_hold_t held = frame_call(
      frame_op_t::draw_indexed_primitive_up, type, min_index, vertex_count_arg, primitive_count,
      frame_blob_t{index_bytes && indexed ? indices : nullptr, size_t{indexed} * index_bytes}, index_format,
      up_vertices(vertices, vertex_count_arg ? min_index + vertex_count_arg : 0, stride), stride);
  const UINT count = vertex_count(type, primitive_count);
  if (!count || !vertices || !indices || stride == 0 || vertex_count_arg == 0 ||
      primitive_count > kMaxPrimitives || (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  const bool index32 = index_format == D3DFMT_INDEX32;
  // Every index must fall within the vertices given: the batch copies only
  // those.
  auto within = [&](const auto* index) {
    // Below min_index wraps round to a large offset.
    bool inside = true;
    // One unsigned comparison tests both ends. With min_index 10 and 4 vertices, index 13 gives 3
    // and passes, 14 gives 4 and fails, and 9 wraps to 0xFFFFFFFF and fails.
    for (UINT i = 0; i < count; ++i) inside &= UINT{index[i]} - min_index < vertex_count_arg;
    return inside;
  };
  if (!(index32 ? within(static_cast<const uint32_t*>(indices))
                : within(static_cast<const uint16_t*>(indices))))
    return D3DERR_INVALIDCALL;
  const vertex_layout_t* layout = current_layout();
  if (!layout) return D3DERR_INVALIDCALL;
  // An indexed draw from user memory leaves the index buffer unset as well as stream 0. This comes
  // after every check, so a refused call leaves both bindings as they were.
  unset_stream0_and(true);
  if (!gl_) return D3D_OK;
  // The batch is offered the size of the vertex range, not the number of indices, since that range
  // is what it copies.
  if (!(dirty_ == 0 && gl_->batch_accepts(layout, stride, type, vertex_count_arg))) {
    gl_->flush();
    gl_->apply(state_, dirty_, draw_inputs(uses_depth_or_stencil()));
    dirty_ = 0;
    gl_->batch_begin(layout, stride, type);
  }
  // The data starts at vertex min_index, but the indices still count from the caller's vertex 0,
  // so min_index goes along for the batch to account for the difference.
  gl_->batch_append(type, primitive_count,
                    static_cast<const uint8_t*>(vertices) + static_cast<size_t>(min_index) * stride,
                    vertex_count_arg, indices, index32, min_index);
  return D3D_OK;
}

// Compiles the source, wrapped for its stage, and makes the shader object. The out pointer is
// cleared before anything can fail, so after a failure the caller finds null there.
HRESULT device_t::create_glsl_shader(bool vertex, const char* source, IUnknown** out, std::string* log) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!source) return D3DERR_INVALIDCALL;
  // Without a renderer nothing is compiled: the object is made with GL name 0 and keeps its
  // source.
  uint32_t shader = 0;
  if (gl_) {
    const std::string full = vertex ? user_vertex_source(source) : user_pixel_source(source);
    shader = gl_->compile_shader(vertex, full, log);
    if (!shader) return D3DERR_INVALIDCALL;
  }
  // GL may give a deleted shader's name to a new one, while this counter moves on with each
  // shader, so the id tells apart two shaders that had the same name.
  const uint64_t id = next_shader_id_++;
  if (vertex)
    *out = new vertex_shader_t(this, source, shader, id);
  else
    *out = new pixel_shader_t(this, source, shader, id);
  return D3D_OK;
}

// Both the name and the id are handed to the renderer, and the program is marked dirty so that the
// next draw has it applied anew.
void device_t::shader_gone(shader_core_t* shader) {
  if (gl_) gl_->delete_shader(shader->gl_shader(), shader->id());
  dirty_ |= kDirtyProgram;
}

// The pending batch may have been begun with this declaration's layout, so it is drawn while the
// layout still exists. The cached pointer is then dropped if it points into the declaration, or
// the next draw would read freed memory.
void device_t::declaration_gone(vertex_declaration_t* declaration) {
  flush_batch();
  if (layout_ == &declaration->layout()) layout_valid_ = false;
}

// ---------------------------------------------------------------------------
// device_extras.h

void simulate_device_lost(IDirect3DDevice9* device, int lost_polls) {
  if (device) as_device(device)->simulate_lost(lost_polls);
}

void set_failing_state_reads(IDirect3DDevice9* device, failing_read_t which) {
  if (device) as_device(device)->set_failing_reads(std::move(which));
}

void set_state_reads_fail(IDirect3DDevice9* device, bool fail) {
  // Failing means a predicate that answers true for every read; an empty function stands for no
  // failures.
  set_failing_state_reads(
      device, fail ? failing_read_t([](state_read_t, DWORD, DWORD) { return true; }) : failing_read_t());
}

namespace {

// One of the GL renderer's counters (0 without one); counters of draws first
// draw the pending batch.
uint64_t gl_counter(IDirect3DDevice9* device, bool flush, uint64_t (gl_renderer_t::*counter)() const) {
  // A device without a renderer gives 0, the same as a counter that has not moved.
  if (!device || !as_device(device)->gl()) return 0;
  if (flush) as_device(device)->flush_batch();
  return (as_device(device)->gl()->*counter)();
}

}  // namespace

// Read without a flush, so that asking for the count does not itself send the pending batch to GL.
uint64_t gl_call_count(IDirect3DDevice9* device) { return gl_counter(device, false, &gl_renderer_t::calls); }

uint64_t gl_draw_count(IDirect3DDevice9* device) { return gl_counter(device, true, &gl_renderer_t::draws); }

uint64_t gl_blit_count(IDirect3DDevice9* device) { return gl_counter(device, false, &gl_renderer_t::blits); }

uint64_t gl_presents_by_clear(IDirect3DDevice9* device) {
  return gl_counter(device, false, &gl_renderer_t::presents_by_clear);
}

uint64_t gl_white_diffuse_draws(IDirect3DDevice9* device) {
  return gl_counter(device, true, &gl_renderer_t::white_diffuse_draws);
}

uint64_t gl_textures_made(IDirect3DDevice9* device) {
  return gl_counter(device, false, &gl_renderer_t::textures_made);
}

uint64_t gl_programs_from_binaries(IDirect3DDevice9* device) {
  return gl_counter(device, true, &gl_renderer_t::programs_from_binaries);
}

uint64_t gl_program_binaries_stored(IDirect3DDevice9* device) {
  return gl_counter(device, true, &gl_renderer_t::program_binaries_stored);
}

uint64_t gl_stream_vertex_storage(IDirect3DDevice9* device) {
  return gl_counter(device, true, &gl_renderer_t::stream_vertex_storage);
}

// The span does not own the records; read it before clearing them or making further calls on the
// device.
std::span<const recorded_call_t> recorded_calls(IDirect3DDevice9* device) {
  if (!device) return {};
  return as_device(device)->calls();
}

void clear_recorded_calls(IDirect3DDevice9* device) {
  if (device) as_device(device)->clear_calls();
}

UINT default_pool_resource_count(IDirect3DDevice9* device) {
  return device ? as_device(device)->default_pool_count() : 0;
}

const char* call_name(call_t call) {
  // The names are found by position, so they must stay in the order of call_t's values; a call
  // added there needs its name at the same place here.
  static constexpr const char* kNames[] = {
      "SetRenderState",
      "SetSamplerState",
      "SetTextureStageState",
      "SetTexture",
      "SetTransform",
      "SetViewport",
      "SetScissorRect",
      "SetMaterial",
      "SetLight",
      "LightEnable",
      "SetClipPlane",
      "SetFVF",
      "SetVertexDeclaration",
      "SetStreamSource",
      "SetIndices",
      "SetVertexShader",
      "SetPixelShader",
      "SetRenderTarget",
      "SetDepthStencilSurface",
      "Clear",
      "BeginScene",
      "EndScene",
      "Present",
      "DrawPrimitive",
      "DrawIndexedPrimitive",
      "DrawPrimitiveUP",
      "DrawIndexedPrimitiveUP",
      "ColorFill",
      "StretchRect",
      "UpdateSurface",
      "UpdateTexture",
      "Reset",
  };
  const size_t index = static_cast<size_t>(call);
  // A value past the end of the table gives a name too, so the result is never null.
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "Unknown";
}

HRESULT CreateVertexShaderGLSL(IDirect3DDevice9* device, const char* source, IDirect3DVertexShader9** shader,
                               std::string* error_log) {
  if (!device || !shader) return D3DERR_INVALIDCALL;
  IUnknown* out = nullptr;
  // The flag and the cast below must agree: true makes a vertex_shader_t, which is what the
  // IUnknown is cast back to. After a failure out is null, and so is the caller's pointer.
  HRESULT hr = as_device(device)->create_glsl_shader(true, source, &out, error_log);
  *shader = static_cast<vertex_shader_t*>(out);
  return hr;
}

HRESULT CreatePixelShaderGLSL(IDirect3DDevice9* device, const char* source, IDirect3DPixelShader9** shader,
                              std::string* error_log) {
  if (!device || !shader) return D3DERR_INVALIDCALL;
  IUnknown* out = nullptr;
  // The same pairing for pixel shaders: false makes a pixel_shader_t, the type cast to below.
  HRESULT hr = as_device(device)->create_glsl_shader(false, source, &out, error_log);
  *shader = static_cast<pixel_shader_t*>(out);
  return hr;
}

}  // namespace platform::d3d9
