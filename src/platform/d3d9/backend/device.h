// The Direct3D 9 device: the CPU copy of every state, argument checks with
// Direct3D's results, resource creation and copies, and the draws, which go
// to the GL renderer or, on a recording device, only into the call log.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/backend/device_state.h"
#include "platform/d3d9/backend/frame_damage.h"
#include "platform/d3d9/backend/frame_list.h"
#include "platform/d3d9/backend/gl_renderer.h"
#include "platform/d3d9/backend/resources.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/menu_bar.h"

namespace platform::d3d9 {

// Whether a device made now reuses frames (set_frame_reuse_default).
bool frame_reuse_default();

// Where a picture goes in an area of another size: scaled by the smaller of
// the two ratios and centred (the area itself when the sizes are equal).
RECT FitCentred(const RECT& picture, const RECT& area);

class device_t final : public com_object_t<IDirect3DDevice9> {
 public:
  // Creates the device; on failure returns the error and leaves *out null.
  static HRESULT create(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior,
                        D3DPRESENT_PARAMETERS* presentation, bool recording, IDirect3DDevice9** out);
  ~device_t() override;

  // IDirect3DDevice9
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT EvictManagedResources() override;
  HRESULT GetDirect3D(IDirect3D9** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
  HRESULT SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* image) override;
  void SetCursorPosition(int x, int y, DWORD flags) override;
  BOOL ShowCursor(BOOL show) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentation) override;
  HRESULT Present(const RECT* source, const RECT* destination, HWND override_window,
                  const RGNDATA* dirty_region) override;
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                        IDirect3DSurface9** surface) override;
  HRESULT SetDialogBoxMode(BOOL enable) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT CreateCubeTexture(UINT edge_length, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DCubeTexture9** texture, HANDLE* shared) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                             DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                             HANDLE* shared) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard,
                                    IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                        const POINT* destination_point) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination) override;
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                      const RECT* destination_rect, D3DTEXTUREFILTERTYPE filter) override;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT GetMaterial(D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT ValidateDevice(DWORD* passes) override;
  HRESULT SetScissorRect(const RECT* rect) override;
  HRESULT GetScissorRect(RECT* rect) override;
  HRESULT SetSoftwareVertexProcessing(BOOL software) override;
  BOOL GetSoftwareVertexProcessing() override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                               UINT start_index, UINT primitive_count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                 UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                 const void* vertices, UINT stride) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT GetFVF(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
  HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) override;
  HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override;

  // For resources and the platform functions.
  gl_renderer_t* gl() const { return gl_.get(); }
  bool recording() const { return !gl_; }
  void link(resource_node_t* node);
  void unlink(resource_node_t* node);
  // Ends the pending batch: its draws must reach GL before what follows.
  void flush_batch() {
    if (gl_ && gl_->batch_pending()) gl_->flush();
  }
  // A texture's CPU pixels changed: draws after this one upload them.
  void texture_changed() {
    flush_batch();
    dirty_ |= kDirtyTextures;
  }
  void simulate_lost(int lost_polls);
  void set_failing_reads(failing_read_t which) { failing_reads_ = std::move(which); }
  HRESULT create_glsl_shader(bool vertex, const char* source, IUnknown** out, std::string* log);
  void shader_gone(shader_core_t* shader);
  void declaration_gone(vertex_declaration_t* declaration);
  std::span<const recorded_call_t> calls() const { return {log_.data(), log_.size()}; }
  void clear_calls() { log_.clear(); }
  UINT default_pool_count() const;
  const D3DCAPS9& caps() const { return caps_; }

  // Frame reuse (device_frames.cpp). Every call that draws or sets a state a
  // draw reads is written into this frame's list. A frame whose list is the
  // same as the one before has its calls held back, not sent to GL; when it
  // reaches Present still the same as the frame before, the back buffer
  // (which the device keeps itself, apart from the window) already holds its
  // picture and is shown again. Anything the list does not describe (a
  // resource's contents written or read, a Reset, a resource gone, a draw
  // into a target whose earlier contents it might depend on) sends the held
  // calls to GL at once and makes the frame count as changed.
  void content_changing();
  void resource_going();
  void set_frame_reuse(bool on);
  uint64_t frames_reused() const { return frames_reused_; }
  uint64_t frames_drawn_in_part() const { return frames_in_part_; }
  uint64_t presents_in_part() const { return presents_in_part_; }
  uint64_t presents_left_out() const { return presents_left_out_; }
  // Whether frames are written into lists (frame reuse is on).
  bool listing_frames() const { return listing_; }

 private:
  device_t() = default;

  // While a held-back call runs, the device has no GL renderer: the call
  // checks its arguments and changes the state as a recording device does.
  class gl_hold_t {
   public:
    gl_hold_t() = default;
    explicit gl_hold_t(device_t* device) : device_(device) {}
    gl_hold_t(const gl_hold_t&) = delete;
    gl_hold_t& operator=(const gl_hold_t&) = delete;
    ~gl_hold_t() {
      if (device_) device_->gl_ = std::move(device_->held_gl_);
    }

   private:
    device_t* device_ = nullptr;
  };
  template <class... A>
  [[nodiscard]] gl_hold_t frame_call(frame_op_t op, const A&... args) {
    if (!listing_ || replaying_) return gl_hold_t();
    const size_t start = frame_now_.size();
    frame_now_.put(op);
    (put_frame_arg(args), ...);
    return frame_call_written(op, start);
  }
  template <class T>
  void put_frame_arg(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
      static_assert(std::is_base_of_v<IUnknown, std::remove_cv_t<std::remove_pointer_t<T>>>);
      frame_now_.put(static_cast<const void*>(value));
      // A held-back frame keeps what it names alive until it is drawn.
      if (deferring_ && value) {
        IUnknown* object = const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(value);
        object->AddRef();
        held_refs_.push_back(object);
      }
    } else {
      frame_now_.put(value);
    }
  }
  gl_hold_t frame_call_written(frame_op_t op, size_t start);
  // A clear of `flags` that covered `area` of the current targets.
  void note_frame_clear(DWORD count, DWORD flags, const RECT& area);
  void note_frame_draw();
  // A copy from `source` into the `area` of `destination`.
  void note_frame_copy(const surface_t* source, const surface_t* destination, const RECT& area);
  // Sends the first `end` bytes of this frame's list to GL, from the state
  // the frame started with.
  void replay_frame(size_t end);
  void replay_call(frame_reader_t& in);
  void release_held();
  // Around Present: whether the kept picture is shown again; then the next
  // frame's list starts (`shown`: a picture reached the window).
  bool frame_presenting();
  void frame_presented(bool reused, bool shown);
  // The area the frame list differs from the one before in, where bounded
  // (and into `captures`, where each capture of the back buffer may).
  std::optional<RECT> frame_damage_now(std::vector<capture_damage_t>* captures = nullptr) const;
  // Whether a frame differing from the one before in `damage` is drawn
  // there only: a small enough part of the back buffer.
  bool worth_drawing_in_part(const std::optional<RECT>& damage) const;
  void drop_frames();
  HRESULT initialise(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND window, DWORD behavior,
                     D3DPRESENT_PARAMETERS* presentation, bool recording);
  HRESULT make_swap_chain(const D3DPRESENT_PARAMETERS& presentation);
  void reset_bindings_and_state();
  void set_render_target_internal(surface_t* surface);
  void set_depth_stencil_internal(surface_t* surface);
  // Whether a test made this state read fail (set_failing_state_reads).
  bool read_fails(state_read_t read, DWORD index = 0, DWORD type = 0) const {
    return failing_reads_ && failing_reads_(read, index, type);
  }
  void record(call_t call, DWORD a = 0, DWORD b = 0, DWORD c = 0) {
    if (recording_log_ && log_.size() < kMaxLog) log_.push_back({call, a, b, c});
  }
  // Before a state change that reaches GL: the pending batch was drawn with
  // the old state.
  void changing(uint32_t bits) {
    if (bits) {
      flush_batch();
      dirty_ |= bits;
    }
  }
  const vertex_layout_t* current_layout();
  // The layout of a flexible vertex format, made once per format and kept, so
  // switching formats back and forth allocates nothing; null for a format
  // this layer cannot draw.
  const vertex_layout_t* fvf_layout(DWORD fvf);
  // What a draw from user memory leaves unset: stream 0 (and the indices).
  void unset_stream0_and(bool indices);
  // `needs_depth`: the operation tests or writes depth or stencil.
  gl_draw_inputs_t draw_inputs(bool needs_depth);
  bool uses_depth_or_stencil() const;
  HRESULT begin_draw();
  HRESULT check_texture_format(D3DFORMAT format, DWORD usage, D3DPOOL pool, const format_info_t** info);
  void log_error(const char* call, HRESULT hr) const;
  template <typename Bank, typename T>
  HRESULT set_constants(Bank& bank, UINT start, const T* data, UINT count, uint64_t& version);
  template <typename Bank, typename T>
  HRESULT get_constants(const Bank& bank, UINT start, T* data, UINT count) const;

  static constexpr size_t kMaxLog = size_t{1} << 22;

  IDirect3D9* direct3d_ = nullptr;
  D3DDEVICE_CREATION_PARAMETERS creation_{};
  D3DPRESENT_PARAMETERS presentation_{};
  D3DCAPS9 caps_{};
  HWND window_ = nullptr;
  std::unique_ptr<gl_renderer_t> gl_;
  bool recording_log_ = false;
  std::vector<recorded_call_t> log_;
  failing_read_t failing_reads_;

  device_state_t state_;
  std::array<texture_core_t*, D3D_MAX_SAMPLERS> texture_cores_{};
  uint32_t dirty_ = kDirtyAll;
  uint64_t vs_version_ = 1;
  uint64_t ps_version_ = 1;
  uint64_t next_shader_id_ = 1;
  std::unordered_map<DWORD, std::unique_ptr<vertex_layout_t>> fvf_layouts_;
  const vertex_layout_t* layout_ = nullptr;
  bool layout_valid_ = false;

  surface_t* back_buffer_ = nullptr;
  surface_t* auto_depth_ = nullptr;
  resource_node_t* resources_ = nullptr;

  bool in_scene_ = false;
  int lost_polls_ = 0;
  bool needs_reset_ = false;
  // The menu bar drawn over the picture at present, reused frame to frame.
  platform::win32::menu_picture_t menu_picture_;
  std::vector<RECT> menu_rects_;
  HWND menu_window_ = nullptr;
  uint32_t menu_version_ = 0;
  uint32_t menu_uploads_ = 0;
  int menu_window_width_ = 0;
  int menu_window_height_ = 0;
  bool menu_cached_ = false;
  bool menu_shown_ = false;
  // Frame reuse.
  bool listing_ = false;        // frames are written into lists
  bool deferring_ = false;      // this frame's calls are held back
  bool replaying_ = false;      // the held calls are being made
  bool frame_clean_ = true;     // the list describes the whole frame
  bool matches_before_ = true;  // the list so far is the frame before's
  bool before_valid_ = false;   // the frame before's list describes its picture
  frame_list_t frame_now_, frame_before_;
  std::unique_ptr<gl_renderer_t> held_gl_;
  std::vector<IUnknown*> held_refs_;
  device_state_t frame_start_state_{};  // holds a reference on each binding
  std::array<texture_core_t*, D3D_MAX_SAMPLERS> frame_start_cores_{};
  bool frame_start_in_scene_ = false;
  std::vector<const surface_t*> cleared_colour_, cleared_depth_;
  uint64_t frames_reused_ = 0;
  // Drawing in part: a frame that differs from the one before only within
  // a small area is drawn there alone (every draw and clear into the back
  // buffer clipped to `damage_clip_`) over the picture the back buffer kept.
  // The states each list started from must be the same.
  device_state_t start_now_{}, start_before_{};
  bool starts_match_ = false;
  bool clipping_ = false;
  RECT damage_clip_{};
  bool drew_in_part_ = false;
  uint64_t frames_in_part_ = 0;
  // Captures of the back buffer into a texture go through a kept copy, one
  // per capture of the frame in order (see device_captures.cpp): drawn in
  // part, a capture is taken again only within the damage, over what the
  // same capture took the frame before. A scaled capture keeps its result,
  // at the destination level's size, for the same rectangles and filter.
  struct capture_keep_t {
    uint32_t texture = 0;
    LONG width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool scaled = false;
    RECT source{}, destination{};
    bool linear = false;
  };
  std::vector<capture_keep_t> capture_keeps_;
  // Drawn in part, the damage each capture's own reading may meet, and the
  // offset in the list of the call being replayed.
  std::vector<capture_damage_t> capture_damages_;
  size_t replaying_at_ = 0;
  size_t captures_taken_ = 0;  // this frame's captures so far
  bool keeps_valid_ = false;   // every capture of the frame before is kept whole
  bool keeps_failed_ = false;  // a capture of this frame could not be kept
  std::optional<bool> capture_through_keep(surface_t* source, const RECT& s, surface_t* destination,
                                           const RECT& d, bool linear);
  bool scaled_capture_through_keep(capture_keep_t& keep, surface_t* source, const RECT& s,
                                   surface_t* destination, const RECT& d, bool linear);
  void captures_presented(bool drawn);
  void delete_capture_keeps();
  // The keeps serve no later frame (their textures stay for reuse).
  void forget_capture_keeps();
  uint64_t presents_in_part_ = 0;
  // Frames presented since one was reused; within kRecentReuse of one the
  // next frame is held back on the guess that the screen stands still.
  static constexpr uint32_t kRecentReuse = 2;
  uint32_t frames_since_reuse_ = kRecentReuse + 1;
  // Why the frame is drawn, the first cause met (null: it may be reused);
  // logged when it changes if OSTRAWEN_FRAME_REUSE_LOG is set.
  const char* drawn_because_ = nullptr;
  const char* logged_because_ = nullptr;
  uint64_t drawn_in_a_row_ = 0;
  void frame_drawn_because(const char* cause) {
    if (!drawn_because_) drawn_because_ = cause;
  }
  void log_frame_cause(bool repeated);
  // What the window shows: the picture of the last present that reached it.
  bool window_current_ = false;
  HWND shown_window_ = nullptr;
  uint32_t shown_exposures_ = 0;
  RECT shown_src_{}, shown_dst_{};
  bool shown_menu_ = false;
  uint32_t shown_menu_version_ = 0;
  uint64_t presents_left_out_ = 0;
  // Another thread wrote a resource: the frame it falls in is not reused.
  std::thread::id frame_thread_ = std::this_thread::get_id();
  std::atomic<bool> changed_elsewhere_{false};
  BOOL software_vp_ = FALSE;
  BOOL dialog_box_mode_ = FALSE;
  BOOL cursor_shown_ = FALSE;
  void* cursor_ = nullptr;  // SDL_Cursor
};

inline device_t* as_device(IDirect3DDevice9* device) { return static_cast<device_t*>(device); }

}  // namespace platform::d3d9
