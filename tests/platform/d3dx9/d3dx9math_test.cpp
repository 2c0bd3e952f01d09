/*
 * Checks the D3DX math functions against values worked out by hand, or against a second route to
 * the same result, such as a matrix and a quaternion built from one angle. Points are row vectors
 * multiplied from the left, so in a * b the transform a acts first, and the expected values rest
 * on that. Small helpers compare within a tolerance and treat opposite quaternions as equal. Exact
 * comparison is kept for results that must come out without rounding differences. The tests share
 * constants and helpers but no changing state, so they can run in any order.
 */
#include "platform/d3dx9/d3dx9math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Readable failure messages for matrices.
void PrintTo(const D3DXMATRIX& m, std::ostream* os) {
  // googletest finds this function through the argument's namespace, so it has to stay beside
  // D3DXMATRIX in the global namespace and not move into the test namespace below. Rows are
  // separated by a bar.
  for (int i = 0; i < 4; ++i)
    *os << (i ? " | " : "") << m.m[i][0] << ' ' << m.m[i][1] << ' ' << m.m[i][2] << ' ' << m.m[i][3];
}

namespace d3dx9math_test {

// An absolute tolerance, fit for values near 1. Around 141 neighbouring floats are already about
// 1.5e-5 apart, which is why the camera checks pass a wider one.
constexpr float kTolerance = 1e-5f;
constexpr float kHalfPi = D3DX_PI * 0.5f;

// Compares element by element, so a failure names the member: i = 2, j = 3 is reported as _34.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float tolerance = kTolerance) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tolerance) << "element _" << i + 1 << j + 1;
}

void ExpectVec3Near(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = kTolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Quaternions q and −q are the same rotation.
void ExpectSameRotation(const D3DXQUATERNION& expected, const D3DXQUATERNION& actual) {
  // A negative dot product means that the two lie on opposite sides, so one is negated before
  // comparing. For example (0, 0, 0, 1) and (0, 0, 0, -1) then match.
  const float sign = D3DXQuaternionDot(&expected, &actual) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(expected.x, sign * actual.x, kTolerance);
  EXPECT_NEAR(expected.y, sign * actual.y, kTolerance);
  EXPECT_NEAR(expected.z, sign * actual.z, kTolerance);
  EXPECT_NEAR(expected.w, sign * actual.w, kTolerance);
}

// Takes v as (x, y, z, 1) and divides the result by w, so it also serves for perspective matrices.
D3DXVECTOR3 TransformCoord(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &m);
  return out;
}

TEST(D3DXMatrix, MultiplyIsRowVectorOrderAndAllowsAliasing) {
  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The first row of the product, for example, is 1·2 + 4·1 = 6, 2·3 + 4·1 = 10, 3·4 + 4·1 = 16
  // and 4·1 = 4.
  D3DXMATRIX b(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1);
  // Row i of a × b, computed by hand.
  const D3DXMATRIX expected(6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16);
  D3DXMATRIX out;
  D3DXMatrixMultiply(&out, &a, &b);
  EXPECT_EQ(expected, out);
  // The output may be the same object as either input, so the product must not overwrite elements
  // it still has to read. The second call destroys a, which is why the operator check below builds
  // a fresh copy.
  D3DXMATRIX right = b;
  D3DXMatrixMultiply(&right, &a, &right);
  EXPECT_EQ(expected, right);
  D3DXMatrixMultiply(&a, &a, &b);
  EXPECT_EQ(expected, a);
  EXPECT_EQ(expected, D3DXMATRIX(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) * b);

  // Translate, then scale: the translation is scaled too.
  D3DXMATRIX t, s;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  D3DXMatrixScaling(&s, 2, 2, 2);
  // With t first, x goes 1 + 1 = 2, then 2 · 2 = 4. With s first it goes 1 · 2 = 2, then 2 + 1 =
  // 3.
  ExpectVec3Near(D3DXVECTOR3(4, 6, 8), TransformCoord(t * s, D3DXVECTOR3(1, 1, 1)));
  ExpectVec3Near(D3DXVECTOR3(3, 4, 5), TransformCoord(s * t, D3DXVECTOR3(1, 1, 1)));
}

TEST(D3DXMatrix, InverseGivesDeterminantAndRefusesSingularMatrices) {
  // Scale (2, 4, 8) then translate (1, 2, 3): inverse by hand.
  const D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1);
  D3DXMATRIX inv;
  float det = 0.0f;
  ASSERT_EQ(&inv, D3DXMatrixInverse(&inv, &det, &m));
  // The determinant is 2 · 4 · 8 · 1 = 64. The inverse undoes the translation after the scale, so
  // its last row is -1/2, -2/4 and -3/8.
  EXPECT_FLOAT_EQ(64.0f, det);
  ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1), inv);

  // A general matrix: m × m⁻¹ is the identity.
  const D3DXMATRIX g(3, 1, 2, 0, -1, 4, 0, 2, 2, 0, 5, 1, 1, 3, -2, 6);
  ASSERT_NE(nullptr, D3DXMatrixInverse(&inv, &det, &g));
  EXPECT_NEAR(D3DXMatrixDeterminant(&g), det, 1e-3f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectMatrixNear(identity, g * inv);

  // Singular (two equal rows): null, the output untouched, the determinant 0.
  const D3DXMATRIX singular(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);
  // Both outputs start with recognisable values: the matrix must keep its identity, while the 5 in
  // det must be replaced by 0.
  D3DXMATRIX untouched(identity);
  det = 5.0f;
  EXPECT_EQ(nullptr, D3DXMatrixInverse(&untouched, &det, &singular));
  EXPECT_EQ(0.0f, det);
  EXPECT_EQ(identity, untouched);

  // In place.
  D3DXMATRIX in_place = g;
  // The determinant pointer is optional. inv still holds the inverse of g, because the singular
  // call was given another output.
  ASSERT_NE(nullptr, D3DXMatrixInverse(&in_place, nullptr, &in_place));
  ExpectMatrixNear(inv, in_place);
}

