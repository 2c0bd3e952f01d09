/*
 * Carries out Direct3D 9 style state, draws, clears, copies and presents on an OpenGL 3.3 core
 * context. apply turns device state into GL state through shadow copies that skip calls changing
 * nothing; draws then go out directly or are gathered by the batch methods and sent by flush
 * through two streaming rings. Because a batch is drawn late, whatever changes state, targets or
 * textures it depends on has to flush first. Code that goes round the shadows, such as fill, blit,
 * clear and the window copies, puts GL back to what they say before it returns. Programs, samplers
 * and framebuffers are cached by key.
 */
#include "platform/d3d9/backend/gl_renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/backend/diagnostics.h"
#include "platform/win32/video.h"
#include "platform/win32/window.h"

// Every GL call of the layer goes through GL() so that tests can count them.
#define GL(call) (++calls_, call)

namespace platform::d3d9 {
namespace {

// Streaming buffers start at the first size and double, as the writes ask,
// up to the usual most: a software driver zero-fills new storage page by
// page, and the first frames draw a few kilobytes.
constexpr size_t kStreamVertexFirstBytes = 64u << 10;
// The ceiling of the vertex ring is also the size limit batch_accepts uses, so a batch grown draw
// by draw stays within it. A single draw larger than this can still start a batch; reserve then
// gives it storage of its own.
constexpr size_t kStreamVertexBytes = 4u << 20;
constexpr size_t kStreamIndexFirstBytes = 16u << 10;
constexpr size_t kStreamIndexBytes = 1u << 20;
// Creation and filling share one unit, the last, so bind_for_edit has a single place to bind and
// the other units keep the textures the draws use.
constexpr uint32_t kEditUnit = D3D_MAX_SAMPLERS - 1;  // unit used to create and fill textures

// The BOTH forms are resolved by blend_pair and do not belong here. Any value not listed becomes
// GL_ONE, so the result is a valid GL factor whatever number the render state holds.
GLenum blend_factor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
      return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void blend_pair(DWORD src, DWORD dst, GLenum* gl_src, GLenum* gl_dst) {
  // With either BOTH form the destination argument is ignored. For example BOTHSRCALPHA with a
  // destination of ZERO still gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    *gl_src = GL_SRC_ALPHA;
    *gl_dst = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    *gl_src = GL_ONE_MINUS_SRC_ALPHA;
    *gl_dst = GL_SRC_ALPHA;
  } else {
    *gl_src = blend_factor(src);
    *gl_dst = blend_factor(dst);
  }
}

GLenum blend_equation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// ALWAYS and unlisted values share the default. apply_fixed_state compares the result with
// GL_ALWAYS to decide whether a depth or stencil test can be left off, so an unlisted function
// counts as one that passes everything.
GLenum compare_func(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// The names cross over: GL_INCR and GL_DECR clamp at the ends of the range, so they serve the SAT
// operations, while Direct3D's plain INCR and DECR wrap and need the _WRAP forms. Unlisted values
// keep the stencil.
GLenum stencil_op(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLenum primitive_mode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Rectangles in render-target pixels; an empty one has no area.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty inner rectangle counts as contained wherever it lies. clear relies on this when it asks
// whether an area covers a dirty box that may be empty.
bool contains(const RECT& outer, const RECT& inner) {
  return empty(inner) || (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                          inner.bottom <= outer.bottom);
}

// Rectangles that do not meet give an inverted result, not a zero one: {0,0,10,10} and
// {20,0,30,10} give left 20 and right 10. Callers have to test it with empty() or clamp its size
// before using it.
RECT intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// An empty rectangle adds nothing to the union. Without the two checks the zeroed box that stands
// for "nothing dirty" would stretch each union to the origin.
RECT bounds(const RECT& a, const RECT& b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The list primitive a batch turns every draw of this type into.
GLenum batch_class(D3DPRIMITIVETYPE type) {
  // Strips and fans cannot be joined end to end in one index buffer without connecting them, lists
  // can; batch_append therefore rewrites the indices into the list primitive named here.
  switch (type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
      return GL_LINES;
    default:
      return GL_TRIANGLES;
  }
}

struct attribute_format_t {
  GLint size;
  GLenum type;
  GLboolean normalized;
};

// The formats feed glVertexAttribPointer, so integer types reach the shader as floats: a UBYTE4
// value of 255 arrives as 255.0, a UBYTE4N one as 1.0. Types not listed are read as four floats.
attribute_format_t attribute_format(uint8_t type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2:
      return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3:
      return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_D3DCOLOR:
      // GL_BGRA in the size field makes GL swap the bytes of a D3DCOLOR, which lie in memory as
      // blue, green, red, alpha. GL accepts that size only with normalized data.
      return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4:
      return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2:
      return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4:
      return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N:
      return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N:
      return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N:
      return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N:
      return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N:
      return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_UDEC3:
      // GL demands a component count of 4 for the packed 2_10_10_10 types, although the
      // declaration carries three useful values.
      return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case D3DDECLTYPE_DEC3N:
      return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2:
      return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4:
      return {4, GL_HALF_FLOAT, GL_FALSE};
    default:
      return {4, GL_FLOAT, GL_FALSE};
  }
}

GLenum wrap_mode(DWORD address, bool mirror_clamp) {
  switch (address) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      // Without the GL extension the mirrored half is lost and coordinates below zero take the
      // edge texel.
      return mirror_clamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// The clear value of one colour in the channels a format keeps it in.
void clear_channels(D3DFORMAT format, D3DCOLOR color, float out[4]) {
  const float a = (color >> 24) / 255.0f, r = ((color >> 16) & 0xFF) / 255.0f,
              g = ((color >> 8) & 0xFF) / 255.0f, b = (color & 0xFF) / 255.0f;
  switch (format) {
    case D3DFMT_A8:
      // The alpha of an A8 image is kept in the red channel, so a clear has to write it there:
      // colour 0x80FF0000 gives out[0] = 128 / 255, about 0.502, and the red of the colour is
      // dropped.
      out[0] = a, out[1] = 0, out[2] = 0, out[3] = 0;
      break;
    case D3DFMT_A8L8:
      out[0] = r, out[1] = a, out[2] = 0, out[3] = 0;
      break;
    default:
      out[0] = r, out[1] = g, out[2] = b, out[3] = a;
      break;
  }
}

bool has_extension(const char* name) { return epoxy_has_gl_extension(name); }

// With OSTRAWEN_GL_DEBUG set, GL reports its errors and warnings here.
void GLAPIENTRY debug_message(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                              const void*) {
  if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
  diagnostic("d3d9: GL %s: %s", type == GL_DEBUG_TYPE_ERROR ? "error" : "message", message);
}

// The tag keeps a vertex key and a pixel key with equal bytes apart in one map. The bytes are
// taken raw, padding included, so callers must zero a key before filling it, or equal keys would
// miss each other.
std::string key_bytes(char tag, const void* data, size_t size) {
  std::string key(1, tag);
  key.append(static_cast<const char*>(data), size);
  return key;
}

}  // namespace

namespace {

// A software GL driver takes and frees blocks of hundreds of kilobytes on
// every draw. With the allocator's defaults each is mapped afresh and given
// back, so every draw pays page faults; kept in the heap, they are reused.
void keep_large_blocks_in_the_heap() {
  // The static initialiser runs once per process, however many renderers are made. The settings
  // are process-wide: blocks under 32 MiB come from the heap, and up to 64 MiB of free space at
  // its top is kept.
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)done;
}

}  // namespace

// Returns null with *error set on failure. Ownership passes to r before the first thing that can
// fail, so once context_ is set an early return lets the destructor delete the context and release
// the window; the GL names not yet made are zero, which GL ignores when deleting.
std::unique_ptr<gl_renderer_t> gl_renderer_t::create(SDL_Window* window, std::string* error) {
  keep_large_blocks_in_the_heap();
  std::unique_ptr<gl_renderer_t> r(new gl_renderer_t());
  r->window_ = window;
  // The attributes are read when the context is created, so they must be set before
  // SDL_GL_CreateContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  const bool debug = std::getenv("OSTRAWEN_GL_DEBUG") != nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    *error = std::string("OpenGL context: ") + SDL_GetError();
    return nullptr;
  }
  // Storing the context and holding the window belong together: the destructor releases the window
  // exactly when context_ is set.
  r->context_ = context;
  // The context keeps its surface until it is deleted, even when the window
  // is destroyed first (the device then still releases its GL objects).
  platform::win32::HoldSdlWindow(window);
  SDL_GL_MakeCurrent(window, context);
  if (epoxy_gl_version() < 33) {
    *error = "OpenGL 3.3 is not available";
    return nullptr;
  }
  // Direct3D's depth range and top-left origin.
  if (epoxy_gl_version() < 45 && !has_extension("GL_ARB_clip_control")) {
    *error = "OpenGL clip control is not available";
    return nullptr;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  r->renderer_name_ = renderer ? renderer : "OpenGL";
  {
    // Fixed-function programs are kept as program binaries of this driver.
    GLint formats = 0;
    // A driver that offers no binary format cannot return a linked program, so an empty folder is
    // handed to the store in place of the user's.
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    auto text = [](GLenum name) {
      const char* value = reinterpret_cast<const char*>(glGetString(name));
      return std::string(value ? value : "");
    };
    // Program binaries suit only the driver that made them. The version is part of the string, so
    // that a driver update gives a different one.
    const std::string driver = text(GL_VENDOR) + "|" + text(GL_RENDERER) + "|" + text(GL_VERSION);
    r->binaries_ = std::make_unique<program_binaries_t>(
        formats > 0 ? program_binaries_t::user_folder() : std::string(), driver);
  }
  r->s3tc_ = has_extension("GL_EXT_texture_compression_s3tc");
  r->mirror_clamp_ = epoxy_gl_version() >= 44 || has_extension("GL_ARB_texture_mirror_clamp_to_edge");
  if (epoxy_gl_version() >= 46 || has_extension("GL_EXT_texture_filter_anisotropic") ||
      has_extension("GL_ARB_texture_filter_anisotropic")) {
    // Without the extension this query would be an error; max_anisotropy_ then keeps its initial
    // value.
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &r->max_anisotropy_);
  }
  if (debug && (epoxy_gl_version() >= 43 || has_extension("GL_KHR_debug"))) {
    // Synchronous output makes GL run the callback inside the call that caused the message, so a
    // breakpoint in debug_message shows the offending call on the stack.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(debug_message, nullptr);
  }
  // The upper-left origin lets viewports, scissor boxes and reads of textures use Direct3D's
  // top-down rows unchanged; only copies to the window have to flip. The zero-to-one range takes
  // Direct3D's clip-space depth as it is.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // Front faces are the ones clockwise on screen, as in Direct3D (the top
  // origin keeps GL's sense of winding on screen).
  glFrontFace(GL_CW);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // Rows may end at any byte. With GL's default alignment of 4, a 3-texel row of an 8-bit format
  // would be taken to be 4 bytes long and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // A core context refuses draws without a vertex array object. This one stays bound for the
  // renderer's life, which is what lets the attribute and element buffer shadows hold across
  // draws.
  glGenVertexArrays(1, &r->vao_);
  glBindVertexArray(r->vao_);
  glGenBuffers(1, &r->ubo_);
  glBindBuffer(GL_UNIFORM_BUFFER, r->ubo_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ffp_block_t), nullptr, GL_DYNAMIC_DRAW);
  // Binding point 0 is the one finish_program gives the "ffp_block" of each program, so the block
  // is filled once and shared by them.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, r->ubo_);
  r->stream_vertices_.target = GL_ARRAY_BUFFER;
  r->stream_indices_.target = GL_ELEMENT_ARRAY_BUFFER;
  // Their storage is made by the first streamed draw: a software driver
  // zero-fills it, which start-up need not wait for.
  glGenBuffers(1, &r->stream_vertices_.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, r->stream_vertices_.buffer);
  // The capacity is noted here but not yet allocated; reserve sees that the ring is not stored and
  // allocates this much.
  r->stream_vertices_.capacity = kStreamVertexFirstBytes;
  r->stream_vertices_.most = kStreamVertexBytes;
  glGenBuffers(1, &r->stream_indices_.buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->stream_indices_.buffer);
  r->stream_indices_.capacity = kStreamIndexFirstBytes;
  r->stream_indices_.most = kStreamIndexBytes;
  r->array_buffer_ = r->stream_vertices_.buffer;
  r->element_buffer_ = r->stream_indices_.buffer;
  glGenFramebuffers(1, &r->read_fbo_);
  glGenFramebuffers(1, &r->write_fbo_);
  // The set-up above called GL directly and bypassed the shadows, so they are brought to a known
  // state before the first use. The counter is zeroed afterwards to leave the set-up out of it.
  r->invalidate();
  r->calls_ = 0;
  return r;
}

