// The scope around articulated drawing: it captures the device state it will
// touch, sets what the figures need, caches blend, address and filter states
// between parts, and restores everything when it ends. The 3-D variant masks
// each figure through the stencil buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

namespace articulated {

// The device's camera as the 3-D placement reads it.
struct camera_snapshot_t {
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX view, projection, world, view_projection_world;
  // From the device (the application's cached viewport and matrices).
  static camera_snapshot_t FromDevice();
};

// The global stamp that changes when a pre-process sees a new device camera.
int CameraStamp();

class CArticulated;

class CRenderPreprocess {
 public:
  CRenderPreprocess(const camera_snapshot_t* camera, int alpha_reference);
  virtual ~CRenderPreprocess();
  CRenderPreprocess(const CRenderPreprocess&) = delete;
  CRenderPreprocess& operator=(const CRenderPreprocess&) = delete;

  virtual void BeginMask() {}

  const camera_snapshot_t& camera() const { return camera_; }
  bool mask_mode() const { return mask_mode_; }

  // When set, only the parts whose blend code is in this ascending list are
  // drawn (one figure split over several passes of the scene).
  const std::vector<int>* blend_filter = nullptr;

 protected:
  IDirect3DDevice9* device_;

 private:
  friend class CArticulated;

  struct saved_t {
    DWORD kind;  // 0 render state, 1 sampler 0, 2 texture stage
    DWORD stage, state, value;
  };
  // The saved value of a render state, if it was read.
  std::optional<DWORD> Saved(D3DRENDERSTATETYPE state) const;
  void SetBlend(int code);
  void SetMultiplyStage(bool on);

  DWORD stage0_constant_ = 0;
  DWORD mag_filter_ = 1, min_filter_ = 1, mip_filter_ = 0;
  bool point_filtering_ = false;
  int alpha_reference_ = 0;
  bool mask_mode_ = true;
  camera_snapshot_t camera_;
  std::array<saved_t, 40> saved_{};  // the states read at construction
  size_t saved_count_ = 0;
  bool fvf_read_ = false;
  DWORD fvf_ = 0;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  IDirect3DBaseTexture9* texture_ = nullptr;

  int last_code_ = 5;
  int last_reported_ = 5;
  bool multiply_stage_ = false;
  DWORD last_address_ = 0x7FFFFFFF;
  DWORD last_mag_ = 0xFFFFFFFF, last_min_ = 0xFFFFFFFF;
};

namespace detail {

class CRenderPreprocess3D : public CRenderPreprocess {
 public:
  using CRenderPreprocess::CRenderPreprocess;
  void BeginMask() override;
  // The clear rectangle from a figure's bounds, kept inside the screen size.
  void SetClearRect(float left, float top, float right, float bottom);

  bool has_rect = false;
  D3DRECT rect{};
  bool stencil_initialised = false;
  DWORD reference = 0;
};

}  // namespace detail
}  // namespace articulated
