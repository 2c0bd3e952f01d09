// A stand-alone render-target, depth-stencil or off-screen surface that the
// device reset rebuilds from its description (the shadow-map renderer's depth
// surface "SHADOWDEPTH" among them).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"

class D3DSurface {
 public:
  // Count 1, kind off-screen, registered in the surface list.
  D3DSurface();
  ~D3DSurface();
  D3DSurface(const D3DSurface&) = delete;
  D3DSurface& operator=(const D3DSurface&) = delete;

  // Drops one reference, destroying the record at 0; the new count.
  uint32_t Release();

  // A D16 depth-stencil surface (no multisampling, discard on), replacing the
  // one held. E_FAIL without a device.
  HRESULT CreateDepthStencilSurface(UINT width, UINT height);
  HRESULT SetShadowDepthName();
  // Makes the surface again from the description when it is missing.
  HRESULT Restore();
  // Releases the Direct3D surface (the description stays for Restore).
  void ReleaseSurface();

  bool is_render_target() const { return lockable != -1; }
  bool is_depth_stencil() const { return discard != -1; }

  uint32_t ref_count = 1;
  std::unique_ptr<char[]> name;
  IDirect3DSurface9* surface = nullptr;
  D3DSURFACE_DESC desc{};
  int32_t lockable = -1;  // render targets: CreateRenderTarget's Lockable
  int32_t discard = -1;   // depth-stencil surfaces: CreateDepthStencilSurface's Discard
};

// A new depth surface; released again on failure (out is then null).
HRESULT CreateD3DDepthSurface(UINT width, UINT height, D3DSurface** out);

// Every live surface in creation order, under the Direct3D resource lock.
std::vector<D3DSurface*>& D3DSurfaceList();

// Device reset steps: default-pool surfaces release theirs before, and are
// made again after (stopping at the first failure).
void ReleaseDefaultPoolSurfaces();
HRESULT RestoreDefaultPoolSurfaces();
// Teardown: drops references until the list is empty.
void ReleaseAllSurfaces();
