/*
 * Owns the process's one Direct3D 9 application object and its device, carries registered
 * resources across device resets, and provides drawing and camera helpers. CreateD3DApplication
 * comes first, then SetDevice; after that the helpers reach the device through g_D3DApp and do
 * nothing or return E_FAIL when there is none. Other modules register resource kinds and reset
 * handlers in lists that outlive the application object, and Reset walks them around the device
 * call. The viewport, look-at and perspective setters store their input in the object, and
 * D3D_UpdateViewMatrices later combines it, so it has to run after them.
 */
#include "framework/graphics/d3d_application.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/d3d_format_name.h"
#include "plib/log.h"
#include "plib/module_info.h"

D3DApp* g_D3DApp = nullptr;
// SetDevice copies this when it creates a device. A later change has no effect on the existing
// device, which takes new settings through Reset.
D3DPRESENT_PARAMETERS PresentParameters = DefaultPresentParameters();
// The z value D3D_ColorFill gives its vertices.
float ScreenDepth = 0.0f;
// Rectangle and scale change together, after a device is created or reset successfully. The
// initial values are what ComputeSceneGeometry gives for 1280x720.
RECT SceneRect{0, 0, 1280, 720};
double SceneScale = 1.0;

namespace {

constexpr DWORD kVertexShader11 = 0xFFFE0000u | (1u << 8) | 1u;  // D3DVS_VERSION(1, 1)

// A function-local static is built on first use, so registration also works from static
// initialisers of other source files, whatever order they run in.
std::vector<std::pair<device_reset_handler_t, void*>>& reset_handlers() {
  static std::vector<std::pair<device_reset_handler_t, void*>> handlers;
  return handlers;
}

void call_reset_handlers(bool after, bool succeeded) {
  // A handler may add or remove handlers; walk a copy.
  const auto handlers = reset_handlers();
  // Because of the copy, a handler removed by an earlier one in the same walk is still called, so
  // its context must live until the walk ends.
  for (const auto& [handler, context] : handlers) handler(after, succeeded, context);
}

// The registered resource kinds, once in release order and once in restore
// order.
struct resource_kinds_t {
  std::vector<device_resource_kind_t> by_release, by_restore;
};
resource_kinds_t& resource_kinds() {
  static resource_kinds_t kinds;
  return kinds;
}

IDirect3DDevice9* current_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

int format_bits(D3DFORMAT format) {
  int bits = 0;
  D3DFormatName(format, &bits);
  return bits;
}

// Takes the presentation as Direct3D left it: for a windowed device, a back buffer size of 0 is
// replaced by the window's size during creation or reset.
void update_scene_rect(const D3DPRESENT_PARAMETERS& presentation) {
  const scene_geometry_t scene =
      ComputeSceneGeometry(presentation.BackBufferWidth, presentation.BackBufferHeight);
  SceneRect = scene.rect;
  SceneScale = scene.scale;
}

}  // namespace

D3DPRESENT_PARAMETERS DefaultPresentParameters() {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 1280;
  p.BackBufferHeight = 720;
  // Unknown means the current desktop format and is accepted for windowed devices only; a
  // full-screen mode needs a real format here.
  p.BackBufferFormat = D3DFMT_UNKNOWN;
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = nullptr;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  // A lockable back buffer cannot be combined with multisampling, so this flag must go if
  // MultiSampleType changes. Discarding also means the depth contents cannot be relied on after a
  // Present.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  p.FullScreen_RefreshRateInHz = 0;
  p.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  return p;
}

// ReleaseD3DApplication and Reset hold this lock while they call the registered resource
// callbacks, and Reset also while it calls the handlers.
critical_section_t& D3DResourceLock() {
  static critical_section_t lock;
  return lock;
}

void LogD3DError(const char* operation, HRESULT hr) { LogPrintf("%s: %s", operation, DXGetErrorStringA(hr)); }

