// A render item that is one free triangle in world space: three vertices
// relative to the item's position, each with its own colour and texture
// offset, turned like a world-space quad and projected on the CPU. The
// shards of a shattered model are made of these.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"

class CTriangle : public CBillboard {
 public:
  // Align flag clear, axis (0, 1, 0); vertices, offsets and colours zero
  // until the creator sets them.
  CTriangle(double lifetime, const BillboardParams& params, int32_t pass);

  // The three vertices and the third again (a degenerate second triangle in
  // a quad slot); none when any vertex is behind the camera.
  int32_t BuildVertices(void* out) override;
  // One triangle.
  bool Draw() override;

  float vertices[3][3] = {};
  // Added to the drawn rectangle's first corner, unscaled.
  float uv_offsets[3][2] = {};
  // ARGB; each alpha is scaled by the item's current alpha.
  uint32_t colours[3] = {};
  uint8_t align_to_axis = 0;
  float axis[3] = {0, 1, 0};
};