// Deleting GL objects needs their context current, so that comes first. The context is detached
// before it is deleted, and the window is released last because the context still refers to its
// surface. A renderer whose context was not created has nothing to undo.
gl_renderer_t::~gl_renderer_t() {
  if (!context_) return;
  SDL_GL_MakeCurrent(window_, context_);
  // A failed link is kept as null.
  for (auto& [key, program] : programs_)
    if (program) glDeleteProgram(program->program);
  for (auto& [key, shader] : ffp_shaders_) glDeleteShader(shader);
  for (auto& [key, sampler] : samplers_) glDeleteSamplers(1, &sampler);
  for (auto& [key, fbo] : framebuffers_) glDeleteFramebuffers(1, &fbo);
  if (overlay_texture_) glDeleteTextures(1, &overlay_texture_);
  glDeleteFramebuffers(1, &read_fbo_);
  glDeleteFramebuffers(1, &write_fbo_);
  glDeleteBuffers(1, &ubo_);
  // A fence is a sync object of its own and is not freed with the buffer it guards, so both
  // halves' fences are deleted here.
  for (stream_ring_t* ring : {&stream_vertices_, &stream_indices_}) {
    for (void* fence : ring->fences)
      if (fence) glDeleteSync(static_cast<GLsync>(fence));
    glDeleteBuffers(1, &ring->buffer);
  }
  glDeleteVertexArrays(1, &vao_);
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  platform::win32::ReleaseSdlWindow(window_);
}

// Two methods are used to bring shadows and GL together. Bindings and values get a shadow that no
// real state equals, so the next comparison fails and the value is sent; capabilities and masks
// are set in GL to match the shadow, because set_enabled does nothing when its shadow already
// agrees.
void gl_renderer_t::invalidate() {
  make_current();
  one_colour_image_ = {};
  draw_fbo_ = ~0u;
  // A colour texture of ~0u matches no image, so the next bind_framebuffer looks its framebuffer
  // up again.
  fbo_color_ = {~0u, 0, 0};
  fbo_depth_ = {~0u, 0, 0};
  program_ = ~0u;
  current_ = nullptr;
  current_vs_id_ = current_ps_id_ = ~0ull;
  white_checked_ = false;
  array_buffer_ = ~0u;
  element_buffer_ = ~0u;
  // Capabilities: force a known state once.
  blend_ = depth_test_ = cull_ = scissor_test_ = stencil_test_ = polygon_offset_ = false;
  GL(glDisable(GL_BLEND));
  GL(glDisable(GL_DEPTH_TEST));
  GL(glDisable(GL_CULL_FACE));
  GL(glDisable(GL_SCISSOR_TEST));
  GL(glDisable(GL_STENCIL_TEST));
  GL(glDisable(GL_POLYGON_OFFSET_FILL));
  for (int i = 0; i < 6; ++i) GL(glDisable(GL_CLIP_DISTANCE0 + i));
  clip_enabled_ = 0;
  blend_func_ = {~0u, ~0u, ~0u, ~0u};
  blend_equation_ = {~0u, ~0u};
  blend_color_ = ~0u;
  depth_func_ = ~0u;
  depth_mask_ = true;
  GL(glDepthMask(GL_TRUE));
  color_mask_ = 0xF;
  GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  cull_face_ = ~0u;
  polygon_mode_ = ~0u;
  offset_factor_ = offset_units_ = -1.0f;
  stencil_valid_ = false;
  stencil_known_ = false;
  // A negative width or height marks a box that has not been set. restore_scissor, flush and
  // note_stencil_draw test for it before they use the numbers.
  viewport_ = {-1, -1, -1, -1};
  depth_range_ = {-1.0f, -1.0f};
  scissor_ = {-1, -1, -1, -1};
  clip_on_ = false;
  bound_2d_.fill(~0u);
  bound_cube_.fill(~0u);
  bound_sampler_.fill(~0u);
  active_unit_ = ~0u;
  // Arrays are switched off in GL as well as in the shadow, so setup_attributes can trust its
  // enabled flags from the first draw.
  for (uint32_t i = 0; i < kAttribCount; ++i) {
    attributes_[i] = {~0u, 0, 0, 0xFF, false};
    GL(glDisableVertexAttribArray(i));
  }
  // Filling the copy with 0xFF bytes makes the next real uniform block compare different, which
  // forces an upload.
  std::memset(&block_, 0xFF, sizeof block_);
}

void gl_renderer_t::make_current() {
  // Several devices (or a test's own GL) may share the thread.
  if (SDL_GL_GetCurrentContext() != context_)
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

// `shadow` has to be the member that stands for `cap`. It is updated before the call, so code that
// changes the capability directly must set it back or leave the two disagreeing.
void gl_renderer_t::set_enabled(uint32_t cap, bool on, bool& shadow) {
  if (shadow == on) return;
  shadow = on;
  if (on)
    GL(glEnable(cap));
  else
    GL(glDisable(cap));
}

// ---------------------------------------------------------------------------
// Textures

uint32_t gl_renderer_t::create_texture(bool cube, const format_info_t& info, UINT width, UINT height,
                                       UINT levels) {
  // The storage is immutable: size, format and level count are fixed here, and a cube gets its six
  // faces from the one call. `levels` must be at least 1. The contents are undefined until
  // something is uploaded or drawn.
  make_current();
  const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  GLuint texture = 0;
  GL(glGenTextures(1, &texture));
  ++textures_made_;
  bind_for_edit(texture, cube);
  GL(glTexStorage2D(target, static_cast<GLsizei>(levels), info.gl_internal, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height)));
  // With the top level set to the last one allocated, a mipmapped filter finds a complete texture:
  // three levels give a maximum of 2.
  GL(glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1)));
  static constexpr GLenum kSwizzle[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                         GL_TEXTURE_SWIZZLE_A};
  // A zero entry leaves GL's own mapping for that channel. The others route the channels a format
  // is stored in to the ones a shader expects.
  for (int c = 0; c < 4; ++c)
    if (info.gl_swizzle[c]) GL(glTexParameteri(target, kSwizzle[c], info.gl_swizzle[c]));
  return texture;
}

// Draws still in the batch may sample the texture or render to it, so they go out before it is
// deleted. After that each cache that could hold the name is purged, since GL may hand the same
// number to the next texture created.
void gl_renderer_t::delete_texture(uint32_t texture) {
  make_current();
  if (!texture) return;
  flush();
  for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
    // This undoes the packing in framebuffer_for: the colour name lies from bit 40 up, the depth
    // name in the low 20 bits. For the key 0x50000000007 the two are 5 and 7.
    const uint32_t color = static_cast<uint32_t>(it->first >> 40);
    const uint32_t depth = static_cast<uint32_t>(it->first & 0xFFFFFu);
    if (color == texture || depth == texture) {
      // GL falls back to framebuffer 0 when the bound one is deleted. The shadows are made unknown
      // so that the next bind_framebuffer does not take the target for still bound.
      if (draw_fbo_ == it->second) {
        draw_fbo_ = ~0u;
        fbo_color_ = fbo_depth_ = {~0u, 0, 0};
      }
      GL(glDeleteFramebuffers(1, &it->second));
      it = framebuffers_.erase(it);
    } else {
      ++it;
    }
  }
  if (fbo_color_.texture == texture || fbo_depth_.texture == texture) {
    draw_fbo_ = ~0u;
    fbo_color_ = fbo_depth_ = {~0u, 0, 0};
  }
  // GL unbinds a deleted texture from the units of the current context, so 0 is the true state. A
  // stale name would make apply_textures skip the bind of a new texture that got the same number.
  for (auto& bound : bound_2d_)
    if (bound == texture) bound = 0;
  for (auto& bound : bound_cube_)
    if (bound == texture) bound = 0;
  forget_contents(texture);
  GL(glDeleteTextures(1, &texture));
}

// `data` points at the first texel of `rect`, not of the whole image, and `pitch` is the distance
// in bytes between its rows. For a cube, image.target names the face to write, while the binding
// takes the whole cube.
void gl_renderer_t::upload(const gl_image_t& image, const format_info_t& info, const RECT& rect,
                           const uint8_t* data, UINT pitch) {
  make_current();
  forget_contents(image.texture);
  bind_for_edit(image.texture, image.target != GL_TEXTURE_2D);
  const GLsizei width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Compressed data goes by rows of blocks, and no row length is set for it. GL checks the byte
  // count against the rectangle, so the pitch has to be that of tightly packed block rows.
  if (is_compressed(info)) {
    const GLsizei bytes = static_cast<GLsizei>(pitch * row_count(info, static_cast<UINT>(height)));
    GL(glCompressedTexSubImage2D(image.target, image.level, rect.left, rect.top, width, height,
                                 info.gl_internal, bytes, data));
    return;
  }
  const UINT bytes_per_pixel = info.bits / 8;
  // GL counts the row length in pixels: a pitch of 1024 bytes at 32 bits gives 1024 / 4 = 256. The
  // pitch must therefore be a whole number of pixels.
  GL(glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes_per_pixel)));
  GL(glTexSubImage2D(image.target, image.level, rect.left, rect.top, width, height, info.gl_format,
                     info.gl_type, data));
  // Zero means rows as long as the rectangle. draw_overlay uploads on that assumption and would
  // read skewed rows if the length were left set.
  GL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
}

namespace {

// read_fbo_ and write_fbo_ are reused for images of both kinds, so the attachment of the other
// kind is removed first. One left from an earlier call could have another format or belong to
// another texture and spoil the framebuffer.
void attach(GLenum framebuffer, const gl_image_t& image, const format_info_t& info) {
  if (info.depth) {
    glFramebufferTexture2D(framebuffer, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(framebuffer, info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           image.target, image.texture, image.level);
  } else {
    glFramebufferTexture2D(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(framebuffer, GL_COLOR_ATTACHMENT0, image.target, image.texture, image.level);
  }
}

}  // namespace

// Returns false, with `out` untouched, for depth images, compressed formats and a missing texture.
// Pending draws are sent first, so the pixels include them. glReadPixels waits for the GPU to
// finish that work, which makes this a slow call.
bool gl_renderer_t::read(const gl_image_t& image, const format_info_t& info, const RECT& rect, uint8_t* out,
                         UINT pitch) {
  make_current();
  if (info.depth || is_compressed(info) || !image.texture) return false;
  flush();
  GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_));
  GL(attach(GL_READ_FRAMEBUFFER, image, info));
  // The pack row length is counted in pixels like the one in upload, so rows land `pitch` bytes
  // apart in `out`: a pitch of 512 at 16 bits gives 256.
  GL(glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / (info.bits / 8))));
  GL(glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, info.gl_format,
                  info.gl_type, out));
  GL(glPixelStorei(GL_PACK_ROW_LENGTH, 0));
  // bind_framebuffer binds one framebuffer for both reading and drawing, so the read side goes
  // back to the draw framebuffer. An unknown shadow stands for no binding worth restoring, and 0
  // is used.
  GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_fbo_ == ~0u ? 0 : draw_fbo_));
  return true;
}

// fill, blit and clear change the scissor directly and call this to return GL to the shadows. The
// capability is set without comparing, because the shadow does not show what they did.
void gl_renderer_t::restore_scissor() {
  if (scissor_test_)
    GL(glEnable(GL_SCISSOR_TEST));
  else
    GL(glDisable(GL_SCISSOR_TEST));
  if (scissor_[2] >= 0) GL(glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]));
}

// Fills by clearing, which the scissor box limits to `rect`. GL applies the colour mask to clears
// too, so a mask left by the device state is opened for the clear and then put back. Depth images,
// compressed formats and missing textures are left alone without notice.
void gl_renderer_t::fill(const gl_image_t& image, const format_info_t& info, const RECT& rect,
                         D3DCOLOR color) {
  make_current();
  if (info.depth || is_compressed(info) || !image.texture) return;
  flush();
  forget_contents(image.texture);
  GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, write_fbo_));
  GL(attach(GL_DRAW_FRAMEBUFFER, image, info));
  GL(glEnable(GL_SCISSOR_TEST));
  GL(glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
  if (color_mask_ != 0xF) GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  float value[4];
  clear_channels(info.format, color, value);
  // glClearBufferfv takes its value as an argument and leaves GL's stored clear colour as it was.
  GL(glClearBufferfv(GL_COLOR, 0, value));
  if (color_mask_ != 0xF)
    GL(glColorMask(color_mask_ & 1, (color_mask_ >> 1) & 1, (color_mask_ >> 2) & 1, (color_mask_ >> 3) & 1));
  restore_scissor();
  GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_fbo_ == ~0u ? 0 : draw_fbo_));
}