void LogD3DError(const char* operation, HRESULT hr, const char* name, const char* missing) {
  LogPrintf("%s: %s \"%s\"", operation, DXGetErrorStringA(hr), name ? name : missing);
}

// Stores a copy of the kind in both lists, each kept sorted by its own rank, so releasing and
// restoring can follow different orders.
bool RegisterDeviceResourceKind(const device_resource_kind_t& kind) {
  resource_kinds_t& kinds = resource_kinds();
  auto insert = [&kind](std::vector<device_resource_kind_t>& list, int device_resource_kind_t::*rank) {
    // upper_bound places the new kind behind those of equal rank, which keeps registration order
    // among them: a 2 added to ranks 1, 2, 3 goes to index 2.
    auto at =
        std::upper_bound(list.begin(), list.end(), kind.*rank,
                         [rank](int value, const device_resource_kind_t& k) { return value < k.*rank; });
    list.insert(at, kind);
  };
  insert(kinds.by_release, &device_resource_kind_t::release_rank);
  insert(kinds.by_restore, &device_resource_kind_t::restore_rank);
  return true;
}

// Duplicates are kept: a pair added twice is called twice and has to be removed twice.
void AddDeviceResetHandler(device_reset_handler_t handler, void* context) {
  reset_handlers().emplace_back(handler, context);
}

int RemoveDeviceResetHandler(device_reset_handler_t handler, void* context) {
  auto& handlers = reset_handlers();
  auto it = std::find(handlers.begin(), handlers.end(), std::make_pair(handler, context));
  if (it == handlers.end()) return 0;
  handlers.erase(it);
  return 1;
}

// Fits a 16:9 area into the given size and centres it. For 1920x1200 the scale is min(1.5, 1.67) =
// 1.5, the area 1920x1080, and the rectangle runs from (0, 60) to (1920, 1140).
scene_geometry_t ComputeSceneGeometry(UINT width, UINT height) {
  scene_geometry_t scene{};
  scene.scale = std::min(width / 1280.0, height / 720.0);
  const LONG right = static_cast<LONG>(1280.0 * scene.scale);
  const LONG bottom = static_cast<LONG>(720.0 * scene.scale);
  const LONG dx = (static_cast<LONG>(width) - right) / 2;
  const LONG dy = (static_cast<LONG>(height) - bottom) / 2;
  scene.rect = RECT{dx, dy, right + dx, bottom + dy};
  // A size of zero, or one too small for a whole row, would divide by zero, so 16:9 is reported
  // instead.
  scene.aspect = bottom > 0 ? static_cast<double>(right) / bottom : 16.0 / 9.0;
  return scene;
}

// Any earlier application is destroyed first, so after a failure g_D3DApp is null. Only the
// Direct3D object is made here; the device comes from SetDevice.
bool CreateD3DApplication() {
  DestroyD3DApplication();
  D3DApp* application = new (std::nothrow) D3DApp{};
  if (!application) return false;
  application->direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!application->direct3d) {
    delete application;
    return false;
  }
  g_D3DApp = application;
  return true;
}

void DestroyD3DApplication() {
  if (!g_D3DApp) return;
  // The global still points at the object during the release, so callbacks that look up the device
  // through it find it.
  ReleaseD3DApplication(g_D3DApp);
  delete g_D3DApp;
  g_D3DApp = nullptr;
}

void ReleaseD3DApplication(D3DApplication* application) {
  if (!application) return;
  critical_section_t::scoped_t lock(D3DResourceLock());
  // Resources go before the device they belong to, and the device before the Direct3D object. The
  // kinds stay registered and serve the next application too. A release_all callback must not
  // register a kind, since that would invalidate this loop.
  for (const device_resource_kind_t& kind : resource_kinds().by_release)
    if (kind.release_all) kind.release_all();
  if (application->device) application->device->Release();
  application->device = nullptr;
  if (application->direct3d) application->direct3d->Release();
  application->direct3d = nullptr;
}

