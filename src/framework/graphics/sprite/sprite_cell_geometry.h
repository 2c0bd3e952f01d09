// What the 2-D and the billboard drawing of a sprite cell share: the blend
// mode a cell is drawn with, its edges relative to the sprite's position
// under the mirror flags, its source rectangle and its rotation angles.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

struct sprite_cell_t;
class SpriteDefinition;

// The mode a cell's texture is drawn with: the texture's own mode when the
// override is 5 or the texture's mode is additive (2) or subtractive (3).
int32_t SpriteEffectiveBlend(int32_t override_mode, int32_t texture_mode);
// The source and destination blend factors of a mode.
void SpriteBlendFactors(int32_t mode, D3DBLEND* source, D3DBLEND* destination);

struct sprite_cell_edges_t {
  float left, top, right, bottom;                              // texels from the sprite's position
  float source_left, source_top, source_right, source_bottom;  // exchanged under mirroring
  float yaw, pitch, roll;
  bool rotated;  // the cell has a rotation of its own
};
sprite_cell_edges_t SpriteCellEdges(const sprite_cell_t& cell, uint32_t flags);

// The mip filter that sprite drawing uses: none, or with the "MipMap" setting
// and a filter above point, point (flag 0x1000) or linear.
DWORD SpriteMipFilter(uint32_t flags, DWORD filter);
