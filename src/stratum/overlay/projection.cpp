/*
 * Maps world points to screen positions with the published matrix and viewport, then tests them
 * against the scene rectangle. Points that cannot be projected become NaN and so fail that test
 * without a separate flag.
 */
#include "stratum/overlay/projection.h"

#include <limits>

#include "framework/graphics/d3d_application.h"

namespace plovik::stratum::overlay {

// Integer scaling rounds down: an alpha of 128 becomes 95 for the first drawer and 32 for the
// second.
drawer_look_t drawer_look(int drawer, D3DCOLOR color, int32_t layer) {
  if (drawer == 0) return {kFirstPriority + layer, true, scale_alpha(color, kFirstAlpha)};
  return {kSecondPriority + layer, false, scale_alpha(color, kSecondAlpha)};
}

void project_points(std::span<const D3DXVECTOR3> points, const core::layer3d::published_frame_t& frame,
                    std::vector<D3DXVECTOR3>& out) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const D3DXMATRIX& m = frame.view_projection;
  const D3DVIEWPORT9& v = frame.viewport;
  const float half_w = static_cast<float>(v.Width) * 0.5f, half_h = static_cast<float>(v.Height) * 0.5f;
  const float x0 = static_cast<float>(v.X), y0 = static_cast<float>(v.Y);
  out.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const D3DXVECTOR3& p = points[i];
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    // Written as a negated test so that a NaN w is caught too; `w <= 0` would let it through.
    if (!(w > 0.0f)) {
      out[i] = D3DXVECTOR3(kNaN, kNaN, kNaN);
      continue;
    }
    const float rhw = 1.0f / w;
    const float cx = (p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41) * rhw;
    const float cy = (p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42) * rhw;
    const float cz = (p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43) * rhw;
    // Clip y points up and screen y down, hence the minus. In an 800 by 600 viewport at the
    // origin, clip (0, 0) lands on (400, 300).
    out[i] =
        D3DXVECTOR3(x0 + (1.0f + cx) * half_w, y0 + (1.0f - cy) * half_h, v.MinZ + cz * (v.MaxZ - v.MinZ));
  }
}

bool on_scene(const D3DXVECTOR3& s) {
  const RECT& r = SceneRect;
  return s.x >= static_cast<float>(r.left) && s.x < static_cast<float>(r.right) &&
         s.y >= static_cast<float>(r.top) && s.y < static_cast<float>(r.bottom);
}

bool any_on_scene(std::span<const D3DXVECTOR3> screen) {
  for (const D3DXVECTOR3& s : screen)
    if (on_scene(s)) return true;
  return false;
}

}  // namespace plovik::stratum::overlay
