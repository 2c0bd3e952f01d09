// What the tests of flown models share: a tiny text model and checks on
// points and directions.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3dx9/d3dx9math.h"

namespace flight_checks {

// A thin triangle along −y from the origin.
constexpr char kTinyModel[] = R"(xof 0303txt 0032
Frame Thrown {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Mesh ThrownMesh {
  3;
  0;0;0;, 0.1;-1;0;, -0.1;-1;0;;
  1;
  3;0,1,2;;
 }
}
)";

inline void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

inline D3DXVECTOR3 Unit(D3DXVECTOR3 v) {
  D3DXVec3Normalize(&v, &v);
  return v;
}

}  // namespace flight_checks
