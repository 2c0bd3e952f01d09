// Drawing the current frame of a sprite in 2-D, and the per-frame pass that
// draws every sprite that asks for it once.
#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_cell_geometry.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/prefetch.h"

namespace {

// Screen-space corners turned by a matrix.
void transform_corners(d3d_tl_vertex_t (&v)[4], const D3DXMATRIX& m) {
  D3DXVECTOR2 points[4];
  for (int i = 0; i < 4; ++i) points[i] = D3DXVECTOR2(v[i].x, v[i].y);
  D3DXVec2TransformCoordArray(points, sizeof(D3DXVECTOR2), points, sizeof(D3DXVECTOR2), &m, 4);
  for (int i = 0; i < 4; ++i) {
    v[i].x = points[i].x;
    v[i].y = points[i].y;
  }
}

// A turn of `angle` about the z axis through (cx, cy).
D3DXMATRIX turn_about(float cx, float cy, const D3DXMATRIX& rotation) {
  D3DXMATRIX to_origin, back;
  D3DXMatrixTranslation(&to_origin, -cx, -cy, 0.0f);
  D3DXMatrixTranslation(&back, cx, cy, 0.0f);
  return to_origin * rotation * back;
}

// The screen rectangle of a cell's edges at a sprite's place and scale.
struct cell_place_t {
  float dest[4];
};
cell_place_t place_cell(const sprite_cell_edges_t& e, float x, float y, float scale_x, float scale_y) {
  return {{x + scale_x * e.left, y + scale_y * e.top, x + scale_x * e.right, y + scale_y * e.bottom}};
}

// `bounds` grown to take in a placed cell (the unturned rectangle).
void grow_bounds(RECT& bounds, const float (&dest)[4]) {
  // Within +-2e9, a NaN at the top (as fmax(fmin(v, 2e9), -2e9) gives).
  auto clamp = [](float v) { return v < 2.0e9f ? (v > -2.0e9f ? v : -2.0e9f) : 2.0e9f; };
  auto grow = [&clamp](LONG& low, LONG& high, float a, float b) {
    const LONG ia = static_cast<LONG>(clamp(a));
    const LONG ib = static_cast<LONG>(clamp(b));
    low = std::min<LONG>({low, ia, ib});
    high = std::max<LONG>({high, ia, ib});
  };
  grow(bounds.left, bounds.right, dest[0], dest[2]);
  grow(bounds.top, bounds.bottom, dest[1], dest[3]);
}

// Asks the cache for a sprite's fields.
void prefetch_sprite(const ISprite* sprite) {
  if (sprite) PrefetchRange(sprite, sizeof(ISprite));
}

constexpr RECT kNoBounds = {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};

}  // namespace

RECT ISprite::MeasureBounds() const {
  RECT measured = kNoBounds;
  if (!definition) return measured;
  for (const sprite_cell_t& cell : definition->cells) {
    if (static_cast<int32_t>(cell.frame) != current_frame) continue;
    grow_bounds(measured, place_cell(SpriteCellEdges(cell, flags), x, y, scale_x, scale_y).dest);
  }
  return measured;
}

