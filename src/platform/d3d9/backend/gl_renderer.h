// The OpenGL side of a device: one context, a shadow of the GL state so that
// no call repeats what GL already has, the fixed-function and effect
// programs, framebuffers for render targets, the streaming buffers of the
// *UP draws and the batch that merges consecutive compatible draws.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/backend/device_state.h"
#include "platform/d3d9/backend/ffp_program.h"
#include "platform/d3d9/backend/formats.h"
#include "platform/d3d9/backend/frame_pacer.h"
#include "platform/d3d9/backend/program_binaries.h"
#include "platform/d3d9/backend/resources.h"
#include "platform/d3d9/backend/window_part_copy.h"
#include "platform/d3d9/vertex_layout.h"

struct SDL_Window;

namespace platform::d3d9 {

// Groups of state a Set* call can change; the renderer re-applies only these.
enum dirty_bits_t : uint32_t {
  kDirtyBlend = 1u << 0,
  kDirtyDepth = 1u << 1,
  kDirtyStencil = 1u << 2,
  kDirtyRaster = 1u << 3,
  kDirtyScissor = 1u << 4,
  kDirtyViewport = 1u << 5,
  kDirtyFfpKey = 1u << 6,
  kDirtyUniforms = 1u << 7,
  kDirtySamplers = 1u << 8,
  kDirtyTextures = 1u << 9,
  kDirtyVertexInput = 1u << 10,
  kDirtyProgram = 1u << 11,
  kDirtyVsConstants = 1u << 12,
  kDirtyPsConstants = 1u << 13,
  kDirtyTargets = 1u << 14,
  kDirtyAll = (1u << 15) - 1,
};

struct gl_stream_t {
  uint32_t buffer = 0;
  UINT offset = 0;
  UINT stride = 0;
};

// What a draw needs besides the state record.
struct gl_draw_inputs_t {
  const vertex_layout_t* layout = nullptr;
  std::array<uint32_t, D3D_MAX_SAMPLERS> textures{};
  std::array<uint8_t, D3D_MAX_SAMPLERS> texture_kind{};  // 0 none, 1 2-D, 2 cube
  const shader_core_t* vertex_shader = nullptr;
  const shader_core_t* pixel_shader = nullptr;
  gl_image_t color;
  gl_image_t depth;
  bool depth_is_depth_stencil = false;
  uint64_t vs_constants_version = 0;
  uint64_t ps_constants_version = 0;
  // Draws reach only this area of the colour target (null: anywhere the
  // states let them).
  const RECT* clip = nullptr;
};

class gl_renderer_t {
 public:
  // Makes the context on the window; null with a message on failure.
  static std::unique_ptr<gl_renderer_t> create(SDL_Window* window, std::string* error);
  ~gl_renderer_t();
  gl_renderer_t(const gl_renderer_t&) = delete;
  gl_renderer_t& operator=(const gl_renderer_t&) = delete;

  uint64_t calls() const { return calls_; }
  uint64_t draws() const { return draws_; }
  bool has_s3tc() const { return s3tc_; }
  float max_anisotropy() const { return max_anisotropy_; }
  std::string renderer_name() const { return renderer_name_; }

  // Textures. Rectangles are in pixels of the level; `data` is the first
  // byte of the rectangle, `pitch` the bytes between its rows.
  uint32_t create_texture(bool cube, const format_info_t& info, UINT width, UINT height, UINT levels);
  void delete_texture(uint32_t texture);
  void upload(const gl_image_t& image, const format_info_t& info, const RECT& rect, const uint8_t* data,
              UINT pitch);
  bool read(const gl_image_t& image, const format_info_t& info, const RECT& rect, uint8_t* out, UINT pitch);
  void fill(const gl_image_t& image, const format_info_t& info, const RECT& rect, D3DCOLOR color);
  bool blit(const gl_image_t& source, const format_info_t& source_info, const RECT& source_rect,
            const gl_image_t& destination, const format_info_t& destination_info,
            const RECT& destination_rect, bool linear, const RECT* scissor = nullptr);
  void generate_mipmaps(uint32_t texture, bool cube);
  // The most detailed level sampled (a managed texture's LOD).
  void set_base_level(uint32_t texture, bool cube, UINT level);

  // Buffers.
  uint32_t create_buffer(size_t size);
  void delete_buffer(uint32_t buffer);
  void upload_buffer(uint32_t buffer, size_t offset, size_t size, const void* data);

  // Shaders of the game's effects: full GLSL sources.
  uint32_t compile_shader(bool vertex, const std::string& source, std::string* log);
  void delete_shader(uint32_t shader, uint64_t id);

