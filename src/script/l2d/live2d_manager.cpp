// The portrait-model manager, its view and its offscreen textures.
#include "script/l2d/live2d_manager.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "app/startup/startup.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3dx9/d3dx9math.h"
#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_model_d3d.h"
#include "plib/log.h"
#include "script/l2d/live2d_model.h"
#include "script/l2d/platform_manager.h"

// Hooks into the model class; each is tested for null before it is called.
PortraitModelOps g_PortraitModelOps;
live2d::LDVector<CLive2DModel*> g_Live2DModels;
Live2DView* g_Live2DView = nullptr;
Live2DManager* g_Live2DManager = nullptr;
// A width or height of 0 means not set up: SetupView fills the sizes in and ReleaseOffscreen
// zeroes them.
Live2DOffscreen g_Live2DOffscreen;

namespace {
// Non-null between BeginOffscreen and EndOffscreen, which makes it both the saved target and the
// marker of an open pass.
IDirect3DSurface9* g_savedTarget = nullptr;
D3DVIEWPORT9 g_savedViewport{};

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

void release_mask_surface() {
  if (g_Live2DOffscreen.maskSurface) g_Live2DOffscreen.maskSurface->Release();
  g_Live2DOffscreen.maskSurface = nullptr;
}

std::unique_ptr<char[]> copy_text(const char* text) {
  const size_t n = std::strlen(text) + 1;
  std::unique_ptr<char[]> out(new char[n]);
  std::memcpy(out.get(), text, n);
  return out;
}

// Takes the pointer by reference so the caller's copy is nulled along with the release.
void delete_texture(D3DTexture*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}
}  // namespace

void RegisterPortraitModel(CLive2DModel* model) { g_Live2DModels.push_back(model); }
void UnregisterPortraitModel(CLive2DModel* model) { g_Live2DModels.remove(model); }

Live2DManager::Live2DManager() {
  live2d::Live2D::init(&g_Live2DAllocator);
  platform_ = new PlatformManager();
  live2d::framework::Live2DFramework::setPlatformManager(platform_);
}

// Does nothing after an explicit DisposeLive2D, which leaves both pointers null.
Live2DManager::~Live2DManager() {
  if (platform_ || view) DisposeLive2D();
}

void Live2DManager::CreateView() {
  if (view) {
    // Dropping the old offscreen also zeroes its size, without which SetupView would skip the new
    // view.
    ReleaseOffscreen(view);
    delete view;
  }
  view = new Live2DView();
  view->view.setMaxScale(4.0f);
  view->view.setMinScale(0.5f);
  view->view.setMaxScreenRect(-2.0f, 2.0f, -2.0f, 2.0f);
  g_Live2DView = view;
  totalTime = 0.0;
  speed = 1.0;
  live2d::UtSystem::setUserTimeMSec(0);
}

// The models are destroyed inside ReleaseOffscreen, so that call has to come before the library
// itself is disposed. The view is passed explicitly because the global is already null by then.
void Live2DManager::DisposeLive2D() {
  live2d::framework::Live2DFramework::setPlatformManager(nullptr);
  delete platform_;
  platform_ = nullptr;
  if (view) {
    g_Live2DView = nullptr;
    ReleaseOffscreen(view);
    delete view;
  }
  view = nullptr;
  live2d::Live2D::dispose();
}

void Live2DManager::SetupProjection() {
  if (!view) return;
  // Takes effect only while no offscreen size is set; later calls just load the device matrices
  // again from the existing view.
  SetupView(view, static_cast<float>(SceneRect.right - SceneRect.left),
            static_cast<float>(SceneRect.bottom - SceneRect.top), 1280.0f, 720.0f);
  IDirect3DDevice9* d = device();
  if (!d) return;
  const live2d::framework::L2DViewMatrix& v = view->view;
  D3DXMATRIX projection, identity;
  D3DXMatrixOrthoOffCenterLH(&projection, v.getScreenLeft(), v.getScreenRight(), v.getScreenBottom(),
                             v.getScreenTop(), -1.0f, 1.0f);
  D3DXMatrixIdentity(&identity);
  d->SetTransform(D3DTS_PROJECTION, &projection);
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTransform(D3DTS_VIEW, &identity);
  // With world set to identity, the product is the view's own matrix, so its pan and zoom act as
  // the world transform.
  d->MultiplyTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(v.getArray()));
}

void Live2DManager::AdvanceLive2D(double step) {
  if (!view || step == 0.0) return;
  // Time is summed in seconds as a double and cut to milliseconds only for the clock. Three steps
  // of 0.0166 at speed 1 give 49 ms, where cutting each step would give 48. The clock is set
  // before the updates so that every model sees the same new time.
  totalTime += speed * step;
  live2d::UtSystem::setUserTimeMSec(static_cast<int64_t>(totalTime * 1000.0));
  if (!g_PortraitModelOps.update) return;
  // A model's update may not add or remove models; the count is read each
  // time all the same.
  for (size_t i = 0; i < g_Live2DModels.size(); ++i) g_PortraitModelOps.update(g_Live2DModels[i]);
}