// Returns false when GL cannot make the copy, with nothing drawn or changed; the caller then has
// to find another way. The scissor, when given, is in destination pixels and replaces the device's
// box for this copy only.
bool gl_renderer_t::blit(const gl_image_t& source, const format_info_t& source_info, const RECT& s,
                         const gl_image_t& destination, const format_info_t& destination_info, const RECT& d,
                         bool linear, const RECT* scissor) {
  make_current();
  if (!source.texture || !destination.texture || is_compressed(source_info) ||
      is_compressed(destination_info))
    return false;
  // A blit copies colour to colour or depth to depth, not one to the other.
  if (source_info.depth != destination_info.depth) return false;
  flush();
  ++blits_;
  forget_contents(destination.texture);
  GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_));
  GL(attach(GL_READ_FRAMEBUFFER, source, source_info));
  GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, write_fbo_));
  GL(attach(GL_DRAW_FRAMEBUFFER, destination, destination_info));
  // A blit writes only within the scissor box, which leaves where it
  // samples as it is.
  if (scissor) {
    // `scissor_test_` is still the device's wish here. The test is switched on or off around it
    // and the shadow is not touched, so the lines after the copy can tell what to restore.
    if (!scissor_test_) GL(glEnable(GL_SCISSOR_TEST));
    GL(glScissor(scissor->left, scissor->top, scissor->right - scissor->left,
                 scissor->bottom - scissor->top));
  } else if (scissor_test_) {
    GL(glDisable(GL_SCISSOR_TEST));
  }
  // Stencil goes along only when both images have it. Otherwise the depth is copied alone.
  const GLbitfield mask =
      source_info.depth ? (GL_DEPTH_BUFFER_BIT |
                           (source_info.stencil && destination_info.stencil ? GL_STENCIL_BUFFER_BIT : 0))
                        : GL_COLOR_BUFFER_BIT;
  // A copy at its own size samples every texel at its centre, where linear
  // filtering gives the texel itself: asked for nearest, the driver may copy
  // the rows instead of drawing them through a filtering program.
  const bool scaled = s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top;
  // GL rejects linear filtering for depth and stencil, so those use nearest even when scaled. A
  // colour copy from 100x50 to 200x100 filters as `linear` asks; one from 100x50 to 100x50 uses
  // nearest.
  GL(glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask,
                       linear && scaled && !source_info.depth ? GL_LINEAR : GL_NEAREST));
  // Three cases: a given box changed both the box and perhaps the test, so both are restored;
  // without one only a test that was switched off needs switching on; and with no test nothing was
  // changed.
  if (scissor)
    restore_scissor();
  else if (scissor_test_)
    GL(glEnable(GL_SCISSOR_TEST));
  GL(glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo_ == ~0u ? 0 : draw_fbo_));
  return true;
}

// It goes through the same shadows as apply_textures, so a draw that uses this unit later sees
// that its texture was replaced.
void gl_renderer_t::bind_for_edit(uint32_t texture, bool cube) {
  if (active_unit_ != kEditUnit) {
    GL(glActiveTexture(GL_TEXTURE0 + kEditUnit));
    active_unit_ = kEditUnit;
  }
  auto& bound = (cube ? bound_cube_ : bound_2d_)[kEditUnit];
  if (bound != texture) {
    GL(glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture));
    bound = texture;
  }
}

// Pending draws may render to the base level or sample the old smaller levels, so they are sent
// before the levels are rebuilt.
void gl_renderer_t::generate_mipmaps(uint32_t texture, bool cube) {
  make_current();
  if (!texture) return;
  flush();
  forget_contents(texture);
  bind_for_edit(texture, cube);
  GL(glGenerateMipmap(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D));
}

// The base level belongs to the texture and not to a draw, so a batch that samples it must go out
// first or it would be drawn with the new level.
void gl_renderer_t::set_base_level(uint32_t texture, bool cube, UINT level) {
  make_current();
  if (!texture) return;
  flush();
  bind_for_edit(texture, cube);
  GL(glTexParameteri(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                     static_cast<GLint>(level)));
}

// ---------------------------------------------------------------------------
// Buffers and shaders

void gl_renderer_t::bind_array_buffer(uint32_t buffer) {
  if (array_buffer_ == buffer) return;
  array_buffer_ = buffer;
  GL(glBindBuffer(GL_ARRAY_BUFFER, buffer));
}

// GL keeps the element buffer binding in the vertex array object. The shadow is right because a
// single such object stays bound.
void gl_renderer_t::bind_element_buffer(uint32_t buffer) {
  if (element_buffer_ == buffer) return;
  element_buffer_ = buffer;
  GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer));
}

// The buffer is made through the vertex target whatever it will hold; GL lets the same object be
// bound for indices later. Its contents are undefined until upload_buffer fills them.
uint32_t gl_renderer_t::create_buffer(size_t size) {
  make_current();
  GLuint buffer = 0;
  GL(glGenBuffers(1, &buffer));
  bind_array_buffer(buffer);
  GL(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW));
  return buffer;
}

// GL may give the freed name to the next buffer, so each shadow holding it is made unknown.
// Without that, setup_attributes could take a new buffer with the same number for one already
// pointed at.
void gl_renderer_t::delete_buffer(uint32_t buffer) {
  make_current();
  if (!buffer) return;
  flush();
  if (array_buffer_ == buffer) array_buffer_ = ~0u;
  if (element_buffer_ == buffer) element_buffer_ = ~0u;
  for (auto& a : attributes_)
    if (a.buffer == buffer) a.buffer = ~0u;
  GL(glDeleteBuffers(1, &buffer));
}

// No flush is needed: a batch holds its own copy of its vertices and indices, and GL runs draws
// already issued with the data they were issued with. The range must lie within the size given to
// create_buffer.
void gl_renderer_t::upload_buffer(uint32_t buffer, size_t offset, size_t size, const void* data) {
  make_current();
  bind_array_buffer(buffer);
  GL(glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data));
}

// Returns 0 when compilation fails, with GL's text in *log if a log is wanted. The failed shader
// object is deleted here, so the caller has nothing to release.
uint32_t gl_renderer_t::compile_shader(bool vertex, const std::string& source, std::string* log) {
  make_current();
  GLuint shader = GL(glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER));
  const char* text = source.c_str();
  GL(glShaderSource(shader, 1, &text, nullptr));
  GL(glCompileShader(shader));
  GLint ok = GL_FALSE;
  GL(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
  if (ok) return shader;
  GLint length = 0;
  GL(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length));
  // A driver may report a log length of 0, and at least one byte keeps the string a valid
  // terminated buffer. Assigning through c_str() then drops the terminator and anything after it.
  std::string text_log(static_cast<size_t>(std::max(length, 1)), '\0');
  GL(glGetShaderInfoLog(shader, length, nullptr, text_log.data()));
  if (log) *log = text_log.c_str();
  GL(glDeleteShader(shader));
  return 0;
}

// `id` finds the programs linked from the shader, and `shader` is the GL object itself. Id 0 marks
// a fixed-function half in the cache, so passing 0 would also drop the programs that have one.
void gl_renderer_t::delete_shader(uint32_t shader, uint64_t id) {
  make_current();
  flush();
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.vs_id == id || it->first.ps_id == id) {
      // The pointer and the ids are cleared before the entry is erased, since the map owns the
      // program_t that current_ points to. With current_ null, the next apply_program looks a
      // program up even when no state is dirty.
      if (it->second && current_ == it->second.get()) {
        current_ = nullptr;
        current_vs_id_ = current_ps_id_ = ~0ull;
        white_checked_ = false;
      }
      if (it->second) {
        if (program_ == it->second->program) program_ = ~0u;
        GL(glDeleteProgram(it->second->program));
      }
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
  if (shader) GL(glDeleteShader(shader));
}

// A shader that fails to compile is stored as 0, so it is reported once and not compiled again on
// each draw; link turns that 0 into a null program.
uint32_t gl_renderer_t::ffp_shader(bool vertex, const void* key, size_t key_size, const std::string& source) {
  std::string cache_key = key_bytes(vertex ? 'v' : 'p', key, key_size);
  auto it = ffp_shaders_.find(cache_key);
  if (it != ffp_shaders_.end()) return it->second;
  std::string log;
  uint32_t shader = compile_shader(vertex, source, &log);
  if (!shader) diagnostic("d3d9: fixed-function shader failed:\n%s\n%s", log.c_str(), source.c_str());
  ffp_shaders_.emplace(std::move(cache_key), shader);
  return shader;
}

// Returns null when either shader is missing or linking fails. On success the result is owned by
// the caller, as finish_program releases it.
gl_renderer_t::program_t* gl_renderer_t::link(uint32_t vs, uint32_t ps, uint64_t vs_id, uint64_t ps_id) {
  if (!vs || !ps) return nullptr;
  GLuint program = GL(glCreateProgram());
  GL(glAttachShader(program, vs));
  GL(glAttachShader(program, ps));
  static constexpr const char* kNames[kAttribCount] = {
      "in_position",    "in_normal",       "in_color0",    "in_color1",    "in_texcoord0", "in_texcoord1",
      "in_texcoord2",   "in_texcoord3",    "in_texcoord4", "in_texcoord5", "in_texcoord6", "in_texcoord7",
      "in_blendweight", "in_blendindices", "in_tangent",   "in_binormal"};
  // Locations take effect at link time, so they are bound before it. An index in kNames is the
  // location number vertex layouts use, which makes the order of the names part of the contract.
  // Names a shader does not declare do no harm.
  for (GLuint i = 0; i < kAttribCount; ++i) GL(glBindAttribLocation(program, i, kNames[i]));
  GL(glBindFragDataLocation(program, 0, "oC0"));
  // The hint has to be set before linking for the driver to keep a binary that can be fetched.
  if (binaries_ && binaries_->active())
    GL(glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE));
  GL(glLinkProgram(program));
  GLint ok = GL_FALSE;
  GL(glGetProgramiv(program, GL_LINK_STATUS, &ok));
  if (!ok) {
    char log[2048] = {};
    GL(glGetProgramInfoLog(program, sizeof log, nullptr, log));
    diagnostic("d3d9: program link failed: %s", log);
    GL(glDeleteProgram(program));
    return nullptr;
  }
  return finish_program(program, vs_id, ps_id);
}

// Linked programs and those loaded from a stored binary both pass through here, because either way
// GL starts with default uniform values and block bindings. The caller takes ownership of the
// returned program_t.
gl_renderer_t::program_t* gl_renderer_t::finish_program(uint32_t program, uint64_t vs_id, uint64_t ps_id) {
  GLuint block = GL(glGetUniformBlockIndex(program, "ffp_block"));
  if (block != GL_INVALID_INDEX) GL(glUniformBlockBinding(program, block, 0));
  auto p = std::make_unique<program_t>();
  p->program = program;
  p->vs_id = vs_id;
  p->ps_id = ps_id;
  // glUniform1i acts on the program in use, so the new one is made current before its samplers are
  // set.
  use_program(program);
  for (int i = 0; i < static_cast<int>(D3D_MAX_SAMPLERS); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ps_s%d", i);
    GLint location = GL(glGetUniformLocation(program, name));
    // Sampler i reads texture unit i, the same numbering apply_textures binds with. Samplers the
    // shader does not use have location -1 and are skipped.
    if (location >= 0) GL(glUniform1i(location, i));
  }
  // A location of -1 means the program does not use that array; apply_program checks for it before
  // sending constants.
  p->vs_c = GL(glGetUniformLocation(program, "vs_c"));
  p->vs_i = GL(glGetUniformLocation(program, "vs_i"));
  p->vs_b = GL(glGetUniformLocation(program, "vs_b"));
  p->ps_c = GL(glGetUniformLocation(program, "ps_c"));
  p->ps_i = GL(glGetUniformLocation(program, "ps_i"));
  p->ps_b = GL(glGetUniformLocation(program, "ps_b"));
  return p.release();
}

void gl_renderer_t::use_program(uint32_t program) {
  if (program_ == program) return;
  program_ = program;
  GL(glUseProgram(program));
}

size_t gl_renderer_t::program_key_hash_t::operator()(const program_key_t& k) const {
  // FNV-1a over the keys' bytes (plain bytes without padding) and the ids.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(&k.vs_id, sizeof k.vs_id);
  mix(&k.ps_id, sizeof k.ps_id);
  mix(&k.vs, sizeof k.vs);
  mix(&k.ps, sizeof k.ps);
  return static_cast<size_t>(h);
}