// Fills caps, adapter, device_type and capability_flags for SetDevice to use. A failing step skips
// the later ones and its code is returned.
HRESULT D3DApplication::CheckDevice(UINT adapter_ordinal, D3DDEVTYPE type) {
  HRESULT hr = direct3d ? direct3d->GetDeviceCaps(adapter_ordinal, type, &caps) : E_FAIL;
  D3DDISPLAYMODE desktop{};
  if (SUCCEEDED(hr)) hr = direct3d->GetAdapterDisplayMode(adapter_ordinal, &desktop);
  if (SUCCEEDED(hr)) {
    adapter = adapter_ordinal;
    device_type = type;
    capability_flags = 0;
    // Full-screen support is only recorded as a flag. The windowed check against the desktop
    // format below decides the result.
    if (SUCCEEDED(direct3d->CheckDeviceType(adapter_ordinal, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE)))
      capability_flags |= kD3DCapsFullscreenX8R8G8B8;
    hr = direct3d->CheckDeviceType(adapter_ordinal, type, desktop.Format, desktop.Format, TRUE);
    if (SUCCEEDED(hr)) capability_flags |= kD3DCapsWindowedDesktop;
  }
  if (FAILED(hr)) LogD3DError("", hr);
  return hr;
}

HRESULT D3DApp::SetDevice(UINT adapter_ordinal, D3DDEVTYPE type) {
  // CreateDevice may adjust the structure it is given, so it works on this copy and
  // PresentParameters keeps what was asked for.
  presentation = PresentParameters;
  if (device) device->Release();
  device = nullptr;
  HRESULT hr = CheckDevice(adapter_ordinal, type);
  if (SUCCEEDED(hr)) {
    // Hardware vertex processing needs both hardware transform and lighting and a vertex shader
    // version above 1.1; an adapter reporting exactly 1.1 gets software processing.
    DWORD behavior =
        (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && caps.VertexShaderVersion > kVertexShader11
            ? D3DCREATE_HARDWARE_VERTEXPROCESSING
            : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Without FPU_PRESERVE, Direct3D 9 may switch the calling thread's floating-point unit to
    // single precision, which would degrade double arithmetic such as the scene scale.
    behavior |= D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    HWND window = presentation.hDeviceWindow ? presentation.hDeviceWindow : main_window;
    hr = direct3d->CreateDevice(adapter, device_type, window, behavior, &presentation, &device);
    if (SUCCEEDED(hr)) {
      identifier = {};
      direct3d->GetAdapterIdentifier(adapter, 0, &identifier);
      LogPrintf("Display Driver Name: %s", identifier.Description);
      LogPrintf("Driver File Name: %s", identifier.Driver);
      // The version packs four 16-bit fields, highest first: 0x0006000E000A0001 is logged as
      // 6.14.10.0001.
      const uint64_t version = static_cast<uint64_t>(identifier.DriverVersion.QuadPart);
      LogPrintf("Driver Version: %d.%02d.%02d.%04d", static_cast<int>((version >> 48) & 0xFFFF),
                static_cast<int>((version >> 32) & 0xFFFF), static_cast<int>((version >> 16) & 0xFFFF),
                static_cast<int>(version & 0xFFFF));
      if (identifier.WHQLLevel != 0) LogPrintf("WHQL Certified.");
      const char* type_name = device_type == D3DDEVTYPE_HAL       ? "HAL"
                              : device_type == D3DDEVTYPE_REF     ? "REF"
                              : device_type == D3DDEVTYPE_NULLREF ? "NULLREF"
                                                                  : "Unknown";
      LogPrintf("Device Type: %s", type_name);
      LogPrintf("Behavior: %s",
                (behavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? "Hardware vp" : "Software vp");
      // Major and minor sit in the two low bytes: 0xFFFF0300 is logged as 3.0.
      LogPrintf("Pixel Shader: %d.%d", static_cast<int>((caps.PixelShaderVersion >> 8) & 0xFF),
                static_cast<int>(caps.PixelShaderVersion & 0xFF));
      LogPrintf("Vertex Shader: %d.%d", static_cast<int>((caps.VertexShaderVersion >> 8) & 0xFF),
                static_cast<int>(caps.VertexShaderVersion & 0xFF));
      D3DDISPLAYMODE desktop{};
      if (SUCCEEDED(direct3d->GetAdapterDisplayMode(adapter, &desktop))) {
        if (desktop.RefreshRate != 0)
          LogPrintf("Desktop: %dx%dx%d(%dHz)", desktop.Width, desktop.Height, format_bits(desktop.Format),
                    desktop.RefreshRate);
        else
          LogPrintf("Desktop: %dx%dx%d", desktop.Width, desktop.Height, format_bits(desktop.Format));
      }
      // This call finds the device through g_D3DApp, so the object being set up must be the global
      // one for its viewport to be set.
      D3D_SetViewport(
          D3DVIEWPORT9{0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f});
      update_scene_rect(presentation);
      LogDisplayMode();
      return hr;
    }
  }
  LogD3DError("D3DApp::SetDevice", hr);
  return hr;
}

void D3DApplication::LogDisplayMode() {
  if (!device) return;
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(0, &mode);
  // The size comes from the presentation settings, the colour depth and refresh rate from the
  // display mode.
  LogPrintf(presentation.Windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz"
                                  : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
            presentation.BackBufferWidth, presentation.BackBufferHeight, format_bits(mode.Format),
            mode.RefreshRate);
  IDirect3DSurface9* surface = nullptr;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device->GetRenderTarget(0, &surface))) {
    surface->GetDesc(&desc);
    // GetRenderTarget added a reference. Keeping it would make a later device Reset fail; the same
    // holds for the depth surface below.
    surface->Release();
    LogPrintf("Back Buffer:  %dx%d(%s)", desc.Width, desc.Height, D3DFormatName(desc.Format));
  }
  if (presentation.EnableAutoDepthStencil && SUCCEEDED(device->GetDepthStencilSurface(&surface))) {
    surface->GetDesc(&desc);
    surface->Release();
    LogPrintf("Depth Buffer: %dx%d(%s)", desc.Width, desc.Height, D3DFormatName(desc.Format));
  }
}

