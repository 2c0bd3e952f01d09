/*
 * Limits drawing to one rectangle at a time on the Direct3D 9 device. The constructor records the
 * current state and picks scissor or viewport, Set applies a rectangle, and Restore or the
 * destructor puts the record back. The state to return to must therefore be in place when the
 * scope is made.
 */
#include "menu2/menu2_clip.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_application.h"

namespace menu2 {

CClipScope::CClipScope() : device_(plovik::graphic::device()) {
  if (!device_) return;
  scissor_ = g_D3DApp && (g_D3DApp->caps.RasterCaps & D3DPRASTERCAPS_SCISSORTEST) != 0;
  if (scissor_) {
    // An old state that cannot be read cannot be put back, so clipping falls back to the viewport.
    if (FAILED(device_->GetRenderState(D3DRS_SCISSORTESTENABLE, &saved_enable_)) ||
        FAILED(device_->GetScissorRect(&saved_rect_)))
      scissor_ = false;
  }
  viewport_saved_ = SUCCEEDED(device_->GetViewport(&saved_viewport_));
}

CClipScope::~CClipScope() { Restore(); }

void CClipScope::Restore() {
  if (!changed_) return;
  changed_ = false;
  if (scissor_) {
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, saved_enable_);
    device_->SetScissorRect(&saved_rect_);
  }
  if (viewport_saved_) device_->SetViewport(&saved_viewport_);
}

bool CClipScope::Set(const SRectF& rect) {
  if (!device_) return false;
  Restore();
  const LONG left = static_cast<LONG>(std::lround(rect.left));
  const LONG top = static_cast<LONG>(std::lround(rect.top));
  // An inverted rectangle collapses to an empty one: left 10 and right 4 give right 10.
  const LONG right = std::max(left, static_cast<LONG>(std::lround(rect.right)));
  const LONG bottom = std::max(top, static_cast<LONG>(std::lround(rect.bottom)));
  // Marked before the device calls, so a partly failed change is still undone.
  changed_ = true;
  if (scissor_) {
    const RECT r{left, top, right, bottom};
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    return SUCCEEDED(device_->SetScissorRect(&r));
  }
  D3DVIEWPORT9 viewport = saved_viewport_;
  viewport.X = static_cast<DWORD>(std::max<LONG>(left, 0));
  viewport.Y = static_cast<DWORD>(std::max<LONG>(top, 0));
  viewport.Width = static_cast<DWORD>(std::max<LONG>(right - left, 0));
  viewport.Height = static_cast<DWORD>(std::max<LONG>(bottom - top, 0));
  // A viewport the device refuses leaves the drawing unclipped.
  return SUCCEEDED(device_->SetViewport(&viewport));
}

}  // namespace menu2