TEST(D3DXMatrix, RotationsTurnTheAxesAsInALeftHandedSystem) {
  struct Case {
    const char* name;
    D3DXMATRIX m;
    D3DXVECTOR3 in, out;
  };
  D3DXMATRIX rx, ry, rz, axis, axis_z;
  D3DXMatrixRotationX(&rx, kHalfPi);
  D3DXMatrixRotationY(&ry, kHalfPi);
  D3DXMatrixRotationZ(&rz, kHalfPi);
  // Its length is √2. The function has to normalise the axis itself, or the half turn would also
  // distort the point.
  const D3DXVECTOR3 unnormalised_axis(1, 1, 0);
  D3DXMatrixRotationAxis(&axis, &unnormalised_axis, D3DX_PI);
  const D3DXVECTOR3 long_z(0, 0, 2);
  D3DXMatrixRotationAxis(&axis_z, &long_z, kHalfPi);
  // Each row turns one basis vector, so a wrong sign or swapped axes show up directly. With row
  // vectors a positive quarter turn about z takes (1, 0, 0) to (0, 1, 0).
  const Case cases[] = {
      {"x turns y to z", rx, {0, 1, 0}, {0, 0, 1}},
      {"y turns z to x", ry, {0, 0, 1}, {1, 0, 0}},
      {"y turns x to -z", ry, {1, 0, 0}, {0, 0, -1}},
      {"z turns x to y", rz, {1, 0, 0}, {0, 1, 0}},
      {"half turn about (1,1,0) swaps x and y", axis, {1, 0, 0}, {0, 1, 0}},
      {"axis length does not matter", axis_z, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure inside the helper, which knows nothing of the table.
    SCOPED_TRACE(c.name);
    ExpectVec3Near(c.out, TransformCoord(c.m, c.in));
  }
}

TEST(D3DXMatrix, YawPitchRollIsRollThenPitchThenYaw) {
  // Each row is yaw, pitch, roll. The first three turn about one axis at a time, so a failure
  // there points to a single angle; the last two show a wrong order.
  const float angles[][3] = {
      {0.3f, 0.0f, 0.0f}, {0.0f, -0.7f, 0.0f}, {0.0f, 0.0f, 1.1f}, {0.5f, -1.2f, 2.0f}, {-3.0f, 0.4f, -0.9f}};
  for (const auto& a : angles) {
    D3DXMATRIX ypr, rx, ry, rz;
    D3DXMatrixRotationYawPitchRoll(&ypr, a[0], a[1], a[2]);
    D3DXMatrixRotationY(&ry, a[0]);
    D3DXMatrixRotationX(&rx, a[1]);
    D3DXMatrixRotationZ(&rz, a[2]);
    // With row vectors the leftmost factor acts first: roll about z, pitch about x, then yaw about
    // y.
    ExpectMatrixNear(rz * rx * ry, ypr);

    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, a[0], a[1], a[2]);
    D3DXMATRIX from_q;
    // The quaternion is compared through its matrix, so it does not matter which of its two signs
    // the function returns.
    D3DXMatrixRotationQuaternion(&from_q, &q);
    ExpectMatrixNear(ypr, from_q);
  }
}

TEST(D3DXMatrix, CameraMatrices) {
  // The default field camera: eye (0, 100, -100) looking at the origin.
  const D3DXVECTOR3 eye(0, 100, -100), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  const float h = std::sqrt(0.5f);
  // The view direction is (0, -h, h), because the eye is as far up as it is back. Right, up and
  // forward fill the first three columns, and the 141.42136 in the last row is the distance √(100²
  // + 100²) from eye to target.
  ExpectMatrixNear(D3DXMATRIX(1, 0, 0, 0, 0, h, -h, 0, 0, h, h, 0, 0, 0, 141.42136f, 1), view, 1e-4f);
  ExpectVec3Near(D3DXVECTOR3(0, 0, 0), TransformCoord(view, eye), 1e-4f);

  D3DXMATRIX view_rh;
  D3DXMatrixLookAtRH(&view_rh, &eye, &at, &up);
  // A right-handed camera looks along -z, so the target has a negative depth.
  ExpectVec3Near(D3DXVECTOR3(0, 0, -141.42136f), TransformCoord(view_rh, at), 1e-4f);

  // Perspective of π/4, aspect 1, planes 1 and 2000: _34 is exactly 1.
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 2000.0f);
  // The cotangent of half the field of view, 1 / tan(π/8) = 1 + √2. With an aspect of 1 it serves
  // x as well.
  const float y_scale = 2.4142137f;
  ExpectMatrixNear(
      D3DXMATRIX(y_scale, 0, 0, 0, 0, y_scale, 0, 0, 0, 0, 2000.0f / 1999.0f, 1, 0, 0, -2000.0f / 1999.0f, 0),
      projection);
  EXPECT_EQ(1.0f, projection._34);
  // Near and far planes land on depth 0 and 1.
  EXPECT_NEAR(0.0f, TransformCoord(projection, D3DXVECTOR3(0, 0, 1)).z, kTolerance);
  // At z = 2000 w is 2000 too, so the depth is (2000 - 1) · 2000/1999 / 2000 = 1. At z = 1 the two
  // terms cancel and give 0.
  EXPECT_NEAR(1.0f, TransformCoord(projection, D3DXVECTOR3(0, 0, 2000)).z, kTolerance);

  D3DXMATRIX projection_rh;
  D3DXMatrixPerspectiveFovRH(&projection_rh, D3DX_PI / 4, 1.0f, 1.0f, 2000.0f);
  EXPECT_NEAR(0.0f, TransformCoord(projection_rh, D3DXVECTOR3(0, 0, -1)).z, kTolerance);
  EXPECT_NEAR(1.0f, TransformCoord(projection_rh, D3DXVECTOR3(0, 0, -2000)).z, kTolerance);

  D3DXMATRIX perspective, off_center;
  D3DXMatrixPerspectiveLH(&perspective, 4, 2, 1, 10);
  // A 4 by 2 window centred on the axis has edges at -2, 2, -1 and 1, so both functions must build
  // the same matrix. Its corner (2, 1) on the near plane maps to (1, 1, 0).
  D3DXMatrixPerspectiveOffCenterLH(&off_center, -2, 2, -1, 1, 1, 10);
  ExpectMatrixNear(perspective, off_center);
  ExpectVec3Near(D3DXVECTOR3(1, 1, 0), TransformCoord(perspective, D3DXVECTOR3(2, 1, 1)));
  D3DXMatrixPerspectiveOffCenterRH(&off_center, 0, 4, 0, 2, 1, 10);
  ExpectVec3Near(D3DXVECTOR3(1, 1, 0), TransformCoord(off_center, D3DXVECTOR3(4, 2, -1)));

  // A screen-pixel orthographic projection: y down, (640, 360) in the middle.
  D3DXMATRIX ortho;
  // Bottom is 720 and top is 0. The swapped order turns y over, so the pixel origin becomes the
  // top-left corner (-1, 1).
  D3DXMatrixOrthoOffCenterLH(&ortho, 0, 1280, 720, 0, 0, 1);
  ExpectVec3Near(D3DXVECTOR3(0, 0, 0.5f), TransformCoord(ortho, D3DXVECTOR3(640, 360, 0.5f)));
  ExpectVec3Near(D3DXVECTOR3(-1, 1, 0), TransformCoord(ortho, D3DXVECTOR3(0, 0, 0)));
  D3DXMATRIX ortho_lh, ortho_rh;
  D3DXMatrixOrthoLH(&ortho_lh, 4, 2, 1, 3);
  // Depth runs from 0 at the near plane, 1, to 1 at the far plane, 3. The right-handed forms take
  // the same distances at negative z.
  ExpectVec3Near(D3DXVECTOR3(1, -1, 1), TransformCoord(ortho_lh, D3DXVECTOR3(2, -1, 3)));
  D3DXMatrixOrthoRH(&ortho_rh, 4, 2, 1, 3);
  ExpectVec3Near(D3DXVECTOR3(1, -1, 1), TransformCoord(ortho_rh, D3DXVECTOR3(2, -1, -3)));
  D3DXMatrixOrthoOffCenterRH(&ortho_rh, 0, 4, 0, 2, 1, 3);
  ExpectVec3Near(D3DXVECTOR3(1, 1, 0), TransformCoord(ortho_rh, D3DXVECTOR3(4, 2, -1)));
}