  // Clear of the current targets within `area` (render-target pixels).
  // `whole_target`: the area covers the whole colour target, whose storage
  // is 8 bits a channel (`opaque`: it has no alpha, which reads as 1).
  void clear(const device_state_t& state, const gl_draw_inputs_t& in, DWORD flags, D3DCOLOR color, float z,
             DWORD stencil, const RECT& area, bool whole_target = false, bool opaque = false);
  // Copies the back buffer to the window and swaps.
  // Window pixels drawn over the presented picture (the menu bar and its open
  // popup): only the listed rectangles, which are opaque, are copied.
  struct overlay_t {
    const uint32_t* pixels = nullptr;  // 0xAARRGGBB, rows top-down
    int width = 0;
    int height = 0;
    uint32_t version = 0;  // the pixels are uploaded again only when it changes
    const RECT* rects = nullptr;
    int rect_count = 0;
  };
  void present(const gl_image_t& back_buffer, const RECT& source, const RECT& destination, UINT interval,
               const overlay_t* overlay = nullptr);
  // Whether present_part can show a part of a picture on this window.
  bool can_present_part() { return part_copy_.available(window_); }
  // Shows `area` (back-buffer pixels, within `source`) of the back buffer at
  // its place in `destination` (the same size as `source`) over the picture
  // the window shows, which keeps the rest; the overlay's pixels within it
  // are drawn again. The frame is held to the refresh as a swap would be.
  void present_part(const gl_image_t& back_buffer, const RECT& source, const RECT& destination,
                    const RECT& area, const overlay_t* overlay = nullptr);
  // A present left out because the window still shows the picture: the
  // frame is held to the display's refresh as a swap would be.
  void hold_frame() { pacer_.hold(); }
  // Presents since the context was made that cleared the window instead of
  // copying a back buffer of one colour.
  uint64_t presents_by_clear() const { return presents_by_clear_; }
  // Draws made with the diffuse colour built in as white.
  uint64_t white_diffuse_draws() const { return white_diffuse_draws_; }
  uint64_t blits() const { return blits_; }
  uint64_t textures_made() const { return textures_made_; }
  // Fixed-function programs linked from stored binaries, and binaries stored.
  uint64_t programs_from_binaries() const { return binaries_ ? binaries_->loaded() : 0; }
  uint64_t program_binaries_stored() const { return binaries_ ? binaries_->stored() : 0; }
  // Bytes of storage the vertex streaming ring holds (0 before its first use).
  uint64_t stream_vertex_storage() const { return stream_vertices_.stored ? stream_vertices_.capacity : 0; }
  // Clears the window to black unless the picture's rectangle (window
  // pixels, rows top-down) covers it; the scissor test must be off.
  void clear_letterbox(const RECT& picture, int width, int height);
  // Binding and state around a copy of the back buffer to the window.
  void begin_window_copy(const gl_image_t& back_buffer);
  void end_window_copy();

  // Drawing. `apply` makes GL match the state; afterwards draws go to GL at
  // once or join the pending batch.
  void apply(const device_state_t& state, uint32_t dirty, const gl_draw_inputs_t& in);
  void draw_streams(D3DPRIMITIVETYPE type, UINT first, UINT count,
                    const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams);
  void draw_indexed(D3DPRIMITIVETYPE type, uint32_t index_buffer, bool index32, UINT start_index, UINT count,
                    INT base_vertex, const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams);

  // The batch of *UP draws: consecutive draws with the same layout, stride
  // and primitive class, with no state change between, become one GL draw.
  bool batch_pending() const { return !batch_indices_.empty(); }
  bool batch_accepts(const vertex_layout_t* layout, UINT stride, D3DPRIMITIVETYPE type,
                     UINT vertex_count) const;
  void batch_begin(const vertex_layout_t* layout, UINT stride, D3DPRIMITIVETYPE type);
  // Appends vertices (and indices relative to them, 16 or 32 bits, or none
  // for a non-indexed draw) as the batch's primitive class.
  void batch_append(D3DPRIMITIVETYPE type, UINT primitive_count, const uint8_t* vertices, UINT vertex_count,
                    const void* indices, bool index32, UINT min_index);
  void flush();
  // The end of a scene: the batch drawn, and fences after the stream halves
  // its draws left.
  void end_scene();

  // Forgets every cached binding so the next apply sets them all (after a
  // Reset or when another context may have touched GL).
  void invalidate();

 private:
  gl_renderer_t() = default;

