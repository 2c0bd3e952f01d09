// CPU cost of the Direct3D 9 layer (recording backend) and frame time of many
// alpha-blended textured quads on the offscreen GL backend, beside the same
// quads drawn by a minimal hand-written GL program.
#include "platform/d3d9/d3d9.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"

namespace {

// The hand-written vertex shader has half of these sizes, 640 and 360, as literals, so a change
// here must be made there too.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kQuads = 2000;
// Edge of a quad in pixels and of the texture in texels alike, so one texel falls on one pixel.
constexpr int kQuadSize = 64;

// The field order is the one kFvf declares: position with rhw, diffuse colour, then one texture
// coordinate pair. Its size is the stride of every draw, and the GL attribute pointers take their
// offsets from it.
struct tl_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The quads: spread over the screen, each half transparent.
std::vector<tl_vertex_t> quad_vertices() {
  std::vector<tl_vertex_t> v;
  v.reserve(kQuads * 4);
  // A fixed seed gives each caller the same quads, so the layer and the hand-written program draw
  // equal scenes.
  uint32_t seed = 12345;
  auto next = [&] {
    // Unsigned overflow wraps modulo 2^32, which the generator relies on. The shift drops the low
    // bits, which repeat soonest in a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < kQuads; ++i) {
    // The remainder keeps the whole quad on screen: x starts at 1215 at most and ends 64 further
    // on. Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift puts texel
    // centres on pixel centres.
    const float x = static_cast<float>(next() % (kScreenWidth - kQuadSize)) - 0.5f;
    const float y = static_cast<float>(next() % (kScreenHeight - kQuadSize)) - 0.5f;
    const D3DCOLOR color = 0x80000000u | (next() & 0xFFFFFF);
    // Strip order: top left, top right, bottom left, bottom right. hand_frame_t picks its triangle
    // corners by these positions.
    v.push_back({x, y, 0, 1, color, 0, 0});
    v.push_back({x + kQuadSize, y, 0, 1, color, 1, 0});
    v.push_back({x, y + kQuadSize, 0, 1, color, 0, 1});
    v.push_back({x + kQuadSize, y + kQuadSize, 0, 1, color, 1, 1});
  }
  return v;
}

// White texels whose alpha is x ^ y, from 0 to 63 at this size. For example x = 5, y = 3 gives 6,
// so the texel is 0x06FFFFFF.
std::vector<uint32_t> texels() {
  std::vector<uint32_t> t(kQuadSize * kQuadSize);
  for (int y = 0; y < kQuadSize; ++y)
    for (int x = 0; x < kQuadSize; ++x)
      t[y * kQuadSize + x] = (static_cast<uint32_t>((x ^ y) & 0xFF) << 24) | 0x00FFFFFFu;
  return t;
}

// Owns the window, the Direct3D object and the device. A recording device gets no window, so its
// handle is null. If creation fails, device stays null, and users must test it before any call.
struct device_t {
  platform::win32::unique_window_t window;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;

