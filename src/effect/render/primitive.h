// A render item that is a quad in world space: it lies in its local XZ plane
// (normal +Y) and is oriented by its rotation, by an axis, or turned about the
// axis towards the camera. Its vertices are untransformed: the device applies
// the effect camera's view and projection (the manager sets the identity
// world matrix), so it is never clipped here.
#pragma once

#include <cstdint>

#include "effect/render/billboard.h"
#include "platform/d3dx9/d3dx9math.h"

// Untransformed vertex: position, diffuse, specular, one texture coordinate
// pair.
struct PrimitiveVertex {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(PrimitiveVertex) == 28, "a world-space item vertex is 28 bytes");
constexpr uint32_t kPrimitiveFvf = 0x1C2;  // XYZ | DIFFUSE | SPECULAR | TEX1

// The world matrix of an item laid out in its local XZ plane, placed at
// `position`. Rotation 0: the translation alone, or with `align` the rotation
// turning (0, 1, 0) onto the axis first. Rotation r: r about the axis, or
// with `align` r about local +Y followed by the turn onto the axis.
D3DXMATRIX* ItemAxisMatrix(D3DXMATRIX* out, const float axis[3], bool align, float rotation,
                           const float position[3]);

class CPrimitive : public CBillboard {
 public:
  // Axis (0, 1, 0) unless given; both flags clear.
  CPrimitive(double lifetime, const BillboardParams& params, int32_t pass);
  CPrimitive(double lifetime, const BillboardParams& params, int32_t pass, const D3DXVECTOR3& axis);

  // Four vertices: the far edge (top-left, top-right), then the near edge.
  int32_t BuildVertices(void* out) override;
  uint32_t GetFVF() const override;
  uint32_t GetStride() const override;

  void set_axis(const D3DXVECTOR3& a) {
    axis[0] = a.x;
    axis[1] = a.y;
    axis[2] = a.z;
  }

  float axis[3];
  // Turns (0, 1, 0) onto the axis: the quad faces along it.
  uint8_t align_to_axis = 0;
  // Turns the quad about the axis towards the camera (rotation unused).
  uint8_t face_camera = 0;
};