// Only the halves that matter enter the key: with a shader its id, otherwise the fixed-function
// key. A pair of shaders therefore maps to one program however the fixed-function state changes.
// Null is a valid answer and stands for a program that failed.
gl_renderer_t::program_t* gl_renderer_t::find_program(const gl_draw_inputs_t& in, const ffp_vs_key_t& vs_key,
                                                      const ffp_ps_key_t& ps_key) {
  program_key_t key;
  if (in.vertex_shader)
    key.vs_id = in.vertex_shader->id();
  else
    key.vs = vs_key;
  if (in.pixel_shader)
    key.ps_id = in.pixel_shader->id();
  else
    key.ps = ps_key;
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  program_t* program = nullptr;
  if (!in.vertex_shader && !in.pixel_shader) {
    // A fixed-function program stored by an earlier run links from its
    // binary, with no GLSL compiled; a new one is stored once linked.
    const std::string vs_source = ffp_vertex_source(vs_key), ps_source = ffp_pixel_source(ps_key);
    // A result of 0 means there is no usable stored binary, and the sources are compiled and
    // linked as usual.
    if (const uint32_t stored = binaries_ ? binaries_->load(vs_source, ps_source) : 0) {
      ++calls_;
      program = finish_program(stored, 0, 0);
    } else {
      program = link(ffp_shader(true, &vs_key, sizeof vs_key, vs_source),
                     ffp_shader(false, &ps_key, sizeof ps_key, ps_source), 0, 0);
      if (program && binaries_) binaries_->store(program->program, vs_source, ps_source);
    }
  } else {
    // With one shader present, the other half is generated from the fixed-function key. Such mixed
    // programs are not put in the binary store.
    const uint32_t vs = in.vertex_shader
                            ? in.vertex_shader->gl_shader()
                            : ffp_shader(true, &vs_key, sizeof vs_key, ffp_vertex_source(vs_key));
    const uint32_t ps = in.pixel_shader ? in.pixel_shader->gl_shader()
                                        : ffp_shader(false, &ps_key, sizeof ps_key, ffp_pixel_source(ps_key));
    program = link(vs, ps, in.vertex_shader ? in.vertex_shader->id() : 0,
                   in.pixel_shader ? in.pixel_shader->id() : 0);
  }
  // A failed link is cached too (as null), so it is not retried every draw.
  programs_.emplace(key, std::unique_ptr<program_t>(program));
  return program;
}

// Returns a sampler object shared by all units with the same settings. They are created on first
// use and kept until the renderer is destroyed.
uint32_t gl_renderer_t::sampler_for(const std::array<DWORD, D3DSAMP_COUNT>& s, bool) {
  const DWORD mag = s[D3DSAMP_MAGFILTER], min = s[D3DSAMP_MINFILTER], mip = s[D3DSAMP_MIPFILTER];
  const bool anisotropic = mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC;
  // Five bits of the key hold the range 1 to 16. Without anisotropic filtering the value is fixed
  // at 1, so a changed D3DSAMP_MAXANISOTROPY does not create a second identical sampler.
  const DWORD anisotropy = anisotropic ? std::clamp<DWORD>(s[D3DSAMP_MAXANISOTROPY], 1, 16) : 1;
  // Fields sit side by side without overlap. Wrapping on three axes, linear filters and mipmaps,
  // and zeros elsewhere give 1 + 8 + 64 + 1024 + 8192 + 65536 + 131072 = 205897. A field that
  // grows needs the ones above it moved.
  const uint64_t key = (uint64_t{s[D3DSAMP_ADDRESSU] & 7}) | (uint64_t{s[D3DSAMP_ADDRESSV] & 7} << 3) |
                       (uint64_t{s[D3DSAMP_ADDRESSW] & 7} << 6) | (uint64_t{mag & 7} << 9) |
                       (uint64_t{min & 7} << 12) | (uint64_t{mip & 3} << 15) | (uint64_t{anisotropy} << 17) |
                       (uint64_t{s[D3DSAMP_MAXMIPLEVEL] & 15} << 22) |
                       (uint64_t{s[D3DSAMP_BORDERCOLOR]} << 26) |
                       (uint64_t{s[D3DSAMP_MIPMAPLODBIAS] >> 26} << 58);
  auto it = samplers_.find(key);
  if (it != samplers_.end()) return it->second;
  GLuint sampler = 0;
  GL(glGenSamplers(1, &sampler));
  GL(glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap_mode(s[D3DSAMP_ADDRESSU], mirror_clamp_)));
  GL(glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap_mode(s[D3DSAMP_ADDRESSV], mirror_clamp_)));
  GL(glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrap_mode(s[D3DSAMP_ADDRESSW], mirror_clamp_)));
  // A D3DCOLOR holds alpha in its top byte, while GL wants red, green, blue, alpha: 0xFF0000FF
  // becomes {0, 0, 1, 1}.
  const DWORD border = s[D3DSAMP_BORDERCOLOR];
  const float border_color[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                                 (border & 0xFF) / 255.0f, (border >> 24) / 255.0f};
  GL(glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border_color));
  GL(glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR));
  // Anisotropic and the other filters beyond POINT and NONE count as linear here; the anisotropy
  // itself is set separately below.
  const bool min_linear = !(min == D3DTEXF_POINT || min == D3DTEXF_NONE);
  GLenum min_filter;
  // Without a mip filter GL must get one of the two plain filters, which sample the base level
  // alone.
  if (mip == D3DTEXF_POINT)
    min_filter = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else if (mip == D3DTEXF_LINEAR)
    min_filter = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  else
    min_filter = min_linear ? GL_LINEAR : GL_NEAREST;
  GL(glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min_filter));
  // The parameter exists only with the extension, so it is left out when no limit above 1 was
  // found.
  if (max_anisotropy_ > 1.0f)
    GL(glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                           std::min(static_cast<float>(anisotropy), max_anisotropy_)));
  GL(glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, dword_float(s[D3DSAMP_MIPMAPLODBIAS])));
  // Direct3D's "max" level is the most detailed one allowed, which is GL's smallest level of
  // detail: a value of 2 keeps levels 0 and 1 from being sampled.
  GL(glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL])));
  samplers_.emplace(key, sampler);
  return sampler;
}

// ---------------------------------------------------------------------------
// State

uint32_t gl_renderer_t::framebuffer_for(const gl_image_t& color, const gl_image_t& depth,
                                        bool depth_stencil) {
  // Key: colour texture, face and level, depth texture (names stay small).
  const uint64_t face = color.target == GL_TEXTURE_2D ? 0 : color.target - GL_TEXTURE_CUBE_MAP_POSITIVE_X + 1;
  // The face is 0 for a 2D texture and 1 to 6 for a cube's. Colour texture 5, face +Y (3), level 1
  // and depth texture 7 give 0x53100000007. delete_texture takes the key apart again, so the two
  // must change together.
  const uint64_t key = (uint64_t{color.texture} << 40) | (face << 36) | (uint64_t(color.level & 0xF) << 32) |
                       (uint64_t{depth.texture} & 0xFFFFFu);
  auto it = framebuffers_.find(key);
  if (it != framebuffers_.end()) return it->second;
  GLuint fbo = 0;
  GL(glGenFramebuffers(1, &fbo));
  GL(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
  if (color.texture)
    GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, color.target, color.texture,
                              color.level));
  if (depth.texture)
    GL(glFramebufferTexture2D(GL_FRAMEBUFFER,
                              depth_stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth.target,
                              depth.texture, depth.level));
  // An incomplete framebuffer is reported and still cached, so the message comes once per
  // combination and not on each bind.
  const GLenum status = GL(glCheckFramebufferStatus(GL_FRAMEBUFFER));
  if (status != GL_FRAMEBUFFER_COMPLETE) diagnostic("d3d9: incomplete framebuffer 0x%x", status);
  framebuffers_.emplace(key, fbo);
  // Creating the framebuffer bound it, and noting that here lets bind_framebuffer skip a second
  // bind.
  draw_fbo_ = fbo;
  return fbo;
}

