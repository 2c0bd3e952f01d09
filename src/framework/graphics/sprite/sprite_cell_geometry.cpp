/*
 * Works out how one sprite cell is drawn: blend factors, mirrored edges and angles, and the mip
 * filter. The functions store nothing between calls; the mode from SpriteEffectiveBlend is what
 * ISprite::Draw passes to SpriteBlendFactors. The edges come out unscaled, and the drawing code
 * applies place, scale and rotation.
 */
#include "framework/graphics/sprite/sprite_cell_geometry.h"

#include "framework/graphics/graphics_settings.h"
#include "framework/graphics/sprite/sprite.h"

int32_t SpriteEffectiveBlend(int32_t override_mode, int32_t texture_mode) {
  if (override_mode == kSpriteBlendFromTexture || texture_mode == 2 || texture_mode == 3) return texture_mode;
  return override_mode;
}

void SpriteBlendFactors(int32_t mode, D3DBLEND* source, D3DBLEND* destination) {
  switch (mode) {
    case 2:
      *source = D3DBLEND_SRCALPHA;
      *destination = D3DBLEND_ONE;
      break;
    case 3:
      *source = D3DBLEND_ZERO;
      *destination = D3DBLEND_INVSRCCOLOR;
      break;
    case 4:
      *source = D3DBLEND_ZERO;
      *destination = D3DBLEND_INVDESTCOLOR;
      break;
    default:
      *source = D3DBLEND_SRCALPHA;
      *destination = D3DBLEND_INVSRCALPHA;
      break;
  }
}

sprite_cell_edges_t SpriteCellEdges(const sprite_cell_t& cell, uint32_t flags) {
  const bool mirror_x = flags & kSpriteMirrorX, mirror_y = flags & kSpriteMirrorY;
  const float w = static_cast<float>(cell.right - cell.left), h = static_cast<float>(cell.bottom - cell.top);
  const float ox = static_cast<float>(cell.offset_x), oy = static_cast<float>(cell.offset_y);
  sprite_cell_edges_t e{};
  // Mirroring reflects the cell about the sprite's position, not about its own middle: offset 3
  // and width 10 give 3 to 13, mirrored -13 to -3. The image itself is flipped by the exchanged
  // source edges.
  e.left = mirror_x ? -ox - w : ox;
  e.right = mirror_x ? -ox : ox + w;
  e.top = mirror_y ? -oy - h : oy;
  e.bottom = mirror_y ? -oy : oy + h;
  e.source_left = static_cast<float>(mirror_x ? cell.right : cell.left);
  e.source_right = static_cast<float>(mirror_x ? cell.left : cell.right);
  e.source_top = static_cast<float>(mirror_y ? cell.bottom : cell.top);
  e.source_bottom = static_cast<float>(mirror_y ? cell.top : cell.bottom);
  const float rx = cell.rotation[0], ry = cell.rotation[1], rz = cell.rotation[2];
  e.yaw = mirror_y ? -ry : ry;
  e.pitch = mirror_x ? rx : -rx;
  // Each mirrored axis reverses the roll, so mirroring both gives the unmirrored sign again.
  e.roll = (mirror_x != mirror_y) ? rz : -rz;
  e.rotated = rx != 0.0f || ry != 0.0f || rz != 0.0f;
  return e;
}

DWORD SpriteMipFilter(uint32_t flags, DWORD filter) {
  // A filter of 0 (none) stops here as well as point.
  if (!MipMap || filter <= D3DTEXF_POINT) return D3DTEXF_NONE;
  return (flags & kSpritePointMip) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}
