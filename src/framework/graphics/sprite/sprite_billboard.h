// The 3-D billboard form of a sprite: each cell of the current frame becomes
// a screen-aligned quad at the projection of the sprite's anchor, sized by
// the depth there, with depths that sort it against the scene (optionally as
// if its lower part lay on the ground) and, when lit, a normal from the
// device's lights.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics/d3d_texture.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"

class ISprite;

// The camera values the billboards are placed with (those the application
// object caches after every view change).
struct billboard_view_t {
  D3DXMATRIX screen;
  const D3DXMATRIX* screen_inverse = nullptr;  // null when the screen matrix is singular
  D3DXVECTOR3 eye;
  D3DXVECTOR3 view_direction;  // unit vector from the eye to the target
  float min_z = 0.0f, max_z = 1.0f;
  float pixel_scale = 1.0f;
};
// The view of the application object.
billboard_view_t CurrentBillboardView();

// One cell's triangle strip: four vertices (two triangles) or six (four).
struct billboard_strip_t {
  D3DTexture* texture = nullptr;
  int32_t vertex_count = 0;
  d3d_tl_vertex_t vertices[6];
  float anchor_depth = 0.0f;  // the projected depth of the anchor
};

// The strips of the cells of the current frame that belong to `pass`, in
// list order; cells out of the depth range (with depth clipping on) give none.
void BuildBillboardStrips(const ISprite& sprite, int32_t pass, const billboard_view_t& view,
                          std::vector<billboard_strip_t>& out);

// The normal of a lit billboard at `anchor`: toward the eye without a light
// in reach, else against the weighted halfway direction of the lights.
D3DXVECTOR3 BillboardLightNormal(IDirect3DDevice9* device, const D3DXVECTOR3& anchor, const D3DXVECTOR3& eye);