void gl_renderer_t::bind_framebuffer(const gl_image_t& color, const gl_image_t& depth, bool depth_stencil) {
  // Equal images are not enough: after a deletion the bound framebuffer may be unknown, and it has
  // to be bound again.
  if (color == fbo_color_ && depth == fbo_depth_ && draw_fbo_ != ~0u) return;
  const uint32_t fbo = framebuffer_for(color, depth, depth_stencil);
  if (draw_fbo_ != fbo) {
    GL(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    draw_fbo_ = fbo;
  }
  fbo_color_ = color;
  fbo_depth_ = depth;
}

// `dirty` says which groups to look at, and the shadows then decide what is sent. Groups whose
// validity depends on the target are also visited when the targets change. It must follow
// bind_framebuffer and flush, as apply arranges.
void gl_renderer_t::apply_fixed_state(const device_state_t& s, uint32_t dirty, const gl_draw_inputs_t& in) {
  const auto& rs = s.render;
  if (dirty & kDirtyBlend) {
    set_enabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0, blend_);
    // Factors are not sent while blending is off. Once it is on, the current values are compared
    // with the shadows, so changes made in the meantime are picked up here.
    if (blend_) {
      GLenum src, dst, src_alpha, dst_alpha;
      blend_pair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
      GLenum equation = blend_equation(rs[D3DRS_BLENDOP]), equation_alpha = equation;
      if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        blend_pair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &src_alpha, &dst_alpha);
        equation_alpha = blend_equation(rs[D3DRS_BLENDOPALPHA]);
      } else {
        // Without separate alpha blending the alpha channel uses the colour's factors, and
        // equation_alpha was set to the colour's equation above.
        src_alpha = src;
        dst_alpha = dst;
      }
      const std::array<uint32_t, 4> func{src, dst, src_alpha, dst_alpha};
      if (func != blend_func_) {
        blend_func_ = func;
        GL(glBlendFuncSeparate(src, dst, src_alpha, dst_alpha));
      }
      const std::array<uint32_t, 2> equations{equation, equation_alpha};
      if (equations != blend_equation_) {
        blend_equation_ = equations;
        GL(glBlendEquationSeparate(equation, equation_alpha));
      }
      const DWORD factor = rs[D3DRS_BLENDFACTOR];
      if (factor != blend_color_) {
        blend_color_ = factor;
        GL(glBlendColor(((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                        (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f));
      }
    }
    const uint32_t mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    if (mask != color_mask_) {
      color_mask_ = mask;
      GL(glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1));
    }
  }
  // A target change matters because the depth test is on only while a depth texture is attached.
  if (dirty & (kDirtyDepth | kDirtyTargets)) {
    // A test that always passes and writes nothing changes no pixel; left
    // off, the driver neither reads nor tests the depth of each fragment.
    const bool test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && in.depth.texture &&
                      !(compare_func(rs[D3DRS_ZFUNC]) == GL_ALWAYS && !rs[D3DRS_ZWRITEENABLE]);
    set_enabled(GL_DEPTH_TEST, test, depth_test_);
    if (test) {
      const uint32_t func = compare_func(rs[D3DRS_ZFUNC]);
      if (func != depth_func_) {
        depth_func_ = func;
        GL(glDepthFunc(func));
      }
      // The write mask is left stale while the test is off, which is harmless since GL then writes
      // no depth. depth_mask_ still tells what GL holds, and clear depends on that.
      const bool mask = rs[D3DRS_ZWRITEENABLE] != 0;
      if (mask != depth_mask_) {
        depth_mask_ = mask;
        GL(glDepthMask(mask ? GL_TRUE : GL_FALSE));
      }
    }
    // Both states hold the bits of a float in a DWORD. A bias of 0.0001 becomes 0.0001 * 16777216,
    // about 1678 units, while the slope factor is passed on as it is.
    const float bias = dword_float(rs[D3DRS_DEPTHBIAS]), slope = dword_float(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    set_enabled(GL_POLYGON_OFFSET_FILL, bias != 0.0f || slope != 0.0f, polygon_offset_);
    if (polygon_offset_) {
      // Direct3D's bias is in depth units; GL counts steps of the buffer.
      const float units = bias * 16777216.0f;
      if (units != offset_units_ || slope != offset_factor_) {
        offset_units_ = units;
        offset_factor_ = slope;
        GL(glPolygonOffset(slope, units));
      }
    }
  }
  if (dirty & (kDirtyStencil | kDirtyTargets)) {
    const bool two_sided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Likewise a stencil test every fragment passes, on faces that change
    // no stencil bit (a closed write mask, or KEEP for depth pass and fail).
    const bool closed = (rs[D3DRS_STENCILWRITEMASK] & 0xFFu) == 0;
    // The operation for a failed stencil test need not be looked at, because a test that always
    // passes does not reach it.
    auto idle = [&](DWORD func, DWORD zfail, DWORD pass) {
      return compare_func(func) == GL_ALWAYS &&
             (closed || (stencil_op(zfail) == GL_KEEP && stencil_op(pass) == GL_KEEP));
    };
    // In two-sided mode the counter-clockwise face must be idle as well, or its stencil writes
    // would be lost.
    const bool no_effect = idle(rs[D3DRS_STENCILFUNC], rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS]) &&
                           (!two_sided || idle(rs[D3DRS_CCW_STENCILFUNC], rs[D3DRS_CCW_STENCILZFAIL],
                                               rs[D3DRS_CCW_STENCILPASS]));
    const bool test = rs[D3DRS_STENCILENABLE] != 0 && in.depth_is_depth_stencil && !no_effect;
    set_enabled(GL_STENCIL_TEST, test, stencil_test_);
    if (test) {
      // The slots are function, reference, read mask, the three operations, write mask and a
      // spare. clear and note_stencil_draw read them by number, so the order must not change on
      // its own.
      const std::array<uint32_t, 8> front{compare_func(rs[D3DRS_STENCILFUNC]),
                                          rs[D3DRS_STENCILREF],
                                          rs[D3DRS_STENCILMASK],
                                          stencil_op(rs[D3DRS_STENCILFAIL]),
                                          stencil_op(rs[D3DRS_STENCILZFAIL]),
                                          stencil_op(rs[D3DRS_STENCILPASS]),
                                          rs[D3DRS_STENCILWRITEMASK],
                                          0};
      // The reference and both masks have no counter-clockwise version in Direct3D 9, so the back
      // face keeps the front's; just the function and the three operations are replaced.
      std::array<uint32_t, 8> back = front;
      if (two_sided) {
        back[0] = compare_func(rs[D3DRS_CCW_STENCILFUNC]);
        back[3] = stencil_op(rs[D3DRS_CCW_STENCILFAIL]);
        back[4] = stencil_op(rs[D3DRS_CCW_STENCILZFAIL]);
        back[5] = stencil_op(rs[D3DRS_CCW_STENCILPASS]);
      }
      // Direct3D's clockwise faces are GL's front faces here. Each of the
      // three groups (test, operations, write mask) is set only when it
      // changed, for both faces in one call when they agree.
      auto differs = [&](const std::array<uint32_t, 8>& a, const std::array<uint32_t, 8>& b, int first,
                         int count) { return !std::equal(&a[first], &a[first] + count, &b[first]); };
      auto set_group = [&](int first, int count, auto&& both, auto&& one) {
        // Before the first set-up, and after invalidate, stencil_valid_ is false and both faces
        // count as changed, whatever the arrays hold.
        const bool front_changed = !stencil_valid_ || differs(front, stencil_front_, first, count);
        const bool back_changed = !stencil_valid_ || differs(back, stencil_back_, first, count);
        if (!front_changed && !back_changed) return;
        // The call for both faces is right even if one changed, since the other already has the
        // same values: with front and back write masks of 0xFF and 0x0F, setting the back to 0xFF
        // sends one glStencilMask.
        if (!differs(front, back, first, count)) {
          both(front);
        } else {
          if (front_changed) one(GL_FRONT, front);
          if (back_changed) one(GL_BACK, back);
        }
      };
      set_group(
          0, 3, [&](const auto& f) { GL(glStencilFunc(f[0], static_cast<GLint>(f[1]), f[2])); },
          [&](GLenum face, const auto& f) {
            GL(glStencilFuncSeparate(face, f[0], static_cast<GLint>(f[1]), f[2]));
          });
      set_group(
          3, 3, [&](const auto& f) { GL(glStencilOp(f[3], f[4], f[5])); },
          [&](GLenum face, const auto& f) { GL(glStencilOpSeparate(face, f[3], f[4], f[5])); });
      set_group(
          6, 1, [&](const auto& f) { GL(glStencilMask(f[6])); },
          [&](GLenum face, const auto& f) { GL(glStencilMaskSeparate(face, f[6])); });
      // The shadows are replaced after the three groups were compared with them. Earlier, each
      // group would find itself unchanged and send nothing.
      stencil_front_ = front;
      stencil_back_ = back;
      stencil_valid_ = true;
    }
  }
  if (dirty & kDirtyRaster) {
    const DWORD cull = rs[D3DRS_CULLMODE];
    set_enabled(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW, cull_);
    if (cull_) {
      // Front faces were declared clockwise in create, so culling clockwise triangles means
      // culling GL_FRONT.
      const uint32_t face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
      if (face != cull_face_) {
        cull_face_ = face;
        GL(glCullFace(face));
      }
    }
    const DWORD fill = rs[D3DRS_FILLMODE];
    const uint32_t mode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
    if (mode != polygon_mode_) {
      polygon_mode_ = mode;
      GL(glPolygonMode(GL_FRONT_AND_BACK, mode));
    }
  }
  // in.clip points to the caller's rectangle, so its value is compared with the copy kept in
  // clip_. Without a clip, a change means that the last draw had one.
  const bool clip_changed = in.clip ? !clip_on_ || std::memcmp(in.clip, &clip_, sizeof clip_) != 0 : clip_on_;
  if ((dirty & (kDirtyScissor | kDirtyRaster)) || clip_changed) {
    clip_on_ = in.clip != nullptr;
    if (in.clip) clip_ = *in.clip;
    const bool scissored = rs[D3DRS_SCISSORTESTENABLE] != 0;
    // One GL scissor serves both the application's box and the extra clip: either switches it on,
    // and with both their intersection is used.
    set_enabled(GL_SCISSOR_TEST, scissored || in.clip, scissor_test_);
    if (scissor_test_) {
      RECT r = scissored ? s.scissor : *in.clip;
      if (scissored && in.clip) r = intersection(r, *in.clip);
      // Boxes that do not meet give an inverted rectangle. Its size is held at 0, since GL rejects
      // a negative one: left 20 and right 10 give width 0, and nothing is drawn.
      const std::array<int32_t, 4> box{r.left, r.top, std::max(0, r.right - r.left),
                                       std::max(0, r.bottom - r.top)};
      if (box != scissor_) {
        scissor_ = box;
        GL(glScissor(box[0], box[1], box[2], box[3]));
      }
    }
  }
  if (dirty & kDirtyViewport) {
    const D3DVIEWPORT9& v = s.viewport;
    // With the upper-left origin set in create, Y counts from the top as in Direct3D and needs no
    // target height.
    const std::array<int32_t, 4> box{static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y),
                                     static_cast<int32_t>(v.Width), static_cast<int32_t>(v.Height)};
    if (box != viewport_) {
      viewport_ = box;
      GL(glViewport(box[0], box[1], box[2], box[3]));
    }
    const std::array<float, 2> range{v.MinZ, v.MaxZ};
    if (range != depth_range_) {
      depth_range_ = range;
      GL(glDepthRange(v.MinZ, v.MaxZ));
    }
  }
}

void gl_renderer_t::apply_textures(const device_state_t& s, const gl_draw_inputs_t& in) {
  for (uint32_t unit = 0; unit < D3D_MAX_SAMPLERS; ++unit) {
    // Kind 0 means the program reads no texture from the unit, so whatever is bound there stays; 2
    // is a cube and the others are 2D. The 2D and cube bindings of a unit are separate in GL and
    // have separate shadows.
    const uint8_t kind = in.texture_kind[unit];
    if (!kind) continue;
    auto& bound = kind == 2 ? bound_cube_[unit] : bound_2d_[unit];
    if (bound != in.textures[unit]) {
      if (active_unit_ != unit) {
        GL(glActiveTexture(GL_TEXTURE0 + unit));
        active_unit_ = unit;
      }
      GL(glBindTexture(kind == 2 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, in.textures[unit]));
      bound = in.textures[unit];
    }
    // A bound sampler object overrides the filter and wrap settings of the texture itself.
    // glBindSampler names its unit directly, so the active unit does not matter.
    const uint32_t sampler = sampler_for(s.sampler[unit], true);
    if (bound_sampler_[unit] != sampler) {
      GL(glBindSampler(unit, sampler));
      bound_sampler_[unit] = sampler;
    }
  }
}

// Chooses the program for the current state and brings its uniforms up to date. The keys are
// rebuilt when a state that feeds them is dirty, the shaders changed or no program is current; the
// costlier lookup follows only if the keys or ids really differ.
void gl_renderer_t::apply_program(const device_state_t& s, uint32_t dirty, const gl_draw_inputs_t& in) {
  const uint64_t vs_id = in.vertex_shader ? in.vertex_shader->id() : 0;
  const uint64_t ps_id = in.pixel_shader ? in.pixel_shader->id() : 0;
  if ((dirty & (kDirtyFfpKey | kDirtyProgram | kDirtyTextures | kDirtyVertexInput)) || !current_ ||
      vs_id != current_vs_id_ || ps_id != current_ps_id_) {
    ffp_vs_key_t vs_key;
    ffp_ps_key_t ps_key;
    uint8_t kinds[8];
    for (int i = 0; i < 8; ++i) kinds[i] = in.texture_kind[i];
    // Whole keys are compared with memcmp and used as raw bytes for the shader cache, so unset
    // fields and padding have to be zero.
    std::memset(&vs_key, 0, sizeof vs_key);
    std::memset(&ps_key, 0, sizeof ps_key);
    if (!in.vertex_shader && in.layout)
      build_ffp_keys(s, *in.layout, kinds, &vs_key, &ps_key);
    else if (!in.pixel_shader)
      build_ffp_ps_key(s, kinds, &ps_key);
    if (in.pixel_shader) {
      // The pixel half is fixed by the shader, and a zero key keeps changes of stage state from
      // causing new lookups.
      std::memset(&ps_key, 0, sizeof ps_key);
      // The game's pixel shader may read the diffuse varying.
      vs_key.white_diffuse = 0;
      // An effect's pixel shader may read any coordinate set: pass every one.
      for (int i = vs_key.stage_count; i < 8; ++i) {
        // With a stage_count of 2, sets 2 to 7 are passed through as they are: set 5 comes from
        // source 5, with neither generation nor transform.
        vs_key.tc_source[i] = static_cast<uint8_t>(i);
        vs_key.tc_generate[i] = 0;
        vs_key.tc_transform[i] = 0;
      }
      vs_key.stage_count = 8;
    }
    if (!current_ || vs_id != current_vs_id_ || ps_id != current_ps_id_ ||
        std::memcmp(&vs_key, &vs_key_, sizeof vs_key) != 0 ||
        std::memcmp(&ps_key, &ps_key_, sizeof ps_key) != 0) {
      vs_key_ = vs_key;
      ps_key_ = ps_key;
      current_ = find_program(in, vs_key_, ps_key_);
      current_vs_id_ = vs_id;
      current_ps_id_ = ps_id;
      // The white twin was derived from the previous keys, so it has to be looked for again.
      white_checked_ = false;
    }
    // A vertex shader's clip planes come straight from the render state, while a fixed-function
    // program uses the planes its key was built with.
    uint32_t clip = 0;
    if (in.vertex_shader)
      clip = s.render[D3DRS_CLIPPLANEENABLE] & 0x3F;
    else
      clip = vs_key_.clip_planes;
    for (uint32_t i = 0; i < 6; ++i) {
      const bool on = (clip >> i) & 1;
      // Just the bits that differ cost a call: going from planes 0b0011 to 0b0110 disables
      // distance 0 and enables distance 2.
      if (on != (((clip_enabled_ >> i) & 1) != 0)) {
        if (on)
          GL(glEnable(GL_CLIP_DISTANCE0 + i));
        else
          GL(glDisable(GL_CLIP_DISTANCE0 + i));
      }
    }
    clip_enabled_ = clip;
  }
  // A program that failed leaves current_ null. There are no uniforms to set then, and the draw
  // methods leave their draws out.
  if (!current_) return;
  // A fixed-function program is bound by the draw, since a batch of white
  // vertices draws with its white twin; a shader's constants below need
  // its program bound now.
  if (in.vertex_shader || in.pixel_shader) use_program(current_->program);
  // Dirty flags alone may be set by a state written with its old value, so the finished block is
  // compared before it is uploaded.
  if (dirty & kDirtyUniforms) {
    ffp_block_t block;
    fill_ffp_block(s, in.vertex_shader != nullptr, &block);
    if (std::memcmp(&block, &block_, sizeof block) != 0) {
      block_ = block;
      GL(glBindBuffer(GL_UNIFORM_BUFFER, ubo_));
      GL(glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block));
    }
  }
  // GL stores these uniforms in each program, so each remembers the version it last received. If
  // the constants move from version 5 to 6 while another program is bound, this one still says 5
  // and is updated on its next use.
  if (in.vertex_shader && current_->vs_version != in.vs_constants_version) {
    current_->vs_version = in.vs_constants_version;
    if (current_->vs_c >= 0) GL(glUniform4fv(current_->vs_c, D3D_MAX_VS_CONSTANTS_F, s.vs_float[0].data()));
    if (current_->vs_i >= 0) GL(glUniform4iv(current_->vs_i, 16, s.vs_int[0].data()));
    if (current_->vs_b >= 0) GL(glUniform1iv(current_->vs_b, 16, s.vs_bool.data()));
  }
  if (in.pixel_shader && current_->ps_version != in.ps_constants_version) {
    current_->ps_version = in.ps_constants_version;
    if (current_->ps_c >= 0) GL(glUniform4fv(current_->ps_c, D3D_MAX_PS_CONSTANTS_F, s.ps_float[0].data()));
    if (current_->ps_i >= 0) GL(glUniform4iv(current_->ps_i, 16, s.ps_int[0].data()));
    if (current_->ps_b >= 0) GL(glUniform1iv(current_->ps_b, 16, s.ps_bool.data()));
  }
}

