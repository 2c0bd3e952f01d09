/*
 * Projects three free vertices on the CPU and writes them as a four-vertex slot, so that a
 * triangle can share a batch with quads; Draw sends it as a single triangle instead.
 */
#include "effect/render/triangle.h"

#include "effect/camera/effect_camera.h"
#include "effect/render/primitive.h"
#include "effect/render/state_scopes.h"

CTriangle::CTriangle(double lifetime, const BillboardParams& params, int32_t pass)
    : CBillboard(lifetime, params, pass) {}

int32_t CTriangle::BuildVertices(void* out) {
  const EffectCamera& camera = effect_camera;
  D3DXMATRIX m;
  ItemAxisMatrix(&m, axis, align_to_axis != 0, current.rotation, current.position);
  D3DXMatrixMultiply(&m, &m, &camera.view_projection);

  D3DXVECTOR4 clip[3];
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3 local(vertices[i][0], vertices[i][1], vertices[i][2]);
    D3DXVec3Transform(&clip[i], &local, &m);
    // No clipping is done: one vertex with a negative clip z drops the whole triangle.
    if (clip[i].z < 0) return 0;
  }
  const uint32_t alpha = current.colour >> 24;
  float uv[4];
  DrawnRect(uv);
  auto* v = static_cast<BillboardVertex*>(out);
  for (int i = 0; i < 3; ++i) {
    float screen[4];
    camera.ScreenPoint(clip[i], screen);
    // The alphas multiply: 128 under an item alpha of 128 gives 128 * 128 / 255 = 64.
    uint32_t colour = (colours[i] & 0x00FFFFFFu) | ((colours[i] >> 24) * alpha / 255) << 24;
    if (pass == kPremultipliedPass) colour = PremultiplyColor(colour);
    const uint32_t specular = camera.fog_enabled ? camera.FogFactor(clip[i].w, 0) : 0;
    v[i] = {screen[0], screen[1], screen[2], screen[3], colour, specular, uv[0] + uv_offsets[i][0],
            uv[1] + uv_offsets[i][1]};
  }
  // The quad index list reads 2, 1, 3 next, which has no area when 3 equals 2.
  v[3] = v[2];
  return 4;
}

bool CTriangle::Draw() { return DrawAlone(D3DPT_TRIANGLELIST, 1); }