  struct program_t {
    uint32_t program = 0;
    int32_t vs_c = -1, vs_i = -1, vs_b = -1, ps_c = -1, ps_i = -1, ps_b = -1;
    uint64_t vs_version = ~0ull, ps_version = ~0ull;
    uint64_t vs_id = 0, ps_id = 0;
  };
  // What picks a program: the game's shader ids (0: fixed function) and the
  // fixed-function keys, which stay zero beside a shader of the game's own.
  // Fixed size, so finding a program when the vertex format or the states
  // switch allocates nothing.
  struct program_key_t {
    uint64_t vs_id = 0, ps_id = 0;
    ffp_vs_key_t vs{};
    ffp_ps_key_t ps{};
    bool operator==(const program_key_t& o) const {
      return vs_id == o.vs_id && ps_id == o.ps_id && std::memcmp(&vs, &o.vs, sizeof vs) == 0 &&
             std::memcmp(&ps, &o.ps, sizeof ps) == 0;
    }
  };
  struct program_key_hash_t {
    size_t operator()(const program_key_t& k) const;
  };
  struct attribute_shadow_t {
    uint32_t buffer = 0;
    uintptr_t offset = 0;
    UINT stride = 0;
    uint8_t type = 0xFF;
    bool enabled = false;
  };

  void bind_framebuffer(const gl_image_t& color, const gl_image_t& depth, bool depth_stencil);
  uint32_t framebuffer_for(const gl_image_t& color, const gl_image_t& depth, bool depth_stencil);
  void apply_fixed_state(const device_state_t& s, uint32_t dirty, const gl_draw_inputs_t& in);
  void apply_program(const device_state_t& s, uint32_t dirty, const gl_draw_inputs_t& in);
  void apply_textures(const device_state_t& s, const gl_draw_inputs_t& in);
  void setup_attributes(const vertex_layout_t& layout,
                        const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams);
  program_t* find_program(const gl_draw_inputs_t& in, const ffp_vs_key_t& vs_key, const ffp_ps_key_t& ps_key);
  // The current fixed-function program with the diffuse built in as white;
  // null when it would be the same program or a shader is in use.
  program_t* white_diffuse_program();
  uint32_t ffp_shader(bool vertex, const void* key, size_t key_size, const std::string& source);
  program_t* link(uint32_t vs, uint32_t ps, uint64_t vs_id, uint64_t ps_id);
  // The program record of a linked program (uniform blocks, samplers,
  // constant locations), the program made current.
  program_t* finish_program(uint32_t program, uint64_t vs_id, uint64_t ps_id);
  uint32_t sampler_for(const std::array<DWORD, D3DSAMP_COUNT>& s, bool mipmapped);
  void use_program(uint32_t program);
  void bind_array_buffer(uint32_t buffer);
  void bind_element_buffer(uint32_t buffer);
  void set_enabled(uint32_t cap, bool on, bool& shadow);
  void make_current();
  // Binds a texture on the unit kept for creating and filling textures.
  void bind_for_edit(uint32_t texture, bool cube);
  void restore_scissor();
  // What the layer knows of images' contents (the stencil a clear left, a
  // colour target of one colour): each GL draw counts and may write them,
  // and a write into a texture by any other way forgets what was known of it.
  void note_draw(uint32_t mode, const std::optional<RECT>& vertices = std::nullopt);
  void note_stencil_draw(uint32_t mode, const std::optional<RECT>& vertices);
  std::optional<RECT> batch_reach() const;
  void forget_contents(uint32_t texture);

  void* context_ = nullptr;  // SDL_GLContext
  SDL_Window* window_ = nullptr;
  uint64_t calls_ = 0;
  uint64_t draws_ = 0;
  uint64_t presents_by_clear_ = 0;
  uint64_t white_diffuse_draws_ = 0;
  uint64_t blits_ = 0;
  uint64_t textures_made_ = 0;
  bool s3tc_ = false;
  bool mirror_clamp_ = false;
  float max_anisotropy_ = 1.0f;
  std::string renderer_name_;

