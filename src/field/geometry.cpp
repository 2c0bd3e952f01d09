/*
 * Answers geometric questions about directions, angles, lines and mesh vertices. The rotation
 * builders rest on GetRotationAxisAngle, and the angle routines on wrap, which first brings each
 * input into one turn. The mesh routines form a chain: ReadAttributeRanges gives the face ranges,
 * CollectSubsetVertices turns one material's ranges into a vertex list, and ComputeSubsetBounds
 * and ComputeSubsetCentre measure that list. A buffer is locked only while it is read, and a
 * failed lock is returned to the caller.
 */
#include "field/geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

#include "framework/graphics/d3d_application.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Into [0, 2π).
float wrap(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a, kTwoPi);
  // fmod keeps the sign, so -1 has to become 5.283 here. A tiny negative such as -1e-9 rounds to
  // exactly 2π, which the next line turns into 0.
  if (a < 0.0f) a += kTwoPi;
  return a >= kTwoPi ? 0.0f : a;
}

// A vertex position: the first three floats of each vertex.
const D3DXVECTOR3& position(const uint8_t* vertices, DWORD stride, uint32_t index) {
  return *reinterpret_cast<const D3DXVECTOR3*>(vertices + static_cast<size_t>(index) * stride);
}

}  // namespace

D3DXVECTOR3* GetRotationAxisAngle(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3& f,
                                  const D3DXVECTOR3& t) {
  D3DXVec3Cross(axis, &f, &t);
  const float s = D3DXVec3Length(axis);
  if (s < 1e-6f) {
    *axis = D3DXVECTOR3(f.z, 0.0f, -f.x);
    if (D3DXVec3Length(axis) < 1e-6f) *axis = D3DXVECTOR3(-f.y, f.x, 0.0f);
    *angle = 0.0f;
  } else {
    *angle = std::asin(std::min(s, 1.0f));
  }
  // asin only reaches π/2, so an obtuse turn is told by the sign of the dot product: (1, 0, 0)
  // onto (-0.6, 0.8, 0) has sine 0.8, giving 0.927, then π - 0.927 = 2.214.
  if (D3DXVec3Dot(&f, &t) < 0.0f) *angle = kPi - *angle;
  return axis;
}

D3DXMATRIX* RotateOnto(D3DXMATRIX* out, const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  D3DXVECTOR3 axis;
  float angle;
  GetRotationAxisAngle(&axis, &angle, from, to);
  return D3DXMatrixRotationAxis(out, &axis, angle);
}

D3DXMATRIX* RotateBetweenVectors(D3DXMATRIX* out, const D3DXVECTOR3& f, const D3DXVECTOR3& t,
                                 const D3DXVECTOR3& g, const D3DXVECTOR3& u) {
  RotateOnto(out, f, t);
  D3DXVECTOR3 axis;
  float angle;
  D3DXVECTOR3 turned;
  // The second turn starts from where the first one left g. When turned g and u are both
  // perpendicular to t, and not parallel, its axis lies along t, so f stays on t.
  D3DXVec3TransformNormal(&turned, &g, out);
  GetRotationAxisAngle(&axis, &angle, turned, u);
  D3DXMATRIX second;
  D3DXMatrixRotationAxis(&second, &axis, angle);
  D3DXMatrixMultiply(out, out, &second);
  return out;
}

D3DXQUATERNION* RotateBetweenVectorsQuaternion(D3DXQUATERNION* out, const D3DXVECTOR3& f,
                                               const D3DXVECTOR3& t, const D3DXVECTOR3& g,
                                               const D3DXVECTOR3& u) {
  D3DXVECTOR3 axis;
  float angle;
  GetRotationAxisAngle(&axis, &angle, f, t);
  D3DXQuaternionRotationAxis(out, &axis, angle);
  D3DXMATRIX m;
  D3DXMatrixRotationQuaternion(&m, out);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &g, &m);
  GetRotationAxisAngle(&axis, &angle, turned, u);
  D3DXQUATERNION second;
  D3DXQuaternionRotationAxis(&second, &axis, angle);
  // D3DXQuaternionMultiply applies its left operand first, the same order as the matrix version.
  D3DXQuaternionMultiply(out, out, &second);
  return out;
}

D3DXVECTOR3* GetPerpendicular(D3DXVECTOR3* out, const D3DXVECTOR3& n, const D3DXVECTOR3& v) {
  *out = v - n * D3DXVec3Dot(&v, &n);
  // Too little is left to normalise when v is zero or runs along n.
  if (D3DXVec3Length(out) < 1e-6f) {
    *out = D3DXVECTOR3(0, 1, 0) - n * n.y;
    if (D3DXVec3Length(out) < 1e-6f) *out = D3DXVECTOR3(0, 0, 1) - n * n.z;
  }
  D3DXVec3Normalize(out, out);
  return out;
}

