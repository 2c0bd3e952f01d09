#include "effect/render/primitive.h"

#include <cmath>

#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"

D3DXMATRIX* ItemAxisMatrix(D3DXMATRIX* out, const float axis[3], bool align, float rotation,
                           const float position[3]) {
  D3DXVECTOR3 unit(axis[0], axis[1], axis[2]);
  D3DXVec3Normalize(&unit, &unit);
  if (align) {
    RotateOnto(out, D3DXVECTOR3(0, 1, 0), unit);
    if (rotation != 0) {
      D3DXMATRIX spin;
      D3DXMatrixRotationY(&spin, rotation);
      D3DXMatrixMultiply(out, &spin, out);
    }
  } else if (rotation != 0) {
    D3DXMatrixRotationAxis(out, &unit, rotation);
  } else {
    D3DXMatrixIdentity(out);
  }
  out->_41 = position[0];
  out->_42 = position[1];
  out->_43 = position[2];
  return out;
}

CPrimitive::CPrimitive(double lifetime, const BillboardParams& params, int32_t pass)
    : CPrimitive(lifetime, params, pass, D3DXVECTOR3(0, 1, 0)) {}

CPrimitive::CPrimitive(double lifetime, const BillboardParams& params, int32_t pass, const D3DXVECTOR3& a)
    : CBillboard(lifetime, params, pass), axis{a.x, a.y, a.z} {}

namespace {

// Turns local +Z onto the axis, then the turned +Y onto the direction to the
// eye made perpendicular to the axis, then moves to `position`.
void face_camera_matrix(D3DXMATRIX* out, const float axis[3], const float position[3]) {
  D3DXVECTOR3 unit(axis[0], axis[1], axis[2]);
  D3DXVec3Normalize(&unit, &unit);
  const D3DXVECTOR3 at(position[0], position[1], position[2]);
  D3DXVECTOR3 to_eye = g_D3DApp ? g_D3DApp->eye - at : D3DXVECTOR3(0, 0, -1);
  D3DXVec3Normalize(&to_eye, &to_eye);
  D3DXVECTOR3 facing;
  GetPerpendicular(&facing, unit, to_eye);
  RotateOnto(out, D3DXVECTOR3(0, 0, 1), unit);
  // The turned +Y and the facing direction both lie across the axis: the
  // second turn is about the axis itself, also when they point apart (a
  // turn about any other perpendicular would stand the quad on its head).
  D3DXVECTOR3 turned, across;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVec3TransformNormal(&turned, &up, out);
  D3DXVec3Cross(&across, &turned, &facing);
  D3DXMATRIX spin;
  D3DXMatrixRotationAxis(&spin, &unit, std::atan2(D3DXVec3Dot(&across, &unit), D3DXVec3Dot(&turned, &facing)));
  D3DXMatrixMultiply(out, out, &spin);
  out->_41 = at.x;
  out->_42 = at.y;
  out->_43 = at.z;
}

}  // namespace

int32_t CPrimitive::BuildVertices(void* out) {
  D3DXMATRIX world;
  if (face_camera)
    face_camera_matrix(&world, axis, current.position);
  else
    ItemAxisMatrix(&world, axis, align_to_axis != 0, current.rotation, current.position);

  const float left = -(current.pivot[0] + 1.0f) * current.size[0];
  const float right = (1.0f - current.pivot[0]) * current.size[0];
  const float far_edge = (current.pivot[1] + 1.0f) * current.size[1];
  const float near_edge = -(1.0f - current.pivot[1]) * current.size[1];
  float uv[4];
  DrawnRect(uv);
  const uint32_t colour = DrawnColour();
  const struct {
    float x, z, u, v;
  } corners[4] = {{left, far_edge, uv[0], uv[1]}, {right, far_edge, uv[2], uv[1]}, {left, near_edge, uv[0], uv[3]},
                  {right, near_edge, uv[2], uv[3]}};
  auto* v = static_cast<PrimitiveVertex*>(out);
  for (const auto& k : corners) {
    const D3DXVECTOR3 local(k.x, 0.0f, k.z);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &local, &world);
    *v++ = {p.x, p.y, p.z, colour, 0u, k.u, k.v};
  }
  return 4;
}

uint32_t CPrimitive::GetFVF() const { return kPrimitiveFvf; }

uint32_t CPrimitive::GetStride() const { return sizeof(PrimitiveVertex); }
