// The orbit camera: eye placement and its round trip, an eye at the target,
// the follow tag, and the exchange with the environment's live camera.
#include "field/objects/camera_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace camera_object_test {

// Compares component by component with an absolute tolerance of 1e-4, since an eye rebuilt from
// angles and a distance comes back with rounding error.
void expect_near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The field environment and the object list are global, so both are put back to their defaults
// around each test. Otherwise a camera made by one test would still be listed in the next.
class CameraObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { dravel::SceneFieldEnvironment() = SFieldEnvironment(); }
  void TearDown() override {
    dravel::ObjectList().clear();
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
  }
};

TEST_F(CameraObjectTest, EyePlacementRoundTrips) {
  struct case_t {
    D3DXVECTOR3 target, eye;
  };
  dravel::CCameraObj camera;
  for (const case_t& k : std::vector<case_t>{{{0, 0, 0}, {0, 0, -10}},
                                             {{1, 2, 3}, {1, 7, -2}},
                                             {{-4, 0, 5}, {6, -3, 1}},
                                             {{0, 0, 0}, {0.5f, 12, -0.5f}}}) {
    camera.SetTarget(k.target);
    camera.SetPosition(k.eye);  // through PlaceEye
    expect_near(camera.GetPosition(), k.eye);
    // The zoom is the straight distance from eye to target. In the second case the offset is (0,
    // 5, -5), so it must be about 7.071.
    const D3DXVECTOR3 v = k.target - k.eye;
    EXPECT_NEAR(camera.GetZoom(), D3DXVec3Length(&v), 1e-4f);
  }
  camera.SetTarget(0, 0, 0);
  camera.PlaceEye(0, 0, -10);
  EXPECT_FLOAT_EQ(camera.GetZoom(), 10.0f);
  EXPECT_FLOAT_EQ(camera.rotation.x, 0.0f);
  EXPECT_FLOAT_EQ(camera.rotation.y, 0.0f);
  // Above the target the angle looks down.
  camera.PlaceEye(0, 10, -10);
  // The eye is 10 up and 10 back, so the pitch is atan(10/10), or 45 degrees, and it is positive
  // when looking down.
  EXPECT_NEAR(camera.rotation.x, static_cast<float>(M_PI / 4), 1e-6f);
}

TEST_F(CameraObjectTest, EyeAtTheTargetKeepsAxisAndAngle) {
  dravel::CCameraObj camera;
  camera.SetTarget(1, 1, 1);
  camera.PlaceEye(4, 5, 1);
  const D3DXVECTOR3 turned = camera.rotation;
  // With the eye on the target there is no direction to derive angles from. The zoom drops from 5,
  // the length of (3, 4, 0), to 0, and the rotation must stay exactly as it was.
  camera.PlaceEye(1, 1, 1);
  EXPECT_EQ(camera.GetZoom(), 0.0f);
  EXPECT_EQ(camera.rotation, turned);
  expect_near(camera.GetEyePosition(), D3DXVECTOR3(1, 1, 1));
}

TEST_F(CameraObjectTest, FollowTagAndListMembership) {
  auto camera = dravel::CreateCamera();
  EXPECT_EQ(camera->info.kind, dravel::kObjectCamera);
  EXPECT_EQ(dravel::FindObject(camera.get()), camera);
  EXPECT_EQ(camera->GetFollowTag(), 0);
  camera->SetFollowTag(-10);
  EXPECT_EQ(camera->GetFollowTag(), -10);
  camera->SetFollowTag(-1);
  // Setting a follow tag replaces the earlier one: after -10 and then -1 the list holds just -1.
  EXPECT_EQ(camera->tags, std::vector<int32_t>{-1});
}

TEST_F(CameraObjectTest, MirrorsAndDrivesTheLiveCamera) {
  SFieldEnvironment& environment = dravel::SceneFieldEnvironment();
  environment.camera = SFieldCamera(1, 2, 3, 0.5f, 0.25f, 30.0f);
  // The first three speeds share one smoothing channel, while yaw, pitch and distance have their
  // own, hence the expected (4, 5, 6, 7).
  environment.camera_speed = SFieldCamera(4, 4, 4, 5, 6, 7);
  dravel::CCameraObj camera;
  camera.ApplyFieldCamera();
  expect_near(camera.GetTarget(), D3DXVECTOR3(1, 2, 3));
  EXPECT_FLOAT_EQ(camera.rotation.y, 0.5f);
  EXPECT_FLOAT_EQ(camera.rotation.x, 0.25f);
  EXPECT_FLOAT_EQ(camera.GetZoom(), 30.0f);
  EXPECT_EQ(camera.GetSmoothing(), D3DXCOLOR(4, 5, 6, 7));

  // Kept and put back around a change.
  camera.StoreCamera();
  camera.SetTarget(9, 9, 9);
  camera.SetZoom(1.0f);
  camera.ApplyCamera();
  expect_near(camera.GetTarget(), D3DXVECTOR3(1, 2, 3));
  EXPECT_FLOAT_EQ(camera.GetZoom(), 30.0f);

  // With no smoothing the live camera takes the request (target plus offset) at once.
  camera.SetTargetOffset(0, 1, 0);
  camera.SetSmoothing(1, 1, 1, 1);
  camera.SetTarget(5, 0, 5);
  camera.SetZoom(50.0f);
  camera.Update(1.0 / 60.0);
  EXPECT_FLOAT_EQ(environment.camera.x, 5.0f);
  EXPECT_FLOAT_EQ(environment.camera.y, 1.0f);
  EXPECT_FLOAT_EQ(environment.camera.distance, 50.0f);
  // An inactive camera leaves it alone.
  camera.flags = 0;
  // The new zoom is still stored in the object, but with the flags cleared Update must not pass it
  // on, so the live distance stays at 50.
  camera.SetZoom(70.0f);
  camera.Update(1.0 / 60.0);
  EXPECT_FLOAT_EQ(environment.camera.distance, 50.0f);
}

}  // namespace