bool ScreenPointToRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction, float x, float y, const RECT* rect) {
  const D3DApplication& app = *g_D3DApp;
  RECT r{0, 0, static_cast<LONG>(app.presentation.BackBufferWidth),
         static_cast<LONG>(app.presentation.BackBufferHeight)};
  if (rect) r = *rect;
  const float width = static_cast<float>(r.right - r.left), height = static_cast<float>(r.bottom - r.top);
  // Undoes the viewport and projection for a point at view depth 1. x counts from the rectangle's
  // left edge: 600 of 800 gives 0.5 before the division. Only _11 and _22 are undone, so the
  // projection must be centred.
  const float nx = (2.0f * x / width - 1.0f) / app.projection._11;
  const float ny = -(2.0f * y / height - 1.0f) / app.projection._22;
  D3DXMATRIX world_view, inverse;
  D3DXMatrixMultiply(&world_view, &app.world, &app.view);
  D3DXMatrixInverse(&inverse, nullptr, &world_view);
  const D3DXVECTOR3 toward(nx, ny, 1.0f);
  // The direction takes no translation; the inverse's last row is the eye's position and becomes
  // the origin.
  D3DXVec3TransformNormal(direction, &toward, &inverse);
  *origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
  return true;
}

bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const D3DXVECTOR3& c) {
  // d is twice the signed area, and dividing by it makes both windings work. Edges count as
  // inside. A triangle without area divides by 0, and the infinite or NaN results fail the test.
  const float d = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
  const float u = ((p.x - a.x) * (c.z - a.z) - (c.x - a.x) * (p.z - a.z)) / d;
  const float v = ((p.x - a.x) * (b.z - a.z) - (b.x - a.x) * (p.z - a.z)) / -d;
  return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

bool ClosestPointsOfLines(D3DXVECTOR3* on_a, D3DXVECTOR3* on_b, float* s, float* t, const D3DXVECTOR3& a0,
                          const D3DXVECTOR3& a1, const D3DXVECTOR3& b0, const D3DXVECTOR3& b1) {
  const D3DXVECTOR3 f = a1 - a0, e = b1 - b0, r = a0 - b0;
  const float c = D3DXVec3Dot(&e, &e), q = D3DXVec3Dot(&f, &f), g = D3DXVec3Dot(&e, &f);
  const float re = D3DXVec3Dot(&r, &e), rf = D3DXVec3Dot(&r, &f);
  // The squared sine of the angle between the lines times both squared lengths. For a from (0, 0,
  // 0) to (2, 0, 0) and b from (1, 1, 0) to (1, 1, 1), den is 4, s is 2 / 4 = 0.5 and t is 0.
  const float den = c * q - g * g;
  bool skew = std::fabs(den) > 1.1754944e-38f;
  if (skew) {
    *s = (g * re - c * rf) / den;
    *t = (q * re - g * rf) / den;
  } else {
    *s = rf / q;
    *t = re / c;
  }
  *on_a = a0 + f * *s;
  *on_b = b0 + e * *t;
  return skew;
}

float VectorAngleXZ(const D3DXVECTOR3& v) { return wrap(std::atan2(v.z, v.x)); }

float AngleDifference(float a, float b) {
  a = wrap(a);
  b = wrap(b);
  float e = b - a;
  // e is the way forward from a to b: from 6 to 0.5 it is -5.5 + 6.283 = 0.783. Above π the way
  // back is shorter.
  if (a > b) e += kTwoPi;
  return e > kPi ? kTwoPi - e : e;
}

float ClampAngle(float* clamped, float a, float m, float o) {
  a = wrap(a);
  m = wrap(m);
  o = wrap(o);
  // The range runs through 0, so its upper end and an angle below that end move up one turn:
  // 5.5..0.5 with 0.2 becomes 5.5..6.783 with 6.483. The clamped angle can therefore pass 2π.
  if (m > o) {
    if (a < o) a += kTwoPi;
    o += kTwoPi;
  }
  // Outside the range, a moves by a turn where that puts it on the side of the nearer bound. For
  // 1..2 and 6, the lower bound is 1.283 away, so 6 becomes -0.283, clamps to 1 and answers
  // -1.283.
  if (a < m || a > o) {
    const float dm = AngleDifference(a, m), d_o = AngleDifference(a, o);
    const float to_upper = std::fabs(o - a), to_lower = std::fabs(m - a);
    if (dm < d_o && to_upper < to_lower)
      a -= kTwoPi;
    else if (dm >= d_o && to_upper > to_lower)
      a += kTwoPi;
  }
  *clamped = std::min(a, o) < m ? m : a > o ? o : a;
  return (a - m) / (o - m);
}

HRESULT ComputeMeshBounds(ID3DXMesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                          const D3DXMATRIX* matrix) {
  if (!mesh) return E_FAIL;
  void* data = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return hr;
  const DWORD count = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
  if (!matrix) {
    hr = D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(data), count, stride, minimum, maximum);
  } else {
    *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (DWORD i = 0; i < count; ++i) {
      D3DXVECTOR3 p;
      D3DXVec3TransformCoord(&p, &position(static_cast<const uint8_t*>(data), stride, i), matrix);
      D3DXVec3Minimize(minimum, minimum, &p);
      D3DXVec3Maximize(maximum, maximum, &p);
    }
  }
  mesh->UnlockVertexBuffer();
  return hr;
}