TEST(D3DXMatrix, DecomposeRecoversScaleRotationAndTranslation) {
  D3DXQUATERNION q;
  const D3DXVECTOR3 axis(1, 2, 3);
  D3DXQuaternionRotationAxis(&q, &axis, 0.8f);
  D3DXMATRIX s, r, t;
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixRotationQuaternion(&r, &q);
  D3DXMatrixTranslation(&t, 5, 6, 7);
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // Scale, rotate, translate is the order that decomposing assumes. The scales differ and the axis
  // is oblique, so mixed-up axes would be noticed.
  const D3DXMATRIX srt = s * r * t;
  ASSERT_EQ(S_OK, D3DXMatrixDecompose(&scale, &rotation, &translation, &srt));
  ExpectVec3Near(D3DXVECTOR3(2, 3, 4), scale);
  ExpectVec3Near(D3DXVECTOR3(5, 6, 7), translation);
  ExpectSameRotation(q, rotation);

  // A pure scale has exactly the identity rotation (2-D widgets test for it).
  D3DXMATRIX scale_only;
  D3DXMatrixScaling(&scale_only, 1.5f, 0.5f, 1.0f);
  ASSERT_EQ(S_OK, D3DXMatrixDecompose(&scale, &rotation, &translation, &scale_only));
  // Compared without a tolerance on purpose: code that tests for the identity rotation needs exact
  // zeros and an exact 1.
  EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), rotation);
  EXPECT_EQ(D3DXVECTOR3(1.5f, 0.5f, 1.0f), scale);

  // A flattened axis leaves the rotation undefined.
  D3DXMATRIX flat;
  // With a y scale of 0 the second row has no length, and no direction can be recovered from it.
  D3DXMatrixScaling(&flat, 1, 0, 1);
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXMatrixDecompose(&scale, &rotation, &translation, &flat));
}

TEST(D3DXMatrix, TransformationPivotsAboutTheCentres) {
  const D3DXVECTOR3 scaling_center(1, 1, 1), scaling(2, 2, 2);
  D3DXMATRIX m;
  // Null arguments leave their part out, as an identity would. The centre stays fixed, and (2, 1,
  // 1), one unit away from it, moves to two units away, at x = 3.
  D3DXMatrixTransformation(&m, &scaling_center, nullptr, &scaling, nullptr, nullptr, nullptr);
  ExpectVec3Near(D3DXVECTOR3(1, 1, 1), TransformCoord(m, D3DXVECTOR3(1, 1, 1)));
  ExpectVec3Near(D3DXVECTOR3(3, 1, 1), TransformCoord(m, D3DXVECTOR3(2, 1, 1)));

  // Scaling along axes turned by the scaling rotation: a 45° turn about z makes
  // (1, 1) the stretched direction.
  D3DXQUATERNION turn;
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQuaternionRotationAxis(&turn, &z, D3DX_PI / 4);
  const D3DXVECTOR3 stretch_x(2, 1, 1);
  D3DXMatrixTransformation(&m, nullptr, &turn, &stretch_x, nullptr, nullptr, nullptr);
  // (1, 1) lies along the stretched direction and doubles, while (-1, 1) is perpendicular to it
  // and stays where it is.
  ExpectVec3Near(D3DXVECTOR3(2, 2, 0), TransformCoord(m, D3DXVECTOR3(1, 1, 0)));
  ExpectVec3Near(D3DXVECTOR3(-1, 1, 0), TransformCoord(m, D3DXVECTOR3(-1, 1, 0)));

  // Rotation by 90° about z around (1, 0, 0), then translation.
  D3DXQUATERNION quarter;
  D3DXQuaternionRotationAxis(&quarter, &z, kHalfPi);
  const D3DXVECTOR3 rotation_center(1, 0, 0), translation(0, 0, 5);
  D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &rotation_center, &quarter, &translation);
  // Relative to the centre the point is (1, 0, 0). The quarter turn makes it (0, 1, 0), adding the
  // centre gives (1, 1, 0), and the translation adds 5 in z.
  ExpectVec3Near(D3DXVECTOR3(1, 1, 5), TransformCoord(m, D3DXVECTOR3(2, 0, 0)));

  // The affine form: uniform scale first, then the same rotation.
  D3DXMatrixAffineTransformation(&m, 2.0f, &rotation_center, &quarter, &translation);
  // This form scales about the origin, not about the rotation centre: 2 becomes 4, which is 3 from
  // the centre, and the turn carries that 3 into y.
  ExpectVec3Near(D3DXVECTOR3(1, 3, 5), TransformCoord(m, D3DXVECTOR3(2, 0, 0)));

  const D3DXVECTOR2 center2(1, 0), translation2(0, 3);
  D3DXMatrixAffineTransformation2D(&m, 2.0f, &center2, kHalfPi, &translation2);
  // The same steps in the plane reach (1, 3), and the translation then adds 3 to y. The z of 7
  // passes through, so the 2-D scale must not touch it.
  ExpectVec3Near(D3DXVECTOR3(1, 6, 7), TransformCoord(m, D3DXVECTOR3(2, 0, 7)));
  const D3DXVECTOR2 scaling2(2, 3);
  D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scaling2, &center2, kHalfPi, &translation2);
  // (1, 0) scales to (2, 0), lies 1 from the centre, turns to (1, 1) and moves to (1, 4).
  ExpectVec3Near(D3DXVECTOR3(1, 4, 7), TransformCoord(m, D3DXVECTOR3(1, 0, 7)));
}