// Must be called with each state change before the draws that need it. The flush comes first so
// that batched draws still use the old state; the framebuffer precedes the state that depends on
// it. in.layout is kept as a pointer and must outlive the draws that use it.
void gl_renderer_t::apply(const device_state_t& s, uint32_t dirty, const gl_draw_inputs_t& in) {
  make_current();
  flush();
  bind_framebuffer(in.color, in.depth, in.depth_is_depth_stencil);
  apply_fixed_state(s, dirty, in);
  if (dirty & (kDirtyTextures | kDirtySamplers)) apply_textures(s, in);
  apply_program(s, dirty, in);
  current_layout_ = in.layout;
}

// ---------------------------------------------------------------------------
// Drawing

void gl_renderer_t::setup_attributes(const vertex_layout_t& layout,
                                     const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams) {
  // One bit for each location the layout feeds; the loop at the end switches the others off.
  uint32_t used = 0;
  for (const vertex_attribute_t& a : layout.attributes) {
    const gl_stream_t& stream = streams[a.stream];
    attribute_shadow_t& shadow = attributes_[a.location];
    used |= 1u << a.location;
    // The stream's and the element's offsets are added: a stream at 256 with an element at 12 is
    // read from byte 268.
    const uintptr_t offset = stream.offset + a.offset;
    if (shadow.buffer != stream.buffer || shadow.offset != offset || shadow.stride != stream.stride ||
        shadow.type != a.type) {
      // glVertexAttribPointer records the buffer bound at that moment, so the bind must come
      // directly before it.
      bind_array_buffer(stream.buffer);
      const attribute_format_t f = attribute_format(a.type);
      GL(glVertexAttribPointer(a.location, f.size, f.type, f.normalized, static_cast<GLsizei>(stream.stride),
                               reinterpret_cast<const void*>(offset)));
      shadow.buffer = stream.buffer;
      shadow.offset = offset;
      shadow.stride = stream.stride;
      shadow.type = a.type;
    }
    if (!shadow.enabled) {
      GL(glEnableVertexAttribArray(a.location));
      shadow.enabled = true;
    }
  }
  for (uint32_t location = 0; location < kAttribCount; ++location) {
    if ((used >> location) & 1) continue;
    // An array left enabled from an earlier layout could be read past the end of its buffer, or
    // from a deleted one. Once disabled, the attribute has a constant value.
    if (attributes_[location].enabled) {
      GL(glDisableVertexAttribArray(location));
      attributes_[location].enabled = false;
    }
  }
}

// Draws at once from the caller's buffers. It does not flush, so a pending batch that belongs
// before this draw has to be sent by the caller. Without a program or layout nothing is drawn.
void gl_renderer_t::draw_streams(D3DPRIMITIVETYPE type, UINT first, UINT count,
                                 const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams) {
  make_current();
  if (!current_ || !current_layout_) return;
  // apply leaves a fixed-function program unbound, and a flush may have left the white twin in
  // use, so the program is selected here.
  use_program(current_->program);
  setup_attributes(*current_layout_, streams);
  GL(glDrawArrays(primitive_mode(type), static_cast<GLint>(first), static_cast<GLsizei>(count)));
  note_draw(primitive_mode(type));
}

void gl_renderer_t::draw_indexed(D3DPRIMITIVETYPE type, uint32_t index_buffer, bool index32, UINT start_index,
                                 UINT count, INT base_vertex,
                                 const std::array<gl_stream_t, D3D_MAX_STREAMS>& streams) {
  make_current();
  if (!current_ || !current_layout_) return;
  use_program(current_->program);
  setup_attributes(*current_layout_, streams);
  bind_element_buffer(index_buffer);
  // GL takes a byte offset into the index buffer: start index 6 gives 12 with 16-bit indices and
  // 24 with 32-bit ones. base_vertex is added by GL to each index read.
  const uintptr_t offset = static_cast<uintptr_t>(start_index) * (index32 ? 4 : 2);
  GL(glDrawElementsBaseVertex(primitive_mode(type), static_cast<GLsizei>(count),
                              index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(offset), base_vertex));
  note_draw(primitive_mode(type));
}

// The answer, null included, is kept until apply_program changes the program, so the search is
// done at most once per program change. Keys are copied before they are altered, since vs_key_ and
// ps_key_ must go on describing current_. Null means drawing with current_ itself.
gl_renderer_t::program_t* gl_renderer_t::white_diffuse_program() {
  if (!white_checked_) {
    white_checked_ = true;
    white_program_ = nullptr;
    ffp_vs_key_t vs = vs_key_;
    ffp_ps_key_t ps = ps_key_;
    if (current_ && current_vs_id_ == 0 && current_ps_id_ == 0 && build_in_white_diffuse(&vs, &ps))
      white_program_ = find_program(gl_draw_inputs_t{}, vs, ps);
  }
  return white_program_;
}

namespace {

// Where a layout's diffuse colour lies in a vertex of `stride` bytes when it
// is a D3DCOLOR of stream 0; -1 otherwise.
int diffuse_offset(const vertex_layout_t& layout, UINT stride) {
  // The colour's four bytes must also end within the stride, since all_white reads them from each
  // vertex.
  for (const vertex_attribute_t& a : layout.attributes)
    if (a.location == kAttribColor0)
      return a.stream == 0 && a.type == D3DDECLTYPE_D3DCOLOR && a.offset + 4u <= stride ? a.offset : -1;
  return -1;
}

// memcpy is used because a vertex may put its colour at an address not aligned for 32 bits. One
// vertex that is not opaque white ends the scan.
bool all_white(const uint8_t* vertices, UINT count, UINT stride, int offset) {
  const uint8_t* p = vertices + offset;
  for (UINT i = 0; i < count; ++i, p += stride) {
    uint32_t color;
    std::memcpy(&color, p, 4);
    if (color != 0xFFFFFFFFu) return false;
  }
  return true;
}

}  // namespace

// Layouts are compared by address, so equal layouts in different objects do not share a batch. The
// size is computed in size_t to avoid overflow; with a stride of 24, a batch grows to at most
// 174762 vertices.
bool gl_renderer_t::batch_accepts(const vertex_layout_t* layout, UINT stride, D3DPRIMITIVETYPE type,
                                  UINT vertex_count) const {
  return batch_pending() && layout == batch_layout_ && stride == batch_stride_ &&
         batch_class(type) == batch_mode_ &&
         batch_vertices_.size() + size_t{vertex_count} * stride <= kStreamVertexBytes;
}

// Call it after apply: the choice about white vertices reads the current program and keys. They
// hold for the whole batch, because a later apply flushes it before changing them.
void gl_renderer_t::batch_begin(const vertex_layout_t* layout, UINT stride, D3DPRIMITIVETYPE type) {
  flush();
  batch_layout_ = layout;
  batch_stride_ = stride;
  batch_mode_ = batch_class(type);
  batch_vertex_count_ = 0;
  batch_vertices_.clear();
  batch_indices_.clear();
  // A batch whose vertices all turn out white draws with the diffuse built
  // in, when nothing but the vertices gives the diffuse its value.
  batch_diffuse_offset_ = -1;
  if (layout && current_ && current_vs_id_ == 0 && current_ps_id_ == 0 && !vs_key_.lighting &&
      !vs_key_.white_diffuse)
    batch_diffuse_offset_ = diffuse_offset(*layout, stride);
  // Starts out as true when a usable diffuse was found; batch_append clears it at the first vertex
  // that is not white.
  batch_white_ = batch_diffuse_offset_ >= 0;
}