HRESULT ReadAttributeRanges(ID3DXMesh* mesh, std::vector<D3DXATTRIBUTERANGE>* table) {
  table->clear();
  if (!mesh) return E_FAIL;
  DWORD count = 0;
  HRESULT hr = mesh->GetAttributeTable(nullptr, &count);
  if (SUCCEEDED(hr) && count > 0) {
    table->resize(count);
    hr = mesh->GetAttributeTable(table->data(), &count);
    table->resize(SUCCEEDED(hr) ? count : 0);
    return hr;
  }
  // An unsorted mesh: runs of faces with one attribute. Vertex ranges are
  // not known there and stay 0.
  DWORD* attributes = nullptr;
  if (FAILED(hr = mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) return hr;
  const DWORD faces = mesh->GetNumFaces();
  // Attributes 0, 0, 1, 0 give three ranges, so one attribute may own several;
  // CollectSubsetVertices therefore goes through the whole table.
  for (DWORD f = 0; f < faces; ++f) {
    if (table->empty() || table->back().AttribId != attributes[f] ||
        table->back().FaceStart + table->back().FaceCount != f)
      table->push_back(D3DXATTRIBUTERANGE{attributes[f], f, 0, 0, 0});
    ++table->back().FaceCount;
  }
  mesh->UnlockAttributeBuffer();
  return S_OK;
}

HRESULT CollectSubsetVertices(std::vector<uint32_t>* out, ID3DXMesh* mesh,
                              const std::vector<D3DXATTRIBUTERANGE>& table, DWORD material) {
  out->clear();
  if (!mesh) return E_FAIL;
  void* data = nullptr;
  HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return hr;
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  const DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
  std::set<uint32_t> used;
  for (const D3DXATTRIBUTERANGE& range : table) {
    if (range.AttribId != material) continue;
    // A damaged table never reads past the index buffer.
    const DWORD end = std::min<DWORD>(faces, range.FaceStart + std::min(range.FaceCount, faces));
    for (DWORD f = range.FaceStart; f < end; ++f)
      for (DWORD k = 0; k < 3; ++k) {
        const size_t at = size_t{f} * 3 + k;
        const uint32_t index =
            wide ? static_cast<const uint32_t*>(data)[at] : static_cast<const uint16_t*>(data)[at];
        if (index < vertices) used.insert(index);
      }
  }
  mesh->UnlockIndexBuffer();
  out->assign(used.begin(), used.end());
  return S_OK;
}

HRESULT ComputeSubsetBounds(const std::vector<uint32_t>& list, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                            ID3DXMesh* mesh) {
  *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (!mesh) return E_FAIL;
  void* data = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return hr;
  const DWORD count = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
  for (uint32_t index : list) {
    if (index >= count) continue;
    const D3DXVECTOR3& p = position(static_cast<const uint8_t*>(data), stride, index);
    D3DXVec3Minimize(minimum, minimum, &p);
    D3DXVec3Maximize(maximum, maximum, &p);
  }
  mesh->UnlockVertexBuffer();
  return S_OK;
}

HRESULT ComputeSubsetCentre(ID3DXMesh* mesh, const std::vector<uint32_t>& list, D3DXVECTOR3* centre) {
  D3DXVECTOR3 low, high;
  // An empty list succeeds with (0, 0, 0) too, as +FLT_MAX and -FLT_MAX cancel.
  const HRESULT hr = ComputeSubsetBounds(list, &low, &high, mesh);
  *centre = FAILED(hr) ? D3DXVECTOR3(0, 0, 0) : (low + high) * 0.5f;
  return hr;
}