TEST(D3DXMatrix, ShadowAndReflect) {
  // Light straight above (directional), ground plane y = 0: points drop onto it.
  const D3DXVECTOR4 light(0, 1, 0, 0);
  // The normal has length 2 on purpose: the shadow must not depend on a normalised plane.
  const D3DXPLANE ground(0, 2, 0, 0);
  D3DXMATRIX shadow;
  D3DXMatrixShadow(&shadow, &light, &ground);
  ExpectVec3Near(D3DXVECTOR3(3, 0, -2), TransformCoord(shadow, D3DXVECTOR3(3, 5, -2)));

  const D3DXPLANE mirror(1, 0, 0, -1);  // x = 1
  D3DXMATRIX reflect;
  D3DXMatrixReflect(&reflect, &mirror);
  // The point is 2 to the right of x = 1, so its image is 2 to the left, at -1.
  ExpectVec3Near(D3DXVECTOR3(-1, 2, 3), TransformCoord(reflect, D3DXVECTOR3(3, 2, 3)));
}

TEST(D3DXVector, TransformsDivideByWOnlyWhereTheyShould) {
  // A matrix whose w output is 2 for every point.
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 4, 6, 8);
  m._44 = 2.0f;
  const D3DXVECTOR3 v(2, 2, 2);
  // The sums are (6, 8, 10) with w = 2. TransformCoord divides them, while the plain transform
  // below keeps all four numbers.
  ExpectVec3Near(D3DXVECTOR3(3, 4, 5), TransformCoord(m, v));
  D3DXVECTOR4 full;
  D3DXVec3Transform(&full, &v, &m);
  EXPECT_EQ(D3DXVECTOR4(6, 8, 10, 2), full);
  D3DXVECTOR3 normal;
  // Normals are taken with w = 0, so the translation has no effect, and there is no division
  // either.
  D3DXVec3TransformNormal(&normal, &v, &m);
  EXPECT_EQ(D3DXVECTOR3(2, 2, 2), normal);

  const D3DXVECTOR2 p(2, 2);
  D3DXVECTOR2 p_coord, p_normal;
  D3DXVec2TransformCoord(&p_coord, &p, &m);
  EXPECT_EQ(D3DXVECTOR2(3, 4), p_coord);
  D3DXVec2TransformNormal(&p_normal, &p, &m);
  EXPECT_EQ(D3DXVECTOR2(2, 2), p_normal);
  D3DXVECTOR4 p_full;
  D3DXVec2Transform(&p_full, &p, &m);
  EXPECT_EQ(D3DXVECTOR4(6, 8, 8, 2), p_full);  // z is the matrix's _43 for a 2-D point

  D3DXVECTOR4 v4(1, 1, 1, 0), v4_out;
  // An input w of 0 drops the translation row, and the output w is 0 · 2 = 0.
  D3DXVec4Transform(&v4_out, &v4, &m);
  EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 0), v4_out);
}