// Applies new settings, or the current ones when parameters is null, and brings the registered
// resources back. The order is fixed: handlers, lost callbacks, device reset, restore callbacks,
// handlers again.
HRESULT D3DApplication::Reset(const D3DPRESENT_PARAMETERS* parameters) {
  if (!device) return E_FAIL;
  critical_section_t::scoped_t lock(D3DResourceLock());
  HRESULT hr = device->TestCooperativeLevel();
  // A device that is still lost cannot be reset yet, so the caller has to try again later.
  // Returning here, before anything is released, means the handlers get neither of their two
  // calls.
  if (hr == D3DERR_DEVICELOST) {
    LogD3DError("D3DApplication::Reset", hr);
    return hr;
  }
  call_reset_handlers(false, false);
  const resource_kinds_t& kinds = resource_kinds();
  // Direct3D refuses to reset while resources in the default pool exist, so the kinds must let go
  // of them here. The lists are walked in place, so a lost or restore callback must not register a
  // kind.
  for (const device_resource_kind_t& kind : kinds.by_release)
    if (kind.lost) kind.lost();
  if (parameters) presentation = *parameters;
  bool succeeded = false;
  hr = device->Reset(&presentation);
  for (const device_resource_kind_t& kind : kinds.by_restore) {
    // The first failure, from the reset or from a restore callback, ends the loop. Later kinds
    // stay unrestored, and the handlers hear succeeded = false.
    if (FAILED(hr)) break;
    if (kind.restore) hr = kind.restore();
  }
  if (SUCCEEDED(hr)) {
    update_scene_rect(presentation);
    LogDisplayMode();
    succeeded = true;
  } else {
    LogD3DError("D3DApplication::Reset", hr);
  }
  // Runs after success and failure alike, so each "before" call is matched by an "after" call.
  call_reset_handlers(true, succeeded);
  return hr;
}

