/*
 * Turns an effect id and a length in seconds into numbered PNG frames. ParseArguments checks the
 * command line and fills the options; RenderFrames then makes the folder, holds a device_scope_t
 * for the whole run, spawns the effect and repeats update, draw and save for each frame. The
 * window, camera and effects are reached through process-wide state such as g_D3DApp and
 * effect_camera, so the scope has to exist before any drawing and clears that state when it ends.
 */
#include "preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/graphic/blend.h"
#include "effect/base/effect.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/frame/effect_frame.h"
#include "effect/lights/effect_light.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "platform/d3dx9/d3dx9core.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/win32/window.h"

namespace effect_preview {

namespace {

constexpr UINT kWidth = 640, kHeight = 360;
constexpr D3DCOLOR kBackground = 0xFF101820;

// The whole text has to be consumed: "12" passes, while "12x", " 12", "+12" and an empty string
// fail.
bool parse_int(const char* text, int32_t* out) {
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, *out);
  return ec == std::errc() && at == end && at != text;
}

// Accepts "inf" and "nan" as from_chars does, so the caller has to check for a finite value and
// the range.
bool parse_seconds(const char* text, double* out) {
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, *out);
  return ec == std::errc() && at == end && at != text;
}

// An effect pass and the blend the 3-D layer draws it under.
struct pass_blend_t {
  int32_t pass;
  int preset;  // extended blend preset
  bool blended;
};
// The order of the rows is the order of drawing. Passes 0, 2 and 8 share preset 0, but pass 0 is
// drawn with blending off.
constexpr pass_blend_t kPassBlends[] = {
    {0, 0, false}, {6, 2, true}, {2, 0, true}, {5, 1, true}, {8, 0, true}};

// The floor: a grey square of 80 units on y = 0, drawn with its own
// untransformed, unlit vertices.
void draw_floor(IDirect3DDevice9* device) {
  // The members follow the order kFloorFvf implies, position and then diffuse colour; change both
  // together.
  struct floor_vertex_t {
    float x, y, z;
    D3DCOLOR colour;
  };
  constexpr DWORD kFloorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  constexpr float e = 40.0f;
  // Strip order: the two far corners, then the two near ones, giving two triangles. The far edge
  // is darker.
  const floor_vertex_t quad[4] = {
      {-e, 0, e, 0xFF606060}, {e, 0, e, 0xFF606060}, {-e, 0, -e, 0xFF808080}, {e, 0, -e, 0xFF808080}};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
  device->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);
  // The vertices carry no normals, so lighting is off and their own colours show; with culling off
  // the winding does not matter.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, nullptr);
  device->SetFVF(kFloorFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(floor_vertex_t));
}

// Writes `size` bytes to a new file `path`; an existing file is replaced,
// a link in its place is not followed.
bool write_file(const std::filesystem::path& path, const void* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  // close can still report a failed write, so its result counts too.
  return ::close(fd) == 0;
}

bool save_frame(IDirect3DDevice9* device, const std::filesystem::path& path) {
  IDirect3DSurface9* back = nullptr;
  if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK || !back) return false;
  ID3DXBuffer* png = nullptr;
  const HRESULT hr = D3DXSaveSurfaceToFileInMemory(&png, D3DXIFF_PNG, back, nullptr, nullptr);
  // GetBackBuffer added a reference; it is given back before the result is checked, so the failure
  // path drops it as well.
  back->Release();
  if (hr != D3D_OK || !png) return false;
  const bool written = write_file(path, png->GetBufferPointer(), png->GetBufferSize());
  png->Release();
  return written;
}

// The offscreen window and device for the length of a run.
class device_scope_t {
 public:
  // A failed step returns early with ready_ still false. The constructor has completed even then,
  // so the destructor runs and has to cope with a missing application.
  device_scope_t() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
    window_.reset(platform::win32::CreateGLWindow("effect preview", kWidth, kHeight));
    if (!window_ || !CreateD3DApplication()) return;
    g_D3DApp->main_window = window_.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = kWidth;
    PresentParameters.BackBufferHeight = kHeight;
    ready_ = g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL) == D3D_OK && g_D3DApp->device;
  }
  // Effects and camera go first, while the device still exists, then the application. window_ is a
  // member and is destroyed after this body, so the window outlasts the device that draws into it.
  ~device_scope_t() {
    ClearEffects();
    effect_camera = EffectCamera{};
    if (g_D3DApp) DestroyD3DApplication();
  }
  device_scope_t(const device_scope_t&) = delete;
  device_scope_t& operator=(const device_scope_t&) = delete;
  bool ready() const { return ready_; }

 private:
  platform::win32::unique_window_t window_;
  bool ready_ = false;
};

}  // namespace