TEST(D3DXVector, ArrayTransformsHonourStrides) {
  // Vertices of 28 bytes (x, y, z, rhw, colour, u, v) turned about a centre,
  // as textured quads are.
  struct Vertex {
    // x and y come first and next to each other, which lets the casts below treat them as a
    // D3DXVECTOR2. The rest of the vertex lies in the gap that the stride steps over.
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  Vertex quad[2] = {{10, 20, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {30, 20, 0.5f, 1, 0xFFFFFFFF, 1, 0}};
  D3DXMATRIX to_origin, turn, back;
  D3DXMatrixTranslation(&to_origin, -20, -20, 0);
  D3DXMatrixRotationZ(&turn, kHalfPi);
  D3DXMatrixTranslation(&back, 20, 20, 0);
  const D3DXMATRIX m = to_origin * turn * back;
  // Works in place, with the same vertices as input and output. The first goes from (10, 20) to
  // (-10, 0) about the centre, turns to (0, -10) and returns as (20, 10).
  D3DXVec2TransformCoordArray(reinterpret_cast<D3DXVECTOR2*>(&quad[0].x), sizeof(Vertex),
                              reinterpret_cast<const D3DXVECTOR2*>(&quad[0].x), sizeof(Vertex), &m, 2);
  EXPECT_NEAR(20.0f, quad[0].x, kTolerance);
  EXPECT_NEAR(10.0f, quad[0].y, kTolerance);
  EXPECT_NEAR(20.0f, quad[1].x, kTolerance);
  EXPECT_NEAR(30.0f, quad[1].y, kTolerance);
  EXPECT_EQ(0.5f, quad[1].z);  // untouched
  EXPECT_EQ(0xFFFFFFFFu, quad[1].colour);

  const D3DXVECTOR3 points[2] = {{1, 2, 3}, {4, 5, 6}};
  D3DXVECTOR4 out[2];
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The strides differ, 16 bytes out and 12 in, so using one for both would misplace the second
  // element.
  D3DXVec3TransformArray(out, sizeof(D3DXVECTOR4), points, sizeof(D3DXVECTOR3), &identity, 2);
  EXPECT_EQ(D3DXVECTOR4(4, 5, 6, 1), out[1]);
}

TEST(D3DXVector, ProjectAndUnprojectThroughAViewport) {
  const D3DVIEWPORT9 viewport = {100, 50, 1280, 720, 0.0f, 1.0f};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  struct Case {
    D3DXVECTOR3 ndc, pixel;
  };
  // The centre is 100 + 1280/2 = 740 and 50 + 720/2 = 410. Pixel y grows downwards, so y = 1 in
  // clip space is the viewport's top edge, 50.
  const Case cases[] = {
      {{0, 0, 0.5f}, {740, 410, 0.5f}},
      {{-1, 1, 0}, {100, 50, 0}},
      {{1, -1, 1}, {1380, 770, 1}},
  };
  for (const Case& c : cases) {
    D3DXVECTOR3 pixel, back;
    // Null view and world matrices count as identities.
    D3DXVec3Project(&pixel, &c.ndc, &viewport, &identity, nullptr, nullptr);
    ExpectVec3Near(c.pixel, pixel, 1e-3f);
    ASSERT_NE(nullptr, D3DXVec3Unproject(&back, &pixel, &viewport, &identity, nullptr, nullptr));
    ExpectVec3Near(c.ndc, back);
  }

  // A full camera: project then unproject returns the world point.
  D3DXMATRIX view, projection, world;
  const D3DXVECTOR3 eye(0, 100, -100), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 16.0f / 9.0f, 1.0f, 2000.0f);
  D3DXMatrixTranslation(&world, 3, 0, 0);
  const D3DXVECTOR3 points[3] = {{0, 0, 0}, {10, 5, -3}, {-20, 0, 40}};
  D3DXVECTOR3 projected[3], unprojected[3];
  D3DXVec3ProjectArray(projected, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &viewport, &projection,
                       &view, &world, 3);
  // The world origin shifted by +3 in x lies right of the centre column.
  EXPECT_GT(projected[0].x, 740.0f);
  // The camera aims at the origin and the shift is sideways only, so this point stays on the
  // middle row.
  EXPECT_NEAR(410.0f, projected[0].y, 1e-2f);
  ASSERT_NE(nullptr, D3DXVec3UnprojectArray(unprojected, sizeof(D3DXVECTOR3), projected, sizeof(D3DXVECTOR3),
                                            &viewport, &projection, &view, &world, 3));
  // Needs a wide tolerance: with planes at 1 and 2000, points about 141 away already have depths
  // above 0.99, and unprojecting magnifies the rounding there.
  for (int i = 0; i < 3; ++i) ExpectVec3Near(points[i], unprojected[i], 1e-2f);

  // A singular combined matrix cannot be unprojected.
  D3DXMATRIX flat;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  D3DXVECTOR3 out;
  // Unprojecting needs the inverse of the combined matrix. Null is the sign that none exists, for
  // the single form and the array form alike.
  EXPECT_EQ(nullptr, D3DXVec3Unproject(&out, &points[0], &viewport, &flat, nullptr, nullptr));
  EXPECT_EQ(nullptr, D3DXVec3UnprojectArray(unprojected, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3),
                                            &viewport, &flat, nullptr, nullptr, 3));
}

TEST(D3DXVector, NormalizeLeavesZeroVectorsZero) {
  const D3DXVECTOR3 zero(0, 0, 0), v(3, 0, 4);
  // Filled with nines so that a skipped write would show. The zero vector has no direction, and
  // dividing by its length would give NaN.
  D3DXVECTOR3 out(9, 9, 9);
  D3DXVec3Normalize(&out, &zero);
  EXPECT_EQ(zero, out);
  D3DXVec3Normalize(&out, &v);
  EXPECT_EQ(D3DXVECTOR3(0.6f, 0, 0.8f), out);
  D3DXVECTOR2 out2, v2(0, -2);
  D3DXVec2Normalize(&out2, &v2);
  EXPECT_EQ(D3DXVECTOR2(0, -1), out2);
  EXPECT_FLOAT_EQ(5.0f, D3DXVec3Length(&v));
  D3DXVECTOR3 cross;
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  // The order matters: x cross y is +z, and swapping the inputs would give -z.
  D3DXVec3Cross(&cross, &x, &y);
  EXPECT_EQ(D3DXVECTOR3(0, 0, 1), cross);
}