  explicit device_t(bool recording) {
    // The last argument, 0, keeps a driver already chosen in the environment. This has to come
    // before the window is made, because SDL reads the variable when its video part starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!recording) window.reset(platform::win32::CreateGLWindow("bench", kScreenWidth, kScreenHeight));
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kScreenWidth;
    p.BackBufferHeight = kScreenHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    // Direct3D 9 lets a back buffer be locked only if it was created with this flag;
    // layer_frame_t::frame locks one to read a pixel.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (d3d) {
      d3d->CreateDevice(0, recording ? D3DDEVTYPE_RECORDING : D3DDEVTYPE_HAL, window.get(),
                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    }
  }
  ~device_t() {
    // The device goes before the object that created it, and the window member is destroyed only
    // after this body, so it outlives both.
    if (device) device->Release();
    if (d3d) d3d->Release();
  }
};

void BM_SetRenderStateUnchanged(benchmark::State& state) {
  device_t d(true);
  if (!d.device) return state.SkipWithError("no device");
  // Sets the value once before timing, so that every timed call, the first included, repeats a
  // value already held.
  d.device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  int n = 0;
  for (auto _ : state) {
    d.device->SetRenderState(D3DRS_ALPHAREF, 0x10);
    // Empties the call log once every 1,048,576 calls to bound its memory. The clearing is inside
    // the timed loop, but its cost is spread over that many calls.
    if (++n == 1 << 20) {
      n = 0;
      platform::d3d9::clear_recorded_calls(d.device);
    }
  }
}
BENCHMARK(BM_SetRenderStateUnchanged);

void BM_SetRenderStateChanged(benchmark::State& state) {
  device_t d(true);
  if (!d.device) return state.SkipWithError("no device");
  DWORD value = 0;
  int n = 0;
  for (auto _ : state) {
    // The low bit of value flips on each pass, so each call asks for a different blend factor from
    // the one before it.
    d.device->SetRenderState(D3DRS_SRCBLEND, (value++ & 1) ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
    if (++n == 1 << 20) {
      n = 0;
      platform::d3d9::clear_recorded_calls(d.device);
    }
  }
}
BENCHMARK(BM_SetRenderStateChanged);

void BM_DrawPrimitiveUPQuad(benchmark::State& state) {
  device_t d(true);
  if (!d.device) return state.SkipWithError("no device");
  const std::vector<tl_vertex_t> v = quad_vertices();
  d.device->SetFVF(kFvf);
  // Draws must lie between BeginScene and EndScene; keeping both outside the loop leaves the draw
  // call as the thing timed.
  d.device->BeginScene();
  size_t i = 0;
  int n = 0;
  for (auto _ : state) {
    d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &v[i], sizeof(tl_vertex_t));
    // Steps one quad of four vertices and wraps after the last, at 8,000, so v[i] always starts a
    // whole strip.
    i = (i + 4) % v.size();
    if (++n == 1 << 20) {
      n = 0;
      platform::d3d9::clear_recorded_calls(d.device);
    }
  }
  d.device->EndScene();
}
BENCHMARK(BM_DrawPrimitiveUPQuad);

// One frame of the quads through the layer; a one-pixel read waits for the
// GPU to finish.
class layer_frame_t {
 public:
  // Asks for the windowed hardware device. Without one the constructor stops early and the null
  // pointers make ready() false.
  layer_frame_t() : d_(false), vertices_(quad_vertices()) {
    if (!d_.device) return;
    IDirect3DDevice9* dev = d_.device;
    dev->CreateTexture(kQuadSize, kQuadSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
    D3DLOCKED_RECT locked;
    texture_->LockRect(0, &locked, nullptr, 0);
    const std::vector<uint32_t> t = texels();
    // Copies row by row because Pitch, the distance between rows in the locked memory, may exceed
    // the 256 bytes of a row of texels.
    for (int y = 0; y < kQuadSize; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &t[y * kQuadSize], kQuadSize * 4);
    texture_->UnlockRect(0);
    dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer_);
  }
  ~layer_frame_t() {
    // A bound texture is referenced by the device, so it is unbound before its release. The device
    // itself goes later, when d_ is destroyed after this body.
    if (d_.device) d_.device->SetTexture(0, nullptr);
    if (back_buffer_) back_buffer_->Release();
    if (texture_) texture_->Release();
  }
  bool ready() const { return d_.device && texture_ && back_buffer_; }

  void frame() {
    IDirect3DDevice9* dev = d_.device;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    // The full state is set in every frame, though it changes nothing after the first. With depth
    // testing off, the overlapping quads, all at z = 0, blend in draw order.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetTexture(0, texture_);
    dev->SetFVF(kFvf);
    // One call per quad, 2,000 a frame, so the layer's cost per draw counts here, while the
    // hand-written program issues a single draw.
    for (int i = 0; i < kQuads; ++i)
      dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &vertices_[i * 4], sizeof(tl_vertex_t));
    dev->EndScene();
    D3DLOCKED_RECT locked;
    RECT one{0, 0, 1, 1};
    back_buffer_->LockRect(&locked, &one, D3DLOCK_READONLY);
    benchmark::DoNotOptimize(*static_cast<volatile uint32_t*>(locked.pBits));
    back_buffer_->UnlockRect();
  }

 private:
  device_t d_;
  std::vector<tl_vertex_t> vertices_;
  IDirect3DTexture9* texture_ = nullptr;
  IDirect3DSurface9* back_buffer_ = nullptr;
};

