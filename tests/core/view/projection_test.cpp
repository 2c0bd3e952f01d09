// Pulling a point toward the eye by a distance, never nearer than 5 units
// unless it already was, with its size scaled alike.
#include "core/graphic/projection.h"

#include <gtest/gtest.h>

#include "core/view/camera_snapshot.h"

namespace projection_test {

using plovik::graphic::project_to_screen;

TEST(ProjectToScreen, MovesAlongTheLineToTheEyeAndScalesTheSize) {
  const D3DXVECTOR3 eye(1, 2, 3);
  const struct {
    float length;  // the point's distance from the eye along +x
    float d;
    float moved_to;  // its distance afterwards
  } cases[] = {
      {20.0f, 5.0f, 15.0f},    // plain pull
      {20.0f, 18.0f, 5.0f},    // stops at 5
      {4.0f, 3.0f, 4.0f},      // already nearer than 5: stays
      {20.0f, -10.0f, 30.0f},  // a negative distance pushes away
  };
  for (const auto& c : cases) {
    D3DXVECTOR3 point = eye + D3DXVECTOR3(c.length, 0, 0);
    float size = 2.0f;
    ASSERT_TRUE(project_to_screen(eye, point, size, c.d)) << c.length << " " << c.d;
    EXPECT_FLOAT_EQ(point.x, eye.x + c.moved_to) << c.length << " " << c.d;
    EXPECT_EQ(point.y, eye.y);
    EXPECT_FLOAT_EQ(size, 2.0f * c.moved_to / c.length) << c.length << " " << c.d;
  }
  // Off the axes the point stays on its line.
  D3DXVECTOR3 point = eye + D3DXVECTOR3(6, 8, 0);  // 10 away
  float size = 1.0f;
  ASSERT_TRUE(project_to_screen(eye, point, size, 2.0f));
  EXPECT_FLOAT_EQ(point.x, eye.x + 4.8f);
  EXPECT_FLOAT_EQ(point.y, eye.y + 6.4f);
  EXPECT_FLOAT_EQ(size, 0.8f);
}

TEST(ProjectToScreen, NoDistanceOrAPointAtTheEyeChangesNothing) {
  const D3DXVECTOR3 eye(1, 2, 3);
  D3DXVECTOR3 point(10, 2, 3);
  float size = 3.0f;
  EXPECT_FALSE(project_to_screen(eye, point, size, 0.0f));
  EXPECT_EQ(point, D3DXVECTOR3(10, 2, 3));
  point = eye;
  EXPECT_FALSE(project_to_screen(eye, point, size, 4.0f));
  EXPECT_EQ(point, eye);
  EXPECT_EQ(size, 3.0f);
}

TEST(ProjectToScreen, TheOneArgumentFormUsesTheEyeAsLastDrawn) {
  auto& snapshot = plovik::graphic::camera_snapshot;
  const D3DXVECTOR3 saved = snapshot.eye;
  snapshot.eye = D3DXVECTOR3(0, 10, 0);
  D3DXVECTOR3 point(0, 10, 30);
  float size = 1.0f;
  EXPECT_TRUE(project_to_screen(point, size, 10.0f));
  snapshot.eye = saved;
  EXPECT_FLOAT_EQ(point.z, 20.0f);
  EXPECT_FLOAT_EQ(size, 2.0f / 3.0f);
}

}  // namespace projection_test