TEST(D3DXVector, CurvesMeetTheirEndPoints) {
  const D3DXVECTOR3 p0(0, 0, 0), p1(1, 2, 3), p2(4, 4, 4), p3(9, 0, 1), t1(1, 0, 0), t2(0, 1, 0);
  D3DXVECTOR3 out;
  // At 0 and 1 the tangents' weights vanish, so the end points come out exactly.
  D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0.0f);
  EXPECT_EQ(p1, out);
  D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 1.0f);
  EXPECT_EQ(p2, out);
  // The curve runs between the two middle points. The outer ones shape its slope and are not
  // reached.
  D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.0f);
  ExpectVec3Near(p1, out);
  D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1.0f);
  ExpectVec3Near(p2, out);
  // The result is p0 + 0.5 · (p1 - p0) + 0.25 · (p2 - p0), so x is 0.5 + 1 = 1.5.
  D3DXVec3BaryCentric(&out, &p0, &p1, &p2, 0.5f, 0.25f);
  ExpectVec3Near(D3DXVECTOR3(1.5f, 2.0f, 2.5f), out);
  D3DXVec3Lerp(&out, &p1, &p2, 0.5f);
  EXPECT_EQ(D3DXVECTOR3(2.5f, 3, 3.5f), out);

  // The 4-D cross product of three basis vectors is the fourth (up to sign),
  // and is perpendicular to all three in general.
  const D3DXVECTOR4 e1(1, 0, 0, 0), e2(0, 1, 0, 0), e3(0, 0, 1, 0);
  D3DXVECTOR4 c;
  D3DXVec4Cross(&c, &e1, &e2, &e3);
  EXPECT_EQ(0.0f, c.x);
  EXPECT_EQ(0.0f, c.y);
  EXPECT_EQ(0.0f, c.z);
  // Only the magnitude is checked, leaving the sign convention open.
  EXPECT_EQ(1.0f, std::fabs(c.w));
  const D3DXVECTOR4 a(1, 2, 3, 4), b(-2, 0, 1, 5), d(3, 1, -1, 2);
  D3DXVec4Cross(&c, &a, &b, &d);
  EXPECT_NEAR(0.0f, D3DXVec4Dot(&c, &a), 1e-4f);
  EXPECT_NEAR(0.0f, D3DXVec4Dot(&c, &b), 1e-4f);
  EXPECT_NEAR(0.0f, D3DXVec4Dot(&c, &d), 1e-4f);
}

TEST(D3DXQuaternion, MultiplyAppliesTheFirstRotationFirst) {
  D3DXQUATERNION q1, q2, product;
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXQuaternionRotationAxis(&q1, &x, 0.7f);
  D3DXQuaternionRotationAxis(&q2, &y, -1.3f);
  D3DXQuaternionMultiply(&product, &q1, &q2);
  D3DXMATRIX m1, m2, mp;
  D3DXMatrixRotationQuaternion(&m1, &q1);
  D3DXMatrixRotationQuaternion(&m2, &q2);
  D3DXMatrixRotationQuaternion(&mp, &product);
  // Quaternions and matrices must combine in the same order, the left operand first. The two axes
  // differ because turns about a single axis would commute and hide a swapped order.
  ExpectMatrixNear(m1 * m2, mp);
  ExpectSameRotation(product, q1 * q2);

  // The axis-angle quaternion builds the same matrix as the axis-angle matrix.
  D3DXMATRIX axis_matrix;
  const D3DXVECTOR3 axis(1, -2, 0.5f);
  D3DXQUATERNION q;
  D3DXQuaternionRotationAxis(&q, &axis, 2.1f);
  D3DXMatrixRotationAxis(&axis_matrix, &axis, 2.1f);
  D3DXMatrixRotationQuaternion(&mp, &q);
  ExpectMatrixNear(axis_matrix, mp);
}

TEST(D3DXQuaternion, FromMatrixCoversEveryBranch) {
  // Small angles use the trace; half turns about each axis use the largest
  // diagonal element.
  struct Case {
    D3DXVECTOR3 axis;
    float angle;
  };
  // A rotation's trace is 1 + 2 · cos(angle): about 2.9 for 0.3, but -1 for a half turn, where the
  // trace branch fails. The last three axes lean towards x, z and y in turn, with negative main
  // components to exercise the signs.
  const Case cases[] = {{{0, 1, 0}, 0.3f},        {{1, 0, 0}, D3DX_PI},    {{0, 1, 0}, D3DX_PI},
                        {{0, 0, 1}, D3DX_PI},     {{1, 1, 1}, 2.5f},       {{-1, 0.2f, 0.1f}, 3.0f},
                        {{0.1f, 0.2f, -1}, 3.1f}, {{0.3f, -1, 0.2f}, 2.9f}};
  for (const Case& c : cases) {
    D3DXQUATERNION expected, actual;
    D3DXQuaternionRotationAxis(&expected, &c.axis, c.angle);
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &c.axis, c.angle);
    D3DXQuaternionRotationMatrix(&actual, &m);
    ExpectSameRotation(expected, actual);
  }
}

TEST(D3DXQuaternion, InverseSlerpAndLogarithms) {
  D3DXQUATERNION q, inverse, product;
  const D3DXVECTOR3 axis(0, 3, 4);
  D3DXQuaternionRotationAxis(&q, &axis, 1.0f);
  // The length becomes 2 and the squared norm 4. A bare conjugate would leave a product of length
  // 4 instead of the identity.
  q *= 2.0f;  // not a unit quaternion: the inverse divides by the squared norm
  D3DXQuaternionInverse(&inverse, &q);
  D3DXQuaternionMultiply(&product, &q, &inverse);
  ExpectSameRotation(D3DXQUATERNION(0, 0, 0, 1), product);

  // Halfway from the identity to 90° about y is 45° about y, along the short
  // arc whichever sign the end has.
  D3DXQUATERNION identity, quarter, half_expected, half;
  D3DXQuaternionIdentity(&identity);
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXQuaternionRotationAxis(&quarter, &y, kHalfPi);
  D3DXQuaternionRotationAxis(&half_expected, &y, kHalfPi / 2);
  D3DXQuaternionSlerp(&half, &identity, &quarter, 0.5f);
  ExpectSameRotation(half_expected, half);
  // The same rotation with the opposite sign. Its dot product with the identity is negative, so
  // the interpolation has to flip one end or it would take the long way round.
  const D3DXQUATERNION negated = -quarter;
  D3DXQuaternionSlerp(&half, &identity, &negated, 0.5f);
  ExpectSameRotation(half_expected, half);
  D3DXQuaternionSlerp(&half, &identity, &quarter, 1.0f);
  ExpectSameRotation(quarter, half);

  D3DXQUATERNION ln, back;
  D3DXQuaternionLn(&ln, &quarter);
  // A quaternion holds half its rotation angle, so the logarithm of a 90° turn is the axis times
  // π/4, with w = 0. Exp takes it back.
  EXPECT_NEAR(kHalfPi / 2, ln.y, kTolerance);
  EXPECT_EQ(0.0f, ln.w);
  D3DXQuaternionExp(&back, &ln);
  ExpectSameRotation(quarter, back);

  D3DXVECTOR3 out_axis;
  float angle = 0.0f;
  D3DXQuaternionToAxisAngle(&quarter, &out_axis, &angle);
  // The angle reported is the full rotation again, not the half stored in the quaternion. Just the
  // axis's direction is checked, not its length.
  EXPECT_NEAR(kHalfPi, angle, kTolerance);
  EXPECT_NEAR(0.0f, out_axis.x, kTolerance);
  EXPECT_GT(out_axis.y, 0.0f);

  D3DXQUATERNION normalised;
  // q still has the length 2 it was given above.
  D3DXQuaternionNormalize(&normalised, &q);
  EXPECT_NEAR(1.0f, D3DXQuaternionLength(&normalised), kTolerance);
}

