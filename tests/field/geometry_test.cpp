// Vector, angle and line helpers, the pick ray, and subset boxes on a small
// mesh.
#include "field/geometry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "../framework/graphics/graphics_fixture.h"

namespace geometry_test {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Compares component by component, so the tolerance is an absolute bound on each axis and not on
// the length of the difference. Callers whose results pass through an arcsine widen it to 1e-3.
void expect_near(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(GeometryRotation, AxisAndAngleIncludingParallelVectors) {
  // The axis is the plain cross product, not normalised: in the last row its length is sin 135° =
  // 0.7071. Parallel and opposite vectors have a zero cross product, so the first three rows
  // expect a substitute axis at right angles to the input. An arcsine alone ends at 90°; the last
  // row needs 135°.
  const struct {
    D3DXVECTOR3 from, to, axis;
    float angle;
  } cases[] = {
      {{0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, 0.0f},
      {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, kPi},
      {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, kPi},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kPi / 2},
      {{1, 0, 0}, {-0.70710678f, 0.70710678f, 0}, {0, 0, 0.70710678f}, 3 * kPi / 4},
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 axis;
    float angle = -1;
    EXPECT_EQ(GetRotationAxisAngle(&axis, &angle, c.from, c.to), &axis);
    expect_near(axis, c.axis);
    EXPECT_NEAR(angle, c.angle, 1e-5f);
  }
}

// asin near a right angle loses digits: these turns are good to 1e-3.
TEST(GeometryRotation, TwoPairsTurnForwardThenUp) {
  // Each pair is perpendicular before and after the turn and keeps its handedness, so a single
  // rotation can satisfy both. Turning forward alone would leave the roll about it open, which the
  // up pair settles.
  const D3DXVECTOR3 forward(0, 0, 1), up(0, 1, 0), to_forward(1, 0, 0), to_up(0, 0, -1);
  D3DXMATRIX m;
  RotateBetweenVectors(&m, forward, to_forward, up, to_up);
  D3DXVECTOR3 f, u;
  D3DXVec3TransformNormal(&f, &forward, &m);
  D3DXVec3TransformNormal(&u, &up, &m);
  expect_near(f, to_forward, 1e-3f);
  expect_near(u, to_up, 1e-3f);

  D3DXQUATERNION q;
  RotateBetweenVectorsQuaternion(&q, forward, to_forward, up, to_up);
  D3DXMATRIX qm;
  D3DXMatrixRotationQuaternion(&qm, &q);
  D3DXVec3TransformNormal(&f, &forward, &qm);
  D3DXVec3TransformNormal(&u, &up, &qm);
  expect_near(f, to_forward, 1e-3f);
  expect_near(u, to_up, 1e-3f);
}

TEST(GeometryPerpendicular, FallsBackToTheYThenTheZAxis) {
  // The result is the part of v at right angles to the axis, at unit length: (1, 2, 0) loses its x
  // part, and (0, 2, 0) shrinks to (0, 1, 0). Parallel input leaves nothing to normalise, hence
  // the fallbacks.
  const struct {
    D3DXVECTOR3 axis, v, expected;
  } cases[] = {
      {{1, 0, 0}, {1, 2, 0}, {0, 1, 0}},
      {{1, 0, 0}, {3, 0, 0}, {0, 1, 0}},  // parallel: y
      {{0, 1, 0}, {0, 2, 0}, {0, 0, 1}},  // parallel to y: z
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 p;
    GetPerpendicular(&p, c.axis, c.v);
    expect_near(p, c.expected);
  }
}

TEST(GeometryAngles, GroundAnglesDifferencesAndClamps) {
  // Height is ignored, and the angle runs from +x towards +z within one positive turn: −z gives
  // 270° rather than −90°.
  EXPECT_NEAR(VectorAngleXZ(D3DXVECTOR3(0, 5, -1)), 3 * kPi / 2, 1e-5f);
  EXPECT_NEAR(VectorAngleXZ(D3DXVECTOR3(1, 0, 0)), 0.0f, 1e-6f);
  // The shorter way round counts, in either argument order: 6.2 − 0.1 = 6.1 exceeds half a turn,
  // so the answer is 2π − 6.1 = 0.183.
  EXPECT_NEAR(AngleDifference(0.1f, 6.2f), 0.18318531f, 1e-5f);
  EXPECT_NEAR(AngleDifference(6.2f, 0.1f), 0.18318531f, 1e-5f);
  EXPECT_NEAR(AngleDifference(1.0f, 1.0f + kPi), kPi, 1e-5f);

  // A lower bound above the upper one means a range across 0. For 5.5 to 0.5 the upper bound
  // becomes 6.783 and the angle 0.2 becomes 6.483, a fraction of about 0.77. The clamped angle
  // stays in that raised range. The fraction is not clamped: angle 1.0 gives about 1.39, and
  // values below the range come out negative.
  const struct {
    float angle, lower, upper, clamped, fraction;
  } cases[] = {
      {0.2f, 5.5f, 0.5f, 0.2f + kTwoPi, (0.2f + kTwoPi - 5.5f) / (0.5f + kTwoPi - 5.5f)},
      {1.0f, 5.5f, 0.5f, 0.5f + kTwoPi, (1.0f + kTwoPi - 5.5f) / (0.5f + kTwoPi - 5.5f)},
      {1.0f, 2.0f, 3.0f, 2.0f, -1.0f},
      {2.5f, 2.0f, 3.0f, 2.5f, 0.5f},
      {6.0f, 1.0f, 2.0f, 1.0f, 6.0f - kTwoPi - 1.0f},  // nearer the lower bound across 0
  };
  for (const auto& c : cases) {
    float clamped = -1;
    EXPECT_NEAR(ClampAngle(&clamped, c.angle, c.lower, c.upper), c.fraction, 1e-4f) << c.angle;
    EXPECT_NEAR(clamped, c.clamped, 1e-5f) << c.angle;
  }
  // Infinite input never loops: it counts as 0.
  float clamped;
  ClampAngle(&clamped, INFINITY, 1.0f, 2.0f);
  EXPECT_EQ(clamped, 1.0f);
}

TEST(GeometryLines, ClosestPointsOfSkewAndParallelLines) {
  D3DXVECTOR3 pa, pb;
  float s, t;
  // Each line is given by two points, and s and t are fractions of the way between them: halfway
  // along both here, although the lines pass one unit apart in z.
  EXPECT_TRUE(ClosestPointsOfLines(&pa, &pb, &s, &t, {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}));
  expect_near(pa, {1, 0, 0});
  expect_near(pb, {1, 0, 1});
  EXPECT_NEAR(s, 0.5f, 1e-6f);
  EXPECT_NEAR(t, 0.5f, 1e-6f);
  // Parallel: each start projected onto the other line.
  EXPECT_FALSE(ClosestPointsOfLines(&pa, &pb, &s, &t, {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}));
  EXPECT_NEAR(s, -3.0f, 1e-6f);
  EXPECT_NEAR(t, -1.5f, 1e-6f);
}

TEST(GeometryTriangle, InsideOnTheGroundPlaneOnly) {
  // The 9 in c is a height and must not matter. On the ground the slanted edge is x + z = 4, so
  // (1, 1) lies inside and (3, 3) outside; a corner counts as inside.
  const D3DXVECTOR3 a(0, 0, 0), b(4, 0, 0), c(0, 9, 4);
  EXPECT_TRUE(PointInTriangleXZ({1, 100, 1}, a, b, c));
  EXPECT_TRUE(PointInTriangleXZ({0, 0, 0}, a, b, c));
  EXPECT_FALSE(PointInTriangleXZ({3, 0, 3}, a, b, c));
  EXPECT_FALSE(PointInTriangleXZ({-0.1f, 0, 1}, a, b, c));
}

class GeometryDevice : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
};

TEST_F(GeometryDevice, ThePickRayRunsFromTheCameraThroughTheScreenPoint) {
  D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
  // A 90° field of view with aspect 1 makes the half-width at depth 1 equal to tan 45° = 1. The
  // corner direction is therefore (−1, 1, 1), which also shows that directions are not normalised.
  // Points count from the rectangle's own corner, so 100, 100 is its centre.
  D3D_SetPerspective(1.5707964f, 1.0f, 1.0f, 100.0f);
  D3DXMatrixIdentity(&g_D3DApp->world);
  D3DXVECTOR3 origin, direction;
  const RECT rect{100, 100, 300, 300};
  EXPECT_TRUE(ScreenPointToRay(&origin, &direction, 100, 100, &rect));
  expect_near(origin, {0, 0, -10});
  expect_near(direction, {0, 0, 1});  // the rectangle's centre
  EXPECT_TRUE(ScreenPointToRay(&origin, &direction, 0, 0, &rect));
  expect_near(direction, {-1, 1, 1});  // its top-left corner, 45° each way
}

TEST_F(GeometryDevice, SubsetVerticesBoxesAndCentres) {
  // Two quads: faces 0-1 material 0 (x 0..1), faces 2-3 material 1 (x 5..6).
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(4, 8, D3DXMESH_MANAGED, D3DFVF_XYZ, device_, &mesh), D3D_OK);
  D3DXVECTOR3* v = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)), D3D_OK);
  const D3DXVECTOR3 points[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2},
                                 {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {6, 1, -2}};
  std::copy(points, points + 8, v);
  mesh->UnlockVertexBuffer();
  uint16_t* idx = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&idx)), D3D_OK);
  const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  std::copy(indices, indices + 12, idx);
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
  const DWORD ids[4] = {0, 0, 1, 1};
  std::copy(ids, ids + 4, attributes);
  mesh->UnlockAttributeBuffer();

  std::vector<D3DXATTRIBUTERANGE> table;
  ASSERT_EQ(ReadAttributeRanges(mesh, &table), S_OK);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1].FaceStart, 2u);

  std::vector<uint32_t> list;
  EXPECT_EQ(CollectSubsetVertices(&list, mesh, table, 1), S_OK);
  EXPECT_EQ(list, (std::vector<uint32_t>{4, 5, 6, 7}));
  D3DXVECTOR3 centre;
  EXPECT_EQ(ComputeSubsetCentre(mesh, list, &centre), S_OK);
  // This is the centre of the subset's box, not the mean of its vertices: z runs from −2 to 0 and
  // gives −1, whereas the mean would be −0.5.
  expect_near(centre, {5.5f, 0.5f, -1.0f});
  // An unknown material is no error. The list is emptied rather than added to, so vertices of an
  // earlier call do not linger.
  EXPECT_EQ(CollectSubsetVertices(&list, mesh, table, 7), S_OK);
  EXPECT_TRUE(list.empty());
  D3DXVECTOR3 lo, hi;
  // No vertices leave the box inverted, with the minimum above the maximum, so a caller must check
  // for an empty list before using it.
  ComputeSubsetBounds(list, &lo, &hi, mesh);
  EXPECT_EQ(lo.x, FLT_MAX);
  EXPECT_EQ(hi.x, -FLT_MAX);

  // A damaged table never reads past the index buffer.
  const std::vector<D3DXATTRIBUTERANGE> damaged = {{0, 3, 0xFFFFFFF0u, 0, 0}};
  // The range starts at face 3 and claims almost 2^32 faces, a count that overflows 32 bits when
  // multiplied by three. Clipped to the mesh, it leaves the last face, whose indices 6, 5, 7 come
  // back sorted.
  EXPECT_EQ(CollectSubsetVertices(&list, mesh, damaged, 0), S_OK);
  EXPECT_EQ(list, (std::vector<uint32_t>{5, 6, 7}));

  D3DXMATRIX shift;
  D3DXMatrixTranslation(&shift, 10, 0, 0);
  EXPECT_EQ(ComputeMeshBounds(mesh, &lo, &hi, &shift), S_OK);
  expect_near(lo, {10, 0, -2});
  expect_near(hi, {16, 1, 2});
  mesh->Release();
}

}  // namespace
