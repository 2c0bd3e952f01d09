/*
 * Checks the default camera, matrices, light, material and viewport, along with two geometry
 * helpers. A camera is stored as a target with yaw, pitch and distance; make_camera derives these
 * from an eye and a target, and camera_eye turns them back into a position. The default viewport
 * is read from the back buffer on first use and then kept, so a device must be open before that.
 * The remaining tests cover pulling a point towards the application's eye and copying elements
 * between buffers with different strides.
 */
#include "core/graphic/defaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "core/graphic/geometry.h"

namespace defaults_test {

using namespace plovik::graphic;

TEST(GraphicDefaults, DefaultCameraLooksDownAt45DegreesFrom141Units) {
  const raw_camera_t& c = *default_camera;
  EXPECT_FLOAT_EQ(c.x, 0.0f);
  EXPECT_FLOAT_EQ(c.yaw, 0.0f);
  EXPECT_NEAR(c.pitch, 0.7853982f, 1e-6f);
  EXPECT_NEAR(c.distance, 141.42136f, 1e-3f);
  // With pitch π/4 and distance 100√2, the height is 141.42 × sin(π/4) = 100 and the eye sits
  // 141.42 × cos(π/4) = 100 behind the target, on the negative z side.
  const D3DXVECTOR3 eye = camera_eye(c);
  EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
  EXPECT_NEAR(eye.y, 100.0f, 1e-3f);
  EXPECT_NEAR(eye.z, -100.0f, 1e-3f);
}

TEST(GraphicDefaults, CameraFromEyeEqualToTargetHasDistanceZeroAndPitchHalfPi) {
  // Eye and target coincide, so there is no direction to take angles from. The result still has to
  // be defined: distance 0, pitch π/2, and the target position kept.
  const raw_camera_t c = make_camera(D3DXVECTOR3(3, 4, 5), D3DXVECTOR3(3, 4, 5));
  EXPECT_EQ(c.distance, 0.0f);
  EXPECT_FLOAT_EQ(c.pitch, 1.5707964f);
  EXPECT_FLOAT_EQ(c.x, 3.0f);
}

TEST(GraphicDefaults, CameraYawFollowsTheHorizontalDirection) {
  const raw_camera_t c = make_camera(D3DXVECTOR3(-10, 0, 0), D3DXVECTOR3(0, 0, 0));
  EXPECT_NEAR(c.yaw, 1.5707964f, 1e-6f);  // looking along +x
  EXPECT_NEAR(c.pitch, 0.0f, 1e-6f);
  // Going back through camera_eye shows that the two functions use the same sign for yaw; with
  // opposite signs the eye would land at x = +10.
  const D3DXVECTOR3 eye = camera_eye(c);
  EXPECT_NEAR(eye.x, -10.0f, 1e-4f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
}

TEST(GraphicDefaults, ProjectionIsUnchangedByTheWNormalisation) {
  D3DXMATRIX plain;
  D3DXMatrixPerspectiveFovLH(&plain, 0.7853982f, 1.0f, 1.0f, 2000.0f);
  // The left-handed projection already has 1 in _34, so dividing the matrix by that element
  // changes no value and the comparison below can be exact.
  EXPECT_EQ(plain._34, 1.0f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(default_projection_matrix->m[r][c], plain.m[r][c]);
}

TEST(GraphicDefaults, ViewMatrixLightMaterialAndRecords) {
  const D3DXVECTOR3 eye(0, 100, -100), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(default_view_matrix->m[r][c], view.m[r][c]);
  EXPECT_EQ(default_light->Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(default_light->Direction.y, 1.0f);
  EXPECT_EQ(default_light->Diffuse.r, 0.0f);
  EXPECT_EQ(default_material->Diffuse.a, 1.0f);
  EXPECT_EQ(default_material->Ambient.g, 1.0f);
  EXPECT_EQ(default_material->Specular.r, 0.0f);
  EXPECT_EQ(default_material->Power, 0.0f);
  EXPECT_FLOAT_EQ(default_perspective->far_plane, 2000.0f);
  // The function and the global share one matrix, so code may test for the identity by comparing
  // pointers.
  EXPECT_EQ(identity_matrix().get(), identity_matrix_global.get());
  EXPECT_EQ(identity_matrix()->_11, 1.0f);
  EXPECT_EQ(identity_matrix()->_12, 0.0f);
  // The null camera and perspective are real records that can be read, with zero in the fields
  // checked here.
  EXPECT_EQ(null_camera()->distance, 0.0f);
  EXPECT_EQ(null_perspective()->fov, 0.0f);
}

class ViewportTest : public graphics_test::app_fixture_t {};

TEST_F(ViewportTest, DefaultViewportTakesTheBackBufferAtFirstUseAndKeepsIt) {
  open(true, 1600, 900);
  const D3DVIEWPORT9 v = *default_viewport();
  EXPECT_EQ(v.Width, 1600u);
  EXPECT_EQ(v.Height, 900u);
  EXPECT_EQ(v.MinZ, 0.0f);
  EXPECT_EQ(v.MaxZ, 1.0f);
  // Changed after the first use, so the second call shows whether the size is read again. It must
  // stay 1600.
  g_D3DApp->presentation.BackBufferWidth = 800;
  EXPECT_EQ(default_viewport()->Width, 1600u);
}

class PullTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    open();
    // With the eye at the origin, a point on the z axis has its z as its distance, so one
    // coordinate is enough to check.
    g_D3DApp->eye = D3DXVECTOR3(0, 0, 0);
  }
};

// The size shrinks in proportion to the distance, so the point looks equally large from the eye.
// Moving from 10 to 9.5 turns a size of 2 into 1.9.
TEST_F(PullTest, PointsMoveTowardTheEyeButNotNearerThanFiveUnits) {
  struct case_t {
    float distance, amount, expected_distance;
    bool moved;
  };
  const case_t cases[] = {
      {3.0f, 0.5f, 3.0f, true},                                // already within 5: stays
      {10.0f, 0.5f, 9.5f, true},                               // moves by the amount
      {5.2f, 0.5f, 5.0f, true},                                // stops at 5
      {10.0f, 0.0f, 10.0f, false}, {0.0f, 0.5f, 0.0f, false},  // at the eye
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.distance);
    D3DXVECTOR3 point(0, 0, c.distance);
    float size = 2.0f;
    // The result does not tell whether the position changed: a point already within 5 units stays
    // put and still returns true. In these cases false comes from a zero amount or from a point at
    // the eye.
    EXPECT_EQ(pull_toward_eye(point, size, c.amount), c.moved);
    EXPECT_NEAR(point.z, c.expected_distance, 1e-5f);
    // At distance 0 the ratio would be 0 / 0, so the expected size is the unchanged 2.
    EXPECT_NEAR(size, c.distance > 0 ? 2.0f * c.expected_distance / c.distance : 2.0f, 1e-5f);
  }
}

// Runs without the fixture, so this test opens no application whose eye could be used.
TEST(PullWithoutApplication, ChangesNothing) {
  D3DXVECTOR3 point(1, 2, 3);
  float size = 1.0f;
  EXPECT_FALSE(pull_toward_eye(point, size, 0.5f));
  EXPECT_EQ(point.z, 3.0f);
}

// After the pointers come the count, the destination stride, the source stride and the element
// size. The buffers start as 0xEE, a value absent from the source, so untouched bytes show up:
// gaps between elements keep it, while zeros appear only where the source stride is shorter than
// the element.
TEST(CopyStrided, CopiesPadsAndCutsElements) {
  const uint8_t source[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Equal sizes: one block.
  std::vector<uint8_t> same(12, 0xEE);
  copy_strided(same.data(), source, 3, 4, 4, 4);
  EXPECT_EQ(same, std::vector<uint8_t>(source, source + 12));
  // A source of 2-byte elements with stride 4 into 4-byte slots: the rest zeroed.
  std::vector<uint8_t> wide(12, 0xEE);
  copy_strided(wide.data(), source, 3, 4, 4, 2);
  EXPECT_EQ(wide, (std::vector<uint8_t>{1, 2, 0xEE, 0xEE, 5, 6, 0xEE, 0xEE, 9, 10, 0xEE, 0xEE}));
  // Source stride 2 shorter than the 4-byte element: 2 copied, 2 zeroed.
  std::vector<uint8_t> padded(12, 0xEE);
  copy_strided(padded.data(), source, 3, 4, 2, 4);
  EXPECT_EQ(padded, (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}));
  // Destination stride 3 smaller than the element: 3 bytes each.
  std::vector<uint8_t> cut(9, 0xEE);
  copy_strided(cut.data(), source, 3, 3, 4, 4);
  EXPECT_EQ(cut, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
  std::vector<uint8_t> none(4, 0xEE);
  // A count of zero writes nothing.
  copy_strided(none.data(), source, 0, 4, 4, 4);
  EXPECT_EQ(none, std::vector<uint8_t>(4, 0xEE));
}

}  // namespace