// The count of 4 includes the program's name. Fields are stored as they are parsed, so after a
// failure the options may be partly filled.
bool ParseArguments(int argc, const char* const* argv, options_t* out, std::string* error) {
  if (argc != 4) {
    *error = "usage: effect-preview ID SECONDS FOLDER";
    return false;
  }
  if (!parse_int(argv[1], &out->id)) {
    *error = std::string("the id is not an integer: ") + argv[1];
    return false;
  }
  if (!parse_seconds(argv[2], &out->seconds) || !std::isfinite(out->seconds) || !(out->seconds > 0) ||
      out->seconds > kMostSeconds) {
    *error = std::string("the seconds must be a number above 0 and at most 60: ") + argv[2];
    return false;
  }
  if (argv[3][0] == '\0') {
    *error = "the folder name is empty";
    return false;
  }
  out->folder = argv[3];
  return true;
}

int32_t RenderFrames(const options_t& options, spawn_fn spawn, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(options.folder, ec);
  if (ec || !std::filesystem::is_directory(options.folder)) {
    *error = "cannot make the folder " + options.folder.string();
    return -1;
  }
  // Declared ahead of everything that uses the device, so each return below also tears it down.
  device_scope_t scope;
  if (!scope.ready()) {
    *error = "no offscreen device (SDL_VIDEODRIVER=offscreen needs Mesa's GL)";
    return -1;
  }
  IDirect3DDevice9* device = g_D3DApp->device;
  const D3DVIEWPORT9 viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  D3D_SetViewport(viewport);
  D3D_SetLookAt(D3DXVECTOR3(0, 14, -32), D3DXVECTOR3(0, 4, 0), D3DXVECTOR3(0, 1, 0));
  D3D_SetPerspective(D3DX_PI / 4, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
  D3D_UpdateViewMatrices();
  CurrentTimeMask = CurrentDrawMask = 0xFFFFFFFFu;
  effect_camera.Setup();

  const float centre[3] = {0, 0, 0};
  CEffect* handed = spawn(options.id, centre);
  // An effect that registered itself while being spawned is not registered a second time.
  if (handed && !handed->registered()) handed->Register(kRegisterFreeSlot);
  // A step of zero before the loop, so frame 0 shows the effect at its start.
  UpdateEffects(0);

  // 2.5 seconds give 75 frames; 0.01 seconds round to 0 and are raised to 1. The 60-second limit
  // in ParseArguments means at most 1800, so four digits are enough for the names.
  const auto frames = static_cast<int32_t>(std::max(1.0, std::round(options.seconds * kFramesPerSecond)));
  const double step = 1.0 / kFramesPerSecond;
  for (int32_t i = 0; i < frames; ++i) {
    // Frame i is drawn after i steps of 1/30 second, so the last of 75 frames shows 74/30, about
    // 2.47 seconds.
    if (i > 0) {
      effect_camera.Setup();
      ApplyEffectLights();
      UpdateEffects(step);
    }
    device->BeginScene();
    // Depth is cleared along with colour, or the previous frame's depths would hide parts of this
    // one.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    draw_floor(device);
    // The passes in the 3-D layer's order, each under the blend the layer
    // gives it: the first unblended, then the layer's presets.
    for (const pass_blend_t& p : kPassBlends) {
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, p.blended ? TRUE : FALSE);
      plovik::graphic::apply_blend_ex(*plovik::graphic::blend_ex_presets[p.preset]);
      DrawEffects(p.pass, 0xFFFFFFFFu);
    }
    device->EndScene();
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", static_cast<int>(i));
    // The picture is read from the back buffer once the scene has ended. The first failure stops
    // the run, and frames already written stay in the folder.
    if (!save_frame(device, options.folder / name)) {
      *error = "cannot write " + (options.folder / name).string();
      return -1;
    }
  }
  return frames;
}

}  // namespace effect_preview
