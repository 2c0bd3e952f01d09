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
  // Direct3D clip space has z = 0 at the near plane, so a pivot in front of that plane drops the
  // whole quad, even if a corner would reach into view.
  if (clip.z < 0) return 0;

  const uint32_t specular = camera.fog_enabled ? camera.FogFactor(clip.w, 0) : 0;
  float screen[4];
  camera.ScreenPoint(clip, screen);
  const float rhw = screen[3];
  // Scaling the half-extents by rhw gives the perspective: at half the rhw the quad covers half as
  // many pixels each way. All four corners share the pivot's depth.
  return WriteScreenQuad(out, screen, camera.pixel_scale * current.size[0] * rhw,
                         camera.pixel_scale * current.size[1] * rhw, specular);
}

int32_t CBillboard::WriteScreenQuad(void* out, const float screen[4], float hw, float hh,
                                    uint32_t specular) const {
  const uint32_t colour = DrawnColour();
  // The pivot shifts the edges, not the size: with hw = 10, pivot 0 gives -10 to 10, and pivot -1
  // gives 0 to 20, putting the left edge on the point.
  const float left = -(current.pivot[0] + 1.0f) * hw, right = (1.0f - current.pivot[0]) * hw;
  const float top = -(current.pivot[1] + 1.0f) * hh, bottom = (1.0f - current.pivot[1]) * hh;

  float uv[4];
  DrawnRect(uv);
  const float ua = uv[0], va = uv[1], ub = uv[2], vb = uv[3];

  // Corners run top left, top right, bottom left, bottom right, the order in which a triangle
  // strip fills the quad with two triangles.
  struct corner_t {
    float dx, dy, u, v;
  } corners[4] = {{left, top, ua, va}, {right, top, ub, va}, {left, bottom, ua, vb}, {right, bottom, ub, vb}};
  // Turning the offsets after the pivot shift makes the quad rotate about its screen point, not
  // its centre. Screen y grows downward, so an offset of (10, 0) turned by a quarter becomes (0,
  // 10), below the point.
  if (current.rotation != 0) {
    const float c = std::cos(current.rotation), s = std::sin(current.rotation);
    for (corner_t& k : corners) {
      const float dx = k.dx, dy = k.dy;
      k.dx = dx * c - dy * s;
      k.dy = dx * s + dy * c;
    }
  }
  auto* v = static_cast<BillboardVertex*>(out);
  for (const corner_t& k : corners)
    *v++ = {screen[0] + k.dx, screen[1] + k.dy, screen[2], screen[3], colour, specular, k.u, k.v};
  return 4;
}

uint32_t CBillboard::GetFVF() const { return kBillboardFvf; }

uint32_t CBillboard::GetStride() const { return sizeof(BillboardVertex); }

// World y grows upward, so the signs on y are opposite to those of the screen quad: position (0,
// 0), size (2, 1) and pivot (0, 0) give -2, 1, 2, -1.
EffectBounds CBillboard::GetBounds() const {
  const float x = current.position[0], y = current.position[1];
  const float w = current.size[0], h = current.size[1];
  const float px = current.pivot[0], py = current.pivot[1];
  return {x - (px + 1.0f) * w, y + (py + 1.0f) * h, x + (1.0f - px) * w, y - (1.0f - py) * h};
}

uint32_t CBillboard::DrawnColour() const {
  return pass == kPremultipliedPass ? PremultiplyColor(current.colour) : current.colour;
}

void CBillboard::DrawnRect(float uv[4]) const {
  // The rectangle is in fractions of the image, which may fill only part of
  // the allocated texture.
  float su = 1.0f, sv = 1.0f;
  // A 100-pixel-wide image in a 128-pixel-wide texture scales u by 0.78125, so the unused border
  // is not drawn. The size checks keep the division from meeting zero.
  if (texture && texture->texture_width > 0 && texture->texture_height > 0) {
    su = static_cast<float>(texture->used_width) / static_cast<float>(texture->texture_width);
    sv = static_cast<float>(texture->used_height) / static_cast<float>(texture->texture_height);
  }
  uv[0] = current.uv[0] * su;
  uv[1] = current.uv[1] * sv;
  uv[2] = current.uv[2] * su;
  uv[3] = current.uv[3] * sv;
}

bool CBillboard::DrawAlone(D3DPRIMITIVETYPE type, uint32_t count) {
  // Room for four vertices of any item's format.
  BillboardVertex vertices[4];
  // Building comes first, so an item with no vertices leaves the device state untouched. The calls
  // are virtual, so a variant supplies its own vertices, format and stride, which may not exceed
  // 32 bytes a vertex.
  if (BuildVertices(vertices) == 0) return false;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!device) return false;
  device->SetFVF(GetFVF());
  D3D_SetTexture(0, texture);  // logs a failure itself; the item is drawn all the same
  device->DrawPrimitiveUP(type, count, vertices, GetStride());
  return true;
}

bool CBillboard::Draw() { return DrawAlone(D3DPT_TRIANGLESTRIP, 2); }