// The same frame written directly against GL: one shader, one buffer
// refilled each frame, one draw into a 1280x720 framebuffer.
class hand_frame_t {
 public:
  // Sets up all GL objects and state once. A missing window or context ends it early with context_
  // null, which ready() reports and the destructor checks before it makes any GL call.
  hand_frame_t() : vertices_(quad_vertices()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window_.reset(platform::win32::CreateGLWindow("bench gl", kScreenWidth, kScreenHeight));
    SDL_Window* window = platform::win32::SdlWindow(window_.get());
    if (!window) return;
    context_ = SDL_GL_CreateContext(window);
    if (!context_) return;
    SDL_GL_MakeCurrent(window, context_);
    // Maps pixel positions to clip space with the same half-pixel shift: x = -0.5 gives -1 and x =
    // 1279.5 gives 1. The y axis is flipped, since screen y grows downwards: y = -0.5 gives 1.
    const char* vs =
        "#version 330 core\n"
        "in vec4 p; in vec4 c; in vec2 t; out vec4 vc; out vec2 vt;\n"
        "void main() { vc = c; vt = t;\n"
        "  gl_Position = vec4((p.x + 0.5) / 640.0 - 1.0, 1.0 - (p.y + 0.5) / 360.0, 0.0, 1.0); }\n";
    const char* fs =
        "#version 330 core\n"
        "in vec4 vc; in vec2 vt; uniform sampler2D s; out vec4 o;\n"
        "void main() { o = texture(s, vt) * vc; }\n";
    program_ = glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint shader = glCreateShader(type);
      glShaderSource(shader, 1, &source, nullptr);
      glCompileShader(shader);
      glAttachShader(program_, shader);
      // An attached shader is only marked for deletion here; GL frees it along with the program.
      glDeleteShader(shader);
    }
    // Locations take effect at link time, so they must be bound before glLinkProgram. They match
    // the indices given to glVertexAttribPointer below.
    glBindAttribLocation(program_, 0, "p");
    glBindAttribLocation(program_, 1, "c");
    glBindAttribLocation(program_, 2, "t");
    glLinkProgram(program_);
    glUseProgram(program_);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Room for six vertices a quad, since each strip is unrolled into two separate triangles:
    // 12,000 vertices, exactly what frame() uploads.
    glBufferData(GL_ARRAY_BUFFER, kQuads * 6 * sizeof(tl_vertex_t), nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(tl_vertex_t), nullptr);
    // A D3DCOLOR is 0xAARRGGBB, stored as B, G, R, A in little-endian memory. GL_BGRA puts the
    // channels back in order, and normalizing scales them to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(tl_vertex_t),
                          reinterpret_cast<void*>(offsetof(tl_vertex_t, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(tl_vertex_t),
                          reinterpret_cast<void*>(offsetof(tl_vertex_t, u)));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const std::vector<uint32_t> t = texels();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadSize, kQuadSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, t.data());
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kScreenWidth, kScreenHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 nullptr);
    // Creating the target left it bound, so the quads' texture is bound again; otherwise the
    // shader would sample the image it is drawing into.
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    // Viewport, blending and the bindings above stay with the context, so frame() only has to make
    // it current.
    glViewport(0, 0, kScreenWidth, kScreenHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Triangles of the strips, as the hand-written program keeps them.
    for (int i = 0; i < kQuads; ++i) {
      const tl_vertex_t* q = &vertices_[i * 4];
      // Strip corners 0, 1, 2, 3 become triangles 0-1-2 and 2-1-3, which share the edge 1-2.
      for (int k : {0, 1, 2, 2, 1, 3}) triangles_.push_back(q[k]);
    }
  }
  ~hand_frame_t() {
    if (!context_) return;
    // GL deletes act on the current context, which may be another one when a layer_frame_t lives
    // alongside.
    make_current();
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &target_);
    glDeleteTextures(1, &texture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    SDL_GL_DeleteContext(context_);
  }
  bool ready() const { return context_ != nullptr; }

  void frame() {
    make_current();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(triangles_.size() * sizeof(tl_vertex_t)),
                    triangles_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles_.size()));
    uint32_t pixel;
    // Reading into client memory cannot return until the frame is drawn, so the GPU's work falls
    // within the measured time.
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
  }

 private:
  // Switches only if another context is current, so frames run back to back pay for the check
  // alone.
  void make_current() {
    if (SDL_GL_GetCurrentContext() != context_)
      SDL_GL_MakeCurrent(platform::win32::SdlWindow(window_.get()), context_);
  }

  platform::win32::unique_window_t window_;
  SDL_GLContext context_ = nullptr;
  std::vector<tl_vertex_t> vertices_;
  std::vector<tl_vertex_t> triangles_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0, target_ = 0, fbo_ = 0;
};

void BM_Frame2000Quads_Layer(benchmark::State& state) {
  layer_frame_t layer;
  if (!layer.ready()) return state.SkipWithError("no GL device");
  // One frame ahead of the loop keeps first-use costs out of the timing.
  layer.frame();
  for (auto _ : state) layer.frame();
}
BENCHMARK(BM_Frame2000Quads_Layer)->Unit(benchmark::kMillisecond);

void BM_Frame2000Quads_HandGL(benchmark::State& state) {
  hand_frame_t hand;
  if (!hand.ready()) return state.SkipWithError("no GL context");
  hand.frame();
  for (auto _ : state) hand.frame();
}
BENCHMARK(BM_Frame2000Quads_HandGL)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, so the ratio compares like with like.
void BM_Frame2000Quads_Ratio(benchmark::State& state) {
  layer_frame_t layer;
  hand_frame_t hand;
  if (!layer.ready() || !hand.ready()) return state.SkipWithError("no GL");
  layer.frame();
  hand.frame();
  bench::compare_alternately(
      state,
      [&] {
        layer.frame();
        return -1.0;
      },
      [&] {
        hand.frame();
        return -1.0;
      },
      5);
}
// With manual time the library reports the durations handed to it rather than timing the loop
// itself, and the iteration count is fixed at 12.
BENCHMARK(BM_Frame2000Quads_Ratio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
