// The camera-facing quad of CBillboard: projected on the CPU with the effect
// camera, so that items of every effect go into one vertex array and are
// drawn in few calls.
#include <cmath>

#include "effect/camera/effect_camera.h"
#include "effect/render/billboard.h"
#include "effect/render/state_scopes.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"

int32_t CBillboard::BuildVertices(void* out) {
  const EffectCamera& camera = effect_camera;
  const D3DXVECTOR3 world(current.position[0], current.position[1], current.position[2]);
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &world, &camera.view_projection);
  if (clip.z < 0) return 0;

  const uint32_t colour = pass == kPremultipliedPass ? PremultiplyColor(current.colour) : current.colour;
  const uint32_t specular = camera.fog_enabled ? camera.FogFactor(clip.w, 0) : 0;
  const float rhw = 1.0f / clip.w;
  const float sx = (clip.x * rhw + camera.offset_x) * camera.half_width;
  const float sy = (camera.offset_y - clip.y * rhw) * camera.half_height;
  const float z = clip.z * rhw;

  const float hw = camera.pixel_scale * current.size[0] * rhw;
  const float hh = camera.pixel_scale * current.size[1] * rhw;
  const float left = -(current.pivot[0] + 1.0f) * hw, right = (1.0f - current.pivot[0]) * hw;
  const float top = -(current.pivot[1] + 1.0f) * hh, bottom = (1.0f - current.pivot[1]) * hh;

  // The rectangle is in fractions of the image, which may fill only part of
  // the allocated texture.
  float ua = current.uv[0], va = current.uv[1], ub = current.uv[2], vb = current.uv[3];
  if (texture && texture->texture_width > 0 && texture->texture_height > 0) {
    const float su = static_cast<float>(texture->used_width) / static_cast<float>(texture->texture_width);
    const float sv = static_cast<float>(texture->used_height) / static_cast<float>(texture->texture_height);
    ua *= su;
    ub *= su;
    va *= sv;
    vb *= sv;
  }

  struct corner_t {
    float dx, dy, u, v;
  } corners[4] = {{left, top, ua, va}, {right, top, ub, va}, {left, bottom, ua, vb}, {right, bottom, ub, vb}};
  if (current.rotation != 0) {
    const float c = std::cos(current.rotation), s = std::sin(current.rotation);
    for (corner_t& k : corners) {
      const float dx = k.dx, dy = k.dy;
      k.dx = dx * c - dy * s;
      k.dy = dx * s + dy * c;
    }
  }
  auto* v = static_cast<BillboardVertex*>(out);
  for (const corner_t& k : corners) *v++ = {sx + k.dx, sy + k.dy, z, rhw, colour, specular, k.u, k.v};
  return 4;
}

uint32_t CBillboard::GetFVF() const { return kBillboardFvf; }

uint32_t CBillboard::GetStride() const { return sizeof(BillboardVertex); }

EffectBounds CBillboard::GetBounds() const {
  const float x = current.position[0], y = current.position[1];
  const float w = current.size[0], h = current.size[1];
  const float px = current.pivot[0], py = current.pivot[1];
  return {x - (px + 1.0f) * w, y + (py + 1.0f) * h, x + (1.0f - px) * w, y - (1.0f - py) * h};
}

bool CBillboard::Draw() {
  BillboardVertex vertices[4];
  if (BuildVertices(vertices) == 0) return false;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return false;
  device->SetFVF(GetFVF());
  D3D_SetTexture(0, texture);  // logs a failure itself; the quad is drawn all the same
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, GetStride());
  return true;
}