// Sets the logical screen and the pixel mapping once, until ReleaseOffscreen zeroes the size. Both
// axes are divided by the width a, so units stay square. With 1280 by 720 for both pairs, x spans
// -1 to 1 and y spans -0.5625 to 0.5625.
void SetupView(Live2DView* view, float a, float b, float c, float d) {
  if (!view || (g_Live2DOffscreen.width != 0 && g_Live2DOffscreen.height != 0)) return;
  if (a == 0) a = 1280;
  if (b == 0) b = 720;
  const UINT backWidth = g_D3DApp ? g_D3DApp->presentation.BackBufferWidth : 0;
  const UINT backHeight = g_D3DApp ? g_D3DApp->presentation.BackBufferHeight : 0;
  g_Live2DOffscreen.width = c != 0 ? static_cast<int>(c) : static_cast<int>(backWidth);
  g_Live2DOffscreen.height = d != 0 ? static_cast<int>(d) : static_cast<int>(backHeight);
  const float cw = c != 0 ? c : a;
  const float dh = d != 0 ? d : b;
  const float left = -cw / a, right = cw / a, top = dh / a, bottom = -dh / a;
  view->view.setScreenRect(left, right, bottom, top);
  // The screen width in logical units, 2 in the example, so k / a is the units per pixel. Pixel 0,
  // 0 is first moved to -640, -360 and then scaled to -1, 0.5625.
  const float k = std::fabs(left - right);
  view->deviceToScreen.identity();
  view->deviceToScreen.multTranslate(-a / 2.0f, -b / 2.0f);
  view->deviceToScreen.multScale(k / a, -k / a);
}