  // GL state shadow.
  uint32_t vao_ = 0;
  uint32_t draw_fbo_ = ~0u;
  gl_image_t fbo_color_{~0u, 0, 0};
  gl_image_t fbo_depth_{~0u, 0, 0};
  uint32_t overlay_texture_ = 0;  // the last overlay's pixels
  uint32_t overlay_version_ = 0;
  int overlay_width_ = 0;
  int overlay_height_ = 0;
  void draw_overlay(const overlay_t& overlay, int window_height);
  uint32_t read_fbo_ = 0;  // scratch framebuffers for reads, fills and blits
  uint32_t write_fbo_ = 0;
  uint32_t program_ = ~0u;
  uint32_t array_buffer_ = ~0u;
  uint32_t element_buffer_ = ~0u;
  uint32_t ubo_ = 0;
  ffp_block_t block_{};
  bool blend_ = false, depth_test_ = false, cull_ = false, scissor_test_ = false, stencil_test_ = false,
       polygon_offset_ = false;
  uint32_t clip_enabled_ = 0;
  std::array<uint32_t, 4> blend_func_{~0u, ~0u, ~0u, ~0u};
  std::array<uint32_t, 2> blend_equation_{~0u, ~0u};
  uint32_t blend_color_ = ~0u;
  uint32_t depth_func_ = ~0u;
  bool depth_mask_ = true;
  uint32_t color_mask_ = 0xF;
  uint32_t cull_face_ = ~0u;
  uint32_t polygon_mode_ = ~0u;
  float offset_factor_ = 0.0f, offset_units_ = 0.0f;
  std::array<uint32_t, 8> stencil_front_{},
      stencil_back_{};  // func, ref, mask, fail, zfail, pass, write mask
  bool stencil_valid_ = false;
  // What a stencil clear left behind: `stencil_image_` holds
  // `stencil_value_` within `stencil_area_` (render-target pixels) except
  // perhaps within `stencil_dirty_`, the bounds of the stencil writes since.
  bool stencil_known_ = false;
  gl_image_t stencil_image_{~0u, 0, 0};
  uint32_t stencil_value_ = 0;
  RECT stencil_area_{};
  RECT stencil_dirty_{};
  // A colour target known to hold one colour everywhere (its last write was
  // a clear of all of it), so presenting it is a clear of the window.
  gl_image_t one_colour_image_{};
  float one_colour_[4] = {};
  std::array<int32_t, 4> viewport_{-1, -1, -1, -1};
  std::array<float, 2> depth_range_{-1.0f, -1.0f};
  std::array<int32_t, 4> scissor_{-1, -1, -1, -1};
  bool clip_on_ = false;  // the scissor box holds gl_draw_inputs_t::clip
  RECT clip_{};
  std::array<uint32_t, D3D_MAX_SAMPLERS> bound_2d_{}, bound_cube_{}, bound_sampler_{};
  uint32_t active_unit_ = ~0u;
  std::array<attribute_shadow_t, kAttribCount> attributes_{};
  UINT swap_interval_ = ~0u;
  frame_pacer_t pacer_;
  window_part_copy_t part_copy_;

  // Caches.
  std::unordered_map<uint64_t, uint32_t> framebuffers_;  // by (color, depth) texture names
  std::unordered_map<std::string, uint32_t> ffp_shaders_;
  std::unique_ptr<program_binaries_t> binaries_;  // fixed-function programs on disk
  std::unordered_map<program_key_t, std::unique_ptr<program_t>, program_key_hash_t> programs_;
  std::unordered_map<uint64_t, uint32_t> samplers_;
  ffp_vs_key_t vs_key_{};
  ffp_ps_key_t ps_key_{};
  program_t* current_ = nullptr;
  const vertex_layout_t* current_layout_ = nullptr;
  uint64_t current_vs_id_ = ~0ull, current_ps_id_ = ~0ull;
  program_t* white_program_ = nullptr;  // valid once checked for the current keys
  bool white_checked_ = false;

  // A streaming buffer written front to back and then again from the start.
  // Its two halves each carry a fence, set at the end of the scene in which
  // writing left them (a fence flushes a software driver's binned drawing,
  // so none is set in the middle of a frame); a half is written again in
  // place when its fence has passed, and only otherwise is the storage
  // replaced (a fresh allocation the driver may clear).
  struct stream_ring_t {
    uint32_t buffer = 0;
    uint32_t target = 0;  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
    size_t capacity = 0;
    size_t most = 0;                // the capacity doubling stops at
    bool stored = false;            // whether the buffer has its storage yet
    size_t offset = 0;              // where the last write ended
    int half = 0;                   // the half the last write went to
    std::array<void*, 2> fences{};  // GLsync of each half, set after leaving it
    std::array<bool, 2> left{};     // left since the last scene's end: no fence yet
  };
  // Where `bytes` go (a multiple of `align`), the ring's buffer bound.
  size_t reserve(stream_ring_t& ring, size_t bytes, size_t align);
  void replace_storage(stream_ring_t& ring, size_t capacity);

  // Streaming buffers and the batch.
  stream_ring_t stream_vertices_;
  stream_ring_t stream_indices_;
  std::vector<uint8_t> batch_vertices_;
  std::vector<uint32_t> batch_indices_;
  const vertex_layout_t* batch_layout_ = nullptr;
  UINT batch_stride_ = 0;
  uint32_t batch_mode_ = 0;
  UINT batch_vertex_count_ = 0;
  int batch_diffuse_offset_ = -1;  // of a D3DCOLOR diffuse the batch may build in
  bool batch_white_ = false;       // every diffuse appended so far is white
};

}  // namespace platform::d3d9