// Only logs and returns a failure. A lost device shows up here as D3DERR_DEVICELOST, and recovery
// is left to the caller through Reset.
HRESULT D3DApplication::Present() {
  if (!device) return E_FAIL;
  HRESULT hr = device->Present(nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) LogD3DError("D3DApplication::Present", hr);
  return hr;
}

HRESULT D3D_SetViewport(const D3DVIEWPORT9& viewport) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  // Kept for D3D_UpdateViewMatrices, which builds its viewport matrix from this copy and does not
  // ask the device.
  g_D3DApp->viewport = viewport;
  return device->SetViewport(&viewport);
}

// Draws a rectangle given as left, top, right, bottom in pixels; null covers the back buffer.
// Blending and depth states are not touched, so the ones in force apply to the fill.
HRESULT D3D_ColorFill(const float* rect, D3DCOLOR color) {
  IDirect3DDevice9* device = current_device();
  if (!device) return E_FAIL;
  float box[4];
  if (rect) {
    std::copy(rect, rect + 4, box);
  } else {
    IDirect3DSurface9* back_buffer = nullptr;
    D3DSURFACE_DESC desc{};
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
    if (SUCCEEDED(hr)) {
      hr = back_buffer->GetDesc(&desc);
      back_buffer->Release();
    }
    if (FAILED(hr)) {
      LogD3DError("D3D_ColorFill", hr);
      return hr;
    }
    box[0] = 0.0f;
    box[1] = 0.0f;
    box[2] = static_cast<float>(desc.Width);
    box[3] = static_cast<float>(desc.Height);
  }
  // The member order must match the vertex format set below: position with rhw, then colour. The
  // size of 20 bytes is passed as the stride.
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  // Top left, top right, bottom left, bottom right: the order a two-triangle strip needs to cover
  // the rectangle. The rhw of 1 goes with coordinates already in pixels, which bypass the view and
  // projection transforms.
  const vertex_t v[4] = {{box[0], box[1], ScreenDepth, 1.0f, color},
                         {box[2], box[1], ScreenDepth, 1.0f, color},
                         {box[0], box[3], ScreenDepth, 1.0f, color},
                         {box[2], box[3], ScreenDepth, 1.0f, color}};
  HRESULT hr = device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  if (FAILED(hr)) {
    LogD3DError("D3D_ColorFill", hr);
    return hr;
  }
  // A texture left from earlier drawing could tint the fill. Stage 0 stays empty and the vertex
  // format stays changed afterwards, so later drawing must set its own.
  hr = device->SetTexture(0, nullptr);
  if (FAILED(hr)) {
    LogD3DError("D3D_SetTexture", hr);
    return hr;
  }
  hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(vertex_t));
  if (FAILED(hr)) LogD3DError("D3D_ColorFill", hr);
  return hr;
}

HRESULT D3D_ColorFill(const RECT* rect, D3DCOLOR color) {
  // The cast picks the float overload; a bare nullptr would fit both.
  if (!rect) return D3D_ColorFill(static_cast<const float*>(nullptr), color);
  const float box[4] = {static_cast<float>(rect->left), static_cast<float>(rect->top),
                        static_cast<float>(rect->right), static_cast<float>(rect->bottom)};
  return D3D_ColorFill(box, color);
}

// The device gets the view matrix at once, but the combined matrices in g_D3DApp stay old until
// D3D_UpdateViewMatrices runs.
void D3D_SetLookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) {
  IDirect3DDevice9* device = current_device();
  if (!device) return;
  g_D3DApp->eye = eye;
  g_D3DApp->target = target;
  g_D3DApp->up = up;
  D3DXMatrixLookAtLH(&g_D3DApp->view, &eye, &target, &up);
  device->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
}

