/*
 * Creates depth-stencil surfaces and makes stand-alone Direct3D surfaces again from a stored
 * description after a device reset. A record enters the shared list when constructed and leaves it
 * when destroyed, both under the resource lock. The callbacks registered below walk that list to
 * release default-pool surfaces, restore them and finally tear everything down. Restore picks the
 * Direct3D call from the lockable and discard fields, so these must agree with the way the surface
 * was first made.
 */
#include "framework/graphics/d3d_surface.h"

#include <algorithm>
#include <new>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/owned_text.h"

namespace {

IDirect3DDevice9* app_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Registration is a side effect of initialising this constant, before any surface needs a reset.
const bool kKindRegistered =
    RegisterDeviceResourceKind({device_resource_rank::kSurfaces, device_resource_rank::kRestoreSurfaces,
                                ReleaseDefaultPoolSurfaces, RestoreDefaultPoolSurfaces, ReleaseAllSurfaces});

}  // namespace

std::vector<D3DSurface*>& D3DSurfaceList() {
  static std::vector<D3DSurface*> list;
  return list;
}

D3DSurface::D3DSurface() {
  (void)kKindRegistered;
  critical_section_t::scoped_t lock(D3DResourceLock());
  D3DSurfaceList().push_back(this);
}

D3DSurface::~D3DSurface() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  ReleaseSurface();
  std::erase(D3DSurfaceList(), this);
}

// The count is kept in a local because the members are gone after the delete.
uint32_t D3DSurface::Release() {
  const uint32_t count = --ref_count;
  if (count == 0) delete this;
  return count;
}

// Clears the member as it releases, so Restore sees a missing surface and a second call does
// nothing.
void D3DSurface::ReleaseSurface() {
  if (surface) std::exchange(surface, nullptr)->Release();
}

HRESULT D3DSurface::CreateDepthStencilSurface(UINT width, UINT height) {
  IDirect3DDevice9* device = app_device();
  if (!device) return E_FAIL;
  ReleaseSurface();
  HRESULT hr = device->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                 &surface, nullptr);
  // Restore and the pool tests rely on what the surface really got, so the description is read
  // back from it.
  if (SUCCEEDED(hr)) hr = surface->GetDesc(&desc);
  if (FAILED(hr)) {
    LogD3DError("D3DSurface::CreateDepthStencilSurface", hr);
    return hr;
  }
  // -1 keeps Restore out of its render-target branch, which it tests first; 1 selects the
  // depth-stencil branch and repeats the TRUE passed above.
  lockable = -1;
  discard = 1;
  return hr;
}

HRESULT D3DSurface::SetShadowDepthName() { return ReplaceOwnedText(name, "SHADOWDEPTH"); }

HRESULT D3DSurface::Restore() {
  if (surface) return S_OK;
  IDirect3DDevice9* device = app_device();
  if (!device) return E_FAIL;
  HRESULT hr;
  if (is_render_target()) {
    hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, desc.MultiSampleType,
                                    desc.MultiSampleQuality, lockable, &surface, nullptr);
  } else if (is_depth_stencil()) {
    hr = device->CreateDepthStencilSurface(desc.Width, desc.Height, desc.Format, desc.MultiSampleType,
                                           desc.MultiSampleQuality, discard, &surface, nullptr);
  } else {
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, desc.Pool, &surface,
                                             nullptr);
  }
  if (FAILED(hr)) LogD3DError("D3DSurface::Restore", hr, name.get(), "no name");
  return hr;
}

HRESULT CreateD3DDepthSurface(UINT width, UINT height, D3DSurface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!app_device()) return E_FAIL;
  auto* surface = new (std::nothrow) D3DSurface;
  if (!surface) return E_OUTOFMEMORY;
  const HRESULT hr = surface->CreateDepthStencilSurface(width, height);
  if (FAILED(hr)) {
    surface->Release();
    return hr;
  }
  *out = surface;
  return hr;
}

void ReleaseDefaultPoolSurfaces() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  for (D3DSurface* s : D3DSurfaceList())
    if (s->desc.Pool == D3DPOOL_DEFAULT) s->ReleaseSurface();
}

HRESULT RestoreDefaultPoolSurfaces() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  // An unfilled description is all zeros and pool 0 is D3DPOOL_DEFAULT, so the pool test alone
  // would let such a record through.
  for (D3DSurface* s : D3DSurfaceList()) {
    // A record that never held a surface has nothing to make again.
    if (s->desc.Pool != D3DPOOL_DEFAULT || s->desc.Width == 0) continue;
    if (HRESULT hr = s->Restore(); FAILED(hr)) return hr;
  }
  return S_OK;
}

void ReleaseAllSurfaces() {
  critical_section_t::scoped_t lock(D3DResourceLock());
  auto& list = D3DSurfaceList();
  // The last Release erases the record from this list, so the loop takes the front anew instead of
  // iterating. The destructor locks again inside this lock, which must therefore be re-entrant.
  while (!list.empty()) {
    D3DSurface* s = list.front();
    while (s->Release() != 0) {
    }
  }
}