TEST(D3DXPlane, BuildsPlanesAndIntersectsLines) {
  D3DXPLANE plane;
  const D3DXVECTOR3 point(1, 2, 3), up(0, 1, 0);
  D3DXPlaneFromPointNormal(&plane, &point, &up);
  // The last coefficient is minus the dot product of normal and point, here -2. The distance of a
  // point at y = 5 is then 5 - 2 = 3.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -2), plane);
  const D3DXVECTOR3 above(7, 5, 7);
  EXPECT_EQ(3.0f, D3DXPlaneDotCoord(&plane, &above));

  const D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0);
  D3DXPlaneFromPoints(&plane, &a, &b, &c);
  // The normal is (b - a) × (c - a), z cross x, which points up. Swapping b and c would turn the
  // plane over.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, 0), plane);

  // The line through (0, 1, 0) and (1, −1, 0) crosses y = 0 at x = 0.5, even
  // beyond the segment's ends.
  const D3DXVECTOR3 v1(0, 1, 0), v2(1, -1, 0), v3(0, 3, 0), v4(1, 2, 0);
  D3DXVECTOR3 hit;
  ASSERT_NE(nullptr, D3DXPlaneIntersectLine(&hit, &plane, &v1, &v2));
  ExpectVec3Near(D3DXVECTOR3(0.5f, 0, 0), hit);
  ASSERT_NE(nullptr, D3DXPlaneIntersectLine(&hit, &plane, &v3, &v4));
  // Both points lie above the plane, at heights 3 and 2, so the line has to be extended to x = 3.
  ExpectVec3Near(D3DXVECTOR3(3, 0, 0), hit);
  const D3DXVECTOR3 p1(0, 1, 0), p2(5, 1, 5);
  // Both points have y = 1, so the line is parallel to the plane and there is no single crossing.
  EXPECT_EQ(nullptr, D3DXPlaneIntersectLine(&hit, &plane, &p1, &p2));

  D3DXPLANE scaled(0, 2, 0, -4), normalised;
  D3DXPlaneNormalize(&normalised, &scaled);
  // All four coefficients are divided by the normal's length, 2, including the last: -4 becomes
  // -2.
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -2), normalised);

  // Moving the plane y = 2 up by 3: transform with the inverse transpose.
  D3DXMATRIX t, inverse_transpose;
  D3DXMatrixTranslation(&t, 0, 3, 0);
  D3DXMatrixInverse(&inverse_transpose, nullptr, &t);
  // Transposing in place must not read elements it has already replaced.
  D3DXMatrixTranspose(&inverse_transpose, &inverse_transpose);
  D3DXPLANE moved;
  D3DXPlaneTransform(&moved, &normalised, &inverse_transpose);
  EXPECT_EQ(D3DXPLANE(0, 1, 0, -5), moved);
}

TEST(D3DXColor, ConvertsPackedColours) {
  // The bytes are alpha, red, green, blue from the top: 0x80 is 128, 0xFF is 255, 0x40 is 64. Each
  // is divided by 255.
  const D3DXCOLOR c(0x80FF4000u);
  EXPECT_FLOAT_EQ(128.0f / 255.0f, c.a);
  EXPECT_FLOAT_EQ(1.0f, c.r);
  EXPECT_FLOAT_EQ(64.0f / 255.0f, c.g);
  EXPECT_EQ(0.0f, c.b);
  EXPECT_EQ(0x80FF4000u, static_cast<DWORD>(c));
  // Out-of-range channels clamp when packed.
  EXPECT_EQ(0xFF00FF00u, static_cast<DWORD>(D3DXCOLOR(-0.5f, 2.0f, 0.0f, 1.5f)));
  D3DXCOLOR out;
  const D3DXCOLOR grey(0.5f, 0.5f, 0.5f, 1.0f), red(1, 0, 0, 1);
  D3DXColorLerp(&out, &grey, &red, 0.5f);
  EXPECT_EQ(D3DXCOLOR(0.75f, 0.25f, 0.25f, 1.0f), out);
  D3DXColorAdjustSaturation(&out, &red, 0.0f);
  // With no saturation left, every colour channel takes the luminance, and red contributes 0.2125
  // to it.
  EXPECT_FLOAT_EQ(0.2125f, out.g);
  D3DXColorModulate(&out, &grey, &grey);
  EXPECT_EQ(D3DXCOLOR(0.25f, 0.25f, 0.25f, 1.0f), out);
}

TEST(D3DXFloat16, ConvertsWithRounding) {
  struct Case {
    float f;
    uint16_t half;
  };
  // The edges of the 16-bit format: 65504 is its largest finite value and 1e6 overflows to
  // infinity. 5.96e-8 is the smallest subnormal, 1e-9 rounds to zero, and 6.1e-5 is the smallest
  // normal value.
  const Case cases[] = {{0.0f, 0x0000},          {1.0f, 0x3C00},  {-2.0f, 0xC000},
                        {65504.0f, 0x7BFF},      {1e6f, 0x7C00},  {0.5f, 0x3800},
                        {5.9604645e-8f, 0x0001}, {1e-9f, 0x0000}, {6.1035156e-5f, 0x0400},
                        {1.00048828125f, 0x3C00}};  // the last rounds to even
  for (const Case& c : cases) {
    EXPECT_EQ(c.half, D3DXFLOAT16(c.f).value) << c.f;
  }
  // Each value can be held exactly in 16 bits, so the round trip must return it unchanged.
  const float values[] = {1.0f, -3.5f, 0.333251953125f, 5.9604645e-8f, 65504.0f};
  D3DXFLOAT16 halves[5];
  float back[5];
  D3DXFloat32To16Array(halves, values, 5);
  D3DXFloat16To32Array(back, halves, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], back[i]);
}

