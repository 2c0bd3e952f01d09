// A render item sized in pixels: a quad in screen space at a pixel position,
// or at a world position projected through the effect camera.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"

class C2DPlane : public CBillboard {
 public:
  // The creator sets the project flag.
  using CBillboard::CBillboard;

  // Half-extents are size.x and size.y pixels; rhw 1, specular 0. Projected
  // from behind the camera: nothing.
  int32_t BuildVertices(void* out) override;

  // 0: the position is screen pixels x, y and depth z; 1: a world position.
  uint8_t project = 0;
};