void ISprite::Draw(bool apply_blend) {
  bounds = kNoBounds;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!definition || !device) {
    drawn = 1;
    return;
  }
  const float quad_depth = (flags & kSpriteOwnDepth) ? depth : 0.0f;
  bool have_pivot = false;
  float pivot_x = 0.0f, pivot_y = 0.0f;
  for (const sprite_cell_t& cell : definition->cells) {
    if (static_cast<int32_t>(cell.frame) != current_frame) continue;
    D3DTexture* texture = definition->textures[static_cast<size_t>(cell.texture)];
    if (apply_blend) {
      D3DBLEND source, destination;
      SpriteBlendFactors(
          SpriteEffectiveBlend(blend_override, definition->blend_modes[static_cast<size_t>(cell.texture)]),
          &source, &destination);
      device->SetRenderState(D3DRS_SRCBLEND, source);
      device->SetRenderState(D3DRS_DESTBLEND, destination);
    }
    const sprite_cell_edges_t e = SpriteCellEdges(cell, flags);
    const cell_place_t place = place_cell(e, x, y, scale_x, scale_y);
    const float(&dest)[4] = place.dest;
    if (texture_filter) {
      device->SetSamplerState(0, D3DSAMP_MINFILTER, static_cast<DWORD>(texture_filter));
      device->SetSamplerState(0, D3DSAMP_MAGFILTER, static_cast<DWORD>(texture_filter));
    }
    // The mip filter is set for the draw and put back after it, unless it
    // holds the sprite's already.
    DWORD saved_mip = D3DTEXF_NONE;
    const DWORD mip = SpriteMipFilter(flags, static_cast<DWORD>(texture_filter));
    const bool set_mip =
        FAILED(device->GetSamplerState(0, D3DSAMP_MIPFILTER, &saved_mip)) || saved_mip != mip;
    if (set_mip) device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
    if (rotation != 0.0f && !have_pivot) {
      have_pivot = true;
      pivot_x = x;
      pivot_y = std::isnan(pivot_offset_y)
                    ? (dest[1] + dest[3]) / 2
                    : y + ((flags & kSpriteMirrorY) ? pivot_offset_y : -pivot_offset_y) * scale_y;
    }
    if (rotation == 0.0f && !e.rotated) {
      if (texture) {
        const float source[4] = {e.source_left, e.source_top, e.source_right, e.source_bottom};
        const float saved_depth = ScreenDepth;
        ScreenDepth = quad_depth;
        texture->Draw(dest, source, color, 0.0f);
        ScreenDepth = saved_depth;
      }
    } else {
      const float tw = texture && texture->texture_width ? static_cast<float>(texture->texture_width) : 1.0f;
      const float th =
          texture && texture->texture_height ? static_cast<float>(texture->texture_height) : 1.0f;
      const float ul = e.source_left / tw, ur = e.source_right / tw;
      const float vt = e.source_top / th, vb = e.source_bottom / th;
      d3d_tl_vertex_t v[4] = {
          {dest[0], dest[1], quad_depth, 1.0f, color, ul, vt},
          {dest[2], dest[1], quad_depth, 1.0f, color, ur, vt},
          {dest[0], dest[3], quad_depth, 1.0f, color, ul, vb},
          {dest[2], dest[3], quad_depth, 1.0f, color, ur, vb},
      };
      if (e.rotated) {
        D3DXMATRIX r;
        D3DXMatrixRotationYawPitchRoll(&r, e.yaw, e.pitch, e.roll);
        transform_corners(v, turn_about((dest[0] + dest[2]) / 2, (dest[1] + dest[3]) / 2, r));
      }
      if (rotation != 0.0f) {
        D3DXMATRIX r;
        D3DXMatrixRotationZ(&r, rotation);
        transform_corners(v, turn_about(pivot_x, pivot_y, r));
      }
      const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
      if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
      device->SetFVF(kD3DTlVertexFvf);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(d3d_tl_vertex_t));
    }
    if (set_mip) device->SetSamplerState(0, D3DSAMP_MIPFILTER, saved_mip);
    grow_bounds(bounds, dest);
  }
  drawn = 1;
}

void ISprite::DrawAll() {
  // Drawing changes no list, so one pass in list order draws each sprite that
  // is due exactly once. The sprites lie apart on the heap: the one after
  // next (found through the next, fetched a turn before) is fetched while
  // this one is drawn.
  const ISprite* first = FirstSprite();
  if (first) prefetch_sprite(NextSprite(first));
  for (ISprite* sprite = FirstSprite(); sprite; sprite = NextSprite(sprite)) {
    if (const ISprite* next = NextSprite(sprite)) prefetch_sprite(NextSprite(next));
    if (sprite->detached || !sprite->definition || !(sprite->flags & kSpriteDrawnByList) || sprite->drawn)
      continue;
    sprite->Draw(true);
  }
}