// `vertices` points at the vertex with number min_index, not at vertex 0, and holds vertex_count
// of them. The data is copied, so the caller may reuse its memory on return. Type and stride must
// suit the batch, which batch_accepts checks.
void gl_renderer_t::batch_append(D3DPRIMITIVETYPE type, UINT primitive_count, const uint8_t* vertices,
                                 UINT vertex_count, const void* indices, bool index32, UINT min_index) {
  const uint32_t base = batch_vertex_count_;
  batch_vertices_.insert(batch_vertices_.end(), vertices,
                         vertices + static_cast<size_t>(vertex_count) * batch_stride_);
  batch_vertex_count_ += vertex_count;
  // Once false it stays false, and later draws of the batch are not scanned.
  if (batch_white_) batch_white_ = all_white(vertices, vertex_count, batch_stride_, batch_diffuse_offset_);
  auto index = [&](UINT i) -> uint32_t {
    if (!indices) return base + i;
    const UINT v =
        index32 ? static_cast<const uint32_t*>(indices)[i] : static_cast<const uint16_t*>(indices)[i];
    // Moves an index from the caller's numbering to the batch's: with 100 vertices already present
    // and min_index 10, index 12 becomes 100 + (12 - 10) = 102.
    return base + (v - min_index);
  };
  auto& out = batch_indices_;
  // Lists keep the indices' order: one run, written in place.
  auto run = [&](UINT n) {
    const size_t first = out.size();
    out.resize(first + n);
    uint32_t* to = out.data() + first;
    // The subtraction may wrap, which unsigned arithmetic undoes when the index is added: base 0
    // and min_index 10 give 2^32 - 10, and index 12 then becomes 2.
    const uint32_t shift = base - min_index;
    if (!indices) {
      for (UINT i = 0; i < n; ++i) to[i] = base + i;
    } else if (index32) {
      const auto* from = static_cast<const uint32_t*>(indices);
      for (UINT i = 0; i < n; ++i) to[i] = from[i] + shift;
    } else {
      const auto* from = static_cast<const uint16_t*>(indices);
      for (UINT i = 0; i < n; ++i) to[i] = from[i] + shift;
    }
  };
  switch (type) {
    case D3DPT_TRIANGLELIST:
      run(primitive_count * 3);
      break;
    case D3DPT_TRIANGLESTRIP:
      for (UINT p = 0; p < primitive_count; ++p) {
        // Odd triangles of a strip swap their first two vertices to keep the
        // winding, as Direct3D and GL both do.
        if (p & 1) {
          // Triangle 1 of a strip comes out as vertices 2, 1, 3. Emitted as 1, 2, 3 it would face
          // the other way and be culled wrongly.
          out.push_back(index(p + 1));
          out.push_back(index(p));
        } else {
          out.push_back(index(p));
          out.push_back(index(p + 1));
        }
        out.push_back(index(p + 2));
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (UINT p = 0; p < primitive_count; ++p) {
        // The first vertex is shared by the whole fan: two triangles over four vertices become 0,
        // 1, 2 and 0, 2, 3.
        out.push_back(index(0));
        out.push_back(index(p + 1));
        out.push_back(index(p + 2));
      }
      break;
    case D3DPT_LINELIST:
      run(primitive_count * 2);
      break;
    case D3DPT_LINESTRIP:
      for (UINT p = 0; p < primitive_count; ++p) {
        out.push_back(index(p));
        out.push_back(index(p + 1));
      }
      break;
    default:
      // Points take one index each.
      run(primitive_count);
      break;
  }
}

// Gives the buffer new storage under the same name; GL keeps the old storage alive until the draws
// reading it are done. That is why the fences and left marks can be dropped. The buffer must be
// bound to ring.target, and the caller sets offset and half.
void gl_renderer_t::replace_storage(stream_ring_t& ring, size_t capacity) {
  for (void*& fence : ring.fences) {
    if (fence) GL(glDeleteSync(static_cast<GLsync>(fence)));
    fence = nullptr;
  }
  ring.left = {};
  ring.capacity = capacity;
  ring.stored = true;
  GL(glBufferData(ring.target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW));
}

// Finds room for `bytes` at a multiple of `align` and returns its offset. The ring is used as two
// halves: a half is entered again only when the draws that read it are known to be finished,
// otherwise the storage is replaced. The buffer is left bound to its target, which the caller's
// glBufferSubData relies on.
size_t gl_renderer_t::reserve(stream_ring_t& ring, size_t bytes, size_t align) {
  if (ring.target == GL_ARRAY_BUFFER)
    bind_array_buffer(ring.buffer);
  else
    bind_element_buffer(ring.buffer);
  if (!ring.stored) replace_storage(ring, ring.capacity);
  // `align` is added to allow for the worst padding. With 64 KiB and a half of 32768, a write of
  // 40000 bytes at stride 24 does not fit, so the ring grows to 128 KiB, where a half holds 65536.
  if (bytes + align > ring.capacity / 2 && ring.capacity < ring.most) {
    // Below its most, a ring whose half cannot take the write doubles.
    size_t grown = ring.capacity;
    while (grown < ring.most && bytes + align > grown / 2) grown *= 2;
    replace_storage(ring, grown);
    ring.offset = 0;
    ring.half = 0;
  }
  const size_t half = ring.capacity / 2;
  if (bytes + align > half) {
    // Too large for a half: fresh storage, the next write wrapping round.
    replace_storage(ring, std::max(ring.capacity, bytes));
    // With the offset at the end of the storage, no further write fits behind it and the next one
    // starts at 0.
    ring.offset = ring.capacity;
    ring.half = 1;
    return 0;
  }
  // The stride need not be a power of two, so the rounding divides: 100 with an alignment of 24
  // gives 123 / 24 * 24 = 120.
  auto aligned = [align](size_t at) { return (at + align - 1) / align * align; };
  size_t offset = aligned(ring.offset);
  // A write never straddles the middle, so the fence set on leaving a half
  // follows every draw that read it.
  if (offset < half && offset + bytes > half) offset = aligned(half);
  // Offset 0 suits any alignment, so wrapping needs no rounding.
  if (offset + bytes > ring.capacity) offset = 0;
  const int entered = offset >= half ? 1 : 0;
  if (entered != ring.half) {
    // Fenced when the scene ends (end_scene).
    ring.left[static_cast<size_t>(ring.half)] = true;
    void*& arriving = ring.fences[static_cast<size_t>(entered)];
    // A half that was left but not yet fenced cannot be known to be finished, even if an older
    // fence for it has passed.
    bool passed = !ring.left[static_cast<size_t>(entered)];
    if (arriving) {
      // A timeout of 0 only asks whether the fence has passed and does not wait for it.
      const GLenum status = GL(glClientWaitSync(static_cast<GLsync>(arriving), 0, 0));
      GL(glDeleteSync(static_cast<GLsync>(arriving)));
      arriving = nullptr;
      passed = passed && (status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED);
    }
    if (!passed) {
      // Its last draws may still run (or were issued in this very scene, with
      // no fence after them yet): writing over them would wait for them. A
      // ring below its most doubles, so that it laps the driver less.
      replace_storage(ring, std::max(ring.capacity, std::min(ring.most, ring.capacity * 2)));
      offset = 0;
    }
    // Worked out again from the final offset, since replacing the storage moves the write back to
    // the start.
    ring.half = offset >= half ? 1 : 0;
  }
  ring.offset = offset + bytes;
  return offset;
}

// Fences the halves left during the scene. The flush comes first, so the fence stands behind the
// last draw that read them. The half still being written gets no fence until a later write leaves
// it.
void gl_renderer_t::end_scene() {
  flush();
  for (stream_ring_t* ring : {&stream_vertices_, &stream_indices_}) {
    for (size_t half = 0; half < 2; ++half) {
      if (!ring->left[half]) continue;
      make_current();
      ring->left[half] = false;
      void*& fence = ring->fences[half];
      // A newer fence covers all the work an older one did, so the older one is dropped.
      if (fence) GL(glDeleteSync(static_cast<GLsync>(fence)));
      fence = GL(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    }
  }
}

// Sends the pending batch as one indexed draw and empties it; with nothing pending it returns
// without a GL call. The batch is emptied at the end, so nothing called from here may itself call
// flush, or the same draws would go out twice.
void gl_renderer_t::flush() {
  if (batch_indices_.empty()) return;
  make_current();
  // Filled triangles whose vertices lie outside the scissor box write no
  // pixel (a frame drawn in part clips every draw to its damage): the driver
  // is not given them to place and bin.
  const std::optional<RECT> reach = batch_reach();
  const bool triangles =
      batch_mode_ == GL_TRIANGLES || batch_mode_ == GL_TRIANGLE_STRIP || batch_mode_ == GL_TRIANGLE_FAN;
  // The test needs state from the shadows to be current, which holds because apply flushes before
  // it alters them. A batch left out this way is not counted as a draw and does not mark the
  // stencil dirty.
  if (reach && triangles && polygon_mode_ == GL_FILL && scissor_test_ && scissor_[2] >= 0 &&
      empty(intersection(*reach, RECT{scissor_[0], scissor_[1], scissor_[0] + scissor_[2],
                                      scissor_[1] + scissor_[3]}))) {
    batch_vertices_.clear();
    batch_indices_.clear();
    batch_vertex_count_ = 0;
    return;
  }
  const size_t vertex_bytes = batch_vertices_.size();
  const size_t index_bytes = batch_indices_.size() * sizeof(uint32_t);
  // Vertices start at a multiple of the stride so the batch can address
  // them through the base vertex without re-pointing attributes.
  const size_t vertex_offset = reserve(stream_vertices_, vertex_bytes, batch_stride_);
  // reserve left the vertex ring bound to GL_ARRAY_BUFFER, so the data goes into it at the offset
  // returned.
  GL(glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertex_offset),
                     static_cast<GLsizeiptr>(vertex_bytes), batch_vertices_.data()));
  const size_t index_offset = reserve(stream_indices_, index_bytes, sizeof(uint32_t));
  GL(glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(index_offset),
                     static_cast<GLsizeiptr>(index_bytes), batch_indices_.data()));
  if (current_ && batch_layout_) {
    // The twin is looked for only when each vertex of the batch was white. If there is none, the
    // normal program draws the same picture.
    program_t* white = batch_white_ ? white_diffuse_program() : nullptr;
    use_program(white ? white->program : current_->program);
    white_diffuse_draws_ += white != nullptr;
    std::array<gl_stream_t, D3D_MAX_STREAMS> streams{};
    // The stream starts at offset 0 for each batch, so the attribute pointers stay the same while
    // layout and stride do.
    streams[0] = {stream_vertices_.buffer, 0, batch_stride_};
    setup_attributes(*batch_layout_, streams);
    // The batch's place in the ring becomes a vertex number: offset 4800 with a stride of 24 is
    // base vertex 200. This works because reserve aligned the offset to the stride.
    GL(glDrawElementsBaseVertex(batch_mode_, static_cast<GLsizei>(batch_indices_.size()), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(index_offset),
                                static_cast<GLint>(vertex_offset / batch_stride_)));
    note_draw(batch_mode_, reach);
  }
  batch_vertices_.clear();
  batch_indices_.clear();
  batch_vertex_count_ = 0;
}

// Direct3D clears ignore the write masks and the device's scissor, while GL obeys both. The masks
// are opened and the box set to the cleared area, and at the end all of it is put back from the
// shadows, which do not change here.
void gl_renderer_t::clear(const device_state_t& s, const gl_draw_inputs_t& in, DWORD flags, D3DCOLOR color,
                          float z, DWORD stencil, const RECT& asked, bool whole_target, bool opaque) {
  make_current();
  RECT area = asked;
  (void)s;
  flush();
  bind_framebuffer(in.color, in.depth, in.depth_is_depth_stencil);
  GLbitfield mask = 0;
  // Asking for an attachment that is not there drops that part of the clear, not the whole.
  if ((flags & D3DCLEAR_TARGET) && in.color.texture) mask |= GL_COLOR_BUFFER_BIT;
  if ((flags & D3DCLEAR_ZBUFFER) && in.depth.texture) mask |= GL_DEPTH_BUFFER_BIT;
  if ((flags & D3DCLEAR_STENCIL) && in.depth_is_depth_stencil) mask |= GL_STENCIL_BUFFER_BIT;
  // A stencil clear to what the area already holds is left out: the toolkit
  // clears the stencil before and after each frame's clipped draw, and each
  // clear of a whole target costs the software driver a pass over every
  // pixel's depth and stencil word.
  const uint32_t stencil_value = stencil & 0xFFu;
  if (mask & GL_STENCIL_BUFFER_BIT) {
    // What is known of the stencil belongs to one image. With another depth image bound the
    // knowledge is dropped and tracking starts again.
    if (!(in.depth == stencil_image_)) {
      stencil_known_ = false;
      stencil_image_ = in.depth;
    }
    // If 800x600 is known to hold 0 and draws touched {100,100,200,200}, clearing it all to 0
    // again needs just that 100x100 box. The area is narrowed only when stencil is the sole thing
    // cleared, as colour and depth need all of it.
    if (stencil_known_ && stencil_value == stencil_value_ && contains(stencil_area_, area)) {
      // Only where it was written since is the stencil cleared again.
      if (empty(intersection(stencil_dirty_, area)))
        mask &= ~static_cast<GLbitfield>(GL_STENCIL_BUFFER_BIT);
      else if (mask == GL_STENCIL_BUFFER_BIT)
        area = intersection(stencil_dirty_, area);
    }
  }
  if (!mask || area.right <= area.left || area.bottom <= area.top) return;
  GL(glEnable(GL_SCISSOR_TEST));
  GL(glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top));
  if (mask & GL_COLOR_BUFFER_BIT) {
    if (color_mask_ != 0xF) GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    const float channels[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                               (color & 0xFF) / 255.0f, (color >> 24) / 255.0f};
    GL(glClearColor(channels[0], channels[1], channels[2], channels[3]));
    if (whole_target) {
      // Remembered for present, which can then clear the window in place of copying. A draw, an
      // upload or a partial clear of the image ends the knowledge.
      one_colour_image_ = in.color;
      std::copy(channels, channels + 4, one_colour_);
      // For a target treated as opaque the stored alpha counts as 1 whatever the colour said,
      // which lets present recognise black.
      if (opaque) one_colour_[3] = 1.0f;
    } else if (one_colour_image_ == in.color) {
      one_colour_image_ = {};
    }
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    if (!depth_mask_) GL(glDepthMask(GL_TRUE));
    // GL is given a depth within 0 to 1, so values such as 1.5 become 1.
    GL(glClearDepth(std::clamp(z, 0.0f, 1.0f)));
  }
  // The write mask needs opening unless both faces' masks are known to be
  // all ones already.
  const bool stencil_open =
      stencil_valid_ && stencil_front_[6] == 0xFFFFFFFFu && stencil_back_[6] == 0xFFFFFFFFu;
  if (mask & GL_STENCIL_BUFFER_BIT) {
    if (!stencil_open) GL(glStencilMask(0xFFFFFFFFu));
    GL(glClearStencil(static_cast<GLint>(stencil)));
  }
  GL(glClear(mask));
  if (mask & GL_STENCIL_BUFFER_BIT) {
    // The same value as before: the known area stays as large as it was, and the dirty box goes
    // only if the clear covered all of it. In the other case, a new value or a place not known,
    // the cleared area is all that is known from now on.
    if (stencil_known_ && stencil_value == stencil_value_ && contains(stencil_area_, area)) {
      if (contains(area, stencil_dirty_)) stencil_dirty_ = {};
    } else {
      stencil_known_ = true;
      stencil_value_ = stencil_value;
      stencil_area_ = area;
      stencil_dirty_ = {};
    }
  }
  // With stencil_valid_ false nothing needs restoring, because apply_fixed_state will then send
  // both masks before the next stencil test.
  if ((mask & GL_STENCIL_BUFFER_BIT) && stencil_valid_ && !stencil_open) {
    if (stencil_front_[6] == stencil_back_[6]) {
      GL(glStencilMask(stencil_front_[6]));
    } else {
      GL(glStencilMaskSeparate(GL_FRONT, stencil_front_[6]));
      GL(glStencilMaskSeparate(GL_BACK, stencil_back_[6]));
    }
  }
  if ((mask & GL_COLOR_BUFFER_BIT) && color_mask_ != 0xF)
    GL(glColorMask(color_mask_ & 1, (color_mask_ >> 1) & 1, (color_mask_ >> 2) & 1, (color_mask_ >> 3) & 1));
  if ((mask & GL_DEPTH_BUFFER_BIT) && !depth_mask_) GL(glDepthMask(GL_FALSE));
  restore_scissor();
}