// Returns 1 while no size is set, which is not a failing HRESULT, and a negative code on error.
// Existing textures are dropped first, so a repeated call rebuilds them.
long CreateOffscreen() {
  Live2DOffscreen& o = g_Live2DOffscreen;
  if (o.width == 0 || o.height == 0) return 1;
  // Taken off first so that a rebuild does not register the handler twice; it is added again only
  // once both textures exist.
  RemoveDeviceResetHandler(OnDeviceReset, g_Live2DView);
  release_mask_surface();
  delete_texture(o.mask);
  delete_texture(o.offscreen);

  // The kit draws no clip shapes into the mask (it is handed over, not
  // rendered to), so it is a plain default-pool texture.
  o.mask = new D3DTexture();
  HRESULT hr =
      o.mask->Create(static_cast<UINT>(o.width), static_cast<UINT>(o.height), 0, D3DFMT_A8, D3DPOOL_DEFAULT);
  if (FAILED(hr) || !o.mask->texture2d()) {
    LogPrintf("live2d createDevice: MaskTexture create error.");
    delete_texture(o.mask);
    return FAILED(hr) ? hr : E_FAIL;
  }
  // GetSurfaceLevel adds a reference, which release_mask_surface gives back on release and before
  // a device reset.
  hr = o.mask->texture2d()->GetSurfaceLevel(0, &o.maskSurface);
  if (FAILED(hr)) {
    LogPrintf("live2d createDevice: MaskSurface create error.");
    return hr;
  }
  o.mask->name = copy_text("Live2D Mask");
  live2d::Live2DModelD3D::setDeviceAll(device(), o.maskSurface, o.mask->texture2d());

  o.offscreen = new D3DTexture();
  hr = o.offscreen->Create(static_cast<UINT>(o.width), static_cast<UINT>(o.height), D3DUSAGE_RENDERTARGET,
                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  if (FAILED(hr) || !o.offscreen->texture2d()) {
    LogPrintf("live2d createDevice: OffscreenTexture create error.");
    delete_texture(o.offscreen);
    return FAILED(hr) ? hr : E_FAIL;
  }
  o.offscreen->name = copy_text("Live2D Offscreen");
  AddDeviceResetHandler(OnDeviceReset, g_Live2DView);
  return hr;
}

// Creates the texture on first demand. A real failure sets failed, which stops later calls from
// repeating the attempt.
D3DTexture* GetOffscreenTexture() {
  Live2DOffscreen& o = g_Live2DOffscreen;
  if (o.failed) return nullptr;
  if (o.offscreen) return o.offscreen;
  if (CreateOffscreen() < 0 || !o.offscreen) {
    // Not set up yet (1) is no failure: creation is tried again later.
    if (o.width != 0 && o.height != 0) o.failed = true;
    return nullptr;
  }
  return o.offscreen;
}

void BeginOffscreen() {
  IDirect3DDevice9* d = device();
  // A saved target means a pass is already open; a nested call returns here rather than overwrite
  // what EndOffscreen must restore.
  if (!d || !g_Live2DOffscreen.offscreen || g_savedTarget) return;
  // The viewport is read before the target changes, because SetRenderTarget resets it to the full
  // size of the new target.
  d->GetViewport(&g_savedViewport);
  d->GetRenderTarget(0, &g_savedTarget);
  IDirect3DSurface9* surface = nullptr;
  if (SUCCEEDED(g_Live2DOffscreen.offscreen->texture2d()->GetSurfaceLevel(0, &surface))) {
    d->SetRenderTarget(0, surface);
    // The device holds its own reference to the current target, so this one can go at once.
    surface->Release();
  }
  // Cleared to transparent black while the viewport still covers the whole target; after the next
  // call only the saved area would be cleared.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  d->SetViewport(&g_savedViewport);
  if (g_D3DApp) g_D3DApp->viewport = g_savedViewport;
}

void EndOffscreen() {
  IDirect3DDevice9* d = device();
  if (!d || !g_Live2DOffscreen.offscreen || !g_savedTarget) return;
  d->SetRenderTarget(0, g_savedTarget);
  // Balances the reference GetRenderTarget added in BeginOffscreen and lets the next pass begin.
  g_savedTarget->Release();
  g_savedTarget = nullptr;
  // Must follow SetRenderTarget, which has just reset the viewport.
  d->SetViewport(&g_savedViewport);
}

void ReleaseOffscreen(Live2DView* view) {
  Live2DOffscreen& o = g_Live2DOffscreen;
  o.width = o.height = 0;
  // The view has to be the one CreateOffscreen registered with, as function and view together name
  // the entry.
  RemoveDeviceResetHandler(OnDeviceReset, view);
  release_mask_surface();
  delete_texture(o.mask);
  if (o.offscreen) {
    delete_texture(o.offscreen);
    live2d::Live2DModelD3D::releaseDeviceAll();
    live2d::Live2DModelD3D::restoreDeviceAll();
  }
  live2d::Live2DModelD3D::setDeviceAll(device(), nullptr, nullptr);
  // A model a scene entry still owns is left to it; the rest are deleted
  // here, each once (a model leaves the list as it is destroyed).
  for (size_t i = g_Live2DModels.size(); i-- > 0;) {
    if (i >= g_Live2DModels.size()) continue;
    CLive2DModel* model = g_Live2DModels[i];
    if (g_PortraitModelOps.owned && g_PortraitModelOps.owned(model)) continue;
    g_Live2DModels.remove(model);
    if (g_PortraitModelOps.destroy) g_PortraitModelOps.destroy(model);
  }
  if (g_Live2DModels.size() == 0) g_Live2DModels.clear();
}

// Called with after false before the reset and true once it is done. Default-pool surfaces must be
// let go before a Direct3D 9 reset, so the first call drops the mask surface and the models'
// device objects.
void OnDeviceReset(bool after, bool, void*) {
  Live2DOffscreen& o = g_Live2DOffscreen;
  if (!after) {
    release_mask_surface();
    live2d::Live2DModelD3D::releaseDeviceAll();
    if (g_PortraitModelOps.release_device)
      for (size_t i = 0; i < g_Live2DModels.size(); ++i) g_PortraitModelOps.release_device(g_Live2DModels[i]);
    return;
  }
  // The mask's texture must exist again by now, as only its surface is fetched here. If either is
  // missing, it is logged and the kit is handed null in its place.
  if (!o.mask || !o.mask->texture2d())
    LogPrintf("live2d deviceReset: is not MaskTexture.");
  else if (FAILED(o.mask->texture2d()->GetSurfaceLevel(0, &o.maskSurface))) {
    o.maskSurface = nullptr;
    LogPrintf("live2d deviceReset: MaskSurface create error.");
  }
  live2d::Live2DModelD3D::restoreDeviceAll();
  live2d::Live2DModelD3D::setDeviceAll(device(), o.maskSurface, o.mask ? o.mask->texture2d() : nullptr);
}

namespace {
void create_portrait_manager() {
  g_Live2DManager = new Live2DManager();
  g_Live2DManager->CreateView();
}
void dispose_portrait_manager() {
  if (!g_Live2DManager) return;
  // Disposes explicitly; the destructor run by the delete then finds nothing left to do.
  g_Live2DManager->DisposeLive2D();
  delete g_Live2DManager;
  g_Live2DManager = nullptr;
}
}  // namespace

// Only stores the hooks; no manager or view exists until create_portrait_manager is called.
void InstallLive2D() {
  InstallPortraitModelOps();
  StartupHooks.create_portrait_manager = create_portrait_manager;
  StartupHooks.dispose_portrait_manager = dispose_portrait_manager;
}
