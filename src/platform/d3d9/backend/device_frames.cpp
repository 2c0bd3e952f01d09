// Frame reuse: each frame's calls are written into a list; a frame whose
// list repeats the frame before's is held back from GL and, when it reaches
// Present unchanged, the back buffer (which already holds its picture) is
// shown again instead of drawing it anew. See device.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/base/debug_output.h"
#include "platform/d3d9/backend/device.h"

namespace platform::d3d9 {
namespace {

// Every object a state record holds a reference on.
template <class F>
void for_each_binding(device_state_t& s, F&& f) {
  for (IDirect3DBaseTexture9* texture : s.textures) f(texture);
  for (const stream_binding_t& stream : s.streams) f(static_cast<IDirect3DVertexBuffer9*>(stream.buffer));
  f(static_cast<IDirect3DIndexBuffer9*>(s.indices));
  f(static_cast<IDirect3DVertexDeclaration9*>(s.declaration));
  f(static_cast<IDirect3DVertexShader9*>(s.vertex_shader));
  f(static_cast<IDirect3DPixelShader9*>(s.pixel_shader));
  f(static_cast<IDirect3DSurface9*>(s.render_target));
  f(static_cast<IDirect3DSurface9*>(s.depth_stencil));
}

void add_ref(IUnknown* object) {
  if (object) object->AddRef();
}
void release(IUnknown* object) {
  if (object) object->Release();
}

void forget_bindings(device_state_t& s) {
  s.textures.fill(nullptr);
  for (stream_binding_t& stream : s.streams) stream = {};
  s.indices = nullptr;
  s.declaration = nullptr;
  s.vertex_shader = nullptr;
  s.pixel_shader = nullptr;
  s.render_target = nullptr;
  s.depth_stencil = nullptr;
}

const char* op_name(frame_op_t op) {
  static constexpr const char* kNames[] = {"SetRenderState",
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
                                           "SetVertexShaderConstantF",
                                           "SetVertexShaderConstantI",
                                           "SetVertexShaderConstantB",
                                           "SetPixelShaderConstantF",
                                           "SetPixelShaderConstantI",
                                           "SetPixelShaderConstantB",
                                           "SetRenderTarget",
                                           "SetDepthStencilSurface",
                                           "Clear",
                                           "BeginScene",
                                           "EndScene",
                                           "DrawPrimitive",
                                           "DrawIndexedPrimitive",
                                           "DrawPrimitiveUP",
                                           "DrawIndexedPrimitiveUP",
                                           "StretchRect"};
  static_assert(std::size(kNames) == static_cast<size_t>(frame_op_t::stretch_rect) + 1);
  const auto i = static_cast<size_t>(op);
  return i < std::size(kNames) ? kNames[i] : "a call";
}

bool is_draw(frame_op_t op) {
  return op == frame_op_t::draw_primitive || op == frame_op_t::draw_indexed_primitive ||
         op == frame_op_t::draw_primitive_up || op == frame_op_t::draw_indexed_primitive_up;
}

bool covers(const RECT& area, const D3DSURFACE_DESC& desc) {
  return area.left <= 0 && area.top <= 0 && area.right >= static_cast<LONG>(desc.Width) &&
         area.bottom >= static_cast<LONG>(desc.Height);
}

}  // namespace

void going(IUnknown* object) {
  auto* node = dynamic_cast<resource_node_t*>(object);
  if (node && node->device()) node->device()->resource_going();
}

void device_t::set_frame_reuse(bool on) {
  drop_frames();
  listing_ = on && gl_ != nullptr;
}

device_t::gl_hold_t device_t::frame_call_written(frame_op_t op, size_t start) {
  if (matches_before_ && !frame_now_.same_span(frame_before_, start, frame_now_.size() - start)) {
    matches_before_ = false;
    frame_drawn_because(op_name(op));
  }
  if (is_draw(op)) note_frame_draw();
  // A call made by another held-back call finds the renderer held already.
  if (!deferring_ || !gl_) return gl_hold_t();
  // A frame that differs from the one before stays held back to the end
  // when it may be drawn in part, which only its whole list can tell.
  if (!frame_clean_ || !before_valid_ || (!matches_before_ && !starts_match_)) {
    // The frame changed: what was held back is drawn, this call and the
    // rest of the frame go to GL as they come.
    replay_frame(start);
    return gl_hold_t();
  }
  held_gl_ = std::move(gl_);
  return gl_hold_t(this);
}

void device_t::note_frame_clear(DWORD count, DWORD flags, const RECT& area) {
  if (!listing_ || replaying_ || count != 0) return;
  if ((flags & D3DCLEAR_TARGET) && state_.render_target && covers(area, state_.render_target->desc()))
    cleared_colour_.push_back(state_.render_target);
  const surface_t* depth = state_.depth_stencil;
  if (depth && (flags & D3DCLEAR_ZBUFFER) && (!depth->info().stencil || (flags & D3DCLEAR_STENCIL)) &&
      covers(area, depth->desc()))
    cleared_depth_.push_back(depth);
}

// A draw into a target whose contents it may blend with or test against must
// find it cleared earlier in the frame; otherwise drawing the same list twice
// need not give the same picture. The back buffer and the automatic depth
// buffer of a discarding swap chain hold nothing defined after a Present.
void device_t::note_frame_draw() {
  auto cleared = [](const std::vector<const surface_t*>& list, const surface_t* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  const surface_t* target = state_.render_target;
  bool defined = (target == back_buffer_ && presentation_.SwapEffect == D3DSWAPEFFECT_DISCARD) ||
                 cleared(cleared_colour_, target);
  const surface_t* depth = state_.depth_stencil;
  if (depth && uses_depth_or_stencil())
    defined &= (depth == auto_depth_ && (presentation_.Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL)) ||
               cleared(cleared_depth_, depth);
  if (!defined) {
    frame_clean_ = false;
    frame_drawn_because("a draw into a target the frame did not clear");
  }
}

// The copy's source must hold what this frame made of it, or content that
// only changes through calls outside the list (a texture's own level, filled
// by locks and updates). A copy overwrites its area whatever was there, so
// its destination need not have been cleared; one that covers it all leaves
// it as defined as a clear does.
void device_t::note_frame_copy(const surface_t* source, const surface_t* destination, const RECT& area) {
  if (!listing_ || replaying_) return;
  const bool depth = source->info().depth;
  std::vector<const surface_t*>& made = depth ? cleared_depth_ : cleared_colour_;
  const bool made_in_frame = std::find(made.begin(), made.end(), source) != made.end() ||
                             (source == back_buffer_ && presentation_.SwapEffect == D3DSWAPEFFECT_DISCARD);
  const bool drawn_into =
      source->kind() != surface_kind_t::level || (source->desc().Usage & D3DUSAGE_RENDERTARGET) != 0;
  if (drawn_into && !made_in_frame) {
    frame_clean_ = false;
    frame_drawn_because("a copy from a target the frame did not make");
  }
  if (covers(area, destination->desc())) made.push_back(destination);
}

void device_t::content_changing() {
  if (!listing_) return;
  if (std::this_thread::get_id() != frame_thread_) {
    changed_elsewhere_.store(true, std::memory_order_relaxed);
    return;
  }
  frame_clean_ = false;
  frame_drawn_because("a resource written or read back (lock, update, copy)");
  if (deferring_ && gl_) replay_frame(frame_now_.size());
}

void device_t::resource_going() {
  // Its address may come back as another object's, which a list could not
  // tell apart.
  if (!listing_) return;
  if (std::this_thread::get_id() != frame_thread_) {
    changed_elsewhere_.store(true, std::memory_order_relaxed);
    return;
  }
  before_valid_ = false;
  matches_before_ = false;
  frame_clean_ = false;
  frame_drawn_because("a resource released");
}

void device_t::release_held() {
  for (IUnknown* object : held_refs_) object->Release();
  held_refs_.clear();
}

void device_t::replay_frame(size_t end) {
  deferring_ = false;
  // The state goes back to the frame's start (the references the start
  // state held pass to the device's state) and the calls are made again.
  for_each_binding(state_, release);
  state_ = frame_start_state_;
  forget_bindings(frame_start_state_);
  texture_cores_ = frame_start_cores_;
  in_scene_ = frame_start_in_scene_;
  layout_valid_ = false;
  dirty_ = kDirtyAll;
  replaying_ = true;
  frame_reader_t in(frame_now_, end);
  while (!in.done()) {
    replaying_at_ = in.offset();
    replay_call(in);
  }
  replaying_ = false;
  release_held();
}

bool device_t::frame_presenting() {
  if (changed_elsewhere_.exchange(false, std::memory_order_relaxed)) {
    frame_clean_ = false;
    before_valid_ = false;
    frame_drawn_because("a resource changed on another thread");
  }
  if (!deferring_) return false;
  if (frame_clean_ && matches_before_ && before_valid_ && frame_now_.size() == frame_before_.size()) {
    deferring_ = false;
    // GL still has what the last drawn frame left; the state moved on.
    dirty_ = kDirtyAll;
    for_each_binding(frame_start_state_, release);
    forget_bindings(frame_start_state_);
    release_held();
    ++frames_reused_;
    return true;
  }
  const std::optional<RECT> damage =
      frame_clean_ && before_valid_ && starts_match_ ? frame_damage_now(&capture_damages_) : std::nullopt;
  if (worth_drawing_in_part(damage)) {
    clipping_ = true;
    damage_clip_ = *damage;
    drew_in_part_ = true;
    ++frames_in_part_;
  }
  replay_frame(frame_now_.size());
  clipping_ = false;
  return false;
}

std::optional<RECT> device_t::frame_damage_now(std::vector<capture_damage_t>* captures) const {
  if (!back_buffer_) return std::nullopt;
  const device_state_t& s = start_now_;
  damage_start_t start;
  start.fvf = s.fvf;
  start.declaration = s.declaration != nullptr;
  start.vertex_shader = s.vertex_shader != nullptr;
  start.vertex_blend = s.render[D3DRS_VERTEXBLEND] != 0 || s.render[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0;
  start.world = s.world[0];
  start.view = s.view;
  start.projection = s.projection;
  start.viewport = s.viewport;
  start.render_target = static_cast<const IDirect3DSurface9*>(s.render_target);
  for (size_t i = 0; i < start.textures.size(); ++i) start.textures[i] = s.textures[i];
  // The lists' surfaces are alive: a release makes the list before invalid.
  const damage_target_t target{
      static_cast<const IDirect3DSurface9*>(back_buffer_), static_cast<LONG>(back_buffer_->desc().Width),
      static_cast<LONG>(back_buffer_->desc().Height),
      [](const void* surface) -> const void* {
        if (!surface) return nullptr;
        auto* s = static_cast<surface_t*>(static_cast<IDirect3DSurface9*>(const_cast<void*>(surface)));
        return s->container() ? static_cast<const void*>(s->container()->self()) : nullptr;
      },
      keeps_valid_};
  return frame_damage(frame_before_, frame_now_, start, target, captures);
}

// Beyond about half the picture, one clipped pass saves little over a
// whole one, and a frame that moves everywhere is drawn whole.
bool device_t::worth_drawing_in_part(const std::optional<RECT>& damage) const {
  if (!damage || !back_buffer_) return false;
  const int64_t area = int64_t{damage->right - damage->left} * (damage->bottom - damage->top);
  const int64_t whole = int64_t{back_buffer_->desc().Width} * back_buffer_->desc().Height;
  return area * 2 <= whole;
}

void device_t::frame_presented(bool reused, bool shown) {
  if (!listing_) return;
  const bool repeated =
      frame_clean_ && matches_before_ && before_valid_ && shown && frame_now_.size() == frame_before_.size();
  log_frame_cause(repeated || reused);
  captures_presented(!reused);
  // A frame drawn whole that could have been drawn in part makes the next
  // one held back, so that it can be.
  bool small_change = drew_in_part_;
  if (!reused && !repeated && !drew_in_part_ && frame_clean_ && before_valid_ && starts_match_ && shown)
    small_change = worth_drawing_in_part(frame_damage_now());
  drew_in_part_ = false;
  if (!reused) {
    frame_now_.swap(frame_before_);
    std::swap(start_now_, start_before_);
  }
  frame_now_.clear();
  start_now_ = state_;
  starts_match_ = same_values(start_now_, start_before_);
  before_valid_ = frame_clean_ && shown;
  frame_clean_ = true;
  matches_before_ = true;
  cleared_colour_.clear();
  cleared_depth_.clear();
  // The next frame is held back once a frame has repeated the one before,
  // or when frames were reused a moment ago: a still screen with a mark
  // that blinks now and then changes one frame and stands again from the
  // next, which is then reused at once rather than drawn a second time.
  frames_since_reuse_ = reused ? 0 : std::min(frames_since_reuse_ + 1, kRecentReuse + 1);
  deferring_ = repeated || (before_valid_ && frames_since_reuse_ <= kRecentReuse) ||
               (before_valid_ && starts_match_ && small_change);
  if (deferring_) {
    frame_start_state_ = state_;
    for_each_binding(frame_start_state_, add_ref);
    frame_start_cores_ = texture_cores_;
    frame_start_in_scene_ = in_scene_;
  }
}

// The first cause of each run of drawn frames, when asked for: enough to
// find what keeps a still screen from being reused.
void device_t::log_frame_cause(bool repeated) {
  static const bool wanted = std::getenv("OSTRAWEN_FRAME_REUSE_LOG") != nullptr;
  const char* cause = repeated                                    ? nullptr
                      : drew_in_part_                             ? "drawn in part, where it differs"
                      : drawn_because_                            ? drawn_because_
                      : frame_now_.size() != frame_before_.size() ? "the frame has fewer or more calls"
                                                                  : "the frame before was drawn";
  drawn_because_ = nullptr;
  if (!wanted || cause == logged_because_) {
    ++drawn_in_a_row_;
    return;
  }
  char line[200];
  std::snprintf(line, sizeof line, "frame reuse: %s (after %llu frames %s)\n",
                cause ? cause : "frames reused", static_cast<unsigned long long>(drawn_in_a_row_),
                logged_because_ ? "drawn" : "reused");
  OutputDebugStringA(line);
  logged_because_ = cause;
  drawn_in_a_row_ = 1;
}

void device_t::drop_frames() {
  if (deferring_ && gl_) replay_frame(frame_now_.size());
  window_current_ = false;
  frame_now_.clear();
  frame_before_.clear();
  before_valid_ = false;
  matches_before_ = false;
  frame_clean_ = false;
  frames_since_reuse_ = kRecentReuse + 1;
  start_now_ = state_;
  starts_match_ = false;
  drew_in_part_ = false;
  forget_capture_keeps();
  cleared_colour_.clear();
  cleared_depth_.clear();
}

namespace {
bool g_frame_reuse_default = true;
}  // namespace

bool frame_reuse_default() { return g_frame_reuse_default; }
void set_frame_reuse_default(bool on) { g_frame_reuse_default = on; }

void set_frame_reuse(IDirect3DDevice9* device, bool on) {
  if (device) as_device(device)->set_frame_reuse(on);
}

uint64_t frames_reused(IDirect3DDevice9* device) { return device ? as_device(device)->frames_reused() : 0; }

uint64_t frames_drawn_in_part(IDirect3DDevice9* device) {
  return device ? as_device(device)->frames_drawn_in_part() : 0;
}

uint64_t presents_left_out(IDirect3DDevice9* device) {
  return device ? as_device(device)->presents_left_out() : 0;
}

// ---------------------------------------------------------------------------
// Replay: each call read back in the order frame_call wrote it.

void device_t::replay_call(frame_reader_t& in) {
  const auto op = in.get<frame_op_t>();
  auto d = [&in] { return in.get<DWORD>(); };
  auto u = [&in] { return in.get<UINT>(); };
  auto f = [&in] { return in.get<float>(); };
  switch (op) {
    case frame_op_t::set_render_state: {
      const auto state = in.get<D3DRENDERSTATETYPE>();
      SetRenderState(state, d());
      break;
    }
    case frame_op_t::set_sampler_state: {
      const DWORD sampler = d();
      const auto type = in.get<D3DSAMPLERSTATETYPE>();
      SetSamplerState(sampler, type, d());
      break;
    }
    case frame_op_t::set_texture_stage_state: {
      const DWORD stage = d();
      const auto type = in.get<D3DTEXTURESTAGESTATETYPE>();
      SetTextureStageState(stage, type, d());
      break;
    }
    case frame_op_t::set_texture: {
      const DWORD stage = d();
      SetTexture(stage, static_cast<IDirect3DBaseTexture9*>(const_cast<void*>(in.get<const void*>())));
      break;
    }
    case frame_op_t::set_transform: {
      const auto type = in.get<D3DTRANSFORMSTATETYPE>();
      SetTransform(type, static_cast<const D3DMATRIX*>(in.blob()));
      break;
    }
    case frame_op_t::set_viewport:
      SetViewport(static_cast<const D3DVIEWPORT9*>(in.blob()));
      break;
    case frame_op_t::set_scissor_rect:
      SetScissorRect(static_cast<const RECT*>(in.blob()));
      break;
    case frame_op_t::set_material:
      SetMaterial(static_cast<const D3DMATERIAL9*>(in.blob()));
      break;
    case frame_op_t::set_light: {
      const DWORD index = d();
      SetLight(index, static_cast<const D3DLIGHT9*>(in.blob()));
      break;
    }
    case frame_op_t::light_enable: {
      const DWORD index = d();
      LightEnable(index, in.get<BOOL>());
      break;
    }
    case frame_op_t::set_clip_plane: {
      const DWORD index = d();
      SetClipPlane(index, static_cast<const float*>(in.blob()));
      break;
    }
    case frame_op_t::set_fvf:
      SetFVF(d());
      break;
    case frame_op_t::set_vertex_declaration:
      SetVertexDeclaration(
          static_cast<IDirect3DVertexDeclaration9*>(const_cast<void*>(in.get<const void*>())));
      break;
    case frame_op_t::set_stream_source: {
      const UINT stream = u();
      auto* buffer = static_cast<IDirect3DVertexBuffer9*>(const_cast<void*>(in.get<const void*>()));
      const UINT offset = u();
      SetStreamSource(stream, buffer, offset, u());
      break;
    }
    case frame_op_t::set_indices:
      SetIndices(static_cast<IDirect3DIndexBuffer9*>(const_cast<void*>(in.get<const void*>())));
      break;
    case frame_op_t::set_vertex_shader:
      SetVertexShader(static_cast<IDirect3DVertexShader9*>(const_cast<void*>(in.get<const void*>())));
      break;
    case frame_op_t::set_pixel_shader:
      SetPixelShader(static_cast<IDirect3DPixelShader9*>(const_cast<void*>(in.get<const void*>())));
      break;
    case frame_op_t::set_vs_constant_f:
    case frame_op_t::set_ps_constant_f: {
      const UINT start = u();
      const auto* data = static_cast<const float*>(in.blob());
      const UINT count = u();
      if (op == frame_op_t::set_vs_constant_f)
        SetVertexShaderConstantF(start, data, count);
      else
        SetPixelShaderConstantF(start, data, count);
      break;
    }
    case frame_op_t::set_vs_constant_i:
    case frame_op_t::set_ps_constant_i: {
      const UINT start = u();
      const auto* data = static_cast<const int*>(in.blob());
      const UINT count = u();
      if (op == frame_op_t::set_vs_constant_i)
        SetVertexShaderConstantI(start, data, count);
      else
        SetPixelShaderConstantI(start, data, count);
      break;
    }
    case frame_op_t::set_vs_constant_b:
    case frame_op_t::set_ps_constant_b: {
      const UINT start = u();
      const auto* data = static_cast<const BOOL*>(in.blob());
      const UINT count = u();
      if (op == frame_op_t::set_vs_constant_b)
        SetVertexShaderConstantB(start, data, count);
      else
        SetPixelShaderConstantB(start, data, count);
      break;
    }
    case frame_op_t::set_render_target: {
      const DWORD index = d();
      SetRenderTarget(index, static_cast<IDirect3DSurface9*>(const_cast<void*>(in.get<const void*>())));
      break;
    }
    case frame_op_t::set_depth_stencil_surface:
      SetDepthStencilSurface(static_cast<IDirect3DSurface9*>(const_cast<void*>(in.get<const void*>())));
      break;
    case frame_op_t::clear: {
      const DWORD count = d();
      const auto* rects = static_cast<const D3DRECT*>(in.blob());
      const DWORD flags = d();
      const D3DCOLOR color = d();
      const float z = f();
      Clear(count, rects, flags, color, z, d());
      break;
    }
    case frame_op_t::begin_scene:
      BeginScene();
      break;
    case frame_op_t::end_scene:
      EndScene();
      break;
    case frame_op_t::draw_primitive: {
      const auto type = in.get<D3DPRIMITIVETYPE>();
      const UINT start = u();
      DrawPrimitive(type, start, u());
      break;
    }
    case frame_op_t::draw_indexed_primitive: {
      const auto type = in.get<D3DPRIMITIVETYPE>();
      const INT base = in.get<INT>();
      const UINT min_index = u(), vertices = u(), start = u();
      DrawIndexedPrimitive(type, base, min_index, vertices, start, u());
      break;
    }
    case frame_op_t::draw_primitive_up: {
      const auto type = in.get<D3DPRIMITIVETYPE>();
      const UINT primitives = u();
      const void* vertices = in.blob();
      DrawPrimitiveUP(type, primitives, vertices, u());
      break;
    }
    case frame_op_t::draw_indexed_primitive_up: {
      const auto type = in.get<D3DPRIMITIVETYPE>();
      const UINT min_index = u(), vertex_count = u(), primitives = u();
      const void* indices = in.blob();
      const auto format = in.get<D3DFORMAT>();
      const void* vertices = in.blob();
      DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitives, indices, format, vertices, u());
      break;
    }
    case frame_op_t::stretch_rect: {
      auto* source = static_cast<IDirect3DSurface9*>(const_cast<void*>(in.get<const void*>()));
      const auto* source_rect = static_cast<const RECT*>(in.blob());
      auto* destination = static_cast<IDirect3DSurface9*>(const_cast<void*>(in.get<const void*>()));
      const auto* destination_rect = static_cast<const RECT*>(in.blob());
      StretchRect(source, source_rect, destination, destination_rect, in.get<D3DTEXTUREFILTERTYPE>());
      break;
    }
  }
}

}  // namespace platform::d3d9