TEST(D3DXBounds, BoxSphereAndRayTests) {
  // The extra float lies between the positions and holds 99, so reading with the wrong stride
  // would stretch the box visibly.
  struct Vertex {
    D3DXVECTOR3 position;
    float extra;
  };
  const Vertex vertices[] = {{{1, 2, 3}, 99}, {{-1, 5, 0}, 99}, {{3, -2, 1}, 99}, {{1, 3, 0}, 99}};
  D3DXVECTOR3 lo, hi, center;
  ASSERT_EQ(S_OK, D3DXComputeBoundingBox(&vertices[0].position, 4, sizeof(Vertex), &lo, &hi));
  EXPECT_EQ(D3DXVECTOR3(-1, -2, 0), lo);
  EXPECT_EQ(D3DXVECTOR3(3, 5, 3), hi);
  float radius = 0.0f;
  ASSERT_EQ(S_OK, D3DXComputeBoundingSphere(&vertices[0].position, 4, sizeof(Vertex), &center, &radius));
  // The centre is the average of the points, for example y = (2 + 5 - 2 + 3) / 4 = 2. The middle
  // of the box would have y = 1.5.
  ExpectVec3Near(D3DXVECTOR3(1, 2, 1), center);
  EXPECT_NEAR(std::sqrt(20.0f), radius, kTolerance);  // (3, −2, 1) and (−1, 5, 0)... the farther: √(4+16+0)
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(nullptr, 4, sizeof(Vertex), &lo, &hi));

  const D3DXVECTOR3 box_min(-1, -1, -1), box_max(1, 1, 1);
  struct Ray {
    D3DXVECTOR3 origin, direction;
    BOOL box_hit, sphere_hit;
  };
  // Both shapes sit at the origin and reach 1 along each axis. The directions are not all
  // normalised, and a hit counts only ahead of the origin. In the last row the ray is already at y
  // = 3 when it reaches x = -1.
  const Ray rays[] = {
      {{-5, 0, 0}, {1, 0, 0}, TRUE, TRUE},       // straight through
      {{-5, 0, 0}, {-1, 0, 0}, FALSE, FALSE},    // pointing away
      {{0, 0, 0}, {0, 1, 0}, TRUE, TRUE},        // from inside
      {{-5, 3, 0}, {1, 0, 0}, FALSE, FALSE},     // parallel, outside the slab
      {{-5, -5, 0}, {1, 1, 0}, TRUE, TRUE},      // diagonal through the centre
      {{-5, 1.2f, 0}, {1, 0, 0}, FALSE, FALSE},  // just above
      {{-5, -5, 0}, {1, 2, 0}, FALSE, FALSE},    // passes beside a corner
  };
  const D3DXVECTOR3 sphere_center(0, 0, 0);
  for (const Ray& r : rays) {
    EXPECT_EQ(r.box_hit, D3DXBoxBoundProbe(&box_min, &box_max, &r.origin, &r.direction))
        << r.origin.x << "," << r.origin.y << " dir " << r.direction.x << "," << r.direction.y;
    EXPECT_EQ(r.sphere_hit, D3DXSphereBoundProbe(&sphere_center, 1.0f, &r.origin, &r.direction))
        << r.origin.x << "," << r.origin.y << " dir " << r.direction.x << "," << r.direction.y;
  }

  // Triangle in the plane z = 2; the ray down the z axis hits it at (0.25, 0.25).
  const D3DXVECTOR3 t0(0, 0, 2), t1(1, 0, 2), t2(0, 1, 2), origin(0.25f, 0.25f, 0), dir(0, 0, 2);
  float u = -1, v = -1, dist = -1;
  // u and v are the weights of t1 and t2, so they equal x and y for this triangle.
  ASSERT_TRUE(D3DXIntersectTri(&t0, &t1, &t2, &origin, &dir, &u, &v, &dist));
  EXPECT_FLOAT_EQ(0.25f, u);
  EXPECT_FLOAT_EQ(0.25f, v);
  EXPECT_FLOAT_EQ(1.0f, dist);  // in units of the direction's length
  // Both coordinates of outside are below 1, but their sum is 1.6, so the test must limit u + v
  // and not just each of them.
  const D3DXVECTOR3 back_dir(0, 0, -1), outside(0.8f, 0.8f, 0);
  EXPECT_FALSE(D3DXIntersectTri(&t0, &t1, &t2, &origin, &back_dir, &u, &v, &dist));
  EXPECT_FALSE(D3DXIntersectTri(&t0, &t1, &t2, &outside, &dir, &u, &v, &dist));
  // The back face is hit as well.
  const D3DXVECTOR3 behind(0.25f, 0.25f, 4);
  EXPECT_TRUE(D3DXIntersectTri(&t0, &t1, &t2, &behind, &back_dir, &u, &v, &dist));
  // This direction has length 1, so the distance is the plain gap, 4 - 2 = 2.
  EXPECT_FLOAT_EQ(2.0f, dist);
}

TEST(D3DXMatrix, AlignedMatrixKeepsItsAlignment) {
  static_assert(alignof(D3DXMATRIXA16) == 16);
  std::vector<D3DXMATRIXA16> matrices(3);
  // Heap storage and each following element must keep the alignment, not just variables on the
  // stack.
  for (const auto& m : matrices) EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&m) % 16);
  D3DXMATRIXA16 a;
  D3DXMatrixIdentity(&a);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&a));
  // A single element off the identity, here the y translation, must be enough to fail the test.
  a._42 = 1.0f;
  EXPECT_FALSE(D3DXMatrixIsIdentity(&a));
}

}  // namespace
