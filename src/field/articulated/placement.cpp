// Placing a figure: the 2-D or projected 3-D placement matrix, the screen
// vertices of every drawn part and the ground clamp.
#include <algorithm>
#include <cmath>

#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"

namespace articulated {

namespace {

D3DXVECTOR3 project_point(const camera_snapshot_t& c, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Project(&out, &v, &c.viewport, &c.projection, &c.view, &c.world);
  return out;
}

D3DXVECTOR3 unproject_point(const camera_snapshot_t& c, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Unproject(&out, &v, &c.viewport, &c.projection, &c.view, &c.world);
  return out;
}

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

}  // namespace

// The 3-D placement from a camera: scale and screen position of the world position.
static void place_3d(placement_t& p, const camera_snapshot_t& c) {
  // Projects the position and a point one unit above it; the two screen points give the anchor and
  // the direction of the world's vertical on screen.
  const D3DXVECTOR3 world(p.world[0], p.world[1], p.world[2]);
  const D3DXVECTOR3 above(p.world[0], p.world[1] + 1, p.world[2]);
  const D3DXVECTOR3 s0 = project_point(c, world), s1 = project_point(c, above);
  // Steps of 64 pixels are taken back to the world at the same depth to measure the scale there.
  // If 64 pixels span 2 units and base_scale is 64, the scale is 64 / 2 = 32. A zero distance
  // gives scale 0 instead of a division by zero.
  const D3DXVECTOR3 right(s0.x + 64, s0.y, s0.z), down(s0.x, s0.y + 64, s0.z);
  D3DXPLANE plane;
  // The plane holds the projected vertical and the screen's horizontal; PlaceVertices reads each
  // vertex's depth from it.
  D3DXPlaneFromPoints(&plane, &s0, &s1, &right);
  const float d1 = distance(unproject_point(c, right), world), d2 = distance(unproject_point(c, down), world);
  const float sx = d1 != 0 ? p.base_scale[0] / d1 : 0.0f, sy = d2 != 0 ? p.base_scale[1] / d2 : 0.0f;
  p.plane[0] = plane.a, p.plane[1] = plane.b, p.plane[2] = plane.c, p.plane[3] = plane.d;
  if (sy == p.scale[1] && s0.x == p.screen[0] && s0.y == p.screen[1] && s0.z == p.screen[2]) return;
  p.scale[0] = sx, p.scale[1] = sy;
  p.screen[0] = s0.x, p.screen[1] = s0.y, p.screen[2] = s0.z;
  p.changed = true;
}

// Has no effect on a 2-D figure. Call it before Refresh, which turns the scale and screen position
// set here into the matrix.
void CArticulated::Place(const camera_snapshot_t* camera) {
  if (placement.three_d) {
    if (camera) {
      place_3d(placement, *camera);
    } else {
      const camera_snapshot_t fresh = camera_snapshot_t::FromDevice();
      place_3d(placement, fresh);
    }
  }
}

// Runs up to three stages, each behind its own flag: evaluation, matrix, vertices. Evaluation
// comes first because the later stages read the draw list and the local corners.
void CArticulated::Refresh(const camera_snapshot_t* camera) {
  if (parts.evaluation_needed) Evaluate();
  if (placement.changed) {
    placement_t& p = placement;
    D3DXMATRIX m, t;
    D3DXMatrixScaling(&m, p.scale[0], p.scale[1], 1);
    if (p.rotation != 0) {
      float e;
      // A NaN factor means half the scaled height of the drawn corners: y from -30 to 10 at scale
      // 2 gives 40 * 2 / 2 = 40. An empty draw list gives 0.
      if (std::isnan(p.pivot_factor)) {
        float top = 0, bottom = 0;
        bool any = false;
        for (const part_state_t* s : parts.draw_list)
          for (int i = 0; i < s->vertex_count(); ++i) {
            top = any ? std::min(top, s->local[i].y) : s->local[i].y;
            bottom = any ? std::max(bottom, s->local[i].y) : s->local[i].y;
            any = true;
          }
        e = (bottom - top) * p.scale[1] / 2;
      } else {
        e = p.scale[1] * p.pivot_factor;
      }
      D3DXMATRIX r;
      D3DXMatrixRotationZ(&r, p.rotation);
      m *= *D3DXMatrixTranslation(&t, 0, e, 0) * r * *D3DXMatrixTranslation(&t, 0, -e, 0);
    }
    // The flips follow the rotation, so they mirror the turned figure, and precede the
    // translation, so they mirror about its own origin and not the screen's.
    if (p.flip_x) m *= *D3DXMatrixScaling(&t, -1, 1, 1);
    if (p.flip_y) m *= *D3DXMatrixScaling(&t, 1, -1, 1);
    m *= *D3DXMatrixTranslation(&t, p.screen[0], p.screen[1], p.screen[2]);
    p.matrix = m;
    p.changed = false;
    parts.vertices_need_placing = true;
  }
  if (parts.vertices_need_placing) PlaceVertices(camera);
}

void CArticulated::PlaceVertices(const camera_snapshot_t* camera) {
  parts.vertices_need_placing = false;
  const placement_t& p = placement;
  // A NaN ground height means no ground. The clamp also needs the caller's camera; without one the
  // vertices keep the plane depth.
  const bool clamp_ground = p.three_d && !std::isnan(parts.ground_height) && camera;
  for (part_state_t* s : parts.draw_list) {
    for (int i = 0; i < s->vertex_count(); ++i) {
      D3DXVECTOR3 v;
      D3DXVec3TransformCoord(&v, &s->local[i], &p.matrix);
      d3d_tl_vertex_t& out = s->vertices[i];
      out.x = v.x;
      out.y = v.y;
      out.z = p.screen[2];
      out.rhw = 1.0f;
      if (!p.three_d) continue;
      // Onto the sprite plane along the screen's depth axis.
      if (p.plane[2] != 0) out.z = -(p.plane[0] * v.x + p.plane[1] * v.y + p.plane[3]) / p.plane[2];
      if (!clamp_ground) continue;
      // The pixel's ray runs from depth 0 to depth 1, and t is where it meets the ground height.
      // From y 10 to y -30 with the ground at 0, t = -10 / -40 = 0.25.
      const D3DXVECTOR3 n = unproject_point(*camera, D3DXVECTOR3(v.x, v.y, 0)),
                        f = unproject_point(*camera, D3DXVECTOR3(v.x, v.y, 1));
      if (f.y == n.y) continue;
      const float t = (parts.ground_height - n.y) / (f.y - n.y);
      // Written as a negated range test so that a NaN t is skipped too.
      if (!(t >= 0 && t <= 1)) continue;
      const D3DXVECTOR3 hit = n + (f - n) * t;
      // The smaller depth wins, so a vertex behind the ground surface is drawn at the ground's
      // depth and one in front keeps its own.
      out.z = std::min(out.z, project_point(*camera, hit).z);
    }
  }
}

}  // namespace articulated