// The batch's screen-space vertices' box with a pixel's margin (their
// positions are pixels; a pixel offset moves them by less than one), or
// nothing when they are not screen-space or one of them is no number or
// lies behind the eye, where clipping may place a triangle anywhere.
std::optional<RECT> gl_renderer_t::batch_reach() const {
  // Only vertices already in screen space can be boxed here; others get their place from the
  // vertex program.
  if (!batch_layout_ || !batch_layout_->pretransformed || batch_vertex_count_ == 0) return std::nullopt;
  const vertex_attribute_t* position = nullptr;
  for (const vertex_attribute_t& a : batch_layout_->attributes)
    if (a.location == kAttribPosition) position = &a;
  if (!position || position->stream != 0 || position->type != D3DDECLTYPE_FLOAT4 ||
      position->offset + 16u > batch_stride_)
    return std::nullopt;
  // Starting from inverted infinities, the first vertex sets all four sides.
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  const uint8_t* p = batch_vertices_.data() + position->offset;
  for (uint32_t i = 0; i < batch_vertex_count_; ++i, p += batch_stride_) {
    float v[4];
    std::memcpy(v, p, sizeof v);
    // Written as !(w >= 0) so that a NaN fails it too, which w < 0 would let through.
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !(v[3] >= 0.0f) || !std::isfinite(v[3]))
      return std::nullopt;
    left = std::min(left, v[0]);
    top = std::min(top, v[1]);
    right = std::max(right, v[0]);
    bottom = std::max(bottom, v[1]);
  }
  static constexpr float kLimit = 1 << 20;
  // Casting a float beyond the range of LONG is undefined, so the box is held within 2^20 pixels
  // each way first.
  auto clamp = [](float f) { return std::clamp(f, -kLimit, kLimit); };
  // Left 10.3 becomes 10 - 1 = 9, and right 20.2 becomes 21 + 2 = 23: a pixel of margin, plus one
  // because the right and bottom edges are exclusive.
  return RECT{static_cast<LONG>(std::floor(clamp(left))) - 1, static_cast<LONG>(std::floor(clamp(top))) - 1,
              static_cast<LONG>(std::ceil(clamp(right))) + 2,
              static_cast<LONG>(std::ceil(clamp(bottom))) + 2};
}

// Widens stencil_dirty_ by what a draw may have written, so that clear knows where the stencil no
// longer holds the known value. Too large a box costs a larger clear, too small a one would leave
// old values behind; doubtful cases therefore count as touched.
void gl_renderer_t::note_stencil_draw(uint32_t mode, const std::optional<RECT>& vertices) {
  if (!stencil_known_ || !stencil_test_ || !(fbo_depth_ == stencil_image_)) return;
  // A face writes if its mask opens one of the low eight bits and at least one operation is not
  // KEEP. Slots 3 to 5 are the operations, 6 the mask.
  auto writes = [](const std::array<uint32_t, 8>& face) {
    return (face[6] & 0xFFu) != 0 && (face[3] != GL_KEEP || face[4] != GL_KEEP || face[5] != GL_KEEP);
  };
  if (!writes(stencil_front_) && !writes(stencil_back_)) return;
  // Filled triangles stay inside the viewport, and inside their vertices'
  // box where it is known; wide points and lines may not, so they count as
  // reaching anywhere the scissor box lets them.
  RECT reach{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  // The limits above are halved so that the width between them still fits an int.
  const bool triangles = mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
  if (triangles && polygon_mode_ == GL_FILL) {
    if (viewport_[2] >= 0 && viewport_[3] >= 0)
      reach = {viewport_[0], viewport_[1], viewport_[0] + viewport_[2], viewport_[1] + viewport_[3]};
    if (vertices) reach = intersection(reach, *vertices);
  }
  if (scissor_test_ && scissor_[2] >= 0)
    reach =
        intersection(reach, {scissor_[0], scissor_[1], scissor_[0] + scissor_[2], scissor_[1] + scissor_[3]});
  // Outside the known area there is no knowledge to spoil, so the box is cut to it.
  const RECT touched = intersection(reach, stencil_area_);
  if (!empty(touched)) stencil_dirty_ = bounds(stencil_dirty_, touched);
}

// Each path that issues a device draw calls this afterwards; one that did not would leave clear
// and present trusting old knowledge.
void gl_renderer_t::note_draw(uint32_t mode, const std::optional<RECT>& vertices) {
  ++draws_;
  // Any draw may have written the one-colour image.
  one_colour_image_ = {};
  note_stencil_draw(mode, vertices);
}

// Called when a texture's contents change by other means than a draw or clear, or when it is
// deleted. Texture 0 is passed over, since it also stands for "no image" in an empty record.
void gl_renderer_t::forget_contents(uint32_t texture) {
  if (!texture) return;
  if (stencil_image_.texture == texture) stencil_known_ = false;
  if (one_colour_image_.texture == texture) one_colour_image_ = {};
}

// Copies the overlay's rectangles over the window's picture without blending. It relies on
// begin_window_copy having bound read_fbo_ for reading and the window for drawing, and it replaces
// the back buffer as the source, so the picture has to be copied first.
void gl_renderer_t::draw_overlay(const overlay_t& overlay, int window_height) {
  if (!overlay.pixels || overlay.width <= 0 || overlay.height <= 0 || overlay.rect_count <= 0) return;
  const bool fresh = overlay_texture_ == 0;
  if (fresh) GL(glGenTextures(1, &overlay_texture_));
  bind_for_edit(overlay_texture_, false);
  // A new size needs new storage. With the size unchanged, the pixels are sent again only when the
  // version differs, so a caller that alters them must change the version.
  if (fresh || overlay.width != overlay_width_ || overlay.height != overlay_height_) {
    GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, overlay.width, overlay.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    overlay.pixels));
    overlay_width_ = overlay.width;
    overlay_height_ = overlay.height;
  } else if (overlay.version != overlay_version_) {
    GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, overlay.width, overlay.height, GL_BGRA, GL_UNSIGNED_BYTE,
                       overlay.pixels));
  }
  overlay_version_ = overlay.version;
  GL(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, overlay_texture_, 0));
  for (int i = 0; i < overlay.rect_count; ++i) {
    // Rectangles are cut to the overlay's size. In a window 600 high, rows 10 to 30 go to window
    // rows 590 to 570, and the exchanged ends turn the picture over.
    RECT r = overlay.rects[i];
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, overlay.width);
    r.bottom = std::min<LONG>(r.bottom, overlay.height);
    if (r.left >= r.right || r.top >= r.bottom) continue;
    // Texture rows are top-down like the back buffer's; the window's bottom-up.
    GL(glBlitFramebuffer(r.left, r.top, r.right, r.bottom, r.left, window_height - r.top, r.right,
                         window_height - r.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST));
  }
}

void gl_renderer_t::clear_letterbox(const RECT& picture, int width, int height) {
  // The blit writes every pixel of the picture's rectangle: a window it
  // covers is not cleared. Otherwise the whole window is, in one clear
  // without a scissor box: drivers clear whole buffers fastest, and a
  // software one would draw a scissored clear as a quad with a shader of its
  // own, compiled on the first present.
  if (picture.left <= 0 && picture.top <= 0 && picture.right >= width && picture.bottom >= height) return;
  // Expects the window bound for drawing, the scissor off and the colour mask open, as
  // begin_window_copy leaves them.
  GL(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
  GL(glClear(GL_COLOR_BUFFER_BIT));
}

// The back buffer as the source of a copy to the window, with the scissor
// and the colour mask out of the way; end_window_copy puts them back.
void gl_renderer_t::begin_window_copy(const gl_image_t& back_buffer) {
  // read_fbo_ may still have a depth image attached from an earlier blit, so that is removed
  // before the back buffer goes on.
  GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_));
  GL(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0));
  GL(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, back_buffer.target,
                            back_buffer.texture, back_buffer.level));
  GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
  // The shadows keep the device's values here, since end_window_copy reads them to know what to
  // switch on again.
  if (scissor_test_) GL(glDisable(GL_SCISSOR_TEST));
  if (color_mask_ != 0xF) GL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
}

void gl_renderer_t::end_window_copy() {
  if (color_mask_ != 0xF)
    GL(glColorMask(color_mask_ & 1, (color_mask_ >> 1) & 1, (color_mask_ >> 2) & 1, (color_mask_ >> 3) & 1));
  if (scissor_test_) GL(glEnable(GL_SCISSOR_TEST));
  // Both the read and the draw binding return to the device's target, so the next bind_framebuffer
  // may skip its bind.
  GL(glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo_ == ~0u ? 0 : draw_fbo_));
}

// Sends pending draws, copies the back buffer and the overlay to the window, swaps, and then lets
// the pacer wait if the swap did not. The scissor and mask are restored after the swap, ready for
// the next frame.
void gl_renderer_t::present(const gl_image_t& back_buffer, const RECT& source, const RECT& destination,
                            UINT interval, const overlay_t* overlay) {
  make_current();
  flush();
  int width = 0, height = 0;
  // Asked for at each present, because the window may have been resized. The height is also needed
  // to flip the rows.
  SDL_GL_GetDrawableSize(window_, &width, &height);
  begin_window_copy(back_buffer);
  // The window's rows run bottom-up; the back buffer's top-down.
  const bool scaled = (source.right - source.left) != (destination.right - destination.left) ||
                      (source.bottom - source.top) != (destination.bottom - destination.top);
  // True when no bar of the window shows around the picture.
  const bool covers = destination.left <= 0 && destination.top <= 0 && destination.right >= width &&
                      destination.bottom >= height;
  // A picture of one colour (the first frames, a fade's black) is a clear
  // of the window when it fills the window or is as black as the bars
  // around it: no copy, and no copying program for the driver to build
  // before the first frame shows.
  const bool one_colour = !scaled && back_buffer.texture && back_buffer == one_colour_image_;
  // Compared exactly, which is sound for black because 0 / 255 is exactly 0 and 255 / 255 exactly
  // 1.
  const bool black =
      one_colour_[0] == 0.0f && one_colour_[1] == 0.0f && one_colour_[2] == 0.0f && one_colour_[3] == 1.0f;
  if (one_colour && (covers || black)) {
    GL(glClearColor(one_colour_[0], one_colour_[1], one_colour_[2], one_colour_[3]));
    GL(glClear(GL_COLOR_BUFFER_BIT));
    ++presents_by_clear_;
  } else {
    clear_letterbox(destination, width, height);
    // In a window 600 high, a destination from row 0 to 480 runs from 600 down to 120 in GL's
    // rows, which puts the picture's first row at the top.
    GL(glBlitFramebuffer(source.left, source.top, source.right, source.bottom, destination.left,
                         height - destination.top, destination.right, height - destination.bottom,
                         GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST));
  }
  if (overlay) draw_overlay(*overlay, height);
  // The driver and the pacer are told only when the interval changes; a reset on each frame would
  // throw away the pacer's count of fast swaps and its deadline.
  if (interval != swap_interval_) {
    swap_interval_ = interval;
    const unsigned vblanks = vblanks_of_interval(interval);
    // A driver may report success and still not apply the interval, so it is read back. Just zero
    // against not zero is compared.
    const bool taken =
        SDL_GL_SetSwapInterval(vblanks ? 1 : 0) == 0 && (SDL_GL_GetSwapInterval() != 0) == (vblanks != 0);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int refresh =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    // Without a display (the offscreen driver) there is no refresh to follow.
    pacer_.reset(platform::win32::VideoHeadless() ? 0 : vblanks, taken, refresh);
  }
  SDL_GL_SwapWindow(window_);
  // Placed right after the swap, so that the time the pacer reads shows whether the swap waited.
  pacer_.after_swap();
  end_window_copy();
}

// Updates a part of the window without a swap, for an `area` given in back buffer pixels. The
// picture is copied one to one, so source and destination must have the same size. The rest of the
// window is left as it is.
void gl_renderer_t::present_part(const gl_image_t& back_buffer, const RECT& source, const RECT& destination,
                                 const RECT& area, const overlay_t* overlay) {
  make_current();
  flush();
  const RECT part = intersection(area, source);
  if (!empty(part)) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    begin_window_copy(back_buffer);
    // The window's rows run bottom-up; the back buffer's top-down.
    const int left = destination.left + (part.left - source.left);
    // The part keeps its place within the picture: with source top 0, destination top 40 and part
    // top 10, it starts at window row 50.
    const int top = destination.top + (part.top - source.top);
    const int part_width = part.right - part.left, part_height = part.bottom - part.top;
    // With height 600, top 50 and part_height 20, the rows run from 550 down to 530.
    GL(glBlitFramebuffer(part.left, part.top, part.right, part.bottom, left, height - top, left + part_width,
                         height - (top + part_height), GL_COLOR_BUFFER_BIT, GL_NEAREST));
    if (overlay) draw_overlay(*overlay, height);
    // The rectangle is given by its lower left corner in GL's bottom-up rows, the same place the
    // blit wrote. The copy is made while the window is still the bound framebuffer.
    part_copy_.copy(left, height - (top + part_height), part_width, part_height);
    end_window_copy();
  }
  // Waits even when the part is empty, so a caller looping over unchanged frames does not run
  // freely.
  pacer_.hold();
}

}  // namespace platform::d3d9
