// Small stateless routines on vectors, rotations and mesh vertex data: turning
// one direction onto another, perpendiculars, the pick ray through a screen
// point, angles on the ground plane, closest points of two lines, and boxes
// and vertex sets of mesh subsets. Row vectors, radians.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx9/d3dx9.h"
#include "platform/base/win_rect.h"

// The axis (not normalised) and angle that turn unit `from` onto unit `to`;
// parallel vectors give a perpendicular axis and 0 or π.
D3DXVECTOR3* GetRotationAxisAngle(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3& from,
                                  const D3DXVECTOR3& to);
// The rotation turning unit `from` onto unit `to` about their cross product
// (a perpendicular axis when they are parallel).
D3DXMATRIX* RotateOnto(D3DXMATRIX* out, const D3DXVECTOR3& from, const D3DXVECTOR3& to);
// Turns `from` onto `to`, then the turned `second_from` onto `second_to`.
D3DXMATRIX* RotateBetweenVectors(D3DXMATRIX* out, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                                 const D3DXVECTOR3& second_from, const D3DXVECTOR3& second_to);
D3DXQUATERNION* RotateBetweenVectorsQuaternion(D3DXQUATERNION* out, const D3DXVECTOR3& from,
                                               const D3DXVECTOR3& to, const D3DXVECTOR3& second_from,
                                               const D3DXVECTOR3& second_to);
// The normalised part of `v` perpendicular to the unit `axis` (the y axis, or
// the z axis, when `v` is parallel to it).
D3DXVECTOR3* GetPerpendicular(D3DXVECTOR3* out, const D3DXVECTOR3& axis, const D3DXVECTOR3& v);
// The ray through (x, y) of `rect` (the back buffer when null) in the space of
// the device record's world matrix; the direction is not normalised.
bool ScreenPointToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* rect);
// Whether p lies in the triangle a, b, c seen from above (x and z only).
bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const D3DXVECTOR3& c);
// The closest points of the lines a0–a1 and b0–b1 and their parameters; false
// for parallel lines (each parameter then projects the other line's start).
bool ClosestPointsOfLines(D3DXVECTOR3* on_a, D3DXVECTOR3* on_b, float* s, float* t, const D3DXVECTOR3& a0,
                          const D3DXVECTOR3& a1, const D3DXVECTOR3& b0, const D3DXVECTOR3& b1);
// The direction of v on the ground plane, in [0, 2π).
float VectorAngleXZ(const D3DXVECTOR3& v);
// The distance of two angles around the circle, in [0, π].
float AngleDifference(float a, float b);
// `angle` clamped to the range lower..upper (which may wrap through 0);
// answers where the angle lies in the range (not clamped).
float ClampAngle(float* clamped, float angle, float lower, float upper);

// The box of a mesh's positions, each transformed by `matrix` when given.
HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                          const D3DXMATRIX* matrix);
// A mesh's attribute table; built from its attribute buffer when the mesh
// has none.
HRESULT ReadAttributeRanges(ID3DXMesh* mesh, std::vector<D3DXATTRIBUTERANGE>* table);
// The distinct vertices of the faces with attribute `material`, ascending.
HRESULT CollectSubsetVertices(std::vector<uint32_t>* out, ID3DXMesh* mesh,
                              const std::vector<D3DXATTRIBUTERANGE>& table, DWORD material);
// The box of the listed vertices; (+FLT_MAX, −FLT_MAX) for none.
HRESULT ComputeSubsetBounds(const std::vector<uint32_t>& vertices, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                            ID3DXMesh* mesh);
// The middle of that box; (0, 0, 0) on failure.
HRESULT ComputeSubsetCentre(ID3DXMesh* mesh, const std::vector<uint32_t>& vertices, D3DXVECTOR3* centre);