// The field of view is the vertical angle in radians, and aspect is width over height. As with the
// view, the combined matrices are not refreshed here.
void D3D_SetPerspective(float field_of_view, float aspect, float near_plane, float far_plane) {
  IDirect3DDevice9* device = current_device();
  if (!device) return;
  g_D3DApp->field_of_view = field_of_view;
  g_D3DApp->aspect_ratio = aspect;
  g_D3DApp->near_plane = near_plane;
  g_D3DApp->far_plane = far_plane;
  D3DXMatrixPerspectiveFovLH(&g_D3DApp->projection, field_of_view, aspect, near_plane, far_plane);
  device->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);
}

void D3D_UpdateViewMatrices() {
  if (!g_D3DApp) return;
  D3DApp& app = *g_D3DApp;
  D3DXVECTOR3 direction = app.target - app.eye;
  D3DXVec3Normalize(&app.view_direction, &direction);
  const D3DVIEWPORT9& vp = app.viewport;
  D3DXMATRIX& m = app.viewport_matrix;
  std::memset(&m, 0, sizeof m);
  // Maps -1 to 1 onto pixels, with y flipped because screen rows count downwards. For 1280x720 at
  // the origin, x = -1 becomes -640 + 640 = 0 and y = 1 becomes -360 + 360 = 0, the top row.
  m._11 = vp.Width / 2.0f;
  m._22 = -(vp.Height / 2.0f);
  m._33 = vp.MaxZ - vp.MinZ;
  m._41 = vp.X + vp.Width / 2.0f;
  m._42 = vp.Y + vp.Height / 2.0f;
  m._43 = vp.MinZ;
  m._44 = 1.0f;
  const D3DXMATRIX& p = app.projection;
  // Projects the point x = 1, y = 1, z = 1/_34 and divides by its w, giving the pixels one unit
  // spans at depth 1. With a 90 degree field of view, aspect 16:9 and width 1280, _11 is 0.5625
  // and the result is 360. _34 must not be zero, so a perspective has to be set first.
  app.pixel_scale = (p._31 / p._34 + p._21 + p._11 + p._41) /
                    (p._24 + p._14 + (1.0f / p._34) * p._34 + p._44) * (vp.Width / 2.0f);
  // Direct3D multiplies row vectors from the left, so the transform applied first stands first:
  // view, projection, viewport.
  app.view_projection = app.view * app.projection;
  app.screen_matrix = app.view_projection * app.viewport_matrix;
  // D3DXMatrixInverse returns null for a matrix without an inverse, for example with a zero-width
  // viewport, and screen_inverse keeps that result.
  app.screen_inverse = D3DXMatrixInverse(&app.screen_matrix_inverse, nullptr, &app.screen_matrix);
}

void LogVideoMemory() {
  // Taken before the device is looked up, so ReleaseD3DApplication cannot release it on another
  // thread during the query.
  critical_section_t::scoped_t lock(D3DResourceLock());
  IDirect3DDevice9* device = current_device();
  if (!device) return;
  LogPrintf("\r\n%-24s: %s", "AvailableTextureMem", FormatByteSize(device->GetAvailableTextureMem()));
  // There is no DirectDraw here to ask for the video-memory figures; they are
  // reported as the unavailable case, zero.
  for (const char* label :
       {"Video Memory", "Local Video Memory", "Non-Local Video Memory", "Texture Memory"}) {
    LogD3DError("", E_NOTIMPL);
    // The first figure is copied before FormatByteSize runs again, so the line does not depend on
    // where that function keeps its text.
    const std::string total = FormatByteSize(0);
    LogPrintf("%-24s: %s(free: %s)", label, total.c_str(), FormatByteSize(0));
  }
}
