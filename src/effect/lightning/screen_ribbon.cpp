/*
 * Draws a path as strips in two steps: the whole path is first mapped to the screen, then the
 * visible points are walked and each becomes a pair of vertices on either side of the path, with
 * its look asked from a callback. Vertices gather in one static buffer, and a point behind the
 * camera or the end of the walk flushes the strip collected so far. The buffer keeps its contents
 * until the next call, so a span from LastRibbonVertices is valid only until another ribbon is
 * drawn.
 */
#include "effect/lightning/screen_ribbon.h"

#include <algorithm>
#include <cmath>

#include "effect/camera/effect_camera.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

namespace {

struct screen_point_t {
  float x, y, z, rhw, depth;
  bool behind;
};

// One buffer for every ribbon of the frame: the main thread draws one at a time.
D3DXVECTOR4 clip[kRibbonMaxPoints];
screen_point_t screen[kRibbonMaxPoints];
BillboardVertex vertices[2 * kRibbonMaxPoints];
size_t written = 0;

void map_points(const D3DXVECTOR3* points, int32_t count) {
  const EffectCamera& camera = effect_camera;
  D3DXVec3TransformArray(clip, sizeof(D3DXVECTOR4), points, sizeof(D3DXVECTOR3), &camera.view_projection,
                         static_cast<unsigned>(count));
  for (int32_t i = 0; i < count; ++i) {
    const D3DXVECTOR4& c = clip[i];
    const float rhw = 1.0f / c.w;
    // Screen y grows downwards, so y is subtracted where x is added. With an offset of 1 and a
    // half width of 400, x/w = 0.5 lands on pixel 600.
    screen[i] = {(c.x * rhw + camera.offset_x) * camera.half_width, (camera.offset_y - c.y * rhw) * camera.half_height,
                 c.z * rhw, rhw, c.w, c.z < 0};
  }
}

// The unit screen direction from point `from` to point `to`; none when they
// coincide or a value is not finite.
void direction(const screen_point_t& from, const screen_point_t& to, float& dx, float& dy) {
  const float x = to.x - from.x, y = to.y - from.y, z = to.z - from.z;
  const float length = std::sqrt(x * x + y * y + z * z);
  // The negated test also catches a NaN length. A zero direction puts both vertices on the point
  // itself.
  if (!(length > 0) || !std::isfinite(length)) {
    dx = dy = 0;
    return;
  }
  dx = x / length;
  dy = y / length;
}

}  // namespace

int32_t DrawScreenRibbon(D3DTexture* texture, const D3DXVECTOR3* points, int32_t count, int32_t first,
                         int32_t last, float half_width, RibbonLookFunc look, const void* owner) {
  // Reset before the early return, so a call that draws nothing leaves an empty span.
  written = 0;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  count = std::min(count, kRibbonMaxPoints);
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (!device || !points || count < 2 || last - first < 1) return 0;
  D3D_SetTexture(0, texture);
  device->SetFVF(kBillboardFvf);
  map_points(points, count);

  const EffectCamera& camera = effect_camera;
  const float pixels = camera.pixel_scale * half_width;
  int32_t strips = 0;
  size_t strip_start = 0;
  // Closes the current strip: k pairs are 2k vertices and 2k - 2 triangles, so 3 pairs draw 4.
  const auto end_strip = [&] {
    const size_t k = (written - strip_start) / 2;
    if (k >= 2) {
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(2 * k - 2), &vertices[strip_start],
                              sizeof(BillboardVertex));
      ++strips;
    } else {
      written = strip_start;  // a lone point draws nothing
    }
    strip_start = written;
  };
  for (int32_t i = first; i <= last; ++i) {
    const screen_point_t& p = screen[i];
    if (p.behind) {
      end_strip();
      continue;
    }
    const RibbonLook l = look(owner, i);
    const uint32_t specular = camera.fog_enabled ? camera.FogFactor(p.depth, 0) : 0;
    BillboardVertex& a = vertices[written++];
    BillboardVertex& b = vertices[written++];
    if (l.pointed) {
      const float u = (l.ua + l.ub) / 2;
      a = {p.x, p.y, p.z, p.rhw, l.colour, specular, u, l.v};
      b = a;
      continue;
    }
    float dx, dy;
    // The clamp is to the whole path, not to first..last, so a moving window does not bend the
    // ribbon at its edges.
    direction(screen[std::max(i - 1, 0)], screen[std::min(i + 1, count - 1)], dx, dy);
    const float h = p.rhw * pixels * l.width_factor;
    // The offset is the direction turned by a right angle: for (1, 0) and h = 4, a lies at y + 4
    // and b at y - 4.
    a = {p.x - h * dy, p.y + h * dx, p.z, p.rhw, l.colour, specular, l.ua, l.v};
    b = {p.x + h * dy, p.y - h * dx, p.z, p.rhw, l.colour, specular, l.ub, l.v};
  }
  end_strip();
  return strips;
}

std::span<const BillboardVertex> LastRibbonVertices() { return {vertices, written}; }
